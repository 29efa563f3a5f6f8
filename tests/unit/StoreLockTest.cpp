// The settings store's writers meeting each other: on a network home, many at once, with their
// lock file taken away, through links from two homes; and the limits of what a save writes.
#include <platform/settings/SettingsStore.h>
#include <platform/settings/StoreText.h>
#include <shared/settings/RegistryNumber.h>
#include <support/MessagePump.h>
#include <support/TestAccess.h>
#include <support/TestSupport.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using tarn::platform::SettingsStore;
using tarn::test::ScopedEnvironment;
using Held = tarn::test::HeldStoreLock;

namespace
{
    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST\\";

    struct StoreLock : public ::testing::Test
    {
        tarn::test::ScopedStoreFolder folder;
    };

    /** One setting, "p0", under the tests' key. */
    const tarn::SettingsRegistry& testRegistry()
    {
        static const tarn::SettingsRegistry registry ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST", { { 0, "\\p0", "0.5", 0.5f } });
        return registry;
    }

    /** Waits (at most 10 s) until someone opens the file the watch was set on (or, on a folder,
        creates a file in it). */
    struct OpenWatch
    {
        explicit OpenWatch (const juce::File& f, uint32_t events = IN_OPEN)
            : fd (::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK)),
              watch (fd >= 0 ? ::inotify_add_watch (fd, f.getFullPathName().toRawUTF8(), events) : -1) {}

        ~OpenWatch()                { if (fd >= 0) ::close (fd); }

        /** Whether anything happened so far, without waiting. */
        bool hasSeenAny()
        {
            char events[4096];
            return ::read (fd, events, sizeof (events)) > 0;
        }

        bool isWatching() const     { return watch >= 0; }

