/*
 * Tests the film-strip looks. Each look's embedded strip must decode to its expected size, and
 * each frameFor rule must map slider values or positions to strip frames, or to none where nothing
 * is drawn. Sliders and toggle buttons painted with a look must match the chosen frame pixel for
 * pixel, at the expected place and scale. Paint checks first use framesDiffer (or a comparison
 * with a neighbouring frame) so that an exact match identifies one frame. Tests that attach a look
 * detach it with setLookAndFeel (nullptr) before the look is destroyed.
 */
#include "EditorTestSupport.h"

#include <shared/display/EmbeddedImages.h>
#include <shared/display/FilmStripLooks.h>
#include <cmath>
#include <memory>
#include <vector>

using tarn::test::countDifferences;
using tarn::test::countVisible;
using tarn::test::framesDiffer;
using tarn::test::paintToImage;

namespace
{

// The value frameFor returns when a look draws no frame.
constexpr int none = tarn::noFrame;

// The position the framework hands to a rotary look: the value's proportion of the range, as float.
float positionOf (double value, double maximum)    { return (float) (value / maximum); }

//==============================================================================
// A slider set up as the panels set theirs up: no text box, a range from 0 with whole steps.
std::unique_ptr<juce::Slider> makeSlider (juce::Slider::SliderStyle style, int width, int height,
                                          double maximum, double interval, juce::LookAndFeel& look)
{
    // The look is attached last, after style, bounds, text box and range are set.
    auto slider = std::make_unique<juce::Slider>();
    slider->setSliderStyle (style);
    slider->setBounds (0, 0, width, height);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->setRange (0.0, maximum, interval);
    slider->setLookAndFeel (&look);
    return slider;
}

std::unique_ptr<juce::Slider> makeKnob (double maximum, juce::LookAndFeel& look, double interval = 1.0)
{
    // 43 x 41 is one frame of the knob strip; 2091 rows divided by 41 gives 51 frames, numbered 0
    // to 50.
    return makeSlider (juce::Slider::RotaryVerticalDrag, 43, 41, maximum, interval, look);
}

// The knob painted at 'value', compared with frame 'frame' of the knob strip (or, for none, with
// nothing at all).
void expectKnobShowsFrame (juce::LookAndFeel& look, double maximum, double value, int frame, double interval = 1.0)
{
    SCOPED_TRACE ("value " + std::to_string (value) + ", expected frame " + std::to_string (frame));

    const auto strip = tarn::loadEmbeddedImage ("knobImage");
    auto knob = makeKnob (maximum, look, interval);
    knob->setValue (value, juce::dontSendNotification);
    // Fails at once if the slider snapped the value to its range or interval; otherwise a
    // different value would be tested. That is why 2.5 needs an interval of 0.5.
    ASSERT_EQ (knob->getValue(), value);

    const auto painted = paintToImage (*knob);

    if (frame == none)
    {
        // none means the look paints nothing at all, so every pixel stays transparent.
        EXPECT_EQ (countVisible (painted, { 0, 0, 43, 41 }), 0);
    }
    else
    {
        EXPECT_EQ (countDifferences (painted, { 0, 0, 43, 41 }, strip, { 0, frame * 41 }), 0);
        // The next frame is used as the neighbour, or frame 49 for the last frame, 50, which has
        // no next frame.
        EXPECT_GT (countDifferences (painted, { 0, 0, 43, 41 }, strip, { 0, (frame == 50 ? 49 : frame + 1) * 41 }), 0)
            << "neighbouring knob frames look alike, the comparison proves nothing";
    }

    knob->setLookAndFeel (nullptr);
}

} // namespace

