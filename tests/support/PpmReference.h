/*
 * Repeats the stereo PPM's measurement sample by sample so that a test can run it beside the
 * processor on the same block and compare the two. It starts from the processor's needles, holds,
 * counters and copies of its two high-pass filters, then evolves on its own. Each process call
 * first stores the previous needle and hold values and the block length, and recomputes the
 * coefficients from the global settings. It then sends every sample through high-pass, an optional
 * mid/side step, rectification and scaling, and finally over counting, needle following and hold,
 * in that order.
 */
#pragma once

// The PPM measurement written out step by step, reading every setting afresh per sample, as the
// meter's arithmetic is defined. The production loop must leave the processor bit-identical.

#include <shared/measurement/MeterCommon.h>
#include <shared/measurement/MeterFilter.h>
#include <ppm/PluginProcessor.h>

#include <cmath>
#include "ProcessorProbe.h"

namespace tarn::test
{

struct PpmReference
{
    double needleL, needleR, holdL, holdR;
    int holdCountL, holdCountR;
    double overCountL, overCountR;
    double attackCoeff = 0, releaseCoeff = 0, holdSamples = 0;
    float needleLPrev = 0, needleRPrev = 0, holdLPrev = 0, holdRPrev = 0;
    double blockSeconds = 0;
    MeterFilter highPassL, highPassR;

    explicit PpmReference (const TarnOrvelAudioProcessor& p)
        : needleL (test::probe (p).needleL), needleR (test::probe (p).needleR), holdL (test::probe (p).holdL), holdR (test::probe (p).holdR),
          holdCountL (test::probe (p).holdCountL), holdCountR (test::probe (p).holdCountR), overCountL (test::probe (p).overCountL), overCountR (test::probe (p).overCountR),
          highPassL (*test::probe (p).highPassL), highPassR (*test::probe (p).highPassR)
    {}

    void process (const float* const* channels, int numInputs, int n, double sampleRate, double lrmsParam)
    {
        const auto& g = ppm::globalSettings();

        holdLPrev = (float) holdL;
        holdRPrev = (float) holdR;
        const float fs = (float) sampleRate;
        blockSeconds = (float) n / fs;
        needleLPrev = (float) needleL;
        needleRPrev = (float) needleR;
        // The attack coefficient is the fraction of the gap closed per sample, chosen so that 1%
        // of a step remains after integrationMs. At 48 kHz and 10 ms that is 1 − 0.01^(1/480) ≈
        // 0.0096. At or below 0.05 ms the needle jumps straight to the input. Release leaves 1/16
        // of the gap after returnMs.
        attackCoeff = g.integrationMs > 0.05 ? 1.0 - std::pow (0.01, 1.0 / (fs * g.integrationMs * 0.001)) : 1.0;
        releaseCoeff = 1.0 - std::pow (0.0625, 1.0 / (fs * g.returnMs * 0.001));
        holdSamples = g.holdMs * 0.001 * fs;

        // With no input the previous values and coefficients still change, but the needles, holds,
        // counters and filters stay as they are.
        if (numInputs < 1)
            return;

        for (int i = 0; i < n; ++i)
        {
            const float l = (float) highPassL.processSample (measurable (channels[0][i]));
            // A mono input gives both sides the same filtered sample, and highPassR does not
            // advance.
            const float r = numInputs >= 2 ? (float) highPassR.processSample (measurable (channels[1][i])) : l;

            float A = l, B = r;

            // At exactly 0.5 the meter still measures left and right. Only mid is scaled:
            // midSetting 0.6 or more gives 0.5, 0.3 or more gives 0.708, anything lower gives 1.
            if (lrmsParam > 0.5)
            {
                const double mid = g.midSetting;
                const float k = mid >= 0.6 ? 0.5f : (mid >= 0.3 ? 0.708f : 1.0f);
                A = (l + r) * k;
                B = l - r;
            }

            const float a = (float) (std::fabs (A) * g.invRefGain);
            const float b = (float) (std::fabs (B) * g.invRefGain);

            over (a, overCountL);
            over (b, overCountR);
            follow (a, needleL);
            follow (b, needleR);
            hold (needleL, holdL, holdCountL);
            hold (needleR, holdR, holdCountR);
        }
    }

private:
    static void over (float a, double& count)
    {
        const auto& g = ppm::globalSettings();
        const double q = g.overRefStep;
        const double T = q < 0.25 ? 2.5556419010641385
                       : q < 0.5  ? g.invRefGain * 0.7071
                       : q < 0.75 ? g.invRefGain * 0.8912509381337456
                                  : (double) g.invRefGain;

        // A sample below the threshold resets the count only while the count is still under
        // overSamples. With overSamples 3, a run of 1, 2 falls back to 0, but a run that reaches 3
        // stays.
        if ((double) a >= T)
            count += 1.0;
        else if (count < g.overSamples)
            count = 0;
    }

    void follow (float a, double& needle) const
    {
        if (a > needle)
            needle += (a - needle) * attackCoeff;
        else
            needle += (a - needle) * releaseCoeff;

        // Any value far below 1e-14 comes out as exactly 0, so a decaying needle ends at zero. The
        // processor must take the same step for the results to be bit-identical.
        needle = (needle + 1e-14) - 1e-14;
    }

    void hold (double needle, double& h, int& count) const
    {
        if (needle > h)
        {
            h = needle;
            count = 0;
        }

        // The count grows after this check. With holdSamples 2, a peak set at sample 0 is held
        // through sample 1 and starts to decay at sample 2.
        if ((double) count >= holdSamples)
            h += (0 - h) * releaseCoeff;

        count += 1;
        h = (h + 1e-14) - 1e-14;
    }
};

} // namespace tarn::test
