#pragma once

#include <shared/Relaxed.h>
#include <shared/RegistryNumber.h>
#include <juce_core/juce_core.h>
#include <atomic>

namespace tarn::ppm
{

//==============================================================================
/** The stereo PPM's process-wide meter settings: a raw value from 0 to 1 per setting and the
    working values derived from it, shared by all instances in the host process. The message
    thread writes them while the audio thread reads them, one relaxed atomic per field.

    Setting numbers: 3 reference, 4 integration (attack) time, 5 hold time, 6 return time,
    7 over sample count, 8 over reference, 9 mid attenuation.
*/
struct GlobalSettings
{
    std::atomic<bool> settingsLoaded { false };
    Relaxed<double> referenceSetting;
    Relaxed<double> refGain;
    Relaxed<double> invRefGain;
    Relaxed<double> integrationSetting;
    Relaxed<double> integrationMs;
    Relaxed<double> holdSetting;
    Relaxed<double> holdMs;
    Relaxed<double> returnSetting;
    Relaxed<double> returnMs;
    Relaxed<float> overSetting;
    Relaxed<double> overSamples;
    Relaxed<float> overRefSetting;
    Relaxed<double> overRefStep;
    Relaxed<double> midSetting;
};

GlobalSettings& globalSettings() noexcept;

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

constexpr const char* registryKey = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL";

/** The PPMs' registry values, with their absent texts and fallbacks. */
const SettingsRegistry& settingsRegistry();

float readSetting (int index);
void writeSetting (int index, float value);

/** Applies one raw value (3 .. 9) and derives its working values; other numbers do nothing. */
void setGlobalSetting (int index, float value);

/** Reads all seven settings from the registry, once per process (the first processor). */
void loadGlobalSettings();

/** Writes all seven raw settings to the registry. */
void saveGlobalSettings();

//==============================================================================
// The pure formulas, shared with the mono PPM.

/** A time knob's raw value cut to its step (a multiple of 0.0125 at or below it). */
double quantiseTime (float raw) noexcept;

/** The knob position 0 .. 20 of a quantised raw time. */
float knobPosition (double quantised) noexcept;

/** Integration (attack) time in ms of a raw value: 0 .. 100. */
double integrationMsFor (float raw) noexcept;

/** Hold or return time in ms of a raw value: 100 .. 10000. */
double holdMsFor (float raw) noexcept;

/** Back-panel texts: "-12.0dBFS", "10.1ms", "1.00s". */
juce::String referenceText (double refGain);
juce::String integrationText (double integrationMs);
juce::String secondsText (double ms);

} // namespace tarn::ppm
