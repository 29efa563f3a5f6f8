/*
 * Checks the VU needle meter against fixed numbers and pictures: how setValues clamps and stores
 * its four inputs, the angle law and the needle geometry, which rectangles repaintDirtyArea asks
 * for, and the pixels paint leaves. RecordingMeter builds the meter with the front panel's
 * geometry and keeps every zone it asks to repaint in its zones list, so a test can call setValues
 * and then repaintDirtyArea and compare that list. Paint tests render the meter with paintToImage
 * and sample pixels along a needle through pixelOnNeedle. Each painted zone is also compared with
 * a plain stroked reference, and the last test covers opaque loading of the embedded pictures.
 */
#include "EditorTestSupport.h"

#include <shared/display/EmbeddedImages.h>
#include <shared/display/VuNeedleMeter.h>
#include <cmath>
#include <limits>
#include <vector>

using tarn::test::countDifferences;
using tarn::test::countVisible;
using tarn::test::degrees;
using tarn::test::describe;
using tarn::test::describeAll;
using tarn::test::largestDifference;
using tarn::test::paintZones;
using tarn::test::paintToImage;

namespace
{

// Non-finite inputs for the clamp: NaN and minus infinity end at the scale's low end of -0.05, and
// plus infinity ends at its top of 3.0.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Each zone covers one part of the arc. Both values below 0.5 use leftZone (x 20 to 140), both in
// [0.5, 1.1) use middleZone (x 70 to 180), and both at 1.1 or above use rightZone (x 130 to 230).
// A sweep across a boundary uses wholeArc.
const juce::Rectangle<int> leftZone   { 20, 20, 120, 96 };
const juce::Rectangle<int> middleZone { 70, 20, 110, 96 };
const juce::Rectangle<int> rightZone  { 130, 20, 100, 96 };
const juce::Rectangle<int> wholeArc   { 20, 20, 220, 96 };
// One 20 x 20 frame of the LED strip, drawn at (181, 90).
const juce::Rectangle<int> ledZone    { 181, 90, 20, 20 };

// The meter of the VU front panels: pivot (128, 155), needle radii 3 and 134, hold radii 121 and
// 134, 250 x 116 pixels; it records the repaints it asks for.
class RecordingMeter  : public tarn::test::ZoneRecorder<COldVuMeter2>
{
public:
    // holdMode reads the third setValues argument as the stereo hold mode; holdParameter reads it
    // as the mono meter's raw Hold parameter.
    explicit RecordingMeter (HoldInput input = HoldInput::holdMode)
        : ZoneRecorder (juce::Point<float> (128.0f, 155.0f), 3.0f, 134.0f, 121.0f, 134.0f, input)
    {
        // The size matches the 250 x 116 area that the plain-stroke comparison splits into zones.
        setSize (250, 116);
    }
};

// Alpha above 200 keeps only pixels the stroke covers almost fully, so edge pixels and pixels
// blended over a background do not count.
bool isNeedleBlack (juce::Colour c)   { return c.getAlpha() > 200 && c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60; }
// The reference hold colour (220, 0, 0) in paintPlainly passes this test. A dark needle pixel
// never does.
bool isHoldRed (juce::Colour c)       { return c.getAlpha() > 200 && c.getRed() > 150 && c.getGreen() < 60 && c.getBlue() < 60; }

// Pixels of the painted meter, outside the LED, that are the hold needle's red.
int countRedOutsideLed (const juce::Image& painted)
{
    // Pixels inside ledZone are skipped so that red in the LED picture is not counted as the hold
    // needle.
    return tarn::test::countMatchingOutside (painted, ledZone, isHoldRed);
}

// The pixel under the point at 'radius' along a needle showing 'value'.
juce::Colour pixelOnNeedle (const juce::Image& painted, float value, float radius)
{
    // The pivot must be the same one RecordingMeter passes, or the samples would miss the painted
    // needles.
    return tarn::test::pixelOnNeedle<COldVuMeter2> (painted, { 128.0f, 155.0f }, value, radius);
}

} // namespace

