/*
 * Checks the mono VU meter processor against MonoVuReference. Each test prepares a processor,
 * builds a reference from it, feeds the same slices of a test signal to both through runBlock, and
 * compares the meter state read through test::probe. The bit-identity tests vary settings, block
 * sizes, input counts and sample rates. They retune the reference whenever a setting change moves
 * the global integration time, and rebuild it after a re-prepare. The other tests compare
 * processors against each other or against fixed values, to pin down channel averaging, audio
 * pass-through, empty blocks, type selection, over counting, and non-finite or huge input.
 */
#include <support/TestSupport.h>
#include <support/MeterRig.h>
#include <support/MonoVuReference.h>
#include <platform/settings/SettingsStore.h>

#include <cstring>
#include <limits>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::test::MonoVuReference;

namespace
{
    using test::Signal;
    using test::variedSignal;
    using test::expectSameFilter;

    // Uses ASSERT, so the first mismatch returns only from this helper, and callers check
    // HasFatalFailure to stop. Every value, including the three filter states, is compared
    // exactly, because the reference must follow the processor bit for bit.
    void expectIdentical (const TarnKestraMAudioProcessor& p, const MonoVuReference& r)
    {
        ASSERT_EQ (test::probe (p).needleL, r.needleL);
        ASSERT_EQ (test::probe (p).needleLPrev, r.needleLPrev);
        ASSERT_EQ (test::probe (p).holdL, r.holdL);
        ASSERT_EQ (test::probe (p).holdLPrev, r.holdLPrev);
        ASSERT_EQ (test::probe (p).holdCountL, r.holdCountL);
        ASSERT_EQ (test::probe (p).overCountL, r.overCountL);
        ASSERT_EQ (test::probe (p).blockSeconds, r.blockSeconds);
        ASSERT_EQ (test::probe (p).holdSamples, r.holdSamples);
        expectSameFilter (*test::probe (p).ballisticsL, r.ballisticsL, "ballisticsL");
        expectSameFilter (*test::probe (p).highPassL, r.highPassL, "highPassL");
        expectSameFilter (*test::probe (p).highPassR, r.highPassR, "highPassR");
    }

    struct MonoVuMeasurement : public ::testing::Test
    {
        // As a fixture member it is constructed before each test body and destroyed after it, so
        // every processor made in a test lives within its scope.
        test::ScopedStoreFolder store;
    };

    // Forwards to test::runMeterBlock with the processor, the reference and the slice [start,
    // start + n) of the signal; outputs defaults to two channels.
    juce::AudioBuffer<float> runBlock (TarnKestraMAudioProcessor& p, MonoVuReference& ref, const Signal& s,
                                       size_t start, int n, int inputs, int outputs = 2)
    {
        return test::runMeterBlock (p, ref, s, start, n, inputs, outputs);
    }

    /** Runs the signal through in blocks of the given size; calls check after every block. */
    template <typename Check>
    void runAll (TarnKestraMAudioProcessor& p, MonoVuReference& ref, const Signal& s, int block, int inputs, Check&& check)
    {
        // Each block takes the block size or whatever remains, so 1250 samples in blocks of 500
        // run as 500, 500, 250.
        for (size_t start = 0; start < s[0].size(); start += (size_t) block)
        {
            runBlock (p, ref, s, start, (int) std::min<size_t> ((size_t) block, s[0].size() - start), inputs);
            check (start);
        }
    }
}

