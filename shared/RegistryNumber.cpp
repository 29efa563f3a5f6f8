/*
 * Keeps numeric settings as text in the platform settings store, and through a SettingsRegistry
 * table maps a plug-in's setting numbers to value names, absent texts and fallbacks. Each lookup
 * is a linear scan where the first matching number wins. An unknown number reads as 0 and writes
 * nothing.
 */
#include "RegistryNumber.h"
#include "NumberText.h"

#include <platform/settings/SettingsStore.h>

namespace tarn
{

float RegistryNumber::read (const juce::String& keyPath, const char* valueName, const char* absentText)
{
    // The value name carries its own leading backslash, so it is appended to the key path as it
    // stands.
    const auto text = platform::SettingsStore::getValue (keyPath + valueName, absentText);
    return (float) decimalValue (text);
}

void RegistryNumber::write (const juce::String& keyPath, const char* valueName, float value)
{
    platform::SettingsStore::setValue (keyPath + valueName, formatG9 ((double) value));
}

//==============================================================================
SettingsRegistry::SettingsRegistry (const char* keyPath, std::initializer_list<Entry> entries)
    : key (keyPath), table (entries)
{
}

SettingsRegistry::SettingsRegistry (const char* keyPath, std::vector<Entry> entries)
    : key (keyPath), table (std::move (entries))
{
}

const SettingsRegistry::Entry* SettingsRegistry::find (int index) const noexcept
{
    for (auto& e : table)
        if (e.index == index)
            return &e;

    return nullptr;
}

float SettingsRegistry::read (int index) const
{
    if (auto* e = find (index))
        return RegistryNumber::read (key, e->valueName, e->absentText);

    return 0.0f;
}

void SettingsRegistry::write (int index, float value) const
{
    if (auto* e = find (index))
        RegistryNumber::write (key, e->valueName, value);
}

float SettingsRegistry::readForLoading (int index) const
{
    // The float from read() is widened to double. A stored 1.5 or -0.2 fails the range test, and
    // so does NaN, so each of these takes the fallback.
    const double v = read (index);

    // find() runs again so that an unknown number keeps read()'s 0 rather than taking a fallback.
    if (auto* e = find (index))
        if (! (v >= 0.0 && v <= 1.0))   // NaN included
            return e->fallback;

    return (float) v;
}

juce::String getManualPath()
{
    // The default is empty, so a missing value yields an empty text.
    return platform::SettingsStore::getValue (manualPathValue, {});
}

} // namespace tarn