        /** How many events came since the last look, without waiting. */
        int count()
        {
            int events = 0;
            alignas (inotify_event) char buffer[4096];

            for (ssize_t n; (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
                for (ssize_t k = 0; k < n; k += (ssize_t) sizeof (inotify_event) + reinterpret_cast<inotify_event*> (buffer + k)->len)
                    ++events;

            return events;
        }

        bool waitForOpen()
        {
            pollfd p { fd, POLLIN, 0 };

            if (::poll (&p, 1, 10000) != 1)
                return false;

            char events[4096];
            return ::read (fd, events, sizeof (events)) > 0;
        }

        int fd, watch;
    };

    /** store_writer processes (see tests/support/StoreWriter.cpp), started with the environment
        in force when each starts. */
    struct Writers
    {
        juce::ChildProcess* start (const juce::StringArray& arguments)
        {
            auto* w = processes.add (new juce::ChildProcess());
            return w->start (arguments) ? w : nullptr;
        }

        /** Whether every one ends (within a minute) with exit code 0. */
        bool allSucceed()
        {
            bool ok = true;

            for (auto* w : processes)
                ok = w->waitForProcessToFinish (60000) && w->getExitCode() == 0 && ok;

            return ok;
        }

        juce::OwnedArray<juce::ChildProcess> processes;
    };

    /** Preloads the stand-in for a network home into the processes started while it lives (a
        build with AddressSanitizer lets it go first). */
    struct NetworkHome
    {
        explicit NetworkHome (bool blindWatches)
            : preload ("LD_PRELOAD", TARN_NETWORK_HOME_SHIM),
              sanitizer ("ASAN_OPTIONS", juce::String (std::getenv ("ASAN_OPTIONS")) + ":verify_asan_link_order=0"),
              blind ("TARN_SHIM_BLIND_WATCHES", blindWatches ? "1" : "")
        {
            if (! blindWatches)
                ::unsetenv ("TARN_SHIM_BLIND_WATCHES");
        }

        ScopedEnvironment preload, sanitizer, blind;
    };

    /** Another program replacing the store's lock file with a new one as fast as it can, while
        it lives (store_writer --replace-lock). */
    struct LockFileReplacer
    {
        LockFileReplacer()
        {
            char said[10] = {};
            started = replacer.start (juce::StringArray { TARN_STORE_WRITER, "--replace-lock" })
                   && replacer.readProcessOutput (said, 9) == 9 && juce::String (said) == "replacing";
        }

        ~LockFileReplacer()
        {
            replacer.kill();
            replacer.waitForProcessToFinish (10000);
        }

        juce::ChildProcess replacer;
        bool started = false;
    };

    double secondsOf (const std::function<void()>& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}

TEST_F (StoreLock, SavesOnANetworkHomeAreStored)
{
    // There flock is a record lock on the whole file: a writer that also took a record lock of
    // its own on the lock file conflicted with itself, and every save gave up after its wait.
    const NetworkHome network (false);
    Writers writers;
    auto* w = writers.start ({ TARN_STORE_WRITER, "--saves", "n", "5", "8", "1500" });
    ASSERT_NE (w, nullptr);

    const auto said = w->readAllProcessOutput();
    EXPECT_TRUE (writers.allSucceed()) << said;

    for (int s = 0; s < 5; ++s)
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ (SettingsStore::getValue (key + "n" + juce::String (s) + "_" + juce::String (v), "lost"), juce::String (v));
}

TEST_F (StoreLock, SixtyFourClosesAtOnceLoseNoSave)
{
    // Sixty-four instances closing at the same moment, each saving eight values and waiting at
    // most what the last instance waits: in a local home, and in a network home where nothing
    // tells a waiter that the lock was let go (only its own pauses bring it back).
    struct Case { const char* name; bool network; };

    for (auto c : { Case { "local", false }, Case { "network", true } })
    {
        SCOPED_TRACE (c.name);
        const auto home = folder.folder().getChildFile (c.name);   // a fresh store, folders and all
        const ScopedEnvironment config ("XDG_CONFIG_HOME", home.getFullPathName());
        std::optional<NetworkHome> network;

        if (c.network)
            network.emplace (true);

        // They wait at a gate (a shared lock on a file of ours) until all are ready.
        const auto gate = folder.folder().getChildFile (juce::String ("gate-") + c.name);
        ASSERT_TRUE (gate.replaceWithText ("gate"));
        const int gateFd = ::open (gate.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ (::flock (gateFd, LOCK_EX), 0);

        Writers writers;

        for (int i = 0; i < 64; ++i)
        {
            auto* w = writers.start ({ TARN_STORE_WRITER, "--saves", "c" + juce::String (i) + "_", "1", "8", "1500",
                                       gate.getFullPathName() });
            ASSERT_NE (w, nullptr);
            char ready[7] = {};
            ASSERT_EQ (w->readProcessOutput (ready, 6), 6);
            ASSERT_STREQ (ready, "ready\n");
        }

        ::close (gateFd);
        EXPECT_TRUE (writers.allSucceed());

        for (int i = 0; i < 64; ++i)
            for (int v = 0; v < 8; ++v)
                EXPECT_EQ (SettingsStore::getValue (key + "c" + juce::String (i) + "_0_" + juce::String (v), "lost"), juce::String (v))
                    << "writer " << i;
    }
}

TEST_F (StoreLock, AWaitingThreadWhoseLockFileWasReplacedTakesTheNewOne)
{
    // A writer waits for the lock file another holds; someone removes the file and a later
    // writer creates a new one and takes it. When the first holder lets go, the waiter must not
    // write: it holds a lock nobody else can find, while the later writer writes.
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    const auto lockFile = SettingsStore::getLockFile();

    Held first (lockFile);
    ASSERT_TRUE (first.isHeld());
    OpenWatch openedFirst (lockFile);
    ASSERT_TRUE (openedFirst.isWatching());

    std::atomic<bool> done { false };
    SettingsStore::WriteResult result = SettingsStore::WriteResult::failed;
    std::thread waiter ([&]
    {
        result = SettingsStore::setValues ({ { key + "w", "1" } }, 30000);
        done = true;
    });

    ASSERT_TRUE (openedFirst.waitForOpen());   // the waiter has the first file open

    ASSERT_EQ (::unlink (lockFile.getFullPathName().toRawUTF8()), 0);
    Held later (lockFile);
    ASSERT_TRUE (later.isHeld());
    OpenWatch openedLater (lockFile), created (lockFile.getParentDirectory(), IN_CREATE);
    ASSERT_TRUE (openedLater.isWatching());

    first.release();
    EXPECT_TRUE (openedLater.waitForOpen());   // the waiter went on to the new file
    EXPECT_FALSE (created.hasSeenAny());       // without writing anything under the old one
    EXPECT_FALSE (done.load());
    EXPECT_EQ (SettingsStore::getValue (key + "w", "absent"), "absent");

    later.release();
    waiter.join();
    EXPECT_EQ (result, SettingsStore::WriteResult::written);
    EXPECT_EQ (SettingsStore::getValue (key + "w", "lost"), "1");
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "1");
}

namespace
{
    int replacements = 0;

    /** Just before the writer renames its file: the lock file is removed and made anew, and
        another writer, holding the new one, stores a value of its own. */
    void anotherWriterTakesANewLockFile()
    {
        if (replacements++ > 0)
            return;

        const auto lockFile = SettingsStore::getLockFile();
        ::unlink (lockFile.getFullPathName().toRawUTF8());
        lockFile.create();

        const auto store = SettingsStore::getStoreFile();
        juce::MemoryBlock bytes;
        store.loadFileAsData (bytes);
        auto text = tarn::platform::StoreText::parse (static_cast<const char*> (bytes.getData()), bytes.getSize());
        text.set (key + "other", "sz:2");
        store.replaceWithText (text.toXml());
    }
}

TEST_F (StoreLock, AWriterWhoseLockFileWasReplacedBeforeItRenamedStartsOver)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));

    replacements = 0;
    tarn::platform::SettingsStoreTestAccess::setBeforeReplacing (anotherWriterTakesANewLockFile);
    const auto result = SettingsStore::setValues ({ { key + "mine", "1" } }, 2000);
    tarn::platform::SettingsStoreTestAccess::setBeforeReplacing (nullptr);

    EXPECT_EQ (result, SettingsStore::WriteResult::written);
    EXPECT_EQ (replacements, 2);   // it wrote its file a second time, under the new lock
    EXPECT_EQ (SettingsStore::getValue (key + "other", "lost"), "2");
    EXPECT_EQ (SettingsStore::getValue (key + "mine", "lost"), "1");
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "1");
}

