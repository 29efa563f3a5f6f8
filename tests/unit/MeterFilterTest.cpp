/*
 * Checks MeterFilter, a filter built from a sample rate, an integer type, a frequency, a Q and a
 * gain. Some tests run samples through processSample or processBiquadSample; others read the
 * public coefficients and evaluate the transfer function directly. They also fix the tiny offset
 * whose sign flips before each sample is added, the lowering of frequencies near Nyquist, the Q
 * reduction there, and the state left by clearHistory.
 */
#include <shared/measurement/MeterFilter.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using tarn::MeterFilter;

namespace
{
    constexpr double pi = 3.141592653589793;

    /** Magnitude of a filter's second-order section at a frequency, from its coefficients. */
    double magnitudeAt (const MeterFilter& f, double hz)
    {
        // z1 is e^(-jω) with ω = 2π·hz/fs, so z1 and z2 stand for the one- and two-sample delays.
        // The denominator's leading term is taken as 1, so this holds only for coefficients
        // already divided by a0.
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / f.sampleRate);
        const auto z2 = z1 * z1;
        return std::abs ((f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2));
    }

    // Converts an amplitude ratio to decibels, e.g. 2.0 gives about 6.02 dB.
    double toDb (double gain) { return 20.0 * std::log10 (gain); }
}

TEST (MeterFilter, HighPassPassesAudioAndRemovesDc)
{
    MeterFilter hp (44100.0, 1, 4.0, 0.5, 0.0);

    double peakIn = 0, peakOut = 0;

    for (int i = 0; i < 44100; ++i)
    {
        const double x = std::sin (2.0 * pi * 1000.0 * i / 44100.0);
        const double y = hp.processSample (x);

        // Only the second half second is measured, so the start-up transient of the 4 Hz high-pass
        // does not count.
        if (i > 22050)
        {
            peakIn = std::max (peakIn, std::abs (x));
            peakOut = std::max (peakOut, std::abs (y));
        }
    }

    EXPECT_NEAR (toDb (peakOut / peakIn), 0.0, 0.01);

    MeterFilter dc (44100.0, 1, 4.0, 0.5, 0.0);
    double first = 0, last = 0;

    for (int i = 0; i < 44100 * 2; ++i)
    {
        const double y = dc.processSample (1.0);
        if (i == 0) first = y;
        last = y;
    }

    // The high-pass passes the step's edge almost whole, but after two seconds of constant input
    // the DC has decayed below 1e-3.
    EXPECT_GT (first, 0.9);
    EXPECT_LT (std::abs (last), 1.0e-3);
}

TEST (MeterFilter, OffsetAlternatesFromMinusOnFirstSample)
{
    MeterFilter hp (44100.0, 1, 4.0, 0.5, 0.0);

    hp.processSample (0.0);
    // The offset starts at +1e-14, and processSample flips its sign before adding it, so the first
    // input becomes 0 - 1e-14.
    EXPECT_EQ (hp.offset, -1.0e-14);
    EXPECT_EQ (hp.x0, -1.0e-14);
    hp.processSample (0.0);
    EXPECT_EQ (hp.offset, 1.0e-14);

    // A zero input gives a signal of the order of the offset, not silence.
    double largest = 0;
    for (int i = 0; i < 1000; ++i)
        largest = std::max (largest, std::abs (hp.processSample (0.0)));

    EXPECT_GT (largest, 0.0);
    EXPECT_LT (largest, 1.0e-11);
}

TEST (MeterFilter, BallisticsRecomputedEverySampleUseMinusOffset)
{
    MeterFilter lp (48000.0, 8, 2.0, 0.5, 0.0);

    for (int i = 0; i < 5; ++i)
    {
        // For type 8, computeCoefficients sets the offset back to +1e-12 and processBiquadSample
        // flips it first, so each round adds -1e-12 to 0.25.
        lp.computeCoefficients();
        EXPECT_EQ (lp.offset, 1.0e-12);
        lp.processBiquadSample (0.25);
        EXPECT_EQ (lp.offset, -1.0e-12);
        EXPECT_EQ (lp.x0, 0.25 - 1.0e-12);
    }
}

