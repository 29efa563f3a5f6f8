#pragma once

#include <shared/PpmSettingsLaws.h>
#include <juce_core/juce_core.h>
#include <atomic>

namespace tarn::ppm
{

//==============================================================================
/** The stereo PPM's process-wide meter settings: the PPM settings that the mono PPM reads too,
    and the mid attenuation, shared by all instances in the host process. The message thread
    writes them while the audio thread reads them, one relaxed atomic per field.

    Setting numbers: 3 reference, 4 integration (attack) time, 5 hold time, 6 return time,
    7 over sample count, 8 over reference, 9 mid attenuation.
*/
struct GlobalSettings  : public PpmSettingValues
{
    std::atomic<bool> settingsLoaded { false };
    Relaxed<double> midSetting;
};

GlobalSettings& globalSettings() noexcept;

enum SettingIndex
{
    referenceIndex = PpmSettingsLaws::reference,
    integrationIndex = PpmSettingsLaws::integration,
    holdIndex = PpmSettingsLaws::hold,
    returnIndex = PpmSettingsLaws::returnTime,
    overIndex = PpmSettingsLaws::over,
    overRefIndex = PpmSettingsLaws::overReference,
    midIndex = PpmSettingsLaws::midAttenuation
};

using PpmSettingsLaws::registryKey;

/** The PPMs' registry values, with their absent texts and fallbacks. */
const SettingsRegistry& settingsRegistry();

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
