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
    for (int id = referenceId; id <= overRefId; ++id)
        setGlobalSetting (id, PpmSettingsLaws::registry().readForLoading (stereoSettingFor (id)));
}

} // namespace tarn::ppm_mono
