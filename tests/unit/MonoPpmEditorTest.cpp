// The mono PPM editor as a component under a message manager: the display timer, the meter click,
// the over lamp, the hold switch, the faces and the settings poll.
#include <ppm_mono/PluginEditor.h>
#include <shared/display/EmbeddedImages.h>
#include <platform/settings/SettingsStore.h>
#include <support/UnrulyValues.h>
#include <support/MousePress.h>
#include <support/HostParameters.h>
#include <support/MessagePump.h>
#include <support/MeterRig.h>
#include <support/DisplayRig.h>
#include <support/TestSupport.h>
#include <support/ThreadRig.h>

#include <chrono>
#include <thread>
#include <support/TestAccess.h>
#include <support/ProcessorProbe.h>
#include <support/EditorCases.h>
#include <support/PpmEditorCases.h>

using namespace tarn;
using tarn::platform::SettingsStore;

namespace
{
    using test::param;
    using test::setParam;

    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\";

    /** The hold time the stereo PPM stores, and what the mono PPM reads from it. */
    void storeHold (const char* text)       { SettingsStore::setValue (key + "orvelHold", text); }
    double holdMs()                         { return ppm_mono::globalSettings().holdMs; }

    std::unique_ptr<TarnOrvelMAudioProcessorEditor> openEditor (TarnOrvelMAudioProcessor& p)
    {
        auto e = std::make_unique<TarnOrvelMAudioProcessorEditor> (p);
        e->stopTimer();                      // ticks are driven by hand
        return e;
    }

    struct MonoPpmEditor : public ::testing::Test
    {
        MonoPpmEditor()
        {
            processor = std::make_unique<TarnOrvelMAudioProcessor>();
            editor = openEditor (*processor);
            test::deliverPostedMessages();
        }

        ~MonoPpmEditor() override
        {
            editor.reset();
            processor.reset();
        }

        /** One display tick at block fraction b of the millisecond clock. */
        void tickAtFraction (double b)      { test::tickAfter (*processor, *editor, b); }

        /** The needle, hold and latch held still at the given values, as between blocks. */
        void holdStill (double needle, double hold)
        {
            test::probe (*processor).needleL = needle;
            test::probe (*processor).needleLPrev = (float) needle;
            test::probe (*processor).holdL = hold;
            test::probe (*processor).holdLPrev = (float) hold;
        }

        tarn::ppm::COldVuMeter2& meter()               { return *editor->frontPanel->meter; }

        // For the typed tests of every editor (support/EditorCases.h).
        static constexpr int holdIndex = 0, lrmsIndex = -1;

        juce::ScopedJuceInitialiser_GUI gui;
        test::ScopedStoreFolder store;
        std::unique_ptr<TarnOrvelMAudioProcessor> processor;
        std::unique_ptr<TarnOrvelMAudioProcessorEditor> editor;
    };
}

//==============================================================================
INSTANTIATE_TYPED_TEST_SUITE_P (MonoPpm, EditorHostValues, MonoPpmEditor);

INSTANTIATE_TYPED_TEST_SUITE_P (MonoPpm, PpmEditorHolds, MonoPpmEditor);

TEST_F (MonoPpmEditor, SizeFacesAndTheOneMeter)
{
    EXPECT_EQ (editor->getWidth(), 274);
    EXPECT_EQ (editor->getHeight(), 167);
    EXPECT_TRUE (editor->frontPanel->isVisible());
    EXPECT_FALSE (editor->backPanel->isVisible());
    EXPECT_EQ (meter().getBounds(), juce::Rectangle<int> (12, 16, 250, 115));
    EXPECT_EQ (meter().pivot, juce::Point<float> (126.0f, 149.8f));
    EXPECT_EQ (editor->frontPanel->holdSwitch->getBounds(), juce::Rectangle<int> (167, 142, 87, 24));
    EXPECT_EQ (editor->frontPanel->helpButton->getBounds(), juce::Rectangle<int> (262, 0, 16, 14));
}

