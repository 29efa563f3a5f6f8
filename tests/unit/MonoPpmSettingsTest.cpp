/*
 * Tests the mono PPM's global settings, which are read as text values stored under the stereo
 * PPM's key. The tests cover the defaults when nothing is stored, the mapping of setting ids to
 * stored names, fallbacks for values outside 0 .. 1, what given texts convert to, and ignored ids.
 * They also check that the reference gain is recomputed only on change, that every constructor
 * reads the store again, and that nothing is ever written. setStored writes a text value under key
 * plus a name, and loadGlobalSettings or a constructor reads it into s, a reference to the shared
 * globals.
 */
#include <ppm_mono/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

using namespace tarn;
using tarn::platform::SettingsStore;

namespace
{
    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\";

    struct MonoPpmSettings : public ::testing::Test
    {
        test::ScopedStoreFolder store;
        // A reference, so values changed by loads and by setGlobalSetting are seen through s at
        // once.
        PpmSettingValues& s = ppm_mono::globalSettings();

        void setStored (const char* name, const char* text)    { SettingsStore::setValue (key + name, text); }
    };
}

TEST_F (MonoPpmSettings, NoStoredValuesGiveTheWorkedDefaults)
{
    TarnOrvelMAudioProcessor p;

    EXPECT_EQ (s.referenceSetting, 0.5);
    EXPECT_EQ (s.refGain, 0.25118863797980906);
    EXPECT_EQ (s.invRefGain, 3.9810717874921617);
    EXPECT_EQ (s.integrationSetting, 41 * 0.0125);      // 0.52 x 80 = 41.6 cuts to 41
    EXPECT_EQ (s.integrationMs, 10.149563743752346);
    EXPECT_EQ (s.holdSetting, 0.5);
    EXPECT_EQ (s.holdMs, 1000.0);
    EXPECT_EQ (s.returnSetting, 0.5);
    EXPECT_EQ (s.returnMs, 1000.0);
    EXPECT_EQ (s.overSetting, 0.222f);
    EXPECT_EQ (s.overSamples, 3.0);
    EXPECT_EQ (s.overRefSetting, 0.0f);
    EXPECT_EQ (s.overRefStep, 0.0);
}

TEST_F (MonoPpmSettings, EachIdReadsTheStereoValueOneHigher)
{
    struct Row { int id; const char* name; const char* defaultText; };

    const Row rows[] =
    {
        { 2, "orvelReference", "0.5" }, { 3, "orvelIntegration", "0.52" }, { 4, "orvelHold", "0.5" },
        { 5, "orvelReturn", "0.5" },    { 6, "orvelOver", "0.222" },       { 7, "orvelOverReference", "0.0" },
    };

    for (auto& r : rows)
    {
        // With nothing stored, each id reads its default; 0.3125 is exact in single precision, so
        // it reads back with ==.
        EXPECT_EQ (ppm_mono::readSetting (r.id), juce::String (r.defaultText).getFloatValue()) << r.name;
        setStored (r.name, "0.3125");
        EXPECT_EQ (ppm_mono::readSetting (r.id), 0.3125f) << r.name;
    }

    setStored ("orvelMS", "0.75");

    // Ids outside 2 .. 7 read 0 even with orvelMS stored.
    for (int id : { -1, 0, 1, 8, 9 })
        EXPECT_EQ (ppm_mono::readSetting (id), 0.0f) << id;
}

TEST_F (MonoPpmSettings, StoredValuesOutsideTheRangeTakeTheirFallbacks)
{
    // Every value below 0 or above 1 (and the absent mid attenuation, which the mono PPM ignores).
    for (auto* stored : { "1.5", "-0.1", "1.0000001" })
    {
        for (auto* name : { "orvelReference", "orvelIntegration", "orvelHold", "orvelReturn", "orvelOver",
                            "orvelOverReference", "orvelMS" })
            setStored (name, stored);

        ppm_mono::loadGlobalSettings();

        EXPECT_EQ (s.referenceSetting, 0.5) << stored;
        EXPECT_EQ (s.integrationSetting, 41 * 0.0125) << stored;
        EXPECT_EQ (s.integrationMs, 10.149563743752346) << stored;
        EXPECT_EQ (s.holdSetting, 0.5) << stored;
        EXPECT_EQ (s.returnMs, 1000.0) << stored;
        EXPECT_EQ (s.overSetting, 0.222f) << stored;
        EXPECT_EQ (s.overSamples, 3.0) << stored;
        EXPECT_EQ (s.overRefSetting, 0.0f) << stored;
        EXPECT_EQ (s.overRefStep, 0.0) << stored;
    }
}

