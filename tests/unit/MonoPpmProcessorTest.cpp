/*
 * Tests the mono PPM processor's single Hold parameter, its three hold modes, its state chunk, and
 * its metering. The metering loop is compared value for value with MonoPpmReference, which is run
 * on the same slices. runBlock feeds one slice of a Signal to both the processor and the
 * reference, and expectIdentical then compares the needle, hold and counts, the ballistics law and
 * both high-pass filters. ppm_mono::setGlobalSetting changes settings shared through
 * ppm_mono::globalSettings(), so each test sets them before building its reference. The last test
 * runs host, timer and message-thread work at once while another thread keeps writing the stereo
 * PPM's stored settings.
 */
#include <support/HostParameters.h>
#include <support/MonoPpmReference.h>
#include <support/TestSupport.h>
#include <support/MeterRig.h>
#include <support/ThreadRig.h>
#include <shared/measurement/PpmMeasurement.h>
#include <shared/core/StateChunk.h>
#include <platform/settings/SettingsStore.h>

#include <chrono>
#include <limits>
#include <thread>
#include <support/ProcessorProbe.h>
#include <support/PpmHoldCases.h>

using namespace tarn;
using tarn::test::MonoPpmReference;
using tarn::test::Signal;

namespace
{
    using test::param;
    using test::paramName;
    using test::paramText;
    using test::setParam;

    // Besides holding the store folder, this fixture is the type argument of the PpmHolds typed
    // suite instantiated below, and Processor names the processor under test.
    struct MonoPpm : public ::testing::Test
    {
        using Processor = TarnOrvelMAudioProcessor;

        test::ScopedStoreFolder store;
    };

    // Runs samples start .. start + n - 1 of s through the processor and the reference with the
    // given channel counts and returns the processor's output buffer; outputs defaults to stereo.
    juce::AudioBuffer<float> runBlock (TarnOrvelMAudioProcessor& p, MonoPpmReference& ref, const Signal& s,
                                       size_t start, int n, int inputs, int outputs = 2)
    {
        return test::runMeterBlock (p, ref, s, start, n, inputs, outputs);
    }

    // Every check is an exact ASSERT_EQ, so the first mismatch returns from this helper only; the
    // looping callers check HasFatalFailure() afterwards to stop at that block.
    void expectIdentical (const TarnOrvelMAudioProcessor& p, const MonoPpmReference& r)
    {
        ASSERT_EQ (test::probe (p).needleL, r.needleL);
        ASSERT_EQ (test::probe (p).holdL, r.holdL);
        ASSERT_EQ (test::probe (p).holdCountL, r.holdCountL);
        ASSERT_EQ (test::probe (p).overCountL, r.overCountL);
        // The block's ballistics: the law at the single-precision rate, as every block uses it.
        const auto& g = ppm_mono::globalSettings();
        const auto law = PpmMeasurement::ballisticsFor ((double) (float) p.getSampleRate(), g.integrationMs, g.returnMs, g.holdMs);
        ASSERT_EQ (law.attack, r.attackCoeff);
        ASSERT_EQ (law.release, r.releaseCoeff);
        ASSERT_EQ (law.holdSamples, r.holdSamples);
        ASSERT_EQ (test::probe (p).needleLPrev, r.needleLPrev);
        ASSERT_EQ (test::probe (p).holdLPrev, r.holdLPrev);
        ASSERT_EQ (test::probe (p).blockSeconds, r.blockSeconds);
        // Both filters are compared, the right one too, even in the one-input layouts.
        test::expectSameFilter (*test::probe (p).highPassL, r.highPassL, "highPassL");
        test::expectSameFilter (*test::probe (p).highPassR, r.highPassR, "highPassR");
    }

    /** One channel of the signal moved to the other side, the other side silent. */
    Signal onOneSide (const std::vector<float>& x, int side)
    {
        // For example, side 1 gives channel 0 all zeros and channel 1 a copy of x.
        Signal s (2, std::vector<float> (x.size(), 0.0f));
        s[(size_t) side] = x;
        return s;
    }
}

