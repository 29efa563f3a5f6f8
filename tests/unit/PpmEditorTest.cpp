// The stereo PPM editor as a component under a message manager: the display timer's interpolation
// in mixed precision, the Infinity latches, the meter clicks, the over lamps; refreshing and
// applying the controls; the command messages; turning the faces and storing the settings.
#include <ppm/PluginEditor.h>
#include <platform/settings/SettingsStore.h>
#include <support/UnrulyValues.h>
#include <support/MousePress.h>
#include <support/HostParameters.h>
#include <support/MessagePump.h>
#include <support/TestSupport.h>
#include <support/DisplayRig.h>
#include <support/MeterRig.h>
#include <support/ThreadRig.h>

#include <thread>
#include <support/ProcessorProbe.h>
#include <support/EditorCases.h>
#include <support/PpmEditorCases.h>

using namespace tarn;

namespace
{
    using test::param;
    using test::setParam;

    // Host parameter indexes of the hold switch and the LR/MS button, used with setParam and
    // param.
    constexpr int holdIndex = 0, lrmsIndex = 1;

    struct PpmEditorFixture : public ::testing::Test
    {
        PpmEditorFixture()
        {
            // globalSettings is process-wide; clearing settingsLoaded makes the new processor read
            // the fresh store folder instead of keeping the previous test's settings.
            ppm::globalSettings().settingsLoaded = false;
            processor = std::make_unique<TarnOrvelAudioProcessor>();
            editor = std::make_unique<TarnOrvelAudioProcessorEditor> (*processor);
            // With the timer stopped, ticks come only from tickAt and timerCallback, so each test
            // decides exactly when the display updates.
            editor->stopTimer();                 // ticks are driven by hand
        }

        ~PpmEditorFixture() override
        {
            // The editor goes first because it holds a reference to the processor.
            editor.reset();
            processor.reset();
            // Cleared again so the next test's processor does not inherit settings changed here.
            ppm::globalSettings().settingsLoaded = false;
        }

        /** One display tick at block fraction f exactly. */
        void tickAt (float f)               { test::tickAt (*processor, *editor, f); }

        // Shortcuts to the editor's two faces and the two meters on the front one.
        FrontPanel& front()                          { return *editor->frontPanel; }
        BackPanel& back()                            { return *editor->backPanel; }
        tarn::ppm::COldVuMeter2& meterL()            { return *editor->frontPanel->meterL; }
        tarn::ppm::COldVuMeter2& meterR()            { return *editor->frontPanel->meterR; }

        // For the typed tests of every editor (support/EditorCases.h).
        static constexpr int holdIndex = 0, lrmsIndex = 1;

        // Declared before the processor and editor, so the GUI and the store folder exist when the
        // constructor body makes them and outlive them.
        juce::ScopedJuceInitialiser_GUI gui;
        test::ScopedStoreFolder store;
        std::unique_ptr<TarnOrvelAudioProcessor> processor;
        std::unique_ptr<TarnOrvelAudioProcessorEditor> editor;
    };

    // The PPM's store path; stored settings are read back under this plus a value name.
    const juce::String storeKey = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\";
}

//==============================================================================
INSTANTIATE_TYPED_TEST_SUITE_P (Ppm, EditorHostValues, PpmEditorFixture);

// Runs the shared typed hold tests against this fixture.
INSTANTIATE_TYPED_TEST_SUITE_P (Ppm, PpmEditorHolds, PpmEditorFixture);

TEST_F (PpmEditorFixture, OpensAt540By167WithTheFrontFaceShown)
{
    EXPECT_EQ (editor->getWidth(), 540);
    EXPECT_EQ (editor->getHeight(), 167);
    EXPECT_TRUE (front().isVisible());
    EXPECT_FALSE (back().isVisible());
    EXPECT_TRUE (front().isOpaque());
    EXPECT_TRUE (back().isOpaque());
    // The front face comes later in child order, so it is drawn over the back one.
    EXPECT_GT (editor->getIndexOfChildComponent (&front()), editor->getIndexOfChildComponent (&back()));
    EXPECT_EQ (back().getBounds(), juce::Rectangle<int> (0, 0, 540, 167));

    // The meters keep their own starting values until the first tick.
    EXPECT_EQ (meterL().needleValue, 0.19f);
    EXPECT_EQ (meterL().ledState, -1);
    EXPECT_FALSE (editor->ledLatchedL || editor->ledLatchedR);
}

TEST_F (PpmEditorFixture, TheDisplayTimerRunsEvery30Ms)
{
    // A separate editor whose timer was never stopped, since the fixture's is.
    const TarnOrvelAudioProcessorEditor opened (*processor);
    EXPECT_TRUE (opened.isTimerRunning());
    EXPECT_EQ (opened.getTimerInterval(), 30);
}

