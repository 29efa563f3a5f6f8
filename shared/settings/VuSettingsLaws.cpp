/*
 * Describes the VU family's settings as laws: for each store value, an apply function records the
 * raw value (0 to 1) in SettingValues and derives its working values, and a saved function gives
 * back the raw value that a save writes. A SettingsTable row points at one of these laws, so a
 * load calls apply once per row and a save calls saved once per row. integrationMsFor, holdTimeFor
 * and backlightFrameFor turn raw values into the times and dial frame that the meters use;
 * applyIntegration and applyHold go through the first two.
 */
#include "VuSettingsLaws.h"
#include <shared/measurement/MeterCommon.h>
#include <shared/measurement/NumberText.h>

#include <cmath>

namespace tarn::vu
{

namespace
{
    // Only the raw value is kept; which type it selects is decided where typeSetting is read.
    SettingEffect applyType (SettingValues& s, float value) noexcept
    {
        s.typeSetting = value;
        return SettingEffect::applied;
    }

    // The gain and its reciprocal are written together from the same computed gain, so a reader
    // finds them matching once both stores have run.
    SettingEffect applyReference (SettingValues& s, float value) noexcept
    {
        s.referenceSetting = (double) value;
        const double gain = referenceGainFor (value);
        s.refGain = gain;
        s.invRefGain = 1.0 / gain;
        return SettingEffect::applied;
    }

    // The old time is read before it is overwritten, and the two are compared exactly. Applying
    // the same raw value twice therefore gives timingChanged at most once; the second call returns
    // timingKept.
    SettingEffect applyIntegration (SettingValues& s, float value) noexcept
    {
        s.integrationSetting = (double) value;
        const double ms = integrationMsFor (value);
        const bool changed = ms != s.integrationMs;
        s.integrationMs = ms;
        return changed ? SettingEffect::timingChanged : SettingEffect::timingKept;
    }

    SettingEffect applyBacklight (SettingValues& s, float value) noexcept
    {
        s.backlitSetting = (double) value;
        return SettingEffect::applied;
    }

    // Stores the quantised setting from holdTimeFor rather than the raw value, so a later save
    // writes a multiple of 0.0125. For example, raw 0.51 gives 40.8, which becomes 41 after +0.5
    // and truncation, so the stored setting is 0.5125.
    SettingEffect applyHold (SettingValues& s, float value) noexcept
    {
        const auto hold = holdTimeFor (value);
        s.holdSetting = hold.setting;
        s.holdMs = hold.ms;
        return SettingEffect::applied;
    }

    SettingEffect applyOverCount (SettingValues& s, float value) noexcept
    {
        s.overSetting = value;
        s.overSamples = overSamplesFor (value);
        return SettingEffect::applied;
    }

    SettingEffect applyOverReference (SettingValues& s, float value) noexcept
    {
        s.overRefSetting = value;
        s.overRefStep = overRefStepFor (value);
        return SettingEffect::applied;
    }

    SettingEffect applyMidAttenuation (SettingValues& s, float value) noexcept
    {
        s.midSetting = value;
        return SettingEffect::applied;
    }

    // What a save writes: each raw value narrowed to float.
    float savedType (const SettingValues& s) noexcept             { return s.typeSetting; }
    float savedReference (const SettingValues& s) noexcept        { return (float) s.referenceSetting; }
    float savedIntegration (const SettingValues& s) noexcept      { return (float) s.integrationSetting; }
    float savedBacklight (const SettingValues& s) noexcept        { return (float) s.backlitSetting; }
    float savedHold (const SettingValues& s) noexcept             { return s.holdSetting; }
    float savedOverCount (const SettingValues& s) noexcept        { return s.overSetting; }
    float savedOverReference (const SettingValues& s) noexcept    { return s.overRefSetting; }
    float savedMidAttenuation (const SettingValues& s) noexcept   { return s.midSetting; }
}

namespace law
{
    // Fields in SettingLaw order: value name, text read when absent, fallback for an out-of-range
    // value, apply, saved.
    const Law type             { "\\vuType",        "0.5",   0.0f,   applyType,           savedType };
    const Law reference        { "\\vuReference",   "0.5",   0.5f,   applyReference,      savedReference };
    const Law integration      { "\\vuIntegration", "0.5",   0.5f,   applyIntegration,    savedIntegration };
    const Law backlight        { "\\vuBacklit",     "0.5",   0.5f,   applyBacklight,      savedBacklight };
    const Law hold             { "\\vuHold",        "0.5",   0.5f,   applyHold,           savedHold };
    const Law overCount        { "\\vuOver",        "0.222", 0.222f, applyOverCount,      savedOverCount };
    const Law overReference    { "\\vuOverRef",     "1.0",   1.0f,   applyOverReference,  savedOverReference };
    const Law midAttenuation   { "\\vuM",           "0.5",   0.5f,   applyMidAttenuation, savedMidAttenuation };

    // All eight laws, in the order they are declared here.
    const Law* const all[8] = { &type, &reference, &integration, &backlight, &hold, &overCount, &overReference,
                                &midAttenuation };
}

//==============================================================================
double integrationMsFor (float raw) noexcept
{
    // Rounds raw to the nearest 1/200 before the power, so nearby raw values share one time. For
    // raw 0.5, q = trunc (100.5) / 200 = 0.5, and sqrt (32) x 53.033 = 300 ms, x 1.167 = 350.1 ms.
    // Raw 0 gives 61.89 ms and raw 1 gives 32 x 53.033 x 1.167 = 1980.46 ms.
    const double r = raw;
    const double q = truncToInt (200.0 * r + 0.5) / 200.0;
    return std::pow (32.0, q) * integrationBaseMs * integrationScale;
}

HoldTime holdTimeFor (float raw) noexcept
{
    // Quantises raw to 80 steps of 0.0125. The quantised setting, times 20 (0 to 20), goes through
    // holdTimePosition; that result times 0.05 is the exponent e of 100^e x 100 ms.
    const float t = raw * 80.0f;
    const int n = truncToInt ((double) t + 0.5);
    const float setting = (float) (n * 0.0125);
    const float c = (float) ((double) setting * 20.0);

    const float d = holdTimePosition (c);
    const float e = (float) ((double) d * 0.05);
    return { setting, std::pow (100.0, (double) e) * 100.0 };
}

// The value is narrowed to float, then multiplied by 4, then +0.5 is truncated. Raw 0.5 gives 2.5,
// so frame 2; raw 0.625 gives 3.0, so frame 3; raw 1 gives 4.5, so frame 4.
int backlightFrameFor (double backlitSetting) noexcept
{
    return truncToInt ((double) (float) backlitSetting * 4.0 + 0.5);
}

} // namespace tarn::vu