//==============================================================================
TEST_F (MonoPpm, HoldModesAndTheirTexts)
{
    // The thresholds sit at a quarter and three quarters: 0.24 is still Off, 0.25 and 0.74 are
    // Infinity, and 0.75 is On; restarts says whether setting the value resets hold, latch and
    // count.
    struct Case { float value; float mode; const char* text; bool restarts; };

    const Case cases[] =
    {
        { 0.0f, 0, "Off", true },       { 0.24f, 0, "Off", true },     { 0.25f, 1, "Infinity", false },
        { 0.5f, 1, "Infinity", false }, { 0.74f, 1, "Infinity", false }, { 0.75f, 2, "On", true },
        { 1.0f, 2, "On", true },
    };

    // Each case starts from a fresh processor in mode Off, so it tests one change away from Off,
    // including Off set again.
    for (auto& c : cases)
    {
        TarnOrvelMAudioProcessor p;
        // Distinct planted values tell a restart (hold and latch copied from the needle's 0.6,
        // count back to 0) apart from no change (0.9, 0.95, 77 kept).
        test::probe (p).needleL = 0.6;
        test::probe (p).holdL = 0.9;
        test::probe (p).latchL = 0.95;
        test::probe (p).holdCountL = 77;

        setParam (p, 0, c.value);
        EXPECT_EQ (test::probe (p).holdMode, c.mode) << c.value;
        EXPECT_EQ (paramText (p, 0), c.text) << c.value;
        // The parameter reads back exactly as set, so 0.24 stays 0.24 rather than snapping to its
        // mode.
        EXPECT_EQ (param (p, 0), c.value);
        EXPECT_EQ (test::probe (p).holdL, c.restarts ? 0.6 : 0.9) << c.value;
        EXPECT_EQ (test::probe (p).latchL, c.restarts ? 0.6 : 0.95) << c.value;
        EXPECT_EQ (test::probe (p).holdCountL, c.restarts ? 0 : 77) << c.value;
    }
}

// Indices other than 0 have an empty name and text, read as 0, and writes to them are ignored, so
// Hold keeps its 1.0 and mode 2.
TEST_F (MonoPpm, OneParameterAndNothingElse)
{
    TarnOrvelMAudioProcessor p;
    EXPECT_EQ (p.getNumParameters(), 1);
    EXPECT_EQ (paramName (p, 0), "Hold");
    EXPECT_EQ (p.getName(), "TARN ORVELM");

    setParam (p, 0, 1.0f);

    for (int index : { 1, 2, -1 })
    {
        EXPECT_EQ (paramName (p, index), "");
        EXPECT_EQ (paramText (p, index), "");
        EXPECT_EQ (param (p, index), 0.0f);
        setParam (p, index, 0.5f);
    }

    EXPECT_EQ (param (p, 0), 1.0f);
    EXPECT_EQ (test::probe (p).holdMode, 2.0f);
}

// A new processor starts with needle, hold, latch and count at zero, in mode Off.
TEST_F (MonoPpm, ConstructionSeedsTheHoldAndLatchFromTheNeedle)
{
    TarnOrvelMAudioProcessor p;
    EXPECT_EQ (test::probe (p).needleL, 0.0);
    EXPECT_EQ (test::probe (p).holdL, 0.0);
    EXPECT_EQ (test::probe (p).latchL, 0.0);
    EXPECT_EQ (test::probe (p).holdCountL, 0);
    EXPECT_EQ (test::probe (p).holdMode, 0.0f);
    EXPECT_EQ (paramText (p, 0), "Off");
}

// Runs the shared hold tests of PpmHolds with this fixture.
INSTANTIATE_TYPED_TEST_SUITE_P (MonoPpm, PpmHolds, MonoPpm);

