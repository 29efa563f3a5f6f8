#pragma once

#include "MeterCommon.h"
#include "MeterFilter.h"

#include "MeasurementChunks.h"
#include "DoublePair.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>


namespace tarn
{

//==============================================================================
/** The VU measurement of one needle, shared by the stereo and the mono VU meter.

    Per sample: the rectified level a is scaled by the calibration factors and the reference gain,
    drives the needle's second-order ballistic low-pass (whose Q and corner follow the needle's
    direction), is counted against the over threshold, and the peak hold follows the needle.

    The ballistic filter would be retuned before every sample; its two possible tunings (rising
    and falling) depend only on the VU type, the integration time and the sample rate, so both
    coefficient sets are computed once and the loop just picks one. The filter ends each block in
    exactly the state the per-sample retuning would leave: the same coefficients, q, frequency and
    offset (-1e-12: a type 8 computation sets +1e-12, each sample flips it before use).
*/
namespace VuMeasurement
{
    /** The needle's calibration factors, multiplied from left to right in double precision:
        rootTwo (the square root of two to eight digits), the type's factor (typeAFactor or
        typeBFactor), the reference gain's inverse, then levelTrim and levelCalibration. */
    constexpr double rootTwo = 1.4142136, levelTrim = 0.8, levelCalibration = 1.033;
    constexpr double typeAFactor = 1.114, typeBFactor = 1.096;

    /** A constant of the level scaling in the form a loop works in (one value or both lanes). */
    template <typename T> inline T levelFactor (double x) noexcept                { return x; }
    template <> inline DoublePair levelFactor<DoublePair> (double x) noexcept     { return DoublePair::both (x); }

    /** The scaled level that drives the ballistics, from the rectified level (a single-precision
        value, widened): the calibration factors in their order. */
    template <typename T>
    inline T scaledLevelOf (T rectified, T calibration, T inverse) noexcept
    {
        return rectified * levelFactor<T> (rootTwo) * calibration * inverse
                 * levelFactor<T> (levelTrim) * levelFactor<T> (levelCalibration);
    }
    constexpr double riseQA = 0.57, fallQA = 0.68, riseQB = 0.5, fallQB = 0.8972;

    /** The ballistic corners of the two VU types, in Hz times the integration time in ms: the
        needle's rising and falling corners of type A (857.6, 536) and type B (804, 469). */
    constexpr double riseCornerA = 857.6, fallCornerA = 536.0, riseCornerB = 804.0, fallCornerB = 469.0;

    /** The corner a ballistic filter is retuned to when the integration time is set: 500 Hz
        times ms, a resting tuning that every block's rising or falling corner replaces. */
    inline double restingCornerFor (double integrationMs) noexcept  { return 500.0 / integrationMs; }

    /** A needle's ballistic filter as each VU processor makes it: a second-order low-pass at
        44100 Hz, Q 0.53, 0 dB, tuned to the resting corner of 333.25 ms (500 / 333.25 Hz) until the
        settings retune it. */
    constexpr double firstCornerHz = 1.5003750937734435;
    inline std::unique_ptr<MeterFilter> makeBallistics()
    {
        return std::make_unique<MeterFilter> (44100.0, MeterFilterType::lowPass, firstCornerHz, 0.53, 0.0);
    }
    constexpr double ballisticsOffset = -1.0e-12;

    /** The settings a block reads, taken once at its start. */
    struct Settings
    {
        float typeSetting;
        double invRefGain, integrationMs, holdMs, overSamples, overRefStep;
    };

    /** What every sample of a block uses. */
    struct Block
    {
        bool typeA;
        double calibration;       // 1.114 (type A) or 1.096 (type B)
        double invRefGain;
        double overThreshold;
        double overSamples;
        float holdSamples;
        double holdFall;          // k: the hold's fall per sample once released
        double riseHz, fallHz;    // the ballistic corners of the block's type
    };

    /** The VU type a raw type setting selects: B from 0.5 up, else A. */
    inline bool isTypeB (float typeSetting) noexcept     { return typeSetting >= 0.5f; }

    /** The analogue over level: 8 dB above the reference. */
    constexpr double analogueOverThreshold = 2.51188643150958;

