#pragma once

#include <shared/measurement/Relaxed.h>
#include <shared/measurement/MeterCommon.h>
#include "SettingsTable.h"

namespace tarn::vu
{

/** The store key of the VU meters' settings. */
constexpr const char* registryKey = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA";

//==============================================================================
/** The raw values (0 to 1) of the VU settings and the working values derived from them. The
    stereo VU meter edits them and keeps them in the store; the mono VU meter reads the same store
    values and derives the same working values by the same laws. The message thread writes them
    while the audio thread reads them, one relaxed atomic per field.
*/
struct SettingValues
{
    Relaxed<float> typeSetting;             // below 0.5 type A, else type B
    Relaxed<double> referenceSetting;
    Relaxed<double> refGain;                // 1.0 at raw 1 (0 dB), 10^-1.2 at raw 0 (-24 dB)
    Relaxed<double> invRefGain;
    Relaxed<double> integrationSetting;
    Relaxed<double> integrationMs;          // 61.89 .. 1980.46
    Relaxed<double> backlitSetting;         // dial frame int (4 x raw + 0.5)
    Relaxed<float> holdSetting;             // quantised to multiples of 0.0125
    Relaxed<double> holdMs;                 // 100 .. 10000
    Relaxed<float> overSetting;
    Relaxed<double> overSamples;            // 1 .. 10
    Relaxed<float> overRefSetting;
    Relaxed<double> overRefStep;            // 0, 1/3, 2/3, 1
    Relaxed<float> midSetting;              // the stereo meter's mid attenuation (no working value)
};

/** The VU settings: their store values and laws. Each plug-in numbers the ones it has in its
    SettingsTable (the mono meter has no mid attenuation). Setting the integration time tells
    whether the time changed (SettingEffect::timingKept / timingChanged). */
namespace law
{
    using Law = SettingLaw<SettingValues>;

    extern const Law type;              // absent: type B (0.5); out of range: type A (0)
    extern const Law reference;
    extern const Law integration;
    extern const Law backlight;
    extern const Law hold;
    extern const Law overCount;
    extern const Law overReference;
    extern const Law midAttenuation;

    /** Every VU setting that the store holds. */
    extern const Law* const all[8];
}

//==============================================================================
// The laws.

// The reference gain and the over laws are those of both families (MeterCommon.h).
using tarn::referenceGainFor;
using tarn::overSamplesFor;
using tarn::overRefStepFor;

/** The integration law 32^q x integrationBaseMs x integrationScale: integrationBaseMs is
    300 / sqrt (32), so that the middle of the knob gives 300 ms before the scale; the back panel
    shows the time before the scale, multiplying by integrationTextFactor (1 / 1.167). */
constexpr double integrationBaseMs = 53.0330086, integrationScale = 1.167;
constexpr double integrationTextFactor = 0.85689802913;

/** Integration time in milliseconds of a raw integration setting (61.89 .. 1980.46). */
double integrationMsFor (float raw) noexcept;

/** The quantised raw hold value (a multiple of 0.0125) and its hold time in ms (100 .. 10000). */
struct HoldTime { float setting; double ms; };
HoldTime holdTimeFor (float raw) noexcept;

/** The dial frame (0 to 4) a raw backlight selects: int (4 x raw + 0.5), with the raw value
    narrowed to single precision first. */
int backlightFrameFor (double backlitSetting) noexcept;

} // namespace tarn::vu
