// The stereo VU editor as a component under a message manager: the display timer's
// interpolation, Infinity hold and over lamps; applying and refreshing the controls; the command
// messages; turning the faces.
#include <vu/PluginEditor.h>
#include <shared/display/MeterDisplay.h>
#include <platform/settings/SettingsStore.h>
#include <support/UnrulyValues.h>
#include <support/MousePress.h>
#include <support/HostParameters.h>
#include <support/MessagePump.h>
#include <support/TestSupport.h>
#include <support/DisplayRig.h>
#include <shared/display/EmbeddedImages.h>
#include <support/TestAccess.h>
#include <support/ProcessorProbe.h>
#include <support/EditorCases.h>
#include <support/VuEditorCases.h>

using namespace tarn;

namespace
{
    using test::param;
    using test::setParam;

    // Indices of the two host parameters these tests drive with setParam: 1 holds the hold mode
    // (0.0 is Off, 0.5 is Infinity), and 0 is what the lrmsButton writes
    // (ApplyWritesSettingsAndParameters turns the button on and reads parameter 0 back as 1.0).
    constexpr int holdIndex = 1, lrmsIndex = 0;

    // Builds one processor and an editor over it for each test. The members are declared so that
    // the GUI initialiser and the scoped store folder exist before the constructor body runs,
    // which means the processor and its editor are made inside them.
    struct VuEditorFixture : public ::testing::Test
    {
        VuEditorFixture()
        {
            // vu::globalSettings() is shared by every processor. Clearing the flag keeps values an
            // earlier test loaded from being taken as loaded, so this processor reads the settings
            // anew from this test's store folder.
            vu::globalSettings().settingsLoaded = false;
            processor = std::make_unique<TarnKestraAudioProcessor>();
            editor = std::make_unique<TarnKestraAudioProcessorEditor> (*processor);
            // With the timer stopped, a tick happens only through tickAtFraction or timerCallback.
            // Otherwise deliverPostedMessages could run unplanned ticks and move the needles and
            // lamps between the checks.
            editor->stopTimer();                 // ticks are driven by hand
        }

        ~VuEditorFixture() override
        {
            // The editor was built over *processor, so it has to go before the processor does.
            editor.reset();
            processor.reset();
            // Cleared again so that the next test's processor loads the settings afresh too.
            vu::globalSettings().settingsLoaded = false;
        }

        /** One display tick at block fraction b of the millisecond clock. */
        void tickAtFraction (double b)      { test::tickAfter (*processor, *editor, b); }

        // For the typed tests of both VU editors (support/VuEditorCases.h) and of every editor
        // (support/EditorCases.h).
        using Processor = TarnKestraAudioProcessor;
        // Exposed for the typed suites, with the same values as the namespace constants above.
        static constexpr int holdIndex = 1, lrmsIndex = 0;
        // The two needle meters of the front panel, left first, for the typed suites to press and
        // read.
        std::vector<COldVuMeter2*> needleMeters() const     { return { editor->frontPanel->meterL.get(), editor->frontPanel->meterR.get() }; }
        static std::vector<test::HoldClick> holdClicks()    { return { { 0, 0.5f }, { 1, 0.25f }, { 0, 1.0f }, { 1, 1.5f } }; }

        juce::ScopedJuceInitialiser_GUI gui;
        test::ScopedStoreFolder store;
        std::unique_ptr<TarnKestraAudioProcessor> processor;
        std::unique_ptr<TarnKestraAudioProcessorEditor> editor;
    };
}

// The fraction is (clock - block start) / block duration. It is held at 0 below and has no upper
// bound: 10.5 against 10.0 with duration 1.0 gives 0.5, and 13.0 gives 3.0. A duration of 0 gives
// 0 rather than a division by zero.
TEST (VuEditorFraction, BlockFraction)
{
    EXPECT_EQ (display::blockFraction (10.5, 10.0, 1.0), 0.5f);
    EXPECT_EQ (display::blockFraction (13.0, 10.0, 1.0), 3.0f);   // no upper bound
    EXPECT_EQ (display::blockFraction (9.0, 10.0, 1.0), 0.0f);    // clock before the block
    EXPECT_EQ (display::blockFraction (10.5, 10.0, 0.0), 0.0f);   // no block duration yet
}

