// The mono VU meter's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, and read back from the screen.
#include <tools/host/EditorWindow.h>
#include <vu_mono/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

#include <cmath>

using namespace tarn;
using tarn::host::EditorWindow;
using tarn::host::Plugin;
using tarn::platform::SettingsStore;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    const juce::Point<int> meterOrigin (12, 16);
    const juce::String key ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\");

    /** The needle law of the VU dials: a point on the needle of a reading. */
    juce::Point<float> needlePoint (double value, double radius)
    {
        const double g = value > 0 ? std::pow (value / 1.44, 1.2) : value / 1.44;
        const double angle = 2.3823744289722595 - 1.5882496193148399 * g;
        return { (float) (meterOrigin.x + 128 + 0.5 + radius * std::cos (angle)),
                 (float) (meterOrigin.y + 155 + 0.5 - radius * std::sin (angle)) };
    }

    float darkestAround (const juce::Image& image, juce::Point<float> p)
    {
        float darkest = 1.0f;

        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min (darkest, image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getBrightness());

        return darkest;
    }

    juce::Image resourcePicture (const char* name)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (TARN_RESOURCES_DIR).getChildFile ("vu_mono").getChildFile (name));
    }

    float sine (double level, double t)   { return (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)); }

    struct MonoVuEditorInAHost : public ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "no X display: run under xvfb-run";

            juce::String error;
            plugin = Plugin::load (juce::File (TARN_VU_MONO_LIBRARY), error);
            ASSERT_NE (plugin, nullptr) << error;
            plugin->start (rate, block);
        }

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
            this process on the same samples. */
        static double steadyNeedle (const std::function<float (int, double)>& signal)
        {
            TarnKestraMAudioProcessor p;
            p.setRateAndBufferSizeDetails (rate, block);
            p.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;

            for (int start = 0; start < (int) (2.5 * rate); start += block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (ch, i, signal (ch, (start + i) / rate));

                p.processBlock (buffer, midi);
            }

            return p.needleL;
        }

        /** Whether the dial shows backlight frame 'frame' around a point away from the needle. */
        static bool showsDialFrame (const juce::Image& shot, int frame)
        {
            const auto strip = resourcePicture ("backlightDialImage.png");

            for (auto [x, y] : { std::pair { 10, 10 }, std::pair { 230, 20 }, std::pair { 30, 100 } })
                if (shot.getPixelAt (meterOrigin.x + x, meterOrigin.y + y) != strip.getPixelAt (x, 122 * frame + y))
                    return false;

            return true;
        }

        test::ScopedStoreFolder store;
        std::unique_ptr<Plugin> plugin;
        double samplesDone = 0, startSample = 0;
    };
}

TEST_F (MonoVuEditorInAHost, TheNeedleShowsTheAverageOfBothChannelsWhereTheLawPutsIt)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    EXPECT_EQ (window.getWidth(), 274);
    EXPECT_EQ (window.getHeight(), 167);

    // -6 dBFS on the left, silence on the right: the needle reads as for -12 dBFS on both.
    const auto signal = [] (int channel, double t) { return channel == 0 ? sine (0.5012, t) : 0.0f; };
    meter (window, signal, 2500);
    const auto shot = window.capture();

    const double settled = steadyNeedle (signal);
    EXPECT_NEAR (settled, steadyNeedle ([] (int, double t) { return sine (0.2506, t); }), 0.001);
    EXPECT_GT (settled, 0.7);

    EXPECT_LT (darkestAround (shot, needlePoint (settled, 105)), 0.25f) << "no needle at the reading " << settled;
    const auto rest = needlePoint (0.0, 105);
    EXPECT_GT (darkestAround (shot, rest), 0.25f) << "a needle is still at rest";
}

TEST_F (MonoVuEditorInAHost, TheBackFaceComesBackWithTheStereoMetersStoredSettings)
{
    SettingsStore::setValue (key + "vuBacklit", "1");

    {
        juce::String error;
        EditorWindow window (*plugin, error);
        ASSERT_TRUE (window.isOpen()) << error;
        meter (window, [] (int, double) { return 0.0f; }, 300);
        EXPECT_TRUE (showsDialFrame (window.capture(), 4));          // read when the editor opened

        const auto back = resourcePicture ("backBackgroundImage.png");
        const auto backShare = [&back] (const juce::Image& shot)
        {
            int same = 0, all = 0;

            for (int y = 3; y < 167; y += 8)
                for (int x = 3; x < 274; x += 8, ++all)
                    same += shot.getPixelAt (x, y) == back.getPixelAt (x, y) ? 1 : 0;

            return (double) same / all;
        };

        window.click (64, 155);                                      // the name plate
        meter (window, [] (int, double) { return 0.0f; }, 300);
        EXPECT_GT (backShare (window.capture()), 0.8);

        // The stereo meter stores another backlight; leaving the back face reads it.
        SettingsStore::setValue (key + "vuBacklit", "0.25");
        window.click (200, 30);
        meter (window, [] (int, double) { return 0.0f; }, 300);
        const auto shot = window.capture();
        EXPECT_LT (backShare (shot), 0.2);
        EXPECT_TRUE (showsDialFrame (shot, 1));
    }

    // Closing the editor and the instance wrote nothing.
    plugin.reset();
    EXPECT_EQ (SettingsStore::getValue (key + "vuReference", "absent"), "absent");
}