    /** The hold time in samples, counted at the clamped hold rate, in single precision. */
    inline float holdSamplesFor (double holdMs, double holdRate) noexcept    { return (float) (holdMs * 0.001 * holdRate); }

    /** fsF is the processor's sample rate in single precision; holdRate the clamped hold rate. */
    inline Block makeBlock (const Settings& s, float fsF, double holdRate) noexcept
    {
        Block b;
        b.typeA = ! isTypeB (s.typeSetting);
        b.calibration = b.typeA ? typeAFactor : typeBFactor;
        b.invRefGain = s.invRefGain;
        b.overThreshold = overThresholdFor (s.overRefStep, s.invRefGain, analogueOverThreshold);
        b.overSamples = s.overSamples;
        b.holdSamples = holdSamplesFor (s.holdMs, holdRate);
        b.holdFall = coefficientFor (fallRemaining, (double) fsF, s.integrationMs);
        b.riseHz = b.typeA ? riseCornerA / s.integrationMs : riseCornerB / s.integrationMs;
        b.fallHz = b.typeA ? fallCornerA / s.integrationMs : fallCornerB / s.integrationMs;
        return b;
    }

    /** The settings of a block from a set of VU setting values. */
    template <typename Values>
    inline Settings settingsOf (const Values& g) noexcept
    {
        return { g.typeSetting, g.invRefGain, g.integrationMs, g.holdMs, g.overSamples, g.overRefStep };
    }

    /** A processor's block values, worked out again only when a setting or a rate changes. */
    class BlockCache
    {
    public:
        const Block& get (const Settings& s, float fsF, double holdRate) noexcept
        {
            return last.get ([&] { return makeBlock (s, fsF, holdRate); },
                             s.typeSetting, s.invRefGain, s.integrationMs, s.holdMs, s.overSamples, s.overRefStep, fsF, holdRate);
        }

    private:
        LastResult<Block, float, double, double, double, double, double, float, double> last;
    };

    //==============================================================================
    /** The rising and falling tunings of one ballistic filter, recomputed only when what they
        depend on changes. */
    class Tunings
    {
    public:
        void update (const MeterFilter& filter, const Block& block) noexcept
        {
            const double riseFrequency = block.riseHz;
            const double fallFrequency = block.fallHz;

            if (valid && filter.sampleRate == rate && filter.type == type
                 && riseFrequency == riseHz && fallFrequency == fallHz && block.typeA == typeA)
                return;

            valid = true;
            rate = filter.sampleRate;
            type = filter.type;
            typeA = block.typeA;
            riseHz = riseFrequency;
            fallHz = fallFrequency;
            riseQ = typeA ? riseQA : riseQB;
            fallQ = typeA ? fallQA : fallQB;
            rise = filter.coefficientsFor (riseHz, riseQ);
            fall = filter.coefficientsFor (fallHz, fallQ);
        }

        MeterFilter::Coefficients rise, fall;
        double riseQ = 0, fallQ = 0;

    private:
        bool valid = false, typeA = false;
        int type = 0;
        double rate = 0, riseHz = 0, fallHz = 0;
    };