// Runs the shared click cases of support/VuEditorCases.h against this fixture, using its
// Processor, holdIndex, lrmsIndex, needleMeters and holdClicks.
INSTANTIATE_TYPED_TEST_SUITE_P (Vu, VuEditorClicks, VuEditorFixture);

INSTANTIATE_TYPED_TEST_SUITE_P (Vu, EditorHostValues, VuEditorFixture);

// A falling needle is shown at previous + (current - previous) * b, so from 1.0 to 0.5 it reads
// 0.75 at b 0.5, 0.5 at 1, 0.0 at 2 and -0.5 at 3, going past the current value because b is
// unbounded. A rising one shows the current value at once (0.8). The meter's needleValue holds the
// -0.5 at -0.05.
TEST_F (VuEditorFixture, FallingNeedlesGlideAndRisingOnesJump)
{
    struct Case { float previous, current; double b; float shown; };

    for (auto c : { Case { 1.0f, 0.5f, 0.5, 0.75f }, Case { 1.0f, 0.5f, 1.0, 0.5f }, Case { 1.0f, 0.5f, 2.0, 0.0f },
                    Case { 1.0f, 0.5f, 3.0, -0.5f }, Case { 0.5f, 0.8f, 2.0, 0.8f } })
    {
        test::probe (*processor).needleLPrev = c.previous;
        test::probe (*processor).needleL = c.current;
        tickAtFraction (c.b);
        EXPECT_NEAR (test::probe (*processor).needleLShown, c.shown, 0.002f) << c.b;
        EXPECT_NEAR (editor->frontPanel->meterL->needleValue, juce::jmax (-0.05f, c.shown), 0.002f);
    }
}

TEST_F (VuEditorFixture, InfinityHoldNeverFallsAndAClickRestartsIt)
{
    // In Infinity mode the shown hold takes the highest value seen: 0.8 stays shown after the hold
    // falls to 0.3.
    setParam (*processor, 1, 0.5f);          // Infinity
    test::probe (*processor).holdLPrev = test::probe (*processor).holdL = 0.8f;
    tickAtFraction (0.5);
    EXPECT_EQ (test::probe (*processor).holdLShown, 0.8f);
    EXPECT_TRUE (editor->frontPanel->meterL->showHold);

    test::probe (*processor).holdLPrev = test::probe (*processor).holdL = 0.3f;
    tickAtFraction (0.5);
    EXPECT_EQ (test::probe (*processor).holdLShown, 0.8f);          // latched

    // A click on a meter moves the holds to where the needles are shown.
    test::probe (*processor).needleLPrev = test::probe (*processor).needleL = 0.2f;
    // The click is set on the right meter, yet the left hold moves, so a click on either meter
    // resets both holds to the needles. The tick consumes the click flag.
    editor->frontPanel->meterR->clickedHold = true;
    tickAtFraction (0.5);
    EXPECT_FALSE (editor->frontPanel->meterR->clickedHold);
    EXPECT_EQ (test::probe (*processor).holdL, 0.2f);

    setParam (*processor, 1, 0.0f);          // Off hides the hold needle
    tickAtFraction (0.5);
    EXPECT_FALSE (editor->frontPanel->meterL->showHold);
}

// 2 * 0.2499999851 + 0.5 lies just below 1 in double, so the processor's holdMode stays 0 (Off).
// In float the sum rounds up to 1, so the editor shows the hold needle and puts the switch on 1
// (Infinity).
TEST_F (VuEditorFixture, HoldModeOfTheMetersSumsInSinglePrecision)
{
    // 2v + 0.5 just below 1: the processor's double sum gives Off, this editor's float sum Infinity.
    setParam (*processor, 1, 0.2499999851f);
    tickAtFraction (0.5);
    EXPECT_EQ ((float) test::probe (*processor).holdMode, 0.0f);
    EXPECT_TRUE (editor->frontPanel->meterL->showHold);
    EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), 1.0);
}

