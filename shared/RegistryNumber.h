#pragma once

#include <juce_core/juce_core.h>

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

/** The value path of the user manual, shared by all plug-ins. */
constexpr const char* manualPathValue = "HKEY_CURRENT_USER\\Software\\Tarn-well\\QUILLBANK\\manualpath";

/** The path of the user manual that the store names, or an empty text. */
juce::String getManualPath();

} // namespace tarn
