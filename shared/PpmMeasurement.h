#pragma once

#include "MeterCommon.h"

#include <climits>
#include <cmath>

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
    };

    /** fs is the processor's sample rate in single precision. */
    inline Block makeBlock (float fs, double integrationMs, double returnMs, double holdMs,
                            double overRefStep, double invRefGain, double overSamples) noexcept
    {
        Block b;
        b.attack = integrationMs > 0.05 ? 1.0 - std::pow (0.01, 1.0 / ((double) fs * integrationMs * 0.001)) : 1.0;
        b.release = 1.0 - std::pow (0.0625, 1.0 / ((double) fs * returnMs * 0.001));
        b.holdSamples = holdMs * 0.001 * (double) fs;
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

            if ((double) holdCount >= b.holdSamples)
                hold = hold + (0.0 - hold) * b.release;

            if (holdCount < INT_MAX)   // after about 12 hours without a peak it just stays released
                ++holdCount;

            hold = flushed (hold);
        }
    };
}

} // namespace tarn
