// The stereo PPM's two faces as components: the back panel's control table, its command messages,
// the reference knob's tenth-of-a-decibel fine step, the tall mid-attenuation frames and the
// texts; the front panel's layout.
#include <ppm/BackPanel.h>
#include <ppm/FrontPanel.h>
#include <ppm/PpmSettings.h>
#include <shared/display/EmbeddedImages.h>
#include <support/MousePress.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>
#include <vector>

using namespace tarn;

namespace
{
    /** A parent that records the command messages its back panel posts. */
    struct RecordingParent : public juce::Component
    {
        // The panel is added as a child, so the command messages it posts to its parent arrive at
        // this handleCommandMessage.
        RecordingParent()                      { addAndMakeVisible (panel); }
        // Every command id is recorded in arrival order, so a test can compare the whole list,
        // including an empty one.
        void handleCommandMessage (int id) override   { commands.push_back (id); }

        BackPanel panel;
        std::vector<int> commands;
    };

    // Counts change broadcasts; tests reset the count before each case and expect exactly one per
    // control change.
    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++count; }
        int count = 0;
    };

    // Each test gets a GUI initialiser, so components, images and the message queue exist while
    // panels are built and painted.
    struct PpmPanels : public ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI gui;
    };

    // Renders the component and all its children into a transparent ARGB image of the component's
    // own size, so pixels can be compared without opening a window.
    juce::Image paint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        // False keeps the component's own alpha level applied while painting.
        c.paintEntireComponent (g, false);
        return image;
    }

    // Compares area in a with a block of the same size in b starting at origin, by exact ARGB
    // value, and stops at the first mismatch; an empty area counts as equal. For example, area
    // {0,0,70,67} with origin {0,67} checks rows 67 to 133 of b.
    bool sameArea (const juce::Image& a, juce::Rectangle<int> area, const juce::Image& b, juce::Point<int> origin)
    {
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                if (a.getPixelAt (area.getX() + x, area.getY() + y).getARGB() != b.getPixelAt (origin.x + x, origin.y + y).getARGB())
                    return false;

        return true;
    }
}

