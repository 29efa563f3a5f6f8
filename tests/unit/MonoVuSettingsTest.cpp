// The mono VU meter's settings: read from the stereo VU meter's store values under its own numbers,
// in every constructor, never written; the needle restarts only for a new integration time.
#include <vu_mono/PluginProcessor.h>
#include <platform/settings/SettingsStore.h>
#include <thread>
#include <support/TestSupport.h>
#include <support/MeterRig.h>
#include <support/TestAccess.h>
#include <support/ProcessorProbe.h>

using namespace tarn;
using tarn::platform::SettingsStore;

namespace
{
    // The stereo meter's store path; each test sets or deletes values under it by appending a
    // value name, and the mono processor reads the same values.
    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\";

    struct MonoVuSettings : public ::testing::Test
    {
        // The store folder lives as long as the test; NothingIsEverWritten compares the file it
        // exposes through storeFile() before and after.
        test::ScopedStoreFolder store;
    };

    /** A 1 kHz tone at the reference level, in blocks of 480 samples at 48 kHz. */
    void playTone (TarnKestraMAudioProcessor& p, int blocks, int& phase)
    {
        // One buffer is reused for every block, and every sample of both channels is overwritten
        // each time, so nothing from an earlier block is processed twice.
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            // phase is carried by reference across calls, so a later call continues the sine
            // without a jump; after playTone (p, 100, phase) it is 48000.
            for (int i = 0; i < 480; ++i, ++phase)
            {
                // At 1000 Hz and 48000 samples a second, one cycle lasts 48 samples, so each
                // 480-sample block holds exactly ten cycles at amplitude 0.25.
                const auto x = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * phase / 48000.0));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            // The block runs under the processor's callback lock, as a host would call it; the
            // busy-thread test below holds the same lock to stand in for this.
            const juce::ScopedLock sl (p.getCallbackLock());
            p.processBlock (buffer, midi);
        }
    }
}

TEST_F (MonoVuSettings, NoStoreGivesTheDefaults)
{
    TarnKestraMAudioProcessor p;
    const auto& s = vu_mono::globalSettings();

    EXPECT_EQ (s.typeSetting, 0.5f);
    EXPECT_EQ (s.referenceSetting, 0.5);
    EXPECT_DOUBLE_EQ (s.refGain, 0.25118863797980906);
    EXPECT_EQ (s.integrationSetting, 0.5);
    EXPECT_NEAR (s.integrationMs, 350.1, 0.001);
    EXPECT_EQ (s.backlitSetting, 0.5);
    EXPECT_EQ (s.holdSetting, 0.5f);
    EXPECT_NEAR (s.holdMs, 1000.0, 1e-9);
    EXPECT_EQ (s.overSetting, 0.222f);
    EXPECT_EQ (s.overSamples, 3.0);
    EXPECT_EQ (s.overRefStep, 1.0);

    // The needle filter's frequency is derived from the loaded time: 500 / 350.1 gives about 1.428
    // with the defaults.
    EXPECT_DOUBLE_EQ (test::probe (p).ballisticsL->frequency, 500.0 / s.integrationMs);
}

TEST_F (MonoVuSettings, StoredValuesFallbacksAndTheMonoNumbers)
{
    // Each case names a store value, its text, the mono index used to read it back, and the raw
    // setting the constructor is expected to leave.
    struct Case
    {
        const char* name;
        const char* stored;        // nullptr: absent
        int index;                 // the mono meter's number of the setting
        float expectedRaw;
    };

    const Case cases[] =
    {
        { "vuType",        "1.5",   2, 0.0f },     // out of range: type A
        { "vuType",        "abc",   2, 0.0f },     // no number reads as 0: type A
        { "vuType",        nullptr, 2, 0.5f },     // absent: type B
        { "vuType",        "0.75",  2, 0.75f },
        { "vuReference",   "0.25",  3, 0.25f },
        { "vuReference",   "-1",    3, 0.5f },
        { "vuIntegration", "1",     4, 1.0f },
        { "vuIntegration", "2",     4, 0.5f },
        { "vuBacklit",     "0.75",  5, 0.75f },
        { "vuHold",        "0.9125", 6, 0.9125f },
        { "vuOver",        "-0.1",  7, 0.222f },   // out of range: 3 samples
        { "vuOver",        "1",     7, 1.0f },
        { "vuOverRef",     nullptr, 8, 1.0f },
        { "vuOverRef",     "0",     8, 0.0f },
    };

    // Each case deletes its value before and after, so one case's text never reaches a later
    // case's processor.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " = " + (c.stored != nullptr ? c.stored : "(absent)"));
        test::StoreAccess::deleteValue (key + c.name);

        if (c.stored != nullptr)
            SettingsStore::setValue (key + c.name, c.stored);

        TarnKestraMAudioProcessor p;
        const auto& s = vu_mono::globalSettings();

        // Maps the mono index to its field; any index outside 2 to 7 falls through to
        // overRefSetting, which index 8 relies on.
        const double raw = c.index == 2 ? (double) s.typeSetting
                         : c.index == 3 ? (double) s.referenceSetting
                         : c.index == 4 ? (double) s.integrationSetting
                         : c.index == 5 ? (double) s.backlitSetting
                         : c.index == 6 ? (double) s.holdSetting
                         : c.index == 7 ? (double) s.overSetting
                                        : (double) s.overRefSetting;
        EXPECT_EQ ((float) raw, c.expectedRaw);

        // The stored text as the mono meter's own number reads it.
        const float read = vu_mono::readSetting (c.index);

        // readSetting applies no range check: "1.5" reads back as 1.5 although typeSetting fell
        // back to 0; absent values read as 0.5 for type and 1.0 for the others.
        if (c.stored == nullptr)
            EXPECT_EQ (read, c.index == 2 ? 0.5f : 1.0f);
        else
            EXPECT_EQ (read, (float) juce::String (c.stored).getDoubleValue());

        test::StoreAccess::deleteValue (key + c.name);
    }

    // The last processor was built after vuOver had been deleted, so overSamples shows the absent
    // value's default of 3.
    EXPECT_EQ (vu_mono::globalSettings().overSamples, 3.0);
}