//==============================================================================
TEST_F (MonoVuMeasurement, ProductionLoopIsBitIdenticalToTheLiteralSteps)
{
    struct Combo { float type; float overRef; float reference; int inputs; double rate; };

    std::vector<Combo> combos;
    int i = 0;
    // 2 types x 4 over references x 2 input counts gives 16 combos. The reference setting cycles
    // 0.2, 0.35, 0.5, 0.65, 0.8 with i. Over references below 0.5 run at 48 kHz and the others at
    // 44.1 kHz.
    for (float type : { 0.0f, 1.0f })
        for (float overRef : { 0.0f, 0.34f, 0.67f, 1.0f })
            for (int inputs : { 2, 1 })
                combos.push_back ({ type, overRef, 0.2f + 0.15f * (float) (i++ % 5), inputs, overRef < 0.5f ? 48000.0 : 44100.0 });
    // A seventeenth combo puts the type exactly at 0.5 and runs at 96 kHz.
    combos.push_back ({ 0.5f, 1.0f, 1.0f, 2, 96000.0 });

    int comboIndex = 0;

    for (auto& c : combos)
    {
        SCOPED_TRACE ("combo " + std::to_string (comboIndex));
        TarnKestraMAudioProcessor p;
        // Settings go in before prepareMeter and before the reference is constructed from p.
        p.setGlobalSetting (2, c.type);
        p.setGlobalSetting (8, c.overRef);
        p.setGlobalSetting (3, c.reference);
        // Setting 6 steps through 0, 0.1, 0.2, 0.3 with the combo index.
        p.setGlobalSetting (6, 0.1f * (float) (comboIndex % 4));
        test::prepareMeter (p, c.rate, c.inputs);

        MonoVuReference ref (p);
        const auto signal = variedSignal (c.rate, 2.0, comboIndex + 1);
        // Seeded by the combo index so each combo's block sequence repeats from run to run;
        // nextInt (700) yields 0 to 699, so empty blocks occur too.
        juce::Random blockSizes (comboIndex);
        size_t start = 0;

        while (start < signal[0].size())
        {
            const int n = (int) std::min<size_t> ((size_t) blockSizes.nextInt (700), signal[0].size() - start);
            runBlock (p, ref, signal, start, n, c.inputs);
            expectIdentical (p, ref);
            // Stops the whole test at the first divergence instead of piling up failures from
            // every later block.
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }

        // Guards against a vacuous pass: the signal must have moved the hold or the over count.
        EXPECT_GT (test::probe (p).overCountL + test::probe (p).holdL, 0.0);
        ++comboIndex;
    }
}

TEST_F (MonoVuMeasurement, StaysIdenticalWhenSettingsChangeBetweenBlocks)
{
    for (int inputs : { 2, 1 })
    {
        SCOPED_TRACE (inputs == 2 ? "two inputs" : "one input");
        TarnKestraMAudioProcessor p;
        test::prepareMeter (p, 48000.0, inputs);
        MonoVuReference ref (p);

        const auto signal = variedSignal (48000.0, 4.0, 99 + inputs);
        juce::Random random (7 + inputs);
        size_t start = 0;

        while (start < signal[0].size())
        {
            const int index = 2 + random.nextInt (7);   // 2 .. 8
            const float value = random.nextFloat();
            // The integration time is read before and after the change, and the reference is
            // retuned only when that value moved.
            const double before = vu_mono::globalSettings().integrationMs;

            p.setGlobalSetting (index, value);

            if (vu_mono::globalSettings().integrationMs != before)
                ref.retune (vu_mono::globalSettings().integrationMs);

            // Blocks of 0 to 1499 samples, clipped to what remains of the signal.
            const int n = (int) std::min<size_t> ((size_t) random.nextInt (1500), signal[0].size() - start);
            runBlock (p, ref, signal, start, n, inputs);
            expectIdentical (p, ref);
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }
    }
}

//==============================================================================
TEST_F (MonoVuMeasurement, StaysIdenticalAtTheEdgesOfTheMeasurementChunks)
{
    // Blocks of 0 and 1 sample and around multiples of the 64-sample chunks, with a setting
    // changed before every other block; halfway the host changes the rate.
    const auto& sizes = tarn::test::chunkEdgeBlockSizes;

    for (int inputs : { 2, 1 })
    {
        SCOPED_TRACE (inputs == 2 ? "two inputs" : "one input");
        TarnKestraMAudioProcessor p;
        test::prepareMeter (p, 48000.0, inputs);
        auto ref = std::make_unique<MonoVuReference> (p);
        const auto signal = variedSignal (48000.0, 3.0, 71 + inputs);
        juce::Random random (3 + inputs);
        size_t start = 0;

        // Stops once fewer than 4097 samples remain after start.
        for (int k = 0; start + 4097 <= signal[0].size(); ++k)
        {
            // Block 40 re-prepares the processor at 44.1 kHz, so a new reference is built from the
            // re-prepared processor in place of the old one.
            if (k == 40)
            {
                test::prepareMeter (p, 44100.0, inputs);
                ref = std::make_unique<MonoVuReference> (p);
            }

            if (k % 2 == 1)
            {
                const double before = vu_mono::globalSettings().integrationMs;
                p.setGlobalSetting (2 + random.nextInt (7), random.nextFloat());

                if (vu_mono::globalSettings().integrationMs != before)
                    ref->retune (vu_mono::globalSettings().integrationMs);
            }

            // Cycles through the chunk-edge sizes, wrapping back to the first.
            const int n = sizes[(size_t) k % std::size (sizes)];
            runBlock (p, *ref, signal, start, n, inputs);
            expectIdentical (p, *ref);
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }
    }
}

