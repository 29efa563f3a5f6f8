/*
 * Tests the mono VU processor's host-facing surface: its single Hold parameter and the modes and
 * texts it selects, the Infinity latch and resetInfinityHold, and the values set at construction.
 * It also covers prepareToPlay's clamped hold rate, the reset done by releaseResources, and the
 * state chunk written by getStateInformation and read by setStateInformation. State is inspected
 * and set directly through test::probe. chunkOf builds chunks by hand, so the loader can be fed
 * tag names and attributes that the processor does not write itself.
 */
#include <vu_mono/PluginProcessor.h>
#include <support/HostParameters.h>
#include <support/TestSupport.h>
#include <support/ProcessorProbe.h>

using namespace tarn;

namespace
{
    struct MonoVuProcessor : public ::testing::Test
    {
        test::ScopedStoreFolder store;
        // Declared after store, so the processor is built inside its scope and destroyed before
        // it.
        TarnKestraMAudioProcessor p;
    };

    using test::param;
    using test::paramName;
    using test::paramText;
    using test::setParam;

    // Lays out a chunk as getStateInformation does: a four-byte tag, the UTF-8 byte length, the
    // XML bytes and a closing zero byte, with integers written little-endian as JUCE writes them.
    juce::MemoryBlock chunkOf (const juce::String& xml)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        // Flushed before returning, so the block holds exactly the bytes written.
        out.flush();
        return block;
    }
}

TEST_F (MonoVuProcessor, StartsWithOneHoldParameterAndItsConstructionValues)
{
    EXPECT_EQ (p.getName(), "TARN KESTRAM");
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (p.getNumParameters(), 1);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_EQ (paramName (p, 0), "Hold");
    EXPECT_EQ (param (p, 0), 0.0f);
    EXPECT_EQ (paramText (p, 0), "Off");
    // Index 1 is past the one parameter, so it reads 0 with a blank name and text.
    EXPECT_EQ (param (p, 1), 0.0f);
    EXPECT_EQ (paramName (p, 1), " ");
    EXPECT_EQ (paramText (p, 1), " ");

    // Before any prepare, the hold rate is 44100.
    EXPECT_EQ (test::probe (p).rateForHold, 44100.0);
    EXPECT_EQ (test::probe (p).latchL, 0.0);
    EXPECT_EQ (test::probe (p).ballisticsL->type, 8);
    EXPECT_EQ (test::probe (p).ballisticsL->q, 0.53);
    EXPECT_EQ (test::probe (p).highPassL->type, 1);
    EXPECT_EQ (test::probe (p).highPassR->frequency, 4.0);
    EXPECT_EQ (test::probe (p).highPassR->q, 0.5);
    EXPECT_EQ (p.getNumPrograms(), 0);
    EXPECT_TRUE (p.hasEditor());
}

TEST_F (MonoVuProcessor, HoldModesAndTexts)
{
    struct Case { float value; float mode; const char* text; };

    // Below 0.25 is Off, 0.25 up to 0.75 is Infinity, and 0.75 and above is On; 1.5 gives mode 3,
    // shown as Off.
    for (auto c : { Case { 0.24f, 0, "Off" }, Case { 0.25f, 1, "Infinity" }, Case { 0.74f, 1, "Infinity" },
                    Case { 0.75f, 2, "On" }, Case { 1.0f, 2, "On" }, Case { 1.5f, 3, "Off" }, Case { 0.0f, 0, "Off" } })
    {
        setParam (p, 0, c.value);
        EXPECT_EQ (test::probe (p).holdParam, c.value);
        EXPECT_EQ (test::probe (p).holdMode, c.mode) << c.value;
        EXPECT_EQ (paramText (p, 0), c.text) << c.value;
    }

    // Only index 0 exists.
    setParam (p, 1, 1.0f);
    // holdParam stays at 0, the last value the loop set, so the write to index 1 was ignored.
    EXPECT_EQ (test::probe (p).holdParam, 0.0f);
    EXPECT_EQ (param (p, 1), 0.0f);
}

TEST_F (MonoVuProcessor, ARepeatedInfinityValueKeepsTheLatch)
{
    test::probe (p).latchL = 0.7;
    // 0.5 and 0.3 both select Infinity, so the latch survives any number of Infinity writes.
    setParam (p, 0, 0.5f);
    EXPECT_EQ (test::probe (p).latchL, 0.7);
    setParam (p, 0, 0.5f);
    EXPECT_EQ (test::probe (p).latchL, 0.7);
    setParam (p, 0, 0.3f);                 // another value, still Infinity
    EXPECT_EQ (test::probe (p).latchL, 0.7);

    for (float other : { 1.0f, 0.0f })
    {
        test::probe (p).latchL = 0.7;
        // Switching to On or Off clears the latch to -0.05.
        setParam (p, 0, other);
        EXPECT_EQ (test::probe (p).latchL, -0.05) << other;
    }
}