namespace
{
    /** Just before the writer renames its file, every time: the lock file is replaced, 5 ms
        into a slow writing (up to 50 times, so that a writer that never gives up ends the test
        all the same). */
    void theLockFileIsReplacedEveryTime()
    {
        if (++replacements > 50)
            return;

        juce::Thread::sleep (5);
        const auto lockFile = SettingsStore::getLockFile();
        ::unlink (lockFile.getFullPathName().toRawUTF8());
        lockFile.create();
    }
}

TEST_F (StoreLock, AWriterWhoseLockFileIsReplacedEveryTimeGivesUpAtItsDeadline)
{
    // It started over up to 100 times, each time writing the whole store again, and then lost
    // the save; one that may not wait now writes once and is told the store is busy (its save
    // stays pending), and one that waits starts over only until its deadline.
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    tarn::platform::SettingsStoreTestAccess::setBeforeReplacing (theLockFileIsReplacedEveryTime);

    replacements = 0;
    EXPECT_EQ (SettingsStore::setValues ({ { key + "mine", "1" } }, 0), SettingsStore::WriteResult::busy);
    EXPECT_EQ (replacements, 1);

    replacements = 0;
    EXPECT_EQ (SettingsStore::setValues ({ { key + "mine", "1" } }, 100), SettingsStore::WriteResult::busy);
    EXPECT_GE (replacements, 1);

    tarn::platform::SettingsStoreTestAccess::setBeforeReplacing (nullptr);
    EXPECT_EQ (SettingsStore::getValue (key + "mine", "absent"), "absent");
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "1");
}