// ledState reads -1 for off, 1 for bright and 0 for latched dim. A count of overSamples overs is
// taken by one tick, which zeroes the count and lights that lamp bright.
TEST_F (VuEditorFixture, OverLampLatchesAndIsReleasedOverTwoTicks)
{
    auto& meterL = *editor->frontPanel->meterL;
    auto& meterR = *editor->frontPanel->meterR;
    const double overs = vu::globalSettings().overSamples;

    tickAtFraction (0.5);
    EXPECT_EQ (meterL.ledState, -1.0f);                // quiet: off after the first tick

    test::probe (*processor).overCountL = overs;
    tickAtFraction (0.5);
    EXPECT_EQ (meterL.ledState, 1.0f);                 // the tick that takes the count: bright
    EXPECT_EQ (test::probe (*processor).overCountL, 0.0);
    EXPECT_EQ (meterR.ledState, -1.0f);

    tickAtFraction (0.5);
    EXPECT_EQ (meterL.ledState, 0.0f);                 // then latched: dim

    // A click on the right meter releases the left lamp too, in two ticks. In the first, the lamp
    // shows off while ledLatchedL is still set; the second clears the latch.
    meterR.clickedLed = true;                          // a click on either meter
    tickAtFraction (0.5);
    EXPECT_EQ (meterL.ledState, -1.0f);                // shows off in that tick ...
    EXPECT_TRUE (editor->ledLatchedL);
    tickAtFraction (0.5);
    EXPECT_FALSE (editor->ledLatchedL);                // ... and the next one releases the latch
    EXPECT_EQ (meterL.ledState, -1.0f);

    // A click in a tick that also takes a new over keeps that lamp bright.
    test::probe (*processor).overCountR = overs + 2;
    meterL.clickedLed = true;
    tickAtFraction (0.5);
    EXPECT_EQ (meterR.ledState, 1.0f);
}

TEST_F (VuEditorFixture, OverLampLatchesAfterAnOverAndShowsOffWhenQuiet)
{
    // The lamp as the editor draws it while metering, tick by tick: 20 ms of the signal (two
    // blocks of 480 samples at 48 kHz) before each display tick, as the editor's timer meets a
    // host's blocks.
    test::prepareMeter (*processor, 48000.0);
    // The lamp strip stacks 20-pixel frames, with frame 0 off and frame 1 dim. frameCentre reads
    // the middle pixel of a frame, and lamp reads the middle of the left lamp's 20 by 20 place in
    // the editor's snapshot.
    const auto led = loadEmbeddedImage ("vuOverLedImage");
    ASSERT_TRUE (led.isValid());
    const auto frameCentre = [&led] (int frame) { return led.getPixelAt (10, frame * 20 + 10).getARGB(); };
    const auto lamp = [this] { return editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (12 + 181 + 10, 16 + 90 + 10).getARGB(); };

    // Carried across calls of meter so each signal keeps its phase from one batch of ticks to the
    // next.
    int samplesDone = 0;
    const auto meter = [&] (float (*signal) (double t), int ticks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;

        for (int tick = 0; tick < ticks; ++tick)
        {
            // Two blocks of 480 samples are 960 samples, or 20 ms at 48 kHz, before each display
            // tick.
            for (int block = 0; block < 2; ++block, samplesDone += 480)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 480; ++i)
                        buffer.setSample (ch, i, signal ((samplesDone + i) / 48000.0));

                // Held as a host's audio thread would hold it.
                // BusyAudioThreadFreezesTheMetersButNotTheControls shows the tick leaves the
                // meters alone while this lock is taken.
                const juce::ScopedLock sl (processor->getCallbackLock());
                processor->processBlock (buffer, midi);
            }

            tickAtFraction (0.5);
        }
    };

    // quiet is a 1 kHz sine at 0.1, well below full scale. fullScaleSquare is the sign of a sine
    // near 1 kHz (3.14159 stands in for pi), so every sample is exactly +1 or -1.
    const auto quiet = [] (double t) { return (float) (0.1 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t)); };
    const auto fullScaleSquare = [] (double t) { return std::sin (2000.0 * 3.14159 * t) >= 0 ? 1.0f : -1.0f; };

    // Quiet: after the first tick the lamp is off.
    meter (quiet, 20);
    EXPECT_EQ (lamp(), frameCentre (0));

    // A full-scale square wave for a moment: an over, then the lamp stays latched (dim).
    meter (fullScaleSquare, 10);
    meter (quiet, 15);
    EXPECT_EQ (lamp(), frameCentre (1));

    // A click on the meter releases it.
    test::press (*editor->frontPanel->meterL, 60.0f, 60.0f, juce::ModifierKeys::leftButtonModifier);
    meter (quiet, 10);
    EXPECT_EQ (lamp(), frameCentre (0));
}

