/*
 * Turns each raw PPM setting from 0 to 1 into the working values the meters use, and defines the
 * laws that apply and save those settings. A time knob's raw value is cut to a step of 0.0125 and
 * mapped to a knob position from 0 to 20. That position, possibly replaced through a table,
 * becomes an exponent (position × 0.05) in a power law. Each apply function writes the raw setting
 * and its derived values into the shared PpmSettingValues, and each saved function reads the raw
 * setting back as a float.
 */
#include "PpmSettingsLaws.h"
#include <shared/measurement/MeterCommon.h>
#include <shared/measurement/NumberText.h>

#include <cmath>

namespace tarn::PpmSettingsLaws
{

//==============================================================================
namespace
{
    /** Integration knob positions that take another value before the time law. */
    float integrationPosition (float c) noexcept
    {
        // Positions missing from the table pass through unchanged; position 2.0, for example,
        // becomes 1.7 before the time law.
        struct Replacement { float position, replacement; };

        static constexpr Replacement table[] =
        {
            { 1.75f, 1.6f },    { 2.0f, 1.7f },    { 6.0f, 6.25f },    { 6.25f, 6.4f },  { 8.0f, 8.095f },
            { 10.0f, 10.4f },   { 10.25f, 10.45f }, { 10.5f, 10.6f },  { 11.75f, 11.6f }, { 12.0f, 11.73f },
            { 14.0f, 14.12f },  { 16.0f, 16.09f }, { 18.0f, 18.47f },  { 18.25f, 18.5f }, { 18.5f, 18.65f },
        };

        for (auto& row : table)
            if (row.position == c)
                return row.replacement;

        return c;
    }

    // Divides by 20, so knob position 20 gives exponent 1 and position 0 gives exponent 0.
    float exponentOf (float d) noexcept        { return (float) ((double) d * 0.05); }
}

double quantiseTime (float raw) noexcept
{
    // Example: raw 0.52 gives 41.6 steps, truncated to 41, which quantises to 0.5125 (knob
    // position 10.25).
    const float steps = raw * 80.0f;
    return truncToInt ((double) steps) * 0.0125;
}

float knobPosition (double quantised) noexcept
{
    return (float) (quantised * 20.0);
}

double integrationMsFor (float raw) noexcept
{
    const float e = exponentOf (integrationPosition (knobPosition (quantiseTime (raw))));
    // Subtracting 1 makes exponent 0 give 0 ms and exponent 1 give 100 ms.
    return std::pow (101.0, (double) e) - 1.0;
}

double holdMsFor (float raw) noexcept
{
    const float e = exponentOf (holdTimePosition (knobPosition (quantiseTime (raw))));
    // Exponent 0 gives 100 ms and exponent 1 gives 10000 ms.
    return 100.0 * std::pow (100.0, (double) e);
}

} // namespace tarn::PpmSettingsLaws

namespace tarn::ppm
{

namespace
{
    using namespace PpmSettingsLaws;

    SettingEffect applyReference (PpmSettingValues& s, float value) noexcept
    {
        s.referenceSetting = (double) value;
        const double g = referenceGainFor (value);

        // refGain and invRefGain are separate relaxed atomics, so they are rewritten only when the
        // gain changes; an unchanged gain leaves both untouched.
        if (g != s.refGain)
        {
            s.refGain = g;
            s.invRefGain = 1.0 / g;
        }

        return SettingEffect::applied;
    }

    SettingEffect applyIntegration (PpmSettingValues& s, float value) noexcept
    {
        // The quantised step is stored rather than the raw value, so a later save writes back the
        // exact step.
        s.integrationSetting = quantiseTime (value);
        s.integrationMs = integrationMsFor (value);
        return SettingEffect::applied;
    }

    SettingEffect applyHold (PpmSettingValues& s, float value) noexcept
    {
        s.holdSetting = quantiseTime (value);
        s.holdMs = holdMsFor (value);
        return SettingEffect::applied;
    }

    SettingEffect applyReturn (PpmSettingValues& s, float value) noexcept
    {
        s.returnSetting = quantiseTime (value);
        // The return time uses the hold law, so it also spans 100 to 10000 ms.
        s.returnMs = holdMsFor (value);
        return SettingEffect::applied;
    }

    SettingEffect applyOverCount (PpmSettingValues& s, float value) noexcept
    {
        s.overSetting = value;
        s.overSamples = overSamplesFor (value);
        return SettingEffect::applied;
    }

    SettingEffect applyOverReference (PpmSettingValues& s, float value) noexcept
    {
        s.overRefSetting = value;
        s.overRefStep = overRefStepFor (value);
        return SettingEffect::applied;
    }

    SettingEffect applyMidAttenuation (PpmSettingValues& s, float value) noexcept
    {
        s.midSetting = (double) value;
        return SettingEffect::applied;
    }

    // What a save writes: each raw value (the times quantised) narrowed to float.
    float savedReference (const PpmSettingValues& s) noexcept       { return (float) s.referenceSetting; }
    float savedIntegration (const PpmSettingValues& s) noexcept     { return (float) s.integrationSetting; }
    float savedHold (const PpmSettingValues& s) noexcept            { return (float) s.holdSetting; }
    float savedReturn (const PpmSettingValues& s) noexcept          { return (float) s.returnSetting; }
    float savedOverCount (const PpmSettingValues& s) noexcept       { return s.overSetting; }
    float savedOverReference (const PpmSettingValues& s) noexcept   { return s.overRefSetting; }
    float savedMidAttenuation (const PpmSettingValues& s) noexcept  { return (float) s.midSetting; }
}

namespace law
{
    // Each law pairs a store value name and its default, given both as text and as a float that
    // agree, with its apply and save functions.
    const Law reference       { "\\orvelReference",     "0.5",   0.5f,   applyReference,      savedReference };
    const Law integration     { "\\orvelIntegration",   "0.52",  0.52f,  applyIntegration,    savedIntegration };
    const Law hold            { "\\orvelHold",          "0.5",   0.5f,   applyHold,           savedHold };
    const Law returnTime      { "\\orvelReturn",        "0.5",   0.5f,   applyReturn,         savedReturn };
    const Law overCount       { "\\orvelOver",          "0.222", 0.222f, applyOverCount,      savedOverCount };
    const Law overReference   { "\\orvelOverReference", "0.0",   0.0f,   applyOverReference,  savedOverReference };
    const Law midAttenuation  { "\\orvelMS",            "0.5",   0.5f,   applyMidAttenuation, savedMidAttenuation };

    // Each of the seven laws appears once here, in the order they are declared.
    const Law* const all[7] = { &reference, &integration, &hold, &returnTime, &overCount, &overReference, &midAttenuation };
}

} // namespace tarn::ppm
