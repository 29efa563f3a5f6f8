/*
 * Switches a knob between whole steps and its fine step as Shift changes.
 */
#include "KnobSliders.h"

namespace tarn
{

void FineStepKnob::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isShiftDown())
    {
        setRange (0.0, maximum, fineStep);
        setMouseDragSensitivity (4 * normalDragSensitivity);
    }
    else
    {
        setMouseDragSensitivity (normalDragSensitivity);
        // Whole steps go last, snapping the value.
        setRange (0.0, maximum, 1.0);
    }
}

} // namespace tarn
