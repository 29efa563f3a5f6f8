#include "VuSettings.h"

#include <shared/NumberText.h>
#include <cmath>

namespace tarn::vu
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

const Numbering& numbering()
{
    static const Numbering table (
    {
        { vuTypeIndex,      Setting::type },
        { referenceIndex,   Setting::reference },
        { integrationIndex, Setting::integration },
        { backlitIndex,     Setting::backlight },
        { holdIndex,        Setting::hold },
        { overIndex,        Setting::overCount },
        { overRefIndex,     Setting::overReference },
    },
    {
        { midIndex, "\\vuM", "0.5", 0.5f },
    });

    return table;
}

const SettingsRegistry& settingsRegistry()          { return numbering().registry(); }

float readSetting (int index)                       { return settingsRegistry().read (index); }
void writeSetting (int index, float value)          { settingsRegistry().write (index, value); }

void saveGlobalSettings (SettingsRegistry::SaveWait wait)
{
    auto& s = globalSettings();
    settingsRegistry().save ({ { integrationIndex, (float) s.integrationSetting },
                               { referenceIndex,   (float) s.referenceSetting },
                               { vuTypeIndex,      s.typeSetting },
                               { backlitIndex,     (float) s.backlitSetting },
                               { midIndex,         s.midSetting },
                               { holdIndex,        s.holdSetting },
                               { overIndex,        s.overSetting },
                               { overRefIndex,     s.overRefSetting } },
                             wait);
}

//==============================================================================
juce::String referenceText (double refGain)
{
    const double x = 20.0 * std::log10 (refGain);

    if (x <= -100.0)
        return "-INFdBFS";

    return fixedDecimals (x, 1) + "dBFS";
}

juce::String integrationText (double integrationMs)
{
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