TEST (MeterFilter, PassThroughTypeZero)
{
    MeterFilter f (44100.0, 0, 1000.0, 0.7, 0.0);

    // Type 0 returns the input unchanged, and only processSample touches the offset.
    EXPECT_EQ (f.processBiquadSample (0.3), 0.3);
    EXPECT_EQ (f.offset, 1.0e-14);             // untouched by the biquad call
    EXPECT_EQ (f.processSample (0.3), 0.3);
    EXPECT_EQ (f.offset, -1.0e-14);            // flipped by the plain call

    for (double c : { f.a0, f.a1, f.a2, f.b0, f.b1, f.b2 })
        EXPECT_EQ (c, 1.0);
}

TEST (MeterFilter, UnknownTypeRunsUnitSecondOrderSection)
{
    MeterFilter f (44100.0, 42, 1000.0, 0.7, 0.0);

    for (double c : { f.a0, f.a1, f.a2, f.b0, f.b1, f.b2 })
        EXPECT_EQ (c, 1.0);

    // y = x0 - y1 - y2 with unit coefficients: first sample gives x + offset.
    EXPECT_EQ (f.processSample (1.0), 1.0 - 1.0e-14);
}

TEST (MeterFilter, FrequencyIsLoweredBelowNyquistAndStaysLowered)
{
    MeterFilter f (4000.0, 8, 3000.0, 0.5, 0.0);
    // 3000 Hz is above the 2000 Hz Nyquist limit at 4000 Hz, so it becomes 0.499·4000 = 1996.
    EXPECT_DOUBLE_EQ (f.frequency, 1996.0);

    MeterFilter g (44100.0, 8, 5000.0, 0.5, 0.0);
    g.setSampleRate (8000.0);
    EXPECT_EQ (g.sampleRate, 8000.0);
    EXPECT_DOUBLE_EQ (g.frequency, 3992.0);

    MeterFilter h (44100.0, 1, 30000.0, 0.5, 0.0);
    EXPECT_DOUBLE_EQ (h.frequency, 0.499 * 44100.0);
    h.setSampleRate (96000.0);
    // The clamp overwrote the stored frequency, so a higher sample rate does not bring back 30000
    // Hz.
    EXPECT_DOUBLE_EQ (h.frequency, 0.499 * 44100.0);   // the lowered value stays
}

TEST (MeterFilter, QReductionTowardsNyquist)
{
    struct Case { int type; double expectedFactor; };

    for (auto c : { Case { 1, 0.0131 }, Case { 8, 0.0160 } })
    {
        MeterFilter f (48000.0, c.type, 0.499 * 48000.0, 1.0, 0.0);
        // Recovers alpha from a2 = (1 - alpha)/(1 + alpha), then the effective Q = sin
        // ω/(2·alpha). A requested Q of 1 at 0.499·fs ends near 0.0131 for type 1 and near 0.0160
        // for type 8.
        const double alpha = (1.0 - f.a2) / (1.0 + f.a2);
        const double s = std::sin (2.0 * pi * f.frequency / f.sampleRate);
        const double qe = s / (2.0 * alpha);
        EXPECT_NEAR (qe, c.expectedFactor, 0.00005) << "type " << c.type;
    }
}

