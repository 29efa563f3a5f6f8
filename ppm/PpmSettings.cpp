#include "PpmSettings.h"

#include <shared/MeterCommon.h>
#include <shared/NumberText.h>
#include <cmath>

namespace tarn::ppm
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

const SettingsRegistry& settingsRegistry()
{
    return PpmSettingsLaws::registry();
}

float readSetting (int index)                   { return settingsRegistry().read (index); }
void writeSetting (int index, float value)      { settingsRegistry().write (index, value); }

//==============================================================================
void setGlobalSetting (int index, float value)
{
    auto& s = globalSettings();

    if (index == midIndex)
        s.midSetting = (double) value;
    else
        PpmSettingsLaws::apply (s, index, value);
}

void loadGlobalSettings()
{
    std::vector<int> indices;

    for (int index = referenceIndex; index <= midIndex; ++index)
        indices.push_back (index);

    const auto values = settingsRegistry().readForLoading (indices);

    for (size_t i = 0; i < indices.size(); ++i)
        setGlobalSetting (indices[i], values[i]);
}

void saveGlobalSettings (SettingsRegistry::SaveWait wait)
{
    auto& s = globalSettings();
    settingsRegistry().save ({ { referenceIndex,   (float) s.referenceSetting },
                               { integrationIndex, (float) s.integrationSetting },
                               { holdIndex,        (float) s.holdSetting },
                               { returnIndex,      (float) s.returnSetting },
                               { overIndex,        s.overSetting },
                               { overRefIndex,     s.overRefSetting },
                               { midIndex,         (float) s.midSetting } },
                             wait);
}

//==============================================================================
juce::String referenceText (double refGain)
{
    double db = refGain > 0.0 ? 20.0 * std::log10 (refGain) : -100.0;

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
