#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** One needle of a VU dial: the black main needle, a red hold needle and a three-state over LED.

    The dial itself belongs to the panel's background; the meter lies over it without being
    opaque. Values are linear meter readings with 1.0 at the dial's 0 mark. The editor's timer
    calls setValues() and then repaintDirtyArea() on every tick; a click anywhere on the meter,
    with any button, raises clickedHold and clickedLed, which the editor consumes.

    Coordinates are the meter's own pixels (origin at its top left corner, y downwards); angles
    are counted anticlockwise from the positive x axis.

    The PPMs' needle meter has the same class name in its own namespace, tarn::ppm::COldVuMeter2
    (shared/display/PpmNeedleMeter.h); no library links both.
*/
class COldVuMeter2  : public juce::Component
{
public:
    /** What the third argument of setValues() is. The stereo VU editor passes the hold mode
        (0 Off, 1 Infinity, 2 On); the mono VU editor passes the raw Hold parameter (0 to 1). */
    enum class HoldInput
    {
        holdMode,
        holdParameter
    };

    /** Stores the pivot and the radii between which the main and the hold needle run, and decodes
        the LED strip (vuOverLedImage: three 20 x 20 frames, unlit, dim, bright). */
    COldVuMeter2 (const juce::Point<float>& pivot,
                  float needleInnerRadius, float needleOuterRadius,
                  float holdInnerRadius, float holdOuterRadius,
                  HoldInput holdInput = HoldInput::holdMode);

    ~COldVuMeter2() override;

    //==============================================================================
    /** Stores the needle and hold values clamped to -0.05 .. 3 (not a number gives -0.05), shows
        the hold needle in Infinity and On, and stores the LED state unchanged (-1 off, 0 latched,
        1 over; anything else draws no LED). */
    void setValues (float needle, float hold, float holdModeOrParameter, float newLedState);

    /** Asks for repaints of the zones the needles have swept since the last call (the hold
        needle's only while it is shown) and of the LED, then remembers the current values. */
    void repaintDirtyArea();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    //==============================================================================
    /** The value rule of setValues(): at or below -0.05 (or not a number) -0.05, above 3 3. */
    static float clampStoredValue (float value) noexcept;

    /** The value rule of paint(): at or below -0.05 -0.05, above 1.5 1.5. */
    static float clampShownValue (float value) noexcept;

    /** Whether setValues() shows the hold needle: a hold mode of 1 or more; a hold parameter v
        with int (2v + 0.5) >= 1 (2v in single precision, the sum in double). */
    static bool showsHold (float holdModeOrParameter, HoldInput) noexcept;

    /** The VU angle law, in radians: 136.5 degrees minus 91 degrees times g, with
        g = (v / 1.44) ^ 1.2 for v > 0, else v / 1.44. */
    static double needleAngle (float value) noexcept;

    /** The point at distance 'radius' along a needle at 'angle' from the pivot, whose pixel
        centre is half a pixel right of and below it. */
    static juce::Point<double> needlePoint (juce::Point<float> pivot, double angle, float radius) noexcept;

    /** The zone a needle sweeps from lastValue to value: left (20, 20, 120, 96) when both lie
        below 0.5, right (130, 20, 100, 96) when both are at least 1.1, middle (70, 20, 110, 96)
        when both lie from 0.5 to below 1.1, else the whole arc (20, 20, 220, 96). */
    static juce::Rectangle<int> needleZone (float value, float lastValue) noexcept;

    /** Where the LED is drawn and repainted: (181, 90, 20, 20). */
    static juce::Rectangle<int> ledArea() noexcept                  { return { 181, 90, 20, 20 }; }

    /** The LED strip row a state selects: 40 for 1, 20 for 0, 0 for -1 (exactly), else -1 for
        no LED. */
    static int ledSourceRow (float state) noexcept;

    //==============================================================================
    bool showHold = false;          // the hold needle is drawn and its zone repainted
    bool clickedHold = false;       // set by a click; the editor clears it and restarts the hold
    bool clickedLed = false;        // set by a click; the editor clears it and releases the LEDs
    juce::Image ledImage;
    float ledState = 0.0f;          // set by every setValues() before the first paint
    float needleInnerRadius, needleOuterRadius;
    float holdInnerRadius, holdOuterRadius;
    juce::Point<float> pivot;
    float needleValue = 0.05f;
    float holdValue = 0.05f;
    float lastNeedleValue = 0.05f;  // as of the last repaintDirtyArea()
    float lastHoldValue = 0.05f;
    juce::Path needlePath;          // rebuilt by every paint(), its storage reused
    juce::Path holdPath;

protected:
    /** Every repaint that repaintDirtyArea() asks for goes through here. */
    virtual void repaintZone (juce::Rectangle<int> zone);

private:
    const HoldInput holdInput;
    juce::Path strokeOutline;       // the stroked needle, its storage reused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (COldVuMeter2)
};

//==============================================================================
namespace tarn::vu
{
    /** The size of one dial frame of the backlight strip (five frames stacked vertically, from
        deep to pale). */
    constexpr int dialFrameWidth = 250, dialFrameHeight = 122;

    /** Draws frame 'frame' of the dial strip into the picture itself, with its top left corner at
        the given point, unscaled and without filling the alpha channel. Every frame is opaque, so
        it covers the frame drawn there before. A null picture is left alone. */
    void drawDialFrame (juce::Image& picture, const juce::Image& dialStrip, int frame, juce::Point<int> topLeft);
}
