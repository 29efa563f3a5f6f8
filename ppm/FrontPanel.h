#pragma once

#include <shared/display/FilmStripLooks.h>
#include <shared/display/PanelEvents.h>
#include <shared/display/PpmNeedleMeter.h>

//==============================================================================
/** The front face of the stereo PPM: two PPM needle meters over their black dials, the LR/MS
    switch, the hold switch and the help button, on a 540 x 167 picture. A click on the name plate
    asks the editor to turn to the back face.
*/
class FrontPanel  : public tarn::FrontPanelEvents
{
public:
    FrontPanel();
    ~FrontPanel() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    std::unique_ptr<tarn::ppm::COldVuMeter2> meterL, meterR;
    juce::Image background;
    juce::Image lrBackground, msBackground;
    SliderHoldLook holdLook;
    std::unique_ptr<juce::Slider> holdSwitch;
    ButtonLook1 lrmsLook;
    std::unique_ptr<juce::ToggleButton> lrmsButton;
    std::unique_ptr<juce::ToggleButton> helpButton;
    ButtonHelpLook helpLook;

    /** The name plate: a press here turns the faces. */
    static juce::Rectangle<int> flipZone()      { return { 216, 142, 114, 1000 }; }

    /** Where the meters lie and where their pivots are, in the meters' own pixels. */
    static juce::Rectangle<int> meterBoundsL()  { return { 12, 16, 250, 115 }; }
    static juce::Rectangle<int> meterBoundsR()  { return { 277, 16, 250, 115 }; }
    static juce::Point<float> pivotL()          { return { 126.0f, 149.8f }; }
    static juce::Point<float> pivotR()          { return { 127.0f, 149.8f }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
