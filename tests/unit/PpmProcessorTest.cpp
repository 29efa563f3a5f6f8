/*
 * Checks the PPM processor's two host parameters (hold and LR/MS) and its state chunk, and above
 * all that block processing matches PpmReference bit for bit. The comparison covers different
 * rates, random block sizes, settings changed between blocks, mono input and zero-length blocks.
 * After each block, expectIdentical compares every needle, hold and counter, the ballistics
 * recomputed from the current global settings, and both high-pass filters. Further tests drive
 * PpmMeasurement::Needle directly for release, attack, over thresholds and hold timing, then feed
 * non-finite input and access the processor from three threads at once. The fixture clears the
 * shared global settingsLoaded flag before and after every test.
 */
#include <support/HostParameters.h>
#include <support/PpmReference.h>
#include <support/TestSupport.h>
#include <support/MeterRig.h>
#include <support/ThreadRig.h>
#include <shared/measurement/PpmMeasurement.h>
#include <shared/core/StateChunk.h>

#include <atomic>
#include <limits>
#include <thread>
#include <support/ProcessorProbe.h>
#include <support/PpmHoldCases.h>

using namespace tarn;
using tarn::test::PpmReference;
using tarn::test::Signal;

namespace
{
    using test::param;
    using test::paramName;
    using test::paramText;
    using test::setParam;

    // ppm::globalSettings() is shared by every processor, so settingsLoaded is reset on both sides
    // of each test.
    struct Ppm : public ::testing::Test
    {
        using Processor = TarnOrvelAudioProcessor;

        void SetUp() override            { ppm::globalSettings().settingsLoaded = false; }
        void TearDown() override         { ppm::globalSettings().settingsLoaded = false; }

        test::ScopedStoreFolder store;
    };

    // Stereo in and out by default; one input gives the mono cases.
    void prepare (TarnOrvelAudioProcessor& p, double rate, int inputs = 2, int outputs = 2)
    {
        test::prepareMeter (p, rate, inputs, outputs);
    }

    // Runs n samples starting at start through both the processor and the reference, and returns
    // the processor's output.
    juce::AudioBuffer<float> runBlock (TarnOrvelAudioProcessor& p, PpmReference& ref, const Signal& s,
                                       size_t start, int n, int inputs, int outputs = 2)
    {
        return test::runMeterBlock (p, ref, s, start, n, inputs, outputs);
    }

    // Uses ASSERT, so the first differing field ends the check; loops test HasFatalFailure
    // afterwards and return.
    void expectIdentical (const TarnOrvelAudioProcessor& p, const PpmReference& r)
    {
        ASSERT_TRUE (test::sameBits (test::probe (p).needleL, r.needleL)) << "p.needleL";
        ASSERT_TRUE (test::sameBits (test::probe (p).needleR, r.needleR)) << "p.needleR";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdL, r.holdL)) << "p.holdL";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdR, r.holdR)) << "p.holdR";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdCountL, r.holdCountL)) << "p.holdCountL";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdCountR, r.holdCountR)) << "p.holdCountR";
        ASSERT_TRUE (test::sameBits (test::probe (p).overCountL, r.overCountL)) << "p.overCountL";
        ASSERT_TRUE (test::sameBits (test::probe (p).overCountR, r.overCountR)) << "p.overCountR";
        // The block's ballistics: the law at the single-precision rate, as every block uses it.
        const auto& g = ppm::globalSettings();
        // Recomputed from the current global settings, so it follows settings changed between
        // blocks.
        const auto law = PpmMeasurement::ballisticsFor ((double) (float) p.getSampleRate(), g.integrationMs, g.returnMs, g.holdMs);
        ASSERT_TRUE (test::sameBits (law.attack, r.attackCoeff)) << "attack";
        ASSERT_TRUE (test::sameBits (law.release, r.releaseCoeff)) << "release";
        ASSERT_TRUE (test::sameBits (law.holdSamples, r.holdSamples)) << "holdSamples";
        // Of the previous-block values, only needleLPrev and holdRPrev are compared.
        ASSERT_TRUE (test::sameBits (test::probe (p).needleLPrev, r.needleLPrev)) << "p.needleLPrev";
        ASSERT_TRUE (test::sameBits (test::probe (p).holdRPrev, r.holdRPrev)) << "p.holdRPrev";
        ASSERT_TRUE (test::sameBits (test::probe (p).blockSeconds, r.blockSeconds)) << "p.blockSeconds";
        test::expectSameFilter (*test::probe (p).highPassL, r.highPassL, "highPassL");
        test::expectSameFilter (*test::probe (p).highPassR, r.highPassR, "highPassR");
    }
}

