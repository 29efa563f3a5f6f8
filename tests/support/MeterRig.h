#pragma once

// Driving a meter processor as the host's wrapper does, side by side with its literal reference.

#include "TestSupport.h"
#include "HostParameters.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <type_traits>
#include <utility>
#include "ProcessorProbe.h"

namespace tarn::test
{

/** Block sizes around the edges of the 64-sample measurement chunks, with empty and one-sample
    blocks among them, for tests that feed a meter block by block. */
inline constexpr int chunkEdgeBlockSizes[] = { 0, 1, 2, 63, 64, 65, 1, 127, 128, 129, 0, 191, 192, 3,
                                               4095, 4096, 4097, 31, 33 };

template <typename Processor, typename = void>
struct HasLrms : std::false_type {};

template <typename Processor>
struct HasLrms<Processor, std::void_t<decltype (test::probe (std::declval<Processor&>()).lrmsParam)>> : std::true_type {};

/** The LR/MS parameter of a stereo meter; 0 for a meter that has none. */
template <typename Processor>
float lrmsOf (const Processor& p)
{
    if constexpr (HasLrms<Processor>::value)
        return (float) test::probe (p).lrmsParam;     // a float value in every meter (the PPM keeps it widened)
    else
        return 0.0f;
}

/** Bus layout (mono or stereo input, mono or stereo output), play configuration, prepareToPlay. */
template <typename Processor>
void prepareMeter (Processor& p, double rate, int inputs = 2, int outputs = 2)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.setRateAndBufferSizeDetails (rate, 512);
    p.prepareToPlay (rate, 512);
}

/** Runs a block of the signal through the processor (under the callback lock, as the wrapper
    does, with the outputs holding copies of the inputs) and the same block through the
    reference. Returns the processed buffer. */
template <typename Processor, typename Reference>
juce::AudioBuffer<float> runMeterBlock (Processor& p, Reference& ref, const Signal& s,
                                        size_t start, int n, int inputs, int outputs = 2)
{
    juce::AudioBuffer<float> buffer (outputs, n);

    for (int ch = 0; ch < outputs; ++ch)
        for (int i = 0; i < n; ++i)
            buffer.setSample (ch, i, s[(size_t) (inputs == 1 ? 0 : ch)][start + (size_t) i]);

    const float* channels[2] = { s[0].data() + start, s[1].data() + start };
    ref.process (channels, inputs, n, p.getSampleRate(), lrmsOf (p));

    juce::MidiBuffer midi;
    const juce::ScopedLock sl (p.getCallbackLock());
    p.processBlock (buffer, midi);
    return buffer;
}

//==============================================================================
/** A stereo meter's needles (left, right) after half a second of a signal at 48 kHz, with its
    LR/MS parameter (at lrmsIndex) set to lrms; the reference runs alongside. */
template <typename Processor, typename Reference>
auto needlesWithLrms (const Signal& signal, int lrmsIndex, float lrms)
{
    Processor p;
    setParam (p, lrmsIndex, lrms);
    prepareMeter (p, 48000.0);
    Reference ref (p);
    runMeterBlock (p, ref, signal, 0, 24000, 2);
    return std::make_pair (test::probe (p).needleL, test::probe (p).needleR);
}

/** A stereo meter measures mid and side only with an LR/MS value above one half: at 0.5 itself it
    measures left and right, although the parameter's text says MS there. */
template <typename Processor, typename Reference>
void expectMidSideOnlyAboveOneHalf (int lrmsIndex, int seed)
{
    const auto signal = variedSignal (48000.0, 0.5, seed);
    const auto needlesAt = [&signal, lrmsIndex] (float lrms) { return needlesWithLrms<Processor, Reference> (signal, lrmsIndex, lrms); };

    const auto lr = needlesAt (0.0f), ms = needlesAt (1.0f);
    ASSERT_NE (lr, ms);

    struct Case { float lrms; bool midSide; };

    for (auto c : { Case { 0.4999f, false }, Case { 0.5f, false }, Case { std::nextafter (0.5f, 1.0f), true }, Case { 0.75f, true } })
        EXPECT_EQ (needlesAt (c.lrms), c.midSide ? ms : lr) << c.lrms;
}

/** A bypassed block of one input into two outputs passes the audio as every meter does (the input
    on both outputs) and measures nothing: needles, holds, over counts and the block's time stamp
    stay as they are. */
template <typename Processor>
void expectBypassedBlockPassesTheAudioAndMeasuresNothing (Processor& p)
{
    prepareMeter (p, 48000.0, 1, 2);
    const double blockTime = test::probe (p).blockTime;

    // One input, two outputs: the wrapper hands over the input in channel 0 and clears channel 1.
    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();
    for (int i = 0; i < 480; ++i)
        buffer.setSample (0, i, (i / 24) % 2 == 0 ? 1.0f : -1.0f);

    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);

    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << i;

    EXPECT_EQ ((double) test::probe (p).needleL, 0.0);
    EXPECT_EQ ((double) test::probe (p).needleR, 0.0);
    EXPECT_EQ ((double) test::probe (p).holdL, 0.0);
    EXPECT_EQ (test::probe (p).overCountL, 0.0);
    EXPECT_EQ (test::probe (p).blockTime, blockTime);
}

} // namespace tarn::test