// A falling value is shown as previous + fraction × (current - previous) and extrapolates past the
// newer value, 1 to 0.5 at fraction 3 giving -0.5; a rising value is shown at once.
TEST_F (PpmEditorFixture, FallingValuesGlideInMixedPrecisionAndRisingOnesJump)
{
    struct Case { float previous; double current; float fraction; float shown; };
    // The last two expected values are hex floats so the comparison is exact to the bit: 1 + 2.5 ×
    // (0.7f - 1) lands just below 0.25 because 0.7f is not exactly 0.7, and 0.9 + 0.7 × (0.2 -
    // 0.9) lands near 0.41.
    const std::vector<Case> cases {
        { 1.0f, 0.5, 0.5f, 0.75f },
        { 1.0f, 0.5, 1.0f, 0.5f },              // the newer value one block after it began
        { 1.0f, 0.5, 2.0f, 0.0f },              // and on past it while no block comes
        { 1.0f, 0.5, 3.0f, -0.5f },
        { 0.5f, 0.8, 2.0f, 0.8f },              // rising: at once
        { 1.0f, 0.5, 0.0f, 1.0f },
        { 1.0f, (double) 0.7f, 2.5f, 0x1.fffffcp-3f },       // f x v and the sum in double
        { 0.9f, (double) 0.2f, 0.7f, 0x1.a3d70ap-2f },
    };

    // Hold On shows the hold needles without the Infinity latch, so the shown holds follow the
    // same glide as the needles.
    setParam (*processor, holdIndex, 1.0f);    // On: holds shown, no latch

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.previous) + " -> " + std::to_string (c.current) + " at " + std::to_string (c.fraction));

        auto& p = *processor;
        test::probe (p).needleLPrev = test::probe (p).needleRPrev = test::probe (p).holdLPrev = test::probe (p).holdRPrev = c.previous;
        test::probe (p).needleL = test::probe (p).needleR = test::probe (p).holdL = test::probe (p).holdR = c.current;
        tickAt (c.fraction);

        EXPECT_EQ (test::probe (p).needleLShown, c.shown);
        EXPECT_EQ (test::probe (p).needleRShown, c.shown);
        EXPECT_EQ (test::probe (p).holdLShown, c.shown);
        EXPECT_EQ (test::probe (p).holdRShown, c.shown);

        // The meter keeps at least 0.16, so the shown -0.5 and 0.0 are stored as 0.16 while larger
        // values pass through.
        const float stored = juce::jmax (0.16f, c.shown);
        EXPECT_EQ (meterL().needleValue, stored);
        EXPECT_EQ (meterR().needleValue, stored);
        EXPECT_EQ (meterL().holdValue, stored);
        EXPECT_EQ (meterR().holdValue, stored);
    }
}

TEST_F (PpmEditorFixture, NoBlockDurationShowsTheOlderValue)
{
    auto& p = *processor;
    // Previous 1.0 and current 0.5: with no block duration to divide by, the shown value stays at
    // the older 1.0.
    test::probe (p).needleLPrev = 1.0f;
    test::probe (p).needleL = 0.5;
    test::probe (p).blockSeconds = 0.0;                      // before the first block, or after an empty one
    test::probe (p).blockTime = 0.0;
    editor->timerCallback();
    EXPECT_EQ (test::probe (p).needleLShown, 1.0f);
}

TEST_F (PpmEditorFixture, MeterValuesGoInTheOrderNeedleLampHold)
{
    auto& p = *processor;
    setParam (p, holdIndex, 1.0f);
    test::probe (p).needleLPrev = 0.5f;  test::probe (p).needleL = 0.5;
    // A hold of 3 is stored unclamped and the lamp lights bright once the count reaches
    // overSamples.
    test::probe (p).holdLPrev = 3.0f;    test::probe (p).holdL = 3.0;
    test::probe (p).overCountL = ppm::globalSettings().overSamples;
    tickAt (0.5f);

    EXPECT_EQ (meterL().needleValue, 0.5f);
    EXPECT_EQ (meterL().ledState, 1);
    EXPECT_EQ (meterL().holdValue, 3.0f);
}

TEST_F (PpmEditorFixture, InfinityKeepsBothShownHoldsFromFalling)
{
    auto& p = *processor;
    // Hold parameter 0.5 selects Infinity.
    setParam (p, holdIndex, 0.5f);             // Infinity: nothing restarts
    test::probe (p).holdLPrev = 0.8f;  test::probe (p).holdL = 0.8;
    test::probe (p).holdRPrev = 0.6f;  test::probe (p).holdR = 0.6;
    tickAt (0.5f);
    EXPECT_EQ (test::probe (p).holdLShown, 0.8f);
    // The latch takes the float shown value, widened to double.
    EXPECT_EQ (test::probe (p).latchL, (double) 0.8f);
    EXPECT_EQ (test::probe (p).latchR, (double) 0.6f);

    test::probe (p).holdLPrev = 0.8f;  test::probe (p).holdL = 0.3;
    test::probe (p).holdRPrev = 0.6f;  test::probe (p).holdR = 0.2;
    // Both held values fall, but the shown holds stay at their latches of 0.8 and 0.6.
    tickAt (1.0f);
    EXPECT_EQ (test::probe (p).holdLShown, 0.8f);            // the latch, not the falling hold
    EXPECT_EQ (test::probe (p).holdRShown, 0.6f);
    EXPECT_EQ (meterR().holdValue, 0.6f);

    // No range test on the right latch (the VU meter has one): a latch of 5 is shown as 5.
    test::probe (p).latchR = 5.0;
    // The latch of 5 is shown as it is, with no upper limit applied.
    tickAt (0.5f);
    EXPECT_EQ (test::probe (p).holdRShown, 5.0f);
    EXPECT_EQ (test::probe (p).latchR, 5.0);

    // Off and On do not latch.
    setParam (p, holdIndex, 1.0f);
    test::probe (p).holdLPrev = 0.8f;  test::probe (p).holdL = 0.3;
    // With hold On, the falling hold at fraction 1 is shown at its newer value of 0.3.
    tickAt (1.0f);
    EXPECT_EQ (test::probe (p).holdLShown, 0.3f);
}

