/*
 * Draws controls from film strips, which are pictures of equal frames stacked top to bottom. Each
 * look shown loads its strip once, at construction. Each one maps the control's value or position
 * to a frame number and lets drawFilmStripFrame copy that frame into the control's bounds. Frame
 * numbers come from exact-value tables, from threshold ladders, or from a scaled value floored by
 * wholeFrame. A value that no rule covers gives noFrame, which draws nothing.
 */
#include "FilmStripLooks.h"

#include <shared/display/EmbeddedImages.h>
#include <cmath>

namespace tarn
{

void drawFilmStripFrame (juce::Graphics& g, const juce::Image& strip, juce::Rectangle<int> destination,
                         int frame, int frameWidth, int frameHeight)
{
    // The opacity is set back to 1 before the noFrame check, so the context is left fully opaque
    // even when nothing is drawn.
    g.setOpacity (1.0f);

    if (frame == noFrame)
        return;

    // Frame n starts n frame heights down the strip, at x 0, and is scaled to fill the
    // destination; frame 3 of a strip with 41-pixel frames starts at y 123.
    g.drawImage (strip,
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, frame * frameHeight, frameWidth, frameHeight,
                 false);
}

/** Whole frame number of a frame rule's product; a product below the strip's first frame (or not
    a number) draws nothing, as a source rectangle above the strip would. */
static int wholeFrame (double product) noexcept
{
    // Products from 0 up to below a million are floored, so 20.9 gives frame 20; negative, huge,
    // infinite or NaN products fail a comparison and give noFrame.
    return product >= 0.0 && product < 1.0e6 ? (int) std::floor (product) : noFrame;
}

int classicSliderThumbRadius (const juce::Slider& slider) noexcept
{
    // The smallest of 7, half the height and half the width, plus 2: a 40 by 10 slider gets min
    // (7, 5, 20) + 2 = 7.
    return juce::jmin (7, slider.getHeight() / 2, slider.getWidth() / 2) + 2;
}

} // namespace tarn

//==============================================================================
ButtonHelpLook::ButtonHelpLook()  : filmStrip (tarn::loadEmbeddedImage ("helpButtonImage")) {}
ButtonHelpLook::~ButtonHelpLook() = default;

void ButtonHelpLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton&,
                                       bool shouldDrawButtonAsHighlighted, bool)
{
    // Drawn unscaled at 11 by 11, with the frame picked by whether the button is highlighted
    // rather than by its toggle state.
    tarn::drawFilmStripFrame (g, filmStrip, { 0, 0, 11, 11 }, frameFor (shouldDrawButtonAsHighlighted), 11, 11);
}

//==============================================================================
ButtonLook1::ButtonLook1()  : filmStrip (tarn::loadEmbeddedImage ("lrmsButtonImage")) {}
ButtonLook1::~ButtonLook1() = default;

void ButtonLook1::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    tarn::drawFilmStripFrame (g, filmStrip, { 0, 0, 87, 24 }, frameFor (button.getToggleState()), 87, 24);
}

//==============================================================================
ButtonLook::ButtonLook()  : filmStrip (tarn::loadEmbeddedImage ("vuTypeButtonImage")) {}
ButtonLook::~ButtonLook() = default;

void ButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Unlike the other buttons, the 65 by 41 frame is stretched to the button's whole bounds.
    tarn::drawFilmStripFrame (g, filmStrip, { 0, 0, button.getWidth(), button.getHeight() },
                              frameFor (button.getToggleState()), 65, 41);
}

//==============================================================================
SliderHoldLook::SliderHoldLook()  : filmStrip (tarn::loadEmbeddedImage ("holdSwitchImage")) {}
SliderHoldLook::~SliderHoldLook() = default;

int SliderHoldLook::frameFor (double value) noexcept
{
    // Only the exact values 0 and 2 get frames 0 and 1; any other value, 1 or a fraction, shows
    // frame 2.
    if (value == 0.0)  return 0;
    if (value == 2.0)  return 1;
    return 2;
}

void SliderHoldLook::drawLinearSlider (juce::Graphics& g, int x, int y, int, int,
                                       float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Drawn unscaled at 87 by 24 at the given position; the given width and height are ignored.
    tarn::drawFilmStripFrame (g, filmStrip, { x, y, 87, 24 }, frameFor (slider.getValue()), 87, 24);
}

//==============================================================================
SliderMidAttenLook::SliderMidAttenLook (int frameHeightInPixels)
    : filmStrip (tarn::loadEmbeddedImage ("midAttenSwitchImage")),
      frameHeight (frameHeightInPixels)
{
}

SliderMidAttenLook::~SliderMidAttenLook() = default;

int SliderMidAttenLook::frameFor (double value) noexcept
{
    // Frame 1 is the fallback: 0 gives frame 0, 2 gives frame 2, and anything else gives 1.
    if (value == 0.0)  return 0;
    if (value == 2.0)  return 2;
    return 1;
}

