#pragma once

#include "PluginProcessor.h"

//==============================================================================
/** The editor of the stereo PPM: 540 by 167 pixels. */
class TarnOrvelAudioProcessorEditor  : public juce::AudioProcessorEditor
{
public:
    explicit TarnOrvelAudioProcessorEditor (TarnOrvelAudioProcessor&);
    ~TarnOrvelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    TarnOrvelAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnOrvelAudioProcessorEditor)
};