TEST_F (VuEditorFixture, BusyAudioThreadFreezesTheMetersButNotTheControls)
{
    test::probe (*processor).needleLPrev = test::probe (*processor).needleL = 0.7f;
    tickAtFraction (0.5);
    const float shown = editor->frontPanel->meterL->needleValue;

    // Holds the callback lock for 100 ms while it changes a needle and the hold parameter. The
    // timer tick 20 ms in finds the lock taken: the needle keeps its shown value, while the hold
    // switch still follows parameter 1.0 to position 2.
    std::thread audio ([this]
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        test::probe (*processor).needleLPrev = test::probe (*processor).needleL = 0.1f;
        setParam (*processor, 1, 1.0f);
        juce::Thread::sleep (100);
    });

    juce::Thread::sleep (20);
    editor->timerCallback();
    audio.join();

    EXPECT_EQ (editor->frontPanel->meterL->needleValue, shown);
    EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), 2.0);   // the controls still follow
}

TEST_F (VuEditorFixture, TimerLeavesTheControlsAloneWhileAPanelHoldsAChange)
{
    auto& front = *editor->frontPanel;
    auto& back = *editor->backPanel;

    struct Case { bool frontChanged, backChanged, refreshed; };

    // A panel whose uiChanged is set keeps both panels' controls from being refreshed. Only with
    // both flags clear do the new values show: overRef 1.0 as knob 3, and hold 1.0 as switch 2.
    for (auto c : { Case { true, false, false }, Case { false, true, false }, Case { true, true, false }, Case { false, false, true } })
    {
        // Each case starts from a tick with both flags clear and both values at 0. That makes the
        // refreshed case distinguishable from controls that were simply never reset.
        processor->setGlobalSetting (vu::overRefIndex, 0.0f);
        setParam (*processor, 1, 0.0f);
        front.uiChanged = back.uiChanged = false;
        tickAtFraction (0.5);
        ASSERT_EQ (back.overRefKnob->getValue(), 0.0);
        ASSERT_EQ (front.holdSwitch->getValue(), 0.0);

        // Changed elsewhere (another instance, the host) while the user has a control in hand.
        processor->setGlobalSetting (vu::overRefIndex, 1.0f);
        setParam (*processor, 1, 1.0f);
        front.uiChanged = c.frontChanged;
        back.uiChanged = c.backChanged;
        tickAtFraction (0.5);

        EXPECT_EQ (back.overRefKnob->getValue(), c.refreshed ? 3.0 : 0.0) << c.frontChanged << c.backChanged;
        EXPECT_EQ (front.holdSwitch->getValue(), c.refreshed ? 2.0 : 0.0) << c.frontChanged << c.backChanged;
    }
}

