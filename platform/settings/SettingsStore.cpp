#include "SettingsStore.h"

#if JUCE_WINDOWS

namespace tarn::platform
{

juce::String SettingsStore::getValue (const juce::String& valuePath, const juce::String& defaultText)
{
    return juce::WindowsRegistry::getValue (valuePath, defaultText);
}

bool SettingsStore::setValue (const juce::String& valuePath, const juce::String& text)
{
    return juce::WindowsRegistry::setValue (valuePath, text);
}

bool SettingsStore::setNumberValue (const juce::String& valuePath, juce::uint32 number)
{
    return juce::WindowsRegistry::setValue (valuePath, number);
}

bool SettingsStore::setBinaryValue (const juce::String& valuePath, const juce::MemoryBlock& data)
{
    return juce::WindowsRegistry::setValue (valuePath, data);
}

bool SettingsStore::deleteValue (const juce::String& valuePath)
{
    return juce::WindowsRegistry::deleteValue (valuePath);
}

} // namespace tarn::platform

#else

#include "StoreText.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::platform
{

namespace
{
    // Each value is kept as "<type>:<data>", so a text value and a number value are told apart:
    //   sz:0.5          a text value (REG_SZ)
    //   dword:42        a 32-bit number value (REG_DWORD), decimal
    //   binary:0a1b...  any other value, which readers take as absent
    const juce::String textPrefix   ("sz:");
    const juce::String numberPrefix ("dword:");
    const juce::String binaryPrefix ("binary:");

    /** How long a write waits for another process to finish its own before it gives up. */
    constexpr int lockWaitMilliseconds = 2000;

    /** How many damaged files are kept aside (the oldest are dropped). */
    constexpr int damagedFilesKept = 5;

    juce::CriticalSection& storeMutex()
    {
        static juce::CriticalSection mutex;
        return mutex;
    }

    juce::String normalisePath (const juce::String& valuePath)
    {
        return valuePath.replaceCharacter ('/', '\\').trim();
    }

    //==============================================================================
    /** A file descriptor that closes itself. */
    struct Descriptor
    {
        explicit Descriptor (int f) noexcept : fd (f) {}
        ~Descriptor()                              { if (fd >= 0) ::close (fd); }

        int fd;

        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    enum class ReadResult { ok, missing, failed };

    /** The whole file, read through one descriptor: a writer renames a new version into place
        while we read, so we read either the old version or the new one, whole. Anything but a
        regular file fails (opened without waiting, as a pipe would make us wait for ever). */
    ReadResult readWholeFile (const juce::File& file, std::string& bytes)
    {
        bytes.clear();
        Descriptor d (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));

        if (d.fd < 0)
            return errno == ENOENT ? ReadResult::missing : ReadResult::failed;

        struct stat info;

        if (::fstat (d.fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return ReadResult::failed;

        bytes.reserve ((size_t) info.st_size);
        char buffer[65536];

        for (;;)
        {
            const auto n = ::read (d.fd, buffer, sizeof (buffer));

            if (n == 0)
                return ReadResult::ok;

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                return ReadResult::failed;
            }

            bytes.append (buffer, (size_t) n);
        }
    }

    /** Writes the bytes to a new file, which must not exist yet. */
    bool writeNewFile (const juce::File& file, const char* data, size_t size)
    {
        const auto path = file.getFullPathName();
        Descriptor d (::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));

        if (d.fd < 0)
            return false;

        for (size_t done = 0; done < size;)
        {
            const auto n = ::write (d.fd, data + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                ::unlink (path.toRawUTF8());
                return false;
            }

            done += (size_t) n;
        }

        const auto fd = d.fd;
        d.fd = -1;

        if (::close (fd) != 0)
        {
            ::unlink (path.toRawUTF8());
            return false;
        }

        return true;
    }

    /** Replaces the file at once: readers see the old text or the new one, never a part. */
    bool replaceFile (const juce::File& file, const juce::String& text)
    {
        const auto temporary = file.getSiblingFile (file.getFileName() + ".new-" + juce::String ((int) ::getpid()) + "-"
                                                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        if (! writeNewFile (temporary, text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;

        if (::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        {
            ::unlink (temporary.getFullPathName().toRawUTF8());
            return false;
        }

        return true;
    }

    //==============================================================================
    /** The lock that lets one process at a time change the store: a lock file in the store's
        own folder, so that nobody but its user can get in the way, held with flock. Every error
        counts: a store that cannot be locked is not written. */
    class ProcessLock
    {
    public:
        explicit ProcessLock (const juce::File& lockFile)
            : d (::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666))
        {
            if (d.fd < 0)
                return;

            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lockWaitMilliseconds;

            for (int pause = 1;; pause = std::min (pause * 2, 20))
            {
                if (::flock (d.fd, LOCK_EX | LOCK_NB) == 0)
                {
                    locked = true;
                    return;
                }

                if (errno != EWOULDBLOCK && errno != EINTR)
                    return;

                if (juce::Time::getMillisecondCounter() >= deadline)
                    return;

                juce::Thread::sleep (pause);
            }
        }

        ~ProcessLock()
        {
            if (locked)
                ::flock (d.fd, LOCK_UN);
        }

        bool isLocked() const noexcept     { return locked; }

    private:
        Descriptor d;
        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (ProcessLock)
    };

    //==============================================================================
    /** Keeps a damaged store's bytes beside it as "registry.xml.corrupt-<UTC date and time>",
        never over an earlier one; only the newest few are kept. */
    bool keepDamagedFile (const juce::File& file, const std::string& bytes)
    {
        const auto millis = juce::Time::currentTimeMillis();
        const auto seconds = (std::time_t) (millis / 1000);
        std::tm utc {};
        char date[32] = {};

        if (::gmtime_r (&seconds, &utc) == nullptr || std::strftime (date, sizeof (date), "%Y%m%d-%H%M%S", &utc) == 0)
            return false;

        const auto stamp = juce::String (date) + "-" + juce::String ((int) (millis % 1000)).paddedLeft ('0', 3);
        const auto prefix = file.getFileName() + ".corrupt-";

        bool kept = false;

        for (int attempt = 0; attempt < 100 && ! kept; ++attempt)
        {
            const auto name = prefix + stamp + (attempt == 0 ? juce::String() : "-" + juce::String (attempt));
            kept = writeNewFile (file.getSiblingFile (name), bytes.data(), bytes.size());

            if (! kept && errno != EEXIST)
                return false;
        }

        if (! kept)
            return false;

        auto earlier = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, prefix + "*");
        earlier.sort();

        for (int i = 0; i < earlier.size() - damagedFilesKept; ++i)
            earlier.getReference (i).deleteFile();

        return true;
    }

    /** Reads the store; a file that cannot be read reads as empty. */
    StoreText readStore (const juce::File& file)
    {
        std::string bytes;

        if (readWholeFile (file, bytes) != ReadResult::ok)
            return {};

        return StoreText::parse (bytes.data(), bytes.size());
    }

    /** Changes the store with the file re-read under the lock, so that nothing another thread or
        process wrote in between is lost. A damaged file is kept aside before it is replaced by
        the values recovered from it. */
    template <typename Change>
    bool modifyStore (Change&& change)
    {
        const juce::ScopedLock threadLock (storeMutex());

        const auto file = SettingsStore::getStoreFile();

        // Another process may create the folder at the same moment: what counts is that it exists.
        const auto folder = file.getParentDirectory();

        if (! folder.createDirectory() && ! folder.isDirectory())
            return false;

        const ProcessLock processLock (SettingsStore::getLockFile());

        if (! processLock.isLocked())
            return false;

        std::string bytes;
        const auto read = readWholeFile (file, bytes);

        if (read == ReadResult::failed)
            return false;   // a file we cannot read is never replaced

        auto store = StoreText::parse (bytes.data(), bytes.size());

        if (store.wasDamaged() && ! keepDamagedFile (file, bytes))
            return false;

        if (! change (store) && ! store.wasDamaged())
            return true;   // nothing to write

        return replaceFile (file, store.toXml());
    }
}

juce::File SettingsStore::getStoreFile()
{
    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    juce::File base = juce::File::isAbsolutePath (configHome)
                        ? juce::File (configHome)
                        : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    return base.getChildFile ("Tarn-well").getChildFile ("registry.xml");
}

juce::File SettingsStore::getLockFile()
{
    return getStoreFile().getSiblingFile ("registry.xml.lock");
}

juce::String SettingsStore::getValue (const juce::String& valuePath, const juce::String& defaultText)
{
    const auto store = readStore (getStoreFile());
    const auto* stored = store.find (normalisePath (valuePath));

    if (stored == nullptr)
        return defaultText;

    if (stored->startsWith (textPrefix))
        return stored->substring (textPrefix.length());

    if (stored->startsWith (numberPrefix))
    {
        const auto digits = stored->substring (numberPrefix.length()).trim();

        if (digits.isNotEmpty() && digits.containsOnly ("0123456789"))
            return juce::String ((int) (juce::uint32) digits.getLargeIntValue());   // as the registry reads a DWORD
    }

    return defaultText;
}

bool SettingsStore::setValue (const juce::String& valuePath, const juce::String& text)
{
    return modifyStore ([&] (StoreText& store) { return store.set (normalisePath (valuePath), textPrefix + text); });
}

bool SettingsStore::setNumberValue (const juce::String& valuePath, juce::uint32 number)
{
    return modifyStore ([&] (StoreText& store)
                        { return store.set (normalisePath (valuePath), numberPrefix + juce::String ((juce::int64) number)); });
}

bool SettingsStore::setBinaryValue (const juce::String& valuePath, const juce::MemoryBlock& data)
{
    return modifyStore ([&] (StoreText& store)
                        { return store.set (normalisePath (valuePath), binaryPrefix + juce::String::toHexString (data.getData(), (int) data.getSize(), 0)); });
}

bool SettingsStore::deleteValue (const juce::String& valuePath)
{
    return modifyStore ([&] (StoreText& store) { return store.remove (normalisePath (valuePath)); });
}

} // namespace tarn::platform

#endif
