// The stereo VU meter's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, and read back from the screen.
#include <vu/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/HostedEditor.h>
#include <support/TestAccess.h>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::host::EditorWindow;
using tarn::test::darkestAround;
using tarn::test::sine;
using tarn::test::vuNeedlePoint;

namespace
{
    struct VuEditor : public test::HostedEditor
    {
        VuEditor() : HostedEditor (TARN_VU_LIBRARY, "vu") {}

        /** The needle value a signal settles at after 2.5 s: the meter's own measurement, run in
            this process on the same samples (the VU ballistics are not linear, so the settled
            reading is not simply the rectified average). */
        static double steadyNeedle (const test::SignalFn& signal, int channel, double processorRate = rate)
        {
            const auto p = measured<TarnKestraAudioProcessor> (signal, 2.5, processorRate);
            return channel == 0 ? test::probe (*p).needleL : test::probe (*p).needleR;
        }
    };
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
        const auto at = vuNeedlePoint (settled[ch], 105, origins[ch]);
        const auto rest = vuNeedlePoint (0.0, 105, origins[ch]);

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
    EXPECT_LT (darkestAround (shot, vuNeedlePoint (settled, 105, { 12, 16 })), 0.25f) << "no needle at the reading " << settled;
}

TEST_F (VuEditor, NamePlateTurnsToTheBackAndTheBackTurnsToTheFrontSavingTheSettings)
{
    juce::String error;
    EditorWindow window (*plugin, error);
    ASSERT_TRUE (window.isOpen()) << error;
    meter (window, [] (int, double) { return 0.0f; }, 200);

    // How much of the window shows the back face's picture (controls and texts aside).
    const auto back = resourcePicture ("backBackgroundImage.png");
    const auto backShare = [&back] (const juce::Image& shot) { return test::shareOf (shot, back, 8); };

    EXPECT_LT (backShare (window.capture()), 0.2);

    window.click (270, 155);                   // the name plate
    meter (window, [] (int, double) { return 0.0f; }, 300);
    EXPECT_GT (backShare (window.capture()), 0.8);

    const juce::String key ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\vuReference");
    test::StoreAccess::deleteValue (key);
    window.click (300, 140);                   // the back face's background
    meter (window, [] (int, double) { return 0.0f; }, 300);
    EXPECT_LT (backShare (window.capture()), 0.2);
    EXPECT_EQ (platform::SettingsStore::getValue (key, "absent"), "0.5");
}
