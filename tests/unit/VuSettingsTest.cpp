/*
 * Tests the stereo VU meter's process-wide settings. It covers how each value is read from the
 * settings store with its fallbacks for absent, out-of-range and unreadable entries, and how raw
 * 0..1 values map to reference gain, integration time, hold time, over count and over reference
 * step with their display texts. It also checks that an integration change retunes and clears only
 * the instance that made it, and that closing instances saves to the store, including while
 * another process holds the store's lock file. The shared stereo-meter settings tests run through
 * the traits struct below. Each test gets a temporary store, and settingsLoaded is cleared so that
 * the next processor built reloads from that store.
 */
#include <vu/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>
#include <support/StereoSettingsTests.h>

#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <support/TestAccess.h>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::platform::SettingsStore;

namespace
{
    // Ends with a separator so a value name can be appended directly, as in key + "vuReference".
    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\";

    /** A fresh store and a fresh process-wide settings record for each test. */
    struct VuSettings : public ::testing::Test
    {
        // No processor is a fixture member here, so every processor a test builds loads after the
        // flag has been cleared.
        void SetUp() override            { vu::globalSettings().settingsLoaded = false; }
        void TearDown() override         { vu::globalSettings().settingsLoaded = false; }

        test::ScopedStoreFolder store;
    };
}

/** The stereo VU meter for the settings tests that both stereo meters share. */
struct Kestra
{
    using Processor = TarnKestraAudioProcessor;
    static vu::GlobalSettings& settings()          { return vu::globalSettings(); }

    // Given without the trailing separator, unlike key above, so the two are not interchangeable
    // when appending names.
    static constexpr const char* key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA";
    static constexpr const char* referenceName = "vuReference";

    // The texts match the defaults checked below (0.5 for most values, 0.222f for vuOver, 1 for
    // vuOverRef) in the same float text form that RegistryNumberTexts shows.
    static inline const std::vector<test::SavedText> savedTexts
    {
        { "vuType", "0.5" }, { "vuM", "0.5" }, { "vuReference", "0.5" }, { "vuIntegration", "0.5" },
        { "vuBacklit", "0.5" }, { "vuHold", "0.5" }, { "vuOver", "0.222000003" }, { "vuOverRef", "1" }
    };
};

INSTANTIATE_TYPED_TEST_SUITE_P (Kestra, StereoMeterSettings, Kestra);

// A fresh store gives the defaults. refGain 0.2511886 is -12 dB, which displays as -12.0dBFS;
// 350.1 ms of integration displays as 300ms; 1000 ms of hold displays as 1.00s.
TEST_F (VuSettings, FreshRegistryGivesDefaults)
{
    TarnKestraAudioProcessor p;
    auto& s = vu::globalSettings();

    EXPECT_EQ (s.typeSetting, 0.5f);
    EXPECT_EQ (s.midSetting, 0.5f);
    EXPECT_EQ (s.referenceSetting, 0.5);
    EXPECT_DOUBLE_EQ (s.refGain, 0.25118863797980906);
    EXPECT_NEAR (s.integrationMs, 350.1, 0.001);
    EXPECT_EQ (s.backlitSetting, 0.5);
    EXPECT_NEAR (s.holdMs, 1000.0, 1e-9);
    EXPECT_EQ (s.overSamples, 3.0);
    EXPECT_EQ (s.overRefStep, 1.0);

    EXPECT_EQ (p.getSettingText (5), "-12.0dBFS");
    EXPECT_EQ (p.getSettingText (6), "300ms");
    EXPECT_EQ (p.getSettingText (8), "1.00s");

    // The first processor tuned its ballistics from the integration time.
    EXPECT_DOUBLE_EQ (test::probe (p).ballisticsL->frequency, 500.0 / s.integrationMs);
    EXPECT_DOUBLE_EQ (test::probe (p).ballisticsR->frequency, 500.0 / s.integrationMs);
}

