// The PPM needle meter: its value limits, the lamp state, the logarithmic angle law, the repaint
// zones and what it paints, on the geometry of the PPM front panels.
#include "EditorTestSupport.h"

#include <shared/display/EmbeddedImages.h>
#include <shared/display/PpmNeedleMeter.h>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using tarn::ppm::COldVuMeter2;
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

// Values for checking how clamping, lamp truncation and the angle handle invalid and infinite
// input.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The repaint rectangles the cases expect from needleZone; holdRightZone is rightZone made 115
// wide, the width asked for when the hold needle is shown.
const juce::Rectangle<int> leftZone       { 20, 28, 120, 87 };
const juce::Rectangle<int> middleZone     { 70, 28, 110, 87 };
const juce::Rectangle<int> rightZone      { 120, 28, 110, 87 };
const juce::Rectangle<int> holdRightZone  { 120, 28, 115, 87 };
// Spans the whole needle sweep, from x 18 to 235.
const juce::Rectangle<int> wholeArc       { 18, 28, 217, 87 };
// The 20 x 20 area where a lamp frame is drawn; pixel counts of needle colours leave it out.
const juce::Rectangle<int> ledZone        { 210, 14, 20, 20 };

// Below the component's 115-pixel height, so only the upper part of each needle falls inside the
// meter.
const juce::Point<float> leftPivot { 126.0f, 149.8f };

// The left meter of the PPM front panels: pivot (126, 149.8), needle radii 3 and 121, hold radii
// 108 and 121, 250 x 115 pixels; it records the repaints it asks for.
class RecordingMeter  : public tarn::test::ZoneRecorder<COldVuMeter2>
{
public:
    explicit RecordingMeter (juce::Point<float> pivotPoint = leftPivot)
        : ZoneRecorder (pivotPoint, 3.0f, 121.0f, 108.0f, 121.0f)
    {
        setSize (250, 115);
    }
};

// Within 11 levels of the needle colour (229, 218, 202) and nearly opaque, which allows for
// anti-aliased edges.
bool isNeedleColour (juce::Colour c)
{
    return c.getAlpha() > 200 && std::abs (c.getRed() - 229) < 12 && std::abs (c.getGreen() - 218) < 12
            && std::abs (c.getBlue() - 202) < 12;
}

// Strongly red and nearly opaque: the hold needle's colour.
bool isHoldRed (juce::Colour c)    { return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 40 && c.getBlue() < 40; }

int countMatching (const juce::Image& painted, bool (*matches) (juce::Colour))
{
    return tarn::test::countMatchingOutside (painted, ledZone, matches);
}

// The pixel under the point at 'radius' along a needle showing 'value'.
juce::Colour pixelOnNeedle (const juce::Image& painted, float value, float radius, juce::Point<float> pivot = leftPivot)
{
    return tarn::test::pixelOnNeedle<COldVuMeter2> (painted, pivot, value, radius);
}

} // namespace

//==============================================================================
TEST (PpmNeedleMeter, ConstructionKeepsTheGeometryAndStartsAtItsRestValues)
{
    RecordingMeter meter;

    EXPECT_EQ (meter.pivot, leftPivot);
    EXPECT_EQ (meter.needleInnerRadius, 3.0f);
    EXPECT_EQ (meter.needleOuterRadius, 121.0f);
    EXPECT_EQ (meter.holdInnerRadius, 108.0f);
    EXPECT_EQ (meter.holdOuterRadius, 121.0f);
    // The rest state before any setValues: lamp state -1 and both needles at 0.19.
    EXPECT_EQ (meter.ledState, -1);
    EXPECT_EQ (meter.needleValue, 0.19f);
    EXPECT_EQ (meter.holdValue, 0.19f);
    EXPECT_EQ (meter.lastNeedleValue, 0.19f);
    EXPECT_EQ (meter.lastHoldValue, 0.19f);
    EXPECT_FALSE (meter.showHold);
    EXPECT_FALSE (meter.clickedHold);
    EXPECT_FALSE (meter.clickedLed);
    EXPECT_FALSE (meter.isOpaque());

    // Three 20 x 20 frames stacked vertically, at source rows 0, 20 and 40.
    ASSERT_TRUE (meter.ledImage.isValid());
    EXPECT_EQ (meter.ledImage.getWidth(), 20);
    EXPECT_EQ (meter.ledImage.getHeight(), 60);
}