TEST_F (MonoPpm, ReleaseClearsTheNeedleHoldAndOverCount)
{
    TarnOrvelMAudioProcessor p;
    test::prepareMeter (p, 48000.0);
    test::probe (p).needleL = 0.5;
    test::probe (p).holdL = 0.8;
    test::probe (p).overCountL = 4;
    test::probe (p).holdCountL = 9;
    test::probe (p).latchL = 0.7;
    // Releasing zeroes needle, hold and over count but keeps the hold count (9) and the latch
    // (0.7).
    p.releaseResources();

    EXPECT_EQ (test::probe (p).needleL, 0.0);
    EXPECT_EQ (test::probe (p).holdL, 0.0);
    EXPECT_EQ (test::probe (p).overCountL, 0.0);
    EXPECT_EQ (test::probe (p).holdCountL, 9);
    EXPECT_EQ (test::probe (p).latchL, 0.7);
}

//==============================================================================
TEST_F (MonoPpm, ChunkBytesAndLoading)
{
    TarnOrvelMAudioProcessor p;
    setParam (p, 0, 1.0f);

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    // 39 bytes are 8 leading bytes, the 30-character settings text and one trailing byte, which is
    // why the text is read from offset 8 with size minus 9.
    ASSERT_EQ (chunk.getSize(), 39u);
    const juce::String textPart (static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9);
    EXPECT_EQ (textPart, "<TARNORVELMsettings hold=\"1\"/>");

    // A loaded Hold of 1 reads "On" at once; loading does not restart the hold.
    TarnOrvelMAudioProcessor fresh;
    test::probe (fresh).needleL = 0.4;
    test::probe (fresh).holdL = 0.9;
    // The planted needle 0.4 and hold 0.9 show that loading changes the mode without copying the
    // needle into the hold.
    fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (paramText (fresh, 0), "On");
    EXPECT_EQ (test::probe (fresh).holdMode, 2.0f);
    EXPECT_EQ (test::probe (fresh).holdL, 0.9);

    struct Case { const char* tag; std::initializer_list<StateChunk::Attribute> attributes; float hold; };

    // Tags match in any letter case; a tag one letter short and the mono VU's tag are rejected,
    // and a chunk without hold keeps the previous value, so only the first and last cases change
    // Hold.
    const Case cases[] =
    {
        { "tarnorvelmSETTINGS", { { "hold", 0.5 } }, 0.5f },                 // any letter case
        { "TARNORVELMsettings", { { "other", 0.0 } }, 0.5f },                // no hold: kept
        { "TARNORVELsettings",  { { "hold", 0.0 }, { "LRMS", 1.0 } }, 0.5f },  // the stereo PPM's
        { "TARNKESTRAMsettings", { { "hold", 0.0 } }, 0.5f },                // the mono VU's
        { "TARNORVELMsettings", { { "hold", 0.3 } }, 0.3f },
    };

    for (auto& c : cases)
    {
        juce::MemoryBlock other;
        StateChunk::write (other, c.tag, c.attributes);
        fresh.setStateInformation (other.getData(), (int) other.getSize());
        EXPECT_EQ (param (fresh, 0), c.hold) << c.tag;
    }

    // 0.3 lies between 0.25 and 0.75, so the mode is Infinity.
    EXPECT_EQ (test::probe (fresh).holdMode, 1.0f);

    // Bytes that are no chunk leave Hold at the 0.3 loaded last.
    const char junk[] = "not a chunk";
    fresh.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (param (fresh, 0), 0.3f);
}

