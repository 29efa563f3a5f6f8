// The mono VU editor as a component under a message manager: the display tick of one needle, the
// hold switch, the dial backlight, turning the faces, and the settings poll, whose store read
// comes after the tick has left the callback lock.
#include <vu_mono/PluginEditor.h>
#include <shared/display/EmbeddedImages.h>
#include <shared/display/MeterDisplay.h>
#include <platform/settings/SettingsStore.h>
#include <support/UnrulyValues.h>
#include <support/MousePress.h>
#include <support/HostParameters.h>
#include <support/MessagePump.h>
#include <support/TestSupport.h>
#include <support/MeterRig.h>
#include <support/DisplayRig.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <thread>
#include <support/TestAccess.h>
#include <support/ProcessorProbe.h>
#include <support/EditorCases.h>
#include <support/VuEditorCases.h>

using namespace tarn;
using tarn::platform::SettingsStore;

namespace
{
    using test::param;
    using test::setParam;

    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\";

    struct MonoVuEditor : public ::testing::Test
    {
        MonoVuEditor()
        {
            processor = std::make_unique<TarnKestraMAudioProcessor>();
            editor = openEditor();
        }

        ~MonoVuEditor() override
        {
            editor.reset();
            processor.reset();
        }

        std::unique_ptr<TarnKestraMAudioProcessorEditor> openEditor()
        {
            auto e = std::make_unique<TarnKestraMAudioProcessorEditor> (*processor);
            e->stopTimer();                      // ticks are driven by hand
            return e;
        }

        /** One display tick at block fraction b of the millisecond clock. */
        void tickAtFraction (double b)      { test::tickAfter (*processor, *editor, b); }

        // For the typed tests of both VU editors (support/VuEditorCases.h) and of every editor
        // (support/EditorCases.h).
        using Processor = TarnKestraMAudioProcessor;
        static constexpr int holdIndex = 0, lrmsIndex = -1;
        std::vector<COldVuMeter2*> needleMeters() const     { return { editor->frontPanel->meter.get() }; }
        static std::vector<test::HoldClick> holdClicks()    { return { { 0, 0.25f }, { 0, 0.5f }, { 0, 1.0f }, { 0, 1.5f } }; }

        void ticks (TarnKestraMAudioProcessorEditor& e, int count)
        {
            for (int i = 0; i < count; ++i)
                e.timerCallback();
        }

        void press (juce::Component& c, int x, int y)      { test::press (c, (float) x, (float) y); }

        /** Whether the front picture shows the dial frame with this index. */
        bool showsDialFrame (int frame) const
        {
            auto& front = *editor->frontPanel;

            for (auto [x, y] : { std::pair { 5, 5 }, std::pair { 200, 100 }, std::pair { 120, 60 } })
                if (front.background.getPixelAt (12 + x, 16 + y).getARGB() != front.dialStrip.getPixelAt (x, 122 * frame + y).getARGB())
                    return false;

            return true;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        test::ScopedStoreFolder store;
        std::unique_ptr<TarnKestraMAudioProcessor> processor;
        std::unique_ptr<TarnKestraMAudioProcessorEditor> editor;
    };
}

//==============================================================================
INSTANTIATE_TYPED_TEST_SUITE_P (MonoVu, VuEditorClicks, MonoVuEditor);

INSTANTIATE_TYPED_TEST_SUITE_P (MonoVu, EditorHostValues, MonoVuEditor);

TEST_F (MonoVuEditor, FrontPictureIsHeldWithoutAlphaInItsColours)
{
    // Outside the dial, where the backlight frame is drawn, the picture keeps its decoded colours.
    const auto& picture = editor->frontPanel->background;
    const auto decoded = loadEmbeddedImage ("frontBackgroundImage");
    EXPECT_FALSE (picture.hasAlphaChannel());
    ASSERT_EQ (picture.getBounds(), decoded.getBounds());
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 5, 150 }, std::pair { 273, 166 } })
        EXPECT_EQ (picture.getPixelAt (x, y).getARGB(), decoded.getPixelAt (x, y).getARGB());
}

TEST_F (MonoVuEditor, OpeningSendsTheSnappedHoldAndDrawsTheDial)
{
    editor.reset();
    setParam (*processor, 0, 0.6f);
    SettingsStore::setValue (key + "vuBacklit", "0.75");

    editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 274);
    EXPECT_EQ (editor->getHeight(), 167);
    EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), 1.0);
    EXPECT_EQ (vu_mono::globalSettings().backlitSetting, 0.75);     // the editor read the store
    EXPECT_EQ (editor->frontPanel->backlightIndex, 3);
    EXPECT_TRUE (showsDialFrame (3));
    EXPECT_EQ (param (*processor, 0), 0.6f);

    test::deliverPostedMessages();                                    // its own change message
    EXPECT_EQ (param (*processor, 0), 0.5f);
    EXPECT_TRUE (editor->frontPanel->isVisible());
    EXPECT_FALSE (editor->backPanel->isVisible());
}

