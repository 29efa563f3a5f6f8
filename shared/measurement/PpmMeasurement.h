#pragma once

#include "MeterCommon.h"
#include "DoublePair.h"
#include "MeasurementChunks.h"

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

    /** The follower's coefficients and the hold time in samples at a sample rate. The attack
        closes 99 % of the distance to a steady higher level in integrationMs (an integration time
        up to 0.05 ms jumps at once); the release lets a needle, and a hold whose time has run
        out, fall to 0.0625 of its value (24 dB) in returnMs. */
    struct Ballistics { double attack, release, holdSamples; };

    /** What the attack leaves of a rise after the integration time: 1 %. */
    constexpr double attackRemaining = 0.01;

    inline Ballistics ballisticsFor (double rate, double integrationMs, double returnMs, double holdMs) noexcept
    {
        Ballistics b;
        b.attack = integrationMs > 0.05 ? coefficientFor (attackRemaining, rate, integrationMs) : 1.0;
        b.release = coefficientFor (fallRemaining, rate, returnMs);
        b.holdSamples = holdMs * 0.001 * rate;
        return b;
    }

    /** fs is the processor's sample rate in single precision: every block works with the
        ballistics at that rate. */
    inline Block makeBlock (float fs, double integrationMs, double returnMs, double holdMs,
                            double overRefStep, double invRefGain, double overSamples) noexcept
    {
        const auto ballistics = ballisticsFor ((double) fs, integrationMs, returnMs, holdMs);
        Block b;
        b.attack = ballistics.attack;
        b.release = ballistics.release;
        b.holdSamples = ballistics.holdSamples;
        b.holdStart = holdStartFor (b.holdSamples);
        b.overThreshold = overThresholdFor (overRefStep, invRefGain, analogueOverThreshold);
        b.overSamples = overSamples;
        return b;
    }

    /** The settings a block reads, taken once at its start. */
    struct Settings
    {
        double invRefGain, integrationMs, returnMs, holdMs, overRefStep, overSamples;
    };

    /** The settings of a block from a set of PPM setting values. */
    template <typename Values>
    inline Settings settingsOf (const Values& s) noexcept
    {
        return { s.invRefGain, s.integrationMs, s.returnMs, s.holdMs, s.overRefStep, s.overSamples };
    }

    /** A processor's block values, worked out again only when a setting or the rate changes. */
    class BlockCache
    {
    public:
        const Block& get (float fs, const Settings& s) noexcept
        {
            return last.get ([&] { return makeBlock (fs, s.integrationMs, s.returnMs, s.holdMs, s.overRefStep, s.invRefGain, s.overSamples); },
                             fs, s.integrationMs, s.returnMs, s.holdMs, s.overRefStep, s.invRefGain, s.overSamples);
        }

    private:
        LastResult<Block, float, double, double, double, double, double, double> last;
    };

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

            // The fall hold + (0 - hold) x release, written as hold - hold x release: the same
            // value for every hold (signed zeros included), one subtraction shorter.
            if (holdCount >= b.holdStart)
                hold = hold - hold * b.release;

            if (holdCount < INT_MAX)    // after about 12 hours without a peak it stays released
                ++holdCount;

            hold = flushed (hold);
        }
    };

    //==============================================================================
    /** Two needles side by side (left and right, or mid and side): over counting, the peak
        follower and the peak hold of both run in the two lanes of one register, each choice
        (attack or release, hold raised or kept) made per lane by a mask; only a falling hold
        takes a branch, and a hold falls or stands for long stretches. Per chunk of at most
        measureChunk samples: step (i, level, chunk) for i = 0 .. n-1, which a caller can run in
        the same loop as the input high-passes, then endChunk (n, chunk). finish() writes the two
        needles back exactly as Needle::step() one sample at a time would leave them.

        Over counting waits for the chunk's end: a chunk without an over level leaves a count that
        has not reached the over sample count at 0 and any other as it is, whatever its length;
        only a chunk with an over runs the count sample by sample. The hold counts saturate at the
        chunk's end too (in between they may pass INT_MAX by a chunk's length, which no hold time
        can tell apart: a hold time beyond INT_MAX samples never ends).
    */
    class NeedlePair
    {
    public:
        NeedlePair (Needle& leftNeedle, Needle& rightNeedle, const Block& b) noexcept
            : left (&leftNeedle), right (&rightNeedle),
              attack (DoublePair::both (b.attack)), release (DoublePair::both (b.release)),
              holdSamples (DoublePair::both (b.holdSamples > (double) INT_MAX ? std::numeric_limits<double>::infinity()
                                                                              : b.holdSamples)),
              overThreshold (DoublePair::both (b.overThreshold)), overSamples (DoublePair::both (b.overSamples)),
              needle (DoublePair::of (leftNeedle.needle, rightNeedle.needle)),
              hold (DoublePair::of (leftNeedle.hold, rightNeedle.hold)),
              holdCount (DoublePair::of ((double) leftNeedle.holdCount, (double) rightNeedle.holdCount)),
              overCount (DoublePair::of (leftNeedle.overCount, rightNeedle.overCount))
        {
        }

        /** What a chunk's steps leave for endChunk(). */
        struct Chunk
        {
            double levels[2 * measureChunk];
        };

        /** Sample i of the chunk: the two levels (single-precision values) side by side. */
        inline void step (int i, DoublePair level, Chunk& chunk) noexcept
        {
            const auto tiny = DoublePair::both (1.0e-14);

            level.store (chunk.levels + 2 * i);
            overs = either (overs, greaterOrEqual (level, overThreshold));

            // Peak follower: both steps are worked out and one is kept, so that the choice
            // waits only for the comparison.
            const auto distance = level - needle;
            needle = select (greater (level, needle), needle + distance * attack, needle + distance * release);
            needle = (needle + tiny) - tiny;

            // Peak hold: raised by the needle, falling like it once its hold time has run out.
            // (The raised hold is a maximum: it waits for no mask.)
            holdCount = zeroWhere (greater (needle, hold), holdCount);
            hold = maximum (needle, hold);
            const auto falling = greaterOrEqual (holdCount, holdSamples);

            if (any (falling))
                hold = select (falling, hold - hold * release, hold);     // as in Needle::followHold()

            holdCount = holdCount + DoublePair::both (1.0);
            hold = (hold + tiny) - tiny;
        }

        /** Over counting for the chunk's n samples, and the hold counts' saturation. */
        void endChunk (int n, const Chunk& chunk) noexcept
        {
            if (n <= 0)
                return;

            const bool anyOver = any (overs);
            overs = DoublePair::both (0.0);

            if (anyOver)
            {
                for (int i = 0; i < n; ++i)
                {
                    const auto kept = zeroWhere (greater (overSamples, overCount), overCount);
                    overCount = select (greaterOrEqual (DoublePair::load (chunk.levels + 2 * i), overThreshold),
                                        overCount + DoublePair::both (1.0), kept);
                }
            }
            else
            {
                overCount = zeroWhere (greater (overSamples, overCount), overCount);
            }

            holdCount = minimum (holdCount, DoublePair::both ((double) INT_MAX));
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
        DoublePair overs = DoublePair::both (0.0);      // lanes with a level at or above the threshold in this chunk
    };
}

} // namespace tarn
