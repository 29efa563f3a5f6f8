#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "MeterCommon.h"

namespace tarn
{

//==============================================================================
/** What the four meters' processors have in common towards the host: a stereo bus pair that also
    takes one input with one or two outputs, channels named "1", "2" ..., no tail, no MIDI, no
    programs, an editor. Each plug-in's processor adds its parameters, measurement and state.
*/
class MeterProcessor  : public juce::AudioProcessor
{
public:
    MeterProcessor()
        : AudioProcessor (BusesProperties().withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {}

    /** {2 in, 2 out}, {1 in, 2 out} and {1 in, 1 out}; never two inputs into one output. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto ins = layouts.getMainInputChannels();
        const auto outs = layouts.getMainOutputChannels();
        return (ins == 2 && outs == 2) || (ins == 1 && outs == 2) || (ins == 1 && outs == 1);
    }

    //==============================================================================
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const juce::String getInputChannelName (int channelIndex) const override  { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override          { return true; }
    bool isOutputChannelStereoPair (int) const override         { return true; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    bool silenceInProducesSilenceOut() const override           { return false; }
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    bool hasEditor() const override                             { return true; }

    //==============================================================================
    /** While the host has the plug-in bypassed the audio passes exactly as it does otherwise
        (a single input also reaches the second output), and nothing is measured. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override    { routeBlock (buffer); }
    using juce::AudioProcessor::processBlockBypassed;

    //==============================================================================
    int getNumPrograms() override                               { return 0; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}

protected:
    /** Leaves the block's audio as every meter passes it on (routeChannels) and returns the
        number of input channels there are to measure. */
    int routeBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int in = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
        const int out = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
        routeChannels (buffer, in, out);
        return in;
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterProcessor)
};

//==============================================================================
// The host parameters as the editors reach them: the framework's legacy calls by index.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
inline float parameterOf (juce::AudioProcessor& p, int index)                   { return p.getParameter (index); }
inline void notifyHost (juce::AudioProcessor& p, int index, float value)        { p.setParameterNotifyingHost (index, value); }
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

} // namespace tarn
