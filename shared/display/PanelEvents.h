#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn
{

/** The path of the user manual that the settings store names ("manualpath" of the QUILLBANK key);
    an empty text when there is none. */
juce::String readManualPath();

/** Draws a panel's picture over the whole panel from its whole area, without filling the alpha
    channel (one to one where the picture has the panel's size); a null picture draws nothing. */
void drawPanelPicture (juce::Graphics&, const juce::Image& picture, const juce::Component& panel);

/** A text of a back face and the box it is drawn into. */
struct PanelText
{
    const juce::String& text;
    juce::Rectangle<int> box;
};

/** Draws the texts of a back face: in the colour (178, 177, 177) at brightness 0.8, 10 pixels
    high, centred at the bottom of each box, on one line squeezed to 0.7 of its width at most. An
    empty text draws nothing. */
void drawBackPanelTexts (juce::Graphics&, std::initializer_list<PanelText> texts);

/** Sets up a switch or knob of a panel: style, bounds, no text box, range 0 to maximum in whole
    steps, look, double-click value; then the panel adds it and listens to it. */
void setUpPanelSlider (juce::Component& panel, juce::Slider::Listener& listener, juce::Slider&,
                       juce::Slider::SliderStyle, juce::Rectangle<int> bounds, double maximum,
                       juce::LookAndFeel&, double doubleClickValue);

//==============================================================================
/** What every front panel does with its events: a control change or a click in the flip zone
    becomes a flag and a change message to the editor, which applies it; the help button also
    opens the user manual. Each plug-in's FrontPanel lays out its own controls on top of this.
*/
class FrontPanelEvents  : public juce::Component,
                          public juce::ChangeBroadcaster,
                          public juce::Slider::Listener,
                          public juce::Button::Listener
{
public:
    /** flipZone: where a press turns the faces (the name plate). */
    explicit FrontPanelEvents (juce::Rectangle<int> flipZone);
    ~FrontPanelEvents() override;

    void mouseDown (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    bool flipRequest = false;
    bool uiChanged = false;

    /** The manual, read from the store when the panel is made. */
    std::unique_ptr<juce::File> manualFile;

protected:
    /** Sets up the three-position hold switch: a horizontal slider without a text box over 0 (Off),
        1 (Infinity) and 2 (On) in whole steps, drawn by its look; a double-click returns it to Off.
        The panel adds it and listens to it. */
    void setUpHoldSwitch (juce::Slider&, juce::Rectangle<int> bounds, juce::LookAndFeel&);

    /** Sets up the LR/MS switch of the stereo panels: a button whose click toggles it, drawn by
        its look. The panel adds it and listens to it. */
    void setUpLrmsButton (juce::Button&, juce::Rectangle<int> bounds, juce::LookAndFeel&);

    /** Sets up the small help button, drawn by its look: the panel listens to it, adds it and
        opens the manual when it is clicked. */
    void setUpHelpButton (juce::Button&, juce::Rectangle<int> bounds, juce::LookAndFeel&);

private:
    juce::Rectangle<int> flipArea;

    /** The button that opens the manual. */
    juce::Button* helpTarget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanelEvents)
};

//==============================================================================
/** What every back panel with settings controls does with its events: a press on its background
    asks for the front face; a control change becomes a flag and a change message, and the knobs
    whose values the panel shows as text also post their setting number to the editor first.
*/
class BackPanelEvents  : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::ChangeBroadcaster,
                         public juce::Button::Listener
{
public:
    BackPanelEvents() = default;
    ~BackPanelEvents() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    bool flipRequest = false;
    bool uiChanged = false;

protected:
    /** A knob whose setting the editor applies on a command message carrying this number. */
    void postsCommand (juce::Slider* knob, int commandId)   { commands.push_back ({ knob, commandId }); }

    /** Sets up one slider of the panel (setUpPanelSlider). */
    void setUpSlider (juce::Slider&, juce::Slider::SliderStyle, juce::Rectangle<int> bounds,
                      double maximum, juce::LookAndFeel&, double doubleClickValue);

private:
    std::vector<std::pair<juce::Slider*, int>> commands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanelEvents)
};

} // namespace tarn
