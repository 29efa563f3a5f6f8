/*
 * Draws the mono back face: the background image stretched over the whole panel, then the version
 * text in its area.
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

    if (takesKeyboardFocus)
        setWantsKeyboardFocus (true);
}

MonoBackPanel::~MonoBackPanel() = default;

void MonoBackPanel::paint (juce::Graphics& g)
{
    // Without a valid image the background stays unpainted; the version text is still drawn.
    if (background.isValid())
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, background.getWidth(), background.getHeight(), false);

    g.setColour (versionColour());
    g.setFont (10.0f);
    // One line, centred at the bottom, squeezed to as little as 70 percent of its width before it
    // is cut.
    g.drawFittedText (versionText, versionTextArea(), juce::Justification::centredBottom, 1, 0.7f);
}

} // namespace tarn
