/*
 * Tests the stereo VU processor's construction state, its two host parameters (LR/MS and hold)
 * with their texts and their effect on the latches, rate clamping in prepareToPlay, what
 * releaseResources resets, the hold and latch display helpers, bus layouts, and the state chunk. A
 * chunk holds 8 header bytes (a magic word and a text length, both little-endian), then the UTF-8
 * XML, then one zero byte. makeChunk and chunkText build and read that layout. Internal state is
 * read and set through test::probe, and each test gets a temporary settings store and a new
 * processor.
 */
#include <vu/PluginProcessor.h>
#include <shared/display/MeterDisplay.h>
#include <support/HostParameters.h>
#include <support/MeterRig.h>
#include <support/TestSupport.h>
#include <support/ProcessorProbe.h>

using namespace tarn;

namespace
{
    struct VuProcessor : public ::testing::Test
    {
        // The fixture's members are built before SetUp runs, so p has already loaded its settings.
        // Clearing the flag here affects only processors created later in the test, such as fresh,
        // and TearDown clears it again for the next fixture.
        void SetUp() override            { vu::globalSettings().settingsLoaded = false; }
        void TearDown() override         { vu::globalSettings().settingsLoaded = false; }

        test::ScopedStoreFolder store;
        TarnKestraAudioProcessor p;
    };

    using test::param;
    using test::paramName;
    using test::paramText;
    using test::setParam;

    // Skips the 8 header bytes and drops the trailing zero, so the size minus 9 is the text
    // length. For example, a 50-byte chunk yields 41 bytes of text.
    juce::String chunkText (const juce::MemoryBlock& chunk)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
    }

    // A sentinel telling makeChunk to store the real text length. It is far from any length a test
    // passes, including the -5 case.
    constexpr juce::int64 textLength = -1000;

    // The block is zero-filled and one byte longer than header plus text, which leaves the
    // trailing zero. storedLength and magic let tests write a wrong header.
    juce::MemoryBlock makeChunk (const juce::String& xml, juce::int64 storedLength = textLength, juce::uint32 magic = 0x21324356)
    {
        const auto n = (int) xml.getNumBytesAsUTF8();
        juce::MemoryBlock block ((size_t) n + 9, true);
        auto* b = static_cast<juce::uint8*> (block.getData());
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magic),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) (storedLength == textLength ? n : storedLength)) };
        memcpy (b, header, 8);
        memcpy (b + 8, xml.toRawUTF8(), (size_t) n);
        return block;
    }
}

