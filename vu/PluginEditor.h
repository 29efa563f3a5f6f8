#pragma once

#include "PluginProcessor.h"

//==============================================================================
/** The editor of the stereo VU meter: 540 by 167 pixels. */
class TarnKestraAudioProcessorEditor  : public juce::AudioProcessorEditor
{
public:
    explicit TarnKestraAudioProcessorEditor (TarnKestraAudioProcessor&);
    ~TarnKestraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    TarnKestraAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnKestraAudioProcessorEditor)
};
