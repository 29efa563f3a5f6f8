/*
 * Tests a settings table that maps plug-in setting numbers to laws over a Values struct, each law
 * holding a store path, an absent text, a fallback and an apply/save pair. The tests call set,
 * load, loadOnce and save against the fixture's store, checking dispatch by number, row order,
 * fallbacks and nine-digit save text.
 */
#include <shared/settings/SettingsTable.h>
#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

#include <utility>
#include <vector>

using namespace tarn;
using tarn::platform::SettingsStore;

namespace
{
    // Base store key; each law's path is appended to it, as keyPath + "\\first" shows.
    constexpr const char* key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TABLETEST";
    const juce::String keyPath (key);

    /** A family of two settings, one kept in single and one in double precision. */
    struct Values
    {
        float first = -1.0f;
        double second = -1.0;
    };

    SettingEffect applyFirst (Values& v, float raw) noexcept       { v.first = raw; return SettingEffect::applied; }
    // The two apply functions return different effects, so the set test can tell which law a
    // number reached; the double is filled from the float, so it holds (double) 0.6f.
    SettingEffect applySecond (Values& v, float raw) noexcept      { v.second = (double) raw; return SettingEffect::timingChanged; }
    float savedFirst (const Values& v) noexcept                    { return v.first; }
    float savedSecond (const Values& v) noexcept                   { return (float) v.second; }

    // In order: path under key, text used when nothing is stored, fallback for a stored text the
    // law rejects, apply, and the read-back used by save.
    const SettingLaw<Values> first  { "\\first",  "0.5",  0.25f,  applyFirst,  savedFirst };
    const SettingLaw<Values> second { "\\second", "0.75", 0.125f, applySecond, savedSecond };

    /** Numbered as a plug-in numbers them, in the order it loads and saves them. */
    const SettingsTable<Values>& table()
    {
        // Rows listed 7 then 3, so load reports 7 first; number 3 reaches first, 7 reaches second.
        static const SettingsTable<Values> t (key, { { 7, &second }, { 3, &first } });
        return t;
    }

    using Loaded = std::vector<std::pair<int, float>>;

    struct SettingsTableTest : public ::testing::Test
    {
        // Kept for each test's lifetime; the load test expects the store to start without either
        // value.
        test::ScopedStoreFolder store;
    };
}

TEST_F (SettingsTableTest, SetsOnlyTheSettingsItNumbers)
{
    Values v;

    EXPECT_EQ (table().set (v, 3, 0.4f), SettingEffect::applied);
    EXPECT_EQ (table().set (v, 7, 0.6f), SettingEffect::timingChanged);
    EXPECT_EQ (v.first, 0.4f);
    EXPECT_EQ (v.second, (double) 0.6f);

    // Numbers around and between the rows reach no law: set returns none and changes nothing.
    for (int index : { 0, 1, 2, 4, 5, 6, 8 })
        EXPECT_EQ (table().set (v, index, 0.9f), SettingEffect::none) << index;

    EXPECT_EQ (v.first, 0.4f);
    EXPECT_EQ (v.second, (double) 0.6f);
}

TEST_F (SettingsTableTest, LoadsEveryRowInItsOrderFromTheStoreTheAbsentTextsAndTheFallbacks)
{
    Loaded loaded;
    table().load ([&] (int index, float raw) { loaded.emplace_back (index, raw); });
    EXPECT_EQ (loaded, (Loaded { { 7, 0.75f }, { 3, 0.5f } }));     // absent: the absent texts

    SettingsStore::setValue (keyPath + "\\first", "0.3");
    SettingsStore::setValue (keyPath + "\\second", "1.5");           // out of range: the fallback
    loaded.clear();
    table().load ([&] (int index, float raw) { loaded.emplace_back (index, raw); });
    EXPECT_EQ (loaded, (Loaded { { 7, 0.125f }, { 3, 0.3f } }));

    // load replaced number 7 with its fallback, but the registry's own read returns the stored 1.5
    // unchanged.
    EXPECT_EQ (table().registry().read (3), 0.3f);
    EXPECT_EQ (table().registry().read (7), 1.5f);                   // a plain read keeps what is stored
}

TEST_F (SettingsTableTest, LoadsOnceUntilTheFlagIsCleared)
{
    ProcessSettings<Values> settings;
    int calls = 0;
    const auto count = [&] (int, float) { ++calls; };

    // The first call loads both rows and sets settingsLoaded; the second sees the flag and calls
    // nothing.
    EXPECT_TRUE (table().loadOnce (settings, count));
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (table().loadOnce (settings, count));
    EXPECT_EQ (calls, 2);

    settings.settingsLoaded = false;
    EXPECT_TRUE (table().loadOnce (settings, count));
    EXPECT_EQ (calls, 4);
}

TEST_F (SettingsTableTest, SavesEveryRowAsNineDigitText)
{
    Values v;
    v.first = 0.1f;
    v.second = 0.2220000001;     // narrowed to float first

    EXPECT_TRUE (table().save (v, SettingsRegistry::SaveWait::never));
    // (double) 0.1f is 0.10000000149..., so nine significant digits give 0.100000001; 0.222f
    // becomes 0.222000003 the same way.
    EXPECT_EQ (SettingsStore::getValue (keyPath + "\\first", "absent"), "0.100000001");
    EXPECT_EQ (SettingsStore::getValue (keyPath + "\\second", "absent"), "0.222000003");
}