TEST (MeterFilter, SecondOrderTypesHaveTheirShapes)
{
    const double fs = 48000.0;

    // Each type is probed once inside its band and once far outside it, where the response should
    // be flat or zero.
    MeterFilter lowShelf (fs, 3, 200.0, 0.7, 6.0);
    EXPECT_NEAR (toDb (magnitudeAt (lowShelf, 5.0)), 6.0, 0.01);
    EXPECT_NEAR (toDb (magnitudeAt (lowShelf, 15000.0)), 0.0, 0.05);

    MeterFilter peak (fs, 4, 1000.0, 1.0, -9.0);
    EXPECT_NEAR (toDb (magnitudeAt (peak, 1000.0)), -9.0, 0.01);
    EXPECT_NEAR (toDb (magnitudeAt (peak, 20.0)), 0.0, 0.05);

    MeterFilter bandPass (fs, 5, 1000.0, 2.0, 0.0);
    EXPECT_NEAR (magnitudeAt (bandPass, 1000.0), 1.0, 1e-9);
    EXPECT_LT (magnitudeAt (bandPass, 100.0), 0.1);

    MeterFilter notch (fs, 6, 1000.0, 2.0, 0.0);
    EXPECT_LT (magnitudeAt (notch, 1000.0), 1e-9);
    EXPECT_NEAR (magnitudeAt (notch, 20.0), 1.0, 1e-3);

    MeterFilter highShelf (fs, 7, 5000.0, 0.7, -4.0);
    EXPECT_NEAR (toDb (magnitudeAt (highShelf, 10.0)), 0.0, 0.01);
    EXPECT_NEAR (toDb (magnitudeAt (highShelf, 23000.0)), -4.0, 0.1);

    MeterFilter lowPass (fs, 8, 2.0, 0.53, 0.0);
    EXPECT_NEAR (magnitudeAt (lowPass, 0.0), 1.0, 1e-6);
    EXPECT_LT (magnitudeAt (lowPass, 1000.0), 1e-4);

    MeterFilter allPass (fs, 10, 1000.0, 0.7, 0.0);
    for (double hz : { 10.0, 1000.0, 12000.0 })
        EXPECT_NEAR (magnitudeAt (allPass, hz), 1.0, 1e-9);
}

TEST (MeterFilter, OnePoleTypes)
{
    const double fs = 48000.0;
    MeterFilter hp (fs, 2, 100.0, 0.7, 0.0);
    // Type 2 keeps the pole p = 0.005^(f/fs) in a0; at 100 Hz and 48 kHz that is about 0.989.
    const double p = std::pow (0.005, 100.0 / fs);
    EXPECT_DOUBLE_EQ (hp.a0, p);
    EXPECT_EQ (hp.a1, 1.0);

    // y = (x0 - x1) + p y: a step decays by p per sample.
    const double y0 = hp.processSample (1.0);
    const double y1 = hp.processSample (1.0);
    EXPECT_NEAR (y1, p * y0, 1e-12);

    MeterFilter lp (fs, 9, 100.0, 0.7, 0.0);
    // Type 9 keeps (p + 1)/2 in a1. One second of ones settles the output to 1.
    EXPECT_DOUBLE_EQ (lp.a1, (p + 1.0) * 0.5);
    double y = 0;
    for (int i = 0; i < 48000; ++i)
        y = lp.processSample (1.0);
    EXPECT_NEAR (y, 1.0, 1e-9);
    EXPECT_EQ (lp.x1, 0.0);   // the one-pole low-pass keeps no input history
}

TEST (MeterFilter, ClearHistoryLeavesOnlyOffsetSizedOutput)
{
    // A 5 Hz low-pass fed 1000 ones holds a large internal charge before clearHistory.
    MeterFilter lp (48000.0, 8, 5.0, 0.5, 0.0);

    for (int i = 0; i < 1000; ++i)
        lp.processBiquadSample (1.0);

    const double offsetBefore = lp.offset;
    lp.clearHistory();
    EXPECT_EQ (lp.x1, 0.0);
    EXPECT_EQ (lp.y1, 0.0);
    EXPECT_EQ (lp.offset, 1.0e-12);   // a type 8 computation sets it
    (void) offsetBefore;

    double largest = 0;
    for (int i = 0; i < 100; ++i)
        largest = std::max (largest, std::abs (lp.processBiquadSample (0.0)));

    // With the history cleared, zero input only carries the offset through, far below 1e-9.
    EXPECT_LT (largest, 1.0e-9);
}