//==============================================================================
TEST (FilmStripLooks, EachLookDecodesItsOwnStrip)
{
    // Each look is built separately, so each filmStrip below belongs to its own object.
    auto help = std::make_unique<ButtonHelpLook>();
    auto lrms = std::make_unique<ButtonLook1>();
    auto type = std::make_unique<ButtonLook>();
    auto hold = std::make_unique<SliderHoldLook>();
    auto midAtten = std::make_unique<SliderMidAttenLook>();
    auto backlight = std::make_unique<Slider1Look>();
    auto reference = std::make_unique<SliderRefLook>();
    auto uni = std::make_unique<SliderUniLook>();
    auto refLed = std::make_unique<SliderRefLedLook>();
    auto overLed = std::make_unique<SliderOverLedLook>();

    // Name, strip, expected width and expected height; all five knob looks share the 43 x 2091
    // strip size.
    const std::vector<std::tuple<const char*, const juce::Image*, int, int>> cases {
        { "ButtonHelpLook",     &help->filmStrip,      11,   22 },
        { "ButtonLook1",        &lrms->filmStrip,      87,   48 },
        { "ButtonLook",         &type->filmStrip,      65,   82 },
        { "SliderHoldLook",     &hold->filmStrip,      86,   72 },
        { "SliderMidAttenLook", &midAtten->filmStrip,  70,  123 },
        { "Slider1Look",        &backlight->filmStrip, 43, 2091 },
        { "SliderRefLook",      &reference->filmStrip, 43, 2091 },
        { "SliderUniLook",      &uni->filmStrip,       43, 2091 },
        { "SliderRefLedLook",   &refLed->filmStrip,    43, 2091 },
        { "SliderOverLedLook",  &overLed->filmStrip,   43, 2091 },
    };

    for (const auto& [name, strip, width, height] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (strip->isValid());
        EXPECT_EQ (strip->getWidth(), width);
        EXPECT_EQ (strip->getHeight(), height);
    }

    // Every look holds a copy of its own: five knob looks decode the knob strip five times.
    EXPECT_NE (backlight->filmStrip, reference->filmStrip);
}

//==============================================================================
TEST (FilmStripLooks, HoldSwitchFramesAreOffOnInfinity)
{
    // Value 0 gives frame 0 and value 2 gives frame 1; every other value, whole or not, gives
    // frame 2.
    const std::vector<std::pair<double, int>> cases {
        { 0.0, 0 }, { 1.0, 2 }, { 2.0, 1 },
        // Not reachable with whole steps, but the rule is "exactly 0" and "exactly 2".
        { 0.5, 2 }, { 1.999, 2 }, { -1.0, 2 }, { 3.0, 2 },
    };

    for (const auto& [value, frame] : cases)
        EXPECT_EQ (SliderHoldLook::frameFor (value), frame) << "value " << value;
}

TEST (FilmStripLooks, MidAttenuationFramesFollowTheValue)
{
    // 0 gives frame 0 and 2 gives frame 2; anything else, including 0.5, 1.5 and 3, gives frame 1.
    const std::vector<std::pair<double, int>> cases {
        { 0.0, 0 }, { 1.0, 1 }, { 2.0, 2 }, { 0.5, 1 }, { 1.5, 1 }, { 3.0, 1 },
    };

    for (const auto& [value, frame] : cases)
        EXPECT_EQ (SliderMidAttenLook::frameFor (value), frame) << "value " << value;
}

TEST (FilmStripLooks, BacklightKnobFramesOnlyForWholeValues)
{
    // Whole values 0 to 4 give 15 + 5 x value; fractions and values outside 0 to 4 give none.
    const std::vector<std::pair<double, int>> cases {
        { 0.0, 15 }, { 1.0, 20 }, { 2.0, 25 }, { 3.0, 30 }, { 4.0, 35 },
        { 2.5, none }, { 0.25, none }, { 3.999, none }, { 5.0, none }, { -1.0, none },
    };

    for (const auto& [value, frame] : cases)
        EXPECT_EQ (Slider1Look::frameFor (value), frame) << "value " << value;
}

TEST (FilmStripLooks, ReferenceKnobFramesForEveryWholeValue)
{
    // These match truncating value x 2.09: 12 gives 25.08, so 25, and 24 gives 50.16, so 50.
    const int expected[25] = { 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22,
                               25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 48, 50 };

    for (int value = 0; value <= 24; ++value)
        EXPECT_EQ (SliderRefLook::frameFor (value), expected[value]) << "value " << value;

    // Quarter steps (Shift) and the PPM's tenth steps follow the same rule.
    const std::vector<std::pair<double, int>> fine {
        { 0.25, 0 }, { 0.5, 1 }, { 0.75, 1 }, { 11.75, 24 }, { 12.25, 25 }, { 23.75, 49 }, { 12.3, 25 }, { 0.1, 0 },
    };

    for (const auto& [value, frame] : fine)
        EXPECT_EQ (SliderRefLook::frameFor (value), frame) << "value " << value;
}

