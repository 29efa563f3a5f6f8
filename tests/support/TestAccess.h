#pragma once

// What the tests reach of the production classes beyond what their users may call: kept here,
// out of the production headers, through the classes' test-access friends.

#include <platform/settings/SettingsStore.h>
#include <shared/settings/SettingsPoll.h>

namespace tarn::platform
{
    /** Writes of kinds that the meters never make: number and binary values, and removals. */
    struct SettingsStoreTestAccess
    {
        /** Stores a 32-bit number value (REG_DWORD). */
        static bool setNumberValue (const juce::String& valuePath, juce::uint32 number)
        {
            return SettingsStore::setNumberValue (valuePath, number);
        }

        /** Stores a value of another type (binary data), which readers take as absent. */
        static bool setBinaryValue (const juce::String& valuePath, const juce::MemoryBlock& data)
        {
            return SettingsStore::setBinaryValue (valuePath, data);
        }

        /** Runs the function in every writer just before it renames its new file into place
            (nullptr: nothing). */
        static void setBeforeReplacing (void (*f)())
        {
            SettingsStore::setBeforeReplacing (f);
        }

        /** Removes a value; true when it is gone afterwards. */
        static bool deleteValue (const juce::String& valuePath)
        {
            return SettingsStore::deleteValue (valuePath);
        }
    };
}

namespace tarn
{
    struct SettingsPollTestAccess
    {
        /** Ticks counted since the poll was taken or since the last read. */
        static int ticks (const SettingsPoll& poll) noexcept     { return poll.ticks; }
    };
}

namespace tarn::test
{
    using StoreAccess = platform::SettingsStoreTestAccess;

    inline int pollTicks (const SettingsPoll& poll) noexcept     { return SettingsPollTestAccess::ticks (poll); }
}
