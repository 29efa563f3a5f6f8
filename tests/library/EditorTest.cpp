// The stereo VU meter's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, and read back from the screen.
#include <tools/host/EditorWindow.h>
#include <vu/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

#include <cmath>

using namespace tarn;
using tarn::host::EditorWindow;
using tarn::host::Plugin;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;

    /** The needle law of the VU dials: the angle of a reading, and a point on the needle. */
    juce::Point<float> needlePoint (double value, double radius, juce::Point<int> meterOrigin)
    {
        const double g = value > 0 ? std::pow (value / 1.44, 1.2) : value / 1.44;
        const double angle = 2.3823744289722595 - 1.5882496193148399 * g;
        return { (float) (meterOrigin.x + 128 + 0.5 + radius * std::cos (angle)),
                 (float) (meterOrigin.y + 155 + 0.5 - radius * std::sin (angle)) };
    }

    /** How dark the darkest pixel is around a point (0 black .. 1 white). */
    float darkestAround (const juce::Image& image, juce::Point<float> p, int reach = 1)
    {
        float darkest = 1.0f;

        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                darkest = std::min (darkest, image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getBrightness());

        return darkest;
    }

    juce::Image resourcePicture (const char* name)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (TARN_RESOURCES_DIR).getChildFile ("vu").getChildFile (name));
    }

    struct VuEditor : public ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "no X display: run under xvfb-run";

            juce::String error;
            plugin = Plugin::load (juce::File (TARN_VU_LIBRARY), error);
            ASSERT_NE (plugin, nullptr) << error;
            plugin->start (rate, block);
        }

        /** Opens the editor and meters a signal in real time for the given time. */
        void meter (EditorWindow& window, const std::function<float (int channel, double t)>& signal, int milliseconds)
        {
            std::vector<std::vector<float>> in (2, std::vector<float> (block)), out;
            const auto start = juce::Time::getMillisecondCounterHiRes();

            window.idleFor (milliseconds, [&]
            {
                const double due = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001 * rate;

                while (samplesDone + block <= due + startSample)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < block; ++i)
                            in[(size_t) ch][(size_t) i] = signal (ch, (samplesDone + i) / rate);

                    plugin->process (in, out, block);
                    samplesDone += block;
                }
            });

            startSample = samplesDone;
        }

        /** The needle value a signal settles at after 2.5 s: the meter's own measurement, run in
            this process on the same samples (the VU ballistics are not linear, so the settled
            reading is not simply the rectified average). */
        static double steadyNeedle (const std::function<float (int, double)>& signal, int channel,
                                    double processorRate = rate)
        {
            TarnKestraAudioProcessor p;
            p.setRateAndBufferSizeDetails (processorRate, block);
            p.prepareToPlay (processorRate, block);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;

            for (int start = 0; start < (int) (2.5 * rate); start += block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (ch, i, signal (ch, (start + i) / rate));

                p.processBlock (buffer, midi);
            }

            return channel == 0 ? p.needleL : p.needleR;
        }

        test::ScopedStoreFolder store;
        std::unique_ptr<Plugin> plugin;
        double samplesDone = 0, startSample = 0;
    };

    float sine (double level, double t)   { return (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)); }
}

TEST_F (VuEditor, NeedlesStandWhereTheLawPutsThemForASteadyTone)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    EXPECT_EQ (window.getWidth(), 540);
    EXPECT_EQ (window.getHeight(), 167);

    // A -12 dBFS tone on the left, -20 dBFS on the right, at the default settings.
    const auto signal = [] (int channel, double t) { return sine (channel == 0 ? 0.2512 : 0.1, t); };
    meter (window, signal, 2500);
    const auto shot = window.capture();

    // Where the needles settle: the same measurement run here, sample for sample.
    const double settled[2] = { steadyNeedle (signal, 0), steadyNeedle (signal, 1) };

    // The dial the needles are drawn over: backlight frame 2 of the strip.
    const auto dial = resourcePicture ("backlightDialImage.png");
    const auto dialPixel = [&dial] (juce::Point<int> origin, juce::Point<float> p)
    {
        return dial.getPixelAt ((int) p.x - origin.x, (int) p.y - origin.y + 244);
    };

    const juce::Point<int> origins[2] = { { 12, 16 }, { 277, 16 } };

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto at = needlePoint (settled[ch], 105, origins[ch]);
        const auto rest = needlePoint (0.0, 105, origins[ch]);

        EXPECT_LT (darkestAround (shot, at), 0.25f) << "no needle at the reading " << settled[ch];
        EXPECT_EQ (shot.getPixelAt ((int) rest.x, (int) rest.y).getARGB(), dialPixel (origins[ch], rest).getARGB())
            << "a needle is still at rest";
    }
}