TEST_F (MonoVuEditor, FallingNeedleGlidesAndTheHoldNeedleShowsFromAQuarter)
{
    struct Case { float previous, current; double b; float shown; };

    for (auto c : { Case { 1.0f, 0.5f, 0.5, 0.75f }, Case { 1.0f, 0.5f, 2.0, 0.0f }, Case { 0.5f, 0.8f, 2.0, 0.8f } })
    {
        test::probe (*processor).needleLPrev = c.previous;
        test::probe (*processor).needleL = c.current;
        tickAtFraction (c.b);
        EXPECT_NEAR (test::probe (*processor).needleLShown, c.shown, 0.002f) << c.b;
        EXPECT_NEAR (editor->frontPanel->meter->needleValue, juce::jmax (-0.05f, c.shown), 0.002f);
    }

    struct Hold { float parameter; bool shown; };

    for (auto h : { Hold { 0.24f, false }, Hold { 0.25f, true }, Hold { 1.0f, true }, Hold { 0.0f, false } })
    {
        setParam (*processor, 0, h.parameter);
        tickAtFraction (0.5);
        EXPECT_EQ (editor->frontPanel->meter->showHold, h.shown) << h.parameter;
    }
}

TEST_F (MonoVuEditor, InfinityHoldNeverFallsAndOnlyAClickOrANewInfinityRestartsIt)
{
    setParam (*processor, 0, 0.5f);                    // Off to Infinity: the latch starts cleared
    test::probe (*processor).holdLPrev = test::probe (*processor).holdL = 0.8f;
    tickAtFraction (0.5);
    EXPECT_EQ (test::probe (*processor).holdLShown, 0.8f);

    test::probe (*processor).holdLPrev = test::probe (*processor).holdL = 0.3f;
    tickAtFraction (0.5);
    EXPECT_EQ (test::probe (*processor).holdLShown, 0.8f);          // latched

    setParam (*processor, 0, 0.5f);                    // Infinity again, as the editor sends it
    tickAtFraction (0.5);
    EXPECT_EQ (test::probe (*processor).holdLShown, 0.8f);          // not restarted

    // A click on the meter restarts the hold from the needle as shown.
    test::probe (*processor).needleLPrev = test::probe (*processor).needleL = 0.2f;
    editor->frontPanel->meter->clickedHold = true;
    tickAtFraction (0.5);
    EXPECT_FALSE (editor->frontPanel->meter->clickedHold);
    EXPECT_EQ (test::probe (*processor).holdL, 0.2f);
    EXPECT_EQ (test::probe (*processor).holdCountL, 0.0f);

    // On, then Infinity: started afresh.
    test::probe (*processor).holdLPrev = test::probe (*processor).holdL = 0.6f;
    tickAtFraction (0.5);
    setParam (*processor, 0, 1.0f);
    setParam (*processor, 0, 0.5f);
    test::probe (*processor).holdLPrev = test::probe (*processor).holdL = 0.4f;
    tickAtFraction (0.5);
    EXPECT_EQ (test::probe (*processor).holdLShown, 0.4f);
}

TEST_F (MonoVuEditor, OverLampLatchesAndIsReleasedOverTwoTicks)
{
    auto& meter = *editor->frontPanel->meter;
    const double overs = vu_mono::globalSettings().overSamples;

    tickAtFraction (0.5);
    EXPECT_EQ (meter.ledState, -1.0f);

    test::probe (*processor).overCountL = overs;
    tickAtFraction (0.5);
    EXPECT_EQ (meter.ledState, 1.0f);
    EXPECT_EQ (test::probe (*processor).overCountL, 0.0);

    test::probe (*processor).overCountL = overs - 1;                 // not yet reached: not taken
    tickAtFraction (0.5);
    EXPECT_EQ (meter.ledState, 0.0f);
    EXPECT_EQ (test::probe (*processor).overCountL, overs - 1);

    meter.clickedLed = true;
    tickAtFraction (0.5);
    EXPECT_EQ (meter.ledState, -1.0f);
    EXPECT_TRUE (editor->ledLatchedL);
    tickAtFraction (0.5);
    EXPECT_FALSE (editor->ledLatchedL);
}

