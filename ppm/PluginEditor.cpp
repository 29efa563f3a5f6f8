#include "PluginEditor.h"

TarnOrvelAudioProcessorEditor::TarnOrvelAudioProcessorEditor (TarnOrvelAudioProcessor& p)
    : MeterEditor (p), processorRef (p)
{
    setSize (540, 167);
}

TarnOrvelAudioProcessorEditor::~TarnOrvelAudioProcessorEditor() = default;

void TarnOrvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setColour (juce::Colours::white);
    g.drawFittedText (processorRef.getName(), getLocalBounds(), juce::Justification::centred, 1);
}
