/*
 * Runs signals through the VU meter of TarnKestraAudioProcessor block by block, next to a
 * VuReference that is fed the same blocks, and asserts that every needle, hold, counter and filter
 * state matches bit for bit. The fixture clears the shared settings' loaded flag around each test
 * and keeps a scoped store folder alive for its length. Other tests check that audio passes
 * unchanged, how mono and mid/side feed the needles, empty blocks, hold timing, type selection,
 * and non-finite or huge samples. The last group drives a single VuMeasurement::Needle directly
 * through a small rig, with no processor involved.
 */
#include <support/HostParameters.h>
#include <support/TestSupport.h>
#include <support/MeterRig.h>
#include <support/VuReference.h>

#include <limits>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::test::VuReference;

namespace
{
    using test::Signal;
    using test::variedSignal;
    using test::expectSameFilter;

    // Fields are compared with sameBits, so NaNs or zeros of opposite sign cannot pass as equal.
    // An ASSERT failure only returns from this helper, so each caller must check HasFatalFailure
    // afterwards.
    void expectIdentical (const TarnKestraAudioProcessor& p, const VuReference& r)
    {
        ASSERT_TRUE (test::sameBits (test::probe (p).needleL, r.needleL)) << "p.needleL";
        ASSERT_TRUE (test::sameBits (test::probe (p).needleR, r.needleR)) << "p.needleR";
        ASSERT_TRUE (test::sameBits (test::probe (p).needleLPrev, r.needleLPrev)) << "p.needleLPrev";
        ASSERT_TRUE (test::sameBits (test::probe (p).needleRPrev, r.needleRPrev)) << "p.needleRPrev";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdL, r.holdL)) << "p.holdL";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdR, r.holdR)) << "p.holdR";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdLPrev, r.holdLPrev)) << "p.holdLPrev";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdRPrev, r.holdRPrev)) << "p.holdRPrev";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdCountL, r.holdCountL)) << "p.holdCountL";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdCountR, r.holdCountR)) << "p.holdCountR";
        ASSERT_TRUE (test::sameBits (test::probe (p).overCountL, r.overCountL)) << "p.overCountL";
        ASSERT_TRUE (test::sameBits (test::probe (p).overCountR, r.overCountR)) << "p.overCountR";
        ASSERT_TRUE (test::sameBits (test::probe (p).blockSeconds, r.blockSeconds)) << "p.blockSeconds";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdSamples, r.holdSamples)) << "p.holdSamples";
        // The four filters are compared by expectSameFilter, which gets a name to label any
        // mismatch.
        expectSameFilter (*test::probe (p).ballisticsL, r.ballisticsL, "ballisticsL");
        expectSameFilter (*test::probe (p).ballisticsR, r.ballisticsR, "ballisticsR");
        expectSameFilter (*test::probe (p).highPassL, r.highPassL, "highPassL");
        expectSameFilter (*test::probe (p).highPassR, r.highPassR, "highPassR");
    }

    struct VuMeasurementFixture : public ::testing::Test
    {
        // The settings object is global, so the flag is cleared both before and after each test;
        // otherwise one test's settings state would carry into the next.
        void SetUp() override            { vu::globalSettings().settingsLoaded = false; }
        void TearDown() override         { vu::globalSettings().settingsLoaded = false; }

        // A member, so the store folder lasts exactly as long as each test.
        test::ScopedStoreFolder store;
    };

    void prepare (TarnKestraAudioProcessor& p, double rate, int inputs = 2, int outputs = 2)
    {
        test::prepareMeter (p, rate, inputs, outputs);
    }

    // Returns the processor's output buffer so tests can check the audio as well as the meter
    // state.
    juce::AudioBuffer<float> runBlock (TarnKestraAudioProcessor& p, VuReference& ref, const Signal& s,
                                       size_t start, int n, int inputs, int outputs = 2)
    {
        return test::runMeterBlock (p, ref, s, start, n, inputs, outputs);
    }

    using test::setParam;
}

