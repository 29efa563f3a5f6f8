/*
 * Keeps one process-wide set of mono PPM settings and a table that binds setting numbers 2 to 7 to
 * their laws. Reading, applying and loading all go through that table against the one set.
 */
#include "MonoPpmSettings.h"

namespace tarn::ppm_mono
{

PpmSettingValues& globalSettings() noexcept
{
    // A function-local static: made on the first call, then shared by every caller in the process.
    static PpmSettingValues settings;
    return settings;
}

const SettingsTable<PpmSettingValues>& settingsTable()
{
    static const SettingsTable<PpmSettingValues> table (ppm::registryKey,
    {
        { referenceId,   &ppm::law::reference },
        { integrationId, &ppm::law::integration },
        { holdId,        &ppm::law::hold },
        { returnId,      &ppm::law::returnTime },
        { overId,        &ppm::law::overCount },
        { overRefId,     &ppm::law::overReference },
    });

    return table;
}

float readSetting (int id)                      { return settingsTable().registry().read (id); }
void setGlobalSetting (int id, float value)     { settingsTable().set (globalSettings(), id, value); }
void loadGlobalSettings()                       { settingsTable().load (setGlobalSetting); }

} // namespace tarn::ppm_mono
