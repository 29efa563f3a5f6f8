#pragma once

#include <shared/display/FilmStripLooks.h>
#include <shared/display/PanelEvents.h>
#include <shared/display/VuNeedleMeter.h>

//==============================================================================
/** The front face of the mono VU meter: one needle meter over its dial, the hold switch and the
    help button, on a 274 x 167 picture. A click on the name plate in the lower left corner asks
    the editor to turn to the back face.
*/
class FrontPanel  : public tarn::FrontPanelEvents
{
public:
    FrontPanel();
    ~FrontPanel() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    std::unique_ptr<COldVuMeter2> meter;
    juce::Image background;
    juce::Image dialStrip;
    SliderHoldLook holdLook;
    std::unique_ptr<juce::ToggleButton> helpButton;
    std::unique_ptr<juce::Slider> holdSwitch;
    ButtonHelpLook helpLook;
    int backlightIndex = 2;

    /** The name plate: a press with 5 <= x <= 123 and y >= 142 turns the faces. */
    static juce::Rectangle<int> flipZone()      { return { 5, 142, 119, 1000 }; }

    /** Where the dial lies in the picture; the editor draws the backlight frames there. */
    static juce::Point<int> dialPosition()      { return { 12, 16 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