//==============================================================================
TEST_F (VuMeasurementFixture, ProductionLoopIsBitIdenticalToTheLiteralSteps)
{
    struct Combo { float type; float lrms; float overRef; float mid; double rate; };

    std::vector<Combo> combos;
    // 2 × 2 × 4 gives 16 combos. Mid is 0 whenever lrms is 0; otherwise it is 1.0 below an overRef
    // of 0.5 and 0.4 above it. The rate is 48 kHz for overRef 0 and 0.34 and 44.1 kHz for the
    // rest. For example, type 1, lrms 1, overRef 0.67 gives mid 0.4 at 44100.
    for (float type : { 0.0f, 1.0f })
        for (float lrms : { 0.0f, 1.0f })
            for (float overRef : { 0.0f, 0.34f, 0.67f, 1.0f })
                combos.push_back ({ type, lrms, overRef, lrms > 0 ? (overRef < 0.5f ? 1.0f : 0.4f) : 0.0f,
                                    overRef < 0.5f ? 48000.0 : 44100.0 });
    // A 17th combo adds the in-between type value 0.5 and a small mid at 96 kHz.
    combos.push_back ({ 0.5f, 1.0f, 1.0f, 0.1f, 96000.0 });

    int comboIndex = 0;

    for (auto& c : combos)
    {
        SCOPED_TRACE ("combo " + std::to_string (comboIndex));
        TarnKestraAudioProcessor p;
        p.setGlobalSetting (3, c.type);
        p.setGlobalSetting (10, c.overRef);
        p.setGlobalSetting (4, c.mid);
        // Setting 5 steps through 0.25, 0.35 … 0.65 by comboIndex mod 5; combo 7 gets 0.45.
        p.setGlobalSetting (5, 0.25f + 0.1f * (float) (comboIndex % 5));
        setParam (p, 0, c.lrms);
        prepare (p, c.rate);

        // Built after prepare so the reference starts from the processor's prepared state.
        VuReference ref (p);
        const auto signal = variedSignal (c.rate, 2.0, comboIndex + 1);
        // Seeding with the combo index makes the block sizes repeatable. nextInt (700) yields 0 to
        // 699, so empty blocks occur too; the last block is cut to what remains.
        juce::Random blockSizes (comboIndex);
        size_t start = 0;

        while (start < signal[0].size())
        {
            const int n = (int) std::min<size_t> ((size_t) blockSizes.nextInt (700), signal[0].size() - start);
            runBlock (p, ref, signal, start, n, 2);
            expectIdentical (p, ref);
            // Stops the whole test at the first combo and block where the states differ.
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }

        ++comboIndex;
    }
}

TEST_F (VuMeasurementFixture, StaysIdenticalWhenSettingsChangeBetweenBlocks)
{
    for (int inputs : { 2, 1 })
    {
        SCOPED_TRACE (inputs == 2 ? "stereo" : "mono");
        TarnKestraAudioProcessor p;
        prepare (p, 48000.0, inputs);
        VuReference ref (p);

        const auto signal = variedSignal (48000.0, 4.0, 99 + inputs);
        juce::Random random (7 + inputs);
        size_t start = 0;

        while (start < signal[0].size())
        {
            const int index = 3 + random.nextInt (9);   // 3 .. 10, and 11: a parameter
            const float value = random.nextFloat();

            // Index 11 stands for the LR/MS parameter rather than a global setting.
            if (index == 11)
            {
                setParam (p, 0, value);
            }
            else
            {
                p.setGlobalSetting (index, value);

                // Only a change of setting 6 retunes the reference, using the integration time the
                // global settings now hold.
                if (index == 6)
                    ref.retune (vu::globalSettings().integrationMs);
            }

            // Blocks of 0 to 1499 samples, trimmed at the end of the signal.
            const int n = (int) std::min<size_t> ((size_t) random.nextInt (1500), signal[0].size() - start);
            runBlock (p, ref, signal, start, n, inputs);
            expectIdentical (p, ref);
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }
    }
}

