// The display arithmetic every editor shares: the block fraction, the shown values in the VU's
// single and the PPM's mixed precision, the Infinity latch, the over lamps, the hold mode of a
// parameter value and the turning of the faces.
#include <shared/display/MeterDisplay.h>
#include <shared/measurement/Relaxed.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tarn::display;

namespace
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
}

//==============================================================================
TEST (MeterDisplay, BlockFraction)
{
    struct Case { double t, blockTime, blockSeconds; float fraction; };
    const std::vector<Case> cases {
        { 10.5, 10.0, 1.0, 0.5f },
        { 13.0, 10.0, 1.0, 3.0f },              // no upper bound while no block comes
        { 10.0, 10.0, 1.0, 0.0f },
        { 9.0, 10.0, 1.0, 0.0f },               // the clock before the block
        { 10.5, 10.0, 0.0, 0.0f },              // an empty block, or none yet: no duration
        { 10.0, 10.0, 0.0, 0.0f },              // 0 / 0
        { 10.5, 10.0, -1.0, 0.0f },
        { 10.5, 10.0, notANumber, 0.0f },
        { 10.5, 10.0, infinity, 0.0f },
        { 10.0 + 512.0 / 48000.0 * 0.25, 10.0, 512.0 / 48000.0, 0.25f },
        { 1.0e9, 0.0, 1.0e-300, std::numeric_limits<float>::infinity() },  // narrowed, not undefined
    };

    for (const auto& c : cases)
        EXPECT_EQ (blockFraction (c.t, c.blockTime, c.blockSeconds), c.fraction)
            << c.t << " " << c.blockTime << " " << c.blockSeconds;

    // The present time of the millisecond counter.
    const double now = juce::Time::getMillisecondCounter() * 0.001;
    EXPECT_NEAR (blockFractionNow (now - 2.0, 1.0), 2.0f, 0.1f);
    EXPECT_EQ (blockFractionNow (now + 100.0, 1.0), 0.0f);
    EXPECT_EQ (blockFractionNow (now - 2.0, 0.0), 0.0f);
}