TEST_F (MonoVuEditor, BusyAudioThreadFreezesTheMeterButTheSwitchAndThePollGoOn)
{
    test::probe (*processor).needleLPrev = test::probe (*processor).needleL = 0.7f;
    tickAtFraction (0.5);
    const float shown = editor->frontPanel->meter->needleValue;
    const int counted = test::pollTicks (editor->settingsPoll);

    std::thread audio ([this]
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        test::probe (*processor).needleLPrev = test::probe (*processor).needleL = 0.1f;
        setParam (*processor, 0, 1.0f);
        juce::Thread::sleep (100);
    });

    juce::Thread::sleep (20);
    editor->timerCallback();
    audio.join();

    EXPECT_EQ (editor->frontPanel->meter->needleValue, shown);
    EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), 2.0);
    EXPECT_EQ (test::pollTicks (editor->settingsPoll), counted + 1);
}

TEST_F (MonoVuEditor, SwitchAppliesAndAHeldChangeIsNotOverwritten)
{
    auto& front = *editor->frontPanel;
    test::deliverPostedMessages();

    front.holdSwitch->setValue (2, juce::sendNotificationSync);
    EXPECT_TRUE (front.uiChanged);
    editor->timerCallback();
    EXPECT_EQ (front.holdSwitch->getValue(), 2.0);     // not yet applied: left where the user put it
    EXPECT_EQ (param (*processor, 0), 0.0f);

    test::deliverPostedMessages();
    EXPECT_EQ (param (*processor, 0), 1.0f);
    EXPECT_FALSE (front.uiChanged);

    setParam (*processor, 0, 0.0f);
    editor->refreshControls (false);
    EXPECT_EQ (front.holdSwitch->getValue(), 2.0);
    editor->refreshControls (true);
    EXPECT_EQ (front.holdSwitch->getValue(), 0.0);
}

TEST_F (MonoVuEditor, HoldSwitchRoundsTheParameterWithTheSumInDouble)
{
    struct Case { float hold; double position; };

    // 2v is exact in single precision; the + 0.5 in double keeps a value just below a quarter Off.
    for (auto c : { Case { 0.0f, 0 }, Case { 0.24999999f, 0 }, Case { 0.25f, 1 }, Case { 0.5f, 1 },
                    Case { 0.74999994f, 1 }, Case { 0.75f, 2 }, Case { 1.0f, 2 } })
    {
        setParam (*processor, 0, c.hold);
        editor->refreshControls (true);
        EXPECT_EQ (editor->frontPanel->holdSwitch->getValue(), c.position) << c.hold;
    }
}

TEST_F (MonoVuEditor, TurningTheFacesSendsNoHoldToTheHost)
{
    auto& front = *editor->frontPanel;
    auto& back = *editor->backPanel;
    test::deliverPostedMessages();

    // A value the switch would snap to 0.5 if it were applied.
    setParam (*processor, 0, 0.6f);

    press (front, 60, 150);                            // the flip zone
    test::deliverPostedMessages();
    ASSERT_TRUE (back.isVisible());
    EXPECT_EQ (param (*processor, 0), 0.6f);

    press (back, 200, 20);
    test::deliverPostedMessages();
    ASSERT_TRUE (front.isVisible());
    EXPECT_EQ (param (*processor, 0), 0.6f);
}

//==============================================================================
TEST_F (MonoVuEditor, FacesTurnAndLeavingTheBackReadsTheStore)
{
    auto& front = *editor->frontPanel;
    auto& back = *editor->backPanel;
    test::deliverPostedMessages();

    struct Press { int x, y; bool flips; };

    for (auto c : { Press { 4, 150, false }, Press { 124, 150, false }, Press { 60, 141, false },
                    Press { 5, 142, true }, Press { 123, 166, true } })
    {
        front.flipRequest = false;
        press (front, c.x, c.y);
        EXPECT_EQ (front.flipRequest, c.flips) << c.x << ", " << c.y;
    }

    // The flip zone reads nothing.
    SettingsStore::setValue (key + "vuReference", "1");
    test::deliverPostedMessages();
    EXPECT_TRUE (back.isVisible());
    EXPECT_FALSE (front.isVisible());
    EXPECT_EQ (vu_mono::globalSettings().referenceSetting, 0.5);

    // Any press on the back reads the store before the front face returns.
    SettingsStore::setValue (key + "vuBacklit", "1");
    press (back, 200, 20);
    test::deliverPostedMessages();
    EXPECT_TRUE (front.isVisible());
    EXPECT_FALSE (back.isVisible());
    EXPECT_EQ (vu_mono::globalSettings().referenceSetting, 1.0);
    EXPECT_EQ (front.backlightIndex, 2);               // drawn on the next tick
    editor->timerCallback();
    EXPECT_EQ (front.backlightIndex, 4);
    EXPECT_TRUE (showsDialFrame (4));

    // Nothing was written.
    EXPECT_EQ (SettingsStore::getValue (key + "vuHold", "absent"), "absent");
}