TEST_F (StoreLock, ADamagedFileIsSetAsideOnlyByTheWritingThatReplacesIt)
{
    // Every writing that got past the lock set the damaged file aside, whether it replaced it or
    // not: a few tries while the lock file was being replaced pushed every older copy out with
    // copies of one file, and a file too large to read was renamed aside, leaving no store at
    // all until a writing landed.
    const auto store = folder.storeFile();
    const auto folderOfStore = store.getParentDirectory();
    const auto damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\""
                       + (key + "a").toStdString() + "\" val=\"sz:1\"/>\n</PROPERTIES>\n\xe9\n";
    const auto hugeSize = (juce::int64) 100 * 1024 * 1024 * 1024;

    struct Case { const char* what; bool huge; };

    for (auto c : { Case { "damaged text", false }, Case { "a file too large to read", true } })
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folderOfStore.deleteRecursively() && folderOfStore.createDirectory());

        juce::StringArray older;

        for (int i = 1; i <= 4; ++i)
        {
            const auto copy = folderOfStore.getChildFile ("registry.xml.corrupt-20260101-00000" + juce::String (i) + "-000");
            ASSERT_TRUE (copy.replaceWithText ("older copy " + juce::String (i)));
            ASSERT_TRUE (copy.setLastModificationTime (juce::Time (2026, 0, 1, 0, 0, i, 0, false)));
            older.add (copy.getFileName());
        }

        if (c.huge)
        {
            const int fd = ::open (store.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE (fd, 0);
            ASSERT_EQ (::ftruncate (fd, (off_t) hugeSize), 0);
            ::close (fd);
        }
        else
        {
            ASSERT_TRUE (store.replaceWithData (damaged.data(), damaged.size()));
        }

        const auto copies = [&folderOfStore]
        {
            juce::StringArray names;

            for (auto& f : folderOfStore.findChildFiles (juce::File::findFiles, false, "registry.xml.corrupt-*"))
                names.add (f.getFileName());

            names.sort (false);
            return names;
        };

        // Tries that do not land, waiting or not: the store stays, and no copy is made.
        tarn::platform::SettingsStoreTestAccess::setBeforeReplacing (theLockFileIsReplacedEveryTime);

        for (int wait : { 0, 0, 0, 50 })
        {
            replacements = 0;
            EXPECT_EQ (SettingsStore::setValues ({ { key + "mine", "1" } }, wait), SettingsStore::WriteResult::busy);
            EXPECT_GE (replacements, 1);   // each got as far as its rename
        }

        tarn::platform::SettingsStoreTestAccess::setBeforeReplacing (nullptr);
        EXPECT_EQ (copies(), older);
        EXPECT_EQ (store.getSize(), c.huge ? hugeSize : (juce::int64) damaged.size());

        // The writing that lands sets it aside, once, beside the older copies.
        ASSERT_EQ (SettingsStore::setValues ({ { key + "mine", "1" } }, 0), SettingsStore::WriteResult::written);
        ASSERT_TRUE (SettingsStore::setValue (key + "more", "2"));
        auto kept = copies();
        ASSERT_EQ (kept.size(), 5);

        for (auto& name : older)
            EXPECT_TRUE (kept.contains (name)) << name;

        for (auto& name : older)
            kept.removeString (name);

        ASSERT_EQ (kept.size(), 1);
        const auto copy = folderOfStore.getChildFile (kept[0]);

        if (c.huge)
            EXPECT_EQ (copy.getSize(), hugeSize);
        else
        {
            juce::MemoryBlock bytes;
            EXPECT_TRUE (copy.loadFileAsData (bytes));
            EXPECT_EQ (bytes, juce::MemoryBlock (damaged.data(), damaged.size()));
        }

        EXPECT_EQ (SettingsStore::getValue (key + "mine", "lost"), "1");
        EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), c.huge ? "lost" : "1");
    }
}

TEST_F (StoreLock, AProgramReplacingTheLockFileKeepsNoSavePastItsWaitAndOneWriting)
{
    // Each start over re-read and rewrote the whole store, up to 100 times: with a large store
    // a close took minutes and then lost its save, and a save that may not wait dropped it
    // instead of keeping it pending. The times are measured against the same save without the
    // replacer, never as absolute times.
    std::string body;

    for (int i = 0; body.size() < (size_t) 8 * 1024 * 1024; ++i)
        body += "  <VALUE name=\"" + (key + "filler").toStdString() + std::to_string (i) + "\" val=\"sz:" + std::string (40, 'x') + "\"/>\n";

    const auto store = folder.storeFile();
    ASSERT_TRUE (store.getParentDirectory().createDirectory());
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + body + "</PROPERTIES>\n";
    ASSERT_TRUE (store.replaceWithData (text.data(), text.size()));

    // One save of the store alone (the fastest of three, each changing the value).
    double plain = 1e9;

    for (int i = 0; i < 3; ++i)
        plain = std::min (plain, secondsOf ([&] { ASSERT_EQ (SettingsStore::setValues ({ { key + "a", juce::String (i) } }, 0),
                                                             SettingsStore::WriteResult::written); }));

    const auto& registry = testRegistry();

    {
        const LockFileReplacer replacer;
        ASSERT_TRUE (replacer.started);
        constexpr int waitMilliseconds = 300;

        // A save that may not wait: at most one writing of the store, then busy.
        auto result = SettingsStore::WriteResult::written;
        const auto atOnce = secondsOf ([&] { result = SettingsStore::setValues ({ { key + "a", "never" } }, 0); });
        EXPECT_EQ (result, SettingsStore::WriteResult::busy);
        EXPECT_LT (atOnce, 3.0 * plain) << atOnce << " s against " << plain << " s for the store alone";

        // A save that waits: at most its wait and one writing, then busy.
        const auto waited = secondsOf ([&] { result = SettingsStore::setValues ({ { key + "a", "waited" } }, waitMilliseconds); });
        EXPECT_EQ (result, SettingsStore::WriteResult::busy);
        EXPECT_LT (waited - waitMilliseconds * 0.001, 3.0 * plain) << waited << " s against " << plain << " s for the store alone";

        // A close that may not wait keeps its save pending.
        EXPECT_FALSE (registry.save ({ { 0, 0.25f } }, tarn::SettingsRegistry::SaveWait::never));
        EXPECT_TRUE (tarn::isSettingsSavePending());
    }

    // Once the lock file stays, the pending save is stored.
    tarn::retryPendingSettingsSave();
    EXPECT_FALSE (tarn::isSettingsSavePending());
    EXPECT_EQ (SettingsStore::getValue (key + "p0", "lost"), "0.25");
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "2");
    EXPECT_EQ (SettingsStore::getValue (key + "filler0", "lost"), juce::String (std::string (40, 'x')));
}

