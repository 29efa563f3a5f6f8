#pragma once

#include "MeterCommon.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarn
{

//==============================================================================
/** The PPM measurement of one needle, shared by the stereo and the mono PPM.

    Per sample: the level (already rectified and scaled by the reference gain) is counted against
    the over threshold, drives a peak follower with separate attack and release coefficients, and
    a peak hold follows the needle, falling like it once its hold time has run out. Needle and
    hold are flushed through +1e-14 - 1e-14 so that long silences give no denormals.
*/
namespace PpmMeasurement
{
    /** The analogue over level: 8.15 dB above the reference. */
    constexpr double analogueOverThreshold = 2.5556419010641385;

    struct Block
    {
        double attack, release, holdSamples;
        double overThreshold, overSamples;
        std::int64_t holdStart;     // the first whole count c with (double) c >= holdSamples
    };

    /** The hold counts at which a hold starts to fall, as a whole number: a count c (at most
        INT_MAX) has (double) c >= holdSamples exactly when c >= the result. */
    inline std::int64_t holdStartFor (double holdSamples) noexcept
    {
        if (holdSamples <= 0.0)
            return 0;

        if (! (holdSamples <= (double) INT_MAX))
            return std::numeric_limits<std::int64_t>::max();    // never, NaN included

        return (std::int64_t) std::ceil (holdSamples);
    }

    /** fs is the processor's sample rate in single precision. */
    inline Block makeBlock (float fs, double integrationMs, double returnMs, double holdMs,
                            double overRefStep, double invRefGain, double overSamples) noexcept
    {
        Block b;
        b.attack = integrationMs > 0.05 ? 1.0 - std::pow (0.01, 1.0 / ((double) fs * integrationMs * 0.001)) : 1.0;
        b.release = 1.0 - std::pow (0.0625, 1.0 / ((double) fs * returnMs * 0.001));
        b.holdSamples = holdMs * 0.001 * (double) fs;
        b.holdStart = holdStartFor (b.holdSamples);
        b.overThreshold = overThresholdFor (overRefStep, invRefGain, analogueOverThreshold);
        b.overSamples = overSamples;
        return b;
    }

    inline double flushed (double v) noexcept     { return (v + 1.0e-14) - 1.0e-14; }

    struct Needle
    {
        double needle, hold;
        int holdCount;
        double overCount;

        inline void step (float level, const Block& b) noexcept
        {
            const double a = level;
            countOver (a, b.overThreshold, b.overSamples, overCount);

            if (a > needle)
                needle = needle + (a - needle) * b.attack;
            else
                needle = needle + (a - needle) * b.release;

            needle = flushed (needle);

            if (needle > hold)
            {
                hold = needle;
                holdCount = 0;
            }

            if (holdCount >= b.holdStart)
                hold = hold + (0.0 - hold) * b.release;

            holdCount += holdCount < INT_MAX ? 1 : 0;   // after about 12 hours without a peak it stays released

            hold = flushed (hold);
        }
    };

    /** n levels through one needle. */
    inline void runChunk (Needle& needle, const float* levels, int n, const Block& b) noexcept
    {
        auto s = needle;

        for (int i = 0; i < n; ++i)
            s.step (levels[i], b);

        needle = s;
    }

    /** Two needles side by side in one loop, where each waits only for itself. */
    inline void runChunkPair (Needle& left, const float* a, Needle& right, const float* bLevels, int n, const Block& b) noexcept
    {
        auto l = left;
        auto r = right;

        for (int i = 0; i < n; ++i)
        {
            l.step (a[i], b);
            r.step (bLevels[i], b);
        }

        left = l;
        right = r;
    }
}

} // namespace tarn