//==============================================================================
TEST_F (PpmPanels, BackPanelControls)
{
    // A panel built on its own, without a parent, must already have its fixed size, keyboard focus
    // and background picture.
    BackPanel back;
    EXPECT_EQ (back.getWidth(), 540);
    EXPECT_EQ (back.getHeight(), 167);
    EXPECT_TRUE (back.getWantsKeyboardFocus());
    EXPECT_TRUE (back.background.isValid());

    // One row per control holds what differs between them; minimum 0, interval 1, start value 0,
    // no text box and the double-click return being enabled are checked the same way for all of
    // them.
    struct Control
    {
        juce::Slider* slider; juce::Rectangle<int> bounds; juce::Slider::SliderStyle style; double maximum;
        double doubleClick; int drag; juce::LookAndFeel* look;
    };

    // The mid-attenuation switch is also a Slider, so the same checks cover it; its 70x67 bounds
    // match one frame of its picture strip. Only the over-reference knob drags at 120.
    const std::vector<Control> controls {
        { back.referenceKnob.get(),   { 24, 34, 43, 41 },   juce::Slider::RotaryVerticalDrag, 24, 12, 250, &back.referenceLook },
        { back.integrationKnob.get(), { 136, 33, 43, 41 },  juce::Slider::RotaryVerticalDrag, 20, 10, 250, &back.timeLook },
        { back.holdTimeKnob.get(),    { 80, 109, 43, 41 },  juce::Slider::RotaryVerticalDrag, 20, 10, 250, &back.timeLook },
        { back.returnKnob.get(),      { 192, 109, 43, 41 }, juce::Slider::RotaryVerticalDrag, 20, 10, 250, &back.timeLook },
        { back.overRefKnob.get(),     { 418, 33, 43, 41 },  juce::Slider::RotaryVerticalDrag, 3, 3, 120, &back.overRefLook },
        { back.overCountKnob.get(),   { 475, 109, 43, 41 }, juce::Slider::RotaryVerticalDrag, 9, 2, 250, &back.overCountLook },
        { back.midAttenSwitch.get(),  { 200, 34, 70, 67 },  juce::Slider::LinearHorizontal, 2, 0, 250, &back.midAttenLook },
    };

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& c = controls[i];
        // Rows are numbered from one, so a failure names its table row.
        SCOPED_TRACE ("control " + std::to_string (i + 1));

        EXPECT_EQ (c.slider->getBounds(), c.bounds);
        EXPECT_EQ (c.slider->getSliderStyle(), c.style);
        EXPECT_EQ (c.slider->getMinimum(), 0.0);
        EXPECT_EQ (c.slider->getMaximum(), c.maximum);
        EXPECT_EQ (c.slider->getInterval(), 1.0);
        EXPECT_EQ (c.slider->getValue(), 0.0);
        EXPECT_TRUE (c.slider->isDoubleClickReturnEnabled());
        EXPECT_EQ (c.slider->getDoubleClickReturnValue(), c.doubleClick);
        EXPECT_EQ (c.slider->getMouseDragSensitivity(), c.drag);
        EXPECT_EQ (c.slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        // Compared by address: each control must use the panel's own look-and-feel member, not
        // merely one of the same type.
        EXPECT_EQ (&c.slider->getLookAndFeel(), c.look);
        EXPECT_EQ (c.slider->getParentComponent(), &back);
        EXPECT_TRUE (c.slider->isVisible());
    }

    // The knob classes keep the distance they were left with.
    EXPECT_EQ (back.referenceKnob->normalDragSensitivity, 250);
    // The Shift test below restores these knobs to 250 when Shift is released.
    EXPECT_EQ (back.integrationKnob->normalDragSensitivity, 250);
    EXPECT_EQ (back.holdTimeKnob->normalDragSensitivity, 250);
    EXPECT_EQ (back.returnKnob->normalDragSensitivity, 250);
}

