/*
 * Works out how far the current block has run by the millisecond clock, reads the LR/MS parameter,
 * keeps a text knob in line with its setting and turns an editor between its faces by reordering,
 * showing and hiding its two panels.
 */
#include "MeterDisplay.h"
#include <shared/measurement/NumberText.h>

namespace tarn::display
{

float blockFraction (double t, double blockTime, double blockSeconds) noexcept
{
    // Written as a negation so that a NaN duration gives 0 too, as do zero and negative durations.
    if (! (blockSeconds > 0.0))
        return 0.0f;

    const double b = (t - blockTime) / blockSeconds;
    return b < 0.0 ? 0.0f : (float) b;
}

float blockFractionNow (double blockTime, double blockSeconds) noexcept
{
    return blockFraction (juce::Time::getMillisecondCounter() * 0.001, blockTime, blockSeconds);
}

bool showsMidSide (float lrmsParameter) noexcept
{
    const float sum = lrmsParameter + 0.5f;

    // Only a sum inside the int range is truncated: 0.7 gives 1.2, truncated to 1, so MS; 0.4
    // gives 0.9, truncated to 0, so LR.
    if (sum > -2147483648.0f && sum < 2147483648.0f)
        return truncToInt (sum) != 0;

    return lrmsParameter > 0.5f;
}

//==============================================================================
void refreshTextKnob (juce::Slider& knob, double maximum, double fineStep, float value,
                      juce::String& shownText, const juce::String& settingText,
                      juce::Component& panel, juce::Rectangle<int> textArea)
{
    if (shownText == settingText)
        return;

    // The fine grid comes first so the value lands on it before the whole steps snap it.
    knob.setRange (0, maximum, fineStep);
    knob.setValue (value, juce::dontSendNotification);
    knob.setRange (0, maximum, 1);
    shownText = settingText;
    panel.repaint (textArea);
}

//==============================================================================
void turnToBackFace (juce::Component& editor, juce::Component& front, juce::Component& back)
{
    front.toBack();
    back.toFront (true);
    front.setVisible (false);
    back.setVisible (true);
    editor.repaint();
}

void turnToFrontFace (juce::Component& editor, juce::Component& front, juce::Component& back)
{
    front.setVisible (true);
    front.repaint();
    back.setVisible (false);
    front.toFront (true);
    back.toBack();
    editor.repaint();
}

} // namespace tarn::display