TEST_F (PpmEditorFixture, HoldNeedlesShowInInfinityAndOn)
{
    struct Case { float hold; bool shown; };

    // The switch changes at 0.25: 0.24 is Off with no hold needles, 0.25 and above show them.
    for (const auto& c : { Case { 0.0f, false }, Case { 0.24f, false }, Case { 0.25f, true },
                           Case { 0.5f, true }, Case { 1.0f, true } })
    {
        setParam (*processor, holdIndex, c.hold);
        tickAt (0.5f);
        EXPECT_EQ (meterL().showHold, c.shown) << c.hold;
        EXPECT_EQ (meterR().showHold, c.shown) << c.hold;
    }
}

TEST_F (PpmEditorFixture, AClickOnEitherMeterRestartsBothHoldsInEveryMode)
{
    for (const float hold : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE ("Hold " + std::to_string (hold));

        auto& p = *processor;
        setParam (p, holdIndex, hold);
        test::probe (p).needleLPrev = 0.4f;  test::probe (p).needleL = 0.4;
        test::probe (p).needleRPrev = 0.3f;  test::probe (p).needleR = 0.3;
        test::probe (p).holdL = test::probe (p).holdR = 0.9;
        test::probe (p).holdLPrev = test::probe (p).holdRPrev = 0.9f;
        test::probe (p).latchL = test::probe (p).latchR = 0.9;
        test::probe (p).holdCountL = test::probe (p).holdCountR = 50;

        (hold == 0.5f ? meterL() : meterR()).clickedHold = true;
        tickAt (0.5f);

        // The click flags are consumed by the tick that acts on them.
        EXPECT_FALSE (meterL().clickedHold || meterR().clickedHold);
        EXPECT_EQ (test::probe (p).holdL, 0.4);
        EXPECT_EQ (test::probe (p).holdR, 0.3);
        EXPECT_NEAR (test::probe (p).latchL, 0.4, 1.0e-7);      // in Infinity the latch takes the shown hold, in float
        EXPECT_NEAR (test::probe (p).latchR, 0.3, 1.0e-7);
        EXPECT_EQ (test::probe (p).holdCountL, 0);
        EXPECT_EQ (test::probe (p).holdCountR, 0);

        // The hold shows at the needle at once: no glide down from the old hold, which in
        // Infinity would latch the old peak again.
        EXPECT_NEAR (test::probe (p).holdLShown, 0.4f, 1.0e-6f);
        EXPECT_NEAR (test::probe (p).holdRShown, 0.3f, 1.0e-6f);

        // Without a click nothing restarts.
        test::probe (p).holdL = 0.9;
        // With no click pending the tick leaves the held value of 0.9 alone.
        tickAt (0.5f);
        EXPECT_EQ (test::probe (p).holdL, 0.9);
    }
}

TEST_F (PpmEditorFixture, OverLampsLatchAndAClickReleasesThemOverTwoTicks)
{
    auto& p = *processor;
    // ledState -1 is off, 1 bright and 0 dim while latched.
    const double overs = ppm::globalSettings().overSamples;

    tickAt (0.5f);
    EXPECT_EQ (meterL().ledState, -1);

    test::probe (p).overCountL = overs;
    tickAt (0.5f);
    EXPECT_EQ (meterL().ledState, 1);          // the tick that takes the count: bright
    // The count is zeroed once taken, so the same over does not light the lamp again.
    EXPECT_EQ (test::probe (p).overCountL, 0.0);
    EXPECT_EQ (meterR().ledState, -1);

    // One short of overSamples: the lamp stays off and the count is kept for later ticks.
    test::probe (p).overCountR = overs - 1;                  // not yet: the count stays
    tickAt (0.5f);
    EXPECT_EQ (meterL().ledState, 0);          // latched: dim
    EXPECT_EQ (meterR().ledState, -1);
    EXPECT_EQ (test::probe (p).overCountR, overs - 1);

    // Clicking the right meter releases the left lamp too.
    meterR().clickedLed = true;                // a click on either meter
    tickAt (0.5f);
    EXPECT_FALSE (meterR().clickedLed);
    EXPECT_EQ (meterL().ledState, -1);         // shown off in that tick ...
    EXPECT_TRUE (editor->ledLatchedL);
    tickAt (0.5f);
    EXPECT_FALSE (editor->ledLatchedL);        // ... released in the next
    EXPECT_EQ (meterL().ledState, -1);

    // A click in the tick of a new over keeps that lamp bright and latched.
    test::probe (p).overCountR = overs + 3;
    meterL().clickedLed = true;
    tickAt (0.5f);
    EXPECT_EQ (meterR().ledState, 1);
    tickAt (0.5f);
    EXPECT_EQ (meterR().ledState, 0);
}

TEST_F (PpmEditorFixture, AClickReleasesARightLampLatchedOnItsOwn)
{
    auto& p = *processor;
    // Only the right channel reaches the over count, so only the right lamp latches.
    test::probe (p).overCountR = ppm::globalSettings().overSamples;
    tickAt (0.5f);
    tickAt (0.5f);
    EXPECT_EQ (meterR().ledState, 0);          // latched: dim
    EXPECT_EQ (meterL().ledState, -1);         // the left lamp never lit

    meterL().clickedLed = true;                // a click on the other meter
    tickAt (0.5f);
    EXPECT_EQ (meterR().ledState, -1);         // shown off in that tick ...
    tickAt (0.5f);
    EXPECT_FALSE (editor->ledLatchedR);        // ... released in the next
    EXPECT_EQ (meterR().ledState, -1);
}

