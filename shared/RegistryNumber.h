#pragma once

#include <juce_core/juce_core.h>
#include <initializer_list>
#include <vector>

namespace tarn
{

/** Settings values in the registry: numbers stored as text values in "%.9g" form and read back as
    decimal text (text that does not start with a number reads as 0). */
namespace RegistryNumber
{
    /** The value at keyPath + valueName as a float; absentText when there is no such text value. */
    float read (const juce::String& keyPath, const char* valueName, const char* absentText);

    /** Writes the float, widened to double, as "%.9g" text; a failed write is ignored. */
    void write (const juce::String& keyPath, const char* valueName, float value);
}

//==============================================================================
/** One plug-in kind's settings in the registry: per setting number, its value name, the text read
    when the value is missing and the value used instead of a stored one outside 0..1. */
class SettingsRegistry
{
public:
    struct Entry
    {
        int index;
        const char* valueName;   // joined to the key path, with its backslash: "\\vuType"
        const char* absentText;
        float fallback;
    };

    SettingsRegistry (const char* keyPath, std::initializer_list<Entry> entries);
    SettingsRegistry (const char* keyPath, std::vector<Entry> entries);

    /** The stored value (or the absent text's number) narrowed to float; 0 for unknown numbers. */
    float read (int index) const;

    /** Writes the value as "%.9g" text; unknown numbers write nothing. */
    void write (int index, float value) const;

    /** The value to load: what read() gives, or the fallback when that is below 0, above 1 or no
        number at all. */
    float readForLoading (int index) const;

    const char* getKeyPath() const noexcept         { return key; }

private:
    const Entry* find (int index) const noexcept;

    const char* key;
    std::vector<Entry> table;
};

/** The value path of the user manual, shared by all plug-ins. */
constexpr const char* manualPathValue = "HKEY_CURRENT_USER\\Software\\Tarn-well\\QUILLBANK\\manualpath";

/** The path of the user manual that the store names, or an empty text. */
juce::String getManualPath();

} // namespace tarn
