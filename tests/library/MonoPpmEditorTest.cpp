// The mono PPM's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, and read back from the screen.
#include <tools/host/EditorWindow.h>
#include <ppm_mono/PluginProcessor.h>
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
    const juce::Point<int> meterOrigin (12, 16);

    /** The PPM needle law: a point at 'radius' along the needle that shows 'value'. */
    juce::Point<float> needlePoint (double value, double radius)
    {
        const double pi = juce::MathConstants<double>::pi;
        const double angle = juce::jlimit (pi / 6.0, 5.0 * pi / 6.0, pi - 20.0 * std::log10 (16.0 * value) * pi / 48.0);
        return { (float) (meterOrigin.x + 126 + 0.5 + radius * std::cos (angle)),
                 (float) (meterOrigin.y + 149.8 + 0.5 - radius * std::sin (angle)) };
    }

    /** How bright the brightest pixel is around a point (0 black .. 1 white). */
    float brightestAround (const juce::Image& image, juce::Point<float> p, int reach = 1)
    {
        float brightest = 0.0f;

        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                brightest = std::max (brightest, image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getBrightness());

        return brightest;
    }

    juce::Image resourcePicture (const char* name)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (TARN_RESOURCES_DIR).getChildFile ("ppm_mono").getChildFile (name));
    }

    float sine (double level, double t)   { return (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)); }

    using SignalFn = std::function<float (int channel, double t)>;

    struct MonoPpmEditor : public ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "no X display: run under xvfb-run";

            juce::String error;
            plugin = Plugin::load (juce::File (TARN_PPM_MONO_LIBRARY), error);
            ASSERT_NE (plugin, nullptr) << error;
            plugin->start (rate, block);
        }

        /** Meters a signal in real time for the given time, with the editor's timer running. */
        void meter (EditorWindow& window, const SignalFn& signal, int milliseconds)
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

        /** Where the needle stands after 2.5 s of a signal: the meter's own measurement, run in
            this process on the same samples with the settings in the store. */
        static double steadyNeedle (const SignalFn& signal)
        {
            TarnOrvelMAudioProcessor p;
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

        test::ScopedStoreFolder store;
        std::unique_ptr<Plugin> plugin;
        double samplesDone = 0, startSample = 0;
    };
}

TEST_F (MonoPpmEditor, TheNeedleStandsWhereTheLawPutsItForATone)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    EXPECT_EQ (window.getWidth(), 274);
    EXPECT_EQ (window.getHeight(), 167);

    // A tone at the default reference level (-12 dBFS), on the left channel only.
    const SignalFn signal = [] (int channel, double t) { return channel == 0 ? sine (0.2512, t) : 0.0f; };
    meter (window, signal, 2500);
    const auto shot = window.capture();

    const double settled = steadyNeedle (signal);
    EXPECT_NEAR (settled, 1.0, 0.05);
    const auto front = resourcePicture ("frontBackgroundImage.png");
    const auto rest = needlePoint (0.16, 100);

    EXPECT_GT (brightestAround (shot, needlePoint (settled, 100)), 0.7f) << "no needle at the reading " << settled;
    EXPECT_EQ (shot.getPixelAt ((int) rest.x, (int) rest.y).getARGB(), front.getPixelAt ((int) rest.x, (int) rest.y).getARGB())
        << "the needle is still at rest";
}

TEST_F (MonoPpmEditor, APeakOnTheRightAloneReadsAsOnTheLeft)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;

    // +6 dB above the reference, on the right only; the left quiet.
    const SignalFn signal = [] (int channel, double t) { return channel == 1 ? sine (0.5, t) : 0.0f; };
    meter (window, signal, 2500);
    const auto shot = window.capture();

    const double settled = steadyNeedle ([] (int channel, double t) { return channel == 0 ? sine (0.5, t) : 0.0f; });
    EXPECT_NEAR (settled, 2.0, 0.1);
    EXPECT_GT (brightestAround (shot, needlePoint (settled, 100)), 0.7f) << "no needle at the reading " << settled;
}

TEST_F (MonoPpmEditor, LeavingTheBackFaceReadsTheStereoPpmsSettings)
{
    {
        juce::String error;
        EditorWindow window (*plugin, error);
        ASSERT_TRUE (window.isOpen()) << error;

        const SignalFn tone = [] (int, double t) { return sine (0.2512, t); };
        meter (window, tone, 300);

        const auto back = resourcePicture ("backBackgroundImage.png");
        const auto backShare = [&back] (const juce::Image& shot)
        {
            int same = 0, all = 0;

            for (int y = 3; y < 167; y += 6)
                for (int x = 3; x < 274; x += 6, ++all)
                    same += shot.getPixelAt (x, y) == back.getPixelAt (x, y) ? 1 : 0;

            return (double) same / all;
        };

        EXPECT_LT (backShare (window.capture()), 0.2);
        window.click (64, 155);                    // the name plate
        meter (window, tone, 300);
        EXPECT_GT (backShare (window.capture()), 0.8);

        // Meanwhile a stereo PPM stores a reference of 0 dBFS: the tone now reads 12 dB lower.
        platform::SettingsStore::setValue ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\orvelReference", "1");
        window.click (200, 40);                    // anywhere on the back face
        meter (window, tone, 2500);
        const auto shot = window.capture();
        EXPECT_LT (backShare (shot), 0.2);

        const double settled = steadyNeedle (tone);
        EXPECT_NEAR (settled, 0.25, 0.02);
        EXPECT_GT (brightestAround (shot, needlePoint (settled, 100)), 0.7f) << "no needle at the reading " << settled;
    }

    // The editor closed, then the instance: it read the store and wrote nothing to it.
    plugin.reset();
    EXPECT_EQ (platform::SettingsStore::getValue ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\orvelHold", "absent"), "absent");
}
