#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary knobs of the stereo back panels that set a level or a time. While Shift is held a
// knob moves in fine steps and needs four times the drag distance for its whole range; when Shift
// is released it returns to whole steps and its value snaps to the nearest whole step, halves
// upwards, without telling its listeners. Everything else (style, bounds, double-click value,
// look, listener) is set by the panel and behaves as the framework's slider.

namespace tarn
{

//==============================================================================
/** The code the knob classes share: a range from 0 to a fixed maximum, whole steps normally and
    a fine step while Shift is held. */
class FineStepKnob  : public juce::Slider
{
public:
    FineStepKnob (double maximumValue, double fineStepSize)
        : maximum (maximumValue), fineStep (fineStepSize) {}

    /** Shift held: range (0, maximum, fine step), then 4 x normalDragSensitivity pixels for the
        whole range. Otherwise: normalDragSensitivity, then range (0, maximum, 1). Only the Shift
        flag counts; the slider's own handling of the notification is not called. */
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    /** Pixels of drag across the whole range without Shift. The panel stores the slider's drag
        sensitivity here once it has set the knob up. */
    int normalDragSensitivity = 250;

    const double maximum, fineStep;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineStepKnob)
};

} // namespace tarn

//==============================================================================
/** A 0-to-20 knob with quarter steps under Shift (the VU integration knob, the PPM's hold-time
    and return knobs). */
class mySlider  : public tarn::FineStepKnob
{
public:
    mySlider()  : FineStepKnob (20.0, 0.25) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (mySlider)
};

/** A 0-to-20 knob with quarter steps under Shift (the VU hold-time knob). */
class myholdSlider  : public tarn::FineStepKnob
{
public:
    myholdSlider()  : FineStepKnob (20.0, 0.25) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myholdSlider)
};

/** A 0-to-20 knob with quarter steps under Shift (the PPM's integration knob). */
class mySlider2  : public tarn::FineStepKnob
{
public:
    mySlider2()  : FineStepKnob (20.0, 0.25) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (mySlider2)
};

/** The 0-to-24 reference knob: quarter steps under Shift in the VU meter; the PPM passes 0.1. */
class mySlider1  : public tarn::FineStepKnob
{
public:
    explicit mySlider1 (double fineStepSize = 0.25)  : FineStepKnob (24.0, fineStepSize) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (mySlider1)
};