TEST_F (PpmEditorFixture, BusyAudioThreadFreezesTheMetersButNotTheControls)
{
    auto& p = *processor;
    test::probe (p).needleLPrev = 0.7f;
    test::probe (p).needleL = 0.7;
    tickAt (0.5f);
    const float shown = meterL().needleValue;

    // This thread holds the callback lock for 100 ms while it changes the needle and sets hold to
    // On.
    std::thread audio ([&p]
    {
        const juce::ScopedLock sl (p.getCallbackLock());
        test::probe (p).needleLPrev = 0.2f;
        test::probe (p).needleL = 0.2;
        setParam (p, holdIndex, 1.0f);
        juce::Thread::sleep (100);
    });

    // The tick comes 20 ms in, while the lock is still held: the meter keeps its value, yet the
    // hold switch already shows position 2 from the new parameter.
    juce::Thread::sleep (20);
    editor->timerCallback();
    audio.join();

    EXPECT_EQ (meterL().needleValue, shown);
    EXPECT_EQ (front().holdSwitch->getValue(), 2.0);
}

TEST_F (PpmEditorFixture, AudioThreadProcessingWhileTheEditorRuns)
{
    // The editor's own timer and control callbacks on this (the message) thread, against the
    // audio thread and a host thread; under ThreadSanitizer any race fails.
    auto& p = *processor;
    // Prepares the meter at 48 kHz with two inputs and two outputs.
    test::prepareMeter (p, 48000.0, 2, 2);
    juce::Random hostRandom (5), messageRandom (6);
    juce::MemoryBlock chunk;
    int ticks = 0;

    // Three callbacks run at once: host parameter and state calls, an empty one, and this thread's
    // editor work; the result is the count of audio blocks processed.
    const int blocks = test::runAllThreadsAtOnce (p,
        [&]
        {
            setParam (p, holdIndex, hostRandom.nextFloat());
            setParam (p, lrmsIndex, hostRandom.nextFloat());
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        },
        [] {},
        [&]
        {
            // About one tick in eight clicks the hold of a random meter.
            if (messageRandom.nextInt (8) == 0)
                (messageRandom.nextBool() ? meterL() : meterR()).clickedHold = true;

            editor->timerCallback();

            // Every fifth tick moves controls without notifications and then applies them by hand,
            // as the change message and the command message would.
            if ((++ticks % 5) == 0)
            {
                back().overCountKnob->setValue (messageRandom.nextInt (10), juce::dontSendNotification);
                front().holdSwitch->setValue (messageRandom.nextInt (3), juce::dontSendNotification);
                editor->changeListenerCallback (nullptr);
                back().integrationKnob->setValue (messageRandom.nextInt (21), juce::dontSendNotification);
                editor->handleCommandMessage (ppm::integrationIndex);
            }
        });

    EXPECT_GT (blocks, 0);
    EXPECT_GT (ticks, 0);
    EXPECT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).holdR));
}

