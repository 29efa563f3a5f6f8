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

juce::StringArray SettingsStore::getValues (const std::vector<std::pair<juce::String, juce::String>>& pathsAndDefaults)
{
    juce::StringArray texts;

    for (auto& [path, defaultText] : pathsAndDefaults)
        texts.add (getValue (path, defaultText));

    return texts;
}

SettingsStore::WriteResult SettingsStore::setValues (const std::vector<std::pair<juce::String, juce::String>>& pathsAndTexts, int)
{
    for (auto& [path, text] : pathsAndTexts)
        if (! setValue (path, text))
            return WriteResult::failed;

    return WriteResult::written;
}

} // namespace tarn::platform

#else

#include "StoreText.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <cstdlib>
#include <vector>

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

    /** How many damaged files are kept aside (the oldest are dropped). */
    constexpr int damagedFilesKept = 5;

    /** The largest store read. A store holds a few dozen values, a few kilobytes; even one that
        other programs filled with 100 000 values stays below 10 MB. A bigger file is no store of
        ours (or a sparse file of any size): it is taken as damaged without being read, and set
        aside by renaming it when it is replaced. */
    constexpr juce::int64 largestStoreBytes = (juce::int64) 64 * 1024 * 1024;

    juce::CriticalSection& storeMutex()
    {
        static juce::CriticalSection mutex;
        return mutex;
    }

    juce::String normalisePath (const juce::String& valuePath)
    {
        return valuePath.replaceCharacter ('/', '\\').trim();
    }

    const char* rawPath (const juce::File& f)          { return f.getFullPathName().toRawUTF8(); }

    //==============================================================================
    /** A file descriptor that closes itself. */
    struct Descriptor
    {
        explicit Descriptor (int f) noexcept : fd (f) {}
        ~Descriptor()                              { if (fd >= 0) ::close (fd); }

        int fd;

        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    enum class ReadResult { ok, missing, tooLarge, failed };

    /** The whole file, read through one descriptor: a writer renames a new version into place
        while we read, so we read either the old version or the new one, whole. Anything but a
        regular file fails (opened without waiting, as a pipe would make us wait for ever); a
        file above largestStoreBytes is not read at all. */
    ReadResult readWholeFile (const juce::File& file, std::string& bytes)
    {
        bytes.clear();
        Descriptor d (::open (rawPath (file), O_RDONLY | O_CLOEXEC | O_NONBLOCK));

        if (d.fd < 0)
            return errno == ENOENT ? ReadResult::missing : ReadResult::failed;

        struct stat info;

        if (::fstat (d.fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return ReadResult::failed;

        if (info.st_size > largestStoreBytes)
            return ReadResult::tooLarge;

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

            if (bytes.size() + (size_t) n > (size_t) largestStoreBytes)
                return ReadResult::tooLarge;   // it grew while we read

            bytes.append (buffer, (size_t) n);
        }
    }

    /** Writes the bytes to a new file, which must not exist yet: with the given mode, or, with
        none, the one the user's umask gives. */
    bool writeNewFile (const juce::File& file, const char* data, size_t size, std::optional<mode_t> mode = {})
    {
        const auto path = file.getFullPathName();
        Descriptor d (::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666));

        if (d.fd < 0)
            return false;

        const auto fail = [&]
        {
            const auto error = errno;
            ::unlink (path.toRawUTF8());
            errno = error;
            return false;
        };

        for (size_t done = 0; done < size;)
        {
            const auto n = ::write (d.fd, data + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return fail();

            done += (size_t) n;
        }

        // Set once the text is written, so that a read-only mode does not stop us writing it.
        if (mode && ::fchmod (d.fd, *mode) != 0)
            return fail();

        const auto fd = d.fd;
        d.fd = -1;

        if (::close (fd) != 0)
            return fail();

        return true;
    }

    //==============================================================================
    /** Whether a name is the store's temporary "<file>.new-<pid>-<hex>". */
    bool isTemporaryName (const juce::String& name, const juce::String& fileName)
    {
        const auto prefix = fileName + ".new-";

        if (! name.startsWith (prefix))
            return false;

        const auto rest = name.substring (prefix.length());
        const auto dash = rest.indexOfChar ('-');

        if (dash <= 0 || dash > 10)
            return false;

        const auto pid = rest.substring (0, dash), hex = rest.substring (dash + 1);

        return pid.containsOnly ("0123456789")
            && hex.isNotEmpty() && hex.length() <= 16 && hex.containsOnly ("0123456789abcdef");
    }

    /** Whether a name is "<file>.corrupt-YYYYMMDD-HHMMSS-mmm", maybe with "-<n>" after it. */
    bool isDamagedCopyName (const juce::String& name, const juce::String& fileName)
    {
        const auto prefix = fileName + ".corrupt-";

        if (! name.startsWith (prefix))
            return false;

        const auto rest = name.substring (prefix.length());
        const juce::String shape ("99999999-999999-999");

        if (rest.length() < shape.length())
            return false;

        for (int i = 0; i < shape.length(); ++i)
            if (shape[i] == '9' ? ! juce::CharacterFunctions::isDigit (rest[i]) : rest[i] != shape[i])
                return false;

        const auto attempt = rest.substring (shape.length());

        return attempt.isEmpty()
            || (attempt.length() >= 2 && attempt.length() <= 3 && attempt[0] == '-'
                 && attempt.substring (1).containsOnly ("0123456789"));
    }

    /** The names in a folder (nothing when it cannot be listed). */
    std::vector<juce::String> namesIn (const juce::File& folder)
    {
        std::vector<juce::String> names;

        if (auto* dir = ::opendir (rawPath (folder)))
        {
            while (auto* entry = ::readdir (dir))
                names.push_back (juce::String::fromUTF8 (entry->d_name));

            ::closedir (dir);
        }

        return names;
    }

    /** Removes what writers of this file left behind when they were killed mid-write. Only
        called under the lock, when no writer of ours is writing one. */
    void removeStaleTemporaries (const juce::File& file)
    {
        const auto folder = file.getParentDirectory();

        for (auto& name : namesIn (folder))
            if (isTemporaryName (name, file.getFileName()))
                ::unlink (rawPath (folder.getChildFile (name)));
    }

    /** Replaces the file at once: readers see the old text or the new one, never a part. The new
        file keeps the old one's mode. */
    bool replaceFile (const juce::File& file, const juce::String& text, std::optional<mode_t> mode)
    {
        const auto temporary = file.getSiblingFile (file.getFileName() + ".new-" + juce::String ((int) ::getpid()) + "-"
                                                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        if (! writeNewFile (temporary, text.toRawUTF8(), text.getNumBytesAsUTF8(), mode))
            return false;

        if (::rename (rawPath (temporary), rawPath (file)) != 0)
        {
            ::unlink (rawPath (temporary));
            return false;
        }

        return true;
    }

    //==============================================================================
    /** The lock that lets one process at a time change the store: a lock file in the store's
        own folder, so that nobody but its user can get in the way, held with flock. Every error
        counts: a store that cannot be locked is not written.

        Writers are served in turn. A writer first takes the queue, a record lock on the lock
        file's first byte, and keeps it while it waits for the lock itself; it lets it go once it
        has the lock. So a writer that has just let the lock go must queue behind the one already
        waiting for it, and one busy writer cannot keep taking the lock over and over while
        another waits. A waiter is woken as soon as a holder closes the lock file (inotify) and
        tries again at once; it gives up at its deadline. */
    class ProcessLock
    {
    public:
        ProcessLock (const juce::File& lockFile, int waitMilliseconds)
            : d (::open (rawPath (lockFile), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666)),
              queue (::open (rawPath (lockFile), O_RDWR | O_CLOEXEC | O_NOFOLLOW)),
              deadline (juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, waitMilliseconds))
        {
            if (d.fd < 0 || queue.fd < 0)
            {
                busy = false;
                return;
            }

            path = lockFile.getFullPathName();

            if (waitFor ([this] { return takeQueue(); }))
                waitFor ([this] { return takeLock(); });

            // Out of the queue (closing its descriptor lets the record lock go and wakes the
            // others), holding the lock or not.
            ::close (queue.fd);
            queue.fd = -1;
        }

        ~ProcessLock()
        {
            if (locked)
                ::flock (d.fd, LOCK_UN);
        }

        bool isLocked() const noexcept     { return locked; }

        /** Whether another holder kept us from the lock (rather than an error). */
        bool wasBusy() const noexcept      { return busy && ! locked; }

    private:
        /** Tries until the attempt succeeds, fails for another reason than a holder, or the
            deadline passes. */
        template <typename Attempt>
        bool waitFor (Attempt&& attempt)
        {
            for (;;)
            {
                if (attempt())
                    return true;

                if (! busy)
                    return false;

                const auto left = deadline - juce::Time::getMillisecondCounterHiRes();

                if (left <= 0)
                    return false;

                // Watching first, then trying again: a release between the two still wakes us.
                if (! watching)
                {
                    watching = true;
                    watch.fd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

                    if (watch.fd >= 0 && ::inotify_add_watch (watch.fd, path.toRawUTF8(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0)
                    {
                        ::close (watch.fd);
                        watch.fd = -1;
                    }

                    continue;
                }

                if (watch.fd < 0)
                {
                    // Without a watch (no inotify left), a short pause instead.
                    juce::Thread::sleep (juce::jmin (2, (int) left + 1));
                    continue;
                }

                pollfd p { watch.fd, POLLIN, 0 };
                ::poll (&p, 1, juce::jmin ((int) left + 1, 100));

                char events[4096];
                while (::read (watch.fd, events, sizeof (events)) > 0) {}
            }
        }

        bool takeQueue()
        {
            struct flock range {};
            range.l_type = F_WRLCK;
            range.l_whence = SEEK_SET;
            range.l_start = 0;
            range.l_len = 1;

            for (;;)
            {
                if (::fcntl (queue.fd, F_OFD_SETLK, &range) == 0)
                    return true;

                if (errno != EINTR)
                    break;
            }

            if (errno == EAGAIN || errno == EACCES)
                return false;   // busy stays set: someone is queued

            return true;   // no record locks here: the lock alone will do
        }

        bool takeLock()
        {
            for (;;)
            {
                if (::flock (d.fd, LOCK_EX | LOCK_NB) == 0)
                {
                    locked = true;
                    return true;
                }

                if (errno != EINTR)
                    break;
            }

            busy = errno == EWOULDBLOCK;
            return false;
        }

        Descriptor d, queue, watch { -1 };
        double deadline;
        juce::String path;
        bool locked = false, busy = true, watching = false;

        JUCE_DECLARE_NON_COPYABLE (ProcessLock)
    };

    //==============================================================================
    /** The name for a damaged store's copy, "<file>.corrupt-<UTC date and time>". */
    juce::String damagedCopyStamp()
    {
        const auto millis = juce::Time::currentTimeMillis();
        const auto seconds = (std::time_t) (millis / 1000);
        std::tm utc {};
        char date[32] = {};

        if (::gmtime_r (&seconds, &utc) == nullptr || std::strftime (date, sizeof (date), "%Y%m%d-%H%M%S", &utc) == 0)
            return {};

        return juce::String (date) + "-" + juce::String ((int) (millis % 1000)).paddedLeft ('0', 3);
    }

    /** Drops the oldest copies of damaged stores (by the time they were written) beyond the few
        kept. Only the store's own copies count, and never the one just kept. */
    void pruneDamagedCopies (const juce::File& file, const juce::String& justKept)
    {
        const auto folder = file.getParentDirectory();
        std::vector<std::pair<juce::int64, juce::String>> copies;   // (modified, name)

        for (auto& name : namesIn (folder))
        {
            struct stat info;

            if (name != justKept && isDamagedCopyName (name, file.getFileName())
                 && ::lstat (rawPath (folder.getChildFile (name)), &info) == 0 && S_ISREG (info.st_mode))
                copies.emplace_back ((juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec, name);
        }

        // Newest first; the one just kept is the newest of all.
        std::sort (copies.begin(), copies.end(), [] (auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second > b.second; });

        for (size_t i = damagedFilesKept - 1; i < copies.size(); ++i)
            ::unlink (rawPath (folder.getChildFile (copies[i].second)));
    }

    /** Keeps a damaged store beside it as "registry.xml.corrupt-<UTC date and time>", never over
        an earlier one: a copy of its bytes, or, for a file too large to read, the file itself,
        renamed. Only the newest few are kept. */
    bool keepDamagedFile (const juce::File& file, const std::string& bytes, bool renameInstead)
    {
        const auto stamp = damagedCopyStamp();

        if (stamp.isEmpty())
            return false;

        const auto prefix = file.getFileName() + ".corrupt-";

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto name = prefix + stamp + (attempt == 0 ? juce::String() : "-" + juce::String (attempt));
            const auto copy = file.getSiblingFile (name);
            bool kept = false;

            if (renameInstead)
            {
                struct stat info;

                if (::lstat (rawPath (copy), &info) == 0)
                    continue;

                kept = ::rename (rawPath (file), rawPath (copy)) == 0;
            }
            else
            {
                kept = writeNewFile (copy, bytes.data(), bytes.size());
            }

            if (kept)
            {
                pruneDamagedCopies (file, name);
                return true;
            }

            if (errno != EEXIST)
                return false;
        }

        return false;
    }

    /** Reads the store; a file that cannot be read reads as empty. */
    StoreText readStore (const juce::File& file)
    {
        std::string bytes;

        if (file == juce::File() || readWholeFile (file, bytes) != ReadResult::ok)
            return {};

        return StoreText::parse (bytes.data(), bytes.size());
    }

    /** The file that is written: the store itself or, when the store is a symbolic link (a
        user's dotfile, say), the file it points at, so that the link stays. Nothing when a
        link leads nowhere. */
    juce::File fileToWrite (const juce::File& store)
    {
        struct stat info;

        if (::lstat (rawPath (store), &info) != 0 || ! S_ISLNK (info.st_mode))
            return store;

        char* resolved = ::realpath (rawPath (store), nullptr);

        if (resolved == nullptr)
            return {};

        const juce::File target (juce::String::fromUTF8 (resolved));
        std::free (resolved);
        return target;
    }

    /** The result of changing the store with the file re-read under the lock, so that nothing
        another thread or process wrote in between is lost. A damaged file is kept aside before
        it is replaced by the values recovered from it. */
    template <typename Change>
    SettingsStore::WriteResult modifyStore (int lockWaitMilliseconds, Change&& change)
    {
        using Result = SettingsStore::WriteResult;

        const juce::ScopedLock threadLock (storeMutex());

        const auto store = SettingsStore::getStoreFile();

        if (store == juce::File())
            return Result::failed;   // no home to keep it in

        // Another process may create the folder at the same moment: what counts is that it exists.
        const auto folder = store.getParentDirectory();

        if (! folder.createDirectory() && ! folder.isDirectory())
            return Result::failed;

        const ProcessLock processLock (SettingsStore::getLockFile(), lockWaitMilliseconds);

        if (! processLock.isLocked())
            return processLock.wasBusy() ? Result::busy : Result::failed;

        const auto file = fileToWrite (store);

        if (file == juce::File())
            return Result::failed;

        removeStaleTemporaries (file);

        std::string bytes;
        const auto read = readWholeFile (file, bytes);

        if (read == ReadResult::failed)
            return Result::failed;   // a file we cannot read is never replaced

        std::optional<mode_t> mode;
        struct stat info;

        if (read != ReadResult::missing && ::stat (rawPath (file), &info) == 0)
            mode = info.st_mode & 07777;

        const bool tooLarge = read == ReadResult::tooLarge;
        auto text = tooLarge ? StoreText() : StoreText::parse (bytes.data(), bytes.size());
        const bool damaged = tooLarge || text.wasDamaged();

        if (damaged && ! keepDamagedFile (file, bytes, tooLarge))
            return Result::failed;

        if (! change (text) && ! damaged)
            return Result::written;   // nothing to write

        return replaceFile (file, text.toXml(), mode) ? Result::written : Result::failed;
    }

    /** How long the single-value writes wait for the lock. */
    constexpr int singleWriteWaitMilliseconds = 2000;

    bool modified (SettingsStore::WriteResult r) noexcept    { return r == SettingsStore::WriteResult::written; }

    /** The configuration folder: $XDG_CONFIG_HOME, or $HOME/.config, or the .config folder of the
        home that the password database gives; only absolute paths count. */
    juce::File configFolder()
    {
        const auto absolute = [] (const juce::String& path) { return path.startsWithChar ('/'); };

        const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

        if (absolute (configHome))
            return juce::File (configHome);

        auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});

        if (! absolute (home))
        {
            home = {};
            std::vector<char> buffer (16384);
            passwd entry {};
            passwd* found = nullptr;

            if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0
                 && found != nullptr && found->pw_dir != nullptr)
                home = juce::String::fromUTF8 (found->pw_dir);

            if (! absolute (home))
                return {};
        }

        return juce::File (home).getChildFile (".config");
    }
}