TEST_F (MonoVuMeasurement, TwoIdenticalChannelsReadAsOneChannel)
{
    auto signal = variedSignal (48000.0, 2.0, 31);
    // Right becomes a copy of left, so the two-input meter sees identical channels and must match
    // the one-input meter at every block.
    signal[1] = signal[0];

    TarnKestraMAudioProcessor a, b;
    test::prepareMeter (a, 48000.0, 2);
    test::prepareMeter (b, 48000.0, 1);
    MonoVuReference ra (a), rb (b);

    for (size_t start = 0; start < signal[0].size(); start += 480)
    {
        runBlock (a, ra, signal, start, 480, 2);
        runBlock (b, rb, signal, start, 480, 1);
        ASSERT_EQ (test::probe (a).needleL, test::probe (b).needleL) << start;
        ASSERT_EQ (test::probe (a).holdL, test::probe (b).holdL) << start;
        ASSERT_EQ (test::probe (a).overCountL, test::probe (b).overCountL) << start;
    }

    // Ensures the signal is loud enough that the equality is not between two idle meters.
    EXPECT_GT (test::probe (a).holdL, 0.1f);
}

TEST_F (MonoVuMeasurement, OneSilentChannelHalvesTheReadingAndAnInverseChannelReadsAsTheChannel)
{
    TarnKestraMAudioProcessor alone, halfSilent, inverse;
    test::prepareMeter (alone, 48000.0, 1);
    test::prepareMeter (halfSilent, 48000.0, 2);
    test::prepareMeter (inverse, 48000.0, 2);
    MonoVuReference r1 (alone), r2 (halfSilent), r3 (inverse);

    auto signal = variedSignal (48000.0, 1.5, 41);
    auto silentRight = signal;
    std::fill (silentRight[1].begin(), silentRight[1].end(), 0.0f);
    auto inverted = signal;
    // Right is the exact negative of left at every sample.
    for (size_t i = 0; i < inverted[1].size(); ++i)
        inverted[1][i] = -inverted[0][i];

    for (size_t start = 0; start < signal[0].size(); start += 480)
    {
        runBlock (alone, r1, signal, start, 480, 1);
        runBlock (halfSilent, r2, silentRight, start, 480, 2);
        runBlock (inverse, r3, inverted, start, 480, 2);

        // Ratios are taken only where the one-input needle is above 0.01, away from division by a
        // near-zero value.
        if (std::abs (test::probe (alone).needleL) > 0.01f)
        {
            // Silent right: the reading is half. Inverted right: the reading equals the single
            // channel, because each channel is rectified before the two are combined.
            ASSERT_NEAR (test::probe (halfSilent).needleL / test::probe (alone).needleL, 0.5f, 1.0e-4f) << start;
            ASSERT_NEAR (test::probe (inverse).needleL / test::probe (alone).needleL, 1.0f, 1.0e-4f) << start;
        }
    }

    EXPECT_GT (test::probe (alone).holdL, 0.1f);
}

