// The mono VU meter's editor as a host shows it: opened with effEditOpen in an X11 window of the
// test's own (under Xvfb in CI), fed audio in real time, and read back from the screen.
#include <vu_mono/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/HostedEditor.h>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::host::EditorWindow;
using tarn::platform::SettingsStore;
using tarn::test::darkestAround;
using tarn::test::sine;

namespace
{
    const juce::Point<int> meterOrigin (12, 16);
    const juce::String key ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\");

    /** A point on the needle that shows a reading, in window pixels. */
    juce::Point<float> needlePoint (double value, double radius)     { return test::vuNeedlePoint (value, radius, meterOrigin); }

    struct MonoVuEditorInAHost : public test::HostedEditor
    {
        MonoVuEditorInAHost() : HostedEditor (TARN_VU_MONO_LIBRARY, "vu_mono") {}

        /** The needle value a signal settles at after 2.5 s: the meter's own measurement, run in
            this process on the same samples. */
        static double steadyNeedle (const test::SignalFn& signal)
        {
            return test::probe (*measured<TarnKestraMAudioProcessor> (signal, 2.5)).needleL;
        }

        /** Whether the dial shows backlight frame 'frame' around a point away from the needle. */
        bool showsDialFrame (const juce::Image& shot, int frame) const
        {
            const auto strip = resourcePicture ("backlightDialImage.png");

            for (auto [x, y] : { std::pair { 10, 10 }, std::pair { 230, 20 }, std::pair { 30, 100 } })
                if (shot.getPixelAt (meterOrigin.x + x, meterOrigin.y + y) != strip.getPixelAt (x, 122 * frame + y))
                    return false;

            return true;
        }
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
        const auto backShare = [&back] (const juce::Image& shot) { return test::shareOf (shot, back, 8); };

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
