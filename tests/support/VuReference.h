/*
 * Replays the VU meter's arithmetic one sample at a time, starting from a copy of the processor's
 * state taken through the probe. A test builds it from the processor, calls retune when the
 * integration time changes, then calls process with the same input block the processor receives
 * and compares the resulting fields. Each sample passes through the high-pass filter, the optional
 * mid/side matrix, the needle ballistics, the over counter and the peak hold, in that order, for
 * both channels.
 */
#pragma once

// The VU measurement written out step by step, exactly as the meter's arithmetic is defined:
// the ballistic filter retuned three times per sample, every setting read afresh per sample.
// The production loop must leave the processor bit-identical to this.

#include <shared/measurement/MeterFilter.h>
#include <shared/measurement/VuMeasurement.h>
#include <vu/PluginProcessor.h>

#include <cmath>
#include "ProcessorProbe.h"

namespace tarn::test
{

struct VuReference
{
    double rateForHold = 44100.0;
    float needleL = 0, needleR = 0, needleLPrev = 0, needleRPrev = 0;
    float holdL = 0, holdR = 0, holdCountL = 0, holdCountR = 0, holdLPrev = 0, holdRPrev = 0;
    double overCountL = 0, overCountR = 0;
    double blockSeconds = 0;
    float holdSamples = 0;
    MeterFilter ballisticsL, ballisticsR, highPassL, highPassR;

    // Every field that the loop carries across blocks is copied from the processor, so both start
    // in the same state.
    explicit VuReference (const TarnKestraAudioProcessor& p)
        : rateForHold (test::probe (p).rateForHold), needleL (test::probe (p).needleL), needleR (test::probe (p).needleR),
          holdL (test::probe (p).holdL), holdR (test::probe (p).holdR), holdCountL (test::probe (p).holdCountL), holdCountR (test::probe (p).holdCountR),
          overCountL (test::probe (p).overCountL), overCountR (test::probe (p).overCountR),
          ballisticsL (*test::probe (p).ballisticsL), ballisticsR (*test::probe (p).ballisticsR), highPassL (*test::probe (p).highPassL), highPassR (*test::probe (p).highPassR)
    {}

    /** Mirrors what changing the integration time does to the processor's own filters. */
    void retune (double integrationMs)
    {
        for (auto* f : { &ballisticsL, &ballisticsR })
        {
            // For example, 300 ms gives a frequency of 500 / 300 ≈ 1.667.
            f->frequency = 500.0 / integrationMs;
            f->computeCoefficients();
        }

        ballisticsL.clearHistory();
        ballisticsR.clearHistory();
    }

    void process (const float* const* channels, int numInputs, int n, double sampleRate, float lrmsParam)
    {
        const auto& g = vu::globalSettings();

        // The previous values are saved and the block settings are set even when the early return
        // below then skips the samples.
        needleLPrev = needleL; needleRPrev = needleR;
        holdLPrev = holdL;     holdRPrev = holdR;

        const float fsF = (float) sampleRate;
        // The division is done in float and then widened, matching the processor's precision.
        blockSeconds = (double) ((float) n / fsF);
        const double riseA = 857.6 / g.integrationMs;
        const double fallA = 536.0 / g.integrationMs;
        // Uses the rate captured for the hold, not this block's sampleRate.
        holdSamples = (float) (g.holdMs * 0.001 * rateForHold);
        // Sets the per-sample decay so that, after the integration time in samples, the hold has
        // fallen to 1/16: for example, at 44100 Hz and 300 ms that is 13230 samples.
        const double k = 1.0 - std::pow (0.0625, 1.0 / ((double) fsF * g.integrationMs * 0.001));

        if (numInputs < 1)
            return;

        for (int i = 0; i < n; ++i)
        {
            // One input: both needles take the one channel (its mid is twice it, its side 0).
            const float l = (float) highPassL.processSample (measurable (channels[0][i]));
            const float r = numInputs >= 2 ? (float) highPassR.processSample (measurable (channels[1][i])) : l;

            float A = l, B = r;

            if (lrmsParam > 0.5f)
            {
                const double mid = (double) g.midSetting;
                // For example, a mid setting of 0.4 scales the sum by 0.708, and 0.6 or above
                // halves it.
                const float gain = mid >= 0.6 ? 0.5f : (mid >= 0.3 ? 0.708f : 1.0f);
                A = (l + r);
                if (gain != 1.0f) A = A * gain;
                B = l - r;
            }

            const float a = (float) std::fabs (A);
            const float b = (float) std::fabs (B);

            ballistics (a, needleL, ballisticsL, riseA, fallA);
            ballistics (b, needleR, ballisticsR, riseA, fallA);

            over (a, overCountL);
            over (b, overCountR);

            hold (needleL, holdL, holdCountL, k);
            hold (needleR, holdR, holdCountR, k);
        }
    }

private:
    static void ballistics (float a, float& needle, MeterFilter& f, double riseA, double fallA)
    {
        const auto& g = vu::globalSettings();
        const bool typeA = g.typeSetting < 0.5f;
        const double F = typeA ? 1.114 : 1.096;
        const double t = (double) a * 1.4142136 * F * g.invRefGain * 0.8 * 1.033;

        double q, frequency;

        // A target above the needle uses the rise tuning, anything else the fall tuning, chosen
        // per sample.
        if (t > (double) needle)
        {
            q = typeA ? 0.57 : 0.5;
            frequency = typeA ? riseA : 804.0 / g.integrationMs;
        }
        else
        {
            q = typeA ? 0.68 : 0.8972;
            frequency = typeA ? fallA : 469.0 / g.integrationMs;
        }

        // The coefficients are computed with the new q and the old frequency before the frequency
        // changes; the order must match the production loop for the results to be bit-identical.
        f.q = q;
        f.computeCoefficients();
        f.frequency = frequency;
        f.computeCoefficients();
        f.computeCoefficients();
        needle = (float) f.processBiquadSample (t);
    }

    static void over (float a, double& count)
    {
        const auto& g = vu::globalSettings();
        const float x = (float) ((double) a * g.invRefGain);
        const double step = g.overRefStep;
        const double T = step < 0.25 ? 2.51188643150958
                       : step < 0.5  ? g.invRefGain * 0.7071
                       : step < 0.75 ? g.invRefGain * 0.8912509381337456
                                     : (double) g.invRefGain;

        // Once the count reaches overSamples, samples below the threshold no longer reset it, so
        // the over stays latched.
        if ((double) x >= T)
            count = count + 1.0;
        else if (g.overSamples > count)
            count = 0;
    }

    void hold (float needle, float& h, float& count, double k) const
    {
        if (needle >= h)
        {
            h = needle;
            count = 0;
        }

        // Once the hold has aged holdSamples, each sample moves it a fraction k of the way toward
        // 0, i.e. h becomes h·(1 − k).
        if (count >= holdSamples)
            h = (float) ((0.0 - (double) h) * k + (double) h);

        count = count + 1.0f;
    }
};

} // namespace tarn::test
