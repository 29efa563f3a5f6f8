/*
 * Tests how each knob kind behaves when Shift is pressed or released, during drags and on a
 * double-click, checking its interval, drag distance, value and listener calls. knobKinds lists
 * each kind with its maximum, fine step and the number of distinct values a full fine sweep
 * visits. makeKnob sets every kind up the same way and records its whole-step drag distance in
 * normalDragSensitivity, which fine mode later multiplies by four. dragUp and ValueRecorder
 * simulate a press and drag and capture what listeners hear. Key changes are fed straight to
 * modifierKeysChanged rather than through real key events.
 */
#include "EditorTestSupport.h"

#include <shared/display/KnobSliders.h>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using tarn::test::mouseEvent;

namespace
{

// The two key states used to switch a knob into and out of fine mode.
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys noKeys;

// One row of the table: how to build the knob and what its fine mode should show. finePositions is
// maximum / fineStep + 1, counting both ends, e.g. 20 / 0.25 + 1 = 81.
struct KnobKind
{
    const char* name;
    std::function<std::unique_ptr<tarn::FineStepKnob>()> make;
    double maximum, fineStep;
    int finePositions;
};

// Built once on first use and shared by every test, which index it directly (0 is mySlider, 3 is
// mySlider1 with its default step).
const std::vector<KnobKind>& knobKinds()
{
    static const std::vector<KnobKind> kinds {
        { "mySlider",           [] { return std::make_unique<mySlider>(); },        20.0, 0.25,  81 },
        { "myholdSlider",       [] { return std::make_unique<myholdSlider>(); },    20.0, 0.25,  81 },
        { "mySlider2",          [] { return std::make_unique<mySlider2>(); },       20.0, 0.25,  81 },
        { "mySlider1",          [] { return std::make_unique<mySlider1>(); },       24.0, 0.25,  97 },
        { "mySlider1 (0.1)",    [] { return std::make_unique<mySlider1> (0.1); },  24.0, 0.1,  241 },
    };
    return kinds;
}

// Counts the listener calls a knob makes and records the values it reports.
struct ValueRecorder  : public juce::Slider::Listener
{
    // Keeps every reported value in order, so an empty vector proves no notification was sent.
    void sliderValueChanged (juce::Slider* s) override     { values.push_back (s->getValue()); }
    std::vector<double> values;
};

// A knob set up as the back panels set theirs up, at 'value', with its normal drag distance
// recorded.
std::unique_ptr<tarn::FineStepKnob> makeKnob (const KnobKind& kind, double value)
{
    // The same range, interval, size and style for every kind, so one table of expected numbers
    // fits all of them.
    auto knob = kind.make();
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setBounds (0, 0, 43, 41);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Whole steps of 1 from 0 to the kind's maximum; fine mode swaps the interval to the fine
    // step.
    knob->setRange (0.0, kind.maximum, 1.0);
    // A double-click returns to half the maximum, e.g. 12 for a maximum of 24.
    knob->setDoubleClickReturnValue (true, kind.maximum / 2);
    knob->setValue (value, juce::dontSendNotification);
    // Recorded before any Shift press, while the knob still reports its whole-step distance; fine
    // mode derives its distance from this field (250 becomes 1000).
    knob->normalDragSensitivity = knob->getMouseDragSensitivity();
    return knob;
}

// Presses the mouse on the knob and drags it 'pixelsUp' upwards.
void dragUp (juce::Slider& knob, float pixelsUp, juce::ModifierKeys keys)
{
    // Roughly the centre of the 43 x 41 bounds.
    const juce::Point<float> down (21.0f, 20.0f);
    // The left-button flag makes the drag count as one made with the button held.
    const auto mods = keys.withFlags (juce::ModifierKeys::leftButtonModifier);

    knob.mouseDown (mouseEvent (knob, down, mods, down));
    // Negative y is upwards; the last argument is the mouse-down position, from which the drag is
    // measured.
    knob.mouseDrag (mouseEvent (knob, down.translated (0.0f, -pixelsUp), mods, down));
}

} // namespace

//==============================================================================
TEST (KnobSliders, ShiftSwitchesToTheFineStepAndFourTimesTheDragDistance)
{
    for (const auto& kind : knobKinds())
    {
        SCOPED_TRACE (kind.name);
        auto knob = makeKnob (kind, kind.maximum / 2);
        // The distance for a 43 x 41 rotary vertical knob; the 1000 expected in fine mode below is
        // four times this.
        ASSERT_EQ (knob->normalDragSensitivity, 250);

        ValueRecorder recorder;
        knob->addListener (&recorder);

        // Entering fine mode changes only the interval and drag distance: the value stays at half
        // the maximum and no listener is told.
        knob->modifierKeysChanged (shift);
        EXPECT_EQ (knob->getMinimum(), 0.0);
        EXPECT_EQ (knob->getMaximum(), kind.maximum);
        EXPECT_EQ (knob->getInterval(), kind.fineStep);
        EXPECT_EQ (knob->getMouseDragSensitivity(), 1000);
        EXPECT_EQ (knob->getValue(), kind.maximum / 2);

        knob->modifierKeysChanged (noKeys);
        EXPECT_EQ (knob->getInterval(), 1.0);
        EXPECT_EQ (knob->getMaximum(), kind.maximum);
        EXPECT_EQ (knob->getMouseDragSensitivity(), 250);
        EXPECT_EQ (knob->getValue(), kind.maximum / 2);

        // Neither switch may notify, even though both reapply the range.
        EXPECT_TRUE (recorder.values.empty());
        knob->removeListener (&recorder);
    }
}

