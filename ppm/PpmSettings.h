#pragma once

#include <shared/settings/PpmSettingsLaws.h>
#include <juce_core/juce_core.h>
#include <atomic>

namespace tarn::ppm
{

//==============================================================================
/** The stereo PPM's process-wide meter settings: the PPM settings that the mono PPM reads too,
    and the mid attenuation, shared by all instances in the host process; the first processor of
    the process loads them (loadGlobalSettings). The message thread writes them while the audio
    thread reads them, one relaxed atomic per field.
*/
using GlobalSettings = ProcessSettings<PpmSettingValues>;

GlobalSettings& globalSettings() noexcept;

/** Setting numbers: 3 reference, 4 integration (attack) time, 5 hold time, 6 return time,
    7 over sample count, 8 over reference, 9 mid attenuation. */
enum SettingIndex
{
    referenceIndex = 3,
    integrationIndex = 4,
    holdIndex = 5,
    returnIndex = 6,
    overIndex = 7,
    overRefIndex = 8,
    midIndex = 9
};

/** The stereo PPM's numbers for the PPM settings, in the order loads and saves take them. */
const SettingsTable<PpmSettingValues>& settingsTable();

float readSetting (int index);
void writeSetting (int index, float value);

/** Applies one raw value (3 .. 9) and derives its working values; other numbers do nothing. */
void setGlobalSetting (int index, float value);

/** Reads all seven settings from the registry, once per process (the first processor). */
void loadGlobalSettings();

/** Writes all seven raw settings to the registry in one save (see SettingsRegistry::save). */
void saveGlobalSettings (SettingsRegistry::SaveWait wait = SettingsRegistry::SaveWait::never);

//==============================================================================
// The laws of the raw values (shared with the mono PPM).
using PpmSettingsLaws::quantiseTime;
using PpmSettingsLaws::knobPosition;
using PpmSettingsLaws::integrationMsFor;
using PpmSettingsLaws::holdMsFor;

/** Back-panel texts: "-12.0dBFS", "10.1ms", "1.00s". */
juce::String referenceText (double refGain);
juce::String integrationText (double integrationMs);
juce::String secondsText (double ms);

} // namespace tarn::ppm
