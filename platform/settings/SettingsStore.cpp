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
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined (__GLIBC__)
 #include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <optional>
#include <cstdlib>
#include <random>
#include <thread>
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

    using Clock = std::chrono::steady_clock;

    /** Sleeps for the length of the pause, or until the deadline if that comes first. */
    void pauseBefore (Clock::time_point deadline, Clock::duration length)
    {
        std::this_thread::sleep_for (std::min<Clock::duration> (length, deadline - Clock::now()));
    }

    /** Serialises this process's writers (the file lock serialises processes). A writer that may
        not wait (the message thread's) only tries it; the others try again every millisecond
        until their deadline, as they do for the file lock. */
    class ThreadLock
    {
    public:
        explicit ThreadLock (Clock::time_point deadline)
        {
            while (! (locked = mutex().try_lock()) && Clock::now() < deadline)
                pauseBefore (deadline, std::chrono::milliseconds (1));
        }

        ~ThreadLock()                          { if (locked) mutex().unlock(); }
        bool isLocked() const noexcept         { return locked; }

    private:
        static std::mutex& mutex()
        {
            static std::mutex m;
            return m;
        }

        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (ThreadLock)
    };

    /** What the tests run just before a writer renames its new file into place. */
    void (*beforeReplacing)() = nullptr;

    /** Gives the heap back to the system after a large store was read: its many small values
        leave free memory spread over the heap that the allocator would otherwise keep. */
    struct HeapGiveBack
    {
        HeapGiveBack() = default;
        ~HeapGiveBack()
        {
           #if defined (__GLIBC__)
            if (bytesRead > largeReadBytes)
                ::malloc_trim (0);
           #endif
        }

        static constexpr size_t largeReadBytes = 1024 * 1024;
        size_t bytesRead = 0;

        JUCE_DECLARE_NON_COPYABLE (HeapGiveBack)
    };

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

    /** Writes the text to a new temporary file beside the file, with the old file's mode; its
        name, or nothing when it could not be written. */
    std::optional<juce::File> writeTemporary (const juce::File& file, const juce::String& text, std::optional<mode_t> mode)
    {
        const auto temporary = file.getSiblingFile (file.getFileName() + ".new-" + juce::String ((int) ::getpid()) + "-"
                                                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        if (! writeNewFile (temporary, text.toRawUTF8(), text.getNumBytesAsUTF8(), mode))
            return std::nullopt;

        return temporary;
    }

    /** Creates the folder and those above it; another process may be creating them at the same
        moment, which is no failure. */
    bool makeFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        const auto parent = folder.getParentDirectory();

        if (parent != folder && ! makeFolder (parent))
            return false;

        return ::mkdir (rawPath (folder), 0777) == 0 || (errno == EEXIST && folder.isDirectory());
    }

    //==============================================================================
    /** The lock that lets one writer at a time change the store: a flock on the lock file beside
        the file written, the only lock ever taken on that file. Linux's NFS and SMB clients carry
        a flock out as a record lock on the whole file, so any second lock on it, of either
        kind, would conflict with our own there.

        A writer that finds it held tries again after a short random pause of a few
        milliseconds, which serves as well on a network file system, where nothing would tell
        it of another machine's close. (Waking every waiter at each close, through inotify,
        served 64 writers worse: they all met at the lock at once.) Every error counts: a store
        that cannot be locked is not written. */
    class StoreLock
    {
    public:
        enum class State { locked, busy, failed };

        StoreLock (const juce::File& lockFile, Clock::time_point deadline)
            : path (lockFile.getFullPathName()),
              d (::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666))
        {
            while (d.fd >= 0)
            {
                if (::flock (d.fd, LOCK_EX | LOCK_NB) == 0)
                {
                    state = State::locked;
                    return;
                }

                if (errno == EINTR)
                    continue;

                if (errno != EWOULDBLOCK)
                    return;

                if (Clock::now() >= deadline)
                {
                    state = State::busy;
                    return;
                }

                pauseBefore (deadline, randomPause());
            }
        }

        State getState() const noexcept     { return state; }

        /** Whether the lock file at the path is still the one we hold: a file removed or replaced
            while we waited for it or worked under it locks nothing (another writer may hold the
            new one). */
        bool isStillTheLockFile() const noexcept
        {
            struct stat held, atPath;

            return ::fstat (d.fd, &held) == 0 && ::lstat (path.toRawUTF8(), &atPath) == 0
                && held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino;
        }

    private:
        /** 1 to 5 ms, different in every writer, so that waiters do not keep meeting. */
        static Clock::duration randomPause()
        {
            thread_local std::minstd_rand random ((unsigned) std::random_device{}() ^ (unsigned) ::getpid());
            return std::chrono::microseconds (1000 + (int) (random() % 4000));
        }

        juce::String path;
        Descriptor d;
        State state = State::failed;

        JUCE_DECLARE_NON_COPYABLE (StoreLock)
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
        renamed. Gives the copy's name, or nothing when it could not be kept. */
    juce::String keepDamagedFile (const juce::File& file, const std::string& bytes, bool renameInstead)
    {
        const auto stamp = damagedCopyStamp();

        if (stamp.isEmpty())
            return {};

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
                return name;

            if (errno != EEXIST)
                return {};
        }

        return {};
    }

    /** Reads the store; a file that cannot be read reads as empty. */
    StoreText readStore (const juce::File& file, HeapGiveBack& giveBack)
    {
        std::string bytes;

        if (file == juce::File() || readWholeFile (file, bytes) != ReadResult::ok)
            return {};

        giveBack.bytesRead = bytes.size();
        return StoreText::parse (bytes.data(), bytes.size());
    }

    /** The file that is written: the store itself or, when the store is a symbolic link (a
        user's dotfile, say), the file it points at, so that the link stays. Nothing when a
        link leads nowhere, or when what would be written is anything but a regular file (or
        nothing yet): a store linked to a device or a folder is never written, and nothing is
        created beside it (its lock file would be). */
    juce::File fileToWrite (const juce::File& store)
    {
        struct stat info;

        if (::lstat (rawPath (store), &info) != 0)
            return errno == ENOENT ? store : juce::File();   // nothing yet: the first save creates it

        if (! S_ISLNK (info.st_mode))
            return S_ISREG (info.st_mode) ? store : juce::File();

        char* resolved = ::realpath (rawPath (store), nullptr);

        if (resolved == nullptr)
            return {};

        const juce::File target (juce::String::fromUTF8 (resolved));
        std::free (resolved);

        if (::stat (rawPath (target), &info) != 0 || ! S_ISREG (info.st_mode))
            return {};

        return target;
    }

    /** The lock file of the file written, beside it: every store linked to one file shares it. */
    juce::File lockFileOf (const juce::File& written)
    {
        return written.getSiblingFile (written.getFileName() + ".lock");
    }

    /** The result of changing the store with the file re-read under the lock, so that nothing
        another thread or process wrote in between is lost. A damaged file is kept aside by the
        writing that replaces it with the values recovered from it. A writer whose lock file was
        taken away or whose link was pointed elsewhere while it worked starts over, until its
        deadline: after that the store counts as busy, so that a save never takes longer than
        its wait and one writing of the store (each start re-reads and rewrites the whole store). */
    template <typename Change>
    SettingsStore::WriteResult modifyStore (int lockWaitMilliseconds, Change&& change)
    {
        using Result = SettingsStore::WriteResult;

        const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, lockWaitMilliseconds));
        const ThreadLock threadLock (deadline);

        if (! threadLock.isLocked())
            return Result::busy;

        const auto store = SettingsStore::getStoreFile();

        if (store == juce::File())
            return Result::failed;   // no home to keep it in

        HeapGiveBack giveBack;

        for (bool restart = false;; restart = true)
        {
            // Each start reads and writes the whole store again: none begins past the deadline.
            if (restart && Clock::now() >= deadline)
                return Result::busy;

            const auto file = fileToWrite (store);

            if (file == juce::File() || ! makeFolder (file.getParentDirectory()))
                return Result::failed;

            const StoreLock lock (lockFileOf (file), deadline);

            if (lock.getState() != StoreLock::State::locked)
                return lock.getState() == StoreLock::State::busy ? Result::busy : Result::failed;

            // A lock file replaced while we waited, or a link pointed elsewhere: lock anew.
            if (! lock.isStillTheLockFile() || fileToWrite (store) != file)
                continue;

            removeStaleTemporaries (file);

            std::string bytes;
            const auto read = readWholeFile (file, bytes);

            if (read == ReadResult::failed)
                return Result::failed;   // a file we cannot read is never replaced

            giveBack.bytesRead = juce::jmax (giveBack.bytesRead, bytes.size());
            std::optional<mode_t> mode;
            struct stat info;

            if (read != ReadResult::missing && ::stat (rawPath (file), &info) == 0)
                mode = info.st_mode & 07777;

            const bool tooLarge = read == ReadResult::tooLarge;
            auto text = tooLarge ? StoreText() : StoreText::parse (bytes.data(), bytes.size());
            const bool damaged = tooLarge || text.wasDamaged();

            if (! change (text) && ! damaged)
                return Result::written;   // nothing to write

            const auto xml = text.toXml();
            text = {};

            // What the store would refuse to read is never written: the old file stays.
            if ((juce::int64) xml.getNumBytesAsUTF8() > largestStoreBytes)
                return Result::tooLarge;

            const auto temporary = writeTemporary (file, xml, mode);

            if (! temporary)
                return Result::failed;

            if (beforeReplacing != nullptr)
                beforeReplacing();

            if (! lock.isStillTheLockFile())
            {
                // Someone removed or replaced the lock file: another writer may hold the new
                // one and be writing now. Start over under that one, while there is time.
                ::unlink (rawPath (*temporary));
                continue;
            }

            // A damaged file is set aside by the writing that replaces it, and by no other: one
            // that does not land leaves no copy, so copies of one file never push out older ones.
            const auto keptAs = damaged ? keepDamagedFile (file, bytes, tooLarge) : juce::String();
            bytes = {};

            if (damaged && keptAs.isEmpty())
            {
                ::unlink (rawPath (*temporary));
                return Result::failed;
            }

            if (::rename (rawPath (*temporary), rawPath (file)) != 0)
            {
                ::unlink (rawPath (*temporary));

                if (keptAs.isNotEmpty())
                {
                    const auto copy = file.getSiblingFile (keptAs);

                    if (tooLarge)
                        ::rename (rawPath (copy), rawPath (file));   // back where it was
                    else
                        ::unlink (rawPath (copy));
                }

                return Result::failed;
            }

            if (keptAs.isNotEmpty())
                pruneDamagedCopies (file, keptAs);

            return Result::written;
        }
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
            home = homeOfThisUser (16384);

            if (! absolute (home))
                return {};
        }

        return juce::File (home).getChildFile (".config");
    }
}

