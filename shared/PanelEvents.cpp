/*
 * Turns mouse, slider and button events on the front and back panels into change messages, with
 * flags that tell the listener what happened. The front panel can also open the manual.
 */
#include "PanelEvents.h"
#include "RegistryNumber.h"

#include <platform/shell/DocumentOpener.h>

namespace tarn
{

juce::String readManualPath()
{
    return getManualPath();
}

//==============================================================================
namespace
{
    /** The manual's path as a file: relative paths from the working directory; an empty path
        names no file at all. */
    juce::File manualFileFor (juce::String path)
    {
        // A blank or all-whitespace path gives a default File, not the working directory.
        if (path.trim().isEmpty())
            return {};

       #if ! JUCE_WINDOWS
        // Backslashes become separators on other platforms, so a path written for Windows still
        // resolves.
        path = path.replaceCharacter ('\\', '/');
       #endif

        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

// The manual's path is read once, when the panel is made.
FrontPanelEvents::FrontPanelEvents (juce::Rectangle<int> flipZone)
    : manualFile (std::make_unique<juce::File> (manualFileFor (readManualPath()))),
      flipArea (flipZone)
{
}

FrontPanelEvents::~FrontPanelEvents() = default;

void FrontPanelEvents::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getMouseDownPosition();

    // Only a press inside the flip zone asks to turn the face; presses elsewhere send nothing.
    if (flipArea.contains (p))
    {
        flipRequest = true;
        sendChangeMessage();
    }
}

void FrontPanelEvents::sliderValueChanged (juce::Slider*)
{
    uiChanged = true;
    sendChangeMessage();
}

void FrontPanelEvents::buttonClicked (juce::Button* button)
{
    uiChanged = true;
    sendChangeMessage();

    // The change message goes out first; the manual opens only for the help button, and only when
    // there is a file.
    if (button != nullptr && button == helpTarget && manualFile != nullptr)
        platform::openDocument (*manualFile);
}

//==============================================================================
void BackPanelEvents::mouseDown (const juce::MouseEvent&)
{
    // Any press on the back face asks to turn it.
    flipRequest = true;
    sendChangeMessage();
}

void BackPanelEvents::sliderValueChanged (juce::Slider* slider)
{
    // Each slider listed in commands posts its command to the parent component, when there is one,
    // before the change message goes out.
    for (auto& [knob, command] : commands)
        if (knob == slider)
            if (auto* parent = getParentComponent())
                parent->postCommandMessage (command);

    uiChanged = true;
    sendChangeMessage();
}

void BackPanelEvents::buttonClicked (juce::Button*)
{
    uiChanged = true;
    sendChangeMessage();
}

} // namespace tarn
