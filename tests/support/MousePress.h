#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn::test
{

/** A press of a mouse button on a component at (x, y) in its own pixels, handed straight to its
    mouseDown, as the framework would after a click there. */
inline void press (juce::Component& c, float x, float y,
                   juce::ModifierKeys button = juce::ModifierKeys::rightButtonModifier)
{
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, button, 0, 0, 0, 0, 0, &c, &c,
                              juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 1, false);
    c.mouseDown (e);
}

} // namespace tarn::test
