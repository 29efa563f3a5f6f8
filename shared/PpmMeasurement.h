#pragma once

#include "MeterCommon.h"
#include "DoublePair.h"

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
            followHold (b);
        }

        /** The peak hold after the needle has moved. */
        inline void followHold (const Block& b) noexcept
        {
            if (needle > hold)
            {
                hold = needle;
                holdCount = 0;
            }

            if (holdCount >= b.holdStart)
                hold = hold + (0.0 - hold) * b.release;

            if (holdCount < INT_MAX)    // after about 12 hours without a peak it stays released
                ++holdCount;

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

    //==============================================================================
    /** Two needles side by side (left and right, or mid and side): over counting, the peak
        follower and the peak hold of both run in the two lanes of one register, each choice
        (attack or release, hold raised or kept) made per lane by a mask. Only a falling hold
        takes a branch, which holds for seconds at a time. step() takes one sample of each needle,
        so that a caller can run it in the same loop as the input high-passes. finish() writes
        the two needles back exactly as Needle::step() one sample at a time would leave them.
    */
    class NeedlePair
    {
    public:
        NeedlePair (Needle& leftNeedle, Needle& rightNeedle, const Block& b) noexcept
            : left (&leftNeedle), right (&rightNeedle),
              attack (DoublePair::both (b.attack)), release (DoublePair::both (b.release)),
              holdSamples (DoublePair::both (b.holdSamples)),
              overThreshold (DoublePair::both (b.overThreshold)), overSamples (DoublePair::both (b.overSamples)),
              needle (DoublePair::of (leftNeedle.needle, rightNeedle.needle)),
              hold (DoublePair::of (leftNeedle.hold, rightNeedle.hold)),
              holdCount (DoublePair::of ((double) leftNeedle.holdCount, (double) rightNeedle.holdCount)),
              overCount (DoublePair::of (leftNeedle.overCount, rightNeedle.overCount))
        {
        }

        /** One sample: level a for the left needle, b for the right. */
        inline void step (float a, float b) noexcept        { step (DoublePair::widen (a, b)); }

        /** One sample, the two levels (single-precision values) side by side. */
        inline void step (DoublePair level) noexcept
        {
            const auto one = DoublePair::both (1.0);
            const auto tiny = DoublePair::both (1.0e-14);

            // Over counting: consecutive levels at or above the threshold; a count that has
            // reached the over sample count stays.
            const auto kept = zeroWhere (greater (overSamples, overCount), overCount);
            overCount = select (greaterOrEqual (level, overThreshold), overCount + one, kept);

            // Peak follower: both steps are worked out and one is kept, so that the choice
            // waits only for the comparison.
            const auto distance = level - needle;
            needle = select (greater (level, needle), needle + distance * attack, needle + distance * release);
            needle = (needle + tiny) - tiny;

            // Peak hold: raised by the needle, falling like it once its hold time has run out.
            const auto raised = greater (needle, hold);
            hold = select (raised, needle, hold);
            holdCount = zeroWhere (raised, holdCount);
            const auto falling = greaterOrEqual (holdCount, holdSamples);

            if (any (falling))
                hold = select (falling, hold + (DoublePair::both (0.0) - hold) * release, hold);

            holdCount = minimum (holdCount + one, DoublePair::both ((double) INT_MAX));
            hold = (hold + tiny) - tiny;
        }

        void finish() noexcept
        {
            left->needle = needle.left();               right->needle = needle.right();
            left->hold = hold.left();                   right->hold = hold.right();
            left->holdCount = (int) holdCount.left();   right->holdCount = (int) holdCount.right();
            left->overCount = overCount.left();         right->overCount = overCount.right();
        }

    private:
        Needle* left;
        Needle* right;
        DoublePair attack, release, holdSamples, overThreshold, overSamples;
        DoublePair needle, hold, holdCount, overCount;
    };
}

} // namespace tarn