//==============================================================================
TEST (VuNeedleMeter, ConstructionKeepsTheGeometryAndDecodesTheLed)
{
    RecordingMeter meter;

    EXPECT_EQ (meter.pivot, juce::Point<float> (128.0f, 155.0f));
    EXPECT_EQ (meter.needleInnerRadius, 3.0f);
    EXPECT_EQ (meter.needleOuterRadius, 134.0f);
    EXPECT_EQ (meter.holdInnerRadius, 121.0f);
    EXPECT_EQ (meter.holdOuterRadius, 134.0f);
    EXPECT_FALSE (meter.showHold);
    EXPECT_FALSE (meter.clickedHold);
    EXPECT_FALSE (meter.clickedLed);
    // The meter is not opaque because it only adds needles and the LED over whatever lies beneath
    // it.
    EXPECT_FALSE (meter.isOpaque());

    // The LED picture is decoded at construction as a strip of three 20 x 20 frames, one above the
    // other, which gives 20 x 60.
    ASSERT_TRUE (meter.ledImage.isValid());
    EXPECT_EQ (meter.ledImage.getWidth(), 20);
    EXPECT_EQ (meter.ledImage.getHeight(), 60);
}

TEST (VuNeedleMeter, SetValuesClampsBothValues)
{
    // Each pair is an input and the value expected back. The stored range is [-0.05, 3.0], and
    // values inside it, such as -0.0499 or 2.9, are kept bit for bit.
    const std::vector<std::pair<float, float>> cases {
        { -1.0f, -0.05f }, { -0.05f, -0.05f }, { -0.0499f, -0.0499f }, { 0.0f, 0.0f }, { 0.2f, 0.2f },
        { 1.5f, 1.5f }, { 2.9f, 2.9f }, { 3.0f, 3.0f }, { 3.0001f, 3.0f }, { 5.0f, 3.0f },
        { notANumber, -0.05f }, { inf, 3.0f }, { -inf, -0.05f },
    };

    for (const auto& [given, stored] : cases)
    {
        SCOPED_TRACE ("given " + std::to_string (given));

        RecordingMeter meter;
        // Both calls use one meter: the first checks the needle slot with hold at 0.5, and the
        // second checks the hold slot while putting the needle back to 0.5.
        meter.setValues (given, 0.5f, 0.0f, 0.0f);
        EXPECT_EQ (meter.needleValue, stored);
        EXPECT_EQ (meter.holdValue, 0.5f);

        meter.setValues (0.5f, given, 0.0f, 0.0f);
        EXPECT_EQ (meter.needleValue, 0.5f);
        EXPECT_EQ (meter.holdValue, stored);
    }
}

TEST (VuNeedleMeter, SetValuesShowsTheHoldNeedleInInfinityAndOn)
{
    // The stereo meter is given the hold mode (0 Off, 1 Infinity, 2 On).
    for (const auto& [mode, shown] : std::vector<std::pair<float, bool>> {
             { 0.0f, false }, { 0.999f, false }, { 1.0f, true }, { 2.0f, true }, { -1.0f, false } })
    {
        // The hold needle is shown from mode 1 upward. A mode of 0.999 or a negative mode keeps it
        // hidden.
        RecordingMeter meter;
        meter.setValues (0.2f, 0.3f, mode, -1.0f);
        EXPECT_EQ (meter.showHold, shown) << "hold mode " << mode;
    }

    // The mono meter is given the raw Hold parameter (0 Off, 0.5 Infinity, 1 On).
    for (const auto& [parameter, shown] : std::vector<std::pair<float, bool>> {
             { 0.0f, false }, { 0.24f, false }, { 0.2499999f, false }, { 0.2499999851f, false }, { 0.25f, true },
             { 0.5f, true }, { 1.0f, true }, { -0.5f, false } })
    {
        // With the raw parameter, the hold needle shows from 0.25 upward, halfway between Off and
        // Infinity.
        RecordingMeter meter (COldVuMeter2::HoldInput::holdParameter);
        meter.setValues (0.2f, 0.3f, parameter, -1.0f);
        EXPECT_EQ (meter.showHold, shown) << "hold parameter " << parameter;
    }
}