juce::File SettingsStore::getStoreFile()
{
    const auto base = configFolder();

    if (base == juce::File())
        return {};

    return base.getChildFile ("Tarn-well").getChildFile ("registry.xml");
}

juce::File SettingsStore::getLockFile()
{
    const auto store = getStoreFile();
    return store == juce::File() ? juce::File() : store.getSiblingFile ("registry.xml.lock");
}

namespace
{
    juce::String valueOf (const StoreText& store, const juce::String& valuePath, const juce::String& defaultText)
    {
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

    /** Runs a store operation; whatever it throws (out of memory) counts as a failure. */
    template <typename Operation, typename Result>
    Result guarded (Operation&& operation, Result onFailure) noexcept
    {
        try
        {
            return operation();
        }
        catch (...)
        {
            return onFailure;
        }
    }
}

juce::String SettingsStore::getValue (const juce::String& valuePath, const juce::String& defaultText)
{
    return guarded ([&] { return valueOf (readStore (getStoreFile()), valuePath, defaultText); }, defaultText);
}

juce::StringArray SettingsStore::getValues (const std::vector<std::pair<juce::String, juce::String>>& pathsAndDefaults)
{
    return guarded ([&]
                    {
                        const auto store = readStore (getStoreFile());
                        juce::StringArray texts;

                        for (auto& [path, defaultText] : pathsAndDefaults)
                            texts.add (valueOf (store, path, defaultText));

                        return texts;
                    },
                    [&]
                    {
                        juce::StringArray texts;

                        for (auto& p : pathsAndDefaults)
                            texts.add (p.second);

                        return texts;
                    }());
}

SettingsStore::WriteResult SettingsStore::setValues (const std::vector<std::pair<juce::String, juce::String>>& pathsAndTexts,
                                                     int lockWaitMilliseconds)
{
    return guarded ([&]
                    {
                        return modifyStore (lockWaitMilliseconds, [&] (StoreText& store)
                        {
                            bool changed = false;

                            for (auto& [path, text] : pathsAndTexts)
                                changed = store.set (normalisePath (path), textPrefix + text) || changed;

                            return changed;
                        });
                    },
                    WriteResult::failed);
}

bool SettingsStore::setValue (const juce::String& valuePath, const juce::String& text)
{
    return modified (setValues ({ { valuePath, text } }, singleWriteWaitMilliseconds));
}

bool SettingsStore::setNumberValue (const juce::String& valuePath, juce::uint32 number)
{
    return modified (guarded ([&]
                              {
                                  return modifyStore (singleWriteWaitMilliseconds, [&] (StoreText& store)
                                      { return store.set (normalisePath (valuePath), numberPrefix + juce::String ((juce::int64) number)); });
                              },
                              WriteResult::failed));
}

bool SettingsStore::setBinaryValue (const juce::String& valuePath, const juce::MemoryBlock& data)
{
    return modified (guarded ([&]
                              {
                                  return modifyStore (singleWriteWaitMilliseconds, [&] (StoreText& store)
                                      { return store.set (normalisePath (valuePath), binaryPrefix + juce::String::toHexString (data.getData(), (int) data.getSize(), 0)); });
                              },
                              WriteResult::failed));
}

bool SettingsStore::deleteValue (const juce::String& valuePath)
{
    return modified (guarded ([&]
                              {
                                  return modifyStore (singleWriteWaitMilliseconds, [&] (StoreText& store)
                                      { return store.remove (normalisePath (valuePath)); });
                              },
                              WriteResult::failed));
}

} // namespace tarn::platform

#endif
