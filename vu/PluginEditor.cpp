#include "PluginEditor.h"

TarnKestraAudioProcessorEditor::TarnKestraAudioProcessorEditor (TarnKestraAudioProcessor& p)
    : AudioProcessorEditor (&p), processor (p)
{
    setSize (540, 167);
}

TarnKestraAudioProcessorEditor::~TarnKestraAudioProcessorEditor() = default;

void TarnKestraAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setColour (juce::Colours::white);
    g.drawFittedText ("TARN KESTRA", getLocalBounds(), juce::Justification::centred, 1);
}