TEST (KnobSliders, FineModeUsesTheRecordedNormalDistance)
{
    auto knob = makeKnob (knobKinds()[0], 10.0);
    // An unusual distance, so a fine mode that used a fixed 1000 instead of four times this field
    // would fail.
    knob->normalDragSensitivity = 112;

    knob->modifierKeysChanged (shift);
    // 4 x 112.
    EXPECT_EQ (knob->getMouseDragSensitivity(), 448);

    knob->modifierKeysChanged (noKeys);
    EXPECT_EQ (knob->getMouseDragSensitivity(), 112);
}

TEST (KnobSliders, OnlyTheShiftFlagCounts)
{
    using MK = juce::ModifierKeys;

    // Each pair is a raw modifier mask and whether it should give fine mode; Shift alone decides,
    // whatever buttons or other keys come with it.
    const std::vector<std::pair<int, bool>> cases {
        { MK::noModifiers, false },
        { MK::ctrlModifier, false },
        { MK::altModifier, false },
        { MK::ctrlModifier | MK::altModifier, false },
        { MK::leftButtonModifier, false },
        { MK::shiftModifier, true },
        { MK::shiftModifier | MK::ctrlModifier, true },
        { MK::shiftModifier | MK::altModifier | MK::leftButtonModifier, true },
    };

    for (const auto& kind : knobKinds())
    {
        for (const auto& [flags, fine] : cases)
        {
            SCOPED_TRACE (std::string (kind.name) + ", modifiers " + std::to_string (flags));

            // From either mode: a fine knob set by a key change with Shift up goes back to whole
            // steps, a whole-step knob with Shift down to the fine step.
            for (const bool startFine : { false, true })
            {
                auto knob = makeKnob (kind, 10.0);

                if (startFine)
                    knob->modifierKeysChanged (shift);

                // Built from the raw int mask, so combined flags arrive as one key change.
                knob->modifierKeysChanged (MK (flags));
                EXPECT_EQ (knob->getInterval(), fine ? kind.fineStep : 1.0);
                EXPECT_EQ (knob->getMouseDragSensitivity(), fine ? 1000 : 250);
                // 10 is a whole step, so switching modes in either direction leaves it untouched.
                EXPECT_EQ (knob->getValue(), 10.0);
            }
        }
    }
}

TEST (KnobSliders, ReleasingShiftSnapsToWholeStepsWithoutTellingListeners)
{
    // fineValue is set while in fine mode; snapped is the nearest whole step, and every half in
    // the table goes up (10.5 to 11, 0.5 to 1, 12.5 to 13).
    struct Case { size_t kind; double fineValue, snapped; };
    const std::vector<Case> cases {
        { 0, 10.25, 10.0 }, { 0, 10.5, 11.0 }, { 0, 10.75, 11.0 }, { 0, 0.25, 0.0 }, { 0, 19.5, 20.0 },
        { 1, 9.5, 10.0 },   { 2, 0.75, 1.0 },
        { 3, 23.75, 24.0 }, { 3, 12.25, 12.0 }, { 3, 0.5, 1.0 },
        { 4, 12.3, 12.0 },  { 4, 12.5, 13.0 },  { 4, 23.9, 24.0 },
    };

    for (const auto& c : cases)
    {
        const auto& kind = knobKinds()[c.kind];
        SCOPED_TRACE (std::string (kind.name) + " at " + std::to_string (c.fineValue));

        auto knob = makeKnob (kind, 10.0);
        knob->modifierKeysChanged (shift);
        // Only possible in fine mode, where the interval allows quarter or tenth steps.
        knob->setValue (c.fineValue, juce::dontSendNotification);
        ASSERT_DOUBLE_EQ (knob->getValue(), c.fineValue);

        ValueRecorder recorder;
        knob->addListener (&recorder);

        // Leaving fine mode rounds to a whole step silently.
        knob->modifierKeysChanged (noKeys);
        EXPECT_EQ (knob->getValue(), c.snapped);
        EXPECT_TRUE (recorder.values.empty());

        // Pressing Shift again leaves the whole step where it is.
        knob->modifierKeysChanged (shift);
        EXPECT_EQ (knob->getValue(), c.snapped);
        EXPECT_TRUE (recorder.values.empty());

        knob->removeListener (&recorder);
    }
}