TEST_F (PpmPanels, TextKnobsPostTheirSettingBeforeTheChange)
{
    // The panel lives inside a RecordingParent so that the commands it posts have a receiver.
    RecordingParent parent;
    auto& back = parent.panel;
    ChangeCounter changes;
    back.addChangeListener (&changes);

    // Command 0 marks a control that posts no command and only broadcasts the change.
    struct Case { juce::Slider* slider; int command; };
    const std::vector<Case> cases {
        { back.referenceKnob.get(), 3 }, { back.integrationKnob.get(), 4 }, { back.holdTimeKnob.get(), 5 },
        { back.returnKnob.get(), 6 }, { back.overRefKnob.get(), 0 }, { back.overCountKnob.get(), 0 },
        { back.midAttenSwitch.get(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("command " + std::to_string (c.command));
        parent.commands.clear();
        changes.count = 0;
        // The flag is cleared before each case, so every case proves its own setting.
        back.uiChanged = false;

        // A synchronous notification runs the panel's slider handling at once, while the command
        // it posts stays queued until messages are pumped.
        c.slider->setValue (1, juce::sendNotificationSync);
        EXPECT_TRUE (back.uiChanged);
        EXPECT_TRUE (parent.commands.empty());          // posted, not yet delivered
        // Pumping the queue delivers the posted command to the parent.
        test::deliverPostedMessages();

        // The four text knobs each post one command, 3 to 6. The other three controls post none,
        // yet every control broadcasts exactly one change.
        EXPECT_EQ (parent.commands, c.command != 0 ? std::vector<int> { c.command } : std::vector<int> {});
        EXPECT_EQ (changes.count, 1);
    }

    // A double-click value reports like a drag: the reference knob's 12 posts command 3.
    parent.commands.clear();
    // Setting the double-click return value directly takes the same value-change path as a
    // double-click.
    back.referenceKnob->setValue (back.referenceKnob->getDoubleClickReturnValue(), juce::sendNotificationSync);
    test::deliverPostedMessages();
    EXPECT_EQ (back.referenceKnob->getValue(), 12.0);
    EXPECT_EQ (parent.commands, std::vector<int> { 3 });

    back.removeChangeListener (&changes);
}

TEST_F (PpmPanels, AClickOnTheBackgroundAsksForTheFrontFace)
{
    BackPanel back;
    ChangeCounter changes;
    back.addChangeListener (&changes);

    // The point (300, 140) lies outside every control's bounds in the table above, so the press
    // lands on the panel itself.
    test::press (back, 300.0f, 140.0f);
    test::deliverPostedMessages();

    // A background press raises flipRequest, leaves uiChanged alone and still broadcasts one
    // change.
    EXPECT_TRUE (back.flipRequest);
    EXPECT_FALSE (back.uiChanged);
    EXPECT_EQ (changes.count, 1);
    back.removeChangeListener (&changes);
}

TEST_F (PpmPanels, ReferenceKnobTakesTenthsOfADecibelUnderShift)
{
    BackPanel back;
    auto& knob = *back.referenceKnob;
    // Starting from 12 without notification means the listener counts only what the Shift handling
    // itself reports.
    knob.setValue (12, juce::dontSendNotification);

    struct Listener : public juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override   { ++calls; }
        int calls = 0;
    } listener;
    knob.addListener (&listener);

    // With Shift down the step becomes 0.1 and the drag sensitivity 1000, four times the normal
    // 250, and the value does not move.
    knob.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (knob.getInterval(), 0.1);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 1000);
    EXPECT_EQ (knob.getValue(), 12.0);

    // 241 positions from 0 to 24.
    int positions = 0;
    double last = -1.0;

    // Sweeps -1.0 to 25.0 in steps of 0.05. Values clamp to 0 and 24 and round to the 0.1
    // interval, and each new value is counted once, giving 24 / 0.1 + 1 = 241.
    for (int i = -20; i <= 500; ++i)
    {
        knob.setValue (i * 0.05, juce::dontSendNotification);

        if (knob.getValue() != last)
        {
            ++positions;
            last = knob.getValue();
        }
    }
    EXPECT_EQ (positions, 241);

    knob.setValue (12.3, juce::dontSendNotification);
    // EXPECT_NEAR rather than equality, because rounding to the 0.1 interval leaves a small error
    // in the stored value.
    EXPECT_NEAR (knob.getValue(), 12.3, 1.0e-12);

    // Releasing Shift snaps to the nearest whole step, halves up, and tells no listener.
    struct Snap { double fine, whole; };
    // Shift is pressed again for each case because releasing it restores step 1 and sensitivity
    // 250. For example, 12.5 rounds up to 13 and 0.4 rounds down to 0.
    for (const auto& s : { Snap { 12.3, 12 }, Snap { 12.5, 13 }, Snap { 12.7, 13 }, Snap { 23.6, 24 }, Snap { 0.4, 0 } })
    {
        knob.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        knob.setValue (s.fine, juce::dontSendNotification);
        knob.modifierKeysChanged (juce::ModifierKeys());
        EXPECT_EQ (knob.getValue(), s.whole) << s.fine;
        EXPECT_EQ (knob.getInterval(), 1.0);
        EXPECT_EQ (knob.getMouseDragSensitivity(), 250);
    }

    // Neither the Shift changes nor the snaps notified the listener in any case.
    EXPECT_EQ (listener.calls, 0);
    knob.removeListener (&listener);

    // The 0-to-20 knobs keep the quarter step.
    back.returnKnob->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (back.returnKnob->getInterval(), 0.25);
    EXPECT_EQ (back.integrationKnob->fineStep, 0.25);
    EXPECT_EQ (back.holdTimeKnob->fineStep, 0.25);
}