//==============================================================================
INSTANTIATE_TYPED_TEST_SUITE_P (Ppm, PpmHolds, Ppm);

TEST_F (Ppm, HoldParameterModesAndRestart)
{
    TarnOrvelAudioProcessor p;
    // Needles, holds and counts are seeded directly, so the effect of each hold mode on them can
    // be seen.
    test::probe (p).needleL = 0.6;
    test::probe (p).needleR = 0.3;
    test::probe (p).holdL = test::probe (p).holdR = 0.9;
    test::probe (p).holdCountL = test::probe (p).holdCountR = 77;

    // Mode 1 at 0.25 but mode 0 at 0.24 puts the Off/Infinity boundary between these two values;
    // 0.75 gives mode 2.
    setParam (p, 0, 0.25f);                      // Infinity: nothing restarts
    EXPECT_EQ (test::probe (p).holdMode, 1.0f);
    EXPECT_EQ (paramText (p, 0), "Infinity");
    EXPECT_EQ (test::probe (p).holdL, 0.9);
    EXPECT_EQ (test::probe (p).holdCountL, 77);

    // Off copies each needle into its hold and its latch, and zeroes the hold count.
    setParam (p, 0, 0.24f);                      // Off: the holds restart from the needles
    EXPECT_EQ (test::probe (p).holdMode, 0.0f);
    EXPECT_EQ (paramText (p, 0), "Off");
    EXPECT_EQ (test::probe (p).holdL, 0.6);
    EXPECT_EQ (test::probe (p).holdR, 0.3);
    EXPECT_EQ (test::probe (p).holdCountL, 0);
    EXPECT_EQ (test::probe (p).latchL, 0.6);
    EXPECT_EQ (test::probe (p).latchR, 0.3);

    setParam (p, 0, 0.75f);
    EXPECT_EQ (test::probe (p).holdMode, 2.0f);
    EXPECT_EQ (paramText (p, 0), "On");
}

TEST_F (Ppm, LrmsParameterNamesAndUnknownIndexes)
{
    TarnOrvelAudioProcessor p;
    EXPECT_EQ (paramName (p, 0), "Hold");
    // The LR/MS name has a space on each side, and so do its value texts.
    EXPECT_EQ (paramName (p, 1), " LR/MS ");

    // 0.5 already selects MS (lrmsStep 1), and the parameter reads back 0.5 unchanged; 0.49 gives
    // LR.
    setParam (p, 1, 0.5f);
    EXPECT_EQ (test::probe (p).lrmsStep, 1.0);
    EXPECT_EQ (paramText (p, 1), " MS ");
    EXPECT_EQ (param (p, 1), 0.5f);
    setParam (p, 1, 0.49f);
    EXPECT_EQ (paramText (p, 1), " LR ");

    // Index 2, one past the last parameter, and -1 both give an empty name and text and a value of
    // 0.
    for (int index : { 2, -1 })
    {
        EXPECT_EQ (paramName (p, index), "");
        EXPECT_EQ (paramText (p, index), "");
        EXPECT_EQ (param (p, index), 0.0f);
    }
}

