/*
 * Sets up a mono meter's back face and paints its picture, then the version text over it.
 */
#include "MonoBackPanel.h"
#include "EmbeddedImages.h"

namespace tarn
{

MonoBackPanel::MonoBackPanel (int versionTextX, bool takesKeyboardFocus)
    : versionX (versionTextX)
{
    setSize (274, 167);
    background = loadEmbeddedImage ("backBackgroundImage");
    flipRequest = false;

    // Focus is requested only when asked; otherwise the component's default is left.
    if (takesKeyboardFocus)
        setWantsKeyboardFocus (true);
}

MonoBackPanel::~MonoBackPanel() = default;

void MonoBackPanel::paint (juce::Graphics& g)
{
    drawPanelPicture (g, background, *this);
    const juce::String version (versionText);
    drawBackPanelTexts (g, { { version, versionTextArea() } });
}

} // namespace tarn
