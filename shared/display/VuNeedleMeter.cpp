/*
 * Draws one VU needle pair with its over LED, limits repaints to the arc the needles crossed, and
 * paints dial frames into a panel picture. setValues clamps the readings to the stored range and
 * stores the LED state. It also decides whether the hold needle shows, from the hold input chosen
 * at construction. repaintDirtyArea compares the values with those of its previous call to pick
 * the zones, then stores them. paint narrows the values to the dial's travel, draws the LED, then
 * draws the needles over it. The previous values are shared state, so setValues must come before
 * repaintDirtyArea on each tick.
 */
#include "VuNeedleMeter.h"
#include <shared/measurement/NeedleLaws.h>

#include <shared/display/EmbeddedImages.h>
#include <shared/display/MeterDisplay.h>
#include <shared/display/NeedleStroke.h>
#include <cmath>

COldVuMeter2::COldVuMeter2 (const juce::Point<float>& pivotPoint,
                            float needleInner, float needleOuter,
                            float holdInner, float holdOuter,
                            HoldInput holdInputKind)
    : ledImage (tarn::loadEmbeddedImage ("vuOverLedImage")),
      needleInnerRadius (needleInner), needleOuterRadius (needleOuter),
      holdInnerRadius (holdInner), holdOuterRadius (holdOuter),
      pivot (pivotPoint),
      holdInput (holdInputKind)
{
}

COldVuMeter2::~COldVuMeter2() = default;

//==============================================================================
namespace
{
    // The needle's rest below zero (where a cleared Infinity latch also puts a hold), the top
    // of what a meter keeps, and the right-hand end of the dial's travel.
    constexpr float restValue = -0.05f, topStoredValue = 3.0f, topShownValue = 1.5f;
}

float COldVuMeter2::clampStoredValue (float value) noexcept
{
    // At or below -0.05 the needle rests. NaN fails every comparison and falls to the isnan test.
    // For example, -0.2 gives -0.05 and 5 gives 3.
    if (value <= restValue)       return restValue;
    if (value > topStoredValue)   return topStoredValue;
    if (std::isnan (value))       return restValue;
    return value;
}

float COldVuMeter2::clampShownValue (float value) noexcept
{
    // No NaN test here, since values stored by setValues have already had NaN replaced. For
    // example, a stored 2.0 is shown as 1.5.
    if (value <= restValue)       return restValue;
    if (value > topShownValue)    return topShownValue;
    return value;
}

bool COldVuMeter2::showsHold (float holdModeOrParameter, HoldInput kind) noexcept
{
    // In hold mode, 1 (Infinity) and 2 (On) show the needle and 0 (Off) hides it.
    if (kind == HoldInput::holdMode)
        return holdModeOrParameter >= 1.0f;

    // A raw parameter is first turned into a mode. For v = 0.25, 2v + 0.5 = 1.0 gives mode 1, and
    // the needle shows. For v = 0.2 the sum is 0.9, mode 0, and it is hidden.
    return tarn::display::holdModeOf (holdModeOrParameter, tarn::display::HoldSum::doublePrecision) >= 1.0f;
}

double COldVuMeter2::needleAngle (float value) noexcept
{
    return tarn::needleLaw::vuAngle ((double) value);
}

juce::Point<double> COldVuMeter2::needlePoint (juce::Point<float> centre, double angle, float radius) noexcept
{
    const auto p = tarn::needleLaw::needlePoint ((double) centre.x, (double) centre.y, angle, (double) radius);
    return { p.x, p.y };
}

juce::Rectangle<int> COldVuMeter2::needleZone (float value, float lastValue) noexcept
{
    // Example: a move from 0.3 to 0.8 crosses 0.5, so the whole arc (20, 20, 220, 96) is
    // repainted. A move from 1.2 to 1.4 repaints only the right zone from x 130.
    if (value < 0.5f && lastValue < 0.5f)
        return { 20, 20, 120, 96 };

    if (value >= 1.1f && lastValue >= 1.1f)
        return { 130, 20, 100, 96 };

    if (value >= 0.5f && value < 1.1f && lastValue >= 0.5f && lastValue < 1.1f)
        return { 70, 20, 110, 96 };

    return { 20, 20, 220, 96 };
}