TEST (VuNeedleMeter, SetValuesStoresTheLedStateUnchanged)
{
    for (const auto state : { -1.0f, 0.0f, 1.0f, 0.5f, 7.25f, -3.0f })
    {
        RecordingMeter meter;
        // setValues keeps the LED state as given, with no rounding or clamping, even for 0.5 or
        // 7.25. Only paint decides whether it picks a frame.
        meter.setValues (0.0f, 0.0f, 0.0f, state);
        EXPECT_EQ (meter.ledState, state);
    }
}

//==============================================================================
TEST (VuNeedleMeter, AngleLaw)
{
    struct Case { float value; double degrees, tolerance; };
    // 0 points at 136.5 degrees and 1.44 at 45.5, so 91 degrees span that range. Between them the
    // law is not linear: 1.0 gives 77.75, not the 73.3 a straight line would give. The tabulated
    // points carry two decimals, hence a tolerance of 0.005.
    const std::vector<Case> cases {
        { 0.0f, 136.5, 1.0e-9 },
        { 1.44f, 45.5, 1.0e-5 },
        { 1.0f, 77.75, 0.005 },
        { -0.05f, 139.66, 0.005 },
        { 1.5f, 40.93, 0.005 },
        { -0.72f, 182.0, 1.0e-5 },      // below 0 the law is linear: 91 degrees per 1.44
    };

    for (const auto& c : cases)
        EXPECT_NEAR (degrees (COldVuMeter2::needleAngle (c.value)), c.degrees, c.tolerance) << "value " << c.value;
}

TEST (VuNeedleMeter, NeedleTips)
{
    struct Case { float value; double x, y; };
    // Traced for 1.0: the angle is 77.75 degrees, x = 128.5 + 134 cos 77.75 = 156.93 and y = 155.5
    // - 134 sin 77.75 = 24.55. Angles turn counterclockwise from the positive x axis, and y falls
    // as the tip rises.
    const std::vector<Case> cases {
        { 1.0f, 156.93, 24.55 },
        { 0.0f, 31.30, 63.26 },
    };

    for (const auto& c : cases)
    {
        const auto tip = COldVuMeter2::needlePoint ({ 128.0f, 155.0f }, COldVuMeter2::needleAngle (c.value), 134.0f);
        EXPECT_NEAR (tip.x, c.x, 0.005) << "value " << c.value;
        EXPECT_NEAR (tip.y, c.y, 0.005) << "value " << c.value;
    }

    // Radius 0 is the centre of the pivot pixel.
    const auto centre = COldVuMeter2::needlePoint ({ 128.0f, 155.0f }, 1.0, 0.0f);
    EXPECT_EQ (centre, juce::Point<double> (128.5, 155.5));
}

TEST (VuNeedleMeter, ZoneChoice)
{
    struct Case { float value, last; juce::Rectangle<int> zone; };
    // The boundaries are exact: 0.4999 with 0.5 crosses from the left zone to the middle zone and
    // so takes wholeArc, and likewise 1.0999 with 1.1. The order of the two arguments does not
    // change the result.
    const std::vector<Case> cases {
        { 0.4f, 0.3f, leftZone },   { 0.3f, 0.4f, leftZone },   { -0.05f, 0.4999f, leftZone },
        { 0.9f, 0.6f, middleZone }, { 0.5f, 0.5f, middleZone }, { 1.0999f, 0.5f, middleZone },
        { 1.4f, 1.2f, rightZone },  { 1.1f, 1.1f, rightZone },  { 3.0f, 1.5f, rightZone },
        { 1.2f, 0.9f, wholeArc },   { 0.6f, 0.4f, wholeArc },   { 0.3f, 1.2f, wholeArc },
        { 0.5f, 0.4999f, wholeArc }, { 1.1f, 1.0999f, wholeArc },
    };

    for (const auto& c : cases)
        EXPECT_EQ (COldVuMeter2::needleZone (c.value, c.last), c.zone)
            << "from " << c.last << " to " << c.value << ": " << describe (COldVuMeter2::needleZone (c.value, c.last));
}

