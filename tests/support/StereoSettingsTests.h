#pragma once

// The settings behaviour that both stereo meters share, as typed tests: each stereo test program
// instantiates them with its meter's description, e.g.
//
//     struct Kestra { using Processor = ...; static auto& settings(); static constexpr const char* key = ...;
//                     static constexpr const char* referenceName = ...; static const std::vector<SavedText> savedTexts; };
//     INSTANTIATE_TYPED_TEST_SUITE_P (Kestra, StereoMeterSettings, Kestra);

#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

#include <vector>

namespace tarn::test
{
    /** A store value's name and the text that a save leaves there. */
    struct SavedText
    {
        const char* name;
        const char* text;
    };
}

/** A fresh store, and the process-wide settings not yet loaded, for each test. */
template <typename Meter>
struct StereoMeterSettings  : public ::testing::Test
{
    void SetUp() override            { Meter::settings().settingsLoaded = false; }
    void TearDown() override         { Meter::settings().settingsLoaded = false; }

    static juce::String path (const char* name)     { return juce::String (Meter::key) + "\\" + name; }

    tarn::test::ScopedStoreFolder store;
};

TYPED_TEST_SUITE_P (StereoMeterSettings);

TYPED_TEST_P (StereoMeterSettings, OnlyTheFirstProcessorReadsTheStore)
{
    typename TypeParam::Processor first;
    tarn::platform::SettingsStore::setValue (this->path (TypeParam::referenceName), "1");

    typename TypeParam::Processor second;
    EXPECT_EQ (TypeParam::settings().referenceSetting, 0.5);
}

TYPED_TEST_P (StereoMeterSettings, ClosingSavesEveryValueAsNineDigitText)
{
    {
        typename TypeParam::Processor p;
    }   // the destructor saves

    for (auto row : TypeParam::savedTexts)
        EXPECT_EQ (tarn::platform::SettingsStore::getValue (this->path (row.name), "absent"), row.text) << row.name;
}

REGISTER_TYPED_TEST_SUITE_P (StereoMeterSettings, OnlyTheFirstProcessorReadsTheStore, ClosingSavesEveryValueAsNineDigitText);