void SliderMidAttenLook::drawLinearSlider (juce::Graphics& g, int, int, int, int,
                                           float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Drawn at the top left whatever position is given, with frames as tall as the constructor was
    // told.
    tarn::drawFilmStripFrame (g, filmStrip, { 0, 0, 70, frameHeight }, frameFor (slider.getValue()), 70, frameHeight);
}

//==============================================================================
Slider1Look::Slider1Look()  : filmStrip (tarn::loadEmbeddedImage ("knobImage")) {}
Slider1Look::~Slider1Look() = default;

int Slider1Look::frameFor (double value) noexcept
{
    // Whole values 0 to 4 pick every fifth frame, from 15 to 35; a fractional or out-of-range
    // value gives noFrame, so the knob draws nothing.
    if (value == 0.0)  return 15;
    if (value == 1.0)  return 20;
    if (value == 2.0)  return 25;
    if (value == 3.0)  return 30;
    if (value == 4.0)  return 35;
    return tarn::noFrame;
}

void Slider1Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float, float, float, juce::Slider& slider)
{
    tarn::drawFilmStripFrame (g, filmStrip, { x, y, width, height }, frameFor (slider.getValue()), 43, 41);
}

//==============================================================================
SliderRefLook::SliderRefLook()  : filmStrip (tarn::loadEmbeddedImage ("knobImage")) {}
SliderRefLook::~SliderRefLook() = default;

int SliderRefLook::frameFor (double value) noexcept
{
    // The factor is the float nearest 2.09, widened to double, so a value of 10 gives about 20.9
    // and frame 20.
    return tarn::wholeFrame (value * (double) 2.09f);
}

void SliderRefLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float, float, float, juce::Slider& slider)
{
    tarn::drawFilmStripFrame (g, filmStrip, { x, y, width, height }, frameFor (slider.getValue()), 43, 41);
}

//==============================================================================
SliderUniLook::SliderUniLook()  : filmStrip (tarn::loadEmbeddedImage ("knobImage")) {}
SliderUniLook::~SliderUniLook() = default;

int SliderUniLook::frameFor (double value, double maximum) noexcept
{
    // The maximum lands on frame 50 and half of it on frame 25; a maximum of 0 makes the product
    // infinite or NaN, which gives noFrame.
    return tarn::wholeFrame (value * 50.0 / maximum);
}

void SliderUniLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float, float, float, juce::Slider& slider)
{
    tarn::drawFilmStripFrame (g, filmStrip, { x, y, width, height },
                              frameFor (slider.getValue(), slider.getMaximum()), 43, 41);
}

//==============================================================================
SliderRefLedLook::SliderRefLedLook()  : filmStrip (tarn::loadEmbeddedImage ("knobImage")) {}
SliderRefLedLook::~SliderRefLedLook() = default;

int SliderRefLedLook::frameFor (float sliderPos) noexcept
{
    const auto p = (double) sliderPos;

    // The exact end position 1 is tested before the 0.6 threshold, which would otherwise catch it.
    // Positions above 0 and below 0.3, or negative, give noFrame. Positions above 1 give 32.
    if (sliderPos == 1.0f)  return 44;
    if (p >= 0.6)           return 32;
    if (p >= 0.3)           return 19;
    if (sliderPos == 0.0f)  return 6;
    return tarn::noFrame;
}

void SliderRefLedLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float, juce::Slider&)
{
    // The frame follows the slider's proportional position rather than its value, stretched from
    // 43 by 41 into the given rectangle.
    tarn::drawFilmStripFrame (g, filmStrip, { x, y, width, height }, frameFor (sliderPos), 43, 41);
}

//==============================================================================
SliderOverLedLook::SliderOverLedLook()  : filmStrip (tarn::loadEmbeddedImage ("knobImage")) {}
SliderOverLedLook::~SliderOverLedLook() = default;

int SliderOverLedLook::frameFor (float p) noexcept
{
    // Thresholds are tested from the top down, so 0.55 gives frame 28. Below 0.1, only an exact 0
    // draws a frame, and a position above 1 gives frame 42.
    if (p == 0.0f)  return 2;
    if (p == 1.0f)  return 48;
    if (p >= 0.8f)  return 42;
    if (p >= 0.7f)  return 37;
    if (p >= 0.6f)  return 33;
    if (p >= 0.5f)  return 28;
    if (p >= 0.4f)  return 23;
    if (p >= 0.3f)  return 18;
    if (p >= 0.2f)  return 12;
    if (p >= 0.1f)  return 8;
    return tarn::noFrame;
}

void SliderOverLedLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float, float, juce::Slider&)
{
    tarn::drawFilmStripFrame (g, filmStrip, { x, y, width, height }, frameFor (sliderPos), 43, 41);
}