//==============================================================================
TEST_F (MonoPpm, ProductionLoopIsBitIdenticalToTheLiteralSteps)
{
    // Three nested loops give 2 x 4 x 3 = 24 combos; the other settings and the rate are derived
    // from combo, e.g. combo 4 gives reference 0.8, hold 0, return 0.3, over 0.8 and 44100 Hz.
    int combo = 0;

    for (int inputs : { 2, 1 })
        for (float overRef : { 0.0f, 0.34f, 0.67f, 1.0f })
            for (float integration : { 0.0f, 0.52f, 1.0f })
            {
                SCOPED_TRACE ("combo " + std::to_string (combo));
                TarnOrvelMAudioProcessor p;
                ppm_mono::setGlobalSetting (ppm_mono::overRefId, overRef);
                ppm_mono::setGlobalSetting (ppm_mono::integrationId, integration);
                ppm_mono::setGlobalSetting (ppm_mono::referenceId, 0.2f + 0.15f * (float) (combo % 5));
                ppm_mono::setGlobalSetting (ppm_mono::holdId, 0.1f * (float) (combo % 4));
                ppm_mono::setGlobalSetting (ppm_mono::returnId, 0.3f * (float) (combo % 3));
                ppm_mono::setGlobalSetting (ppm_mono::overId, 0.2f * (float) (combo % 6));
                const double rate = combo % 3 == 0 ? 48000.0 : (combo % 3 == 1 ? 44100.0 : 96000.0);
                test::prepareMeter (p, rate, inputs);
                // Built after the settings and prepareMeter, so the reference starts from the
                // prepared processor.
                MonoPpmReference ref (p);

                const auto signal = test::variedSignal (rate, 2.0, combo + 3);
                // nextInt (900) gives blocks of 0 to 899 samples, zero-length blocks included; the
                // last block is cut to what remains.
                juce::Random blockSizes (combo);

                for (size_t start = 0; start < signal[0].size();)
                {
                    const int n = (int) std::min<size_t> ((size_t) blockSizes.nextInt (900), signal[0].size() - start);
                    runBlock (p, ref, signal, start, n, inputs);
                    expectIdentical (p, ref);
                    // Stops the whole test at the first differing block so later blocks do not
                    // flood the output.
                    if (HasFatalFailure()) return;
                    start += (size_t) n;
                }

                ++combo;
            }
}

TEST_F (MonoPpm, StaysIdenticalWhenSettingsAndHoldChangeBetweenBlocks)
{
    for (int inputs : { 2, 1 })
    {
        TarnOrvelMAudioProcessor p;
        test::prepareMeter (p, 48000.0, inputs, inputs);
        MonoPpmReference ref (p);
        const auto signal = test::variedSignal (48000.0, 4.0, 60 + inputs);
        juce::Random random (inputs);

        for (size_t start = 0; start < signal[0].size();)
        {
            const int id = 2 + random.nextInt (7);     // 2 .. 7, and 8: the Hold parameter
            if (id == 8)
            {
                setParam (p, 0, random.nextFloat());
                // After a Hold change the reference is given the processor's hold and count, so
                // only the metering that follows is compared.
                ref.holdL = test::probe (p).holdL;
                ref.holdCountL = test::probe (p).holdCountL;
            }
            else
            {
                // A global setting changed between blocks; expectIdentical then checks the law
                // computed from the new values.
                ppm_mono::setGlobalSetting (id, random.nextFloat());
            }

            // Blocks here run from 0 to 1499 samples.
            const int n = (int) std::min<size_t> ((size_t) random.nextInt (1500), signal[0].size() - start);
            runBlock (p, ref, signal, start, n, inputs, inputs);
            expectIdentical (p, ref);
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }
    }
}

TEST_F (MonoPpm, StaysIdenticalAtTheEdgesOfTheMeasurementChunks)
{
    // Blocks of 0 and 1 sample and around multiples of the 64-sample chunks, with a setting
    // changed before every other block; halfway the host changes the rate.
    const auto& sizes = tarn::test::chunkEdgeBlockSizes;

    for (int inputs : { 2, 1 })
    {
        SCOPED_TRACE (inputs == 2 ? "two inputs" : "one input");
        TarnOrvelMAudioProcessor p;
        test::prepareMeter (p, 48000.0, inputs, inputs);
        auto ref = std::make_unique<MonoPpmReference> (p);
        const auto signal = test::variedSignal (48000.0, 3.0, 81 + inputs);
        juce::Random random (5 + inputs);
        size_t start = 0;

        // The loop runs only while at least 4097 samples remain after start; the block sizes cycle
        // through the list with k.
        for (int k = 0; start + 4097 <= signal[0].size(); ++k)
        {
            if (k == 40)
            {
                // The processor is prepared again at 96000 Hz and the reference is rebuilt from it
                // in that state.
                test::prepareMeter (p, 96000.0, inputs, inputs);
                ref = std::make_unique<MonoPpmReference> (p);
            }

            if (k % 2 == 1)
                ppm_mono::setGlobalSetting (2 + random.nextInt (6), random.nextFloat());

            const int n = sizes[(size_t) k % std::size (sizes)];
            runBlock (p, *ref, signal, start, n, inputs, inputs);
            expectIdentical (p, *ref);
            if (HasFatalFailure()) return;
            start += (size_t) n;
        }
    }
}

