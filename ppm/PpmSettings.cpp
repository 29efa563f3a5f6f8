/*
 * Holds the one set of PPM settings for the whole process and the table that maps setting numbers
 * 3 to 9 to their laws. Setting, loading and saving all go through that table with the shared
 * settings object. The registry helpers read or write single raw values, and the text helpers
 * format the working values for the back face.
 */
#include "PpmSettings.h"

#include <shared/measurement/MeterCommon.h>
#include <shared/measurement/NumberText.h>
#include <cmath>

namespace tarn::ppm
{

GlobalSettings& globalSettings() noexcept
{
    // A function-local static, built on the first call and shared by every instance in the
    // process.
    static GlobalSettings settings;
    return settings;
}

const SettingsTable<PpmSettingValues>& settingsTable()
{
    static const SettingsTable<PpmSettingValues> table (registryKey,
    {
        { referenceIndex,   &law::reference },
        { integrationIndex, &law::integration },
        { holdIndex,        &law::hold },
        { returnIndex,      &law::returnTime },
        { overIndex,        &law::overCount },
        { overRefIndex,     &law::overReference },
        { midIndex,         &law::midAttenuation },
    });

    return table;
}

float readSetting (int index)                   { return settingsTable().registry().read (index); }
void writeSetting (int index, float value)      { settingsTable().registry().write (index, value); }

//==============================================================================
void setGlobalSetting (int index, float value)
{
    settingsTable().set (globalSettings(), index, value);
}

void loadGlobalSettings()
{
    settingsTable().loadOnce (globalSettings(), setGlobalSetting);
}

void saveGlobalSettings (SettingsRegistry::SaveWait wait)
{
    settingsTable().save (globalSettings(), wait);
}

//==============================================================================
juce::String referenceText (double refGain)
{
    // Gain is converted to decibels, so 0.25 gives about -12.0dBFS; a zero or negative gain takes
    // -100, which then prints as -INF.
    double db = refGain > 0.0 ? 20.0 * std::log10 (refGain) : -100.0;

    // The test is written as not-greater, so a NaN also gets the -INF text.
    if (! (db > -100.0))
        return "-INFdBFS";

    return fixedDecimals ((float) db, 1) + "dBFS";
}

juce::String integrationText (double integrationMs)
{
    if (! (integrationMs > -100.0))
        return "-INFms";

    return fixedDecimals (integrationMs, 1) + "ms";
}

juce::String secondsText (double ms)
{
    const double s = ms * 0.0010000000474974513;

    if (! (s > -100.0))
        return "-INFs";

    return fixedDecimals (s, 2) + "s";
}

} // namespace tarn::ppm
