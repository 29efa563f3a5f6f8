// The stereo PPM's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, clicked, and read back from the screen.
#include <ppm/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/HostedEditor.h>
#include <support/TestAccess.h>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::host::EditorWindow;
using tarn::test::nearestTo;
using tarn::test::sine;

namespace
{
    const juce::Point<int> meterOrigins[2] = { { 12, 16 }, { 277, 16 } };
    const juce::Point<float> pivots[2] = { { 126.0f, 149.8f }, { 127.0f, 149.8f } };

    /** A point on the needle of a channel's meter that shows a reading, in window pixels. */
    juce::Point<float> needlePoint (double value, double radius, int channel)
    {
        return test::ppmNeedlePoint (value, radius, meterOrigins[channel], pivots[channel].toDouble());
    }

    const juce::Colour needleColour (229, 218, 202);
    const juce::Colour holdColour (255, 0, 0);

    /** How much of a window capture shows a picture unchanged. */
    double shareOf (const juce::Image& shot, const juce::Image& picture)     { return test::shareOf (shot, picture, 8); }

    struct PpmEditor : public test::HostedEditor
    {
        PpmEditor() : HostedEditor (TARN_PPM_LIBRARY, "ppm") {}

        /** The needle and hold values a signal gives after two seconds: the meter's own measurement,
            run in this process on the same samples. */
        static std::pair<double, double> steadyValues (const test::SignalFn& signal, int channel)
        {
            const auto p = measured<TarnOrvelAudioProcessor> (signal, 2.0);
            return channel == 0 ? std::pair { test::probe (*p).needleL, test::probe (*p).holdL } : std::pair { test::probe (*p).needleR, test::probe (*p).holdR };
        }
    };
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
    test::StoreAccess::deleteValue (key);
    window.click (300, 140);                   // the back face's background
    meter (window, [] (int, double) { return 0.0f; }, 300);

    EXPECT_GT (shareOf (window.capture(), resourcePicture ("frontBackgroundLRImage.png")), 0.8);
    EXPECT_EQ (platform::SettingsStore::getValue (key, "absent"), "0.5");
}