TEST_F (MonoPpm, APeakOnEitherSideReadsTheSame)
{
    const auto material = test::variedSignal (48000.0, 2.0, 21)[0];
    TarnOrvelMAudioProcessor left, right, mono;
    test::prepareMeter (left, 48000.0);
    test::prepareMeter (right, 48000.0);
    test::prepareMeter (mono, 48000.0, 1);
    MonoPpmReference r1 (left), r2 (right), r3 (mono);
    const auto onLeft = onOneSide (material, 0), onRight = onOneSide (material, 1);

    // Blocks of 480 samples, 10 ms at 48 kHz; the material is fed on the left, on the right, and
    // as the only channel of a one-input layout.
    for (size_t start = 0; start < material.size(); start += 480)
    {
        runBlock (left, r1, onLeft, start, 480, 2);
        runBlock (right, r2, onRight, start, 480, 2);
        runBlock (mono, r3, onLeft, start, 480, 1);

        for (auto* p : { &right, &mono })
        {
            ASSERT_EQ (test::probe (*p).needleL, test::probe (left).needleL) << start;
            ASSERT_EQ (test::probe (*p).holdL, test::probe (left).holdL) << start;
            ASSERT_EQ (test::probe (*p).holdCountL, test::probe (left).holdCountL) << start;
            ASSERT_EQ (test::probe (*p).overCountL, test::probe (left).overCountL) << start;
        }
    }

    // Without this, all three readings could agree simply by staying near zero.
    EXPECT_GT (test::probe (left).holdL, 0.5);
}

TEST_F (MonoPpm, TheLargerChannelDrivesTheNeedle)
{
    // Each side alternately louder: the needle follows whichever is larger, so it ends above
    // what either side alone gives.
    const int n = 4800;
    // The left side is at full burst in even 240-sample stretches, the right side at 0.8 in odd
    // ones; leftOnly keeps the left channel alone.
    Signal both (2, std::vector<float> ((size_t) n)), leftOnly (2, std::vector<float> ((size_t) n, 0.0f));

    for (int i = 0; i < n; ++i)
    {
        const float burst = std::sin ((float) i * 0.3f);
        const bool leftLoud = (i / 240) % 2 == 0;
        both[0][(size_t) i] = leftLoud ? burst : 0.1f * burst;
        both[1][(size_t) i] = leftLoud ? 0.1f * burst : 0.8f * burst;
        leftOnly[0][(size_t) i] = both[0][(size_t) i];
    }

    TarnOrvelMAudioProcessor a, b;
    test::prepareMeter (a, 48000.0);
    test::prepareMeter (b, 48000.0);
    MonoPpmReference ra (a), rb (b);
    runBlock (a, ra, both, 0, n, 2);
    runBlock (b, rb, leftOnly, 0, n, 2);
    expectIdentical (a, ra);

    // A reading different from the left-only run shows that the quieter right side's louder
    // stretches reached the needle.
    EXPECT_NE (test::probe (a).needleL, test::probe (b).needleL);
    EXPECT_GT (test::probe (a).holdL, 0.8 * 3.98 * 0.9);
}

//==============================================================================
TEST_F (MonoPpm, ChannelLayouts)
{
    struct Case { int inputs, outputs; };

    for (auto c : { Case { 2, 2 }, Case { 1, 2 }, Case { 1, 1 } })
    {
        TarnOrvelMAudioProcessor p;
        test::prepareMeter (p, 48000.0, c.inputs, c.outputs);
        MonoPpmReference ref (p);
        const auto signal = test::variedSignal (48000.0, 0.1, 9);
        const auto out = runBlock (p, ref, signal, 0, 4800, c.inputs, c.outputs);

        // The audio passes through untouched; with one input every output channel carries input
        // channel 0.
        for (int ch = 0; ch < c.outputs; ++ch)
            for (int i = 0; i < 4800; ++i)
                ASSERT_EQ (out.getSample (ch, i), signal[(size_t) (c.inputs == 1 ? 0 : ch)][(size_t) i])
                    << c.inputs << " in " << c.outputs << " out, channel " << ch;
    }
}