juce::String homeOfThisUser (size_t firstBufferBytes)
{
    // A buffer too small for the account's line (a long comment field, say) is no failure: a
    // larger one is tried, up to a size no account line reaches.
    constexpr size_t largestBuffer = (size_t) 16 * 1024 * 1024;

    for (auto size = juce::jmax ((size_t) 1, firstBufferBytes); size <= largestBuffer; size *= 2)
    {
        std::vector<char> buffer (size);
        passwd entry {};
        passwd* found = nullptr;
        const auto error = ::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found);

        if (error == ERANGE)
            continue;

        if (error != 0 || found == nullptr || found->pw_dir == nullptr)
            return {};

        return juce::String::fromUTF8 (found->pw_dir);
    }

    return {};
}

void SettingsStore::setBeforeReplacing (void (*function)())
{
    beforeReplacing = function;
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

    if (store == juce::File())
        return {};

    const auto written = fileToWrite (store);
    return written == juce::File() ? juce::File() : lockFileOf (written);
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
    return guarded ([&]
                    {
                        HeapGiveBack giveBack;
                        return valueOf (readStore (getStoreFile(), giveBack), valuePath, defaultText);
                    },
                    defaultText);
}

juce::StringArray SettingsStore::getValues (const std::vector<std::pair<juce::String, juce::String>>& pathsAndDefaults)
{
    return guarded ([&]
                    {
                        HeapGiveBack giveBack;   // after the store's values are freed
                        const auto store = readStore (getStoreFile(), giveBack);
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
