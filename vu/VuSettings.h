#pragma once

#include <shared/settings/VuSettingsLaws.h>
#include <juce_core/juce_core.h>
#include <atomic>

namespace tarn::vu
{

//==============================================================================
/** The stereo VU meter's process-wide meter settings: the VU settings of both VU meters plus the
    mid attenuation, which only the stereo meter has. All instances in the host process share them;
    the first processor of the process loads them (settingsTable().loadOnce).
    The message thread writes them while the audio thread reads them, one relaxed atomic per field.
*/
using GlobalSettings = ProcessSettings<SettingValues>;

/** The one instance, in static storage of the library. */
GlobalSettings& globalSettings() noexcept;

/** Setting numbers: 3 VU type, 4 mid attenuation, 5 reference level, 6 integration time,
    7 dial backlight, 8 peak-hold time, 9 over sample count, 10 over reference. */
enum SettingIndex
{
    vuTypeIndex = 3,
    midIndex = 4,
    referenceIndex = 5,
    integrationIndex = 6,
    backlitIndex = 7,
    holdIndex = 8,
    overIndex = 9,
    overRefIndex = 10
};

/** The stereo meter's numbers for the VU settings, in the order loads and saves take them. */
const SettingsTable<SettingValues>& settingsTable();

/** Reads a setting's registry value (its absent text when there is none), narrowed to float. */
float readSetting (int index);

/** Writes a setting's registry value as "%.9g" text. */
void writeSetting (int index, float value);

/** Writes all eight raw settings to the registry in one save (see SettingsRegistry::save). */
void saveGlobalSettings (SettingsRegistry::SaveWait wait = SettingsRegistry::SaveWait::never);

/** Back-panel texts: "-12.0dBFS", "300ms", "1.00s". */
juce::String referenceText (double refGain);
juce::String integrationText (double integrationMs);
juce::String holdText (double holdMs);

} // namespace tarn::vu