TEST_F (VuProcessor, StartsWithItsConstructionValues)
{
    EXPECT_EQ (p.getName(), "TARN KESTRA");
    EXPECT_EQ (test::probe (p).rateForHold, 44100.0);
    EXPECT_EQ (test::probe (p).latchL, 0.0);
    EXPECT_EQ (test::probe (p).latchR, 0.0);
    EXPECT_EQ (test::probe (p).ballisticsL->type, 8);
    EXPECT_EQ (test::probe (p).ballisticsL->q, 0.53);
    EXPECT_EQ (test::probe (p).highPassL->type, 1);
    EXPECT_EQ (test::probe (p).highPassL->frequency, 4.0);
    EXPECT_EQ (test::probe (p).highPassR->q, 0.5);
    EXPECT_EQ (p.getNumPrograms(), 0);
    EXPECT_TRUE (p.hasEditor());
    // The per-channel name getters are deprecated, so the warning is silenced around these two
    // calls.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (p.getInputChannelName (0), "1");
    EXPECT_EQ (p.getOutputChannelName (1), "2");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// The table pins the hold thresholds: below 0.25 is Off (mode 0), 0.25 up to 0.75 is Infinity
// (mode 1), and from 0.75 it is On (mode 2). Values outside 0..1 are stored unclamped: 1.5 gives
// mode 3 and -1 gives mode -1, and both read as Off.
TEST_F (VuProcessor, HoldParameterModesAndTexts)
{
    struct Case { float value; float mode; const char* text; };

    for (auto c : { Case { 0.0f, 0, "Off" }, Case { 0.2499f, 0, "Off" }, Case { 0.25f, 1, "Infinity" },
                    Case { 0.5f, 1, "Infinity" }, Case { 0.75f, 2, "On" }, Case { 1.0f, 2, "On" },
                    Case { 1.5f, 3, "Off" }, Case { -1.0f, -1, "Off" } })
    {
        // The latches are set before every write so that the check below proves this write cleared
        // them to -0.05.
        test::probe (p).latchL = 0.7;
        test::probe (p).latchR = 0.8;
        setParam (p, 1, c.value);
        EXPECT_EQ (test::probe (p).holdMode, c.mode) << c.value;
        EXPECT_EQ (paramText (p, 1), c.text) << c.value;
        EXPECT_EQ (param (p, 1), c.value);
        EXPECT_EQ (test::probe (p).latchL, -0.05);
        EXPECT_EQ (test::probe (p).latchR, -0.05);
    }

    // Setting the same value again still clears the latches.
    test::probe (p).latchL = 0.4;
    setParam (p, 1, 1.0f);
    EXPECT_EQ (test::probe (p).latchL, -0.05);
}

// Names and texts carry padding spaces, and the LR/MS text switches to MS at 0.5. An unknown index
// reads as a single space with value 0, and writing to it changes nothing; the checks after the
// loop show parameter 0 still at 0.4999 and hold still at its initial 0.
TEST_F (VuProcessor, LrmsParameterAndUnknownIndexes)
{
    EXPECT_EQ (paramName (p, 0), " LR/MS ");
    EXPECT_EQ (paramName (p, 1), "Hold");
    EXPECT_EQ (paramText (p, 0), " LR ");

    setParam (p, 0, 0.5f);
    EXPECT_EQ (paramText (p, 0), " MS ");
    EXPECT_EQ (param (p, 0), 0.5f);
    setParam (p, 0, 0.4999f);
    EXPECT_EQ (paramText (p, 0), " LR ");

    for (int index : { 2, -1, 1000 })
    {
        EXPECT_EQ (paramName (p, index), " ");
        EXPECT_EQ (paramText (p, index), " ");
        EXPECT_EQ (param (p, index), 0.0f);
        setParam (p, index, 0.9f);
    }

    EXPECT_EQ (param (p, 0), 0.4999f);
    EXPECT_EQ (param (p, 1), 0.0f);
}

// Hold timing uses the rate clamped into 22050..192000, while the filters get the host's raw rate.
// For example, with the fresh store's 1000 ms hold, 16000 Hz clamps to 22050, so the hold lasts
// 22050 samples.
TEST_F (VuProcessor, PrepareClampsTheHoldRate)
{
    struct Case { double rate; double holdRate; };

    for (auto c : { Case { 96000, 96000 }, Case { 16000, 22050 }, Case { 250000, 192000 }, Case { 48000, 48000 } })
    {
        // Sets the processor's own rate first so that it agrees with the rate passed to
        // prepareToPlay.
        p.setRateAndBufferSizeDetails (c.rate, 512);
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (test::probe (p).rateForHold, c.holdRate);
        EXPECT_EQ (test::probe (p).holdSamples, (float) (vu::globalSettings().holdMs * 0.001 * c.holdRate));
        EXPECT_EQ (test::probe (p).highPassL->sampleRate, c.rate);   // the filters take the host's rate unclamped
        EXPECT_EQ (test::probe (p).ballisticsR->sampleRate, c.rate);
    }
}

TEST_F (VuProcessor, ReleaseResetsTheMeterButKeepsLatchesAndShownValues)
{
    p.setRateAndBufferSizeDetails (48000, 512);
    p.prepareToPlay (48000, 512);
    test::probe (p).needleL = test::probe (p).needleR = test::probe (p).holdL = test::probe (p).holdR = 0.9f;
    test::probe (p).holdCountL = test::probe (p).holdCountR = 12;
    test::probe (p).overCountL = test::probe (p).overCountR = 3;
    test::probe (p).latchL = 0.6;
    test::probe (p).needleLShown = 0.4f;
    // Feeds the high-pass one sample so it has state, letting the x1 check prove that release
    // cleared the filter.
    test::probe (p).highPassL->processSample (1.0);

    p.releaseResources();

    // The hold counts are compared as floats together with the needle and hold levels.
    for (float v : { test::probe (p).needleL, test::probe (p).needleR, test::probe (p).holdL, test::probe (p).holdR, test::probe (p).holdCountL, test::probe (p).holdCountR })
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (test::probe (p).overCountL, 0.0);
    EXPECT_EQ (test::probe (p).overCountR, 0.0);
    EXPECT_EQ (test::probe (p).latchL, 0.6);
    EXPECT_EQ (test::probe (p).needleLShown, 0.4f);
    EXPECT_EQ (test::probe (p).highPassL->x1, 0.0);
    EXPECT_EQ (test::probe (p).rateForHold, 48000.0);
}

// A higher new value is taken at once (0.2 to 0.5). Otherwise the result moves down from the old
// value by the factor times the gap: 0.5 - (0.5 - 0.2) * 0.5 = 0.35. With factor 2 it overshoots
// to -0.1.
TEST_F (VuProcessor, ShownValueRisesAtOnceAndGlidesDown)
{
    EXPECT_EQ (display::shownValueSingle (0.2f, 0.5f, 0.3f), 0.5f);
    EXPECT_EQ (display::shownValueSingle (0.5f, 0.2f, 0.5f), 0.35f);
    EXPECT_FLOAT_EQ (display::shownValueSingle (0.5f, 0.2f, 2.0f), -0.1f);   // does not stop at the newer value
}

TEST_F (VuProcessor, ResetInfinityHold)
{
    test::probe (p).holdL = test::probe (p).holdR = 0.7f;
    test::probe (p).holdCountL = test::probe (p).holdCountR = 5;

    for (float mode : { 0.0f, 1.0f })
    {
        setParam (p, 1, mode);   // Off, then On
        test::probe (p).holdL = test::probe (p).holdR = 0.7f;
        p.resetInfinityHold (0.5f);
        EXPECT_EQ (test::probe (p).holdL, 0.7f);
        EXPECT_EQ (test::probe (p).holdCountL, 5.0f);
    }

    setParam (p, 1, 0.5f);   // Infinity: both latches cleared
    p.resetInfinityHold (0.5f);
    EXPECT_EQ (test::probe (p).holdL, -0.05f);
    EXPECT_EQ (test::probe (p).holdR, -0.05f);
    EXPECT_EQ (test::probe (p).holdCountL, 0.0f);
    EXPECT_EQ (test::probe (p).holdCountR, 0.0f);

    // With set latches each hold moves to where its needle is shown.
    test::probe (p).latchL = 0.3;
    test::probe (p).latchR = 0.3;
    // The left needle is falling, so its shown value is 0.8 - (0.8 - 0.4) * 0.5 = 0.6. The right
    // needle is rising, so it shows 0.6 at once, and latchR takes that value too.
    test::probe (p).needleLPrev = 0.8f; test::probe (p).needleL = 0.4f;
    test::probe (p).needleRPrev = 0.2f; test::probe (p).needleR = 0.6f;
    p.resetInfinityHold (0.5f);
    EXPECT_EQ (test::probe (p).holdL, 0.6f);
    EXPECT_EQ (test::probe (p).holdR, 0.6f);
    EXPECT_EQ (test::probe (p).needleLShown, 0.6f);
    EXPECT_EQ (test::probe (p).latchR, (double) 0.6f);
}

// In Infinity mode a cleared latch takes the current right hold, and a later lower hold keeps
// showing the latched value. In On mode the shown value is just the hold.
TEST_F (VuProcessor, ShowHoldRightLatchesInInfinity)
{
    setParam (p, 1, 0.5f);
    test::probe (p).latchR = 3.0;              // counts as cleared
    test::probe (p).holdRPrev = 0.4f;
    test::probe (p).holdR = 0.4f;

    EXPECT_EQ (p.showHoldRight (0.5f), 0.4f);
    EXPECT_EQ (test::probe (p).latchR, (double) 0.4f);

    // A lower hold keeps showing the latch.
    test::probe (p).holdR = 0.1f;
    test::probe (p).holdRPrev = 0.1f;
    EXPECT_EQ (p.showHoldRight (0.5f), 0.4f);

    // In On mode the shown hold just follows.
    setParam (p, 1, 1.0f);
    EXPECT_EQ (p.showHoldRight (0.5f), 0.1f);
}

//==============================================================================
TEST_F (VuProcessor, ChunkBytes)
{
    setParam (p, 1, 1.0f);
    setParam (p, 0, 0.5f);

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);

    const juce::String expected ("<TARNKESTRAsettings hold=\"1\" LRMS=\"0.5\"/>");
    ASSERT_EQ (chunk.getSize(), (size_t) expected.length() + 9);

    auto* b = static_cast<const juce::uint8*> (chunk.getData());
    EXPECT_EQ (test::hexBytes (b, 8), "56 43 32 21 29 00 00 00 ");   // magic, then 41 bytes of text
    EXPECT_EQ (chunkText (chunk), expected);
    EXPECT_EQ (b[chunk.getSize() - 1], 0);

    TarnKestraAudioProcessor fresh;
    fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (test::probe (fresh).holdParam, 1.0f);
    EXPECT_EQ (test::probe (fresh).lrmsParam, 0.5f);
    EXPECT_EQ (test::probe (fresh).holdMode, 2.0f);
}

