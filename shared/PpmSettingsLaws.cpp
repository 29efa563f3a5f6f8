/*
 * Turns each raw 0..1 PPM setting into the values the meters work with and stores both in a
 * PpmSettingValues set; apply() is the single writer per setting, and registry() says where each
 * raw value lives in the settings store. The three times take the same path: quantiseTime, then
 * knobPosition, then an optional position replacement, then a power law. Worked example for
 * integration: raw 0.5 stays 0.5, becomes position 10, is replaced by 10.4 and gives exponent
 * 0.52, so 101^0.52 - 1 is about 10.0 ms.
 */
#include "PpmSettingsLaws.h"
#include "MeterCommon.h"
#include "NumberText.h"

#include <cmath>

namespace tarn::PpmSettingsLaws
{

const SettingsRegistry& registry()
{
    // A function-local static built on the first call. Each row gives a setting number, its value
    // name, the text read when the value is missing, and the fallback used for stored values
    // outside 0..1.
    static const SettingsRegistry table (registryKey,
    {
        { reference,      "\\orvelReference",     "0.5",   0.5f },
        { integration,    "\\orvelIntegration",   "0.52",  0.52f },
        { hold,           "\\orvelHold",          "0.5",   0.5f },
        { returnTime,     "\\orvelReturn",        "0.5",   0.5f },
        { over,           "\\orvelOver",          "0.222", 0.222f },
        { overReference,  "\\orvelOverReference", "0.0",   0.0f },
        { midAttenuation, "\\orvelMS",            "0.5",   0.5f },
    });

    return table;
}

//==============================================================================
namespace
{
    /** Integration knob positions that take another value before the time law. */
    float integrationPosition (float c) noexcept
    {
        // Matches are exact float comparisons, so a position not in the table passes through
        // unchanged: 10.0 becomes 10.4, while 9.75 stays 9.75.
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

    // Position 0..20 becomes exponent 0..1, rounded to float.
    float exponentOf (float d) noexcept        { return (float) ((double) d * 0.05); }
}

double quantiseTime (float raw) noexcept
{
    // Steps of 1/80: raw 0.52 gives about 41.6 steps, truncToInt cuts that to 41, and the result
    // is 0.5125.
    const float steps = raw * 80.0f;
    return truncToInt ((double) steps) * 0.0125;
}

float knobPosition (double quantised) noexcept
{
    // Quantised times are multiples of 0.0125, so the positions are multiples of 0.25, from 0 to
    // 20 for raw 0..1.
    return (float) (quantised * 20.0);
}

double integrationMsFor (float raw) noexcept
{
    const float e = exponentOf (integrationPosition (knobPosition (quantiseTime (raw))));
    // 101^e - 1 maps exponent 0 to 0 ms and exponent 1 to 100 ms.
    return std::pow (101.0, (double) e) - 1.0;
}

double holdMsFor (float raw) noexcept
{
    const float e = exponentOf (holdTimePosition (knobPosition (quantiseTime (raw))));
    // 100 * 100^e maps exponent 0 to 100 ms and exponent 1 to 10000 ms.
    return 100.0 * std::pow (100.0, (double) e);
}

bool apply (PpmSettingValues& s, int setting, float value) noexcept
{
    switch (setting)
    {
        case reference:
        {
            s.referenceSetting = (double) value;
            const double g = referenceGainFor (value);

            // The gain and its inverse are rewritten only when the derived gain differs from the
            // stored one; resending the same value changes only referenceSetting.
            if (g != s.refGain)
            {
                s.refGain = g;
                s.invRefGain = 1.0 / g;
            }
            return true;
        }

        case integration:
            s.integrationSetting = quantiseTime (value);
            s.integrationMs = integrationMsFor (value);
            return true;

        case hold:
            s.holdSetting = quantiseTime (value);
            s.holdMs = holdMsFor (value);
            return true;

        case returnTime:
            s.returnSetting = quantiseTime (value);
            // The return time uses the hold law, so it also spans 100 .. 10000 ms.
            s.returnMs = holdMsFor (value);
            return true;

        case over:
            s.overSetting = value;
            s.overSamples = overSamplesFor (value);
            return true;

        case overReference:
            s.overRefSetting = value;
            s.overRefStep = overRefStepFor (value);
            return true;

        // midAttenuation lands here too, along with any unknown number; nothing is written.
        default:
            return false;
    }
}

} // namespace tarn::PpmSettingsLaws