TEST_F (MonoVuMeasurement, AudioPassesAndOneInputIsCopied)
{
    TarnKestraMAudioProcessor p;
    test::prepareMeter (p, 48000.0, 1);
    MonoVuReference ref (p);
    const auto signal = variedSignal (48000.0, 0.2, 3);

    // With one input, both output channels must carry input channel 0.
    const auto out = runBlock (p, ref, signal, 0, 4000, 1);

    for (int i = 0; i < 4000; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), signal[0][(size_t) i]);
        ASSERT_EQ (out.getSample (1, i), signal[0][(size_t) i]);
    }

    TarnKestraMAudioProcessor stereo;
    test::prepareMeter (stereo, 48000.0, 2);
    MonoVuReference ref2 (stereo);
    // With two inputs, each channel passes through unchanged.
    const auto out2 = runBlock (stereo, ref2, signal, 0, 4000, 2);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ (out2.getSample (ch, i), signal[(size_t) ch][(size_t) i]);
}

TEST_F (MonoVuMeasurement, EmptyBlocksStillStampTheBlock)
{
    TarnKestraMAudioProcessor p;
    test::prepareMeter (p, 48000.0);
    MonoVuReference ref (p);
    const auto signal = variedSignal (48000.0, 0.1, 4);
    runBlock (p, ref, signal, 0, 2000, 2);
    // The stamp is computed in float and then widened, so the expected value is 2000.0f /
    // 48000.0f, not the exact double quotient.
    EXPECT_EQ (test::probe (p).blockSeconds, (double) (2000.0f / 48000.0f));

    const auto needleBefore = test::probe (p).needleL;
    const auto filterBefore = *test::probe (p).ballisticsL;
    // A zero-sample block: the needle and filter must not move, the previous needle takes the
    // current value, and the block length becomes 0.
    runBlock (p, ref, signal, 2000, 0, 2);

    EXPECT_EQ (test::probe (p).needleLPrev, needleBefore);
    EXPECT_EQ (test::probe (p).needleL, needleBefore);
    EXPECT_EQ (test::probe (p).blockSeconds, 0.0);
    expectSameFilter (*test::probe (p).ballisticsL, filterBefore, "ballisticsL");
}

TEST_F (MonoVuMeasurement, TypeSelectionAtTheBoundary)
{
    struct Case { float type; double riseQ, fallQ; };

    // 0.49 and 0.5 straddle the switch between the two ballistics types. Each case lists the q the
    // filter holds while rising and while falling.
    for (auto c : { Case { 0.49f, 0.57, 0.68 }, Case { 0.5f, 0.5, 0.8972 } })
    {
        TarnKestraMAudioProcessor p;
        p.setGlobalSetting (2, c.type);
        test::prepareMeter (p, 48000.0);
        MonoVuReference ref (p);
        // The tone fills only the first 480 of 9600 samples, leaving a long silent tail for the
        // fall.
        Signal tone (2, std::vector<float> (9600, 0.0f));
        for (size_t i = 0; i < 480; ++i)
            tone[0][i] = tone[1][i] = 0.5f * (float) std::sin (0.13 * (double) i);

        // After one rising sample the filter carries its rise q. After the remaining 9599 samples,
        // which end in silence, it carries its fall q.
        runBlock (p, ref, tone, 0, 1, 2);
        EXPECT_EQ (test::probe (p).ballisticsL->q, c.riseQ) << c.type;
        runBlock (p, ref, tone, 1, 9599, 2);
        EXPECT_EQ (test::probe (p).ballisticsL->q, c.fallQ) << c.type;
    }
}

TEST_F (MonoVuMeasurement, OverRunsCountOnlyOnceTheyReachTheOverSampleCount)
{
    // Reference 0 dB, threshold at full scale, 3 over samples. The average of the two rectified
    // channels counts: one full-scale channel beside a silent one is not over.
    struct Case { std::vector<float> left, right; double count; };

    const Case cases[] =
    {
        { { 1.5f, -1.5f, 1.5f, 0.0f, 0.0f }, { 1.5f, -1.5f, 1.5f, 0.0f, 0.0f }, 3.0 },   // reached: kept
        { { 1.5f, -1.5f, 0.0f, 0.0f },       { 1.5f, -1.5f, 0.0f, 0.0f },       0.0 },   // two, then quiet: 0
        { { 1.5f, -1.5f, 1.5f, 0.0f },       { 0.0f, 0.0f, 0.0f, 0.0f },        0.0 },   // averaged below 1
        { { 1.5f, -1.5f, 1.5f, -1.5f },      { -1.5f, 1.5f, -1.5f, 1.5f },      4.0 },   // opposite signs rectify alike
    };

    for (auto& c : cases)
    {
        TarnKestraMAudioProcessor p;
        p.setGlobalSetting (3, 1.0f);
        p.setGlobalSetting (8, 1.0f);
        p.setGlobalSetting (7, 0.222f);
        test::prepareMeter (p, 48000.0);
        MonoVuReference ref (p);

        const Signal s { c.left, c.right };
        // Each case runs as a single block, so the count read is the one that block leaves.
        runBlock (p, ref, s, 0, (int) c.left.size(), 2);
        EXPECT_EQ (test::probe (p).overCountL, c.count) << c.left.size() << " " << c.right[0];
        // The reference must reach the same count and state.
        expectIdentical (p, ref);
    }
}