TEST_F (MonoPpm, ZeroLengthBlockStampsButMeasuresNothing)
{
    TarnOrvelMAudioProcessor p;
    test::prepareMeter (p, 48000.0);
    MonoPpmReference ref (p);
    const auto signal = test::variedSignal (48000.0, 0.1, 10);
    runBlock (p, ref, signal, 0, 1000, 2);
    const double needle = test::probe (p).needleL;
    // A zero-length block still records the previous needle and a block length of zero, and leaves
    // the needle as it was.
    runBlock (p, ref, signal, 1000, 0, 2);

    EXPECT_EQ (test::probe (p).blockSeconds, 0.0);
    EXPECT_EQ (test::probe (p).needleLPrev, (float) needle);
    EXPECT_EQ (test::probe (p).needleL, needle);
    expectIdentical (p, ref);
}

TEST_F (MonoPpm, ConstantInputIsRemovedByTheHighPass)
{
    TarnOrvelMAudioProcessor p;
    test::prepareMeter (p, 48000.0, 1);
    MonoPpmReference ref (p);
    // Eight seconds of constant 0.5 on the single input, fed in 4800-sample blocks.
    Signal dc (2, std::vector<float> (48000 * 8, 0.5f));

    for (size_t start = 0; start < dc[0].size(); start += 4800)
        runBlock (p, ref, dc, start, 4800, 1);

    EXPECT_LT (test::probe (p).needleL, 1e-3);
}

TEST_F (MonoPpm, OverThresholdsThroughTheProcessor)
{
    // The digital steps are sample magnitudes whatever the reference; the analogue step lies
    // 8.15 dB above the reference (at 0.642 for the default -12 dBFS).
    struct Case { float overRef, reference, sample; double count; };

    // overRef 0.34 puts the step between 0.70 and 0.72 for references 0.5 and 0.9 alike, 1.0
    // counts only above 1.0, and 0.0 counts 0.65 at reference 0.5 but not at 0.9; count 3 means
    // every sample was over.
    const Case cases[] =
    {
        { 0.34f, 0.5f, 0.72f, 3 }, { 0.34f, 0.5f, 0.70f, 0 }, { 0.34f, 0.9f, 0.72f, 3 }, { 0.34f, 0.9f, 0.70f, 0 },
        { 1.0f, 0.2f, 1.0f, 0 },    { 1.0f, 0.2f, 1.01f, 3 },
        { 0.0f, 0.5f, 0.65f, 3 },  { 0.0f, 0.5f, 0.63f, 0 }, { 0.0f, 0.9f, 0.65f, 0 },
    };

    for (auto& c : cases)
    {
        TarnOrvelMAudioProcessor p;
        test::prepareMeter (p, 48000.0, 1);
        ppm_mono::setGlobalSetting (ppm_mono::overRefId, c.overRef);
        ppm_mono::setGlobalSetting (ppm_mono::referenceId, c.reference);
        MonoPpmReference ref (p);

        // Alternating signs pass the 4 Hz high-pass almost untouched.
        Signal s (2, std::vector<float> (3));
        for (size_t i = 0; i < 3; ++i)
            s[0][i] = i % 2 == 0 ? c.sample : -c.sample;

        runBlock (p, ref, s, 0, 3, 1);
        EXPECT_EQ (test::probe (p).overCountL, c.count) << c.overRef << " " << c.reference << " " << c.sample;
    }
}