// Non-zero values are written with float precision digits, so 0.1f appears as 0.100000001, while
// zero is written as a bare "0".
TEST_F (VuProcessor, ChunkValueTexts)
{
    setParam (p, 1, 0.1f);
    setParam (p, 0, 0.0f);

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    EXPECT_EQ (chunkText (chunk), "<TARNKESTRAsettings hold=\"0.100000001\" LRMS=\"0\"/>");
}

// Loading derives the hold mode (0.5 gives Infinity, 1). Unlike setParam, it leaves latchL and the
// shared reference setting untouched.
TEST_F (VuProcessor, ChunkLoadDerivesHoldModeAndKeepsLatchesAndSettings)
{
    test::probe (p).latchL = 0.25;
    const double refBefore = vu::globalSettings().refGain;

    auto chunk = makeChunk ("<TARNKESTRAsettings hold=\"0.5\" LRMS=\"1\"/>");
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (test::probe (p).holdMode, 1.0f);
    EXPECT_EQ (test::probe (p).latchL, 0.25);
    EXPECT_EQ (vu::globalSettings().refGain, refBefore);
}

// Tag and attribute names match in any case, and a missing attribute keeps its value. A
// non-numeric value reads as 0, and an XML declaration and surrounding whitespace are allowed.
// Values are limited to 0..1, even ones beyond float range (1e308 gives 1). A stored length larger
// than the data is still read.
TEST_F (VuProcessor, AcceptedChunks)
{
    struct Case { const char* xml; juce::int64 storedLength; float hold; float lrms; };

    const Case cases[] =
    {
        { "<tarnkestrasettings hold=\"1\" LRMS=\"1\"/>",                           textLength, 1.0f, 1.0f },   // tag in other case
        { "<TARNKESTRAsettings HOLD=\"0.75\" lrms=\"0.25\"/>", textLength, 0.75f, 0.25f }, // attribute names in other case
        { "<TARNKESTRAsettings hold=\"0.5\"/>", textLength, 0.5f, 0.3f },   // no LRMS: unchanged
        { "<TARNKESTRAsettings hold=\"0.5\" LRMS=\"x\"/>", textLength, 0.5f, 0.0f },   // not a number: 0
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n  <TARNKESTRAsettings hold=\"1\" LRMS=\"0\"/>  ", textLength, 1.0f, 0.0f },
        { "<TARNKESTRAsettings hold=\"2.5\" LRMS=\"-3\"/>", textLength, 1.0f, 0.0f },   // limited to 0..1
        { "<TARNKESTRAsettings hold=\"-1e-30\" LRMS=\"1e308\"/>", textLength, 0.0f, 1.0f }, // even where float ends
        { "<TARNKESTRAsettings hold=\"1\" LRMS=\"1\"/>",                         5000, 1.0f, 1.0f },   // length beyond the data
    };

    for (auto& c : cases)
    {
        // Known values before each load let a kept value (LRMS 0.3) be told apart from a loaded or
        // zeroed one.
        setParam (p, 1, 0.2f);
        setParam (p, 0, 0.3f);
        auto chunk = makeChunk (c.xml, c.storedLength);
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (test::probe (p).holdParam, c.hold) << c.xml;
        EXPECT_EQ (test::probe (p).lrmsParam, c.lrms) << c.xml;
    }
}

