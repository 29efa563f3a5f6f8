/*
 * Draws a panel's back face: the embedded picture stretched over the whole component, then a small
 * version label in the version area.
 */
#include "BackPanel.h"

#include <shared/EmbeddedImages.h>

BackPanel::BackPanel()
{
    setSize (274, 167);
    background = tarn::loadEmbeddedImage ("backBackgroundImage");
    flipRequest = false;
}

BackPanel::~BackPanel() = default;

void BackPanel::paint (juce::Graphics& g)
{
    // If the picture failed to load, only the label is drawn.
    if (background.isValid())
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, background.getWidth(), background.getHeight(), false);

    g.setColour (juce::Colour (178, 177, 177).withBrightness (0.8f));
    g.setFont (10.0f);
    // One line only; the text may be squeezed to 70% width to fit.
    g.drawFittedText ("v.2.0.0", versionArea(), juce::Justification::centredBottom, 1, 0.7f);
}
