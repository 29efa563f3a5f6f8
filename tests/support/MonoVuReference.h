#pragma once

// The mono VU measurement written out step by step, exactly as its arithmetic is defined: one
// needle driven by the average of the two rectified channels (or by the one channel), the
// ballistic filter retuned three times per sample, every setting read afresh per sample. The
// production loop must leave the processor bit-identical to this.

#include <shared/measurement/MeterCommon.h>
#include <shared/measurement/MeterFilter.h>
#include <vu_mono/PluginProcessor.h>

#include <cmath>
#include "ProcessorProbe.h"

namespace tarn::test
{

struct MonoVuReference
{
    double rateForHold = 44100.0;
    float needleL = 0, needleLPrev = 0;
    float holdL = 0, holdCountL = 0, holdLPrev = 0;
    double overCountL = 0;
    double blockSeconds = 0;
    float holdSamples = 0;
    MeterFilter ballisticsL, highPassL, highPassR;

    explicit MonoVuReference (const TarnKestraMAudioProcessor& p)
        : rateForHold (test::probe (p).rateForHold), needleL (test::probe (p).needleL), holdL (test::probe (p).holdL), holdCountL (test::probe (p).holdCountL),
          overCountL (test::probe (p).overCountL), ballisticsL (*test::probe (p).ballisticsL), highPassL (*test::probe (p).highPassL), highPassR (*test::probe (p).highPassR)
    {}

    /** Mirrors a restart of the needle's filter for a new integration time. */
    void retune (double integrationMs)
    {
        ballisticsL.frequency = 500.0 / integrationMs;
        ballisticsL.computeCoefficients();
        ballisticsL.clearHistory();
    }

    void process (const float* const* channels, int numInputs, int n, double sampleRate, float /* no LR/MS */)
    {
        const auto& g = vu_mono::globalSettings();

        // Block start.
        needleLPrev = needleL;
        holdLPrev = holdL;

        const float fs = (float) sampleRate;
        const float count = (float) n;
        blockSeconds = (double) (count / fs);
        const double E = g.integrationMs;
        const double riseA = 857.6 / E;
        const double fallA = 536.0 / E;
        holdSamples = (float) (g.holdMs * 0.001 * rateForHold);
        const double k = 1.0 - std::pow (0.0625, 1.0 / ((double) fs * E * 0.001));

        if (numInputs < 1)
            return;

        for (int i = 0; i < (int) count; ++i)
        {
            // 1. Rectified input (non-finite samples count as silence, as in every meter).
            float v;

            if (numInputs >= 2)
            {
                const float l = (float) highPassL.processSample (measurable (channels[0][i]));
                const float r = (float) highPassR.processSample (measurable (channels[1][i]));
                const float sum = std::fabs (l) + std::fabs (r);
                v = (float) (0.5 * (double) sum);
            }
            else
            {
                v = (float) std::fabs (highPassL.processSample (measurable (channels[0][i])));
            }

            // 2. Ballistics.
            const bool typeA = g.typeSetting < 0.5f;
            double t, q, frequency;

            if (typeA)
            {
                t = (double) v * 1.4142136 * 1.114 * g.invRefGain * 0.8 * 1.033;
                q = t > (double) needleL ? 0.57 : 0.68;
                frequency = t > (double) needleL ? riseA : fallA;
            }
            else
            {
                t = (double) v * 1.4142136 * 1.096 * g.invRefGain * 0.8 * 1.033;
                q = t > (double) needleL ? 0.5 : 0.8972;
                frequency = t > (double) needleL ? 804.0 / g.integrationMs : 469.0 / g.integrationMs;
            }

            ballisticsL.q = q;
            ballisticsL.computeCoefficients();
            ballisticsL.frequency = frequency;
            ballisticsL.computeCoefficients();
            ballisticsL.computeCoefficients();
            needleL = (float) ballisticsL.processBiquadSample (t);

            // 3. Over counting.
            const float x = (float) ((double) v * g.invRefGain);
            const double step = g.overRefStep;
            bool over;

            if (step < 0.25)       over = (double) x >= 2.51188643150958;
            else if (step < 0.5)   over = (double) x >= g.invRefGain * 0.7071;
            else if (step < 0.75)  over = (double) x >= g.invRefGain * 0.8912509381337456;
            else                   over = (double) x >= g.invRefGain;

            if (over)
                overCountL += 1.0;
            else if (overCountL < g.overSamples)
                overCountL = 0;

            // 4. Peak hold.
            if (needleL >= holdL)
            {
                holdL = needleL;
                holdCountL = 0;
            }

            if (holdCountL >= holdSamples)
                holdL = (float) ((double) holdL + (0.0 - (double) holdL) * k);

            holdCountL += 1.0f;
        }
    }
};

} // namespace tarn::test
