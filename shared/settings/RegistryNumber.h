#pragma once

#include <juce_core/juce_core.h>
#include <initializer_list>
#include <utility>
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

    /** The values to load for these setting numbers, from one reading of the store: what read()
        would give for each, or its fallback when that is below 0, above 1 or no number at all. */
    std::vector<float> readForLoading (const std::vector<int>& indices) const;

    /** When a save waits for the store's lock. */
    enum class SaveWait
    {
        never,            // on the message thread: a save that finds the lock held stays pending
        lastInstance      // the last instance going: waits for the lock a short while (1.5 s)
    };

    /** Writes these settings, all under one lock, with one reading and one writing of the store.
        A save that finds another writer holding the lock is kept pending (the newest save
        replaces an older one) and retried on a timer of its own (on the message thread, open
        editor or not: first after 100 ms, and after twice as long as the last pause each time
        a try fails, up to 3.2 s) and at the next save;
        one that finally cannot be stored leaves the store as it was and says so on stderr (a
        line for each save lost).
        Returns whether the values are stored now. Never throws. */
    bool save (const std::vector<std::pair<int, float>>& values, SaveWait wait) const noexcept;

private:
    const Entry* find (int index) const noexcept;

    const char* key;
    std::vector<Entry> table;
};

/** Writes the settings save that is still pending, if the store's lock is free now (the retry
    timer calls this). Message thread. Gives the pause before the next try in milliseconds: 0
    when nothing is pending any more; 100 for a save that has just gone pending, doubled by each
    try that fails, up to 3.2 s. */
int retryPendingSettingsSave() noexcept;

/** Whether a settings save is pending; for tests. */
bool isSettingsSavePending() noexcept;

/** Counts the processors of the library that save settings when they go (their constructors
    call settingsSaverOpened, their destructors settingsSaverClosed, which tells whether it was
    the last one). */
void settingsSaverOpened() noexcept;
bool settingsSaverClosed() noexcept;

/** The value path of the user manual, shared by all plug-ins. */
constexpr const char* manualPathValue = "HKEY_CURRENT_USER\\Software\\Tarn-well\\QUILLBANK\\manualpath";

/** The path of the user manual that the store names, or an empty text. */
juce::String getManualPath();

} // namespace tarn