TEST (FilmStripLooks, ReferenceKnobFactorIsTheSinglePrecisionConstant)
{
    // value x 2.09 lands exactly on a whole frame in double arithmetic; with the single-precision
    // 2.09 (2.0899999141693115) it stays just below, so the frame is one lower.
    for (int frame = 1; frame <= 5; ++frame)
        EXPECT_EQ (SliderRefLook::frameFor (frame / 2.09), frame - 1) << "frame " << frame;
}

TEST (FilmStripLooks, UniversalKnobFramesScaleToTheMaximum)
{
    // These match truncating value / maximum x 50: 1 of 20 gives 2.5, so 2, and 19.75 of 20 gives
    // 49.375, so 49.
    const int expected[21] = { 0, 2, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 30, 32, 35, 37, 40, 42, 45, 47, 50 };

    for (int value = 0; value <= 20; ++value)
        EXPECT_EQ (SliderUniLook::frameFor (value, 20.0), expected[value]) << "value " << value;

    // Value, maximum and frame: 1 of 4 gives 12.5, so 12, which shows the rule scales to any
    // maximum.
    const std::vector<std::tuple<double, double, int>> cases {
        { 10.25, 20.0, 25 }, { 0.25, 20.0, 0 }, { 0.5, 20.0, 1 }, { 19.75, 20.0, 49 },
        { 5.0, 10.0, 25 }, { 10.0, 10.0, 50 }, { 1.0, 4.0, 12 },
    };

    for (const auto& [value, maximum, frame] : cases)
        EXPECT_EQ (SliderUniLook::frameFor (value, maximum), frame) << "value " << value << " of " << maximum;
}

TEST (FilmStripLooks, OverReferenceKnobFramesFromThePosition)
{
    // The four positions of the 0-to-3 knob.
    const int expected[4] = { 6, 19, 32, 44 };

    for (int value = 0; value <= 3; ++value)
        EXPECT_EQ (SliderRefLedLook::frameFor (positionOf (value, 3.0)), expected[value]) << "value " << value;

    // Above 0 and below 0.3 there is no frame; from 0.3 the frame is 19, from 0.6 it is 32, and
    // 0.9999 is still 32.
    const std::vector<std::pair<float, int>> cases {
        { 0.3f, 19 }, { 0.29f, none }, { 0.0001f, none }, { 0.6f, 32 }, { 0.5999f, 19 }, { 0.9999f, 32 },
    };

    for (const auto& [position, frame] : cases)
        EXPECT_EQ (SliderRefLedLook::frameFor (position), frame) << "position " << position;
}

TEST (FilmStripLooks, OverCountKnobFramesFromThePosition)
{
    // The ten positions of the 0-to-9 knob; 3 lies at 0.33333334.
    const int expected[10] = { 2, 8, 12, 18, 23, 28, 33, 37, 42, 48 };

    for (int value = 0; value <= 9; ++value)
        EXPECT_EQ (SliderOverLedLook::frameFor (positionOf (value, 9.0)), expected[value]) << "value " << value;

    const std::vector<std::pair<float, int>> cases {
        { 0.05f, none }, { 0.0999f, none }, { 0.1f, 8 }, { 0.2f, 12 }, { 0.5f, 28 }, { 0.8f, 42 }, { 0.9999f, 42 },
        // The thresholds are single-precision: 0.7f lies below 0.7 but still reaches frame 37.
        { 0.7f, 37 }, { 0.69999f, 33 },
    };

    for (const auto& [position, frame] : cases)
        EXPECT_EQ (SliderOverLedLook::frameFor (position), frame) << "position " << position;
}

