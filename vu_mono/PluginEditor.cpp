#include "PluginEditor.h"

TarnKestraMAudioProcessorEditor::TarnKestraMAudioProcessorEditor (TarnKestraMAudioProcessor& p)
    : AudioProcessorEditor (&p), processor (p)
{
    setSize (274, 167);
}

TarnKestraMAudioProcessorEditor::~TarnKestraMAudioProcessorEditor() = default;

void TarnKestraMAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
}