TEST_F (VuMeasurementFixture, StaysIdenticalAtTheEdgesOfTheMeasurementChunks)
{
    // Blocks of 0 and 1 sample and around multiples of the 64-sample chunks, with a setting or
    // the LR/MS parameter changed before every other block; halfway the host changes the rate.
    const auto& sizes = tarn::test::chunkEdgeBlockSizes;

    for (int inputs : { 2, 1 })
    {
        for (float lrms : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (std::to_string (inputs) + " inputs, LR/MS " + std::to_string (lrms));
            vu::globalSettings().settingsLoaded = false;
            TarnKestraAudioProcessor p;
            setParam (p, 0, lrms);
            prepare (p, 48000.0, inputs);
            // Held by pointer so it can be rebuilt when the rate changes partway through.
            auto ref = std::make_unique<VuReference> (p);

            const auto signal = variedSignal (48000.0, 3.0, 31 + inputs);
            juce::Random random (inputs * 10 + (int) lrms);
            size_t start = 0;

            // Runs only while at least 4097 samples remain past start.
            for (int k = 0; start + 4097 <= signal[0].size(); ++k)
            {
                if (k == 40)
                {
                    // Re-preparing at a new rate resets the processor's state, so a fresh
                    // reference is built from it rather than the old one being kept.
                    prepare (p, 44100.0, inputs);
                    ref = std::make_unique<VuReference> (p);
                }

                // Odd-numbered blocks get a random setting or parameter change first.
                if (k % 2 == 1)
                {
                    const int index = 3 + random.nextInt (9);
                    const float value = random.nextFloat();

                    if (index == 11)
                    {
                        setParam (p, 0, value);
                    }
                    else
                    {
                        p.setGlobalSetting (index, value);

                        if (index == 6)
                            ref->retune (vu::globalSettings().integrationMs);
                    }
                }

                // Block sizes cycle through the shared table of chunk-edge sizes.
                const int n = sizes[(size_t) k % std::size (sizes)];
                runBlock (p, *ref, signal, start, n, inputs);
                expectIdentical (p, *ref);
                if (HasFatalFailure()) return;
                start += (size_t) n;
            }
        }
    }
}

//==============================================================================
TEST_F (VuMeasurementFixture, AudioPassesAndMonoIsCopied)
{
    TarnKestraAudioProcessor p;
    prepare (p, 48000.0, 1);
    VuReference ref (p);
    const auto signal = variedSignal (48000.0, 0.2, 3);

    // One input channel, 4000 samples.
    const auto out = runBlock (p, ref, signal, 0, 4000, 1);

    for (int i = 0; i < 4000; ++i)
    {
        // Both output channels must equal the single input sample exactly.
        ASSERT_EQ (out.getSample (0, i), signal[0][(size_t) i]);
        ASSERT_EQ (out.getSample (1, i), signal[0][(size_t) i]);
    }

    // In LR display both needles show the one channel.
    EXPECT_EQ (test::probe (p).needleL, test::probe (p).needleR);
    EXPECT_GT (test::probe (p).needleL, 0.0f);
}

TEST_F (VuMeasurementFixture, MonoInMidSideFeedsOnlyTheLeftNeedle)
{
    TarnKestraAudioProcessor p;
    // Parameter 0 at 1.0 selects mid/side display.
    setParam (p, 0, 1.0f);
    prepare (p, 48000.0, 1);
    VuReference ref (p);
    const auto signal = variedSignal (48000.0, 0.5, 5);

    runBlock (p, ref, signal, 0, 24000, 1);
    EXPECT_GT (test::probe (p).needleL, 0.1f);
    // The right needle stays near zero and it never counts an over.
    EXPECT_LT (std::abs (test::probe (p).needleR), 1.0e-4f);
    EXPECT_EQ (test::probe (p).overCountR, 0.0);
}

TEST_F (VuMeasurementFixture, IdenticalChannelsInMidSideMatchLeftRight)
{
    TarnKestraAudioProcessor lr, ms;
    lr.setGlobalSetting (4, 1.0f);   // mid gain 0.5: twice the channel, halved
    setParam (ms, 0, 1.0f);
    prepare (lr, 44100.0);
    prepare (ms, 44100.0);
    VuReference r1 (lr), r2 (ms);

    auto signal = variedSignal (44100.0, 1.0, 11);
    // Identical channels make the side signal zero.
    signal[1] = signal[0];

    for (size_t start = 0; start < 44100; start += 441)
    {
        runBlock (lr, r1, signal, start, 441, 2);
        runBlock (ms, r2, signal, start, 441, 2);
        // Compared exactly after each 441-sample block, 100 blocks in all.
        ASSERT_EQ (test::probe (lr).needleL, test::probe (ms).needleL);
        ASSERT_EQ (test::probe (lr).holdL, test::probe (ms).holdL);
    }

    // In LR display the right needle moves, unlike the MS side needle.
    EXPECT_GT (test::probe (lr).needleR, 0.01f);
    EXPECT_LT (std::abs (test::probe (ms).needleR), 1.0e-4f);   // only the filter's offsets remain
}