//==============================================================================
TEST (FilmStripLooks, HoldSwitchDrawsItsFrameNinePixelsIn)
{
    // The strip has three 86 x 24 frames (72 rows); the slider is 87 wide.
    SliderHoldLook look;
    const auto strip = tarn::loadEmbeddedImage ("holdSwitchImage");
    // Frames 1 and 2 must differ, or the value 1 and value 2 checks could not be told apart.
    ASSERT_TRUE (framesDiffer (strip, 86, 24, 1, 2));

    auto slider = makeSlider (juce::Slider::LinearHorizontal, 87, 24, 2.0, 1.0, look);

    for (const auto& [value, frame] : std::vector<std::pair<double, int>> { { 0.0, 0 }, { 1.0, 2 }, { 2.0, 1 } })
    {
        SCOPED_TRACE ("value " + std::to_string (value));
        slider->setValue (value, juce::dontSendNotification);
        const auto painted = paintToImage (*slider);

        // The background underneath shows left of the frame; the frame runs from x 9 and is cut
        // off at the slider's right edge.
        EXPECT_EQ (countVisible (painted, { 0, 0, 9, 24 }), 0);
        // 78 columns are compared, 9 to 86, so the frame's last 8 columns fall beyond the slider's
        // edge.
        EXPECT_EQ (countDifferences (painted, { 9, 0, 78, 24 }, strip, { 0, frame * 24 }), 0);
    }

    slider->setLookAndFeel (nullptr);
}

TEST (FilmStripLooks, HoldSwitchTrackKeepsTheClassicGeometry)
{
    // The mouse maps to the value over the track between the thumb radii: 9 pixels in from each
    // end of the 87-pixel switch, so its middle value sits at x 43.5.
    SliderHoldLook look;
    auto slider = makeSlider (juce::Slider::LinearHorizontal, 87, 24, 2.0, 1.0, look);

    // A thumb radius of 9 gives positions 9 for value 0 and 87 - 9 = 78 for value 2.
    EXPECT_EQ (look.getSliderThumbRadius (*slider), 9);
    EXPECT_FLOAT_EQ (slider->getPositionOfValue (0.0), 9.0f);
    EXPECT_FLOAT_EQ (slider->getPositionOfValue (2.0), 78.0f);

    slider->setLookAndFeel (nullptr);
}

TEST (FilmStripLooks, MidAttenuationSwitchDrawsAtTheOrigin)
{
    // Three frames of 70 x 41 (123 rows); the frame index equals the value.
    SliderMidAttenLook look;
    const auto strip = tarn::loadEmbeddedImage ("midAttenSwitchImage");
    ASSERT_TRUE (framesDiffer (strip, 70, 41, 0, 1));
    ASSERT_TRUE (framesDiffer (strip, 70, 41, 1, 2));

    // The slider is exactly one frame in size, so the whole of it is compared.
    auto slider = makeSlider (juce::Slider::LinearHorizontal, 70, 41, 2.0, 1.0, look);

    for (int value = 0; value <= 2; ++value)
    {
        SCOPED_TRACE ("value " + std::to_string (value));
        slider->setValue (value, juce::dontSendNotification);
        EXPECT_EQ (countDifferences (paintToImage (*slider), { 0, 0, 70, 41 }, strip, { 0, value * 41 }), 0);
    }

    slider->setLookAndFeel (nullptr);
}

TEST (FilmStripLooks, TallMidAttenuationFramesForThePpm)
{
    // The PPM's strip has three 67-pixel frames; a stand-in strip with one colour per frame shows
    // which rows the look takes.
    SliderMidAttenLook look (67);
    // One colour per frame; a pixel's colour then tells which frame the look copied from.
    const juce::Colour colours[3] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };

    // Three solid 67-row bands make a 70 x 201 image that replaces the look's strip, so the test
    // does not depend on the embedded picture.
    look.filmStrip = juce::Image (juce::Image::RGB, 70, 201, true);
    {
        juce::Graphics g (look.filmStrip);

        for (int frame = 0; frame < 3; ++frame)
        {
            g.setColour (colours[frame]);
            g.fillRect (0, frame * 67, 70, 67);
        }
    }

    auto slider = makeSlider (juce::Slider::LinearHorizontal, 70, 67, 2.0, 1.0, look);

    for (int value = 0; value <= 2; ++value)
    {
        SCOPED_TRACE ("value " + std::to_string (value));
        slider->setValue (value, juce::dontSendNotification);
        const auto painted = paintToImage (*slider);

        // The top-left and bottom-right pixels must both carry the colour of the value's band,
        // which shows that the look took rows value x 67 to value x 67 + 66.
        EXPECT_EQ (painted.getPixelAt (0, 0), colours[value]);
        EXPECT_EQ (painted.getPixelAt (69, 66), colours[value]);
    }

    slider->setLookAndFeel (nullptr);
}

