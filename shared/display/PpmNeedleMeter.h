#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn::ppm
{

//==============================================================================
/** One needle of a PPM dial: a light main needle on the black dial, a red hold needle and a
    three-state over LED drawn over both. The scale is logarithmic, 3.75 degrees per decibel.

    Two classes are named COldVuMeter2: the VU meters' one is the global ::COldVuMeter2 of
    shared/display/VuNeedleMeter.h (library meter_vu_ui), this PPM one is tarn::ppm::COldVuMeter2 (library
    meter_ppm_ui); each plug-in links only the library of its own family.

    The dial belongs to the panel's background; the meter lies over it without being opaque. Values
    are linear, 1.0 at the reference level. The PPM editors set showHold themselves, then call
    setValues() (needle, lamp, hold: another order than the VU meter's) and repaintDirtyArea() on
    every tick that gets the processor's lock. A click anywhere on the meter, with any button,
    raises clickedHold and clickedLed, which the editor consumes.

    Coordinates are the meter's own pixels (origin at its top left corner, y downwards); angles are
    counted anticlockwise from the positive x axis.
*/
class COldVuMeter2  : public juce::Component
{
public:
    /** Stores the pivot and the radii between which the main and the hold needle run, and decodes
        the LED strip (ppmOverLedImage: three 20 x 20 frames, unlit, dim, bright). */
    COldVuMeter2 (const juce::Point<float>& pivot,
                  float needleInnerRadius, float needleOuterRadius,
                  float holdInnerRadius, float holdOuterRadius);

    ~COldVuMeter2() override;

    //==============================================================================
    /** Stores the needle and hold values clamped to 0.16 .. 32 (not a number gives 0.16) and the
        lamp state cut toward zero (-1 off, 0 latched, 1 over; anything else draws no LED).
        showHold is left alone. */
    void setValues (float needle, float led, float hold);

    /** Asks for repaints of the zone the main needle has swept since the last call, of the LED
        and, while it is shown, of the zone the hold needle has swept; then remembers the values. */
    void repaintDirtyArea();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    //==============================================================================
    static constexpr float lowestValue = 0.16f, highestValue = 32.0f;

    /** The value rule of setValues(): below 0.16 (or not a number) 0.16, above 32 32. */
    static float clampStoredValue (float value) noexcept;

    /** The PPM angle law, in radians: pi - 20 log10 (16 v) x pi / 48, limited to pi/6 .. 5pi/6
        (a value that gives no angle stands at the lower stop). */
    static double needleAngle (float value) noexcept;

    /** The point at distance 'radius' along a needle at 'angle' from the pivot, whose pixel
        centre is half a pixel right of and below it. */
    static juce::Point<double> needlePoint (juce::Point<float> pivot, double angle, float radius) noexcept;

    /** The zone a needle sweeps from lastValue to value, at y 28 and 87 high: x 20 width 120 when
        both lie below 0.5, x 120 width 'rightWidth' when both are at least 1.1, x 70 width 110
        when both lie from 0.5 to below 1.1, else x 18 width 217. The main needle's right zone
        is 110 wide, the hold needle's 115. */
    static juce::Rectangle<int> needleZone (float value, float lastValue, int rightWidth) noexcept;

    /** Where the LED is drawn and repainted: (210, 14, 20, 20). */
    static juce::Rectangle<int> ledArea() noexcept                  { return { 210, 14, 20, 20 }; }

    /** The LED strip row a state selects: 40 for 1, 20 for 0, 0 for -1, else -1 for no LED. */
    static int ledSourceRow (int state) noexcept;

    /** The colours of the two needles. */
    static juce::Colour needleColour() noexcept                     { return juce::Colour ((juce::uint8) 229, (juce::uint8) 218, (juce::uint8) 202); }
    static juce::Colour holdColour() noexcept                       { return juce::Colours::red; }

    //==============================================================================
    int ledState = -1;              // -1 off, 0 latched, 1 over
    bool showHold = false;          // written by the editor: the hold needle is drawn and repainted
    bool clickedHold = false;       // set by a click; the editor clears it and restarts the holds
    bool clickedLed = false;        // set by a click; the editor clears it and releases the lamps
    float needleValue = 0.19f;
    float holdValue = 0.19f;
    float lastNeedleValue = 0.19f;  // as of the last repaintDirtyArea()
    float lastHoldValue = 0.19f;
    juce::Image ledImage;
    float needleInnerRadius, needleOuterRadius;
    float holdInnerRadius, holdOuterRadius;
    juce::Point<float> pivot;
    juce::Path needlePath;          // rebuilt by every paint(), its storage reused
    juce::Path holdPath;

protected:
    /** Every repaint that repaintDirtyArea() asks for goes through here. */
    virtual void repaintZone (juce::Rectangle<int> zone);

private:
    juce::Path strokeOutline;       // the stroked needle, its storage reused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (COldVuMeter2)
};

} // namespace tarn::ppm