TEST_F (StoreLock, StoresLinkedFromTwoHomesShareOneLock)
{
    // Two config folders whose registry.xml both link to one dotfile: the lock belongs beside
    // the file written, or each home's writers lock apart and overwrite each other.
    const auto dotfiles = folder.folder().getChildFile ("dotfiles");
    ASSERT_TRUE (dotfiles.createDirectory());
    const auto target = dotfiles.getChildFile ("tarn.xml");
    ASSERT_TRUE (target.replaceWithText (""));

    const juce::File homes[] = { folder.folder().getChildFile ("one"), folder.folder().getChildFile ("two") };
    Writers writers;

    for (auto& home : homes)
    {
        const auto store = home.getChildFile ("Tarn-well/registry.xml");
        ASSERT_TRUE (store.getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), store.getFullPathName().toRawUTF8()), 0);

        const ScopedEnvironment config ("XDG_CONFIG_HOME", home.getFullPathName());
        EXPECT_EQ (SettingsStore::getLockFile(), dotfiles.getChildFile ("tarn.xml.lock"));

        for (int i = 0; i < 4; ++i)
            ASSERT_NE (writers.start ({ TARN_STORE_WRITER, home.getFileName() + juce::String (i) + "_", "40" }), nullptr);
    }

    EXPECT_TRUE (writers.allSucceed());
    const ScopedEnvironment config ("XDG_CONFIG_HOME", homes[0].getFullPathName());

    for (auto& home : homes)
        for (int i = 0; i < 4; ++i)
            for (int v = 0; v < 40; ++v)
                EXPECT_EQ (SettingsStore::getValue (key + home.getFileName() + juce::String (i) + "_" + juce::String (v), "lost"),
                           juce::String (v)) << home.getFileName() << i << "_" << v;
}

TEST_F (StoreLock, TheMessageThreadNeverWaitsForAnotherThreadsSave)
{
    // Another thread of this process waits for the lock that another program holds: a save on
    // the message thread must not wait behind it, but stay pending.
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    Held other (SettingsStore::getLockFile());
    ASSERT_TRUE (other.isHeld());
    OpenWatch opened (SettingsStore::getLockFile());

    std::atomic<bool> done { false };
    std::thread closing ([&]
    {
        SettingsStore::setValues ({ { key + "b", "1" } }, 30000);
        done = true;
    });

    ASSERT_TRUE (opened.waitForOpen());   // the other thread is waiting for the lock
    const auto& registry = testRegistry();
    EXPECT_FALSE (registry.save ({ { 0, 0.25f } }, tarn::SettingsRegistry::SaveWait::never));
    EXPECT_FALSE (done.load());
    EXPECT_TRUE (tarn::isSettingsSavePending());

    other.release();
    closing.join();
    tarn::retryPendingSettingsSave();
    EXPECT_FALSE (tarn::isSettingsSavePending());
    EXPECT_EQ (SettingsStore::getValue (key + "p0", "lost"), "0.25");
}