    //==============================================================================
    /** The ballistic filter's output: yRise while the level is above the needle, else yFall,
        chosen without a branch. The needle's direction follows the noise of the signal, which
        no branch predictor can learn; a mask keeps both values as they are. */
    inline double select (double level, double needle, double yRise, double yFall) noexcept
    {
       #if TARN_PAIR_SSE2
        const __m128d rising = _mm_cmpgt_sd (_mm_set_sd (level), _mm_set_sd (needle));
        return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (rising, _mm_set_sd (yRise)),
                                         _mm_andnot_pd (rising, _mm_set_sd (yFall))));
       #else
        std::uint64_t rise, fall;
        std::memcpy (&rise, &yRise, sizeof (double));
        std::memcpy (&fall, &yFall, sizeof (double));
        const std::uint64_t mask = 0 - (std::uint64_t) (level > needle);
        const std::uint64_t bits = (rise & mask) | (fall & ~mask);
        double y;
        std::memcpy (&y, &bits, sizeof (double));
        return y;
       #endif
    }

    //==============================================================================
    /** One needle's running state, held in locals for the length of a block. */
    struct Needle
    {
        float needle, hold, holdCount;
        double overCount;
        double x0, x1, x2, y0, y1, y2;      // the ballistic filter's history
        bool rising = false, measured = false;

        void load (const MeterFilter& f, float needleValue, float holdValue, float holdCountValue, double overCountValue) noexcept
        {
            needle = needleValue; hold = holdValue; holdCount = holdCountValue; overCount = overCountValue;
            x0 = f.x0; x1 = f.x1; x2 = f.x2; y0 = f.y0; y1 = f.y1; y2 = f.y2;
            measured = false;
        }

        /** Writes the filter back as the per-sample retuning would have left it. */
        void store (MeterFilter& f, const Tunings& t) const noexcept
        {
            if (! measured)
                return;

            f.x0 = x0; f.x1 = x1; f.x2 = x2; f.y0 = y0; f.y1 = y1; f.y2 = y2;
            f.applyCoefficients (rising ? t.riseQ : t.fallQ, rising ? t.rise : t.fall);
            f.offset = ballisticsOffset;
        }

        /** The scaled level that drives the ballistics: multiplied left to right in double
            precision. */
        static inline double scaledLevel (float a, const Block& b) noexcept
        {
            return scaledLevelOf ((double) a, b.calibration, b.invRefGain);
        }

        /** One sample of rectified level a (single precision). */
        inline void step (float a, const Block& b, const Tunings& t) noexcept
        {
            const double level = scaledLevel (a, b);
            x0 = level + ballisticsOffset;
            const auto& r = t.rise;
            const auto& f = t.fall;
            rising = level > (double) needle;
            ballistics (level, r.b0 * x0 + r.b1 * x1 + r.b2 * x2, f.b0 * x0 + f.b1 * x1 + f.b2 * x2, t);
            x2 = x1;
            x1 = x0;
            follow ((float) ((double) a * b.invRefGain), b);
        }

        /** The recursive part of the ballistic filter, given the feed-forward sums of the
            rising and the falling tuning. Both tunings are run and one result is kept: the
            choice then waits only for the comparison, not the whole filter step, and the
            arithmetic of each is unchanged. (The caller keeps `rising` for the last sample.) */
        inline void ballistics (double level, double riseInput, double fallInput, const Tunings& t) noexcept
        {
            const double yRise = riseInput - t.rise.a1 * y1 - t.rise.a2 * y2;
            const double yFall = fallInput - t.fall.a1 * y1 - t.fall.a2 * y2;
            const double y = select (level, (double) needle, yRise, yFall);
            y2 = y1;
            y1 = y + ballisticsOffset;
            y0 = y;
            needle = (float) y;
            measured = true;
        }

        /** Over counting and peak hold, after the needle has moved. */
        inline void follow (float relative, const Block& b) noexcept
        {
            followNeedle (needle, relative, b, hold, holdCount, overCount);
        }

        /** The same on separate values: the needle that moved, the over level, and the hold,
            hold count and over count that follow them. */
        static inline void followNeedle (float needleValue, float relative, const Block& b,
                                         float& holdValue, float& holdCountValue, double& overCountValue) noexcept
        {
            // Over counting: the level against the reference, narrowed before the comparison.
            countOver ((double) relative, b.overThreshold, b.overSamples, overCountValue);

            // Peak hold: raised by the needle, released after holdSamples, then falling.
            if (needleValue >= holdValue)
            {
                holdValue = needleValue;
                holdCountValue = 0.0f;
            }

            if (holdCountValue >= b.holdSamples)
                holdValue = (float) ((0.0 - (double) holdValue) * b.holdFall + (double) holdValue);

            holdCountValue = holdCountValue + 1.0f;
        }
    };

    //==============================================================================
    /** One chunk of one needle, worked out in passes: what needs no recursion for all samples
        first (the scaled levels, the ballistic filter's feed-forward sums for both tunings, the
        over levels), then the ballistic recursion, then over counting and peak hold. */
    class NeedleChunk
    {
    public:
        /** The passes without a recursion, for n (at most measureChunk) rectified levels. */
        inline void prepare (Needle& s, const float* a, int n, const Block& b, const Tunings& t) noexcept
        {
            double x[measureChunk + 2];
            x[0] = s.x2;
            x[1] = s.x1;

            for (int i = 0; i < n; ++i)
            {
                level[i] = Needle::scaledLevel (a[i], b);
                x[i + 2] = level[i] + ballisticsOffset;
                relative[i] = (float) ((double) a[i] * b.invRefGain);
            }

            const auto& r = t.rise;
            const auto& f = t.fall;

            for (int i = 0; i < n; ++i)
            {
                rise[i] = r.b0 * x[i + 2] + r.b1 * x[i + 1] + r.b2 * x[i];
                fall[i] = f.b0 * x[i + 2] + f.b1 * x[i + 1] + f.b2 * x[i];
            }

            if (n > 0)
            {
                s.x0 = x[n + 1];
                s.x1 = x[n + 1];
                s.x2 = x[n];
            }
        }

        /** Whether the ballistics rose at the chunk's last sample, given the needle before it. */
        inline bool roseAtEnd (int n, float needleBefore) const noexcept
        {
            return level[n - 1] > (double) (n >= 2 ? needle[n - 2] : needleBefore);
        }

        /** Sample i of the ballistic recursion; the needle values are kept for follow(). */
        inline void ballistics (Needle& s, int i, const Tunings& t) noexcept
        {
            s.ballistics (level[i], rise[i], fall[i], t);
            needle[i] = s.needle;
        }

        /** Sample i of over counting and peak hold. */
        inline void follow (Needle& s, int i, const Block& b) const noexcept
        {
            s.needle = needle[i];
            s.follow (relative[i], b);
        }

    private:
        double level[measureChunk], rise[measureChunk], fall[measureChunk];
        float relative[measureChunk], needle[measureChunk];
    };

    /** n (at most measureChunk) rectified levels through one needle. */
    inline void runChunk (Needle& s, const float* a, int n, const Block& b, const Tunings& t) noexcept
    {
        NeedleChunk c;
        c.prepare (s, a, n, b, t);

        auto local = s;
        for (int i = 0; i < n; ++i)
            c.ballistics (local, i, t);

        if (n > 0)
            local.rising = c.roseAtEnd (n, s.needle);

        for (int i = 0; i < n; ++i)
            c.follow (local, i, b);

        s = local;
    }

    /** Two needles side by side (left and right, or mid and side), for a block: the ballistics
        of both needles run in the two lanes of one register, one sample per step(), so that a
        caller can run them in the same loop as the input high-passes; over counting and peak
        hold then run over each chunk in follow().

        Per chunk: step (i, a, b, chunk) for i = 0 .. n-1, then follow (n, chunk). At the end of
        the block, finish() leaves the two Needles as the sample-by-sample steps would have. The
        pair is small and copyable: a loop runs fastest on a local copy of it.
    */
    class NeedlePair
    {
    public:
        NeedlePair (Needle& leftNeedle, const Tunings& leftTunings,
                    Needle& rightNeedle, const Tunings& rightTunings, const Block& blockValues) noexcept
            : left (&leftNeedle), right (&rightNeedle), block (&blockValues),
              calibration (DoublePair::both (blockValues.calibration)),
              inverse (DoublePair::both (blockValues.invRefGain)),
              rb0 (DoublePair::of (leftTunings.rise.b0, rightTunings.rise.b0)),
              rb1 (DoublePair::of (leftTunings.rise.b1, rightTunings.rise.b1)),
              rb2 (DoublePair::of (leftTunings.rise.b2, rightTunings.rise.b2)),
              ra1 (DoublePair::of (leftTunings.rise.a1, rightTunings.rise.a1)),
              ra2 (DoublePair::of (leftTunings.rise.a2, rightTunings.rise.a2)),
              fb0 (DoublePair::of (leftTunings.fall.b0, rightTunings.fall.b0)),
              fb1 (DoublePair::of (leftTunings.fall.b1, rightTunings.fall.b1)),
              fb2 (DoublePair::of (leftTunings.fall.b2, rightTunings.fall.b2)),
              fa1 (DoublePair::of (leftTunings.fall.a1, rightTunings.fall.a1)),
              fa2 (DoublePair::of (leftTunings.fall.a2, rightTunings.fall.a2)),
              x1 (DoublePair::of (leftNeedle.x1, rightNeedle.x1)),
              x2 (DoublePair::of (leftNeedle.x2, rightNeedle.x2)),
              y0 (DoublePair::of (leftNeedle.y0, rightNeedle.y0)),
              y1 (DoublePair::of (leftNeedle.y1, rightNeedle.y1)),
              y2 (DoublePair::of (leftNeedle.y2, rightNeedle.y2)),
              shown (DoublePair::widen (leftNeedle.needle, rightNeedle.needle))
        {
        }

        /** What step() leaves for follow(), per sample of a chunk: both needles and both over
            levels, side by side. */
        struct Chunk
        {
            float needle[2 * measureChunk], relative[2 * measureChunk];
        };

        /** Sample i of the chunk, with the rectified levels a (left needle) and b (right). */
        inline void step (int i, float a, float b, Chunk& chunk) noexcept
        {
            step (i, DoublePair::widen (a, b), chunk);
        }

        /** Sample i of the chunk, with both rectified levels (single-precision values) side by
            side. */
        inline void step (int i, DoublePair rectified, Chunk& chunk) noexcept
        {
            const auto offset = DoublePair::both (ballisticsOffset);
            const auto level = scaledLevelOf (rectified, calibration, inverse);
            const auto x0 = level + offset;

            const auto yRise = rb0 * x0 + rb1 * x1 + rb2 * x2 - ra1 * y1 - ra2 * y2;
            const auto yFall = fb0 * x0 + fb1 * x1 + fb2 * x2 - fa1 * y1 - fa2 * y2;
            x2 = x1;
            x1 = x0;

            lastLevel = level;
            shownBefore = shown;
            y0 = select (greater (level, shown), yRise, yFall);
            y2 = y1;
            y1 = y0 + offset;
            shown = y0.throughFloat (chunk.needle + 2 * i);
            (rectified * inverse).throughFloat (chunk.relative + 2 * i);
            measured = true;
        }

        /** Over counting and peak hold for the chunk's n samples. */
        void follow (int n, const Chunk& chunk) noexcept
        {
            auto& l = *left;
            auto& r = *right;
            float holdL = l.hold, holdR = r.hold, countL = l.holdCount, countR = r.holdCount;
            double overL = l.overCount, overR = r.overCount;

            for (int i = 0; i < n; ++i)
            {
                Needle::followNeedle (chunk.needle[2 * i], chunk.relative[2 * i], *block, holdL, countL, overL);
                Needle::followNeedle (chunk.needle[2 * i + 1], chunk.relative[2 * i + 1], *block, holdR, countR, overR);
            }

            if (n > 0)
            {
                l.needle = chunk.needle[2 * (n - 1)];
                r.needle = chunk.needle[2 * (n - 1) + 1];
            }

            l.hold = holdL;     r.hold = holdR;
            l.holdCount = countL;   r.holdCount = countR;
            l.overCount = overL;    r.overCount = overR;
        }

        /** Writes the filters' history back into the two Needles. */
        void finish() noexcept
        {
            if (! measured)
                return;

            auto& l = *left;
            auto& r = *right;
            l.x0 = l.x1 = x1.left();    r.x0 = r.x1 = x1.right();
            l.x2 = x2.left();           r.x2 = x2.right();
            l.y0 = y0.left();           r.y0 = y0.right();
            l.y1 = y1.left();           r.y1 = y1.right();
            l.y2 = y2.left();           r.y2 = y2.right();
            l.rising = lastLevel.left() > shownBefore.left();
            r.rising = lastLevel.right() > shownBefore.right();
            l.measured = r.measured = true;
        }

    private:
        Needle* left;
        Needle* right;
        const Block* block;
        DoublePair calibration, inverse;
        DoublePair rb0, rb1, rb2, ra1, ra2, fb0, fb1, fb2, fa1, fa2;
        DoublePair x1, x2, y0, y1, y2, shown;
        DoublePair lastLevel {}, shownBefore {};
        bool measured = false;
    };
}

} // namespace tarn