TEST_F (MonoPpmEditor, FallingNeedleGlidesAndARisingOneJumps)
{
    struct Case { float previous; double current; double b; float shown; };

    for (auto c : { Case { 1.0f, 0.5, 0.5, 0.75f }, Case { 1.0f, 0.5, 2.0, 0.0f }, Case { 0.5f, 0.8, 2.0, 0.8f } })
    {
        test::probe (*processor).needleLPrev = c.previous;
        test::probe (*processor).needleL = c.current;
        tickAtFraction (c.b);
        EXPECT_NEAR (test::probe (*processor).needleLShown, c.shown, 0.002f) << c.b;
        EXPECT_NEAR (meter().needleValue, juce::jmax (0.16f, c.shown), 0.002f);
    }
}

TEST_F (MonoPpmEditor, AMeterClickRestartsTheHoldInEveryMode)
{
    for (float hold : { 0.0f, 0.5f, 1.0f })
    {
        setParam (*processor, 0, hold);
        holdStill (0.3, 0.9);
        test::probe (*processor).holdLPrev = 0.3f;             // the hold rose in the last block
        test::probe (*processor).holdCountL = 50;
        test::probe (*processor).latchL = 0.95;

        meter().clickedHold = true;
        test::probe (*processor).blockSeconds = 0;             // no interpolation: the values stand
        editor->timerCallback();

        EXPECT_FALSE (meter().clickedHold) << hold;
        EXPECT_EQ (test::probe (*processor).holdL, 0.3) << hold;
        EXPECT_EQ (test::probe (*processor).latchL, hold == 0.5f ? (double) 0.3f : 0.3) << hold;   // Infinity latches the shown float
        EXPECT_EQ (test::probe (*processor).holdCountL, 0) << hold;
    }
}

TEST_F (MonoPpmEditor, InfinityHoldNeverFallsUntilAClick)
{
    setParam (*processor, 0, 0.5f);
    holdStill (0.2, 2.0);
    tickAtFraction (0.5);
    EXPECT_TRUE (meter().showHold);
    EXPECT_EQ (test::probe (*processor).latchL, 2.0);

    holdStill (0.2, 0.4);                        // the hold falls in the processor ...
    tickAtFraction (0.5);
    EXPECT_EQ (test::probe (*processor).holdLShown, 2.0f);     // ... but not on the dial
    EXPECT_EQ (meter().holdValue, 2.0f);

    setParam (*processor, 0, 1.0f);              // On restarts the hold from the needle ...
    EXPECT_EQ (test::probe (*processor).holdL, 0.2);
    tickAtFraction (0.5);
    EXPECT_TRUE (meter().showHold);
    EXPECT_EQ (test::probe (*processor).holdLShown, 0.3f);     // ... and shows it gliding down from the last block

    setParam (*processor, 0, 0.0f);
    tickAtFraction (0.5);
    EXPECT_FALSE (meter().showHold);
}

TEST_F (MonoPpmEditor, AClickInInfinityClearsThePeakDownToTheNeedle)
{
    auto& p = *processor;
    test::prepareMeter (p, 44100.0);

    for (float fraction : { 0.25f, 0.5f, 1.0f, 1.5f })
    {
        SCOPED_TRACE ("click at " + std::to_string (fraction));

        setParam (p, 0, 0.5f);                            // Infinity
        test::burstThenQuietPassage (p, *editor);
        const float peak = test::probe (p).holdLShown;
        ASSERT_GT (peak, 1.5f * test::probe (p).needleLShown) << test::probe (p).needleLShown;   // the hold still shows the burst

        meter().clickedHold = true;
        test::tickAt (p, *editor, fraction);

        // Not somewhere between the old peak and the needle: where the needle stands at the end
        // of the last block, which the falling needle passes at a fraction of 1.
        EXPECT_TRUE (test::withinFloatSteps (test::probe (p).holdLShown, (float) test::probe (p).needleL, 2)) << test::probe (p).holdLShown << " " << test::probe (p).needleL;
        EXPECT_EQ (meter().holdValue, test::probe (p).holdLShown);

        if (fraction == 1.0f)
        {
            EXPECT_EQ (test::probe (p).holdLShown, test::probe (p).needleLShown);
        }

        // Later ticks leave the hold there, and the old peak does not come back with the next block.
        const float clicked = test::probe (p).holdLShown;

        for (float later : { fraction + 0.25f, fraction + 2.0f })
        {
            test::tickAt (p, *editor, later);
            EXPECT_TRUE (test::withinFloatSteps (test::probe (p).holdLShown, clicked, 2)) << test::probe (p).holdLShown << " " << clicked;
        }

        test::feedTone (p, 0.01f, 0.005f, 0.01);
        test::tickAt (p, *editor, 0.5f);
        EXPECT_LE (test::probe (p).holdLShown, clicked) << peak;
    }
}

