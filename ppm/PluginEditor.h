#pragma once

#include "PluginProcessor.h"
#include <shared/MeterEditor.h>

//==============================================================================
/** The editor of the stereo PPM: 540 by 167 pixels. */
class TarnOrvelAudioProcessorEditor  : public tarn::MeterEditor
{
public:
    explicit TarnOrvelAudioProcessorEditor (TarnOrvelAudioProcessor&);
    ~TarnOrvelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    TarnOrvelAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnOrvelAudioProcessorEditor)
};