//==============================================================================
TEST_F (PpmEditorFixture, RefreshSetsTheControlsFromTheSettingsAndParameters)
{
    // Each case gives the raw settings and parameters, then the control positions and texts that
    // refreshControls (true) must produce from them.
    struct Case
    {
        float overRef, over, mid, reference, integration, hold, ret, holdParameter, lrms;
        double overRefKnob, overCountKnob, midSwitch, referenceKnob, integrationKnob, holdKnob, returnKnob, holdSwitch;
        bool ms;
        const char *referenceText, *integrationText, *holdText, *returnText;
    };

    const std::vector<Case> cases {
        // The defaults as the store gives them.
        { 0.0f, 0.222f, 0.5f, 0.5f, 0.52f, 0.5f, 0.5f, 0.0f, 0.0f,
          0, 2, 1, 12, 10, 10, 10, 0, false, "-12.0dBFS", "10.1ms", "1.00s", "1.00s" },
        // Fine positions snap to whole steps, halves up: 12.3 -> 12, 10.25 -> 10, 10.5 -> 11.
        { 1.0f, 1.0f, 1.0f, (float) (12.3 * (double) 0.041666f), 0.5125f, 0.525f, 0.0f, 0.3f, 0.5f,
          3, 9, 2, 12, 10, 11, 0, 1, true, "-11.7dBFS", "10.1ms", "1.12s", "0.10s" },
        // 11.46 reference steps: 11.5 on the fine grid, then 12.
        // Hold 0.2499999851 snaps to Off (in double); LR/MS 0.49999997 turns MS on (the sum in float).
        { 0.333f, 0.0f, 0.24f, (float) (11.46 * (double) 0.041666f), 1.0f, 1.0f, 1.0f, 0.2499999851f, 0.49999997f,
          1, 0, 0, 12, 20, 20, 20, 0, true, "-12.5dBFS", "100.0ms", "10.00s", "10.00s" },
        { 0.0f, 0.111f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.49f,
          0, 1, 1, 12, 10, 10, 10, 0, false, "-12.0dBFS", "10.0ms", "1.00s", "1.00s" },
        { 0.667f, 0.555f, 0.0f, 1.0f, 0.0f, 0.0f, 0.05f, 0.75f, 1.0f,
          2, 5, 0, 24, 0, 0, 1, 2, true, "0.0dBFS", "0.0ms", "0.10s", "0.13s" },
        // Mid attenuation rounds to the nearest switch position: 0.76 is M6, 0.74 is M3, 0.26 is M3.
        { 0.0f, 0.222f, 0.76f, 0.5f, 0.52f, 0.5f, 0.5f, 0.0f, 0.0f,
          0, 2, 2, 12, 10, 10, 10, 0, false, "-12.0dBFS", "10.1ms", "1.00s", "1.00s" },
        { 0.0f, 0.222f, 0.74f, 0.5f, 0.52f, 0.5f, 0.5f, 0.0f, 0.0f,
          0, 2, 1, 12, 10, 10, 10, 0, false, "-12.0dBFS", "10.1ms", "1.00s", "1.00s" },
        { 0.0f, 0.222f, 0.26f, 0.5f, 0.52f, 0.5f, 0.5f, 0.0f, 0.0f,
          0, 2, 1, 12, 10, 10, 10, 0, false, "-12.0dBFS", "10.1ms", "1.00s", "1.00s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.referenceText);

        // Settings are written straight into the shared settings and parameters through the host,
        // bypassing the controls.
        ppm::setGlobalSetting (ppm::overRefIndex, c.overRef);
        ppm::setGlobalSetting (ppm::overIndex, c.over);
        ppm::setGlobalSetting (ppm::midIndex, c.mid);
        ppm::setGlobalSetting (ppm::referenceIndex, c.reference);
        ppm::setGlobalSetting (ppm::integrationIndex, c.integration);
        ppm::setGlobalSetting (ppm::holdIndex, c.hold);
        ppm::setGlobalSetting (ppm::returnIndex, c.ret);
        setParam (*processor, holdIndex, c.holdParameter);
        setParam (*processor, lrmsIndex, c.lrms);

        editor->refreshControls (true);

        EXPECT_EQ (back().overRefKnob->getValue(), c.overRefKnob);
        EXPECT_EQ (back().overCountKnob->getValue(), c.overCountKnob);
        EXPECT_EQ (back().midAttenSwitch->getValue(), c.midSwitch);
        EXPECT_EQ (back().referenceKnob->getValue(), c.referenceKnob);
        EXPECT_EQ (back().integrationKnob->getValue(), c.integrationKnob);
        EXPECT_EQ (back().holdTimeKnob->getValue(), c.holdKnob);
        EXPECT_EQ (back().returnKnob->getValue(), c.returnKnob);
        EXPECT_EQ (back().referenceKnob->getInterval(), 1.0);      // whole steps, even under Shift
        EXPECT_EQ (front().holdSwitch->getValue(), c.holdSwitch);
        EXPECT_EQ (front().lrmsButton->getToggleState(), c.ms);
        // Comparing pixel data checks that the background shares the MS or LR image's data, not
        // just its look.
        EXPECT_TRUE (front().background.getPixelData() == (c.ms ? front().msBackground : front().lrBackground).getPixelData());
        EXPECT_EQ (back().referenceText, c.referenceText);
        EXPECT_EQ (back().integrationText, c.integrationText);
        EXPECT_EQ (back().holdTimeText, c.holdText);
        EXPECT_EQ (back().returnText, c.returnText);
    }
}

// A text knob is set from its setting only when the text it would show differs from the text
// already shown.
TEST_F (PpmEditorFixture, TextKnobsMoveOnlyWhenTheirTextChanges)
{
    editor->refreshControls (true);
    back().integrationKnob->setValue (3, juce::dontSendNotification);
    back().referenceKnob->setValue (3, juce::dontSendNotification);

    editor->refreshControls (true);
    EXPECT_EQ (back().integrationKnob->getValue(), 3.0);      // text unchanged: left alone
    EXPECT_EQ (back().referenceKnob->getValue(), 3.0);

    ppm::setGlobalSetting (ppm::integrationIndex, 0.7f);
    editor->refreshControls (true);
    // Integration 0.7 is 0.7 of the knob's 20 steps: position 14; the reference text did not
    // change, so its knob stays at 3.
    EXPECT_EQ (back().integrationKnob->getValue(), 14.0);
    EXPECT_EQ (back().referenceKnob->getValue(), 3.0);

    // With false nothing changes.
    ppm::setGlobalSetting (ppm::overRefIndex, 1.0f);
    // refreshControls (false) skips the controls, so the new over-reference setting is not shown
    // yet.
    editor->refreshControls (false);
    EXPECT_EQ (back().overRefKnob->getValue(), 0.0);
}

TEST_F (PpmEditorFixture, AChangedTextRepaintsOnlyItsOwnRectangle)
{
    /** Stands in for the back panel's cached image: records every area the panel asks to repaint. */
    struct RepaintRecorder : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override           {}
        // Records the whole 540 × 167 panel, so a full repaint would contain the point checked
        // below.
        bool invalidateAll() override                   { areas.add ({ 0, 0, 540, 167 }); return false; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return false; }
        void releaseResources() override                {}
        juce::RectangleList<int> areas;
    };

    struct Case { int setting; float value; juce::Rectangle<int> textArea; };
    const Case cases[] {
        { ppm::referenceIndex,   0.25f, { 24, 67, 44, 20 } },
        { ppm::integrationIndex, 0.7f,  { 137, 70, 40, 20 } },
        { ppm::holdIndex,        0.8f,  { 84, 145, 35, 20 } },
        { ppm::returnIndex,      0.3f,  { 196, 145, 35, 20 } },
    };

    editor->refreshControls (true);
    back().setVisible (true);
    auto* recorder = new RepaintRecorder();
    // The panel now owns the recorder and deletes it when nullptr replaces it at the end.
    back().setCachedComponentImage (recorder);          // the panel owns it from here

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        recorder->areas.clear();
        ppm::setGlobalSetting (c.setting, c.value);
        editor->refreshControls (true);

        // The text's rectangle is repainted (besides the knob that moved), not the whole panel.
        EXPECT_TRUE (recorder->areas.containsRectangle (c.textArea));
        // (300, 10) lies outside every listed text rectangle, so containing it would mean a
        // repaint of the whole panel.
        EXPECT_FALSE (recorder->areas.containsPoint ({ 300, 10 }));
    }

    recorder->areas.clear();
    editor->refreshControls (true);                     // no text changed: nothing to repaint
    EXPECT_TRUE (recorder->areas.isEmpty());
    back().setCachedComponentImage (nullptr);
}

