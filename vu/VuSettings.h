#pragma once

#include <shared/Relaxed.h>
#include <shared/RegistryNumber.h>
#include <juce_core/juce_core.h>
#include <atomic>

namespace tarn::vu
{

//==============================================================================
/** The stereo VU meter's process-wide meter settings: a raw value from 0 to 1 per setting and the
    working values derived from it. All instances in the host process share them. The message
    thread writes them while the audio thread reads them, one relaxed atomic per field.

    Setting indexes: 3 VU type, 4 mid attenuation, 5 reference level, 6 integration time,
    7 dial backlight, 8 peak-hold time, 9 over sample count, 10 over reference.
*/
struct GlobalSettings
{
    std::atomic<bool> settingsLoaded { false };
    Relaxed<float> typeSetting;
    Relaxed<float> midSetting;
    Relaxed<double> referenceSetting;
    Relaxed<double> refGain;
    Relaxed<double> invRefGain;
    Relaxed<double> integrationSetting;
    Relaxed<double> integrationMs;
    Relaxed<double> backlitSetting;
    Relaxed<float> holdSetting;
    Relaxed<double> holdMs;
    Relaxed<float> overSetting;
    Relaxed<double> overSamples;
    Relaxed<float> overRefSetting;
    Relaxed<double> overRefStep;
};

/** The one instance, in static storage of the library. */
GlobalSettings& globalSettings() noexcept;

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

/** The registry key of the VU meters' settings. */
constexpr const char* registryKey = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA";

/** The VU meters' registry values, with their absent texts and fallbacks. */
const SettingsRegistry& settingsRegistry();

/** Reads a setting's registry value (its absent text when there is none), narrowed to float. */
float readSetting (int index);

/** Writes a setting's registry value as "%.9g" text. */
void writeSetting (int index, float value);

/** Writes all eight raw settings to the registry. */
void saveGlobalSettings();

//==============================================================================
// The pure formulas of the settings, shared with the mono VU meter.

/** Reference gain of a raw reference level: 1.0 at 1 (0 dB), 10^-1.2 at 0 (-24 dB). */
double referenceGainFor (float raw) noexcept;

/** Integration time in milliseconds of a raw integration setting (61.89 .. 1980.46). */
double integrationMsFor (float raw) noexcept;

/** The quantised raw hold value (a multiple of 0.0125) and its hold time in ms (100 .. 10000). */
struct HoldTime { float setting; double ms; };
HoldTime holdTimeFor (float raw) noexcept;

/** Over sample count (1 .. 10) and over reference step (0, 1/3, 2/3, 1) of raw values. */
double overSamplesFor (float raw) noexcept;
double overRefStepFor (float raw) noexcept;

/** Back-panel texts: "-12.0dBFS", "300ms", "1.00s". */
juce::String referenceText (double refGain);
juce::String integrationText (double integrationMs);
juce::String holdText (double holdMs);

} // namespace tarn::vu
