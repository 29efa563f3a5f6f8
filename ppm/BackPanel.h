#pragma once

#include <shared/display/FilmStripLooks.h>
#include <shared/display/KnobSliders.h>
#include <shared/display/PanelEvents.h>

//==============================================================================
/** The back face of the stereo PPM: the seven meter settings (reference level, integration time,
    peak-hold time, return time, over reference, over sample count, mid attenuation), the texts of
    the four timing and level knobs and the version. A press on the background asks the editor for
    the front face; the four text knobs post their setting number (3 to 6) to the editor first.
*/
class BackPanel  : public tarn::BackPanelEvents
{
public:
    BackPanel();
    ~BackPanel() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    std::unique_ptr<mySlider1> referenceKnob;
    std::unique_ptr<mySlider> returnKnob;
    std::unique_ptr<mySlider2> integrationKnob;
    std::unique_ptr<mySlider> holdTimeKnob;
    std::unique_ptr<juce::Slider> overRefKnob;
    std::unique_ptr<juce::Slider> overCountKnob;
    std::unique_ptr<juce::Slider> midAttenSwitch;
    juce::Image background;
    SliderUniLook timeLook;
    SliderRefLedLook overRefLook;
    SliderOverLedLook overCountLook;
    SliderRefLook referenceLook;
    SliderMidAttenLook midAttenLook { 67 };
    juce::String integrationText, referenceText, returnText, holdTimeText;

    /** The reference knob's fine step while Shift is held: a tenth of a decibel. */
    static constexpr double referenceFineStep = 0.1;

    /** Where the editor repaints each text when it changes. */
    static juce::Rectangle<int> referenceTextArea()      { return { 24, 67, 44, 20 }; }
    static juce::Rectangle<int> integrationTextArea()    { return { 137, 70, 40, 20 }; }
    static juce::Rectangle<int> holdTimeTextArea()       { return { 84, 145, 35, 20 }; }
    static juce::Rectangle<int> returnTextArea()         { return { 196, 145, 35, 20 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