TEST_F (Ppm, ChunkRoundTrip)
{
    TarnOrvelAudioProcessor p;
    // Hold 1.0 is written as "1", and 0.3f is written at float precision as 0.300000012.
    setParam (p, 0, 1.0f);
    setParam (p, 1, 0.3f);

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    // Takes the text between the chunk's first 8 bytes and its final byte.
    const juce::String textPart (static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9);
    EXPECT_EQ (textPart, "<TARNORVELsettings hold=\"1\" LRMS=\"0.300000012\"/>");

    TarnOrvelAudioProcessor fresh;
    // The needle and hold are seeded so that the load's effect on them can be checked.
    test::probe (fresh).needleL = 0.4;
    test::probe (fresh).holdL = 0.9;
    fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (paramText (fresh, 0), "On");
    // The loaded value is exactly the float 0.3. lrmsStep stays 0 because 0.3 lies below the point
    // where MS is selected.
    EXPECT_EQ (test::probe (fresh).lrmsParam, (double) 0.3f);
    EXPECT_EQ (test::probe (fresh).lrmsStep, 0.0);
    EXPECT_EQ (test::probe (fresh).holdL, 0.9);                 // loading does not restart the holds

    // Other letter case is accepted; a missing LRMS keeps the current value; the VU's tag is not.
    juce::MemoryBlock other;
    // A hold of 0.5 gives mode 1, just as 0.25 did for the parameter.
    StateChunk::write (other, "tarnorvelSETTINGS", { { "hold", 0.5 } });
    fresh.setStateInformation (other.getData(), (int) other.getSize());
    EXPECT_EQ (test::probe (fresh).holdMode, 1.0f);
    EXPECT_EQ (test::probe (fresh).lrmsParam, (double) 0.3f);

    // Hold 0.0 here would select Off, so mode 1 remaining shows that this chunk was not read.
    StateChunk::write (other, "TARNKESTRAsettings", { { "hold", 0.0 }, { "LRMS", 1.0 } });
    fresh.setStateInformation (other.getData(), (int) other.getSize());
    EXPECT_EQ (test::probe (fresh).holdMode, 1.0f);
}

//==============================================================================
TEST_F (Ppm, ProductionLoopIsBitIdenticalToTheLiteralSteps)
{
    // combo numbers the 2 x 4 x 3 = 24 combinations and seeds each one's other settings, rate,
    // signal and block sizes.
    int combo = 0;

    for (float lrms : { 0.0f, 1.0f })
        for (float overRef : { 0.0f, 0.34f, 0.67f, 1.0f })
            for (float integration : { 0.0f, 0.52f, 1.0f })
            {
                SCOPED_TRACE ("combo " + std::to_string (combo));
                TarnOrvelAudioProcessor p;
                // Settings 8 and 4 are swept by the loops, while settings 9, 3 and 5 take values
                // that cycle with combo.
                ppm::setGlobalSetting (8, overRef);
                ppm::setGlobalSetting (4, integration);
                ppm::setGlobalSetting (9, (float) (combo % 3) * 0.4f);
                ppm::setGlobalSetting (3, 0.2f + 0.15f * (float) (combo % 5));
                ppm::setGlobalSetting (5, 0.1f * (float) (combo % 4));
                setParam (p, 1, lrms);
                // Even combos run at 48 kHz and odd ones at 44.1 kHz.
                const double rate = combo % 2 == 0 ? 48000.0 : 44100.0;
                prepare (p, rate);
                // The reference is built after prepare, so it starts from the prepared state.
                PpmReference ref (p);

                const auto signal = test::variedSignal (rate, 2.0, combo + 3);
                // Seeded by combo, so each combination repeats its own block sizes.
                juce::Random blockSizes (combo);

                for (size_t start = 0; start < signal[0].size();)
                {
                    // Block sizes range from 0 to 899, and the last block is cut to what remains.
                    // A size of 0 runs an empty block and draws a new size.
                    const int n = (int) std::min<size_t> ((size_t) blockSizes.nextInt (900), signal[0].size() - start);
                    runBlock (p, ref, signal, start, n, 2);
                    expectIdentical (p, ref);
                    // Stops at the first mismatch instead of reporting it again on every later
                    // block.
                    if (HasFatalFailure()) return;
                    start += (size_t) n;
                }

                ++combo;
            }
}