TEST_F (MonoVuProcessor, ResetInfinityHold)
{
    // Puts the processor in a mode with a known latch, a needle falling from 0.8 to 0.4, a hold of
    // 0.9 with count 100, and a shown needle of 0.
    auto arrange = [this] (float mode, double latch)
    {
        setParam (p, 0, mode);
        test::probe (p).latchL = latch;
        test::probe (p).needleLPrev = 0.8f;
        test::probe (p).needleL = 0.4f;
        test::probe (p).holdL = 0.9f;
        test::probe (p).holdCountL = 100.0f;
        test::probe (p).needleLShown = 0.0f;
    };

    // Off and On: nothing happens.
    for (float mode : { 0.0f, 1.0f })
    {
        arrange (mode, 0.6);
        p.resetInfinityHold (0.5f);
        EXPECT_EQ (test::probe (p).holdL, 0.9f);
        EXPECT_EQ (test::probe (p).holdCountL, 100.0f);
        EXPECT_EQ (test::probe (p).needleLShown, 0.0f);
    }

    // Infinity: the latch and the hold restart from the needle as shown at this fraction.
    arrange (0.5f, 0.6);
    p.resetInfinityHold (0.5f);
    // 0.6 is the point halfway from needleLPrev 0.8 to needleL 0.4. The latch and hold take it,
    // and the hold count restarts at 0.
    EXPECT_EQ (test::probe (p).needleLShown, 0.6f);
    EXPECT_EQ (test::probe (p).latchL, (double) 0.6f);
    EXPECT_EQ (test::probe (p).holdL, 0.6f);
    EXPECT_EQ (test::probe (p).holdCountL, 0.0f);

    // A rising needle is taken at once.
    arrange (0.5f, 0.6);
    test::probe (p).needleL = 1.2f;
    // A tenth of the way from 0.8 to 1.2 is 0.84, yet the hold takes needleL 1.2 itself.
    p.resetInfinityHold (0.1f);
    EXPECT_EQ (test::probe (p).holdL, 1.2f);

    // A cleared latch puts the hold at -0.05, to be raised by the next block.
    arrange (0.5f, -0.05);
    p.resetInfinityHold (0.5f);
    EXPECT_EQ (test::probe (p).latchL, -0.05);
    EXPECT_EQ (test::probe (p).holdL, -0.05f);
    EXPECT_EQ (test::probe (p).holdCountL, 0.0f);
    // needleLShown stays at 0, as arranged.
    EXPECT_EQ (test::probe (p).needleLShown, 0.0f);
}

TEST_F (MonoVuProcessor, PrepareClampsTheHoldRateAndReleaseResetsTheMeter)
{
    struct Case { double rate, holdRate; };

    // The hold rate follows the host rate between 22050 and 192000 and is clamped outside that
    // range, while the filters take the host rate unclamped.
    for (auto c : { Case { 96000.0, 96000.0 }, Case { 16000.0, 22050.0 }, Case { 250000.0, 192000.0 } })
    {
        p.setRateAndBufferSizeDetails (c.rate, 512);
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (test::probe (p).rateForHold, c.holdRate);
        // holdSamples is holdMs in seconds times the clamped rate, rounded to float.
        EXPECT_EQ (test::probe (p).holdSamples, (float) (vu_mono::globalSettings().holdMs * 0.001 * c.holdRate));
        EXPECT_EQ (test::probe (p).ballisticsL->sampleRate, c.rate);
        EXPECT_EQ (test::probe (p).highPassR->sampleRate, c.rate);
    }

    test::probe (p).needleL = test::probe (p).holdL = test::probe (p).holdCountL = 0.5f;
    test::probe (p).overCountL = 4;
    test::probe (p).latchL = 0.3;
    test::probe (p).highPassR->y1 = 0.25;
    // Release zeroes the needle, hold, counts and filter state but keeps the latch.
    p.releaseResources();

    EXPECT_EQ (test::probe (p).needleL, 0.0f);
    EXPECT_EQ (test::probe (p).holdL, 0.0f);
    EXPECT_EQ (test::probe (p).holdCountL, 0.0f);
    EXPECT_EQ (test::probe (p).overCountL, 0.0);
    EXPECT_EQ (test::probe (p).latchL, 0.3);
    EXPECT_EQ (test::probe (p).highPassR->y1, 0.0);
}

//==============================================================================
TEST_F (MonoVuProcessor, ChunkCarriesTheHoldOnly)
{
    setParam (p, 0, 1.0f);

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);

    const juce::String expected ("<TARNKESTRAMsettings hold=\"1\"/>");
    // 31 bytes of XML plus 4 tag, 4 length and 1 terminating bytes make 40 in all; the length
    // field reads 1f, which is 31.
    ASSERT_EQ (chunk.getSize(), (size_t) expected.length() + 9);
    EXPECT_EQ (test::hexBytes (chunk.getData(), 8), "56 43 32 21 1f 00 00 00 ");
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, expected.length()), expected);

    TarnKestraMAudioProcessor fresh;
    test::probe (fresh).latchL = 0.4;
    // A fresh processor must pick the hold up from the chunk alone.
    fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (param (fresh, 0), 1.0f);
    EXPECT_EQ (paramText (fresh, 0), "On");
    EXPECT_EQ (test::probe (fresh).latchL, 0.4);             // loading leaves the latch alone
}

TEST_F (MonoVuProcessor, ChunkTags)
{
    struct Case { const char* xml; float hold; };

    for (auto c : { Case { "<tarnkestramSETTINGS hold=\"0.5\"/>", 0.5f },     // any letter case
                    Case { "<TARNKESTRAMsettings HOLD=\"1\"/>", 1.0f },
                    Case { "<TARNKESTRAMsettings other=\"1\"/>", 0.2f },     // no hold: unchanged
                    Case { "<TARNKESTRAsettings hold=\"1\" LRMS=\"1\"/>", 0.2f },   // the stereo meter's
                    Case { "<TARNORVELMsettings hold=\"1\"/>", 0.2f } })
    {
        // Each case starts from 0.2, so a chunk that is rejected or has no hold leaves 0.2.
        setParam (p, 0, 0.2f);
        const auto chunk = chunkOf (c.xml);
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (test::probe (p).holdParam, c.hold) << c.xml;
        // Expected mode: 0.5 is Infinity (1), 1 is On (2), and 0.2 is Off (0).
        EXPECT_EQ (test::probe (p).holdMode, c.hold == 0.5f ? 1.0f : (c.hold == 1.0f ? 2.0f : 0.0f)) << c.xml;
    }
}
