#pragma once

#include <shared/measurement/Relaxed.h>
#include <shared/measurement/MeterCommon.h>
#include "SettingsTable.h"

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
    Relaxed<double> midSetting;     // the stereo PPM's mid attenuation (no working value)
};

//==============================================================================
namespace ppm
{
    /** The registry key of the PPM settings. */
    constexpr const char* registryKey = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL";

    /** The PPM settings: their store values and laws. The stereo PPM writes and reads them; the
        mono PPM only reads what the stereo one stored, numbering them in its own SettingsTable
        (it has no mid attenuation). */
    namespace law
    {
        using Law = SettingLaw<PpmSettingValues>;

        extern const Law reference;
        extern const Law integration;       // the attack time
        extern const Law hold;
        extern const Law returnTime;
        extern const Law overCount;
        extern const Law overReference;
        extern const Law midAttenuation;

        /** Every PPM setting that the store holds. */
        extern const Law* const all[7];
    }
}

//==============================================================================
/** What each raw PPM setting value means. */
namespace PpmSettingsLaws
{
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
