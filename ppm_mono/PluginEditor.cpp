#include "PluginEditor.h"

TarnOrvelMAudioProcessorEditor::TarnOrvelMAudioProcessorEditor (TarnOrvelMAudioProcessor& p)
    : AudioProcessorEditor (&p)
{
    setSize (274, 167);
}

TarnOrvelMAudioProcessorEditor::~TarnOrvelMAudioProcessorEditor() = default;

void TarnOrvelMAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
}