TEST_F (VuEditorFixture, RefreshSetsTheControlsFromTheSettings)
{
    // Each knob shows its setting divided by its step. Examples: 0.67 / 0.333 gives overRef 2,
    // 0.333 / 0.111 gives overCount 3, 0.6 / 0.05 gives integration 12, 1.0 / 0.041666 gives
    // reference 24, and 0.3 for hold time gives knob 6.
    processor->setGlobalSetting (10, 0.67f);
    processor->setGlobalSetting (9, 0.333f);
    processor->setGlobalSetting (7, 0.75f);
    processor->setGlobalSetting (4, 1.0f);
    processor->setGlobalSetting (6, 0.6f);
    processor->setGlobalSetting (5, 1.0f);
    processor->setGlobalSetting (8, 0.3f);
    vu::globalSettings().typeSetting = 0.5f;
    setParam (*processor, 1, 0.5f);
    setParam (*processor, 0, 1.0f);

    editor->refreshControls (true);

    auto& back = *editor->backPanel;
    auto& front = *editor->frontPanel;
    EXPECT_EQ (back.overRefKnob->getValue(), 2.0);
    EXPECT_EQ (back.overCountKnob->getValue(), 3.0);
    EXPECT_EQ (back.backlightKnob->getValue(), 3.0);
    EXPECT_EQ (back.midAttenSwitch->getValue(), 2.0);
    EXPECT_EQ (back.integrationKnob->getValue(), 12.0);
    EXPECT_EQ (back.referenceKnob->getValue(), 24.0);
    EXPECT_EQ (back.holdTimeKnob->getValue(), 6.0);
    EXPECT_EQ (back.integrationText, "424ms");
    EXPECT_EQ (back.referenceText, "0.0dBFS");
    EXPECT_EQ (back.holdTimeText, "0.37s");
    EXPECT_EQ (front.holdSwitch->getValue(), 1.0);
    EXPECT_TRUE (front.lrmsButton->getToggleState());
    EXPECT_EQ (front.backlightIndex, 3);
    // Parameter 0 at 1.0 makes the front panel draw from its MS picture.
    EXPECT_TRUE (front.background.getPixelData() == front.msBackground.getPixelData());

    // With false nothing changes.
    processor->setGlobalSetting (10, 0.0f);
    editor->refreshControls (false);
    EXPECT_EQ (back.overRefKnob->getValue(), 2.0);
}

TEST_F (VuEditorFixture, TypeButtonShowsTheTypeTheMeterMeasures)
{
    struct Case { float typeSetting; bool showsB; };

    // Type B starts exactly at 0.5: 0.49 shows A, and the button agrees with
    // VuMeasurement::isTypeB throughout.
    for (auto c : { Case { 0.0f, false }, Case { 0.49f, false }, Case { 0.5f, true }, Case { 0.75f, true }, Case { 1.0f, true } })
    {
        vu::globalSettings().typeSetting = c.typeSetting;
        editor->refreshControls (true);
        EXPECT_EQ (editor->backPanel->vuTypeButton->getToggleState(), c.showsB) << c.typeSetting;
        EXPECT_EQ (VuMeasurement::isTypeB (c.typeSetting), c.showsB) << c.typeSetting;
    }
}

TEST_F (VuEditorFixture, OpeningAnEditorChangesNoSetting)
{
    // A fresh store: type 0.5 (B); a backlight other than the middle one makes the new editor
    // apply every control shortly after it opens.
    editor.reset();
    auto& s = vu::globalSettings();
    ASSERT_EQ (s.typeSetting, 0.5f);
    // Backlight 1.0 (knob 4) differs from the middle position, which makes the new editor apply
    // every control once deliverPostedMessages runs. The tuple then shows that the apply wrote
    // back the same values.
    processor->setGlobalSetting (vu::backlitIndex, 1.0f);
    const auto before = std::make_tuple ((float) s.typeSetting, (float) s.midSetting, (double) s.overSamples,
                                         (double) s.overRefStep, (double) s.backlitSetting);

    editor = std::make_unique<TarnKestraAudioProcessorEditor> (*processor);
    editor->stopTimer();
    test::deliverPostedMessages();

    EXPECT_EQ (editor->backPanel->backlightKnob->getValue(), 4.0);      // the apply did run
    EXPECT_EQ (std::make_tuple ((float) s.typeSetting, (float) s.midSetting, (double) s.overSamples,
                                (double) s.overRefStep, (double) s.backlitSetting), before);

    // Switching the type by hand stores it.
    editor->backPanel->vuTypeButton->setToggleState (false, juce::dontSendNotification);
    editor->changeListenerCallback (nullptr);
    EXPECT_EQ (s.typeSetting, 0.0f);
    editor->backPanel->vuTypeButton->setToggleState (true, juce::dontSendNotification);
    editor->changeListenerCallback (nullptr);
    EXPECT_EQ (s.typeSetting, 1.0f);
}