TEST (VuNeedleMeter, RepaintDirtyAreaAsksForTheSweptZonesAndTheLed)
{
    struct Case { float fromNeedle, toNeedle, fromHold, toHold, holdMode; std::vector<juce::Rectangle<int>> zones; };
    // The expected list is in request order: the main needle's zone, then the hold needle's zone
    // when it is shown, then always the LED.
    const std::vector<Case> cases {
        // Hold needle hidden: the needle zone and the LED, nothing for the hold needle.
        { 0.3f, 0.4f, 0.3f, 1.4f, 0.0f, { leftZone, ledZone } },
        { 0.6f, 0.9f, 0.0f, 0.0f, 0.0f, { middleZone, ledZone } },
        { 1.2f, 1.4f, 0.0f, 0.0f, 0.0f, { rightZone, ledZone } },
        { 0.9f, 1.2f, 0.0f, 0.0f, 0.0f, { wholeArc, ledZone } },
        { 0.4f, 0.6f, 0.0f, 0.0f, 0.0f, { wholeArc, ledZone } },
        { 1.2f, 0.3f, 0.0f, 0.0f, 0.0f, { wholeArc, ledZone } },
        { 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, { middleZone, ledZone } },
        // Hold needle shown (Infinity or On): its own zone between the two.
        { 0.3f, 0.4f, 1.2f, 1.4f, 1.0f, { leftZone, rightZone, ledZone } },
        { 0.6f, 0.9f, 0.4f, 0.6f, 2.0f, { middleZone, wholeArc, ledZone } },
        { 1.2f, 0.3f, 0.3f, 0.3f, 2.0f, { wholeArc, leftZone, ledZone } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("needle " + std::to_string (c.fromNeedle) + " -> " + std::to_string (c.toNeedle)
                      + ", hold " + std::to_string (c.fromHold) + " -> " + std::to_string (c.toHold)
                      + ", mode " + std::to_string (c.holdMode));

        RecordingMeter meter;
        // The first repaint makes the from-values the remembered ones. Clearing zones leaves only
        // what the move to the to-values asks for.
        meter.setValues (c.fromNeedle, c.fromHold, c.holdMode, 0.0f);
        meter.repaintDirtyArea();
        meter.zones.clear();

        meter.setValues (c.toNeedle, c.toHold, c.holdMode, 0.0f);
        meter.repaintDirtyArea();

        EXPECT_EQ (meter.zones, c.zones) << describeAll (meter.zones);
        EXPECT_EQ (meter.lastNeedleValue, c.toNeedle);
        EXPECT_EQ (meter.lastHoldValue, c.toHold);     // remembered also while the hold needle is hidden
    }
}

TEST (VuNeedleMeter, FirstRepaintSweepsFromTheInitialValue)
{
    // Before the first repaintDirtyArea the meter remembers 0.05 for both needles.
    RecordingMeter meter;
    // Both needles start from the remembered 0.05. The needle's sweep from 0.05 to 1.2 crosses
    // both boundaries, giving wholeArc, while the hold needle's sweep to 0.45 stays below 0.5,
    // giving leftZone.
    meter.setValues (1.2f, 0.45f, 1.0f, 0.0f);
    meter.repaintDirtyArea();

    EXPECT_EQ (meter.zones, (std::vector<juce::Rectangle<int>> { wholeArc, leftZone, ledZone })) << describeAll (meter.zones);
}

//==============================================================================
TEST (VuNeedleMeter, PaintDrawsTheLedFrameOfItsState)
{
    const auto strip = tarn::loadEmbeddedImage ("vuOverLedImage");
    ASSERT_TRUE (strip.isValid());
    // The frames must differ pairwise, or a match against one row would not show which frame was
    // drawn.
    ASSERT_TRUE (tarn::test::framesDiffer (strip, 20, 20, 0, 1));
    ASSERT_TRUE (tarn::test::framesDiffer (strip, 20, 20, 1, 2));

    struct Case { float state; int sourceRow; };
    // States -1, 0 and 1 pick the frame at row 20 x (state + 1). Any other value, even 0.999,
    // draws no frame.
    const std::vector<Case> cases {
        { 1.0f, 40 }, { 0.0f, 20 }, { -1.0f, 0 },
        { 0.5f, -1 }, { 2.0f, -1 }, { -0.5f, -1 }, { 0.999f, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("LED state " + std::to_string (c.state));

        RecordingMeter meter;
        meter.setValues (0.0f, 0.0f, 0.0f, c.state);
        // paintToImage renders only the meter, so a missing frame leaves the LED zone fully
        // transparent.
        const auto painted = paintToImage (meter);

        if (c.sourceRow < 0)
            EXPECT_EQ (countVisible (painted, ledZone), 0);
        else
            EXPECT_EQ (countDifferences (painted, ledZone, strip, { 0, c.sourceRow }), 0);
    }
}

TEST (VuNeedleMeter, PaintAfterOpeningShowsTheNeedleAtZeroAndTheDimLed)
{
    RecordingMeter meter;
    meter.setValues (0.0f, 0.0f, 0.0f, 0.0f);
    const auto painted = paintToImage (meter);

    // The radii stay inside the needle's span of 3 to 134, and 133 checks that the stroke reaches
    // almost to the outer end.
    for (const auto radius : { 60.0f, 90.0f, 120.0f, 133.0f })
        EXPECT_TRUE (isNeedleBlack (pixelOnNeedle (painted, 0.0f, radius))) << "radius " << radius;

    // Five degrees to either side there is nothing.
    for (const auto radius : { 90.0f, 120.0f })
    {
        const auto angle = COldVuMeter2::needleAngle (0.0f);

        for (const auto offset : { -0.09, 0.09 })
        {
            const auto p = COldVuMeter2::needlePoint ({ 128.0f, 155.0f }, angle + offset, radius);
            // The cast truncates to the pixel that holds the point, as pixelOnNeedle does.
            EXPECT_EQ (painted.getPixelAt ((int) p.x, (int) p.y).getAlpha(), 0) << "radius " << radius;
        }
    }

    // Nothing beyond the needle's outer end.
    EXPECT_EQ (pixelOnNeedle (painted, 0.0f, 138.0f).getAlpha(), 0);

    EXPECT_EQ (countRedOutsideLed (painted), 0);
    // State 0 selects the middle frame, row 20 of the strip.
    EXPECT_EQ (countDifferences (painted, ledZone, meter.ledImage, { 0, 20 }), 0);
}

TEST (VuNeedleMeter, PaintClampsToTheScaleEndAndShowsTheHoldNeedle)
{
    RecordingMeter meter;
    meter.setValues (5.0f, 5.0f, 2.0f, 1.0f);
    // setValues still allows up to 3.0. The lower 1.5 limit belongs to paint alone.
    ASSERT_EQ (meter.needleValue, 3.0f);

    const auto painted = paintToImage (meter);

    // paint clamps the stored values themselves to 1.5, where the needles stand at 40.93 degrees.
    EXPECT_EQ (meter.needleValue, 1.5f);
    EXPECT_EQ (meter.holdValue, 1.5f);

    // These radii stay below 121, where the hold needle begins, so only the black needle is
    // sampled.
    for (const auto radius : { 75.0f, 100.0f, 115.0f })
        EXPECT_TRUE (isNeedleBlack (pixelOnNeedle (painted, 1.5f, radius))) << "radius " << radius;

    // The red hold needle covers the main needle's outer end.
    for (const auto radius : { 123.0f, 128.0f, 132.0f })
        EXPECT_TRUE (isHoldRed (pixelOnNeedle (painted, 1.5f, radius))) << "radius " << radius;

    // At this angle the needle crosses the LED, over the bright frame; the LED's top left corner
    // lies clear of it.
    const auto onLed = COldVuMeter2::needlePoint ({ 128.0f, 155.0f }, COldVuMeter2::needleAngle (1.5f), 83.0f);
    ASSERT_TRUE (ledZone.contains ((int) onLed.x, (int) onLed.y));
    EXPECT_TRUE (isNeedleBlack (painted.getPixelAt ((int) onLed.x, (int) onLed.y)));
    // Only the 8 x 8 top-left corner is compared with the bright frame, since the needle covers
    // part of the rest.
    EXPECT_EQ (countDifferences (painted, { 181, 90, 8, 8 }, meter.ledImage, { 0, 40 }), 0);
}

TEST (VuNeedleMeter, HoldNeedleOnlyWhenShown)
{
    for (const auto& [mode, shown] : std::vector<std::pair<float, bool>> { { 0.0f, false }, { 1.0f, true }, { 2.0f, true } })
    {
        SCOPED_TRACE ("hold mode " + std::to_string (mode));

        RecordingMeter meter;
        meter.setValues (0.2f, 0.9f, mode, -1.0f);
        const auto painted = paintToImage (meter);

        EXPECT_EQ (countRedOutsideLed (painted) > 0, shown);

        if (shown)
        {
            EXPECT_TRUE (isHoldRed (pixelOnNeedle (painted, 0.9f, 127.0f)));
            // Radius 110 lies inside the main needle's span but on the hold needle's angle, away
            // from the black needle at 0.2. Only a hold stroke running from the pivot could cover
            // it.
            EXPECT_EQ (pixelOnNeedle (painted, 0.9f, 110.0f).getAlpha(), 0);    // a tip only, 121 to 134
        }

        EXPECT_TRUE (isNeedleBlack (pixelOnNeedle (painted, 0.2f, 100.0f)));
        EXPECT_EQ (countDifferences (painted, ledZone, meter.ledImage, { 0, 0 }), 0);
    }
}

TEST (VuNeedleMeter, PaintWithoutLedPictureStillDrawsTheNeedles)
{
    RecordingMeter meter;
    // An empty picture makes the frame drawing a no-op, but the needles must still appear.
    meter.ledImage = juce::Image();
    meter.setValues (1.0f, 1.2f, 1.0f, 1.0f);
    const auto painted = paintToImage (meter);

    EXPECT_EQ (countVisible (painted, ledZone), 0);
    EXPECT_TRUE (isNeedleBlack (pixelOnNeedle (painted, 1.0f, 100.0f)));
    EXPECT_TRUE (isHoldRed (pixelOnNeedle (painted, 1.2f, 127.0f)));
}

//==============================================================================
namespace
{
    /** The meter's paint written out as plain steps, each needle stroked by Graphics::strokePath
        over the whole clip. The meter must put the same pixels, within two levels, in every
        repainted zone. */
    void paintPlainly (const COldVuMeter2& m, juce::Graphics& g)
    {
        g.setOpacity (1.0f);
        // clampShownValue brings stored values into the painted range, so 3.0 is drawn at 1.5.
        const auto needle = COldVuMeter2::clampShownValue (m.needleValue);
        const auto hold = COldVuMeter2::clampShownValue (m.holdValue);
        g.setColour (juce::Colours::black);

        // A negative row means the LED state matches no frame, so nothing is drawn.
        if (const auto row = COldVuMeter2::ledSourceRow (m.ledState); row >= 0)
            g.drawImage (m.ledImage, 181, 90, 20, 20, 0, row, 20, 20, false);

        const auto path = [&m] (float value, float inner, float outer)
        {
            const auto angle = COldVuMeter2::needleAngle (value);
            juce::Path p;
            p.startNewSubPath (COldVuMeter2::needlePoint (m.pivot, angle, inner).toFloat());
            p.lineTo (COldVuMeter2::needlePoint (m.pivot, angle, outer).toFloat());
            // The path runs from the inner radius to the outer radius along the needle's angle.
            // Butt caps keep the stroke from reaching past either radius.
            p.closeSubPath();
            return p;
        };

        // Main needle width 2.4. The hold needle below is 2.8 wide and drawn afterwards, so it
        // covers the main needle's tip.
        g.strokePath (path (needle, m.needleInnerRadius, m.needleOuterRadius),
                      juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        if (m.showHold)
        {
            g.setColour (juce::Colour ((juce::uint8) 220, (juce::uint8) 0, (juce::uint8) 0));
            g.strokePath (path (hold, m.holdInnerRadius, m.holdOuterRadius),
                          juce::PathStrokeType (2.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
}

TEST (VuNeedleMeter, PaintMatchesPlainStrokesInAnyRepaintedZones)
{
    // A dial-like picture under the meter, so that blending shows too.
    const auto under = tarn::test::gradientPicture (250, 116);
    // The sets mix adjacent, overlapping and small off-needle zones, so the partial repaints of
    // the meter are tested as well as whole repaints.
    const auto zoneSets = tarn::test::zoneSets ({ 0, 0, 250, 116 },
                                                { { leftZone, ledZone },
                                                  { middleZone, rightZone, ledZone },
                                                  { wholeArc, ledZone },
                                                  { leftZone, rightZone },
                                                  { { 95, 30, 7, 5 }, { 150, 60, 3, 40 } } });

    // A fixed seed makes the 60 random meters the same on every run.
    juce::Random random (12);
    int compared = 0, exact = 0;

    for (int k = 0; k < 60; ++k)
    {
        RecordingMeter meter;
        const float ledStates[] = { -1.0f, 0.0f, 1.0f, 0.5f };
        // The first three meters sit exactly at 0, 0.75 and 1.5. The rest fall in [-0.1, 1.6), a
        // little past both ends of the painted range.
        const float needle = k < 3 ? (float) k * 0.75f : random.nextFloat() * 1.7f - 0.1f;
        // The hold mode cycles 0, 1, 2 and the LED state cycles -1, 0, 1, 0.5, so every
        // combination of hold visibility and LED frame occurs.
        meter.setValues (needle, random.nextFloat() * 1.6f, (float) (k % 3), ledStates[k % 4]);
        tarn::test::comparePaintWithPlainStrokes (meter, under, zoneSets,
                                                  [] (const COldVuMeter2& m, juce::Graphics& g) { paintPlainly (m, g); },
                                                  compared, exact);
    }

    // Each of the 60 meters must give six compared zone renderings.
    EXPECT_EQ (compared, 60 * 6);
    // Besides the two-level tolerance, more than three quarters of the comparisons must match
    // exactly.
    EXPECT_GT (exact, compared * 3 / 4);
}

//==============================================================================
TEST (VuNeedleMeter, AnyClickRaisesBothFlags)
{
    using MK = juce::ModifierKeys;

    const std::vector<std::pair<int, juce::Point<float>>> cases {
        { MK::leftButtonModifier, { 125.0f, 60.0f } },
        { MK::rightButtonModifier, { 0.0f, 0.0f } },
        { MK::middleButtonModifier, { 249.0f, 115.0f } },
        { MK::leftButtonModifier | MK::shiftModifier, { 190.0f, 100.0f } },
        { MK::rightButtonModifier | MK::ctrlModifier, { 10.0f, 110.0f } },
    };

    for (const auto& [flags, position] : cases)
    {
        RecordingMeter meter;
        // The positions include both corners of the component and points away from the needles, so
        // where the click lands does not matter.
        meter.mouseDown (tarn::test::mouseEvent (meter, position, MK (flags), position));

        EXPECT_TRUE (meter.clickedHold) << "modifiers " << flags;
        EXPECT_TRUE (meter.clickedLed) << "modifiers " << flags;
        // A click only raises the flags. It asks for no repaint.
        EXPECT_TRUE (meter.zones.empty());
    }
}

//==============================================================================
TEST (EmbeddedImages, AnOpaquePictureIsHeldWithoutAlphaAndKeepsItsColours)
{
    const auto decoded = tarn::loadEmbeddedImage ("frontBackgroundLRImage");
    const auto opaque = tarn::loadOpaqueImage ("frontBackgroundLRImage");
    ASSERT_TRUE (decoded.hasAlphaChannel());
    ASSERT_FALSE (opaque.hasAlphaChannel());
    ASSERT_EQ (opaque.getBounds(), decoded.getBounds());
    // Dropping alpha must leave every colour as the alpha-carrying decode has it.
    EXPECT_EQ (countDifferences (opaque, opaque.getBounds(), decoded, {}), 0);

    // The LED strip has transparent pixels around its lamps: it keeps its alpha channel.
    EXPECT_TRUE (tarn::loadOpaqueImage ("vuOverLedImage").hasAlphaChannel());
    // An unknown name gives an invalid image rather than failing.
    EXPECT_FALSE (tarn::loadOpaqueImage ("noSuchImage").isValid());
}
