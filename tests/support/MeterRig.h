#pragma once

// Driving a meter processor as the host's wrapper does, side by side with its literal reference.

#include "TestSupport.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <type_traits>
#include <utility>

namespace tarn::test
{

template <typename Processor, typename = void>
struct HasLrms : std::false_type {};

template <typename Processor>
struct HasLrms<Processor, std::void_t<decltype (std::declval<Processor&>().lrmsParam)>> : std::true_type {};

/** The LR/MS parameter of a stereo meter; 0 for a meter that has none. */
template <typename Processor>
float lrmsOf (const Processor& p)
{
    if constexpr (HasLrms<Processor>::value)
        return (float) p.lrmsParam;     // a float value in every meter (the PPM keeps it widened)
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

} // namespace tarn::test