int COldVuMeter2::ledSourceRow (float state) noexcept
{
    // Exact float comparisons, so 0.5 or 1.0001 draw no LED. The 20-pixel frames are stacked:
    // unlit at y 0, dim at 20, bright at 40.
    if (state == 1.0f)   return 40;
    if (state == 0.0f)   return 20;
    if (state == -1.0f)  return 0;
    return -1;
}

//==============================================================================
void COldVuMeter2::setValues (float needle, float hold, float holdModeOrParameter, float newLedState)
{
    needleValue = clampStoredValue (needle);
    holdValue = clampStoredValue (hold);
    // Recomputed on every call, so the latest third argument alone decides whether the hold needle
    // shows.
    showHold = showsHold (holdModeOrParameter, holdInput);
    // Stored as given, without rounding; ledSourceRow decides at paint time whether it names a
    // frame.
    ledState = newLedState;
}

void COldVuMeter2::repaintDirtyArea()
{
    // Each zone spans the old and the new position, so one repaint both erases and redraws the
    // needle.
    repaintZone (needleZone (needleValue, lastNeedleValue));

    if (showHold)
        repaintZone (needleZone (holdValue, lastHoldValue));

    repaintZone (ledArea());

    // The hold's last value is updated even while hidden, so a newly shown hold needle repaints
    // only from the previous call's value.
    lastNeedleValue = needleValue;
    lastHoldValue = holdValue;
}

void COldVuMeter2::repaintZone (juce::Rectangle<int> zone)
{
    repaint (zone.getX(), zone.getY(), zone.getWidth(), zone.getHeight());
}

//==============================================================================
void COldVuMeter2::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);

    // The narrowed values are written back into the stored fields, so the needles stop at the end
    // of the dial's travel: a stored 2.0 is drawn at 1.5.
    needleValue = clampShownValue (needleValue);
    holdValue = clampShownValue (holdValue);

    // Black is the main needle's colour; the LED image below is drawn without filling its alpha
    // with this brush.
    g.setColour (juce::Colours::black);

    const auto ledRow = ledSourceRow (ledState);

    // The LED is drawn first here, so the needles pass over it.
    if (ledRow >= 0)
    {
        const auto led = ledArea();
        g.drawImage (ledImage, led.getX(), led.getY(), led.getWidth(), led.getHeight(),
                     0, ledRow, 20, 20, false);
    }

    const auto buildNeedle = [this] (juce::Path& path, float value, float innerRadius, float outerRadius)
    {
        const auto angle = needleAngle (value);
        tarn::needleLine (path, needlePoint (pivot, angle, innerRadius), needlePoint (pivot, angle, outerRadius));
    };

    buildNeedle (needlePath, needleValue, needleInnerRadius, needleOuterRadius);
    tarn::strokeNeedle (g, needlePath, 2.4f, strokeOutline);

    // The hold path is built even when hidden, but it is stroked only while showHold is set.
    buildNeedle (holdPath, holdValue, holdInnerRadius, holdOuterRadius);

    if (showHold)
    {
        // The hold needle is stroked after the main one, so it lies on top, in a dark red 2.8
        // pixels wide.
        g.setColour (juce::Colour ((juce::uint8) 220, (juce::uint8) 0, (juce::uint8) 0));
        tarn::strokeNeedle (g, holdPath, 2.8f, strokeOutline);
    }
}

void COldVuMeter2::mouseDown (const juce::MouseEvent&)
{
    clickedHold = true;
    clickedLed = true;
}

//==============================================================================
void tarn::vu::drawDialFrame (juce::Image& picture, const juce::Image& dialStrip, int frame, juce::Point<int> topLeft)
{
    // A null picture has no pixels to draw into, so nothing is drawn.
    if (! picture.isValid())
        return;

    juce::Graphics g (picture);
    // The frames are stacked vertically, so frame 2 starts at source y 244 (2 x 122).
    g.drawImage (dialStrip, topLeft.x, topLeft.y, dialFrameWidth, dialFrameHeight,
                 0, dialFrameHeight * frame, dialFrameWidth, dialFrameHeight, false);
}