//==============================================================================
TEST (MeterDisplay, ShownValuesRiseAtOnceAndGlideDownInTheirOwnPrecision)
{
    // The same inputs through the VU's single precision and the PPM's mixed one: (1 - f) x p in
    // float both times, f x v and the sum in float or in double.
    struct Case { float previous, current, fraction, single, mixed; };
    const std::vector<Case> cases {
        { 0.2f, 0.5f, 0.3f, 0.5f, 0.5f },                               // rising: the new value
        { 0.5f, 0.2f, 0.5f, 0.35f, 0.35f },
        { 0.5f, 0.2f, 0.0f, 0.5f, 0.5f },
        { 0.5f, 0.5f, 3.0f, 0.5f, 0.5f },                               // equal values stay
        { 1.0f, 0.3f, 0.3f, 0x1.947aep-1f, 0x1.947ae2p-1f },
        { 1.0f, 0.7f, 2.5f, 0x1p-2f, 0x1.fffffcp-3f },                  // past the newer value
        { 0.5f, 0.3f, 2.5f, 0.0f, 0x1p-25f },
        { 0.6f, 0.2f, 1.5f, 0.0f, -0x1p-27f },
        { 0.9f, 0.2f, 0.7f, 0x1.a3d70cp-2f, 0x1.a3d70ap-2f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (shownValueSingle (c.previous, c.current, c.fraction), c.single)
            << c.previous << " -> " << c.current << " at " << c.fraction;
        EXPECT_EQ (shownValueMixed (c.previous, (double) c.current, c.fraction), c.mixed)
            << c.previous << " -> " << c.current << " at " << c.fraction;
    }

    // The PPM's current value is a double, compared and multiplied as one.
    EXPECT_EQ (shownValueMixed (1.0f, 0.3, 1.7f), -0x1.851ebcp-3f);
    EXPECT_EQ (shownValueSingle (1.0f, 0.3f, 1.7f), -0x1.851eb8p-3f);
    EXPECT_EQ (shownValueMixed (0.5f, 0.50000001, 10.0f), 0.5f);      // rose, though not in float
}

//==============================================================================
TEST (MeterDisplay, InfinityLatch)
{
    struct Case { float shown; double latch; float shownAfter; double latchAfter; };
    const std::vector<Case> cases {
        { 0.8f, 0.5, 0.8f, (double) 0.8f },         // a higher hold raises the latch
        { 0.3f, 0.8, 0.8f, 0.8 },                   // a lower one shows the latch
        { 0.5f, 0.5, 0.5f, 0.5 },
        { 0.3f, 0.3, 0.3f, (double) 0.3f },         // compared in double: 0.3f lies above 0.3
        { 0.29999998f, 0.3, 0.3f, 0.3 },
        { -0.05f, -0.05, -0.05f, -0.05 },
        { 0.2f, 5.0, 5.0f, 5.0 },                   // no range test here
    };

    for (const auto& c : cases)
    {
        float shown = c.shown;
        double latch = c.latch;
        latchInfinityHold (shown, latch);
        EXPECT_EQ (shown, c.shownAfter) << c.shown << " against " << c.latch;
        EXPECT_EQ (latch, c.latchAfter) << c.shown << " against " << c.latch;

        // The same through a latch that the audio thread shares.
        float shownToo = c.shown;
        tarn::Relaxed<double> shared { c.latch };
        latchInfinityHold (shownToo, shared);
        EXPECT_EQ (shownToo, c.shownAfter);
        EXPECT_EQ ((double) shared, c.latchAfter);
    }
}

//==============================================================================
TEST (MeterDisplay, OverLampOfOneTick)
{
    struct Case { double count, overSamples; bool latched, meterShowedOff; float lampValue; double countAfter; bool latchedAfter; };
    const std::vector<Case> cases {
        { 3.0, 3.0, false, true, lamp::over, 0.0, true },         // the count reached: taken, latched
        { 7.0, 3.0, false, false, lamp::over, 0.0, true },
        { 3.0, 3.0, true, true, lamp::over, 0.0, true },          // an over beats a release
        { 2.0, 3.0, false, true, lamp::off, 2.0, false },         // below: the count stays for later
        { 2.0, 3.0, true, false, lamp::latched, 2.0, true },
        { 0.0, 3.0, true, true, lamp::off, 0.0, false },          // the meter showed it off: released
        { 0.0, 1.0, false, false, lamp::off, 0.0, false },
        { 1.0, 1.0, false, false, lamp::over, 0.0, true },
    };

    for (const auto& c : cases)
    {
        double count = c.count;
        bool latched = c.latched;
        EXPECT_EQ (takeOverLamp (count, c.overSamples, latched, c.meterShowedOff), c.lampValue)
            << c.count << "/" << c.overSamples << (c.latched ? " latched" : "") << (c.meterShowedOff ? " shown off" : "");
        EXPECT_EQ (count, c.countAfter);
        EXPECT_EQ (latched, c.latchedAfter);
    }

    EXPECT_EQ (clickedLamp (lamp::latched), lamp::off);
    EXPECT_EQ (clickedLamp (lamp::off), lamp::off);
    EXPECT_EQ (clickedLamp (lamp::over), lamp::over);
}

TEST (MeterDisplay, ClickReleasesALatchedLampOverTwoTicks)
{
    // An editor's ticks: the lamp value of one tick is what the meter shows on the next.
    double count = 0.0;
    bool latched = false;
    float shown = lamp::latched;        // a meter before its first tick
    bool clicked = false;

    const auto tick = [&]
    {
        float value = takeOverLamp (count, 2.0, latched, shown == lamp::off);

        if (takeClick ({ &clicked }))
            value = clickedLamp (value);

        shown = value;
        return value;
    };

    EXPECT_EQ (tick(), lamp::off);
    count = 2.0;
    EXPECT_EQ (tick(), lamp::over);
    EXPECT_EQ (tick(), lamp::latched);
    EXPECT_EQ (tick(), lamp::latched);
    clicked = true;
    EXPECT_EQ (tick(), lamp::off);      // the click's tick shows it off ...
    EXPECT_TRUE (latched);
    EXPECT_EQ (tick(), lamp::off);      // ... the next releases the latch
    EXPECT_FALSE (latched);
    clicked = true;                     // a click with nothing latched changes nothing
    EXPECT_EQ (tick(), lamp::off);
    count = 5.0;
    clicked = true;                     // a click in the tick of a new over keeps it bright
    EXPECT_EQ (tick(), lamp::over);
    EXPECT_EQ (tick(), lamp::latched);
}

TEST (MeterDisplay, TakeClickClearsEveryMeter)
{
    struct Case { bool left, right, taken; };

    for (const auto& c : { Case { false, false, false }, Case { true, false, true },
                           Case { false, true, true }, Case { true, true, true } })
    {
        bool left = c.left, right = c.right;
        EXPECT_EQ (takeClick ({ &left, &right }), c.taken);
        EXPECT_FALSE (left);
        EXPECT_FALSE (right);
    }
}

//==============================================================================
TEST (MeterDisplay, HoldModeOfAParameterValue)
{
    struct Case { float value; float single, doubleSum; };
    const std::vector<Case> cases {
        { 0.0f, 0.0f, 0.0f },
        { 0.24f, 0.0f, 0.0f },
        { 0.2499999851f, 1.0f, 0.0f },          // 2v + 0.5 = 1 - 2^-25: rounds up in float only
        { 0.25f, 1.0f, 1.0f },
        { 0.5f, 1.0f, 1.0f },
        { 0.7499999f, 1.0f, 1.0f },
        { 0.75f, 2.0f, 2.0f },
        { 1.0f, 2.0f, 2.0f },
        { -0.2f, 0.0f, 0.0f },                  // cut toward zero
        { -1.0f, -1.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (holdModeOf (c.value, HoldSum::single), c.single) << c.value;
        EXPECT_EQ (holdModeOf (c.value, HoldSum::doublePrecision), c.doubleSum) << c.value;
    }
}

TEST (MeterDisplay, TheProcessorsHoldModeDoublesInDoublePrecision)
{
    // The processors' rule as their host parameter is documented: the product 2v and the sum in
    // double. Doubling a float is exact unless it overflows, and then both give an out-of-range int.
    const auto literal = [] (float v) { return (float) tarn::truncToInt (2.0 * (double) v + 0.5); };

    for (float v : { 0.0f, 0.2499999851f, 0.25f, 0.7499999f, 0.75f, 1.0f, -0.2500001f, 1.0e9f, 1.0e38f,
                     3.0e38f, -3.0e38f, std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() })
        EXPECT_EQ (tarn::holdModeOf (v), literal (v)) << v;

    for (int i = -4000; i <= 4000; ++i)
    {
        const float v = (float) i / 2000.0f;
        const float next = std::nextafter (v, 2.0f);
        EXPECT_EQ (tarn::holdModeOf (v), literal (v)) << v;
        EXPECT_EQ (tarn::holdModeOf (next), literal (next)) << next;
    }
}

//==============================================================================
TEST (MeterDisplay, TurningTheFaces)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component editor, front, back;
    editor.setSize (540, 167);
    editor.addAndMakeVisible (back);
    editor.addAndMakeVisible (front);
    back.setVisible (false);

    const auto frontLiesInFront = [&] { return editor.getIndexOfChildComponent (&front) > editor.getIndexOfChildComponent (&back); };
    ASSERT_TRUE (frontLiesInFront());

    turnToBackFace (editor, front, back);
    EXPECT_FALSE (front.isVisible());
    EXPECT_TRUE (back.isVisible());
    EXPECT_FALSE (frontLiesInFront());

    turnToFrontFace (editor, front, back);
    EXPECT_TRUE (front.isVisible());
    EXPECT_FALSE (back.isVisible());
    EXPECT_TRUE (frontLiesInFront());
}
