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
    const juce::String version ("v.2.0.0");

    tarn::drawPanelPicture (g, background, *this);
    tarn::drawBackPanelTexts (g, { { version, versionArea() } });
}