TEST_F (PpmEditorFixture, OpeningAppliesEveryControlOnceAndTellsTheHost)
{
    // Another instance's settings and this one's parameters, before the editor opens.
    editor.reset();
    // The editor is gone, so these settings and parameters change without it seeing them.
    ppm::setGlobalSetting (ppm::overRefIndex, 1.0f);
    setParam (*processor, holdIndex, 0.3f);
    setParam (*processor, lrmsIndex, 0.7f);

    editor = std::make_unique<TarnOrvelAudioProcessorEditor> (*processor);
    editor->stopTimer();
    // The constructor alone has not yet applied its controls; that waits for its change message.
    EXPECT_EQ (param (*processor, holdIndex), 0.3f);

    test::deliverPostedMessages();              // the constructor's change message

    // Hold 0.3 shows switch position 1, which applies as 0.5; LR/MS 0.7 turns MS on, applied as
    // 1.0; over-reference 1.0 shows knob 3, applied as 3 × 0.333.
    EXPECT_EQ (param (*processor, holdIndex), 0.5f);                            // the switch's position 1
    EXPECT_EQ (param (*processor, lrmsIndex), 1.0f);
    EXPECT_EQ ((float) ppm::globalSettings().overRefSetting, (float) (3 * (double) 0.333f));   // 0.999
    EXPECT_EQ ((float) ppm::globalSettings().overRefSetting, 0.999f);
    EXPECT_EQ (back().referenceText, "-12.0dBFS");
}

TEST_F (PpmEditorFixture, ApplyWritesTheSettingsAndParameters)
{
    // Over-count positions 0, 2 and 9 give 1, 3 and 10 samples: the position plus one.
    struct Case { double overRef, overCount, holdSwitch, mid; bool ms; float overRefSetting, overSetting, hold, midSetting, lrms; double overSamples; };
    const std::vector<Case> cases {
        { 0, 0, 0, 0, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1 },
        { 1, 2, 1, 1, true, (float) (1 * (double) 0.333f), (float) (2 * (double) 0.111f), 0.5f, 0.5f, 1.0f, 3 },
        { 3, 9, 2, 2, false, 0.999f, (float) (9 * (double) 0.111f), 1.0f, 1.0f, 0.0f, 10 },
    };

    for (const auto& c : cases)
    {
        back().overRefKnob->setValue (c.overRef, juce::dontSendNotification);
        back().overCountKnob->setValue (c.overCount, juce::dontSendNotification);
        back().midAttenSwitch->setValue (c.mid, juce::dontSendNotification);
        front().holdSwitch->setValue (c.holdSwitch, juce::dontSendNotification);
        front().lrmsButton->setToggleState (c.ms, juce::dontSendNotification);
        // setValue without notification does not set these flags, so the test sets them; applying
        // clears both.
        back().uiChanged = true;
        front().uiChanged = true;

        editor->changeListenerCallback (nullptr);

        const auto& s = ppm::globalSettings();
        EXPECT_EQ ((float) s.overRefSetting, c.overRefSetting);
        EXPECT_EQ ((float) s.overSetting, c.overSetting);
        EXPECT_EQ (s.overSamples, c.overSamples);
        EXPECT_EQ (s.midSetting, (double) c.midSetting);
        EXPECT_EQ (param (*processor, holdIndex), c.hold);
        EXPECT_EQ (param (*processor, lrmsIndex), c.lrms);
        EXPECT_TRUE (front().background.getPixelData() == (c.ms ? front().msBackground : front().lrBackground).getPixelData());
        EXPECT_FALSE (back().uiChanged || front().uiChanged);
        // Applying also refreshes the return text, which must match the processor's own text for
        // it.
        EXPECT_EQ (back().returnText, processor->getSettingText (ppm::returnIndex));
    }
}

TEST_F (PpmEditorFixture, AnAppliedChangeSendsHoldAgainAndRestartsTheHoldsOutsideInfinity)
{
    auto& p = *processor;

    // Only Infinity (0.5) keeps the held value; Off and On restart it at the needle's 0.2.
    for (const auto& [hold, restarts] : { std::pair { 0.0f, true }, std::pair { 0.5f, false }, std::pair { 1.0f, true } })
    {
        setParam (p, holdIndex, hold);
        editor->refreshControls (true);
        test::probe (p).needleL = 0.2;
        test::probe (p).holdL = 0.9;

        back().overCountKnob->setValue (4, juce::dontSendNotification);
        editor->changeListenerCallback (nullptr);       // any control: the hold switch goes too
        EXPECT_EQ (test::probe (p).holdL, restarts ? 0.2 : 0.9) << "Hold " << hold;
    }
}

