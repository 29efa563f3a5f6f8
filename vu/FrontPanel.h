#pragma once

#include <shared/display/FilmStripLooks.h>
#include <shared/display/PanelEvents.h>
#include <shared/display/VuNeedleMeter.h>

//==============================================================================
/** The front face of the stereo VU meter: two needle meters over their dials, the LR/MS switch,
    the hold switch and the help button, on a 540 x 167 picture. A click on the name plate asks the
    editor to turn to the back face.
*/
class FrontPanel  : public tarn::FrontPanelEvents
{
public:
    FrontPanel();
    ~FrontPanel() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    std::unique_ptr<COldVuMeter2> meterL, meterR;
    juce::Image background;
    juce::Image lrBackground, msBackground;
    juce::Image dialStrip;
    SliderHoldLook holdLook;
    std::unique_ptr<juce::ToggleButton> helpButton;
    ButtonHelpLook helpLook;
    std::unique_ptr<juce::Slider> holdSwitch;
    ButtonLook1 lrmsLook;
    std::unique_ptr<juce::ToggleButton> lrmsButton;
    int backlightIndex = 2;

    /** The name plate: a press here turns the faces. */
    static juce::Rectangle<int> flipZone()      { return { 216, 142, 114, 1000 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