TEST_F (MonoVuMeasurement, NonFiniteBurstsLeaveNoTraceOnceAudioReturns)
{
    for (int inputs : { 2, 1 })
    {
        TarnKestraMAudioProcessor hit, clean;
        test::prepareMeter (hit, 48000.0, inputs);
        test::prepareMeter (clean, 48000.0, inputs);
        MonoVuReference r1 (hit), r2 (clean);

        auto signal = variedSignal (48000.0, 1.0, 21);
        auto spoiled = signal;
        // NaN, +infinity and -infinity, indexed modulo 3.
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

        for (size_t i = 10000; i < 10300; ++i)
        {
            // Left and right get different non-finite values at each index, offset by one in the
            // table.
            spoiled[0][i] = bad[i % 3];
            spoiled[1][i] = bad[(i + 1) % 3];
            signal[0][i] = signal[1][i] = 0.0f;   // what the meter takes them for
        }

        // The whole one-second signal, 48000 samples, runs in 100 blocks of 480.
        for (size_t start = 0; start < 48000; start += 480)
        {
            const auto out = runBlock (hit, r1, spoiled, start, 480, inputs);
            runBlock (clean, r2, signal, start, 480, inputs);

            for (int i = 0; i < 480; ++i)   // the audio itself still passes untouched
                ASSERT_EQ (std::memcmp (out.getReadPointer (0) + i, &spoiled[0][start + (size_t) i], sizeof (float)), 0);

            ASSERT_TRUE (std::isfinite (test::probe (hit).needleL) && std::isfinite (test::probe (hit).holdL)) << inputs << " " << start;
            // The spoiled meter must equal the meter fed zeros at every block, not only after the
            // burst.
            ASSERT_EQ (test::probe (hit).needleL, test::probe (clean).needleL);
            ASSERT_EQ (test::probe (hit).holdL, test::probe (clean).holdL);
            ASSERT_EQ (test::probe (hit).overCountL, test::probe (clean).overCountL);
        }

        // A positive needle at the end shows the meter still responds after the burst.
        EXPECT_GT (test::probe (hit).needleL, 0.0f);
    }
}

TEST_F (MonoVuMeasurement, HugeSamplesStayFinite)
{
    TarnKestraMAudioProcessor p;
    p.setGlobalSetting (6, 0.0f);    // short hold, so that it falls within the test
    test::prepareMeter (p, 48000.0);
    MonoVuReference ref (p);

    Signal s (2, std::vector<float> (48000, 0.0f));
    // The first 2000 samples alternate between +max and -max float on both channels; the rest are
    // silent.
    for (size_t i = 0; i < 2000; ++i)
        s[0][i] = s[1][i] = (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max();

    float highestHold = 0;

    // Blocks of 500. After each one the highest hold is recorded and both readings must stay
    // finite.
    runAll (p, ref, s, 500, 2, [&] (size_t start)
    {
        highestHold = std::max (highestHold, test::probe (p).holdL);
        ASSERT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).holdL)) << start;
    });

    // The hold must have registered more than 1e20 and then fallen below 1% of that peak by the
    // end of the 48000 samples.
    EXPECT_GT (highestHold, 1.0e20f);
    EXPECT_LT (test::probe (p).holdL, highestHold * 0.01f);
}
