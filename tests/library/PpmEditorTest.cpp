// The stereo PPM's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, clicked, and read back from the screen.
#include <tools/host/EditorWindow.h>
#include <ppm/PluginProcessor.h>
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

    const juce::Point<int> meterOrigins[2] = { { 12, 16 }, { 277, 16 } };
    const juce::Point<float> pivots[2] = { { 126.0f, 149.8f }, { 127.0f, 149.8f } };

    /** The needle law of the PPM dials: a point on the needle of a reading, in window pixels. */
    juce::Point<float> needlePoint (double value, double radius, int channel)
    {
        constexpr double pi = juce::MathConstants<double>::pi;
        const double angle = juce::jlimit (pi / 6.0, 5.0 * pi / 6.0, pi - 20.0 * std::log10 (16.0 * value) * pi / 48.0);
        return { (float) ((double) meterOrigins[channel].x + pivots[channel].x + 0.5 + radius * std::cos (angle)),
                 (float) ((double) meterOrigins[channel].y + pivots[channel].y + 0.5 - radius * std::sin (angle)) };
    }

    /** How close the pixels around a point come to a colour (0 the colour itself). */
    float nearestTo (const juce::Image& image, juce::Point<float> p, juce::Colour colour)
    {
        float nearest = 1000.0f;

        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto c = image.getPixelAt ((int) p.x + dx, (int) p.y + dy);
                nearest = std::min (nearest, (float) (std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                                                      + std::abs (c.getBlue() - colour.getBlue())));
            }

        return nearest;
    }

    const juce::Colour needleColour (229, 218, 202);
    const juce::Colour holdColour (255, 0, 0);

    juce::Image resourcePicture (const char* name)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (TARN_RESOURCES_DIR).getChildFile ("ppm").getChildFile (name));
    }

    struct PpmEditor : public ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "no X display: run under xvfb-run";

            juce::String error;
            plugin = Plugin::load (juce::File (TARN_PPM_LIBRARY), error);
            ASSERT_NE (plugin, nullptr) << error;
            plugin->start (rate, block);
        }

        /** Meters a signal in real time while the editor runs, for the given time. */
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

        /** The needle and hold values a signal gives after two seconds: the meter's own measurement,
            run in this process on the same samples. */
        static std::pair<double, double> steadyValues (const std::function<float (int, double)>& signal, int channel)
        {
            TarnOrvelAudioProcessor p;
            p.setRateAndBufferSizeDetails (rate, block);
            p.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;

            for (int start = 0; start < (int) (2.0 * rate); start += block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (ch, i, signal (ch, (start + i) / rate));

                p.processBlock (buffer, midi);
            }

            return channel == 0 ? std::pair { p.needleL, p.holdL } : std::pair { p.needleR, p.holdR };
        }

        test::ScopedStoreFolder store;
        std::unique_ptr<Plugin> plugin;
        double samplesDone = 0, startSample = 0;
    };

    float sine (double level, double t)   { return (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)); }

    /** How much of a window capture shows a picture unchanged, on a grid of pixels. */
    double shareOf (const juce::Image& shot, const juce::Image& picture)
    {
        int same = 0, all = 0;

        for (int y = 3; y < 167; y += 8)
            for (int x = 3; x < 540; x += 8, ++all)
                same += shot.getPixelAt (x, y) == picture.getPixelAt (x, y) ? 1 : 0;

        return (double) same / all;
    }
}