TEST_F (MonoPpmSettings, StoredTextsAndWhatTheyGive)
{
    using Field = Relaxed<double> PpmSettingValues::*;
    struct Case { const char* name; const char* text; Field field; double expected; };

    // Over 1 gives 10 samples and 0 gives 1; over reference 0.5 gives a step of 2/3 and 0.4 gives
    // 1/3; hold 0 .. 1 gives 100 .. 10000 ms; non-numeric reference text gives 10 to the power
    // -1.2000000178813934, about 0.0631, with 0.05 taken at single precision.
    const Case cases[] =
    {
        { "orvelOver",          "1",   &PpmSettingValues::overSamples,   10.0 },
        { "orvelOver",          "0",   &PpmSettingValues::overSamples,   1.0 },
        { "orvelOverReference", "0.5", &PpmSettingValues::overRefStep,   2.0 / 3.0 },
        { "orvelOverReference", "0.4", &PpmSettingValues::overRefStep,   1.0 / 3.0 },
        { "orvelIntegration",   "0",   &PpmSettingValues::integrationMs, 0.0 },
        { "orvelIntegration",   "1",   &PpmSettingValues::integrationMs, 100.0 },
        { "orvelHold",          "0",   &PpmSettingValues::holdMs,        100.0 },
        { "orvelHold",          "1",   &PpmSettingValues::holdMs,        10000.0 },
        { "orvelReturn",        "0",   &PpmSettingValues::returnMs,      100.0 },
        { "orvelReference",     "abc", &PpmSettingValues::refGain,       std::pow (10.0, -24.0 * 0.05000000074505806) },
        { "orvelReference",     "1",   &PpmSettingValues::refGain,       1.0 },
    };

    for (auto& c : cases)
    {
        setStored (c.name, c.text);
        ppm_mono::loadGlobalSettings();
        // The tolerance is relative, so the expected 0 ms integration must match exactly.
        EXPECT_NEAR ((double) (s.*c.field), c.expected, std::abs (c.expected) * 1e-12) << c.name << " = " << c.text;
    }
}

// invRefGain is recomputed only when the reference setting changes: 0.5 again keeps the marker,
// 0.25 replaces it with 1 / refGain.
TEST_F (MonoPpmSettings, TheSameReferenceAgainLeavesTheScaleUntouched)
{
    ppm_mono::setGlobalSetting (ppm_mono::referenceId, 0.5f);
    s.invRefGain = 123.0;                      // a marker: only a new gain may replace it
    ppm_mono::setGlobalSetting (ppm_mono::referenceId, 0.5f);
    EXPECT_EQ (s.invRefGain, 123.0);

    ppm_mono::setGlobalSetting (ppm_mono::referenceId, 0.25f);
    EXPECT_EQ (s.invRefGain, 1.0 / s.refGain);
}

TEST_F (MonoPpmSettings, NumbersThatAreNoSettingChangeNothing)
{
    ppm_mono::loadGlobalSettings();
    const double reference = s.referenceSetting, integration = s.integrationMs;
    const float over = s.overRefSetting;

    // Ids outside 2 .. 7 change no setting, however large the value.
    for (int id : { 0, 1, 8, 9, 10 })
        ppm_mono::setGlobalSetting (id, 1.0f);

    EXPECT_EQ (s.referenceSetting, reference);
    EXPECT_EQ (s.integrationMs, integration);
    EXPECT_EQ (s.overRefSetting, over);
}

TEST_F (MonoPpmSettings, EveryConstructorReadsTheStoreAgain)
{
    TarnOrvelMAudioProcessor first;
    EXPECT_EQ (s.holdMs, 1000.0);

    setStored ("orvelHold", "1");                   // the stereo PPM saved a new hold time
    TarnOrvelMAudioProcessor second;
    // The second constructor's read changes the globals, so the first instance sees the new hold
    // time too.
    EXPECT_EQ (s.holdMs, 10000.0);              // shared by both instances from now on
}

TEST_F (MonoPpmSettings, TheMonoPpmNeverWritesTheStore)
{
    {
        TarnOrvelMAudioProcessor p;
        ppm_mono::loadGlobalSettings();
        ppm_mono::setGlobalSetting (ppm_mono::holdId, 0.25f);
    }

    // Constructing, loading and setting a value create no store file.
    EXPECT_FALSE (store.storeFile().exists());
}
