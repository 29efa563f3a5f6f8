#include "MonoPpmSettings.h"

namespace tarn::ppm_mono
{

PpmSettingValues& globalSettings() noexcept
{
    static PpmSettingValues settings;
    return settings;
}

namespace
{
    bool isSetting (int id) noexcept        { return id >= referenceId && id <= overRefId; }
}

float readSetting (int id)
{
    return isSetting (id) ? PpmSettingsLaws::registry().read (stereoSettingFor (id)) : 0.0f;
}

void setGlobalSetting (int id, float value)
{
    if (isSetting (id))
        PpmSettingsLaws::apply (globalSettings(), stereoSettingFor (id), value);
}

void loadGlobalSettings()
{
    std::vector<int> settings;

    for (int id = referenceId; id <= overRefId; ++id)
        settings.push_back (stereoSettingFor (id));

    // One reading of the store for all of them.
    const auto values = PpmSettingsLaws::registry().readForLoading (settings);

    for (int id = referenceId; id <= overRefId; ++id)
        setGlobalSetting (id, values[(size_t) (id - referenceId)]);
}

} // namespace tarn::ppm_mono