TEST_F (PpmEditorFixture, TextKnobsApplyOnTheirCommandMessages)
{
    // Command ids 3 to 6 belong to the reference, integration, hold-time and return knobs.
    struct Case { int command; juce::Slider* knob; double value; int setting; double raw; const char* text; };
    const std::vector<Case> cases {
        { 3, back().referenceKnob.get(), 24, ppm::referenceIndex, (double) (float) (24 * (double) 0.041666f), "-0.0dBFS" },
        { 3, back().referenceKnob.get(), 12.3, ppm::referenceIndex, (double) (float) (12.3 * (double) 0.041666f), "-11.7dBFS" },
        { 4, back().integrationKnob.get(), 16, ppm::integrationIndex, 0.8, "40.0ms" },
        { 5, back().holdTimeKnob.get(), 20, ppm::holdIndex, 1.0, "10.00s" },
        { 6, back().returnKnob.get(), 2, ppm::returnIndex, 0.1, "0.15s" },
    };

    const auto& s = ppm::globalSettings();
    const auto raw = [&s] (int setting)
    {
        switch (setting)
        {
            case ppm::referenceIndex:   return (double) s.referenceSetting;
            case ppm::integrationIndex: return (double) s.integrationSetting;
            case ppm::holdIndex:        return (double) s.holdSetting;
            default:                    return (double) s.returnSetting;
        }
    };

    for (const auto& c : cases)
    {
        // A 0.1 interval lets 12.3 be set as a fine position; the whole-step interval is restored
        // after each case.
        c.knob->setRange (0, c.knob->getMaximum(), 0.1);
        c.knob->setValue (c.value, juce::dontSendNotification);
        editor->handleCommandMessage (c.command);
        EXPECT_EQ (raw (c.setting), c.raw) << c.command;
        EXPECT_EQ (processor->getSettingText (c.setting), c.text) << c.command;
        c.knob->setRange (0, c.knob->getMaximum(), 1);
    }

    // Other ids change nothing (the back face is repainted all the same).
    const double gain = s.refGain, over = s.overSetting;
    // These ids are not text-knob commands, so the gain and over setting must stay as they were.
    for (const int id : { 7, 8, 9, 2, 0 })
        editor->handleCommandMessage (id);
    EXPECT_EQ ((double) s.refGain, gain);
    EXPECT_EQ ((double) s.overSetting, over);
}

TEST_F (PpmEditorFixture, TurningAKnobPostsItsCommandBeforeTheChange)
{
    // The change message the editor posted when it opened is delivered first, so it cannot act on
    // what follows.
    test::deliverPostedMessages();              // the opening's change message

    // A synchronous change marks the panel changed and posts the knob's command; delivery applies
    // the command, then the change, which clears the flag.
    back().returnKnob->setValue (16, juce::sendNotificationSync);
    EXPECT_TRUE (back().uiChanged);
    test::deliverPostedMessages();

    // Position 16 of 20 gives raw 0.8, shown as "4.00s".
    EXPECT_EQ ((double) ppm::globalSettings().returnSetting, 0.8);
    EXPECT_EQ (back().returnText, "4.00s");
    EXPECT_FALSE (back().uiChanged);
}

TEST_F (PpmEditorFixture, AFlipClickWithAControlChangeAppliesNothing)
{
    test::deliverPostedMessages();              // the opening's change message
    const auto click = [] (juce::Component& c, float x, float y) { test::press (c, x, y, juce::ModifierKeys::leftButtonModifier); };

    // The hold switch moved and the name plate clicked before the change message arrives.
    front().holdSwitch->setValue (2, juce::sendNotificationSync);
    // (270, 155) is inside the front face's flip zone.
    click (front(), 270.0f, 155.0f);
    test::deliverPostedMessages();

    EXPECT_TRUE (back().isVisible());
    EXPECT_FALSE (front().uiChanged || back().uiChanged);
    EXPECT_EQ (param (*processor, holdIndex), 0.0f);           // not applied
    editor->refreshControls (true);
    EXPECT_EQ (front().holdSwitch->getValue(), 0.0);           // and set back from the parameter

    // On the back face: a text knob turned, another knob turned, and the background clicked.
    const float overRef = ppm::globalSettings().overRefSetting;
    back().referenceKnob->setValue (20, juce::sendNotificationSync);     // posts command 3 before its change
    back().overRefKnob->setValue (2, juce::sendNotificationSync);
    click (back(), 300.0f, 140.0f);
    test::deliverPostedMessages();

    EXPECT_TRUE (front().isVisible());
    EXPECT_FALSE (front().uiChanged || back().uiChanged);
    EXPECT_EQ ((float) ppm::globalSettings().overRefSetting, overRef);                             // not applied
    EXPECT_EQ (ppm::globalSettings().referenceSetting, (double) (float) (20 * (double) 0.041666f));  // its command was
    // The command stores the reference at once: 20 × 0.041666 as a float, written out to nine
    // significant digits.
    EXPECT_EQ (platform::SettingsStore::getValue (storeKey + "orvelReference", "absent"), "0.833320022");

    editor->refreshControls (true);
    // The discarded over-reference change is undone once the controls are refreshed from the
    // stored setting.
    EXPECT_EQ (back().overRefKnob->getValue(), 0.0);          // back to the stored value
    EXPECT_EQ (back().referenceKnob->getValue(), 20.0);
}

