// The mono PPM's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, and read back from the screen.
#include <ppm_mono/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/HostedEditor.h>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::host::EditorWindow;
using tarn::test::brightestAround;
using tarn::test::sine;
using tarn::test::SignalFn;

namespace
{
    const juce::Point<int> meterOrigin (12, 16);

    /** A point at 'radius' along the needle that shows 'value', in window pixels. */
    juce::Point<float> needlePoint (double value, double radius)
    {
        return test::ppmNeedlePoint (value, radius, meterOrigin, { 126.0, 149.8 });
    }

    struct MonoPpmEditor : public test::HostedEditor
    {
        MonoPpmEditor() : HostedEditor (TARN_PPM_MONO_LIBRARY, "ppm_mono") {}

        /** Where the needle stands after 2.5 s of a signal: the meter's own measurement, run in
            this process on the same samples with the settings in the store. */
        static double steadyNeedle (const SignalFn& signal)
        {
            return test::probe (*measured<TarnOrvelMAudioProcessor> (signal, 2.5)).needleL;
        }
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
        const auto backShare = [&back] (const juce::Image& shot) { return test::shareOf (shot, back, 6); };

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