TEST_F (Ppm, StaysIdenticalWhenSettingsChangeBetweenBlocks)
{
    for (int inputs : { 2, 1 })
    {
        TarnOrvelAudioProcessor p;
        prepare (p, 48000.0, inputs);
        PpmReference ref (p);
        const auto signal = test::variedSignal (48000.0, 4.0, 50 + inputs);
        juce::Random random (inputs);

        for (size_t start = 0; start < signal[0].size();)
        {
            // nextInt (8) yields 0 to 7.
            const int index = 3 + random.nextInt (8);     // 3 .. 9, and 10: the LR/MS parameter
            if (index == 10) setParam (p, 1, random.nextFloat());
            else             ppm::setGlobalSetting (index, random.nextFloat());

            // Block sizes range from 0 to 1499.
            const int n = (int) std::min<size_t> ((size_t) random.nextInt (1500), signal[0].size() - start);
            runBlock (p, ref, signal, start, n, inputs);
            expectIdentical (p, ref);
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }
    }
}

TEST_F (Ppm, StaysIdenticalAtTheEdgesOfTheMeasurementChunks)
{
    // Blocks of 0 and 1 sample and around multiples of the 64-sample chunks, with a setting or
    // the LR/MS parameter changed before every other block; halfway the host changes the rate.
    const auto& sizes = tarn::test::chunkEdgeBlockSizes;

    for (int inputs : { 2, 1 })
    {
        for (float lrms : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (std::to_string (inputs) + " inputs, LR/MS " + std::to_string (lrms));
            TarnOrvelAudioProcessor p;
            setParam (p, 1, lrms);
            prepare (p, 48000.0, inputs);
            // Held through a pointer so that it can be replaced when the rate changes.
            auto ref = std::make_unique<PpmReference> (p);

            const auto signal = test::variedSignal (48000.0, 3.0, 41 + inputs);
            juce::Random random (inputs * 10 + (int) lrms);
            size_t start = 0;

            // The loop runs only while at least 4097 samples remain after start.
            for (int k = 0; start + 4097 <= signal[0].size(); ++k)
            {
                if (k == 40)
                {
                    // At block 40 the processor is prepared again at 96 kHz, and the reference is
                    // rebuilt from it so both restart together.
                    prepare (p, 96000.0, inputs);
                    ref = std::make_unique<PpmReference> (p);
                }

                if (k % 2 == 1)
                {
                    const int index = 3 + random.nextInt (8);     // 3 .. 9, and 10: the LR/MS parameter
                    if (index == 10) setParam (p, 1, random.nextFloat());
                    else             ppm::setGlobalSetting (index, random.nextFloat());
                }

                // Block sizes are taken from the table in turn, wrapping around.
                const int n = sizes[(size_t) k % std::size (sizes)];
                runBlock (p, *ref, signal, start, n, inputs);
                expectIdentical (p, *ref);
                if (HasFatalFailure()) return;
                start += (size_t) n;
            }
        }
    }
}

TEST_F (Ppm, OneInputInLeftRightAndMidSide)
{
    TarnOrvelAudioProcessor lr, ms;
    prepare (lr, 48000.0, 1);
    // The MS parameter is set before prepare.
    setParam (ms, 1, 1.0f);
    prepare (ms, 48000.0, 1);
    PpmReference r1 (lr), r2 (ms);
    const auto signal = test::variedSignal (48000.0, 0.5, 8);

    const auto out = runBlock (lr, r1, signal, 0, 12000, 1);
    // With one input, output channel 1 carries the input signal unchanged.
    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ (out.getSample (1, i), signal[0][(size_t) i]);

    // In LR mode the single input is metered the same on both sides.
    EXPECT_EQ (test::probe (lr).needleL, test::probe (lr).needleR);

    runBlock (ms, r2, signal, 0, 12000, 1);
    EXPECT_GT (test::probe (ms).needleL, test::probe (lr).needleL);           // 2 |l| x 0.708
    EXPECT_EQ (test::probe (ms).needleR, 0.0);                  // the side falls to nothing

    expectIdentical (lr, r1);
    expectIdentical (ms, r2);
}

