#include "RegistryNumber.h"
#include "NumberText.h"

#include <platform/settings/SettingsStore.h>

namespace tarn
{

float RegistryNumber::read (const juce::String& keyPath, const char* valueName, const char* absentText)
{
    const auto text = platform::SettingsStore::getValue (keyPath + valueName, absentText);
    return (float) text.getDoubleValue();
}

void RegistryNumber::write (const juce::String& keyPath, const char* valueName, float value)
{
    platform::SettingsStore::setValue (keyPath + valueName, formatG9 ((double) value));
}

juce::String getManualPath()
{
    return platform::SettingsStore::getValue (manualPathValue, {});
}

} // namespace tarn