TEST_F (MonoPpmEditor, OverLampLatchesAndAClickReleasesItOverTwoTicks)
{
    const double overs = ppm_mono::globalSettings().overSamples;

    tickAtFraction (0.5);
    EXPECT_EQ (meter().ledState, -1);

    test::probe (*processor).overCountL = overs;
    tickAtFraction (0.5);
    EXPECT_EQ (meter().ledState, 1);                   // the tick that takes the count: bright
    EXPECT_EQ (test::probe (*processor).overCountL, 0.0);

    tickAtFraction (0.5);
    EXPECT_EQ (meter().ledState, 0);                   // then latched

    meter().clickedLed = true;
    tickAtFraction (0.5);
    EXPECT_EQ (meter().ledState, -1);                  // off in the tick of the click ...
    EXPECT_TRUE (editor->ledLatchedL);
    tickAtFraction (0.5);
    EXPECT_FALSE (editor->ledLatchedL);                // ... released on the next
    EXPECT_EQ (meter().ledState, -1);

    test::probe (*processor).overCountL = overs + 1;                 // a click in a tick that takes an over
    meter().clickedLed = true;
    tickAtFraction (0.5);
    EXPECT_EQ (meter().ledState, 1);
}

TEST_F (MonoPpmEditor, BusyAudioThreadFreezesTheMeterButNotTheSwitchOrThePoll)
{
    holdStill (0.7, 0.7);
    tickAtFraction (0.5);
    const float shown = meter().needleValue;
    const int ticks = test::pollTicks (editor->settingsPoll);

    std::thread audio ([this]
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        holdStill (0.1, 0.1);
        setParam (*processor, 0, 1.0f);
        juce::Thread::sleep (100);
    });

    juce::Thread::sleep (20);
    editor->timerCallback();
    audio.join();

    EXPECT_EQ (meter().needleValue, shown);
    EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), 2.0);
    EXPECT_EQ (test::pollTicks (editor->settingsPoll), ticks + 1);
}

//==============================================================================
TEST_F (MonoPpmEditor, HoldSwitchFollowsTheParameterUnlessAChangeIsPending)
{
    setParam (*processor, 0, 0.74f);
    editor->timerCallback();
    EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), 1.0);

    editor->frontPanel->uiChanged = true;
    setParam (*processor, 0, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), 1.0);

    // The pending change is applied: the switch sends 0.5 for Infinity.
    editor->changeListenerCallback (nullptr);
    EXPECT_EQ (param (*processor, 0), 0.5f);
    EXPECT_FALSE (editor->frontPanel->uiChanged);

    // Moving the switch reports at once; a double-click returns it to Off.
    editor->frontPanel->holdSwitch->setValue (2.0, juce::sendNotificationSync);
    test::deliverPostedMessages();
    EXPECT_EQ (param (*processor, 0), 1.0f);
}

TEST (MonoPpmEditorOpening, SendsTheSnappedHoldValueToTheHost)
{
    juce::ScopedJuceInitialiser_GUI gui;
    test::ScopedStoreFolder store;
    TarnOrvelMAudioProcessor p;
    setParam (p, 0, 0.3f);

    auto editor = openEditor (p);
    EXPECT_EQ (param (p, 0), 0.3f);
    test::deliverPostedMessages();
    EXPECT_EQ (param (p, 0), 0.5f);
}

