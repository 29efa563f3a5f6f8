/*
 * Holds the stereo meter's process-wide settings in one function-local static and maps its setting
 * numbers to their laws in a second, each built on first use. The read, write and save helpers all
 * go through that table's registry, so every access to the store uses the same index mapping. The
 * three text functions format values for the back panel.
 */
#include "VuSettings.h"

#include <shared/measurement/NumberText.h>
#include <cmath>

namespace tarn::vu
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

const SettingsTable<SettingValues>& settingsTable()
{
    static const SettingsTable<SettingValues> table (registryKey,
    {
        { integrationIndex, &law::integration },
        { referenceIndex,   &law::reference },
        { vuTypeIndex,      &law::type },
        { backlitIndex,     &law::backlight },
        { midIndex,         &law::midAttenuation },
        { holdIndex,        &law::hold },
        { overIndex,        &law::overCount },
        { overRefIndex,     &law::overReference },
    });

    return table;
}

float readSetting (int index)                       { return settingsTable().registry().read (index); }
void writeSetting (int index, float value)          { settingsTable().registry().write (index, value); }

void saveGlobalSettings (SettingsRegistry::SaveWait wait)
{
    settingsTable().save (globalSettings(), wait);
}

//==============================================================================
juce::String referenceText (double refGain)
{
    const double x = 20.0 * std::log10 (refGain);

    // A zero gain makes log10 return negative infinity; anything at or below -100 dB is shown as
    // minus infinity instead of a number.
    if (x <= -100.0)
        return "-INFdBFS";

    return fixedDecimals (x, 1) + "dBFS";
}

juce::String integrationText (double integrationMs)
{
    // Adding 0.5 before truncating rounds a non-negative value to the nearest whole millisecond.
    return juce::String (truncToInt (integrationMs * integrationTextFactor + 0.5)) + "ms";
}

juce::String holdText (double holdMs)
{
    const double s = holdMs * 0.0010000000474974513;

    if (s <= -100.0)
        return "-INFs";

    return fixedDecimals (s, 2) + "s";
}

} // namespace tarn::vu
