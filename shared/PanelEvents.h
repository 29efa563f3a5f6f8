#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn
{

/** The path of the user manual that the settings store names ("manualpath" of the QUILLBANK key);
    an empty text when there is none. */
juce::String readManualPath();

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
    /** The button that opens the manual (set by the panel that creates it). */
    juce::Button* helpTarget = nullptr;

private:
    juce::Rectangle<int> flipArea;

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

private:
    std::vector<std::pair<juce::Slider*, int>> commands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanelEvents)
};

} // namespace tarn