//==============================================================================
TEST (FilmStripLooks, KnobsShowTheFramesOfTheirRules)
{
    // Backlight frames are 15 + 5 x value; 2.5 is only reachable with an interval of 0.5, and it
    // draws nothing.
    Slider1Look backlight;
    expectKnobShowsFrame (backlight, 4.0, 0.0, 15);
    expectKnobShowsFrame (backlight, 4.0, 2.0, 25);
    expectKnobShowsFrame (backlight, 4.0, 4.0, 35);
    expectKnobShowsFrame (backlight, 4.0, 2.5, none, 0.5);

    SliderRefLook reference;
    expectKnobShowsFrame (reference, 24.0, 12.0, 25);
    expectKnobShowsFrame (reference, 24.0, 24.0, 50);
    // With quarter steps, 0.5 x 2.09 = 1.045 gives frame 1.
    expectKnobShowsFrame (reference, 24.0, 0.5, 1, 0.25);

    SliderUniLook uni;
    expectKnobShowsFrame (uni, 20.0, 10.0, 25);
    expectKnobShowsFrame (uni, 20.0, 20.0, 50);
    // 10.25 of 20 gives 25.6, truncated to frame 25.
    expectKnobShowsFrame (uni, 20.0, 10.25, 25, 0.25);

    SliderRefLedLook overReference;
    expectKnobShowsFrame (overReference, 3.0, 0.0, 6);
    expectKnobShowsFrame (overReference, 3.0, 1.0, 19);
    expectKnobShowsFrame (overReference, 3.0, 3.0, 44);

    SliderOverLedLook overCount;
    expectKnobShowsFrame (overCount, 9.0, 0.0, 2);
    expectKnobShowsFrame (overCount, 9.0, 3.0, 18);
    expectKnobShowsFrame (overCount, 9.0, 9.0, 48);
    // 1 of 90 gives position 0.011, below the first band at 0.1, so nothing is painted.
    expectKnobShowsFrame (overCount, 90.0, 1.0, none);    // position 0.011: below the first threshold
}

