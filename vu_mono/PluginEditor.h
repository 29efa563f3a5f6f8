#pragma once

#include "PluginProcessor.h"

//==============================================================================
/** The editor of the mono VU meter: 274 by 167 pixels. */
class TarnKestraMAudioProcessorEditor  : public juce::AudioProcessorEditor
{
public:
    explicit TarnKestraMAudioProcessorEditor (TarnKestraMAudioProcessor&);
    ~TarnKestraMAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    TarnKestraMAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnKestraMAudioProcessorEditor)
};