TEST_F (Ppm, MidSideOnlyAboveOneHalf)
{
    // The shared helper runs with this processor and its reference; the two numbers are passed as
    // they stand.
    test::expectMidSideOnlyAboveOneHalf<TarnOrvelAudioProcessor, PpmReference> (1, 13);
}

TEST_F (Ppm, ReleaseClearsTheMeterButKeepsCountersLatchesAndShownValues)
{
    TarnOrvelAudioProcessor p;
    prepare (p, 48000.0);
    PpmReference ref (p);
    runBlock (p, ref, test::variedSignal (48000.0, 0.5, 14), 0, 24000, 2);

    // Counters, latches and shown values are made nonzero so that release's effect on each one can
    // be seen.
    test::probe (p).overCountL = test::probe (p).overCountR = 2.0;
    test::probe (p).latchL = 0.4;
    test::probe (p).latchR = 0.3;
    test::probe (p).needleLShown = test::probe (p).holdRShown = 0.2f;
    // Gathers into one tuple every field that release must leave untouched, so a single comparison
    // covers them all.
    const auto kept = [&p] { return std::make_tuple (test::probe (p).holdCountL, test::probe (p).holdCountR, (double) test::probe (p).latchL, (double) test::probe (p).latchR,
                                                     test::probe (p).needleLPrev, test::probe (p).needleRPrev, test::probe (p).holdLPrev, test::probe (p).holdRPrev,
                                                     test::probe (p).needleLShown, test::probe (p).holdRShown, test::probe (p).blockTime, test::probe (p).blockSeconds); };
    const auto before = kept();
    // These guards show that the run left a moving needle, a hold count and filter history, so
    // zeros after release are release's doing.
    ASSERT_GT (test::probe (p).needleL, 0.0);
    ASSERT_GT (test::probe (p).holdCountL, 0);
    ASSERT_NE (test::probe (p).highPassL->y1, 0.0);

    p.releaseResources();

    // Release zeroes the needles, the holds and the over counts, even though the over counts were
    // just set to 2.
    for (auto value : { test::probe (p).needleL, test::probe (p).needleR, test::probe (p).holdL, test::probe (p).holdR, test::probe (p).overCountL, test::probe (p).overCountR })
        EXPECT_EQ (value, 0.0);

    for (auto* f : { test::probe (p).highPassL.get(), test::probe (p).highPassR.get() })
        for (auto history : { f->x0, f->x1, f->x2, f->y0, f->y1, f->y2 })
            EXPECT_EQ (history, 0.0);

    EXPECT_EQ (kept(), before);
}

TEST_F (Ppm, BypassedBlocksPassTheAudioAndMeasureNothing)
{
    TarnOrvelAudioProcessor p;
    test::expectBypassedBlockPassesTheAudioAndMeasuresNothing (p);
}

TEST_F (Ppm, OneInOneOutTouchesNothing)
{
    TarnOrvelAudioProcessor p;
    // With one input and one output the audio must come out sample for sample as it went in.
    prepare (p, 48000.0, 1, 1);
    PpmReference ref (p);
    const auto signal = test::variedSignal (48000.0, 0.1, 9);
    const auto out = runBlock (p, ref, signal, 0, 4800, 1, 1);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (out.getSample (0, i), signal[0][(size_t) i]);
}

TEST_F (Ppm, ZeroLengthBlock)
{
    TarnOrvelAudioProcessor p;
    prepare (p, 48000.0);
    PpmReference ref (p);
    const auto signal = test::variedSignal (48000.0, 0.1, 10);
    runBlock (p, ref, signal, 0, 1000, 2);
    // A zero-length block after 1000 samples sets blockSeconds to 0 and needleLPrev to the current
    // needle rounded to float.
    runBlock (p, ref, signal, 1000, 0, 2);

    EXPECT_EQ (test::probe (p).blockSeconds, 0.0);
    EXPECT_EQ (test::probe (p).needleLPrev, (float) test::probe (p).needleL);
    expectIdentical (p, ref);
}