TEST_F (MonoVuSettings, DerivedValuesFollowTheVuLaws)
{
    SettingsStore::setValue (key + "vuReference", "0");
    SettingsStore::setValue (key + "vuIntegration", "0.1");
    SettingsStore::setValue (key + "vuHold", "0.6");
    SettingsStore::setValue (key + "vuOver", "0.0556");
    SettingsStore::setValue (key + "vuOverRef", "0.17");

    TarnKestraMAudioProcessor p;
    const auto& s = vu_mono::globalSettings();

    EXPECT_DOUBLE_EQ (s.refGain, 0.06309573185015158);
    // invRefGain must equal 1 / refGain exactly, not merely to within a tolerance.
    EXPECT_EQ (s.invRefGain, 1.0 / s.refGain);
    EXPECT_NEAR (s.integrationMs, 87.525, 0.001);
    EXPECT_NEAR (s.holdMs, 1499.7, 0.06);
    EXPECT_EQ (s.overSamples, 2.0);
    EXPECT_EQ (s.overRefStep, 1.0 / 3.0);
}

// The processor loads before vuM is written; the later load and the indexes 0, 1, 9, 10 and -3,
// which are not mono settings, must leave every derived value as it was.
TEST_F (MonoVuSettings, MidAttenuationAndOtherIndexesAreIgnored)
{
    TarnKestraMAudioProcessor p;
    SettingsStore::setValue (key + "vuM", "0");

    const auto& s = vu_mono::globalSettings();
    const double refBefore = s.refGain, holdBefore = s.holdMs;

    p.loadGlobalSettings();
    for (int index : { 0, 1, 9, 10, -3 })
        p.setGlobalSetting (index, 0.0f);

    EXPECT_EQ (s.refGain, refBefore);
    EXPECT_EQ (s.holdMs, holdBefore);
    EXPECT_EQ (s.typeSetting, 0.5f);
    EXPECT_EQ (s.overSamples, 3.0);
}

// globalSettings is one object for the whole process: the second constructor's read replaces what
// the first instance meters with.
TEST_F (MonoVuSettings, EveryInstanceReadsTheStoreWhenItIsMade)
{
    TarnKestraMAudioProcessor first;
    EXPECT_EQ (vu_mono::globalSettings().referenceSetting, 0.5);

    SettingsStore::setValue (key + "vuReference", "1");
    TarnKestraMAudioProcessor second;

    // The whole process follows: the first instance meters with the new reference too.
    EXPECT_EQ (vu_mono::globalSettings().referenceSetting, 1.0);
    // An inverse gain of 1 means refGain became 1 at reference setting 1.
    EXPECT_EQ (vu_mono::globalSettings().invRefGain, 1.0);
}

// The out-of-range vuType makes the load fall back; neither that fallback nor the two
// setGlobalSetting calls may write to the store, checked byte for byte on its file.
TEST_F (MonoVuSettings, NothingIsEverWritten)
{
    SettingsStore::setValue (key + "vuType", "1.5");
    const auto before = store.storeFile().loadFileAsString();

    {
        TarnKestraMAudioProcessor p;
        p.loadGlobalSettings();
        p.setGlobalSetting (2, 0.25f);
        p.setGlobalSetting (3, 0.75f);
    }

    EXPECT_EQ (store.storeFile().loadFileAsString(), before);
    // vuReference was never stored, and setting index 3 must not create it.
    EXPECT_EQ (SettingsStore::getValue (key + "vuReference", "absent"), "absent");
}

