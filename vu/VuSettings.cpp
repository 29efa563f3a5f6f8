#include "VuSettings.h"

#include <shared/NumberText.h>
#include <shared/MeterCommon.h>
#include <cmath>

namespace tarn::vu
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

const SettingsRegistry& settingsRegistry()
{
    static const SettingsRegistry registry (registryKey,
    {
        { vuTypeIndex,      "\\vuType",        "0.5",   0.0f },
        { midIndex,         "\\vuM",           "0.5",   0.5f },
        { referenceIndex,   "\\vuReference",   "0.5",   0.5f },
        { integrationIndex, "\\vuIntegration", "0.5",   0.5f },
        { backlitIndex,     "\\vuBacklit",     "0.5",   0.5f },
        { holdIndex,        "\\vuHold",        "0.5",   0.5f },
        { overIndex,        "\\vuOver",        "0.222", 0.222f },
        { overRefIndex,     "\\vuOverRef",     "1.0",   1.0f },
    });

    return registry;
}

float readSetting (int index)                   { return settingsRegistry().read (index); }
void writeSetting (int index, float value)      { settingsRegistry().write (index, value); }

void saveGlobalSettings()
{
    auto& s = globalSettings();
    writeSetting (integrationIndex, (float) s.integrationSetting);
    writeSetting (referenceIndex,   (float) s.referenceSetting);
    writeSetting (vuTypeIndex,      s.typeSetting);
    writeSetting (backlitIndex,     (float) s.backlitSetting);
    writeSetting (midIndex,         s.midSetting);
    writeSetting (holdIndex,        s.holdSetting);
    writeSetting (overIndex,        s.overSetting);
    writeSetting (overRefIndex,     s.overRefSetting);
}

//==============================================================================
double referenceGainFor (float raw) noexcept
{
    const double r = raw;
    return std::pow (10.0, (24.0 * r - 24.0) * 0.05000000074505806);
}

double integrationMsFor (float raw) noexcept
{
    const double r = raw;
    const double q = truncToInt (200.0 * r + 0.5) / 200.0;
    return std::pow (32.0, q) * 53.0330086 * 1.167;
}

HoldTime holdTimeFor (float raw) noexcept
{
    const float t = raw * 80.0f;
    const int n = truncToInt ((double) t + 0.5);
    const float setting = (float) (n * 0.0125);
    const float c = (float) ((double) setting * 20.0);

    const float d = holdTimePosition (c);
    const float e = (float) ((double) d * 0.05);
    return { setting, std::pow (100.0, (double) e) * 100.0 };
}

double overSamplesFor (float raw) noexcept
{
    return truncToInt (9.0 * (double) raw + 0.5) + 1;
}

double overRefStepFor (float raw) noexcept
{
    return truncToInt (3.0 * (double) raw + 0.5) / 3.0;
}

juce::String referenceText (double refGain)
{
    const double x = 20.0 * std::log10 (refGain);

    if (x <= -100.0)
        return "-INFdBFS";

    return fixedDecimals (x, 1) + "dBFS";
}

juce::String integrationText (double integrationMs)
{
    return juce::String (truncToInt (integrationMs * 0.85689802913 + 0.5)) + "ms";
}

juce::String holdText (double holdMs)
{
    const double s = holdMs * 0.0010000000474974513;

    if (s <= -100.0)
        return "-INFs";

    return fixedDecimals (s, 2) + "s";
}

} // namespace tarn::vu