TEST_F (StoreLock, APendingSaveIsRetriedOnTheTimerThreadsTickWithNoEditorOpen)
{
    // The save of a back face left while another program held the lock: with no editor open it
    // waited for the instance to close. The store's own timer stores it once the lock is free.
    const juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    const auto& registry = testRegistry();

    {
        Held other (SettingsStore::getLockFile());
        ASSERT_TRUE (other.isHeld());
        EXPECT_FALSE (registry.save ({ { 0, 0.25f } }, tarn::SettingsRegistry::SaveWait::never));
        EXPECT_TRUE (tarn::isSettingsSavePending());
    }

    // Only the message loop runs now: no editor, no other save.
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;

    while (tarn::isSettingsSavePending() && juce::Time::getMillisecondCounter() < giveUp)
    {
        tarn::test::deliverPostedMessages();
        juce::Thread::sleep (5);
    }

    EXPECT_FALSE (tarn::isSettingsSavePending());
    EXPECT_EQ (SettingsStore::getValue (key + "p0", "lost"), "0.25");
}

TEST_F (StoreLock, APendingSavesTimerTriesLessOftenWhileItsTriesFail)
{
    // Each try reads and writes the whole store on the message thread. It came every 100 ms,
    // back to back with a store that takes longer than that to write, while another program
    // kept the save from landing. Now each try that fails doubles the pause before the next.
    const juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    const auto& registry = testRegistry();

    Held other (SettingsStore::getLockFile());
    ASSERT_TRUE (other.isHeld());
    EXPECT_FALSE (registry.save ({ { 0, 0.25f } }, tarn::SettingsRegistry::SaveWait::never));

    // Every try opens the lock file: 100, 200, 400 and 800 ms apart, four in the first 1.5 s
    // (fourteen at a steady 100 ms).
    OpenWatch opens (SettingsStore::getLockFile());
    ASSERT_TRUE (opens.isWatching());
    int tries = 0;

    for (const auto end = juce::Time::getMillisecondCounter() + 1500; juce::Time::getMillisecondCounter() < end;)
    {
        tarn::test::deliverPostedMessages();
        juce::Thread::sleep (5);
        tries += opens.count();
    }

    EXPECT_GE (tries, 2);
    EXPECT_LE (tries, 6);
    EXPECT_TRUE (tarn::isSettingsSavePending());
}

//==============================================================================
TEST_F (StoreLock, ASaveThatWouldGrowPastTheLargestStoreReadIsRefused)
{
    // A compact store just under the limit: written out again with one more large value it
    // would pass it, and the next read would take it for damaged and lose every value.
    const auto store = folder.storeFile();
    ASSERT_TRUE (store.getParentDirectory().createDirectory());
    const std::string big ((size_t) 64 * 1024 * 1024 - 2000, 'x');
    const auto compact = "<PROPERTIES><VALUE name=\"" + (key + "big").toStdString() + "\" val=\"sz:" + big
                       + "\"/><VALUE name=\"" + (key + "ref").toStdString() + "\" val=\"sz:0.25\"/></PROPERTIES>";
    ASSERT_LT (compact.size(), (size_t) 64 * 1024 * 1024);
    ASSERT_TRUE (store.replaceWithData (compact.data(), compact.size()));

    EXPECT_EQ (SettingsStore::setValues ({ { key + "more", juce::String::repeatedString ("y", 4096) } }, 2000),
               SettingsStore::WriteResult::tooLarge);

    juce::MemoryBlock after;
    ASSERT_TRUE (store.loadFileAsData (after));
    EXPECT_TRUE (after == juce::MemoryBlock (compact.data(), compact.size()));
    EXPECT_EQ (SettingsStore::getValue (key + "ref", "absent"), "0.25");

    // A value that keeps it within the limit is stored.
    EXPECT_EQ (SettingsStore::setValues ({ { key + "ref", "0.5" } }, 2000), SettingsStore::WriteResult::written);
    EXPECT_EQ (SettingsStore::getValue (key + "ref", "absent"), "0.5");
    EXPECT_LE (store.getSize(), (juce::int64) 64 * 1024 * 1024);
}

TEST (StoreHome, TheAccountsLineIsReadWhateverItsLength)
{
    // A buffer too small for the account's line failed for every account after such a line.
    const auto home = tarn::platform::homeOfThisUser (16384);
    ASSERT_TRUE (home.startsWithChar ('/'));

    for (size_t first : { (size_t) 1, (size_t) 7, (size_t) 64 })
        EXPECT_EQ (tarn::platform::homeOfThisUser (first), home) << first;
}
