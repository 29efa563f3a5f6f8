#pragma once

#include <shared/settings/VuSettingsLaws.h>

namespace tarn::vu_mono
{

//==============================================================================
/** The mono VU meter's process-wide meter settings: its own set, in static storage of its library,
    shared by its instances in the host process. It has no controls for them: it reads the values
    the stereo VU meter keeps in the store (every processor's construction, editor opening, leaving
    of the back face and settings poll) and derives the working values by the same laws. It never
    writes the store. The stereo meter's mid attenuation is not read: the mono meter has no
    mid/side matrix.
*/
using GlobalSettings = vu::SettingValues;

/** The one instance, in static storage of the library. */
GlobalSettings& globalSettings() noexcept;

enum SettingIndex
{
    vuTypeIndex = 2,
    referenceIndex = 3,
    integrationIndex = 4,
    backlitIndex = 5,
    holdIndex = 6,
    overIndex = 7,
    overRefIndex = 8
};

/** The mono meter's numbers for the VU settings, in the order every read takes them. */
const SettingsTable<vu::SettingValues>& settingsTable();

/** Reads a setting's store value (its absent text when there is none), narrowed to float. */
float readSetting (int index);

} // namespace tarn::vu_mono