// Each broken chunk must leave both values and the hold mode as they were. Mode 0 comes from hold
// 0.2, while a good chunk with hold 1 would have set mode 2.
TEST_F (VuProcessor, MalformedChunksChangeNothing)
{
    const juce::String good ("<TARNKESTRAsettings hold=\"1\" LRMS=\"1\"/>");

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    // Only the header, with no text and no terminating byte.
    cases.push_back ({ "eight bytes", juce::MemoryBlock (makeChunk (good).getData(), 8) });
    cases.push_back ({ "big-endian magic", makeChunk (good, textLength, 0x56433221) });
    cases.push_back ({ "length 0", makeChunk (good, 0) });
    cases.push_back ({ "negative length", makeChunk (good, -5) });
    // A stored length of 12 cuts the text short, so no complete element remains.
    cases.push_back ({ "cut text", makeChunk (good, 12) });
    cases.push_back ({ "not XML", makeChunk ("hold=1 LRMS=1") });
    // A tag that differs from this processor's, even one sharing its prefix, is refused.
    cases.push_back ({ "PPM tag", makeChunk ("<TARNORVELsettings hold=\"1\" LRMS=\"1\"/>") });
    cases.push_back ({ "mono tag", makeChunk ("<TARNKESTRAMsettings hold=\"1\"/>") });
    cases.push_back ({ "empty", juce::MemoryBlock() });

    for (auto& [label, chunk] : cases)
    {
        setParam (p, 1, 0.2f);
        setParam (p, 0, 0.3f);
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (test::probe (p).holdParam, 0.2f) << label;
        EXPECT_EQ (test::probe (p).lrmsParam, 0.3f) << label;
        EXPECT_EQ (test::probe (p).holdMode, 0.0f) << label;
    }

    // Null data with a non-zero size must also change nothing.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (test::probe (p).holdParam, 0.2f);
}

// Stereo to stereo, mono to stereo and mono to mono are accepted; stereo to mono and 5.1 are
// refused.
TEST_F (VuProcessor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out) { juce::AudioProcessor::BusesLayout l; l.inputBuses.add (in); l.outputBuses.add (out); return l; };

    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
}

TEST_F (VuProcessor, BypassedBlocksPassTheAudioAndMeasureNothing)
{
    test::expectBypassedBlockPassesTheAudioAndMeasuresNothing (p);
}