TEST_F (PpmPanels, MidAttenuationSwitchShowsItsTallFrames)
{
    BackPanel back;
    // The strip stacks three 67-row frames vertically (3 x 67 = 201), one each for values 0, 1 and
    // 2.
    const auto strip = loadEmbeddedImage ("midAttenSwitchImage");
    ASSERT_EQ (strip.getWidth(), 70);
    ASSERT_EQ (strip.getHeight(), 201);

    struct Case { double value; int sourceRow; };

    for (const auto& c : { Case { 0, 0 }, Case { 1, 67 }, Case { 2, 134 }, Case { 0.5, 67 }, Case { 1.5, 67 } })
    {
        auto& s = *back.midAttenSwitch;
        // The interval is narrowed to 0.5 so that half values reach the painter. The cases show
        // that both 0.5 and 1.5 draw the middle frame, which starts at row 67.
        s.setRange (0, 2, 0.5);
        s.setValue (c.value, juce::dontSendNotification);
        const auto painted = paint (s);
        // The painted switch must match the strip frame starting at sourceRow pixel for pixel.
        EXPECT_TRUE (sameArea (painted, { 0, 0, 70, 67 }, strip, { 0, c.sourceRow })) << c.value;
    }
}

TEST_F (PpmPanels, BackPanelDrawsItsTextsWhereTheyBelong)
{
    BackPanel back;
    // The untouched panel before any text is set, used as the reference for every later
    // comparison.
    const auto plain = paint (back);
    // Repaints the panel and counts the pixels inside area that differ from the reference, so each
    // text assignment is measured against the plain panel.
    const auto changedIn = [&back, &plain] (juce::Rectangle<int> area)
    {
        const auto painted = paint (back);
        int changed = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += painted.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;

        return changed;
    };

    // The version is drawn from the start, in its light grey.
    bool versionDrawn = false;
    // Any pixel brighter than 0.7 inside x 280 to 389, y 84 to 97 counts as drawn text.
    for (int y = 84; y < 98; ++y)
        for (int x = 280; x < 390; ++x)
            versionDrawn = versionDrawn || plain.getPixelAt (x, y).getBrightness() > 0.7f;
    EXPECT_TRUE (versionDrawn);

    // Each text is assigned directly and must change pixels in the box at its knob's lower edge.
    // For example, the reference knob ends at y 75 and its box spans y 73 to 86.
    back.referenceText = "-12.0dBFS";
    EXPECT_GT (changedIn ({ 14, 73, 62, 14 }), 0);
    back.integrationText = "10.1ms";
    EXPECT_GT (changedIn ({ 132, 72, 52, 14 }), 0);
    back.holdTimeText = "1.00s";
    EXPECT_GT (changedIn ({ 75, 147, 52, 14 }), 0);
    back.returnText = "2.00s";
    EXPECT_GT (changedIn ({ 187, 147, 52, 14 }), 0);

    // Each text stays in its own box.
    EXPECT_EQ (changedIn ({ 0, 0, 540, 70 }), 0);
}