TEST_F (VuEditor, AHostWithoutASampleRateGetsTheMeterAt44100)
{
    plugin->suspend();
    plugin->start (0.0, block);                // the host reports no sample rate

    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;

    const auto signal = [] (int, double t) { return sine (0.2512, t); };
    meter (window, signal, 2500);
    const auto shot = window.capture();

    const double settled = steadyNeedle (signal, 0, 44100.0);
    EXPECT_LT (darkestAround (shot, needlePoint (settled, 105, { 12, 16 })), 0.25f) << "no needle at the reading " << settled;
}

TEST_F (VuEditor, OverLampLatchesAfterAnOverAndShowsOffWhenQuiet)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;

    const auto led = resourcePicture ("vuOverLedImage.png");
    ASSERT_TRUE (led.isValid());
    const auto frameCentre = [&led] (int frame) { return led.getPixelAt (10, frame * 20 + 10); };
    const juce::Point<int> lampCentre (12 + 181 + 10, 16 + 90 + 10);

    // Quiet: after the first tick the lamp is off.
    meter (window, [] (int, double t) { return sine (0.1, t); }, 400);
    EXPECT_EQ (window.capture().getPixelAt (lampCentre.x, lampCentre.y).getARGB(), frameCentre (0).getARGB());

    // A full-scale square wave for a moment: an over, then the lamp stays latched (dim).
    meter (window, [] (int, double t) { return std::sin (2000.0 * 3.14159 * t) >= 0 ? 1.0f : -1.0f; }, 200);
    meter (window, [] (int, double t) { return sine (0.1, t); }, 300);
    EXPECT_EQ (window.capture().getPixelAt (lampCentre.x, lampCentre.y).getARGB(), frameCentre (1).getARGB());

    // A click on the meter releases it.
    window.click (12 + 60, 16 + 60);
    meter (window, [] (int, double t) { return sine (0.1, t); }, 200);
    EXPECT_EQ (window.capture().getPixelAt (lampCentre.x, lampCentre.y).getARGB(), frameCentre (0).getARGB());
}

TEST_F (VuEditor, NamePlateTurnsToTheBackAndTheBackTurnsToTheFrontSavingTheSettings)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    meter (window, [] (int, double) { return 0.0f; }, 200);

    // How much of the window shows the back face's picture (controls and texts aside).
    const auto back = resourcePicture ("backBackgroundImage.png");
    const auto backShare = [&back] (const juce::Image& shot)
    {
        int same = 0, all = 0;

        for (int y = 3; y < 167; y += 8)
            for (int x = 3; x < 540; x += 8, ++all)
                same += shot.getPixelAt (x, y) == back.getPixelAt (x, y) ? 1 : 0;

        return (double) same / all;
    };

    EXPECT_LT (backShare (window.capture()), 0.2);

    window.click (270, 155);                   // the name plate
    meter (window, [] (int, double) { return 0.0f; }, 300);
    EXPECT_GT (backShare (window.capture()), 0.8);

    const juce::String key ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\vuReference");
    platform::SettingsStore::deleteValue (key);
    window.click (300, 140);                   // the back face's background
    meter (window, [] (int, double) { return 0.0f; }, 300);
    EXPECT_LT (backShare (window.capture()), 0.2);
    EXPECT_EQ (platform::SettingsStore::getValue (key, "absent"), "0.5");
}