//==============================================================================
TEST_F (MonoVuSettings, AReadThatChangesNothingLeavesTheNeedleAlone)
{
    TarnKestraMAudioProcessor p;
    test::prepareMeter (p, 48000.0);

    int phase = 0;
    // 100 blocks of 480 samples at 48 kHz are one second, long enough for the needle to settle.
    playTone (p, 100, phase);                 // a second of steady tone
    const float steady = test::probe (p).needleL;
    const auto filterBefore = *test::probe (p).ballisticsL;
    // A needle that has risen makes the later comparisons meaningful; at rest they would pass on
    // zeros.
    ASSERT_GT (steady, 0.3f);

    p.loadGlobalSettings();                   // the store still holds what it held
    test::expectSameFilter (*test::probe (p).ballisticsL, filterBefore, "ballisticsL");

    playTone (p, 1, phase);
    // Had the filter restarted, one block later the needle would still be well below steady;
    // within 0.02 shows it carried on.
    EXPECT_NEAR (test::probe (p).needleL, steady, 0.02f);

    // Other settings changing leave the needle's filter alone too.
    const auto filterNow = *test::probe (p).ballisticsL;
    // Hold and backlight change, integration does not, so the filter must keep both its tuning and
    // its history.
    SettingsStore::setValue (key + "vuHold", "0.1");
    SettingsStore::setValue (key + "vuBacklit", "1");
    p.loadGlobalSettings();
    test::expectSameFilter (*test::probe (p).ballisticsL, filterNow, "ballisticsL");
}

TEST_F (MonoVuSettings, ANewIntegrationTimeRestartsTheNeedleOfTheReadingInstanceOnly)
{
    // Both instances share the settings but each owns its ballistics filter.
    TarnKestraMAudioProcessor a, b;
    test::prepareMeter (a, 48000.0);
    test::prepareMeter (b, 48000.0);

    int phaseA = 0, phaseB = 0;
    playTone (a, 50, phaseA);
    playTone (b, 50, phaseB);
    // b's history is kept to prove that a's read does not restart b.
    const double bHistory = test::probe (b).ballisticsL->y1;

    SettingsStore::setValue (key + "vuIntegration", "1");
    // Only the instance that reads the new time retunes and clears its filter, shown by y1 and x1
    // at zero.
    a.loadGlobalSettings();

    const auto& s = vu_mono::globalSettings();
    EXPECT_NEAR (s.integrationMs, 1980.46, 0.01);
    EXPECT_DOUBLE_EQ (test::probe (a).ballisticsL->frequency, 500.0 / s.integrationMs);
    EXPECT_EQ (test::probe (a).ballisticsL->y1, 0.0);
    EXPECT_EQ (test::probe (a).ballisticsL->x1, 0.0);
    EXPECT_EQ (test::probe (b).ballisticsL->y1, bHistory);

    // b takes the new time at its next block, and a later read of the same value through b
    // restarts nothing.
    playTone (b, 1, phaseB);
    // b retuned in that block; reading the unchanged store through b must then leave its history
    // alone.
    const double bAfterBlock = test::probe (b).ballisticsL->y1;
    b.loadGlobalSettings();
    EXPECT_EQ (test::probe (b).ballisticsL->y1, bAfterBlock);

    // A raw value that rounds to the same time is no change either.
    SettingsStore::setValue (key + "vuIntegration", "0.999");
    // Ten blocks rebuild a's history so a restart would show as a change in y1.
    playTone (a, 10, phaseA);
    const double aHistory = test::probe (a).ballisticsL->y1;
    a.loadGlobalSettings();
    // 0.999 is held as a float and maps to the same integration time as 1, so the filter is not
    // restarted.
    EXPECT_EQ (s.integrationSetting, (double) 0.999f);
    EXPECT_EQ (test::probe (a).ballisticsL->y1, aHistory);
}

TEST_F (MonoVuSettings, ANewIntegrationTimeWaitsForTheNextBlockWhenTheAudioThreadIsBusy)
{
    TarnKestraMAudioProcessor p;
    test::prepareMeter (p, 48000.0);
    int phase = 0;
    playTone (p, 50, phase);
    const double history = test::probe (p).ballisticsL->y1;
    const double frequency = test::probe (p).ballisticsL->frequency;
    // A non-zero history makes the zero after the next block proof of a restart.
    ASSERT_NE (history, 0.0);
    SettingsStore::setValue (key + "vuIntegration", "1");

    std::thread reader;
    {
        // The audio thread is inside a block: the read returns without waiting for it and leaves
        // its filter alone.
        const juce::ScopedLock audioThreadIsProcessing (p.getCallbackLock());
        // This thread holds the callback lock until the scope ends, so if the read waited for the
        // lock, join would never return.
        reader = std::thread ([&] { p.loadGlobalSettings(); });
        reader.join();
        EXPECT_EQ (test::probe (p).ballisticsL->frequency, frequency);
        EXPECT_EQ (test::probe (p).ballisticsL->y1, history);
    }

    // The next block starts with the filter retuned and at rest.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // A block of zero samples is enough: the deferred retune happens at the start of the block,
    // whatever its length.
    p.processBlock (empty, midi);
    EXPECT_DOUBLE_EQ (test::probe (p).ballisticsL->frequency, 500.0 / vu_mono::globalSettings().integrationMs);
    EXPECT_EQ (test::probe (p).ballisticsL->y1, 0.0);
    EXPECT_EQ (test::probe (p).ballisticsL->x1, 0.0);
}