//==============================================================================
TEST (FilmStripLooks, HelpButtonLightsWhileTheMouseIsOver)
{
    // Two 11 x 11 frames; the button is 16 x 14, so only its top-left 11 x 11 corner should be
    // painted.
    ButtonHelpLook look;
    const auto strip = tarn::loadEmbeddedImage ("helpButtonImage");
    ASSERT_TRUE (framesDiffer (strip, 11, 11, 0, 1));

    juce::ToggleButton button;
    button.setBounds (0, 0, 16, 14);
    button.setLookAndFeel (&look);

    struct Case { juce::Button::ButtonState state; bool toggled; int frame; };
    // The frame depends on the state only: over and down light it, and the toggle state never
    // changes it.
    const std::vector<Case> cases {
        { juce::Button::buttonNormal, false, 0 }, { juce::Button::buttonNormal, true, 0 },
        { juce::Button::buttonOver,   false, 1 }, { juce::Button::buttonOver,   true, 1 },
        { juce::Button::buttonDown,   false, 1 }, { juce::Button::buttonDown,   true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("state " + std::to_string ((int) c.state) + (c.toggled ? ", on" : ", off"));
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setState (c.state);

        const auto painted = paintToImage (button);
        EXPECT_EQ (countDifferences (painted, { 0, 0, 11, 11 }, strip, { 0, c.frame * 11 }), 0);
        // The 5-column strip on the right and the 3 rows under the frame must stay transparent.
        EXPECT_EQ (countVisible (painted, { 11, 0, 5, 14 }) + countVisible (painted, { 0, 11, 11, 3 }), 0);
    }

    button.setLookAndFeel (nullptr);
}

TEST (FilmStripLooks, LrmsButtonDrawsItsStateAtTheOrigin)
{
    // Two 87 x 24 frames; the frame follows the toggle state alone, so down-and-off gives 0 and
    // over-and-on gives 1.
    ButtonLook1 look;
    const auto strip = tarn::loadEmbeddedImage ("lrmsButtonImage");
    ASSERT_TRUE (framesDiffer (strip, 87, 24, 0, 1));

    // A button larger than the frame still gets the 87 x 24 frame, unscaled, at its origin.
    for (const auto size : { juce::Point<int> (87, 24), juce::Point<int> (120, 40) })
    {
        // Each size gets a new button with the look attached; at 87 x 24 the outside rectangles
        // below are empty and count 0.
        juce::ToggleButton button;
        button.setBounds (0, 0, size.x, size.y);
        button.setLookAndFeel (&look);

        for (const auto& [toggled, state, frame] : std::vector<std::tuple<bool, juce::Button::ButtonState, int>> {
                 { false, juce::Button::buttonNormal, 0 }, { true, juce::Button::buttonNormal, 1 },
                 { false, juce::Button::buttonDown, 0 },   { true, juce::Button::buttonOver, 1 } })
        {
            SCOPED_TRACE ("size " + std::to_string (size.x) + (toggled ? ", on" : ", off"));
            button.setToggleState (toggled, juce::dontSendNotification);
            button.setState (state);

            const auto painted = paintToImage (button);
            EXPECT_EQ (countDifferences (painted, { 0, 0, 87, 24 }, strip, { 0, frame * 24 }), 0);
            EXPECT_EQ (countVisible (painted, { 87, 0, size.x - 87, size.y })
                         + countVisible (painted, { 0, 24, 87, size.y - 24 }), 0);
        }

        button.setLookAndFeel (nullptr);
    }
}

TEST (FilmStripLooks, VuTypeButtonScalesItsFrameToTheButton)
{
    // At its own size the button's frame follows the toggle: frame 0 when off, frame 1 when on.
    ButtonLook look;
    const auto strip = tarn::loadEmbeddedImage ("vuTypeButtonImage");
    ASSERT_TRUE (framesDiffer (strip, 65, 41, 0, 1));

    juce::ToggleButton button;
    button.setBounds (0, 0, 65, 41);
    button.setLookAndFeel (&look);

    for (const auto& [toggled, frame] : std::vector<std::pair<bool, int>> { { false, 0 }, { true, 1 } })
    {
        button.setToggleState (toggled, juce::dontSendNotification);
        EXPECT_EQ (countDifferences (paintToImage (button), { 0, 0, 65, 41 }, strip, { 0, frame * 41 }), 0)
            << (toggled ? "on" : "off");
    }

    // At twice the size the frame covers twice the area: its visible extent doubles.
    const auto frameExtent = tarn::test::visibleBounds (strip.getClippedImage ({ 0, 41, 65, 41 }));
    // An empty extent would make the doubling check below meaningless.
    ASSERT_FALSE (frameExtent.isEmpty());

    button.setBounds (0, 0, 130, 82);
    // The button is still on, so the painted frame is frame 1, now at twice the size.
    const auto extent = tarn::test::visibleBounds (paintToImage (button));

    // One pixel of tolerance allows for where the scaled edges round.
    EXPECT_NEAR (extent.getX(), frameExtent.getX() * 2, 1);
    EXPECT_NEAR (extent.getY(), frameExtent.getY() * 2, 1);
    EXPECT_NEAR (extent.getRight(), frameExtent.getRight() * 2, 1);
    EXPECT_NEAR (extent.getBottom(), frameExtent.getBottom() * 2, 1);

    button.setLookAndFeel (nullptr);
}