//==============================================================================
TEST (PpmNeedleMeter, SetValuesTakesNeedleLampHoldInThisOrder)
{
    // Distinct values in every place, so that any two arguments swapped (the VU meter's order is
    // needle, hold, mode, lamp) lands a value in the wrong member.
    struct Case { float needle, led, hold; float storedNeedle; int storedLed; float storedHold; };
    // needle, led and hold differ in every case, so swapped arguments land a wrong value in some
    // member.
    const std::vector<Case> cases {
        { 0.5f, 1.0f, 3.0f,    0.5f, 1, 3.0f },
        { 2.0f, 0.0f, 0.7f,    2.0f, 0, 0.7f },
        { 0.3f, -1.0f, 5.0f,   0.3f, -1, 5.0f },
        { 6.0f, 1.0f, 0.25f,   6.0f, 1, 0.25f },
    };

    for (const auto& c : cases)
    {
        RecordingMeter meter;
        meter.showHold = true;
        meter.setValues (c.needle, c.led, c.hold);

        EXPECT_EQ (meter.needleValue, c.storedNeedle) << c.needle << ", " << c.led << ", " << c.hold;
        EXPECT_EQ (meter.ledState, c.storedLed) << c.needle << ", " << c.led << ", " << c.hold;
        EXPECT_EQ (meter.holdValue, c.storedHold) << c.needle << ", " << c.led << ", " << c.hold;
        EXPECT_TRUE (meter.showHold);       // the editor's to set, never setValues'
    }
}

TEST (PpmNeedleMeter, SetValuesClampsBothValues)
{
    // Both values are kept within 0.16 to 32; NaN and minus infinity go to 0.16 and plus infinity
    // to 32.
    const std::vector<std::pair<float, float>> cases {
        { 0.0f, 0.16f }, { -1.0f, 0.16f }, { 0.1599f, 0.16f }, { 0.16f, 0.16f }, { 0.1601f, 0.1601f },
        { 1.0f, 1.0f }, { 31.99f, 31.99f }, { 32.0f, 32.0f }, { 32.01f, 32.0f }, { 100.0f, 32.0f },
        { notANumber, 0.16f }, { inf, 32.0f }, { -inf, 0.16f },
    };

    for (const auto& [given, stored] : cases)
    {
        SCOPED_TRACE ("given " + std::to_string (given));

        RecordingMeter meter;
        meter.setValues (given, 0.0f, 0.5f);
        EXPECT_EQ (meter.needleValue, stored);
        EXPECT_EQ (meter.holdValue, 0.5f);

        meter.setValues (0.5f, 0.0f, given);
        EXPECT_EQ (meter.needleValue, 0.5f);
        EXPECT_EQ (meter.holdValue, stored);
    }
}

TEST (PpmNeedleMeter, LampStateIsCutTowardZero)
{
    struct Case { float led; int state; };
    // The lamp value is cut toward zero, so 1.9 gives 1, -1.9 gives -1 and -0.5 gives 0.
    const std::vector<Case> cases {
        { -1.0f, -1 }, { 0.0f, 0 }, { 1.0f, 1 }, { 0.7f, 0 }, { 1.9f, 1 }, { -0.5f, 0 }, { -1.9f, -1 },
        { 2.0f, 2 }, { -2.5f, -2 }, { notANumber, INT_MIN }, { 1.0e20f, INT_MIN },
    };

    for (const auto& c : cases)
    {
        RecordingMeter meter;
        meter.setValues (1.0f, c.led, 1.0f);
        EXPECT_EQ (meter.ledState, c.state) << "lamp " << c.led;
    }
}