//==============================================================================
TEST (KnobSliders, FineDragMovesQuarterStepsThenSnapsOnRelease)
{
    struct Case { float pixelsUp; double dragged, snapped; };
    // A sweep of 1000 pixels over a range of 20 moves 0.02 per pixel, so 25 pixels give 0.5 (10.5,
    // snapped up to 11) and 12.5 pixels down give 9.75 (snapped to 10).
    const std::vector<Case> cases {
        { 12.5f, 10.25, 10.0 },     // a quarter step takes 12.5 pixels of a 1000-pixel sweep
        { 25.0f, 10.5, 11.0 },
        { 37.5f, 10.75, 11.0 },
        { -12.5f, 9.75, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("dragged " + std::to_string (c.pixelsUp) + " pixels up");
        auto knob = makeKnob (knobKinds()[0], 10.0);
        knob->modifierKeysChanged (shift);

        ValueRecorder recorder;
        knob->addListener (&recorder);

        dragUp (*knob, c.pixelsUp, shift);
        EXPECT_EQ (knob->getValue(), c.dragged);
        // The drag itself notifies exactly once, with the dragged value.
        ASSERT_EQ (recorder.values.size(), 1u);
        EXPECT_EQ (recorder.values.back(), c.dragged);

        knob->modifierKeysChanged (noKeys);
        EXPECT_EQ (knob->getValue(), c.snapped);
        EXPECT_EQ (recorder.values.size(), 1u) << "the snap must not reach the listener";

        knob->removeListener (&recorder);
    }
}

TEST (KnobSliders, FineModeSweepsTheWholeRangeInAThousandPixels)
{
    for (const auto& kind : knobKinds())
    {
        SCOPED_TRACE (kind.name);
        auto knob = makeKnob (kind, 0.0);
        knob->modifierKeysChanged (shift);

        // A set, so each value is counted once however many pixels it lasts.
        std::set<double> positions { knob->getValue() };
        const juce::Point<float> down (21.0f, 20.0f);
        const auto mods = shift.withFlags (juce::ModifierKeys::leftButtonModifier);

        knob->mouseDown (mouseEvent (*knob, down, mods, down));

        // Goes 100 pixels past the full sweep to show the value stays at the maximum.
        for (int pixels = 1; pixels <= 1100; ++pixels)
        {
            knob->mouseDrag (mouseEvent (*knob, down.translated (0.0f, (float) -pixels), mods, down));
            positions.insert (knob->getValue());

            // At 990 pixels a range of 20 has moved 19.8, which is still below the top step; the
            // maximum is reached exactly at 1000.
            if (pixels == 990)
            {
                EXPECT_LT (knob->getValue(), kind.maximum);
            }
            else if (pixels == 1000)
            {
                EXPECT_EQ (knob->getValue(), kind.maximum);
            }
        }

        EXPECT_EQ ((int) positions.size(), kind.finePositions);
        EXPECT_EQ (*positions.rbegin(), kind.maximum);
    }
}

TEST (KnobSliders, NormalModeSweepsTheWholeRangeInTheNormalDistance)
{
    for (const auto& kind : knobKinds())
    {
        SCOPED_TRACE (kind.name);
        auto knob = makeKnob (kind, 0.0);
        knob->modifierKeysChanged (noKeys);

        // 125 of the 250 normal pixels cover half the range.
        dragUp (*knob, 125.0f, noKeys);
        EXPECT_EQ (knob->getValue(), kind.maximum / 2);

        // A fresh press at half the maximum plus a full 250-pixel drag goes past the top and stops
        // at the maximum.
        dragUp (*knob, 250.0f, noKeys);
        EXPECT_EQ (knob->getValue(), kind.maximum);
    }
}

TEST (KnobSliders, ShiftDuringADragRescalesTheWholeDrag)
{
    // The drag is measured from mouse-down: 50 pixels up from 10 are 4 whole steps, but a quarter
    // of that once Shift is down.
    auto knob = makeKnob (knobKinds()[0], 10.0);
    const juce::Point<float> down (21.0f, 20.0f), up (21.0f, -30.0f);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    knob->mouseDown (mouseEvent (*knob, down, left, down));
    knob->mouseDrag (mouseEvent (*knob, up, left, down));
    // 250 pixels cover 20, so 50 pixels add 4.
    EXPECT_EQ (knob->getValue(), 14.0);

    knob->modifierKeysChanged (shift);
    knob->mouseDrag (mouseEvent (*knob, up, shift.withFlags (juce::ModifierKeys::leftButtonModifier), down));
    // With Shift the same 50 pixels count against 1000, adding 1 to the value held at mouse-down,
    // not to 14.
    EXPECT_EQ (knob->getValue(), 11.0);
}

TEST (KnobSliders, DoubleClickReturnsToItsValueInEitherMode)
{
    for (const bool fine : { false, true })
    {
        // mySlider1, maximum 24, so the double-click value is 12.
        auto knob = makeKnob (knobKinds()[3], 3.0);

        if (fine)
            knob->modifierKeysChanged (shift);

        knob->mouseDoubleClick (mouseEvent (*knob, { 21.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, { 21.0f, 20.0f }));
        EXPECT_EQ (knob->getValue(), 12.0) << (fine ? "fine" : "normal");
    }
}