TEST_F (VuSettings, StoredValuesAndFallbacks)
{
    struct Case
    {
        const char* name;
        const char* stored;        // nullptr: absent
        float expectedRaw;
    };

    const Case cases[] =
    {
        { "vuType",        "7",     0.0f },     // out of range: type A
        { "vuType",        nullptr, 0.5f },     // absent: type B
        { "vuType",        "-0.5",  0.0f },
        { "vuType",        "nan",   0.0f },     // no number: 0
        { "vuM",           "0.3",   0.3f },
        { "vuM",           "1.5",   0.5f },
        { "vuReference",   "abc",   0.0f },     // no number reads as 0
        { "vuReference",   " 0.75", 0.75f },
        { "vuBacklit",     "1",     1.0f },
        { "vuOver",        nullptr, 0.222f },
        { "vuOver",        "2",     0.222f },
        { "vuOverRef",     nullptr, 1.0f },
        { "vuOverRef",     "1e-1",  0.1f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " = " + (c.stored != nullptr ? c.stored : "(absent)"));
        // Cleared inside the loop because each processor built here marks the settings as loaded.
        vu::globalSettings().settingsLoaded = false;
        test::StoreAccess::deleteValue (key + c.name);

        if (c.stored != nullptr)
            SettingsStore::setValue (key + c.name, c.stored);

        TarnKestraAudioProcessor p;
        auto& s = vu::globalSettings();
        const juce::String name (c.name);

        // Any name not listed reads overRefSetting, which in this table is only the vuOverRef
        // rows.
        const double raw = name == "vuType"      ? (double) s.typeSetting
                         : name == "vuM"         ? (double) s.midSetting
                         : name == "vuReference" ? (double) s.referenceSetting
                         : name == "vuBacklit"   ? (double) s.backlitSetting
                         : name == "vuOver"      ? (double) s.overSetting
                                                 : (double) s.overRefSetting;
        EXPECT_EQ ((float) raw, c.expectedRaw);
    }
}

// An unreadable reference reads as raw 0, giving a gain of -24 dB (about 0.0631).
TEST_F (VuSettings, UnreadableReferenceLoadsAsMinus24)
{
    SettingsStore::setValue (key + "vuReference", "abc");
    TarnKestraAudioProcessor p;

    EXPECT_DOUBLE_EQ (vu::globalSettings().refGain, 0.06309573185015158);
    EXPECT_EQ (p.getSettingText (5), "-24.0dBFS");
}

// A number value of 1 is read as raw 1, giving 10 over samples as overSamplesFor (1.0) does. A
// binary value is ignored, leaving the hold at its 0.5 default.
TEST_F (VuSettings, NumberAndOtherRegistryTypes)
{
    test::StoreAccess::setNumberValue (key + "vuOver", 1);                       // a 32-bit number value
    test::StoreAccess::setBinaryValue (key + "vuHold", juce::MemoryBlock ("\x01\x02", 2));   // neither text nor number

    TarnKestraAudioProcessor p;
    EXPECT_EQ (vu::globalSettings().overSamples, 10.0);
    EXPECT_EQ (vu::globalSettings().holdSetting, 0.5f);
}

// A change made through the second instance is saved when the first one closes, and stored as the
// text "0.25".
TEST_F (VuSettings, ClosingOneInstanceWritesWhileTheOtherRuns)
{
    auto first = std::make_unique<TarnKestraAudioProcessor>();
    TarnKestraAudioProcessor second;

    second.setGlobalSetting (5, 0.25f);
    first.reset();

    EXPECT_EQ (SettingsStore::getValue (key + "vuReference", "absent"), "0.25");
    EXPECT_EQ (vu::globalSettings().referenceSetting, 0.25);
}

TEST_F (VuSettings, ClosingWithTheStoreLockedByAnotherThreadWaitsOnlyForTheLastInstance)
{
    // Another program holds the store's lock: closing an instance took 16 s (2 s per value) and
    // saved nothing. One that is not the last returns at once and leaves its save pending; the
    // last one waits a little and stores everything as soon as the lock is let go.
    auto first = std::make_unique<TarnKestraAudioProcessor>();
    auto second = std::make_unique<TarnKestraAudioProcessor>();
    second->setGlobalSetting (5, 0.25f);

    // The lock file's folder is created so that open can create the file.
    SettingsStore::getLockFile().getParentDirectory().createDirectory();
    int fd = ::open (SettingsStore::getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE (fd, 0);
    // LOCK_NB fails instead of waiting, so passing this assertion means this thread now holds the
    // lock.
    ASSERT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0);

    auto start = juce::Time::getMillisecondCounter();
    first.reset();
    // The first instance is not the last one, so it must return well under a second and leave the
    // save pending without writing.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_TRUE (isSettingsSavePending());
    EXPECT_EQ (SettingsStore::getValue (key + "vuReference", "absent"), "absent");

    // Closing the descriptor after 100 ms drops the flock while the last instance is still
    // waiting.
    std::thread release ([&fd] { juce::Thread::sleep (100); ::close (fd); });
    second.reset();
    release.join();

    EXPECT_FALSE (isSettingsSavePending());
    // Every value is stored, including vuOverRef at its default, and not only the one that
    // changed.
    EXPECT_EQ (SettingsStore::getValue (key + "vuReference", "absent"), "0.25");
    EXPECT_EQ (SettingsStore::getValue (key + "vuOverRef", "absent"), "1");
}