//==============================================================================
namespace
{
    // Builds a 48 kHz block with 1000 ms return and hold times. The default invRefGain is the
    // reciprocal of 0.25118864, as OverThresholds checks. The last argument acts as the over
    // sample count: three over samples are needed before a count is kept.
    PpmMeasurement::Block blockAt48k (double integrationMs, double invRefGain = 3.9810717874921617, double overRefStep = 0.0)
    {
        return PpmMeasurement::makeBlock (48000.0f, integrationMs, 1000.0, 1000.0, overRefStep, invRefGain, 3.0);
    }
}

TEST (PpmNeedleStep, ReleaseFallsToASixteenthInTheReturnTime)
{
    const auto b = blockAt48k (10.0);
    // Fields in order: needle, hold, hold count, over count. The needle starts at full scale.
    PpmMeasurement::Needle n { 1.0, 0.0, 0, 0.0 };

    // 48000 silent samples equal the 1000 ms return time, and the needle falls from 1 to 1/16 =
    // 0.0625.
    for (int i = 0; i < 48000; ++i)
        n.step (0.0f, b);

    EXPECT_NEAR (n.needle, 0.0625, 1e-6);
}

TEST (PpmNeedleStep, NoIntegrationFollowsEveryRise)
{
    const auto b = blockAt48k (0.0);
    EXPECT_EQ (b.attack, 1.0);

    PpmMeasurement::Needle n { 0.1, 0.0, 0, 0.0 };
    n.step (0.8f, b);
    // With an attack of 1 the needle takes the float sample exactly.
    EXPECT_EQ (n.needle, (double) 0.8f);
}

TEST (PpmNeedleStep, OverThresholds)
{
    // At the default reference a sample of 0.2512 reads 1.0; the analogue over lies 8.15 dB higher.
    const double inv = 3.9810717874921617;
    EXPECT_NEAR (0.25118864 * inv, 1.0, 1e-7);

    struct Case { double step; double sample; bool over; };

    // The over threshold rises with the step: between 0.641 and 0.642 at step 0, between 0.707 and
    // 0.7072 at 1/3, and around 1.0 at step 1.
    for (auto c : { Case { 0.0, 0.642, true }, Case { 0.0, 0.641, false }, Case { 1.0 / 3.0, 0.7072, true },
                    Case { 1.0 / 3.0, 0.707, false }, Case { 1.0, 1.0001, true }, Case { 1.0, 0.9999, false } })
    {
        PpmMeasurement::Needle n { 0, 0, 0, 0.0 };
        n.step ((float) (c.sample * inv), blockAt48k (10.0, inv, c.step));
        EXPECT_EQ (n.overCount, c.over ? 1.0 : 0.0) << c.step << " " << c.sample;
    }

    // A count that reached the over sample count stays; one below it is reset.
    const auto b = blockAt48k (10.0, 1.0, 1.0);
    PpmMeasurement::Needle n { 0, 0, 0, 0.0 };
    for (int i = 0; i < 3; ++i) n.step (1.0f, b);
    n.step (0.1f, b);
    EXPECT_EQ (n.overCount, 3.0);

    // Two over samples fall short of the count of 3, so the low sample that follows resets the
    // count.
    PpmMeasurement::Needle m { 0, 0, 0, 0.0 };
    m.step (1.0f, b);
    m.step (1.0f, b);
    m.step (0.1f, b);
    EXPECT_EQ (m.overCount, 0.0);
}

TEST (PpmNeedleStep, HoldStandsThenFalls)
{
    const auto b = blockAt48k (0.0);   // 1000 ms hold at 48 kHz: 48000 samples
    PpmMeasurement::Needle n { 0, 0, 0, 0.0 };
    n.step (0.9f, b);
    // The hold takes the level of the first sample.
    const double peak = n.hold;

    // Steps 2 to 48000 leave the hold standing, so it holds for exactly 48000 samples and starts
    // falling on step 48001.
    for (int i = 1; i < 48000; ++i)
        n.step (0.0f, b);
    EXPECT_EQ (n.hold, peak);

    n.step (0.0f, b);
    EXPECT_LT (n.hold, peak);

    n.step (0.95f, b);                  // a new peak restarts the count
    EXPECT_EQ (n.holdCount, 1);
}

