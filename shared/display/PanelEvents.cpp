/*
 * Turns panel input into flags and change messages. The front and back panel bases set uiChanged
 * or flipRequest when a control changes or the panel is pressed, then call sendChangeMessage, and
 * the listener reads the flags. That message arrives later, and several calls can merge into one
 * callback, so the flags carry what happened, not the messages. Free helpers draw a panel's
 * picture and the back-face texts and give every switch and knob the same setup. The front panel
 * resolves the manual's file once, when it is made, and opens it from the help button.
 */
#include "PanelEvents.h"
#include <shared/settings/RegistryNumber.h>

#include <platform/shell/DocumentOpener.h>

namespace tarn
{

juce::String readManualPath()
{
    // Forwards to the settings store's getManualPath.
    return getManualPath();
}

void drawPanelPicture (juce::Graphics& g, const juce::Image& picture, const juce::Component& panel)
{
    // An image with no pixel data, such as a default-constructed juce::Image, leaves whatever lies
    // below untouched.
    if (! picture.isValid())
        return;

    if (picture.getBounds() == panel.getLocalBounds())
    {
        // One to one: only the part under the repainted zones. (The renderer makes a shape of
        // the drawn area and cuts the zones out of it: the whole picture would cost that on every
        // display tick.)
        const auto area = g.getClipBounds();
        g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     area.getX(), area.getY(), area.getWidth(), area.getHeight(), false);
        return;
    }

    // Any other size is scaled: a 500 x 200 picture on a 250 x 100 panel is drawn at half size
    // over the whole panel.
    g.drawImage (picture, 0, 0, panel.getWidth(), panel.getHeight(), 0, 0, picture.getWidth(), picture.getHeight(), false);
}

void drawBackPanelTexts (juce::Graphics& g, std::initializer_list<PanelText> texts)
{
    // withBrightness keeps the grey's hue and saturation and sets its brightness to 0.8, giving a
    // lighter grey than the one written.
    g.setColour (juce::Colour (178, 177, 177).withBrightness (0.8f));
    g.setFont (10.0f);

    // Each PanelText holds a reference to its string, so the strings must stay alive for the whole
    // call.
    for (const auto& t : texts)
        g.drawFittedText (t.text, t.box, juce::Justification::centredBottom, 1, 0.7f);
}

void setUpPanelSlider (juce::Component& panel, juce::Slider::Listener& listener, juce::Slider& s,
                       juce::Slider::SliderStyle style, juce::Rectangle<int> bounds, double maximum,
                       juce::LookAndFeel& look, double doubleClickValue)
{
    s.setSliderStyle (style);
    s.setBounds (bounds);
    s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Whole steps from 0: a maximum of 2 gives exactly the positions 0, 1 and 2.
    s.setRange (0, maximum, 1);
    s.setLookAndFeel (&look);
    s.setDoubleClickReturnValue (true, doubleClickValue);
    // The listener is attached last, so value changes made while setting up (setRange can move the
    // value into range) do not reach the panel as user changes.
    panel.addAndMakeVisible (s);
    s.addListener (&listener);
}

//==============================================================================
namespace
{
    /** The manual's path as a file: relative paths from the working directory; an empty path
        names no file at all. */
    juce::File manualFileFor (juce::String path)
    {
        // A path of spaces only counts as empty and gives a default juce::File.
        if (path.trim().isEmpty())
            return {};

       #if ! JUCE_WINDOWS
        // Stored paths may use backslashes; outside Windows they become slashes so that the path
        // splits into folders.
        path = path.replaceCharacter ('\\', '/');
       #endif

        // A relative path is resolved against the process's working directory at the moment the
        // panel is made.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

// The path is read only here; a later change in the store does not reach a panel that already
// exists.
FrontPanelEvents::FrontPanelEvents (juce::Rectangle<int> flipZone)
    : manualFile (std::make_unique<juce::File> (manualFileFor (readManualPath()))),
      flipArea (flipZone)
{
}

FrontPanelEvents::~FrontPanelEvents() = default;

void FrontPanelEvents::setUpHoldSwitch (juce::Slider& holdSwitch, juce::Rectangle<int> bounds, juce::LookAndFeel& look)
{
    // Range 0 to 2 covers Off, Infinity and On; a double-click returns the switch to 0.
    setUpPanelSlider (*this, *this, holdSwitch, juce::Slider::LinearHorizontal, bounds, 2, look, 0);
}

void FrontPanelEvents::setUpLrmsButton (juce::Button& lrmsButton, juce::Rectangle<int> bounds, juce::LookAndFeel& look)
{
    // The click toggles the state before buttonClicked runs, so the listener sees the new state.
    lrmsButton.setClickingTogglesState (true);
    lrmsButton.setBounds (bounds);
    lrmsButton.setLookAndFeel (&look);
    addAndMakeVisible (lrmsButton);
    lrmsButton.addListener (this);
}

void FrontPanelEvents::setUpHelpButton (juce::Button& helpButton, juce::Rectangle<int> bounds, juce::LookAndFeel& look)
{
    helpButton.setBounds (bounds);
    helpButton.addListener (this);
    helpButton.setLookAndFeel (&look);
    addAndMakeVisible (helpButton);
    // The button is not owned; it is kept only so buttonClicked can tell it apart from the other
    // buttons.
    helpTarget = &helpButton;
}

void FrontPanelEvents::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getMouseDownPosition();

    // The position is in the panel's own coordinates. A press outside the zone changes nothing,
    // and presses on child controls never reach this method.
    if (flipArea.contains (p))
    {
        // Stays true until the change listener clears it.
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

    // The help button also counts as a UI change and notifies first; only that button opens the
    // manual.
    if (button != nullptr && button == helpTarget && manualFile != nullptr)
        platform::openDocument (*manualFile);
}

//==============================================================================
void BackPanelEvents::mouseDown (const juce::MouseEvent&)
{
    // Any press on the panel's own background asks for the front face; presses on its child
    // controls go to those controls.
    flipRequest = true;
    sendChangeMessage();
}

void BackPanelEvents::sliderValueChanged (juce::Slider* slider)
{
    // A slider registered twice posts its command twice. The commands arrive later through the
    // parent's handleCommandMessage. Without a parent no command is posted, but the flag and the
    // message still go out.
    for (auto& [knob, command] : commands)
        if (knob == slider)
            if (auto* parent = getParentComponent())
                parent->postCommandMessage (command);

    uiChanged = true;
    sendChangeMessage();
}

void BackPanelEvents::setUpSlider (juce::Slider& s, juce::Slider::SliderStyle style, juce::Rectangle<int> bounds,
                                   double maximum, juce::LookAndFeel& look, double doubleClickValue)
{
    // The panel serves as both the parent and the listener of the slider.
    setUpPanelSlider (*this, *this, s, style, bounds, maximum, look, doubleClickValue);
}

void BackPanelEvents::buttonClicked (juce::Button*)
{
    // Back-panel buttons carry no command; only the flag and the message tell the listener.
    uiChanged = true;
    sendChangeMessage();
}

} // namespace tarn
