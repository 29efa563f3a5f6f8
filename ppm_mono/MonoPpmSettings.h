#pragma once

#include <shared/settings/PpmSettingsLaws.h>

namespace tarn::ppm_mono
{

//==============================================================================
/** The mono PPM's process-wide meter settings: its own set in this library's static storage,
    shared by all its instances in the host process, read from the values that the stereo PPM
    stores (every processor's construction, editor opening, leaving of the back face and settings
    poll). The mono PPM never writes a setting. It has no mid attenuation.
*/
PpmSettingValues& globalSettings() noexcept;

/** Its setting numbers: 2 reference, 3 integration (attack) time, 4 hold time, 5 return time,
    6 over sample count, 7 over reference. */
enum SettingId
{
    referenceId = 2,
    integrationId = 3,
    holdId = 4,
    returnId = 5,
    overId = 6,
    overRefId = 7
};

/** The mono PPM's numbers for the PPM settings, in the order every read takes them. */
const SettingsTable<PpmSettingValues>& settingsTable();

/** A setting's stored value (its absent text when there is none), narrowed to float; 0 for
    numbers that are no setting. */
float readSetting (int id);

/** Applies one raw value (2 .. 7) and derives its working values; other numbers do nothing. */
void setGlobalSetting (int id, float value);

/** Reads all six settings from one reading of the store; a stored value outside 0..1 takes its
    fallback. */
void loadGlobalSettings();

} // namespace tarn::ppm_mono