TEST_F (MonoVuEditor, OneEditorPollsTheStoreEvery1501stTickAndAnotherTakesOver)
{
    auto second = openEditor();
    EXPECT_TRUE (editor->settingsPoll.isOwner());
    EXPECT_FALSE (second->settingsPoll.isOwner());

    SettingsStore::setValue (key + "vuBacklit", "0.75");
    ticks (*editor, 1500);
    ticks (*second, 3000);
    EXPECT_EQ (vu_mono::globalSettings().backlitSetting, 0.5);   // the second editor never reads

    ticks (*editor, 1);                                            // the 1501st tick reads ...
    EXPECT_EQ (vu_mono::globalSettings().backlitSetting, 0.75);
    EXPECT_EQ (editor->frontPanel->backlightIndex, 2);            // ... after this tick's refresh
    ticks (*editor, 1);
    EXPECT_EQ (editor->frontPanel->backlightIndex, 3);

    // The holder closes: the second editor takes over on its next tick and reads 1501 ticks later.
    editor.reset();
    SettingsStore::setValue (key + "vuBacklit", "0");
    ticks (*second, 1);
    EXPECT_TRUE (second->settingsPoll.isOwner());
    ticks (*second, 1500);
    EXPECT_EQ (vu_mono::globalSettings().backlitSetting, 0.75);
    ticks (*second, 1);
    EXPECT_EQ (vu_mono::globalSettings().backlitSetting, 0.0);
    second.reset();
}

TEST_F (MonoVuEditor, APollThatFindsNothingNewLeavesASteadyToneAlone)
{
    test::prepareMeter (*processor, 48000.0);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    int phase = 0;

    auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 480; ++i, ++phase)
                buffer.setSample (0, i, (float) (0.25 * std::sin (0.1309 * phase)));
            buffer.copyFrom (1, 0, buffer, 0, 0, 480);
            const juce::ScopedLock sl (processor->getCallbackLock());
            processor->processBlock (buffer, midi);
        }
    };

    play (100);
    ticks (*editor, 1500);
    const auto before = *test::probe (*processor).ballisticsL;
    ticks (*editor, 1);                                 // the poll reads the same values
    test::expectSameFilter (*test::probe (*processor).ballisticsL, before, "ballisticsL");

    const float steady = test::probe (*processor).needleL;
    play (2);
    EXPECT_NEAR (test::probe (*processor).needleL, steady, 0.02f);
    EXPECT_GT (steady, 0.3f);
}

TEST_F (MonoVuEditor, TheAudioThreadIsNotHeldWhileThePollReadsTheStore)
{
    ticks (*editor, 1500);

    // The store file becomes a pipe: a read of it blocks until someone writes to it.
    const auto file = store.storeFile();
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    std::atomic<bool> tickDone { false };
    std::atomic<int> lockWasFree { -1 };

    std::thread audio ([&]
    {
        // The tick cannot end before the pipe is written, so it is either on its way to the read
        // or blocked in it: the audio thread must get the lock within a short while.
        juce::Thread::sleep (50);
        lockWasFree = 0;

        for (int attempt = 0; attempt < 200 && lockWasFree == 0; ++attempt)
        {
            juce::Thread::sleep (1);
            const juce::ScopedTryLock sl (processor->getCallbackLock());
            lockWasFree = sl.isLocked() ? 1 : 0;
        }

        // Release the read, one open of the pipe at a time.
        while (! tickDone)
        {
            const int fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close (fd);
            juce::Thread::sleep (1);
        }
    });

    ticks (*editor, 1);                                 // the tick that reads
    tickDone = true;
    audio.join();
    file.deleteFile();

    EXPECT_EQ (lockWasFree, 1);
    EXPECT_EQ (test::pollTicks (editor->settingsPoll), 0);
}

//==============================================================================

TEST_F (MonoVuEditor, ARetuneThatFoundTheAudioThreadBusyRunsInTheNextTickFromAThread)
{
    // A new integration time read while the audio thread holds the lock waits; the editor's next
    // tick takes the lock and retunes the needle's filter before it reads the values, without a
    // block in between.
    auto& p = *processor;
    test::prepareMeter (p, 48000.0);
    test::probe (p).ballisticsL->processBiquadSample (1.0);
    const double frequency = test::probe (p).ballisticsL->frequency;
    ASSERT_NE (test::probe (p).ballisticsL->y1, 0.0);
    SettingsStore::setValue (key + "vuIntegration", "1");

    {
        const juce::ScopedLock audioThreadIsProcessing (p.getCallbackLock());
        std::thread reader ([&p] { p.loadGlobalSettings(); });
        reader.join();
    }

    ASSERT_EQ (test::probe (p).ballisticsL->frequency, frequency);
    editor->timerCallback();
    EXPECT_DOUBLE_EQ (test::probe (p).ballisticsL->frequency, 500.0 / vu_mono::globalSettings().integrationMs);
    EXPECT_EQ (test::probe (p).ballisticsL->y1, 0.0);
}
