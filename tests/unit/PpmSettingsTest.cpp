/*
 * Tests the stereo PPM's settings: what an empty store gives, how out-of-range or unreadable
 * stored texts fall back, how times are cut to steps of 0.0125 and map back to knob positions, the
 * time laws, the display texts and the over controls. Every check reads the one process-wide
 * ppm::globalSettings(), which a processor loads from the store while settingsLoaded is false. So
 * a test clears that flag before each processor it builds to force a fresh read of the fixture's
 * store folder.
 */
#include <ppm/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>
#include <support/StereoSettingsTests.h>

using namespace tarn;
using tarn::platform::SettingsStore;

namespace
{
    // The trailing backslash lets a value name be appended with a plain +.
    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\";

    struct PpmSettings : public ::testing::Test
    {
        // Clearing the flag on both sides keeps one test's loaded settings from leaking into the
        // next processor built.
        void SetUp() override            { ppm::globalSettings().settingsLoaded = false; }
        void TearDown() override         { ppm::globalSettings().settingsLoaded = false; }

        test::ScopedStoreFolder store;
    };
}

/** The stereo PPM for the settings tests that both stereo meters share. */
struct Orvel
{
    using Processor = TarnOrvelAudioProcessor;
    static ppm::GlobalSettings& settings()         { return ppm::globalSettings(); }

    static constexpr const char* key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL";
    static constexpr const char* referenceName = "orvelReference";

    // The texts a fresh processor leaves in the store; integration (41 * 0.0125 = 0.5125) and over
    // (0.222) are floats, so they print as 0.512499988 and 0.222000003.
    static inline const std::vector<test::SavedText> savedTexts
    {
        { "orvelReference", "0.5" }, { "orvelIntegration", "0.512499988" }, { "orvelHold", "0.5" },
        { "orvelReturn", "0.5" }, { "orvelOver", "0.222000003" }, { "orvelOverReference", "0" }, { "orvelMS", "0.5" }
    };
};

// Runs the shared StereoMeterSettings typed tests with this meter's processor, key and saved
// texts.
INSTANTIATE_TYPED_TEST_SUITE_P (Orvel, StereoMeterSettings, Orvel);

TEST_F (PpmSettings, FreshRegistryGivesDefaults)
{
    TarnOrvelAudioProcessor p;
    auto& s = ppm::globalSettings();

    // Setting indices 3 to 6 are reference, integration, hold and return, as their texts show.
    EXPECT_EQ (p.getSettingText (3), "-12.0dBFS");
    EXPECT_EQ (s.integrationSetting, 41 * 0.0125);
    EXPECT_NEAR (s.integrationMs, 10.15, 0.005);
    // 10.15 ms is really about 10.149 (see the next test), which prints with one decimal as 10.1.
    EXPECT_EQ (p.getSettingText (4), "10.1ms");
    EXPECT_NEAR (s.holdMs, 1000.0, 1e-9);
    EXPECT_NEAR (s.returnMs, 1000.0, 1e-9);
    EXPECT_EQ (p.getSettingText (5), "1.00s");
    EXPECT_EQ (p.getSettingText (6), "1.00s");
    EXPECT_EQ (s.overSamples, 3.0);
    EXPECT_EQ (s.overRefStep, 0.0);
    EXPECT_EQ (s.midSetting, 0.5);
    // A -12 dB reference: 10^(-12/20) = 0.2511886.
    EXPECT_DOUBLE_EQ (s.refGain, 0.25118863797980906);
}

TEST_F (PpmSettings, SavedTimesLoadBackToTheirSteps)
{
    {
        TarnOrvelAudioProcessor p;
    }   // saves the integration time cut to its step: "0.512499988" (see StereoMeterSettings)

    // The text stored is the value after it was cut to its step, not the raw default.
    EXPECT_EQ (SettingsStore::getValue (key + "orvelIntegration", "absent"), "0.512499988");

    // What was saved loads back to the same steps.
    ppm::globalSettings().settingsLoaded = false;
    TarnOrvelAudioProcessor again;
    EXPECT_EQ (ppm::globalSettings().integrationSetting, 41 * 0.0125);
}

TEST_F (PpmSettings, OutOfRangeAndUnreadableValues)
{
    struct Case { const char* stored; double integrationMs; double holdMs; const char* reference; };

    // Numbers outside 0..1 take the defaults. Unreadable texts land on the values of position 0
    // instead: 0 ms integration, 100 ms hold and a -24 dBFS reference.
    for (auto c : { Case { "1.5", 10.149, 1000.0, "-12.0dBFS" }, Case { "-0.1", 10.149, 1000.0, "-12.0dBFS" },
                    Case { "abc", 0.0, 100.0, "-24.0dBFS" }, Case { "nan", 0.0, 100.0, "-24.0dBFS" } })
    {
        ppm::globalSettings().settingsLoaded = false;

        for (auto name : { "orvelIntegration", "orvelHold", "orvelReference" })
            SettingsStore::setValue (key + name, c.stored);

        TarnOrvelAudioProcessor p;
        EXPECT_NEAR (ppm::globalSettings().integrationMs, c.integrationMs, 0.001) << c.stored;
        EXPECT_NEAR (ppm::globalSettings().holdMs, c.holdMs, 0.001) << c.stored;
        EXPECT_EQ (p.getSettingText (3), c.reference) << c.stored;
    }
}

