/*
 * Gives the mono meter its own settings instance and index table. The table uses the stereo
 * meter's registry key and laws with its own numbers and no mid attenuation entry.
 */
#include "MonoVuSettings.h"

namespace tarn::vu_mono
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

const SettingsTable<vu::SettingValues>& settingsTable()
{
    static const SettingsTable<vu::SettingValues> table (vu::registryKey,
    {
        { integrationIndex, &vu::law::integration },
        { referenceIndex,   &vu::law::reference },
        { vuTypeIndex,      &vu::law::type },
        { backlitIndex,     &vu::law::backlight },
        { holdIndex,        &vu::law::hold },
        { overIndex,        &vu::law::overCount },
        { overRefIndex,     &vu::law::overReference },
    });

    return table;
}

// Only a read is offered here; nothing in this file writes the store.
float readSetting (int index)
{
    return settingsTable().registry().read (index);
}

} // namespace tarn::vu_mono
