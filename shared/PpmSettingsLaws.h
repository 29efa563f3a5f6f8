#pragma once

#include "Relaxed.h"
#include "MeterCommon.h"
#include "RegistryNumber.h"

namespace tarn
{

//==============================================================================
/** The PPM meter settings that both PPMs measure with: a raw value from 0 to 1 per setting and the
    working values derived from it. Each PPM library keeps one set in its own static storage; the
    message thread writes it while the audio threads read it, one relaxed atomic per field.
*/
struct PpmSettingValues
{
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
};

//==============================================================================
/** How the PPM settings are stored and what each raw value means. The stereo PPM writes and reads
    them; the mono PPM only reads what the stereo one stored, under its own numbering.

    The setting numbers are the stereo PPM's: 3 reference, 4 integration (attack) time, 5 hold
    time, 6 return time, 7 over sample count, 8 over reference, 9 mid attenuation (stereo only).
*/
namespace PpmSettingsLaws
{
    enum Setting
    {
        reference = 3,
        integration = 4,
        hold = 5,
        returnTime = 6,
        over = 7,
        overReference = 8,
        midAttenuation = 9
    };

    /** The registry key of the PPM settings. */
    constexpr const char* registryKey = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL";

    /** The PPM settings' registry values (3 .. 9), with their absent texts and fallbacks. */
    const SettingsRegistry& registry();

    /** Stores one raw value (settings 3 .. 8) and derives its working values; returns false, changing
        nothing, for any other number (the mid attenuation has no derived value: its owner keeps it). */
    bool apply (PpmSettingValues&, int setting, float raw) noexcept;

    // The reference gain and the over laws are those of both families (MeterCommon.h).
    using tarn::referenceGainFor;
    using tarn::overSamplesFor;
    using tarn::overRefStepFor;

    /** A time knob's raw value cut to its step (a multiple of 0.0125 at or below it). */
    double quantiseTime (float raw) noexcept;

    /** The knob position 0 .. 20 of a quantised raw time. */
    float knobPosition (double quantised) noexcept;

    /** Integration (attack) time in ms of a raw value: 0 .. 100. */
    double integrationMsFor (float raw) noexcept;

    /** Hold or return time in ms of a raw value: 100 .. 10000. */
    double holdMsFor (float raw) noexcept;
}

} // namespace tarn
