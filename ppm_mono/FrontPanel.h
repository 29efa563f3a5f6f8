#pragma once

#include <shared/display/FilmStripLooks.h>
#include <shared/display/PanelEvents.h>
#include <shared/display/PpmNeedleMeter.h>

//==============================================================================
/** The front face of the mono PPM: one PPM needle meter over its dial, the hold switch and the
    help button, on a 274 x 167 picture. A click on the name plate (lower left) asks the editor to
    turn to the back face.
*/
class FrontPanel  : public tarn::FrontPanelEvents
{
public:
    FrontPanel();
    ~FrontPanel() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    std::unique_ptr<tarn::ppm::COldVuMeter2> meter;
    juce::Image background;
    SliderHoldLook holdLook;
    std::unique_ptr<juce::Slider> holdSwitch;
    std::unique_ptr<juce::ToggleButton> helpButton;
    ButtonHelpLook helpLook;

    /** The name plate: a press with 5 <= x <= 123 and y >= 142 turns the faces. */
    static juce::Rectangle<int> flipZone()      { return { 5, 142, 119, 1000 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