TEST_F (VuMeasurementFixture, MidSideOnlyAboveOneHalf)
{
    test::expectMidSideOnlyAboveOneHalf<TarnKestraAudioProcessor, VuReference> (0, 12);
}

TEST_F (VuMeasurementFixture, EmptyBlocksAndBlocksWithoutInputs)
{
    TarnKestraAudioProcessor p;
    prepare (p, 48000.0);
    VuReference ref (p);
    const auto signal = variedSignal (48000.0, 0.1, 4);
    // 2000 samples first, so there is a moving needle and filter state to preserve.
    runBlock (p, ref, signal, 0, 2000, 2);

    const auto needleBefore = test::probe (p).needleL;
    const auto filterBefore = *test::probe (p).ballisticsL;
    // A zero-length block: the previous needle becomes the current one, blockSeconds is 0, and the
    // filter's offset and y1 must stay unchanged.
    runBlock (p, ref, signal, 2000, 0, 2);

    EXPECT_EQ (test::probe (p).needleLPrev, needleBefore);
    EXPECT_EQ (test::probe (p).needleL, needleBefore);
    EXPECT_EQ (test::probe (p).blockSeconds, 0.0);
    EXPECT_EQ (test::probe (p).ballisticsL->offset, filterBefore.offset);
    EXPECT_EQ (test::probe (p).ballisticsL->y1, filterBefore.y1);
}

TEST_F (VuMeasurementFixture, FreshSettingsHoldLengthAndFall)
{
    TarnKestraAudioProcessor p;
    prepare (p, 48000.0);
    VuReference ref (p);

    // A loud tone raises needle and hold; then silence.
    const double rate = 48000.0;
    // Three seconds in stereo: a full-scale 1 kHz sine for the first half second, silence after.
    Signal s (2, std::vector<float> (48000 * 3, 0.0f));
    for (size_t i = 0; i < 24000; ++i)
        s[0][i] = s[1][i] = (float) std::sin (2 * juce::MathConstants<double>::pi * 1000.0 * (double) i / rate);

    size_t lastRaise = 0;
    float held = 0;
    std::vector<float> holdTrace;

    for (size_t i = 0; i < s[0].size(); ++i)
    {
        // One-sample blocks make each step visible; holdCountL equal to 1 marks the sample at
        // which the hold was last raised.
        runBlock (p, ref, s, i, 1, 2);
        if (test::probe (p).holdCountL == 1.0f) { lastRaise = i; held = test::probe (p).holdL; }
        holdTrace.push_back (test::probe (p).holdL);
    }

    // A hold of 48000 samples is one second at 48 kHz.
    EXPECT_EQ (test::probe (p).holdSamples, 48000.0f);

    // The hold stands for holdSamples samples after its last raise ...
    EXPECT_EQ (holdTrace[lastRaise + 47999], held);
    // Two samples further on, the hold has started to fall.
    EXPECT_LT (holdTrace[lastRaise + 48001], held);

    // ... then falls to a sixteenth within one integration time (350.1 ms: about 16805 samples).
    const float after = holdTrace[lastRaise + 48000 + 16805];
    // 0.0625 is one sixteenth.
    EXPECT_NEAR (after / held, 0.0625, 0.0001);
}

TEST_F (VuMeasurementFixture, TypeSelection)
{
    struct Case { float type; double riseQ, fallQ; };

    // Type values 0.49 and 0.5 fall on either side of the switch, each with its own Q for rising
    // and for falling.
    for (auto c : { Case { 0.49f, 0.57, 0.68 }, Case { 0.5f, 0.5, 0.8972 } })
    {
        vu::globalSettings().settingsLoaded = false;
        TarnKestraAudioProcessor p;
        p.setGlobalSetting (3, c.type);
        prepare (p, 48000.0);
        VuReference ref (p);
        Signal tone (2, std::vector<float> (9600, 0.0f));
        // 480 samples of tone at amplitude 0.5, then 9120 samples of silence.
        for (size_t i = 0; i < 480; ++i)
            tone[0][i] = tone[1][i] = 0.5f * (float) std::sin (0.13 * (double) i);

        runBlock (p, ref, tone, 0, 1, 2);
        EXPECT_EQ (test::probe (p).ballisticsL->q, c.riseQ) << c.type;      // the first sound rises above the needle
        // The other 9599 samples in one block.
        runBlock (p, ref, tone, 1, 9599, 2);
        EXPECT_EQ (test::probe (p).ballisticsL->q, c.fallQ) << c.type;      // long silence after it falls
    }
}