TEST_F (VuEditorFixture, BacklightChangeDrawsTheDialFrameIntoThePicture)
{
    // Knob 3 becomes backlitSetting 0.75 and backlightIndex 3. The picture checks sample two
    // points in each of the dial places at x 12 and 277, compared with the strip rows that start
    // at 366.
    editor->backPanel->backlightKnob->setValue (3, juce::dontSendNotification);
    editor->changeListenerCallback (nullptr);

    EXPECT_EQ (vu::globalSettings().backlitSetting, 0.75);
    auto& front = *editor->frontPanel;
    EXPECT_EQ (front.backlightIndex, 3);

    // Rows 366 to 487 of the strip now fill both dial places of the LR picture.
    for (auto dialX : { 12, 277 })
        for (auto [x, y] : { std::pair { 5, 5 }, std::pair { 200, 100 } })
            EXPECT_EQ (front.lrBackground.getPixelAt (dialX + x, 16 + y).getARGB(),
                       front.dialStrip.getPixelAt (x, 366 + y).getARGB());
}

TEST_F (VuEditorFixture, FrontPictureRepaintsItsZonesPixelForPixel)
{
    auto& front = *editor->frontPanel;
    const auto decoded = loadEmbeddedImage ("frontBackgroundLRImage");
    ASSERT_TRUE (decoded.isValid());

    // The picture is held without an alpha channel, with the decoded picture's colours.
    EXPECT_FALSE (front.lrBackground.hasAlphaChannel());
    // The four points include corners (0, 0) and (539, 166) of the 540 by 167 picture.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 300, 150 }, std::pair { 539, 166 }, std::pair { 5, 140 } })
        EXPECT_EQ (front.lrBackground.getPixelAt (x, y).getARGB(), decoded.getPixelAt (x, y).getARGB());

    // Whatever zones a tick repaints, the panel puts the pixels there that drawing the whole
    // picture puts there.
    const juce::Rectangle<int> whole (0, 0, 540, 167), leftArc (32, 36, 220, 96), led (193, 106, 20, 20),
                               rightMiddle (347, 36, 110, 96), rightLed (458, 106, 20, 20), sliver (300, 40, 3, 2);

    // Each set of zones becomes one clip. Both images start fully transparent, so any pixel that
    // front.paint draws differently from a whole-picture draw, inside or outside the zones, counts
    // as a difference.
    for (const auto& zones : { std::vector<juce::Rectangle<int>> { whole },
                               std::vector<juce::Rectangle<int>> { leftArc, led, rightMiddle, rightLed },
                               std::vector<juce::Rectangle<int>> { rightMiddle, rightLed, sliver },
                               std::vector<juce::Rectangle<int>> { led } })
    {
        juce::RectangleList<int> clip;
        for (auto& z : zones)
            clip.add (z);

        const auto paintWith = [&] (auto&& paint)
        {
            juce::Image image (juce::Image::ARGB, 540, 167, true);
            // The renderer is clipped to the zones, the way a repaint of only those zones would
            // be.
            juce::LowLevelGraphicsSoftwareRenderer context (image, {}, clip);
            juce::Graphics g (context);
            paint (g);
            return image;
        };

        const auto painted = paintWith ([&] (juce::Graphics& g) { front.paint (g); });
        const auto expected = paintWith ([&] (juce::Graphics& g)
        {
            g.drawImage (decoded, 0, 0, 540, 167, 0, 0, 540, 167, false);
        });

        int differences = 0;
        for (int y = 0; y < 167; ++y)
            for (int x = 0; x < 540; ++x)
                differences += painted.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differences, 0) << clip.getBounds().toString();
    }
}

