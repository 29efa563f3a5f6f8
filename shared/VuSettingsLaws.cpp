/*
 * Turns the VU meter's raw 0..1 settings into stored defaults and derived measurement values.
 * storeValueOf gives each setting's store name, absent text and fallback. applySetting writes a
 * raw value into SettingValues along with the gain, time or count derived from it. Numbering pairs
 * host indices with settings and builds its registry entries from storeValueOf. The laws at the
 * end map raw values to integration and hold times and to a backlight frame.
 */
#include "VuSettingsLaws.h"
#include "MeterCommon.h"
#include "NumberText.h"

#include <cmath>

namespace tarn::vu
{

StoreValue storeValueOf (Setting setting) noexcept
{
    switch (setting)
    {
        case Setting::type:           return { "\\vuType",        "0.5",   0.0f };   // absent: type B; out of range: type A
        case Setting::reference:      return { "\\vuReference",   "0.5",   0.5f };
        case Setting::integration:    return { "\\vuIntegration", "0.5",   0.5f };
        case Setting::backlight:      return { "\\vuBacklit",     "0.5",   0.5f };
        case Setting::hold:           return { "\\vuHold",        "0.5",   0.5f };
        case Setting::overCount:      return { "\\vuOver",        "0.222", 0.222f };
        case Setting::overReference:  return { "\\vuOverRef",     "1.0",   1.0f };
    }

    // Reached only for a value that is none of the listed settings; the empty name marks it.
    return { "", "0", 0.0f };
}

bool applySetting (SettingValues& s, Setting setting, float value) noexcept
{
    switch (setting)
    {
        case Setting::type:
            s.typeSetting = value;
            break;

        case Setting::reference:
        {
            s.referenceSetting = (double) value;
            const double gain = referenceGainFor (value);
            s.refGain = gain;
            s.invRefGain = 1.0 / gain;
            break;
        }

        case Setting::integration:
        {
            s.integrationSetting = (double) value;
            const double ms = integrationMsFor (value);
            // Integration is the only case whose return can be true, and only when the derived
            // time differs from the stored one; equal values keep the return false.
            const bool changed = ms != s.integrationMs;
            s.integrationMs = ms;
            return changed;
        }

        case Setting::backlight:
            s.backlitSetting = (double) value;
            break;

        case Setting::hold:
        {
            const auto hold = holdTimeFor (value);
            s.holdSetting = hold.setting;
            s.holdMs = hold.ms;
            break;
        }

        case Setting::overCount:
            s.overSetting = value;
            s.overSamples = overSamplesFor (value);
            break;

        case Setting::overReference:
            s.overRefSetting = value;
            s.overRefStep = overRefStepFor (value);
            break;
    }

    return false;
}

//==============================================================================
namespace
{
    std::vector<SettingsRegistry::Entry> entriesFor (std::initializer_list<Numbering::Row> rows,
                                                     std::initializer_list<SettingsRegistry::Entry> extra)
    {
        // The extra entries come first, followed by one entry per row in the rows' order.
        std::vector<SettingsRegistry::Entry> entries (extra);

        for (auto& row : rows)
        {
            const auto v = storeValueOf (row.setting);
            entries.push_back ({ row.index, v.name, v.absentText, v.fallback });
        }

        return entries;
    }
}

Numbering::Numbering (std::initializer_list<Row> rows, std::initializer_list<SettingsRegistry::Entry> extraEntries)
    : table (rows), store (registryKey, entriesFor (rows, extraEntries))
{
}

std::optional<Setting> Numbering::settingOf (int index) const noexcept
{
    // A linear search where the first row with the index wins; an index that no row has gives
    // nullopt.
    for (auto& row : table)
        if (row.index == index)
            return row.setting;

    return std::nullopt;
}

//==============================================================================
double integrationMsFor (float raw) noexcept
{
    const double r = raw;
    // Rounds raw to steps of 1/200. For example, raw 0.5 gives truncToInt(100.5) = 100, so q =
    // 0.5, and the time is 32^0.5 ≈ 5.657 times the base and scale.
    const double q = truncToInt (200.0 * r + 0.5) / 200.0;
    return std::pow (32.0, q) * integrationBaseMs * integrationScale;
}

HoldTime holdTimeFor (float raw) noexcept
{
    // Snaps raw to steps of 1/80. For example, raw 0.5 gives t = 40, n = 40, setting 0.5 and c =
    // 10. The time is then 100 * 100^(d/20) ms.
    const float t = raw * 80.0f;
    const int n = truncToInt ((double) t + 0.5);
    const float setting = (float) (n * 0.0125);
    const float c = (float) ((double) setting * 20.0);

    const float d = holdTimePosition (c);
    const float e = (float) ((double) d * 0.05);
    return { setting, std::pow (100.0, (double) e) * 100.0 };
}

int backlightFrameFor (double backlitSetting) noexcept
{
    // The setting is narrowed to float before it is rounded. Settings 0..1 give frames 0..4; for
    // example, 0.5 gives truncToInt(2.5) = 2.
    return truncToInt ((double) (float) backlitSetting * 4.0 + 0.5);
}

} // namespace tarn::vu