TEST_F (PpmEditorFixture, FacesTurnAndLeavingTheBackStoresAllSevenSettings)
{
    const juce::StringArray names { "orvelReference", "orvelIntegration", "orvelHold", "orvelReturn",
                                    "orvelOver", "orvelOverReference", "orvelMS" };

    front().flipRequest = true;
    editor->changeListenerCallback (nullptr);
    EXPECT_FALSE (front().flipRequest);
    EXPECT_TRUE (back().isVisible());
    EXPECT_FALSE (front().isVisible());

    // Nothing is stored by turning to the back, nor while it is shown.
    for (const auto& n : names)
        EXPECT_EQ (platform::SettingsStore::getValue (storeKey + n, "absent"), "absent") << n;

    // Changed while the back face is shown, so it is stored as "0.25" on leaving.
    ppm::setGlobalSetting (ppm::holdIndex, 0.25f);
    back().flipRequest = true;
    editor->changeListenerCallback (nullptr);
    EXPECT_FALSE (back().flipRequest);
    EXPECT_TRUE (front().isVisible());
    EXPECT_FALSE (back().isVisible());
    EXPECT_GT (editor->getIndexOfChildComponent (&front()), editor->getIndexOfChildComponent (&back()));

    // Floats are written with nine significant digits, so 0.222 becomes "0.222000003".
    const juce::StringArray stored { "0.5", "0.512499988", "0.25", "0.5", "0.222000003", "0", "0.5" };

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (platform::SettingsStore::getValue (storeKey + names[i], "absent"), stored[i]) << names[i];
}

TEST_F (PpmEditorFixture, SettingsReachEveryEditorInTheProcess)
{
    TarnOrvelAudioProcessor secondProcessor;
    TarnOrvelAudioProcessorEditor second (secondProcessor);
    second.stopTimer();

    back().integrationKnob->setValue (16, juce::dontSendNotification);
    editor->handleCommandMessage (ppm::integrationIndex);
    back().overCountKnob->setValue (7, juce::dontSendNotification);
    editor->changeListenerCallback (nullptr);

    // The second editor's tick refreshes its controls from the shared settings, including the
    // integration text.
    second.timerCallback();
    EXPECT_EQ (second.backPanel->integrationKnob->getValue(), 16.0);
    EXPECT_EQ (second.backPanel->integrationText, "40.0ms");
    EXPECT_EQ (second.backPanel->overCountKnob->getValue(), 7.0);
    EXPECT_EQ (secondProcessor.getSettingText (ppm::integrationIndex), "40.0ms");

    // The parameters stay each instance's own.
    front().holdSwitch->setValue (2, juce::dontSendNotification);
    editor->changeListenerCallback (nullptr);
    second.timerCallback();
    // The hold parameter belongs to the first processor, so the second switch stays at 0.
    EXPECT_EQ (second.frontPanel->holdSwitch->getValue(), 0.0);
}

TEST_F (PpmEditorFixture, FlipZoneOfTheFrontPanel)
{
    struct Case { int x, y; bool flips; };

    // (216, 142) and (329, 166) are inside; one pixel left of 216, at x 330, or at y 141 is
    // outside.
    for (auto c : { Case { 216, 142, true }, Case { 329, 166, true }, Case { 270, 155, true }, Case { 215, 142, false },
                    Case { 330, 150, false }, Case { 250, 141, false } })
    {
        front().flipRequest = false;
        test::press (front(), (float) c.x, (float) c.y, juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (front().flipRequest, c.flips) << c.x << ", " << c.y;
    }
}

//==============================================================================
TEST_F (PpmEditorFixture, UnrulyStoreValuesShowAsAnyValueOutOfRange)
{
    // Every setting in the store holds the same text; the controls after loading it, refreshing
    // and a tick (which must return).
    const auto controlsWithStoreText = [this] (const char* text)
    {
        for (auto* name : { "orvelReference", "orvelIntegration", "orvelHold", "orvelReturn", "orvelOver", "orvelOverReference", "orvelMS" })
            platform::SettingsStore::setValue (storeKey + name, text);

        // Without clearing settingsLoaded, loadGlobalSettings would not read the store again.
        ppm::globalSettings().settingsLoaded = false;
        ppm::loadGlobalSettings();
        editor->refreshControls (true);
        editor->timerCallback();
        // The tick and refresh must not keep posting messages indefinitely.
        EXPECT_TRUE (test::postedMessagesSettle());

        return std::vector<double> { back().referenceKnob->getValue(), back().returnKnob->getValue(), back().integrationKnob->getValue(),
                                     back().holdTimeKnob->getValue(), back().overRefKnob->getValue(), back().overCountKnob->getValue(),
                                     back().midAttenSwitch->getValue() };
    };

    // Numbers beyond any range show as a plain value out of range; texts that are no number as 0.
    const auto outOfRange = controlsWithStoreText ("2");
    // These two texts give the baselines: "2" lies outside every setting's range, "0" inside all
    // of them.
    const auto zero = controlsWithStoreText ("0");

    // Huge, tiny, overflowing and negative numbers must all give exactly the controls "2" gives.
    for (auto* text : { "1e400", "-1e400", "1e30", "-1e30", "3.5e38", "-2" })
        EXPECT_EQ (controlsWithStoreText (text), outOfRange) << text;

    for (auto* text : { "nan", "inf", "-inf", "-nan" })
        EXPECT_EQ (controlsWithStoreText (text), zero) << text;
}