TEST_F (VuEditorFixture, ApplyWritesSettingsAndParameters)
{
    vu::globalSettings().typeSetting = 0.0f;
    auto& back = *editor->backPanel;
    auto& front = *editor->frontPanel;
    // overRef knob 1 is stored as (float)(1 * (double) 0.333f). overCount knob 9 gives 0.999 and
    // overSamples 10, mid switch 1 gives 0.5, and hold switch 2 writes parameter 1 as 1.0.
    back.overRefKnob->setValue (1, juce::dontSendNotification);
    back.overCountKnob->setValue (9, juce::dontSendNotification);
    back.vuTypeButton->setToggleState (true, juce::dontSendNotification);
    back.midAttenSwitch->setValue (1, juce::dontSendNotification);
    front.holdSwitch->setValue (2, juce::dontSendNotification);
    front.lrmsButton->setToggleState (true, juce::dontSendNotification);
    back.uiChanged = true;

    // Applying clears back.uiChanged, so the next tick may refresh the controls again.
    editor->changeListenerCallback (nullptr);

    const auto& s = vu::globalSettings();
    EXPECT_EQ (s.overRefSetting, (float) (1 * (double) 0.333f));
    EXPECT_EQ (s.overSetting, (float) (9 * (double) 0.111f));
    EXPECT_EQ (s.overSamples, 10.0);
    EXPECT_EQ (s.typeSetting, 1.0f);
    EXPECT_EQ (s.midSetting, 0.5f);
    EXPECT_EQ (param (*processor, 1), 1.0f);
    EXPECT_EQ (param (*processor, 0), 1.0f);
    EXPECT_FALSE (back.uiChanged);
}

TEST_F (VuEditorFixture, TextKnobsApplyOnTheirCommandMessages)
{
    auto& back = *editor->backPanel;

    back.integrationKnob->setValue (12, juce::dontSendNotification);
    // Messages 6, 5 and 8 apply the integration, reference and hold time knobs and update their
    // texts. Message 7 applies nothing, so refGain stays as it was.
    editor->handleCommandMessage (6);
    EXPECT_EQ (processor->getSettingText (6), "424ms");

    back.referenceKnob->setValue (24, juce::dontSendNotification);
    editor->handleCommandMessage (5);
    EXPECT_EQ (vu::globalSettings().referenceSetting, (double) (float) (24 * (double) 0.041666f));
    EXPECT_EQ (processor->getSettingText (5), "-0.0dBFS");

    back.holdTimeKnob->setValue (20, juce::dontSendNotification);
    editor->handleCommandMessage (8);
    EXPECT_EQ (processor->getSettingText (8), "10.00s");

    const double before = vu::globalSettings().refGain;
    editor->handleCommandMessage (7);            // not a text knob: nothing
    EXPECT_EQ (vu::globalSettings().refGain, before);
}

TEST_F (VuEditorFixture, TurningTheKnobPostsItsCommandBeforeTheChange)
{
    // The editor must be the panel's parent for the command to reach it.
    editor->backPanel->integrationKnob->setValue (16, juce::sendNotificationSync);
    EXPECT_TRUE (editor->backPanel->uiChanged);
    test::deliverPostedMessages();

    EXPECT_EQ (vu::globalSettings().integrationSetting, (double) (float) (16 * (double) 0.05f));
    EXPECT_EQ (editor->backPanel->integrationText, processor->getSettingText (6));
    EXPECT_FALSE (editor->backPanel->uiChanged);
}