// Raw values map linearly onto -24..0 dB: 0 gives -24, 0.5 gives -12, 0.75 gives -6 and 1 gives 0.
// 0.999984 gives a tiny negative that prints as -0.0.
TEST_F (VuSettings, ReferenceTexts)
{
    struct Case { float raw; const char* text; };

    for (auto c : { Case { 0.5f, "-12.0dBFS" }, Case { 0.0f, "-24.0dBFS" }, Case { 1.0f, "0.0dBFS" },
                    Case { 0.999984f, "-0.0dBFS" }, Case { 0.75f, "-6.0dBFS" } })
        EXPECT_EQ (vu::referenceText (vu::referenceGainFor (c.raw)), c.text) << c.raw;
}

// The displayed text is not the millisecond value: 350.1 ms reads 300ms and 1980.46 ms reads
// 1697ms.
TEST_F (VuSettings, IntegrationTimes)
{
    struct Case { float raw; double ms; const char* text; };

    for (auto c : { Case { 0.0f, 61.89, "53ms" }, Case { 0.5f, 350.1, "300ms" }, Case { 1.0f, 1980.46, "1697ms" },
                    Case { 0.0125f, 65.19, "56ms" }, Case { 0.1f, 87.525, "75ms" } })
    {
        const double ms = vu::integrationMsFor (c.raw);
        EXPECT_NEAR (ms, c.ms, 0.01) << c.raw;
        EXPECT_EQ (vu::integrationText (ms), c.text) << c.raw;
    }
}

// The raw value is moved to a multiple of 0.0125 (0.01 becomes 0.0125, 0.61 becomes 0.6125), and c
// in the comments is that setting times 20. The text is the time in seconds with two decimals, so
// 144.5 ms reads 0.14s.
TEST_F (VuSettings, HoldTimeTable)
{
    struct Case { float raw; float setting; double ms; const char* text; };

    const Case cases[] =
    {
        { 0.0f,    0.0f,    100.0,   "0.10s" },
        { 0.01f,   0.0125f, 105.9,   "0.11s" },
        { 0.5f,    0.5f,    1000.0,  "1.00s" },
        { 1.0f,    1.0f,    10000.0, "10.00s" },
        { 0.0875f, 0.0875f, 144.5,   "0.14s" },    // c = 1.75
        { 0.1f,    0.1f,    147.9,   "0.15s" },    // c = 2
        { 0.2875f, 0.2875f, 363.1,   "0.36s" },    // c = 5.75
        { 0.3f,    0.3f,    371.5,   "0.37s" },    // c = 6
        { 0.4f,    0.4f,    653.9,   "0.65s" },    // c = 8
        { 0.5875f, 0.5875f, 1445.4,  "1.45s" },    // c = 11.75
        { 0.6f,    0.6f,    1499.7,  "1.50s" },    // c = 12
        { 0.7f,    0.7f,    2799.0,  "2.80s" },    // c = 14
        { 0.7125f, 0.7125f, 2831.4,  "2.83s" },    // c = 14.25
        { 0.725f,  0.725f,  2884.0,  "2.88s" },    // c = 14.5
        { 0.8f,    0.8f,    4004.1,  "4.00s" },    // c = 16
        { 0.9f,    0.9f,    7000.0,  "7.00s" },    // c = 18
        { 0.9125f, 0.9125f, 7079.5,  "7.08s" },    // c = 18.25: 18.5, not looked up again
        { 0.925f,  0.925f,  7244.4,  "7.24s" },    // c = 18.5
        { 0.61f,   0.6125f, 1678.8,  "1.68s" },    // c = 12.25: not in the table
    };

    for (auto& c : cases)
    {
        const auto hold = vu::holdTimeFor (c.raw);
        EXPECT_EQ (hold.setting, c.setting) << c.raw;
        EXPECT_NEAR (hold.ms, c.ms, 0.06) << c.raw;
        EXPECT_EQ (vu::holdText (hold.ms), c.text) << c.raw;
    }
}

