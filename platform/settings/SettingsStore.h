#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tarn::platform
{

//==============================================================================
/** The per-user registry the meters keep their settings in.

    Paths are full registry value paths such as
    "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\vuType": the root key, the key and, after
    the last backslash, the value name.

    On Windows this is the real registry (juce::WindowsRegistry). Elsewhere it is one human-readable
    file per user, $XDG_CONFIG_HOME/Tarn-well/registry.xml (~/.config when the variable is unset):
    - written atomically (a new file renamed into place), so that a reader sees the old file or
      the new one, whole;
    - written only under a lock that serialises the threads of this process and the processes of
      this user: a flock on "<file>.lock" beside the file written, the only lock taken on it (on
      NFS and SMB homes flock is a record lock on the whole file, and two kinds would conflict);
      a write that cannot get the lock in the time it may wait leaves the file as it was, and a
      writer whose lock file was removed or replaced meanwhile starts over;
    - re-read before every write, so that no value another instance wrote is lost;
    - read and written in time proportional to its size, whatever it holds; a write whose file
      would be larger than the largest one read (64 MB) is refused;
    - written through a symbolic link to the file it points at, keeping that file's mode; stores
      linked to one file share its lock.
    Only an absolute $XDG_CONFIG_HOME or $HOME counts; without either the home folder that the
    password database gives is used, and without that nothing is stored.
    A missing or unreadable file reads as absent values, and so does a file above 64 MB, which is
    never read. A damaged file loses only what is damaged: every value still readable is kept
    (StoreText), and the damaged original is kept aside as registry.xml.corrupt-<UTC date and
    time> by the write that replaces it, and by no other (the newest five copies are kept).
    Temporary files that a writer killed mid-write left behind are removed by the next write.
    No call throws.
*/
struct SettingsStore
{
    enum class WriteResult
    {
        written,   // stored (or already so)
        busy,      // another writer held the lock all the time we could wait: try again later
        failed,    // cannot be stored (no folder, a file that cannot be read or replaced)
        tooLarge   // the store would grow past the largest file it reads: left as it was
    };

    /** The values at these paths, read from one reading of the store, each as getValue gives it. */
    static juce::StringArray getValues (const std::vector<std::pair<juce::String, juce::String>>& pathsAndDefaults);

    /** Stores these text values under one lock, with one reading and one writing of the store.
        Waits for the lock at most lockWaitMilliseconds (0: takes it only if it is free now). */
    static WriteResult setValues (const std::vector<std::pair<juce::String, juce::String>>& pathsAndTexts,
                                  int lockWaitMilliseconds);

    /** A text value gives its text, a 32-bit number value its decimal text; a missing key or value,
        or a value of any other type, gives defaultText. Never fails. */
    static juce::String getValue (const juce::String& valuePath, const juce::String& defaultText);

    /** Stores a text value (REG_SZ), creating the key when it is missing. Returns false when the
        value could not be stored (waiting up to 2 s for the lock); the store is then as it was. */
    static bool setValue (const juce::String& valuePath, const juce::String& text);

   #if ! JUCE_WINDOWS
    /** The file that holds the store on this machine (none without a home folder). */
    static juce::File getStoreFile();

    /** The file whose lock writers hold: beside the file written (the store, or the file it links to). */
    static juce::File getLockFile();
   #endif

private:
    // Writes that the meters never make (number and binary values, removals): the tests make
    // them through their access (tests/support/TestAccess.h).
    friend struct SettingsStoreTestAccess;

    /** Makes every writer call the function just before it renames its new file into place. */
    static void setBeforeReplacing (void (*function)());

    static bool setNumberValue (const juce::String& valuePath, juce::uint32 number);
    static bool setBinaryValue (const juce::String& valuePath, const juce::MemoryBlock& data);
    static bool deleteValue (const juce::String& valuePath);
};

#if ! JUCE_WINDOWS
/** The home folder that the password database gives this process's user (nothing without one),
    looked up with a buffer of firstBufferBytes that grows while the account's line does not fit. */
juce::String homeOfThisUser (size_t firstBufferBytes);
#endif

} // namespace tarn::platform