//==============================================================================
TEST_F (PpmPanels, FrontPanelLayout)
{
    FrontPanel front;
    EXPECT_EQ (front.getWidth(), 540);
    EXPECT_EQ (front.getHeight(), 167);
    // Equal pixel-data pointers show that the panel starts out showing the LR picture itself.
    EXPECT_TRUE (front.background.getPixelData() == front.lrBackground.getPixelData());
    EXPECT_TRUE (front.msBackground.isValid());
    // The MS picture has pixel data of its own.
    EXPECT_FALSE (front.lrBackground.getPixelData() == front.msBackground.getPixelData());

    // Both pictures are held without an alpha channel, in the decoded pictures' colours.
    for (const auto& [picture, name] : { std::pair { &front.lrBackground, "frontBackgroundLRImage" },
                                         std::pair { &front.msBackground, "frontBackgroundMSImage" } })
    {
        // The picture is decoded again for comparison; the three sampled pixels include both
        // corners, (0,0) and (539,166).
        const auto decoded = loadEmbeddedImage (name);
        EXPECT_FALSE (picture->hasAlphaChannel()) << name;
        for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 130, 80 }, std::pair { 539, 166 } })
            EXPECT_EQ (picture->getPixelAt (x, y).getARGB(), decoded.getPixelAt (x, y).getARGB()) << name;
    }

    struct Meter { ppm::COldVuMeter2* meter; juce::Rectangle<int> bounds; juce::Point<float> pivot; };

    // The right meter sits 265 pixels to the right of the left one, and its pivot x is 127 rather
    // than 126.
    for (const auto& m : { Meter { front.meterL.get(), { 12, 16, 250, 115 }, { 126.0f, 149.8f } },
                           Meter { front.meterR.get(), { 277, 16, 250, 115 }, { 127.0f, 149.8f } } })
    {
        EXPECT_EQ (m.meter->getBounds(), m.bounds);
        EXPECT_EQ (m.meter->pivot, m.pivot);
        // The needle runs from radius 3 to 121 and the hold marker from 108 to 121, so the marker
        // covers the needle's outer 13 pixels.
        EXPECT_EQ (m.meter->needleInnerRadius, 3.0f);
        EXPECT_EQ (m.meter->needleOuterRadius, 121.0f);
        EXPECT_EQ (m.meter->holdInnerRadius, 108.0f);
        EXPECT_EQ (m.meter->holdOuterRadius, 121.0f);
        // Not opaque, so the panel background shows through around the needle.
        EXPECT_FALSE (m.meter->isOpaque());
    }

    EXPECT_EQ (front.lrmsButton->getBounds(), juce::Rectangle<int> (8, 142, 87, 24));
    // Toggling on click is what lets the reporting test read the new state after the click.
    EXPECT_TRUE (front.lrmsButton->getClickingTogglesState());
    EXPECT_EQ (&front.lrmsButton->getLookAndFeel(), &front.lrmsLook);

    // The hold switch is a three-position slider, 0 to 2 in whole steps, that returns to 0 on
    // double-click.
    auto& hold = *front.holdSwitch;
    EXPECT_EQ (hold.getBounds(), juce::Rectangle<int> (433, 142, 87, 24));
    EXPECT_EQ (hold.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (hold.getMaximum(), 2.0);
    EXPECT_EQ (hold.getInterval(), 1.0);
    EXPECT_EQ (hold.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (&hold.getLookAndFeel(), &front.holdLook);

    EXPECT_EQ (front.helpButton->getBounds(), juce::Rectangle<int> (528, 0, 16, 14));
    EXPECT_EQ (&front.helpButton->getLookAndFeel(), &front.helpLook);

    // Children in the order they were added: the meters, then LR/MS, hold and help.
    EXPECT_EQ (front.getIndexOfChildComponent (front.meterL.get()), 0);
    EXPECT_EQ (front.getIndexOfChildComponent (front.meterR.get()), 1);
    EXPECT_EQ (front.getIndexOfChildComponent (front.lrmsButton.get()), 2);
    EXPECT_EQ (front.getIndexOfChildComponent (front.holdSwitch.get()), 3);
    EXPECT_EQ (front.getIndexOfChildComponent (front.helpButton.get()), 4);
}

TEST_F (PpmPanels, FrontPanelReportsItsControls)
{
    FrontPanel front;
    ChangeCounter changes;
    front.addChangeListener (&changes);

    // The hold switch reports synchronously: uiChanged is set before any messages are pumped.
    front.holdSwitch->setValue (1, juce::sendNotificationSync);
    EXPECT_TRUE (front.uiChanged);
    front.uiChanged = false;
    front.lrmsButton->triggerClick();
    // triggerClick only queues the click, so the queue must be pumped before the toggle state and
    // the report are checked.
    test::deliverPostedMessages();
    EXPECT_TRUE (front.lrmsButton->getToggleState());       // toggled before the report
    EXPECT_TRUE (front.uiChanged);
    // At least one, because the hold switch's earlier broadcast may be counted here as well.
    EXPECT_GE (changes.count, 1);
    front.removeChangeListener (&changes);
}