// The over count goes from 1 sample up to 10: 0.05 still gives 1 and 0.0556 gives 2. The reference
// step moves in thirds, with 0.16 still 0 and 0.17 already one third.
TEST_F (VuSettings, OverCountAndReference)
{
    struct Count { float raw; double samples; };
    for (auto c : { Count { 0.0f, 1 }, Count { 0.05f, 1 }, Count { 0.0556f, 2 }, Count { 0.222f, 3 }, Count { 1.0f, 10 } })
        EXPECT_EQ (vu::overSamplesFor (c.raw), c.samples) << c.raw;

    struct Step { float raw; double step; };
    for (auto c : { Step { 0.16f, 0.0 }, Step { 0.17f, 1.0 / 3.0 }, Step { 0.5f, 2.0 / 3.0 }, Step { 0.999f, 1.0 } })
        EXPECT_EQ (vu::overRefStepFor (c.raw), c.step) << c.raw;
}

// Both instances first build filter state. Only a, whose setting changed, gets the new frequency
// and a cleared y1, while b keeps its state and its old frequency even though the shared
// integration time changed.
TEST_F (VuSettings, IntegrationChangeRetunesAndClearsOnlyThisInstance)
{
    TarnKestraAudioProcessor a, b;

    for (int i = 0; i < 100; ++i)
    {
        test::probe (a).ballisticsL->processBiquadSample (1.0);
        test::probe (b).ballisticsL->processBiquadSample (1.0);
    }

    a.setGlobalSetting (6, 1.0f);

    EXPECT_NEAR (vu::globalSettings().integrationMs, 1980.46, 0.01);
    EXPECT_DOUBLE_EQ (test::probe (a).ballisticsL->frequency, 500.0 / vu::globalSettings().integrationMs);
    EXPECT_DOUBLE_EQ (test::probe (a).ballisticsR->frequency, 500.0 / vu::globalSettings().integrationMs);
    EXPECT_EQ (test::probe (a).ballisticsL->y1, 0.0);
    EXPECT_NE (test::probe (b).ballisticsL->y1, 0.0);
    EXPECT_NE (test::probe (b).ballisticsL->frequency, test::probe (a).ballisticsL->frequency);
}

// Writing the same integration value again still clears the needle filters' state.
TEST_F (VuSettings, SettingTheSameIntegrationTimeAgainStillRestartsTheNeedleFilters)
{
    TarnKestraAudioProcessor a;
    a.setGlobalSetting (6, 1.0f);

    for (int i = 0; i < 100; ++i)
    {
        test::probe (a).ballisticsL->processBiquadSample (1.0);
        test::probe (a).ballisticsR->processBiquadSample (1.0);
    }

    ASSERT_NE (test::probe (a).ballisticsL->y1, 0.0);
    a.setGlobalSetting (6, 1.0f);     // the time it already has

    EXPECT_EQ (test::probe (a).ballisticsL->y1, 0.0);
    EXPECT_EQ (test::probe (a).ballisticsR->y1, 0.0);
}

// Setting 7 is stored as vuBacklit. Whole values lose their decimals (1 gives "1"), and others
// keep float precision digits (0.1f gives 0.100000001). readSetting returns the exact float that
// was written.
TEST_F (VuSettings, RegistryNumberTexts)
{
    struct Case { float value; const char* text; };

    TarnKestraAudioProcessor p;

    for (auto c : { Case { 0.5f, "0.5" }, Case { 1.0f, "1" }, Case { 0.0f, "0" }, Case { 0.222f, "0.222000003" },
                    Case { 0.0125f, "0.0125000002" }, Case { 0.1f, "0.100000001" } })
    {
        vu::writeSetting (7, c.value);
        EXPECT_EQ (SettingsStore::getValue (key + "vuBacklit", "absent"), c.text);
        EXPECT_EQ (vu::readSetting (7), c.value);
    }
}
