/*
 * Draws one PPM needle pair with its over LED and limits repaints to the parts of the dial a
 * needle crossed. setValues clamps and stores the values. repaintDirtyArea compares them with the
 * values of its previous call to choose the zones, then keeps them as the new baseline. paint
 * turns each value into an angle and strokes a line between two radii from the pivot. The last
 * values are state shared by these calls, so each tick must call setValues before
 * repaintDirtyArea.
 */
#include "PpmNeedleMeter.h"
#include <shared/measurement/NeedleLaws.h>

#include <shared/display/EmbeddedImages.h>
#include <shared/display/NeedleStroke.h>
#include <shared/measurement/NumberText.h>
#include <cmath>

namespace tarn::ppm
{

COldVuMeter2::COldVuMeter2 (const juce::Point<float>& pivotPoint,
                            float needleInner, float needleOuter,
                            float holdInner, float holdOuter)
    : ledImage (loadEmbeddedImage ("ppmOverLedImage")),
      needleInnerRadius (needleInner), needleOuterRadius (needleOuter),
      holdInnerRadius (holdInner), holdOuterRadius (holdOuter),
      pivot (pivotPoint)
{
}

COldVuMeter2::~COldVuMeter2() = default;

//==============================================================================
float COldVuMeter2::clampStoredValue (float value) noexcept
{
    if (value < lowestValue)   return lowestValue;
    if (value > highestValue)  return highestValue;
    // NaN fails both comparisons above and only here falls to the lowest value; for example 0.1
    // gives 0.16 and 40 gives 32.
    if (std::isnan (value))    return lowestValue;
    return value;
}

double COldVuMeter2::needleAngle (float value) noexcept
{
    return needleLaw::ppmAngle ((double) value);
}

juce::Point<double> COldVuMeter2::needlePoint (juce::Point<float> centre, double angle, float radius) noexcept
{
    const auto p = tarn::needleLaw::needlePoint ((double) centre.x, (double) centre.y, angle, (double) radius);
    return { p.x, p.y };
}

juce::Rectangle<int> COldVuMeter2::needleZone (float value, float lastValue, int rightWidth) noexcept
{
    // Example: a move from 0.3 to 0.8 crosses a band boundary, so none of the first three tests
    // holds and the whole arc (18, 28, 217, 87) is repainted. A move from 1.2 to 2.0 repaints only
    // the right zone from x 120.
    if (value < 0.5f && lastValue < 0.5f)
        return { 20, 28, 120, 87 };

    if (value >= 1.1f && lastValue >= 1.1f)
        return { 120, 28, rightWidth, 87 };

    if (value >= 0.5f && value < 1.1f && lastValue >= 0.5f && lastValue < 1.1f)
        return { 70, 28, 110, 87 };

    return { 18, 28, 217, 87 };
}

int COldVuMeter2::ledSourceRow (int state) noexcept
{
    // The strip's 20-pixel frames are stacked vertically, so the row is a frame's top edge: state
    // 1 selects the third frame, at y 40.
    switch (state)
    {
        case 1:   return 40;
        case 0:   return 20;
        case -1:  return 0;
        default:  return -1;
    }
}

//==============================================================================
void COldVuMeter2::setValues (float needle, float led, float hold)
{
    // Cut toward zero: 1.7 gives 1 (over), 0.9 and -0.5 give 0 (latched), and -1.2 gives -1.
    ledState = truncToInt ((double) led);
    needleValue = clampStoredValue (needle);
    holdValue = clampStoredValue (hold);
}

void COldVuMeter2::repaintDirtyArea()
{
    // The zone spans both the old and the new position, so one repaint erases the old needle and
    // draws the new one.
    repaintZone (needleZone (needleValue, lastNeedleValue, 110));
    repaintZone (ledArea());

    // While hidden, the hold needle asks for no repaint, but its last value is still updated
    // below. Once it is shown again, its zone starts from the previous call's value.
    if (showHold)
        repaintZone (needleZone (holdValue, lastHoldValue, 115));

    lastNeedleValue = needleValue;
    lastHoldValue = holdValue;
}

void COldVuMeter2::repaintZone (juce::Rectangle<int> zone)
{
    // Virtual, so a subclass can take over every request that repaintDirtyArea makes.
    repaint (zone.getX(), zone.getY(), zone.getWidth(), zone.getHeight());
}

//==============================================================================
void COldVuMeter2::paint (juce::Graphics& g)
{
    const auto buildNeedle = [this] (juce::Path& path, float value, float innerRadius, float outerRadius)
    {
        const auto angle = needleAngle (value);
        tarn::needleLine (path, needlePoint (pivot, angle, innerRadius), needlePoint (pivot, angle, outerRadius));
    };

    // Both paths are rebuilt from the current values on every paint, even while the hold needle is
    // hidden.
    buildNeedle (needlePath, needleValue, needleInnerRadius, needleOuterRadius);
    buildNeedle (holdPath, holdValue, holdInnerRadius, holdOuterRadius);

    g.setColour (needleColour());
    // The hold needle is stroked after the main one, so it lies on top where the two cross.
    strokeNeedle (g, needlePath, 2.4f, strokeOutline);

    if (showHold)
    {
        g.setColour (holdColour());
        strokeNeedle (g, holdPath, 2.8f, strokeOutline);
    }

    // The LED goes last, over the needles.
    const auto ledRow = ledSourceRow (ledState);

    if (ledRow >= 0)
    {
        const auto led = ledArea();
        // The 20 x 20 source frame fills the 20 x 20 LED area, so it is drawn unscaled.
        g.drawImage (ledImage, led.getX(), led.getY(), led.getWidth(), led.getHeight(), 0, ledRow, 20, 20, false);
    }
}

void COldVuMeter2::mouseDown (const juce::MouseEvent&)
{
    // Both flags are raised together; the editor clears each one separately.
    clickedHold = true;
    clickedLed = true;
}

} // namespace tarn::ppm
