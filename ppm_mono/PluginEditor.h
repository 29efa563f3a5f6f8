#pragma once

#include "PluginProcessor.h"

//==============================================================================
/** The editor of the mono PPM: 274 by 167 pixels. */
class TarnOrvelMAudioProcessorEditor  : public juce::AudioProcessorEditor
{
public:
    explicit TarnOrvelMAudioProcessorEditor (TarnOrvelMAudioProcessor&);
    ~TarnOrvelMAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnOrvelMAudioProcessorEditor)
};
