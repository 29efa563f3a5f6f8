#include "VuSettings.h"

#include <shared/NumberText.h>
#include <shared/RegistryNumber.h>
#include <cmath>

namespace tarn::vu
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

namespace
{
    struct SettingEntry
    {
        int index;
        const char* valueName;
        const char* absentText;
    };

    constexpr SettingEntry settingTable[] =
    {
        { vuTypeIndex,      "\\vuType",        "0.5" },
        { midIndex,         "\\vuM",           "0.5" },
        { referenceIndex,   "\\vuReference",   "0.5" },
        { integrationIndex, "\\vuIntegration", "0.5" },
        { backlitIndex,     "\\vuBacklit",     "0.5" },
        { holdIndex,        "\\vuHold",        "0.5" },
        { overIndex,        "\\vuOver",        "0.222" },
        { overRefIndex,     "\\vuOverRef",     "1.0" },
    };

    const SettingEntry* findSetting (int index) noexcept
    {
        for (auto& e : settingTable)
            if (e.index == index)
                return &e;

        return nullptr;
    }

    // Hold positions c = 20 x holdSetting that take another value before the time law.
    struct HoldReplacement { float position, replacement; };

    constexpr HoldReplacement holdTable[] =
    {
        { 1.75f, 1.6f },    { 2.0f, 1.7f },     { 5.75f, 5.6f },    { 6.0f, 5.7f },
        { 8.0f, 8.155f },   { 11.75f, 11.6f },  { 12.0f, 11.76f },  { 14.0f, 14.47f },
        { 14.25f, 14.52f }, { 14.5f, 14.6f },   { 16.0f, 16.025f }, { 18.0f, 18.451f },
        { 18.25f, 18.5f },  { 18.5f, 18.6f },
    };
}

float readSetting (int index)
{
    if (auto* e = findSetting (index))
        return RegistryNumber::read (registryKey, e->valueName, e->absentText);

    return 0.0f;
}

void writeSetting (int index, float value)
{
    if (auto* e = findSetting (index))
        RegistryNumber::write (registryKey, e->valueName, value);
}

void saveGlobalSettings()
{
    auto& s = globalSettings();
    writeSetting (integrationIndex, (float) s.integrationSetting);
    writeSetting (referenceIndex,   (float) s.referenceSetting);
    writeSetting (vuTypeIndex,      s.typeSetting);
    writeSetting (backlitIndex,     (float) s.backlitSetting);
    writeSetting (midIndex,         s.midSetting);
    writeSetting (holdIndex,        s.holdSetting);
    writeSetting (overIndex,        s.overSetting);
    writeSetting (overRefIndex,     s.overRefSetting);
}

//==============================================================================
double referenceGainFor (float raw) noexcept
{
    const double r = raw;
    return std::pow (10.0, (24.0 * r - 24.0) * 0.05000000074505806);
}

double integrationMsFor (float raw) noexcept
{
    const double r = raw;
    const double q = truncToInt (200.0 * r + 0.5) / 200.0;
    return std::pow (32.0, q) * 53.0330086 * 1.167;
}

HoldTime holdTimeFor (float raw) noexcept
{
    const float t = raw * 80.0f;
    const int n = truncToInt ((double) t + 0.5);
    const float setting = (float) (n * 0.0125);
    const float c = (float) ((double) setting * 20.0);

    float d = c;

    for (auto& row : holdTable)
    {
        if (row.position == c)
        {
            d = row.replacement;
            break;
        }
    }

    const float e = (float) ((double) d * 0.05);
    return { setting, std::pow (100.0, (double) e) * 100.0 };
}

double overSamplesFor (float raw) noexcept
{
    return truncToInt (9.0 * (double) raw + 0.5) + 1;
}

double overRefStepFor (float raw) noexcept
{
    return truncToInt (3.0 * (double) raw + 0.5) / 3.0;
}

juce::String fixedDecimals (double x, int decimals)
{
    const double scale = decimals == 1 ? 10.0 : (decimals == 2 ? 100.0 : std::pow (10.0, decimals));
    const auto digits = (juce::int64) (std::abs (x) * scale + 0.5);
    const auto whole = digits / (juce::int64) scale;
    const auto fraction = digits % (juce::int64) scale;

    juce::String text (x < 0 ? "-" : "");
    text << juce::String (whole) << "." << juce::String (fraction).paddedLeft ('0', decimals);
    return text;
}

juce::String referenceText (double refGain)
{
    const double x = 20.0 * std::log10 (refGain);

    if (x <= -100.0)
        return "-INFdBFS";

    return fixedDecimals (x, 1) + "dBFS";
}

juce::String integrationText (double integrationMs)
{
    return juce::String (truncToInt (integrationMs * 0.85689802913 + 0.5)) + "ms";
}

juce::String holdText (double holdMs)
{
    const double s = holdMs * 0.0010000000474974513;

    if (s <= -100.0)
        return "-INFs";

    return fixedDecimals (s, 2) + "s";
}

} // namespace tarn::vu