TEST_F (VuEditorFixture, FacesTurnAndLeavingTheBackSavesTheSettings)
{
    auto& front = *editor->frontPanel;
    auto& back = *editor->backPanel;
    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\vuBacklit";

    // A flip click together with a control change: nothing is applied.
    back.backlightKnob->setValue (4, juce::dontSendNotification);
    front.flipRequest = true;
    front.uiChanged = true;
    editor->changeListenerCallback (nullptr);
    EXPECT_TRUE (back.isVisible());
    EXPECT_FALSE (front.isVisible());
    EXPECT_FALSE (front.uiChanged);
    EXPECT_EQ (vu::globalSettings().backlitSetting, 0.5);

    // With the stored value deleted, the "0.5" read back can only come from the save made on
    // leaving the back face.
    test::StoreAccess::deleteValue (key);
    back.flipRequest = true;
    editor->changeListenerCallback (nullptr);
    EXPECT_TRUE (front.isVisible());
    EXPECT_FALSE (back.isVisible());
    EXPECT_EQ (platform::SettingsStore::getValue (key, "absent"), "0.5");
}

TEST_F (VuEditorFixture, FlipZoneOfTheFrontPanel)
{
    struct Case { int x, y; bool flips; };

    // The cases bound the flip zone: x 216 and 329 flip while 215 and 330 do not, and y 142 flips
    // while 141 does not.
    for (auto c : { Case { 216, 142, true }, Case { 329, 166, true }, Case { 215, 150, false },
                    Case { 330, 150, false }, Case { 250, 141, false } })
    {
        auto& front = *editor->frontPanel;
        front.flipRequest = false;
        test::press (front, (float) c.x, (float) c.y);
        EXPECT_EQ (front.flipRequest, c.flips) << c.x << ", " << c.y;
    }
}

//==============================================================================
TEST_F (VuEditorFixture, UnrulyStoreValuesShowAsAnyValueOutOfRange)
{
    // Every setting in the store holds the same text; the controls after loading it, refreshing
    // and a tick (which must return).
    const auto controlsWithStoreText = [this] (const char* text)
    {
        // Writes the same text under all eight settings of the store.
        for (auto* name : { "vuType", "vuReference", "vuIntegration", "vuBacklit", "vuM", "vuHold", "vuOver", "vuOverRef" })
            platform::SettingsStore::setValue (juce::String ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\") + name, text);

        // Cleared so that loadGlobalSettings reads the store again rather than keep the last
        // values.
        vu::globalSettings().settingsLoaded = false;
        processor->loadGlobalSettings();
        editor->refreshControls (true);
        editor->timerCallback();
        // Posted messages have to settle, so an apply that each tick re-posts would make this
        // check fail.
        EXPECT_TRUE (test::postedMessagesSettle());

        auto& back = *editor->backPanel;
        // Knob values in a fixed order, with the type button as 1.0 or 0.0, so that whole runs can
        // be compared with one EXPECT_EQ.
        return std::vector<double> { back.backlightKnob->getValue(), back.integrationKnob->getValue(), back.referenceKnob->getValue(),
                                     back.overRefKnob->getValue(), back.overCountKnob->getValue(), back.midAttenSwitch->getValue(),
                                     back.holdTimeKnob->getValue(), back.vuTypeButton->getToggleState() ? 1.0 : 0.0 };
    };

    // Numbers beyond any range show as a plain value out of range; texts that are no number as 0.
    const auto outOfRange = controlsWithStoreText ("2");
    const auto zero = controlsWithStoreText ("0");

    // Numbers too large or small for a float (1e400, 3.5e38) and negative ones must each end with
    // the same controls as "2", an ordinary value out of range.
    for (auto* text : { "1e400", "-1e400", "1e30", "-1e30", "3.5e38", "-2" })
        EXPECT_EQ (controlsWithStoreText (text), outOfRange) << text;

    // Texts that read as no finite number (nan, inf) must end with the controls of "0".
    for (auto* text : { "nan", "inf", "-inf", "-nan" })
        EXPECT_EQ (controlsWithStoreText (text), zero) << text;
}
