#pragma once

#include "PanelEvents.h"

namespace tarn
{

//==============================================================================
/** The back face of a mono meter, 274 by 167 pixels: no controls, only its picture
    (backBackgroundImage) and the version text. A press anywhere on it, with any button, asks the
    editor for the front face. The two mono meters differ only in where the text sits and whether
    the panel takes the keyboard focus.
*/
class MonoBackPanel  : public BackPanelEvents
{
public:
    MonoBackPanel (int versionTextX, bool takesKeyboardFocus);
    ~MonoBackPanel() override;

    void paint (juce::Graphics&) override;

    juce::Image background;

    /** Where the version text is drawn, bottom-centred. */
    juce::Rectangle<int> versionTextArea() const noexcept   { return { versionX, 84, 110, 14 }; }

    static constexpr const char* versionText = "v.2.0.0";

private:
    int versionX;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoBackPanel)
};

} // namespace tarn