TEST (PpmNeedleStep, HoldCountSaturates)
{
    const auto b = blockAt48k (10.0);
    // The hold count starts one below INT_MAX: the first step reaches INT_MAX and the second must
    // not wrap past it.
    PpmMeasurement::Needle n { 0.4, 0.5, INT_MAX - 1, 0.0 };
    n.step (0.0f, b);
    n.step (0.0f, b);
    EXPECT_EQ (n.holdCount, INT_MAX);
    const double before = n.hold;
    n.step (0.0f, b);
    EXPECT_LT (n.hold, before);         // still falling
}

//==============================================================================
TEST_F (Ppm, NonFiniteInputLeavesNoTrace)
{
    TarnOrvelAudioProcessor hit, clean;
    prepare (hit, 48000.0);
    prepare (clean, 48000.0);
    PpmReference r1 (hit), r2 (clean);

    auto signal = test::variedSignal (48000.0, 1.0, 12);
    // Samples 5000 to 5099 become NaN on the left and negative infinity on the right in the
    // spoiled copy, and zero in the clean one, so the two processors must read the same
    // afterwards.
    auto spoiled = signal;

    for (size_t i = 5000; i < 5100; ++i)
    {
        spoiled[0][i] = std::numeric_limits<float>::quiet_NaN();
        spoiled[1][i] = -std::numeric_limits<float>::infinity();
        signal[0][i] = signal[1][i] = 0.0f;
    }

    // 100 blocks of 480 samples each, compared after every block so any trace shows at once.
    for (size_t start = 0; start < 48000; start += 480)
    {
        runBlock (hit, r1, spoiled, start, 480, 2);
        runBlock (clean, r2, signal, start, 480, 2);
        ASSERT_TRUE (std::isfinite (test::probe (hit).needleL) && std::isfinite (test::probe (hit).holdR));
        ASSERT_EQ (test::probe (hit).needleL, test::probe (clean).needleL);
        ASSERT_EQ (test::probe (hit).holdR, test::probe (clean).holdR);
    }
}

TEST_F (Ppm, AudioThreadProcessingWhileSettingsParametersAndChunksChange)
{
    TarnOrvelAudioProcessor p;
    prepare (p, 48000.0);

    juce::Random hostRandom (2), messageRandom (3);
    juce::MemoryBlock chunk;

    // Three tasks run at once: host-style calls on the parameters, texts and chunk; a task that
    // applies hold restarts and copies values into the shown fields; and changes to global
    // settings with setting texts read.
    const int blocks = test::runAllThreadsAtOnce (p,
        [&]
        {
            setParam (p, 0, hostRandom.nextFloat());
            setParam (p, 1, hostRandom.nextFloat());
            paramText (p, 0);
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        },
        [&]
        {
            p.applyPendingHoldRestart();
            test::probe (p).needleLShown = (float) test::probe (p).needleL;
            test::probe (p).holdRShown = (float) juce::jmax (test::probe (p).holdR, (double) test::probe (p).latchR);
            // The left over count is cleared once it reaches the over sample count.
            if (test::probe (p).overCountL >= ppm::globalSettings().overSamples) test::probe (p).overCountL = 0;
        },
        [&]
        {
            // Changes one of settings 3 to 9 and reads the text of one of settings 3 to 6.
            ppm::setGlobalSetting (3 + messageRandom.nextInt (7), messageRandom.nextFloat());
            p.getSettingText (3 + messageRandom.nextInt (4));
        });

    // A positive block count proves that audio was processed while the other tasks ran.
    EXPECT_GT (blocks, 0);
    EXPECT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).holdR));
}