//==============================================================================
TEST (PpmNeedleMeter, AngleLaw)
{
    struct Case { float value; double degrees, tolerance; };
    // The cases fit 3.75 degrees per decibel with 90 degrees at 16 x v = 10^1.2 (v about 0.9906):
    // v = 2 is about 6.1 dB above that, so 90 - 22.88 is about 67.11 degrees. Angles stop at 30
    // and 150 degrees.
    const std::vector<Case> cases {
        { 1.0f, 89.69, 0.005 },                                 // the reference level
        { 0.19f, 143.78, 0.005 },                               // the rest value
        { 0.16f, 149.38, 0.005 },                               // the lowest stored value
        { 6.25f, 30.0, 1.0e-5 },                                // 16 dB above: the right stop
        { (float) (std::pow (10.0, 1.2) / 16.0), 90.0, 1.0e-5 },   // 24 dB on the 16 x v scale: upright
        { 2.0f, 67.114, 0.0005 },                                 // 6.02 dB above the reference
        { 32.0f, 30.0, 1.0e-9 },                                   // limited
        { 0.15f, 150.0, 1.0e-9 },
        { 0.0f, 150.0, 1.0e-9 },                                   // log of 0: the lower stop
        { -1.0f, 150.0, 1.0e-9 },
        { notANumber, 150.0, 1.0e-9 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (degrees (COldVuMeter2::needleAngle (c.value)), c.degrees, c.tolerance) << "value " << c.value;

    // Beyond the scale the angle is exactly pi / 6 and 5 pi / 6, so equality holds.
    EXPECT_EQ (COldVuMeter2::needleAngle (100.0f), 0.5235987755982988);
    EXPECT_EQ (COldVuMeter2::needleAngle (0.1f), 2.6179938779914944);
}

TEST (PpmNeedleMeter, NeedleTips)
{
    // The expected tips equal pivot + radius x (cos a, -sin a) + (0.5, 0.5): at v = 32 (30
    // degrees) that is 126 + 104.79 + 0.5 = 231.29 and 149.8 - 60.5 + 0.5 = 89.80.
    struct Case { float value; juce::Point<float> pivot; float radius; double x, y; };
    const std::vector<Case> cases {
        { 0.16f, leftPivot, 121.0f, 22.37, 88.67 },
        { 32.0f, leftPivot, 121.0f, 231.29, 89.80 },
        { 1.0f, leftPivot, 121.0f, 127.15, 29.30 },
        { 1.0f, { 127.0f, 149.8f }, 121.0f, 128.15, 29.30 },     // the right meter's pivot, a pixel further right
        { 1.0f, leftPivot, 108.0f, 127.08, 42.30 },              // the hold needle's inner end
    };

    for (const auto& c : cases)
    {
        const auto tip = COldVuMeter2::needlePoint (c.pivot, COldVuMeter2::needleAngle (c.value), c.radius);
        EXPECT_NEAR (tip.x, c.x, 0.005) << "value " << c.value << " radius " << c.radius;
        EXPECT_NEAR (tip.y, c.y, 0.005) << "value " << c.value << " radius " << c.radius;
    }
}

//==============================================================================
TEST (PpmNeedleMeter, ZoneChoice)
{
    // The cases split values into bands: below 0.5 gives leftZone, 0.5 up to below 1.1 middleZone,
    // 1.1 and up rightZone, and a move between bands the whole arc; rightWidth sets the right
    // zone's width.
    struct Case { float value, last; int rightWidth; juce::Rectangle<int> zone; };
    const std::vector<Case> cases {
        { 0.4f, 0.3f, 110, leftZone },    { 0.16f, 0.4999f, 110, leftZone },
        { 0.9f, 0.6f, 110, middleZone },  { 0.5f, 0.5f, 110, middleZone },  { 1.0999f, 0.5f, 110, middleZone },
        { 3.0f, 1.2f, 110, rightZone },   { 1.1f, 1.1f, 110, rightZone },   { 32.0f, 1.1f, 110, rightZone },
        { 3.0f, 2.0f, 115, holdRightZone },
        { 1.2f, 0.9f, 110, wholeArc },    { 2.0f, 0.6f, 110, wholeArc },    { 0.6f, 0.4f, 110, wholeArc },
        { 0.5f, 0.4999f, 110, wholeArc }, { 1.1f, 1.0999f, 110, wholeArc }, { 0.3f, 1.2f, 115, wholeArc },
    };

    for (const auto& c : cases)
        EXPECT_EQ (COldVuMeter2::needleZone (c.value, c.last, c.rightWidth), c.zone)
            << "from " << c.last << " to " << c.value << ": " << describe (COldVuMeter2::needleZone (c.value, c.last, c.rightWidth));
}

TEST (PpmNeedleMeter, RepaintDirtyAreaAsksForNeedleLedAndShownHold)
{
    // Zones are expected in order: the needle's, then the LED's, then the hold needle's only while
    // it is shown.
    struct Case { float fromNeedle, toNeedle, fromHold, toHold; bool showHold; std::vector<juce::Rectangle<int>> zones; };
    const std::vector<Case> cases {
        // Hold needle hidden: exactly the needle zone and the LED.
        { 0.3f, 0.4f, 0.3f, 3.0f, false, { leftZone, ledZone } },
        { 0.6f, 0.9f, 0.3f, 0.3f, false, { middleZone, ledZone } },
        { 1.2f, 3.0f, 0.3f, 0.3f, false, { rightZone, ledZone } },
        { 0.9f, 1.2f, 0.3f, 0.3f, false, { wholeArc, ledZone } },
        { 0.6f, 2.0f, 0.3f, 0.3f, false, { wholeArc, ledZone } },
        { 0.4f, 0.6f, 0.3f, 0.3f, false, { wholeArc, ledZone } },
        // Hold needle shown: its zone after the LED, its right zone 115 wide.
        { 0.3f, 0.4f, 2.0f, 3.0f, true, { leftZone, ledZone, holdRightZone } },
        { 1.2f, 3.0f, 2.0f, 3.0f, true, { rightZone, ledZone, holdRightZone } },
        { 0.6f, 0.9f, 0.4f, 0.6f, true, { middleZone, ledZone, wholeArc } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("needle " + std::to_string (c.fromNeedle) + " -> " + std::to_string (c.toNeedle)
                      + ", hold " + std::to_string (c.fromHold) + " -> " + std::to_string (c.toHold)
                      + (c.showHold ? ", shown" : ", hidden"));

        RecordingMeter meter;
        meter.showHold = c.showHold;
        // The first update sets the last values, and the clear leaves only the second update's
        // requests to compare.
        meter.setValues (c.fromNeedle, -1.0f, c.fromHold);
        meter.repaintDirtyArea();
        meter.zones.clear();

        meter.setValues (c.toNeedle, -1.0f, c.toHold);
        meter.repaintDirtyArea();

        EXPECT_EQ (meter.zones, c.zones) << describeAll (meter.zones);
        EXPECT_EQ (meter.lastNeedleValue, c.toNeedle);
        EXPECT_EQ (meter.lastHoldValue, c.toHold);     // remembered also while the hold needle is hidden
    }
}

//==============================================================================
TEST (PpmNeedleMeter, FreshMeterPaintsTheNeedleAtRestAndTheUnlitLed)
{
    RecordingMeter meter;
    const auto painted = paintToImage (meter);

    for (const auto radius : { 70.0f, 95.0f, 118.0f })
        EXPECT_TRUE (isNeedleColour (pixelOnNeedle (painted, 0.19f, radius))) << "radius " << radius;

    // Five degrees to either side, and beyond the outer end, there is nothing.
    for (const auto offset : { -0.09, 0.09 })
    {
        // About five degrees (0.09 radians) either side of the rest needle, at radius 100.
        const auto p = COldVuMeter2::needlePoint (leftPivot, COldVuMeter2::needleAngle (0.19f) + offset, 100.0f);
        EXPECT_EQ (painted.getPixelAt ((int) p.x, (int) p.y).getAlpha(), 0);
    }

    // Four pixels past the 121 outer radius.
    EXPECT_EQ (pixelOnNeedle (painted, 0.19f, 125.0f).getAlpha(), 0);
    EXPECT_EQ (countMatching (painted, isHoldRed), 0);
    // Lamp state -1 is drawn from source row 0 of the picture.
    EXPECT_EQ (countDifferences (painted, ledZone, meter.ledImage, { 0, 0 }), 0);
}

TEST (PpmNeedleMeter, PaintDrawsTheLedFrameOfItsState)
{
    const auto strip = tarn::loadEmbeddedImage ("ppmOverLedImage");
    ASSERT_TRUE (strip.isValid());
    // The frames must differ, so a wrong source row shows up as differing pixels.
    ASSERT_TRUE (tarn::test::framesDiffer (strip, 20, 20, 0, 1));
    ASSERT_TRUE (tarn::test::framesDiffer (strip, 20, 20, 1, 2));

    struct Case { float led; int sourceRow; };
    // Each lamp value with the source row it should draw: state 1 uses row 40, 0 row 20, -1 row 0;
    // -1 means nothing is drawn, as for states 2 and -2 and NaN.
    const std::vector<Case> cases {
        { 1.0f, 40 }, { 1.9f, 40 }, { 0.0f, 20 }, { 0.7f, 20 }, { -1.0f, 0 }, { 2.0f, -1 }, { -2.0f, -1 }, { notANumber, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lamp " + std::to_string (c.led));

        RecordingMeter meter;
        meter.setValues (1.0f, c.led, 1.0f);
        const auto painted = paintToImage (meter);

        if (c.sourceRow < 0)
            EXPECT_EQ (countVisible (painted, ledZone), 0);
        else
            EXPECT_EQ (countDifferences (painted, ledZone, strip, { 0, c.sourceRow }), 0);
    }
}

TEST (PpmNeedleMeter, HoldNeedleIsARedTipOnlyWhileShown)
{
    for (const bool shown : { false, true })
    {
        SCOPED_TRACE (shown ? "shown" : "hidden");

        RecordingMeter meter;
        meter.showHold = shown;
        meter.setValues (0.3f, 1.0f, 2.0f);
        const auto painted = paintToImage (meter);

        // Red pixels appear only while the hold needle is shown, though its value is set either
        // way.
        EXPECT_EQ (countMatching (painted, isHoldRed) > 0, shown);
        EXPECT_TRUE (isNeedleColour (pixelOnNeedle (painted, 0.3f, 90.0f)));

        if (shown)
        {
            EXPECT_TRUE (isHoldRed (pixelOnNeedle (painted, 2.0f, 115.0f)));
            EXPECT_EQ (pixelOnNeedle (painted, 2.0f, 100.0f).getAlpha(), 0);     // a tip only, 108 to 121
        }
    }
}

TEST (PpmNeedleMeter, ValuesBeyondTheScaleStandAtItsStops)
{
    RecordingMeter meter;
    meter.showHold = true;
    // The needle is clamped to 0.16 and the hold to 32; the lamp at 1 uses row 40.
    meter.setValues (0.0f, 1.0f, 100.0f);
    ASSERT_EQ (meter.needleValue, 0.16f);
    ASSERT_EQ (meter.holdValue, 32.0f);

    const auto painted = paintToImage (meter);

    // paint does not clamp the values again; the angle stops.
    EXPECT_EQ (meter.holdValue, 32.0f);
    EXPECT_TRUE (isNeedleColour (pixelOnNeedle (painted, 0.16f, 100.0f)));
    // 32 and 6.25 both stand at the 30-degree stop, so the hold tip is looked for on the 6.25
    // line.
    EXPECT_TRUE (isHoldRed (pixelOnNeedle (painted, 6.25f, 115.0f)));
    EXPECT_EQ (countDifferences (painted, ledZone, meter.ledImage, { 0, 40 }), 0);
}

TEST (PpmNeedleMeter, PaintWithoutLedPictureStillDrawsTheNeedles)
{
    RecordingMeter meter;
    // An empty image: the LED area must stay clear, and painting must still go on.
    meter.ledImage = juce::Image();
    meter.showHold = true;
    meter.setValues (1.0f, 1.0f, 1.5f);
    const auto painted = paintToImage (meter);

    EXPECT_EQ (countVisible (painted, ledZone), 0);
    EXPECT_TRUE (isNeedleColour (pixelOnNeedle (painted, 1.0f, 90.0f)));
    EXPECT_TRUE (isHoldRed (pixelOnNeedle (painted, 1.5f, 115.0f)));
}

//==============================================================================
namespace
{
    /** The meter's paint written out as plain steps, each needle stroked by Graphics::strokePath
        over the whole clip, the LED over them. The meter must put the same pixels, within two
        levels, in every repainted zone. */
    void paintPlainly (const COldVuMeter2& m, juce::Graphics& g)
    {
        // A closed two-point path along the needle's line from the inner to the outer radius, so
        // butt ends stop it exactly at both radii.
        const auto path = [&m] (float value, float inner, float outer)
        {
            const auto angle = COldVuMeter2::needleAngle (value);
            juce::Path p;
            p.startNewSubPath (COldVuMeter2::needlePoint (m.pivot, angle, inner).toFloat());
            p.lineTo (COldVuMeter2::needlePoint (m.pivot, angle, outer).toFloat());
            p.closeSubPath();
            return p;
        };

        g.setColour (juce::Colour ((juce::uint8) 229, (juce::uint8) 218, (juce::uint8) 202));
        // The needle is 2.4 pixels wide and the hold needle 2.8, both with butt ends.
        g.strokePath (path (m.needleValue, m.needleInnerRadius, m.needleOuterRadius),
                      juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        if (m.showHold)
        {
            g.setColour (juce::Colours::red);
            g.strokePath (path (m.holdValue, m.holdInnerRadius, m.holdOuterRadius),
                          juce::PathStrokeType (2.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        // A negative row means the lamp state has no frame, so nothing is drawn.
        if (const auto row = COldVuMeter2::ledSourceRow (m.ledState); row >= 0)
            g.drawImage (m.ledImage, 210, 14, 20, 20, 0, row, 20, 20, false);
    }
}

TEST (PpmNeedleMeter, PaintMatchesPlainStrokesInAnyRepaintedZones)
{
    // A dial-like picture under the meter, so that blending shows too.
    const auto under = tarn::test::gradientPicture (250, 115);
    // Five sets of zones: single areas, several at once, the whole arc, the hold zones and small
    // strips crossing the needle paths; the final count expects six comparisons per meter.
    const auto zoneSets = tarn::test::zoneSets ({ 0, 0, 250, 115 },
                                                { { leftZone, ledZone },
                                                  { middleZone, rightZone, ledZone },
                                                  { wholeArc, ledZone },
                                                  { leftZone, holdRightZone },
                                                  { { 95, 30, 7, 5 }, { 150, 60, 3, 40 }, { 212, 20, 6, 30 } } });

    // A fixed seed, so the same values are drawn on every run.
    juce::Random random (21);
    int compared = 0, exact = 0;

    for (int k = 0; k < 60; ++k)
    {
        RecordingMeter meter;
        // Over the whole scale and past both stops: 0.1 to 40, even in decibels.
        const auto level = [&random] { return (float) (0.1 * std::pow (400.0, random.nextDouble())); };
        const float lamps[] = { -1.0f, 0.0f, 1.0f, 2.0f };
        // The first three meters show fixed needles at 0.16, 0.91 and 1.66.
        const float needle = k < 3 ? (float) k * 0.75f + 0.16f : level();
        // The hold needle is hidden on every third meter.
        meter.showHold = k % 3 != 0;
        // The lamp cycles through -1, 0, 1 and 2, so each frame and the undrawn state are
        // compared.
        meter.setValues (needle, lamps[k % 4], level());
        tarn::test::comparePaintWithPlainStrokes (meter, under, zoneSets,
                                                  [] (const COldVuMeter2& m, juce::Graphics& g) { paintPlainly (m, g); },
                                                  compared, exact);
    }

    EXPECT_EQ (compared, 60 * 6);
    // Every zone must match within two levels, and more than three quarters must match exactly.
    EXPECT_GT (exact, compared * 3 / 4);
}

//==============================================================================
TEST (PpmNeedleMeter, AnyClickRaisesBothFlags)
{
    using MK = juce::ModifierKeys;

    // Three buttons at a corner, the far corner and near the middle.
    const std::vector<std::pair<int, juce::Point<float>>> cases {
        { MK::leftButtonModifier, { 125.0f, 60.0f } },
        { MK::rightButtonModifier, { 0.0f, 0.0f } },
        { MK::middleButtonModifier, { 249.0f, 114.0f } },
    };

    for (const auto& [flags, position] : cases)
    {
        RecordingMeter meter;
        meter.mouseDown (tarn::test::mouseEvent (meter, position, MK (flags), position));

        EXPECT_TRUE (meter.clickedHold) << "modifiers " << flags;
        EXPECT_TRUE (meter.clickedLed) << "modifiers " << flags;
        // A click only sets flags; it asks for no repaint.
        EXPECT_TRUE (meter.zones.empty());
    }
}