//==============================================================================
// One needle's step on its own, with the filter bypassed where only counting matters.
namespace
{
    struct StepRig
    {
        // Builds a 48 kHz block from these settings, tunes for it, and loads the needle with
        // all-zero state; overSamples defaults to 3.
        StepRig (double invRefGain, double overRefStep, double overSamples = 3)
        {
            VuMeasurement::Settings s { 1.0f, invRefGain, 350.1, 1000.0, overSamples, overRefStep };
            block = VuMeasurement::makeBlock (s, 48000.0f, 48000.0);
            tunings.update (filter, block);
            needle.load (filter, 0, 0, 0, 0);
        }

        MeterFilter filter { 48000.0, 8, 1.4, 0.53, 0.0 };
        VuMeasurement::Block block;
        VuMeasurement::Tunings tunings;
        VuMeasurement::Needle needle;
    };
}

// Three full-scale steps in a row reach the count of 3.
TEST (VuNeedleStep, OverCountAtFullScale)
{
    StepRig rig (1.0, 1.0);

    for (int i = 0; i < 3; ++i)
        rig.needle.step (1.0f, rig.block, rig.tunings);

    EXPECT_EQ (rig.needle.overCount, 3.0);
    rig.needle.step (0.1f, rig.block, rig.tunings);
    EXPECT_EQ (rig.needle.overCount, 3.0);        // reached: kept until the editor takes it
    rig.needle.step (1.0f, rig.block, rig.tunings);
    EXPECT_EQ (rig.needle.overCount, 4.0);

    // Two full-scale steps followed by a lower one leave the count at 0, a run shorter than
    // overSamples.
    StepRig two (1.0, 1.0);
    two.needle.step (1.0f, two.block, two.tunings);
    two.needle.step (1.0f, two.block, two.tunings);
    two.needle.step (0.5f, two.block, two.tunings);
    EXPECT_EQ (two.needle.overCount, 0.0);
}

TEST (VuNeedleStep, LevelIsNarrowedBeforeTheThreshold)
{
    const double invRefGain = 3.9810717874921617;   // raw reference 0.5
    StepRig rig (invRefGain, 1.0, 1);

    rig.needle.step (1.0f, rig.block, rig.tunings);
    EXPECT_EQ (rig.needle.overCount, 0.0);          // 3.981071710586548 < 3.9810717874921617

    // The float just above 1.0 crosses the threshold and counts.
    rig.needle.step (std::nextafter (1.0f, 2.0f), rig.block, rig.tunings);
    EXPECT_EQ (rig.needle.overCount, 1.0);
}

TEST (VuNeedleStep, ThresholdsByOverReference)
{
    const double inv = 3.9810717874921617;

    struct Case { double step; float a; bool over; };

    // For each over-reference step, one level just above its threshold and one just below.
    for (auto c : { Case { 0.0, 0.63096f, true }, Case { 0.0, 0.63f, false },
                    Case { 1.0 / 3.0, 0.7072f, true }, Case { 1.0 / 3.0, 0.7069f, false },
                    Case { 2.0 / 3.0, 0.8913f, true }, Case { 2.0 / 3.0, 0.8911f, false },
                    Case { 1.0, 1.0001f, true }, Case { 1.0, 0.9999f, false } })
    {
        // An overSamples of 1 makes a single step enough to count.
        StepRig rig (inv, c.step, 1);
        rig.needle.step (c.a, rig.block, rig.tunings);
        EXPECT_EQ (rig.needle.overCount, c.over ? 1.0 : 0.0) << c.step << " " << c.a;
    }
}