TEST_F (MonoPpmEditor, FrontPictureIsHeldWithoutAlphaInItsColours)
{
    const auto& picture = editor->frontPanel->background;
    const auto decoded = loadEmbeddedImage ("frontBackgroundImage");
    EXPECT_FALSE (picture.hasAlphaChannel());
    ASSERT_EQ (picture.getBounds(), decoded.getBounds());
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 130, 80 }, std::pair { 273, 166 } })
        EXPECT_EQ (picture.getPixelAt (x, y).getARGB(), decoded.getPixelAt (x, y).getARGB());
}

TEST_F (MonoPpmEditor, FlipZoneOfTheFrontPanel)
{
    struct Case { int x, y; bool flips; };

    for (auto c : { Case { 5, 142, true }, Case { 123, 166, true }, Case { 4, 150, false },
                    Case { 124, 150, false }, Case { 60, 141, false } })
    {
        auto& front = *editor->frontPanel;
        front.flipRequest = false;
        test::press (front, (float) c.x, (float) c.y);
        EXPECT_EQ (front.flipRequest, c.flips) << c.x << ", " << c.y;
        EXPECT_FALSE (front.uiChanged);
    }
}

TEST_F (MonoPpmEditor, FacesTurnAndLeavingTheBackReadsTheSettings)
{
    auto& front = *editor->frontPanel;
    auto& back = *editor->backPanel;

    // Turning to the back face reads nothing, and applies nothing while the turn is pending.
    storeHold ("1");
    setParam (*processor, 0, 1.0f);
    front.holdSwitch->setValue (0, juce::dontSendNotification);
    front.flipRequest = true;
    editor->changeListenerCallback (nullptr);
    EXPECT_TRUE (back.isVisible());
    EXPECT_FALSE (front.isVisible());
    EXPECT_EQ (holdMs(), 1000.0);
    EXPECT_EQ (param (*processor, 0), 1.0f);

    // Any press on the back face turns back, after reading the settings; nothing is written.
    test::press (back, 200.0f, 20.0f, juce::ModifierKeys::middleButtonModifier);
    test::deliverPostedMessages();
    EXPECT_TRUE (front.isVisible());
    EXPECT_FALSE (back.isVisible());
    EXPECT_FALSE (back.flipRequest);
    EXPECT_EQ (holdMs(), 10000.0);
    EXPECT_EQ (SettingsStore::getValue (key + "orvelReference", "absent"), "absent");
}