TEST_F (PpmSettings, EverySettingOutOfRangeTakesItsFallback)
{
    const auto& s = ppm::globalSettings();

    struct Row { const char* name; std::function<double()> raw; double fallback; };

    const Row rows[] =
    {
        { "orvelReference",     [&s] { return (double) s.referenceSetting; },   0.5 },
        { "orvelIntegration",   [&s] { return (double) s.integrationSetting; }, 41 * 0.0125 },   // 0.52, cut to its step
        { "orvelHold",          [&s] { return (double) s.holdSetting; },        0.5 },
        { "orvelReturn",        [&s] { return (double) s.returnSetting; },      0.5 },
        { "orvelOver",          [&s] { return (double) s.overSetting; },        (double) 0.222f },
        { "orvelOverReference", [&s] { return (double) s.overRefSetting; },     0.0 },
        { "orvelMS",            [&s] { return (double) s.midSetting; },         0.5 },
    };

    for (auto& row : rows)
    {
        // "1.0000001" checks the upper bound is exclusive of anything above 1. The other rows hold
        // 0.25 so that only this row is out of range.
        for (auto stored : { "1.5", "-0.1", "1.0000001" })
        {
            for (auto& other : rows)
                SettingsStore::setValue (key + other.name, "0.25");

            SettingsStore::setValue (key + row.name, stored);
            ppm::globalSettings().settingsLoaded = false;
            TarnOrvelAudioProcessor p;
            EXPECT_EQ (row.raw(), row.fallback) << row.name << " = " << stored;
        }
    }
}

TEST_F (PpmSettings, TimesCutToTheStepBelow)
{
    TarnOrvelAudioProcessor p;
    // 0.499 / 0.0125 = 39.92, cut down to step 39, which is 0.4875, about 8.49 ms.
    ppm::setGlobalSetting (4, 0.499f);
    EXPECT_EQ (ppm::globalSettings().integrationSetting, 39 * 0.0125);
    EXPECT_NEAR (ppm::globalSettings().integrationMs, 8.49, 0.005);

    // Every knob position written by the editor quantises back to itself.
    for (int step = 0; step <= 80; ++step)
    {
        // Step 80 gives raw 1.0. The knob position is twenty times the raw value, in quarter steps
        // from 0 to 20.
        const float raw = (float) step * 0.25f * 0.05f;
        EXPECT_EQ (ppm::quantiseTime (raw), step * 0.0125) << step;
        EXPECT_EQ (ppm::knobPosition (ppm::quantiseTime (raw)), (float) step * 0.25f);
    }
}

TEST_F (PpmSettings, TimeLawsAtTheTablePositions)
{
    struct Case { float position; double integration, hold; };

    const Case cases[] =
    {
        { 0, 0.0, 100.0 }, { 2, 0.480, 147.9 }, { 6, 3.230, 371.5 }, { 8, 5.475, 653.9 }, { 10, 10.02, 1000.0 },
        { 10.25f, 10.15, 1059.3 }, { 12, 13.98, 1499.7 }, { 14, 25.00, 2799.0 }, { 16, 39.97, 4004.1 },
        { 18, 69.96, 7000.0 }, { 20, 100.0, 10000.0 },
    };

    for (auto& c : cases)
    {
        // Positions 0..20 map to raw 0..1. For example, position 10.25 gives raw 0.5125, the
        // default step.
        const float raw = c.position * 0.05f;
        EXPECT_NEAR (ppm::integrationMsFor (raw), c.integration, 0.006) << c.position;
        EXPECT_NEAR (ppm::holdMsFor (raw), c.hold, 0.06) << c.position;
    }
}

TEST_F (PpmSettings, Texts)
{
    // This reference is a hair below 0 dB. It prints as "-0.0dBFS", while a gain of exactly 0
    // prints as "-INFdBFS".
    EXPECT_EQ (ppm::referenceText (std::pow (10.0, (24.0 * 0.99998403 - 24.0) * 0.05000000074505806)), "-0.0dBFS");
    EXPECT_EQ (ppm::referenceText (1.0), "0.0dBFS");
    EXPECT_EQ (ppm::referenceText (0.0), "-INFdBFS");
    EXPECT_EQ (ppm::integrationText (0.0), "0.0ms");
    EXPECT_EQ (ppm::integrationText (10.02), "10.0ms");
    EXPECT_EQ (ppm::secondsText (100.0), "0.10s");
    EXPECT_EQ (ppm::secondsText (10000.0), "10.00s");
}

TEST_F (PpmSettings, OverCountAndReference)
{
    TarnOrvelAudioProcessor p;
    auto& s = ppm::globalSettings();

    // Setting 7 is the over count and setting 8 the over reference. Setting 8 steps in thirds of
    // the raw range, from 0 up to 1.
    ppm::setGlobalSetting (7, 0.222f);
    EXPECT_EQ (s.overSamples, 3.0);

    struct Step { float raw; double step; };
    for (auto c : { Step { 0.0f, 0.0 }, Step { 1.0f / 3.0f, 1.0 / 3.0 }, Step { 2.0f / 3.0f, 2.0 / 3.0 }, Step { 1.0f, 1.0 } })
    {
        ppm::setGlobalSetting (8, c.raw);
        EXPECT_EQ (s.overRefStep, c.step);
    }
}

