#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Helpers of the editor component tests. The whole program runs under one framework GUI
// initialisation (a message manager, no window): components paint into images and receive
// hand-made mouse events.

namespace tarn::test
{

/** The component painted with its children into a cleared ARGB image of its size. */
juce::Image paintToImage (juce::Component&);

/** Pixels of 'painted' inside 'area' that differ (in any of A, R, G, B) from the pixels of
    'source' at the same offsets from 'sourceOrigin'. */
int countDifferences (const juce::Image& painted, juce::Rectangle<int> area,
                      const juce::Image& source, juce::Point<int> sourceOrigin);

/** Pixels inside 'area' whose alpha is not zero. */
int countVisible (const juce::Image&, juce::Rectangle<int> area);

/** The smallest rectangle that holds every pixel with a non-zero alpha. */
juce::Rectangle<int> visibleBounds (const juce::Image&);

/** Whether two frames of a strip differ (so that a comparison can tell them apart). */
bool framesDiffer (const juce::Image& strip, int frameWidth, int frameHeight, int frameA, int frameB);

/** A mouse event on 'component' at 'position', the button pressed at 'downPosition'. */
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                             juce::ModifierKeys modifiers, juce::Point<float> downPosition);

/** "(x, y, w, h)" for readable failures. */
std::string describe (juce::Rectangle<int>);

/** Every zone described, each followed by a blank. */
std::string describeAll (const std::vector<juce::Rectangle<int>>&);

//==============================================================================
/** A needle meter (either kind) that records the zones it asks to repaint, in order. */
template <typename Meter>
class ZoneRecorder  : public Meter
{
public:
    using Meter::Meter;

    std::vector<juce::Rectangle<int>> zones;

protected:
    void repaintZone (juce::Rectangle<int> zone) override
    {
        zones.push_back (zone);
        Meter::repaintZone (zone);
    }
};

//==============================================================================
/** A dial-like picture (a gradient) to paint a meter over, so that blending shows too. */
juce::Image gradientPicture (int width, int height);

/** Paints into a copy of 'under' with the clip set to the given zones, as a window's repaint
    does. */
juce::Image paintZones (const juce::Image& under, const juce::RectangleList<int>& zones,
                        const std::function<void (juce::Graphics&)>& paint);

/** The largest difference in any colour channel (or alpha) between two paints, within the zones. */
int largestDifference (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& zones);

/** The whole of 'area' as the first set, then one set per list of zones. */
std::vector<juce::RectangleList<int>> zoneSets (juce::Rectangle<int> area,
                                                const std::vector<std::vector<juce::Rectangle<int>>>& lists);

/** Paints a meter in every set of zones and compares it with plain strokes of the same values
    (paintPlainly) and with a repaint of the whole meter (the first set): within two levels each,
    since the renderer loses a level of coverage per cut where it cuts a shape to several zones.
    Counts the comparisons made and those without any difference. */
template <typename Meter, typename PaintPlainly>
void comparePaintWithPlainStrokes (Meter& meter, const juce::Image& under,
                                   const std::vector<juce::RectangleList<int>>& sets,
                                   PaintPlainly&& paintPlainly, int& compared, int& exact)
{
    const auto whole = paintZones (under, sets.front(), [&] (juce::Graphics& g) { meter.paint (g); });

    for (const auto& zones : sets)
    {
        SCOPED_TRACE ("needle " + std::to_string (meter.needleValue) + " hold " + std::to_string (meter.holdValue)
                      + " zones " + zones.getBounds().toString().toStdString());

        const auto painted = paintZones (under, zones, [&] (juce::Graphics& g) { meter.paint (g); });
        const auto expected = paintZones (under, zones, [&] (juce::Graphics& g) { paintPlainly (meter, g); });

        const int difference = largestDifference (painted, expected, zones);
        ASSERT_LE (difference, 2);
        ASSERT_LE (largestDifference (painted, whole, zones), 2);
        exact += difference == 0 ? 1 : 0;

        ++compared;
    }
}

/** An angle in radians, in degrees. */
inline double degrees (double radians)    { return radians * 180.0 / juce::MathConstants<double>::pi; }

/** Pixels of a painted meter, outside one zone (its lamp), whose colour matches. */
int countMatchingOutside (const juce::Image& painted, juce::Rectangle<int> outside, bool (*matches) (juce::Colour));

/** The pixel under the point at 'radius' along the needle of a meter of this kind that shows
    'value', turning about 'pivot'. */
template <typename Meter>
juce::Colour pixelOnNeedle (const juce::Image& painted, juce::Point<float> pivot, float value, float radius)
{
    const auto p = Meter::needlePoint (pivot, Meter::needleAngle (value), radius);
    return painted.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

} // namespace tarn::test