TEST_F (MonoPpmEditor, BackFaceShowsTheVersion)
{
    auto& back = *editor->backPanel;
    EXPECT_EQ (back.versionTextArea(), juce::Rectangle<int> (82, 84, 110, 14));
    EXPECT_TRUE (back.getWantsKeyboardFocus());

    juce::Image image (juce::Image::ARGB, 274, 167, true);
    {
        juce::Graphics g (image);
        back.paint (g);
    }

    // The text is drawn light, bottom-centred in its area, over the dark back picture.
    int light = 0;
    for (int y = 84; y < 98; ++y)
        for (int x = 82; x < 192; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++light;

    EXPECT_GT (light, 10);
}

//==============================================================================
TEST_F (MonoPpmEditor, TheFirstEditorPollsEvery1501stTick)
{
    ASSERT_TRUE (editor->settingsPoll.isOwner());
    storeHold ("0");

    for (int i = 0; i < 1500; ++i)
        editor->timerCallback();

    EXPECT_EQ (holdMs(), 1000.0);                // 1500 ticks counted, nothing read yet
    editor->timerCallback();
    EXPECT_EQ (holdMs(), 100.0);                 // read on the 1501st, about 45 s at 30 ms

    storeHold ("1");
    for (int i = 0; i < 1500; ++i)
        editor->timerCallback();
    EXPECT_EQ (holdMs(), 100.0);
    editor->timerCallback();
    EXPECT_EQ (holdMs(), 10000.0);
}

TEST_F (MonoPpmEditor, ASecondEditorReadsWhenItOpensAndTakesThePollOverWhenTheFirstCloses)
{
    for (int i = 0; i < 700; ++i)
        editor->timerCallback();

    storeHold ("0");
    TarnOrvelMAudioProcessor second;
    EXPECT_EQ (holdMs(), 100.0);                 // the new processor reads ...
    storeHold ("1");
    auto secondEditor = openEditor (second);
    EXPECT_EQ (holdMs(), 10000.0);               // ... and so does the new editor
    EXPECT_FALSE (secondEditor->settingsPoll.isOwner());

    storeHold ("0");
    for (int i = 0; i < 1500; ++i)
        secondEditor->timerCallback();
    EXPECT_EQ (holdMs(), 10000.0);               // it does not poll

    editor.reset();                              // the holder closes
    secondEditor->timerCallback();               // takes the poll over, without counting this tick
    EXPECT_TRUE (secondEditor->settingsPoll.isOwner());
    EXPECT_EQ (test::pollTicks (secondEditor->settingsPoll), 0);

    for (int i = 0; i < 1500; ++i)
        secondEditor->timerCallback();
    EXPECT_EQ (holdMs(), 10000.0);
    secondEditor->timerCallback();
    EXPECT_EQ (holdMs(), 100.0);
}

TEST_F (MonoPpmEditor, ThePeriodicReadKeepsNoThreadWaiting)
{
    // The store is read outside the callback lock: a read on a tick whose meter update is skipped
    // because the audio thread holds the lock still happens, and the audio thread is not kept
    // waiting by it.
    for (int i = 0; i < 1500; ++i)
        editor->timerCallback();

    storeHold ("0");
    std::atomic<bool> locked { false }, release { false };
    std::thread audio ([&]
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        locked = true;
        while (! release) std::this_thread::yield();
    });

    while (! locked) std::this_thread::yield();
    editor->timerCallback();
    release = true;
    audio.join();
    EXPECT_EQ (holdMs(), 100.0);
}

TEST_F (MonoPpmEditor, EditorRunningWhileAStereoPpmThreadChangesTheStore)
{
    // The editor's own timer, clicks, switch and faces on this (the message) thread, reading the
    // store, against the audio thread, a host thread and a stereo PPM storing new settings; under
    // ThreadSanitizer any race fails.
    auto& p = *processor;
    test::prepareMeter (p, 48000.0, 2, 2);

    std::atomic<bool> stop { false };
    std::thread stereoPpm ([&]
    {
        juce::Random random (7);

        while (! stop)
        {
            for (auto* setting : ppm::law::all)
                RegistryNumber::write (ppm::registryKey, setting->valueName, random.nextFloat());

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    juce::Random hostRandom (5), messageRandom (6);
    juce::MemoryBlock chunk;
    int ticks = 0;

    const int blocks = test::runAllThreadsAtOnce (p,
        [&]
        {
            setParam (p, 0, hostRandom.nextFloat());
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        },
        [] {},
        [&]
        {
            if (messageRandom.nextInt (8) == 0)
                meter().clickedHold = meter().clickedLed = true;

            editor->timerCallback();

            if ((++ticks % 5) == 0)
            {
                editor->frontPanel->holdSwitch->setValue (messageRandom.nextInt (3), juce::dontSendNotification);
                editor->changeListenerCallback (nullptr);
                editor->frontPanel->flipRequest = true;
                editor->changeListenerCallback (nullptr);
                editor->backPanel->flipRequest = true;          // turning back reads the store
                editor->changeListenerCallback (nullptr);
            }
        });

    stop = true;
    stereoPpm.join();

    EXPECT_GT (blocks, 0);
    EXPECT_GT (ticks, 0);
    EXPECT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).holdL));
}

//==============================================================================
