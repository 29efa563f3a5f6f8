#pragma once

#include <shared/display/FilmStripLooks.h>
#include <shared/display/KnobSliders.h>
#include <shared/display/PanelEvents.h>

//==============================================================================
/** The back face of the stereo VU meter: the eight meter settings (dial backlight, integration
    time, reference level, VU type, mid attenuation, peak-hold time, over reference, over sample
    count), the texts of the three timing and level knobs and the version. A press on the
    background asks the editor for the front face.
*/
class BackPanel  : public tarn::BackPanelEvents
{
public:
    BackPanel();
    ~BackPanel() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    std::unique_ptr<juce::Slider> backlightKnob;
    std::unique_ptr<mySlider> integrationKnob;
    std::unique_ptr<mySlider1> referenceKnob;
    std::unique_ptr<juce::ToggleButton> vuTypeButton;
    std::unique_ptr<juce::Slider> overRefKnob;
    std::unique_ptr<juce::Slider> overCountKnob;
    juce::Image background;
    Slider1Look backlightLook;
    ButtonLook vuTypeLook;
    SliderMidAttenLook midAttenLook;
    SliderRefLook referenceLook;
    std::unique_ptr<juce::Slider> midAttenSwitch;
    std::unique_ptr<myholdSlider> holdTimeKnob;
    SliderUniLook timeLook;
    juce::String integrationText, referenceText, holdTimeText;
    SliderRefLedLook overRefLook;
    SliderOverLedLook overCountLook;

    /** Where the editor repaints each text when it changes. */
    static juce::Rectangle<int> integrationTextArea()    { return { 109, 67, 40, 20 }; }
    static juce::Rectangle<int> referenceTextArea()      { return { 21, 70, 50, 20 }; }
    static juce::Rectangle<int> holdTimeTextArea()       { return { 66, 146, 40, 20 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