TEST_F (PpmEditor, BothFacesWithTheNeedlesWhereTheLawPutsThemForASteadyTone)
{
    plugin->setParameter (0, 1.0f);            // Hold On: the red tips show too

    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    EXPECT_EQ (window.getWidth(), 540);
    EXPECT_EQ (window.getHeight(), 167);

    // At the default reference (-12 dBFS) a -12 dBFS tone reads 1.0 (the TEST mark), -20 dBFS 0.4.
    const auto signal = [] (int channel, double t) { return sine (channel == 0 ? 0.2512 : 0.1, t); };
    meter (window, signal, 2000);
    const auto front = window.capture();

    const auto picture = resourcePicture ("frontBackgroundLRImage.png");
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (shareOf (front, picture), 0.8);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto [needle, hold] = steadyValues (signal, ch);
        SCOPED_TRACE ("channel " + std::to_string (ch) + ", needle " + std::to_string (needle) + ", hold " + std::to_string (hold));
        EXPECT_NEAR (needle, ch == 0 ? 1.0 : 0.398, 0.03);      // a sine's peaks, less the ripple of the fall

        for (const double radius : { 70.0, 90.0, 104.0 })
            EXPECT_LT (nearestTo (front, needlePoint (needle, radius, ch), needleColour), 40.0f) << "radius " << radius;

        EXPECT_LT (nearestTo (front, needlePoint (hold, 116.0, ch), holdColour), 60.0f);

        // Nothing left where the needle rests before the first block.
        const auto rest = needlePoint (0.19, 90.0, ch);
        EXPECT_EQ (front.getPixelAt ((int) rest.x, (int) rest.y).getARGB(), picture.getPixelAt ((int) rest.x, (int) rest.y).getARGB());
    }

    // The name plate turns to the back face, with the settings' texts.
    window.click (270, 155);
    meter (window, signal, 300);
    const auto back = window.capture();
    EXPECT_GT (shareOf (back, resourcePicture ("backBackgroundImage.png")), 0.8);

    bool textDrawn = false;
    for (int y = 73; y < 87; ++y)
        for (int x = 14; x < 76; ++x)
            textDrawn = textDrawn || back.getPixelAt (x, y).getBrightness() > 0.7f;
    EXPECT_TRUE (textDrawn) << "no reference text";
}

TEST_F (PpmEditor, OpeningTellsTheHostBothParametersAsTheControlsHaveThem)
{
    plugin->setParameter (0, 0.3f);
    plugin->setParameter (1, 0.7f);
    plugin->automations.clear();

    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    meter (window, [] (int, double) { return 0.0f; }, 200);

    EXPECT_EQ (plugin->getParameter (0), 0.5f);
    EXPECT_EQ (plugin->getParameter (1), 1.0f);
    EXPECT_EQ (plugin->getParameterDisplay (0), "Infinity");

    bool holdReported = false;
    for (const auto& a : plugin->automations)
        holdReported = holdReported || (a.index == 0 && a.value == 0.5f);
    EXPECT_TRUE (holdReported);
}

TEST_F (PpmEditor, OverLampLatchesAndAClickOnAMeterReleasesIt)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;

    const auto led = resourcePicture ("ppmOverLedImage.png");
    ASSERT_TRUE (led.isValid());
    const auto frameCentre = [&led] (int frame) { return led.getPixelAt (10, frame * 20 + 10).getARGB(); };
    const juce::Point<int> lamp (12 + 210 + 10, 16 + 14 + 10);
    const auto quiet = [] (int, double t) { return sine (0.1, t); };

    meter (window, quiet, 300);
    EXPECT_EQ (window.capture().getPixelAt (lamp.x, lamp.y).getARGB(), frameCentre (0));

    // A full-scale square wave for a moment: over, then latched (dim) once quiet again.
    meter (window, [] (int, double t) { return std::sin (2000.0 * 3.14159 * t) >= 0 ? 1.0f : -1.0f; }, 200);
    meter (window, quiet, 300);
    EXPECT_EQ (window.capture().getPixelAt (lamp.x, lamp.y).getARGB(), frameCentre (1));

    window.click (277 + 60, 16 + 60);           // the other meter: both lamps go
    meter (window, quiet, 200);
    EXPECT_EQ (window.capture().getPixelAt (lamp.x, lamp.y).getARGB(), frameCentre (0));
}

TEST_F (PpmEditor, LeavingTheBackFaceStoresTheSettings)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    meter (window, [] (int, double) { return 0.0f; }, 200);

    window.click (270, 155);
    meter (window, [] (int, double) { return 0.0f; }, 200);

    const juce::String key ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\orvelReturn");
    platform::SettingsStore::deleteValue (key);
    window.click (300, 140);                   // the back face's background
    meter (window, [] (int, double) { return 0.0f; }, 300);

    EXPECT_GT (shareOf (window.capture(), resourcePicture ("frontBackgroundLRImage.png")), 0.8);
    EXPECT_EQ (platform::SettingsStore::getValue (key, "absent"), "0.5");
}
