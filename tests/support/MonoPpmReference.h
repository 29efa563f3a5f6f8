#pragma once

// The mono PPM measurement written out step by step, reading every setting afresh per sample, as
// the meter's arithmetic is defined. With two inputs the measured value is the larger of the two
// rectified, scaled channels. The production loop must leave the processor bit-identical.

#include <shared/measurement/MeterCommon.h>
#include <shared/measurement/MeterFilter.h>
#include <ppm_mono/PluginProcessor.h>

#include <cmath>
#include "ProcessorProbe.h"

namespace tarn::test
{

struct MonoPpmReference
{
    double needleL, holdL;
    int holdCountL;
    double overCountL;
    double attackCoeff = 0, releaseCoeff = 0, holdSamples = 0;
    float needleLPrev = 0, holdLPrev = 0;
    double blockSeconds = 0;
    MeterFilter highPassL, highPassR;

    explicit MonoPpmReference (const TarnOrvelMAudioProcessor& p)
        : needleL (test::probe (p).needleL), holdL (test::probe (p).holdL), holdCountL (test::probe (p).holdCountL), overCountL (test::probe (p).overCountL),
          highPassL (*test::probe (p).highPassL), highPassR (*test::probe (p).highPassR)
    {}

    /** The last argument stands for the stereo meters' LR/MS parameter; the mono PPM has none. */
    void process (const float* const* channels, int numInputs, int n, double sampleRate, double = 0.0)
    {
        const auto& g = ppm_mono::globalSettings();

        const float fs = (float) sampleRate;
        const float nf = (float) n;
        holdLPrev = (float) holdL;
        needleLPrev = (float) needleL;
        blockSeconds = nf / fs;
        attackCoeff = g.integrationMs > 0.05 ? 1.0 - std::pow (0.01, 1.0 / (fs * g.integrationMs * 0.001)) : 1.0;
        releaseCoeff = 1.0 - std::pow (0.0625, 1.0 / (fs * g.returnMs * 0.001));
        holdSamples = g.holdMs * 0.001 * fs;

        if (numInputs < 1)
            return;

        for (int i = 0; i < n; ++i)
        {
            const float l = (float) highPassL.processSample (measurable (channels[0][i]));
            float x = (float) ((double) std::fabs (l) * g.invRefGain);

            if (numInputs >= 2)
            {
                const float r = (float) highPassR.processSample (measurable (channels[1][i]));
                const float y = (float) ((double) std::fabs (r) * g.invRefGain);

                if (y > x)
                    x = y;
            }

            const double q = g.overRefStep;
            const double T = q < 0.25 ? 2.5556419010641385
                           : q < 0.5  ? g.invRefGain * 0.7071
                           : q < 0.75 ? g.invRefGain * 0.8912509381337456
                                      : (double) g.invRefGain;

            if ((double) x >= T)
                overCountL += 1;
            else if (overCountL < g.overSamples)
                overCountL = 0;

            needleL += (x - needleL) * (x > needleL ? attackCoeff : releaseCoeff);
            needleL = (needleL + 1e-14) - 1e-14;

            if (needleL > holdL)
            {
                holdL = needleL;
                holdCountL = 0;
            }

            if ((double) holdCountL >= holdSamples)
                holdL += (0 - holdL) * releaseCoeff;

            holdCountL += 1;
            holdL = (holdL + 1e-14) - 1e-14;
        }
    }
};

} // namespace tarn::test