TEST_F (MonoPpm, NonFiniteInputCountsAsSilence)
{
    TarnOrvelMAudioProcessor hit, clean;
    test::prepareMeter (hit, 48000.0);
    test::prepareMeter (clean, 48000.0);
    MonoPpmReference r1 (hit), r2 (clean);

    auto signal = test::variedSignal (48000.0, 1.0, 12);
    auto spoiled = signal;

    // Samples 5000 .. 5099 hold NaN and minus infinity on the spoiled copy and zeros on the clean
    // one, so both meters should read the same.
    for (size_t i = 5000; i < 5100; ++i)
    {
        spoiled[0][i] = std::numeric_limits<float>::quiet_NaN();
        spoiled[1][i] = -std::numeric_limits<float>::infinity();
        signal[0][i] = signal[1][i] = 0.0f;
    }

    // The largest finite float is real input, so from here on the readings may differ and only
    // finiteness is checked.
    spoiled[1][7000] = std::numeric_limits<float>::max();

    for (size_t start = 0; start < 48000; start += 480)
    {
        runBlock (hit, r1, spoiled, start, 480, 2);
        runBlock (clean, r2, signal, start, 480, 2);
        ASSERT_TRUE (std::isfinite (test::probe (hit).needleL) && std::isfinite (test::probe (hit).holdL)) << start;

        // The last compared block starts at 6240, since 6720 + 480 = 7200 passes 7000.
        if (start + 480 <= 7000)
        {
            ASSERT_EQ (test::probe (hit).needleL, test::probe (clean).needleL);
            ASSERT_EQ (test::probe (hit).holdL, test::probe (clean).holdL);
        }
    }
}

//==============================================================================
TEST_F (MonoPpm, MeteringWhileAStereoPpmThreadChangesTheStore)
{
    using tarn::platform::SettingsStore;

    TarnOrvelMAudioProcessor p;
    test::prepareMeter (p, 48000.0);

    // The stereo PPM's writer, storing new settings from its own thread as its editor and closing
    // instances do.
    std::atomic<bool> stop { false };
    // Writes every stereo PPM law setting with random values about every millisecond until stop is
    // set.
    std::thread stereoPpm ([&]
    {
        juce::Random random (5);

        while (! stop)
        {
            for (auto* setting : ppm::law::all)
                RegistryNumber::write (ppm::registryKey, setting->valueName, random.nextFloat());

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    juce::Random hostRandom (2);
    juce::MemoryBlock chunk;
    int reads = 0;

    // The three functions stand in for the host, the editor timer and the message thread; the
    // returned block count must be positive for the run to mean anything.
    const int blocks = test::runAllThreadsAtOnce (p,
        [&]
        {
            setParam (p, 0, hostRandom.nextFloat());
            paramText (p, 0);
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        },
        [&]
        {
            // The editor's timer under the lock: restart the hold as a meter click does, consume overs.
            p.applyPendingHoldRestart();
            test::probe (p).needleLShown = (float) test::probe (p).needleL;
            test::probe (p).holdLShown = (float) juce::jmax (test::probe (p).holdL, test::probe (p).latchL);
            // Overs are consumed only once the count reaches the configured overSamples, as the
            // editor does.
            if (test::probe (p).overCountL >= ppm_mono::globalSettings().overSamples) test::probe (p).overCountL = 0;
            if (test::probe (p).holdMode == 1.0f) p.restartHold();
        },
        [&]
        {
            // The message thread: the periodic read, and now and then a new instance reading too.
            ppm_mono::loadGlobalSettings();
            // Constructing an instance reads the store again, so this adds construction-time reads
            // to the periodic ones.
            if (++reads % 20 == 0) TarnOrvelMAudioProcessor another;
        });

    // The writer is stopped and joined first, so its last write cannot land after the write below.
    stop = true;
    stereoPpm.join();

    EXPECT_GT (blocks, 0);
    EXPECT_GT (reads, 0);
    EXPECT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).holdL));

    // What the stereo PPM stored last is what the mono one reads.
    RegistryNumber::write (ppm::registryKey, ppm::law::reference.valueName, 1.0f);
    ppm_mono::loadGlobalSettings();
    EXPECT_EQ (ppm_mono::globalSettings().refGain, 1.0);
}
