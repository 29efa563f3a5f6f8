#pragma once

#include "MeterCommon.h"
#include "MeterFilter.h"

#include <cmath>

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
    constexpr double typeAFactor = 1.114, typeBFactor = 1.096;
    constexpr double riseQA = 0.57, fallQA = 0.68, riseQB = 0.5, fallQB = 0.8972;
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
        double riseA, fallA;      // the type A corners of this block
    };

    /** The VU type a raw type setting selects: B from 0.5 up, else A. */
    inline bool isTypeB (float typeSetting) noexcept     { return typeSetting >= 0.5f; }

    /** The analogue over level: 8 dB above the reference. */
    constexpr double analogueOverThreshold = 2.51188643150958;

    /** fsF is the processor's sample rate in single precision; holdRate the clamped hold rate. */
    inline Block makeBlock (const Settings& s, float fsF, double holdRate) noexcept
    {
        Block b;
        b.typeA = ! isTypeB (s.typeSetting);
        b.calibration = b.typeA ? typeAFactor : typeBFactor;
        b.invRefGain = s.invRefGain;
        b.overThreshold = overThresholdFor (s.overRefStep, s.invRefGain, analogueOverThreshold);
        b.overSamples = s.overSamples;
        b.holdSamples = (float) (s.holdMs * 0.001 * holdRate);
        b.holdFall = 1.0 - std::pow (0.0625, 1.0 / ((double) fsF * s.integrationMs * 0.001));
        b.riseA = 857.6 / s.integrationMs;
        b.fallA = 536.0 / s.integrationMs;
        return b;
    }

    //==============================================================================
    /** The rising and falling tunings of one ballistic filter, recomputed only when what they
        depend on changes. */
    class Tunings
    {
    public:
        void update (const MeterFilter& filter, const Block& block, double integrationMs) noexcept
        {
            const double riseFrequency = block.typeA ? block.riseA : 804.0 / integrationMs;
            const double fallFrequency = block.typeA ? block.fallA : 469.0 / integrationMs;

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

        /** One sample of rectified level a (single precision). */
        inline void step (float a, const Block& b, const Tunings& t) noexcept
        {
            // Ballistics: the scaled level, multiplied left to right in double precision.
            const double level = (double) a * 1.4142136 * b.calibration * b.invRefGain * 0.8 * 1.033;
            rising = level > (double) needle;

            // Both tunings are run and one result is kept: the choice then waits only for the
            // comparison, not the whole filter step, and the arithmetic of each is unchanged.
            x0 = level + ballisticsOffset;
            const auto& r = t.rise;
            const auto& f = t.fall;
            const double yRise = r.b0 * x0 + r.b1 * x1 + r.b2 * x2 - r.a1 * y1 - r.a2 * y2;
            const double yFall = f.b0 * x0 + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
            const double y = rising ? yRise : yFall;
            x2 = x1;
            x1 = x0;
            y2 = y1;
            y1 = y + ballisticsOffset;
            y0 = y;
            needle = (float) y;
            measured = true;

            // Over counting: the level against the reference, narrowed before the comparison.
            const float relative = (float) ((double) a * b.invRefGain);
            countOver ((double) relative, b.overThreshold, b.overSamples, overCount);

            // Peak hold: raised by the needle, released after holdSamples, then falling.
            if (needle >= hold)
            {
                hold = needle;
                holdCount = 0.0f;
            }

            if (holdCount >= b.holdSamples)
                hold = (float) ((0.0 - (double) hold) * b.holdFall + (double) hold);

            holdCount = holdCount + 1.0f;
        }
    };

}

} // namespace tarn
