#include "PpmSettings.h"

#include <shared/MeterCommon.h>
#include <shared/NumberText.h>
#include <cmath>

namespace tarn::ppm
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

const SettingsRegistry& settingsRegistry()
{
    static const SettingsRegistry registry (registryKey,
    {
        { referenceIndex,   "\\orvelReference",     "0.5",   0.5f },
        { integrationIndex, "\\orvelIntegration",   "0.52",  0.52f },
        { holdIndex,        "\\orvelHold",          "0.5",   0.5f },
        { returnIndex,      "\\orvelReturn",        "0.5",   0.5f },
        { overIndex,        "\\orvelOver",          "0.222", 0.222f },
        { overRefIndex,     "\\orvelOverReference", "0.0",   0.0f },
        { midIndex,         "\\orvelMS",            "0.5",   0.5f },
    });

    return registry;
}

float readSetting (int index)                   { return settingsRegistry().read (index); }
void writeSetting (int index, float value)      { settingsRegistry().write (index, value); }

//==============================================================================
namespace
{
    /** Integration knob positions that take another value before the time law. */
    float integrationPosition (float c) noexcept
    {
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

    float exponentOf (float d) noexcept        { return (float) ((double) d * 0.05); }
}

double quantiseTime (float raw) noexcept
{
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
    return std::pow (101.0, (double) e) - 1.0;
}

double holdMsFor (float raw) noexcept
{
    const float e = exponentOf (holdTimePosition (knobPosition (quantiseTime (raw))));
    return 100.0 * std::pow (100.0, (double) e);
}

void setGlobalSetting (int index, float value)
{
    auto& s = globalSettings();

    switch (index)
    {
        case referenceIndex:
        {
            s.referenceSetting = (double) value;
            const double g = std::pow (10.0, (24.0 * (double) value - 24.0) * 0.05000000074505806);

            if (g != s.refGain)
            {
                s.refGain = g;
                s.invRefGain = 1.0 / g;
            }
            break;
        }

        case integrationIndex:
            s.integrationSetting = quantiseTime (value);
            s.integrationMs = integrationMsFor (value);
            break;

        case holdIndex:
            s.holdSetting = quantiseTime (value);
            s.holdMs = holdMsFor (value);
            break;

        case returnIndex:
            s.returnSetting = quantiseTime (value);
            s.returnMs = holdMsFor (value);
            break;

        case overIndex:
            s.overSetting = value;
            s.overSamples = truncToInt (9.0 * (double) value + 0.5) + 1;
            break;

        case overRefIndex:
            s.overRefSetting = value;
            s.overRefStep = truncToInt (3.0 * (double) value + 0.5) / 3.0;
            break;

        case midIndex:
            s.midSetting = (double) value;
            break;

        default:
            break;
    }
}

void loadGlobalSettings()
{
    for (int index = referenceIndex; index <= midIndex; ++index)
        setGlobalSetting (index, settingsRegistry().readForLoading (index));
}

void saveGlobalSettings()
{
    auto& s = globalSettings();
    writeSetting (referenceIndex,   (float) s.referenceSetting);
    writeSetting (integrationIndex, (float) s.integrationSetting);
    writeSetting (holdIndex,        (float) s.holdSetting);
    writeSetting (returnIndex,      (float) s.returnSetting);
    writeSetting (overIndex,        s.overSetting);
    writeSetting (overRefIndex,     s.overRefSetting);
    writeSetting (midIndex,         (float) s.midSetting);
}

//==============================================================================
juce::String referenceText (double refGain)
{
    double db = refGain > 0.0 ? 20.0 * std::log10 (refGain) : -100.0;

    if (! (db > -100.0))
        return "-INFdBFS";

    return fixedDecimals ((float) db, 1) + "dBFS";
}

juce::String integrationText (double integrationMs)
{
    if (! (integrationMs > -100.0))
        return "-INFms";

    return fixedDecimals (integrationMs, 1) + "ms";
}

juce::String secondsText (double ms)
{
    const double s = ms * 0.0010000000474974513;

    if (! (s > -100.0))
        return "-INFs";

    return fixedDecimals (s, 2) + "s";
}

} // namespace tarn::ppm