TEST (VuNeedleStep, EqualLevelCountsAsFalling)
{
    // The scaled level of a rectified sample is a float value only for silence (the calibration
    // factors leave every other one between two floats), so silence on a needle at rest is the
    // equal case; the nearest floats around a sounding level show the comparison is strict.
    const float a = 0.25f;
    // The scaled level in double precision; below is the largest float under it and above the next
    // float up.
    const double level = (double) a * 1.4142136 * 1.096 * 1.0 * 0.8 * 1.033;
    // If rounding to float lands under the level it is used directly; otherwise it is stepped down
    // by one float.
    const float below = (float) level < level ? (float) level : std::nextafter ((float) level, 0.0f);
    const float above = std::nextafter (below, 1.0f);

    struct Case { float needle, a; bool rising; };

    // Silence on a needle at rest must not rise, while the smallest denormal does. A needle just
    // under the level rises and one just over it does not.
    for (auto c : { Case { 0.0f, 0.0f, false }, Case { 0.0f, std::numeric_limits<float>::denorm_min(), true },
                    Case { below, a, true }, Case { above, a, false } })
    {
        StepRig rig (1.0, 1.0);
        rig.needle.needle = c.needle;
        rig.needle.step (c.a, rig.block, rig.tunings);
        EXPECT_EQ (rig.needle.rising, c.rising) << "needle " << c.needle << ", a " << c.a;
    }
}

//==============================================================================
TEST_F (VuMeasurementFixture, NonFiniteInputLeavesNoTraceOnceAudioReturns)
{
    TarnKestraAudioProcessor hit, clean;
    prepare (hit, 48000.0);
    prepare (clean, 48000.0);
    VuReference r1 (hit), r2 (clean);

    auto signal = variedSignal (48000.0, 1.0, 21);
    auto spoiled = signal;
    // NaN, +inf and −inf are cycled over 300 samples, with the right channel shifted one place
    // against the left.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (size_t i = 10000; i < 10300; ++i)
    {
        spoiled[0][i] = bad[i % 3];
        spoiled[1][i] = bad[(i + 1) % 3];
        signal[0][i] = signal[1][i] = 0.0f;   // what the meter takes them for
    }

    for (size_t start = 0; start < 48000; start += 480)
    {
        const auto out = runBlock (hit, r1, spoiled, start, 480, 2);
        runBlock (clean, r2, signal, start, 480, 2);

        // memcmp compares bits, so NaN samples can be checked as passing unchanged, where
        // ASSERT_EQ would fail on NaN.
        for (int i = 0; i < 480; ++i)   // the audio itself still passes untouched
            ASSERT_EQ (std::memcmp (out.getReadPointer (0) + i, &spoiled[0][start + (size_t) i], sizeof (float)), 0);

        ASSERT_TRUE (std::isfinite (test::probe (hit).needleL) && std::isfinite (test::probe (hit).holdR));
        // Checked after every block, including the ones inside the spoiled stretch, so the meter
        // must behave exactly as for zeros.
        ASSERT_EQ (test::probe (hit).needleL, test::probe (clean).needleL);
        ASSERT_EQ (test::probe (hit).needleR, test::probe (clean).needleR);
        ASSERT_EQ (test::probe (hit).holdL, test::probe (clean).holdL);
    }
}

TEST_F (VuMeasurementFixture, HugeSamplesDriveTheNeedlesHighAndStayFinite)
{
    TarnKestraAudioProcessor p;
    p.setGlobalSetting (8, 0.0f);    // short hold, so that it falls within the test
    prepare (p, 48000.0);
    VuReference ref (p);

    Signal s (2, std::vector<float> (48000, 0.0f));
    for (size_t i = 0; i < 2000; ++i)
    {
        // 2000 samples alternating ±FLT_MAX on the left and a steady 1e20 on the right, then
        // silence.
        s[0][i] = (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max();
        s[1][i] = 1.0e20f;
    }

    float highestHold = 0;

    for (size_t start = 0; start < 48000; start += 500)
    {
        runBlock (p, ref, s, start, 500, 2);
        highestHold = std::max (highestHold, test::probe (p).holdL);
        ASSERT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).holdL)) << start;
        ASSERT_TRUE (std::isfinite (test::probe (p).needleR) && std::isfinite (test::probe (p).holdR)) << start;

        if (start == 1500)
        {
            // The block from 1500 to 1999 is still inside the loud run, so the needle must be
            // above 1e20.
            EXPECT_GT (test::probe (p).needleL, 1.0e20f);
        }
    }

    // By the end the hold must be below one hundredth of its peak.
    EXPECT_LT (test::probe (p).holdL, highestHold * 0.01f);   // released and falling
    EXPECT_GT (test::probe (p).overCountL, 0.0);
}
