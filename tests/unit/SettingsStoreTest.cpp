#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

#include <thread>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using tarn::platform::SettingsStore;

namespace
{
    const juce::String key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST\\";

    struct Store : public ::testing::Test
    {
        tarn::test::ScopedStoreFolder folder;
    };
}

TEST_F (Store, AbsentValuesGiveTheDefault)
{
    EXPECT_EQ (SettingsStore::getValue (key + "missing", "0.5"), "0.5");
    EXPECT_FALSE (folder.storeFile().exists());   // reading creates nothing
}

TEST_F (Store, TextNumberAndOtherValues)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "text", "0.222000003"));
    ASSERT_TRUE (SettingsStore::setNumberValue (key + "number", 42));
    ASSERT_TRUE (SettingsStore::setNumberValue (key + "large", 0xffffffffu));
    ASSERT_TRUE (SettingsStore::setBinaryValue (key + "binary", juce::MemoryBlock ("\x01\x02\x03", 3)));

    EXPECT_EQ (SettingsStore::getValue (key + "text", "d"), "0.222000003");
    EXPECT_EQ (SettingsStore::getValue (key + "number", "d"), "42");
    EXPECT_EQ (SettingsStore::getValue (key + "large", "d"), "-1");   // a DWORD reads back as a signed decimal
    EXPECT_EQ (SettingsStore::getValue (key + "binary", "d"), "d");

    // Value names ignore case, as in the registry; a text value replaces a number value.
    EXPECT_EQ (SettingsStore::getValue (key + "TEXT", "d"), "0.222000003");
    ASSERT_TRUE (SettingsStore::setValue (key + "number", "7"));
    EXPECT_EQ (SettingsStore::getValue (key + "number", "d"), "7");

    // The file is human-readable.
    EXPECT_TRUE (folder.storeFile().loadFileAsString().contains ("sz:0.222000003"));

    ASSERT_TRUE (SettingsStore::deleteValue (key + "text"));
    EXPECT_EQ (SettingsStore::getValue (key + "text", "gone"), "gone");
    EXPECT_EQ (SettingsStore::getValue (key + "number", "d"), "7");
}

TEST_F (Store, EmptyTextIsAValue)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "empty", ""));
    EXPECT_EQ (SettingsStore::getValue (key + "empty", "default"), "");
}

namespace
{
    /** The values a user has: eight VU settings, two PPM settings and the manual path. */
    std::vector<std::pair<juce::String, juce::String>> usersValues()
    {
        std::vector<std::pair<juce::String, juce::String>> values;
        const juce::String vu = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\";
        const juce::String ppm = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\";

        for (auto* name : { "vuType", "vuM", "vuReference", "vuIntegration", "vuBacklit", "vuHold", "vuOver", "vuOverRef" })
            values.emplace_back (vu + name, "0.25");

        values.emplace_back (ppm + "orvelReference", "0.75");
        values.emplace_back (ppm + "orvelHold", "0.125");
        values.emplace_back ("HKEY_CURRENT_USER\\Software\\Tarn-well\\QUILLBANK\\manualpath", "/home/user/manual.pdf");
        return values;
    }

    juce::Array<juce::File> keptAside (const juce::File& store)
    {
        auto files = store.getParentDirectory().findChildFiles (juce::File::findFiles, false, "registry.xml.corrupt-*");
        files.sort();
        return files;
    }

    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    void writeBytes (const juce::File& f, const std::string& bytes)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithData (bytes.data(), bytes.size());
    }
}

TEST_F (Store, DamagedFileKeepsEveryReadableValue)
{
    const auto values = usersValues();

    for (auto& [name, value] : values)
        ASSERT_TRUE (SettingsStore::setValue (name, value));

    const auto good = folder.storeFile().loadFileAsString().toStdString();
    const auto manual = values.back().first;
    const auto at = [&good] (const char* text) { const auto k = good.find (text); EXPECT_NE (k, std::string::npos) << text; return k; };
    auto replaced = [&good] (size_t k, size_t n, const std::string& with) { auto d = good; return d.replace (k, n, with); };

    struct Case { std::string damaged; const char* what; juce::String manualPath; int valuesLost; };

    const Case cases[] =
    {
        // A hand-edited path in Latin-1, or with an entity XML does not have.
        { replaced (at ("manual.pdf"), 6, "m\xe9nual"), "Latin-1 byte", juce::CharPointer_UTF8 ("/home/user/m\xef\xbf\xbdnual.pdf"), 0 },
        { replaced (at ("manual.pdf"), 6, "&nbsp;"), "unknown entity", "/home/user/&nbsp;.pdf", 0 },
        { replaced (at ("manual.pdf"), 6, std::string ("a\0b", 3)), "zero byte", juce::CharPointer_UTF8 ("/home/user/a\xef\xbf\xbd" "b.pdf"), 0 },
        // Text the framework's parser cannot take.
        { replaced (at ("<PROPERTIES>") + 12, 0, "<?x?>text"), "instruction before text", "/home/user/manual.pdf", 0 },
        { replaced (at ("<PROPERTIES>") + 12, 0, "<a x=\"&#x31"), "open reference", "/home/user/manual.pdf", 0 },
        { replaced (at ("<PROPERTIES>") + 12, 0, "\x01\x02 <<< garbage"), "garbage between values", "/home/user/manual.pdf", 0 },
        // Values that are damaged themselves are lost, and only those.
        { good.substr (0, at ("QUILLBANK")), "cut inside the last value", "lost", 1 },
        { replaced (at ("sz:0.75") + 7, 1, ""), "closing quote lost", "/home/user/manual.pdf", 1 },
        { replaced (at ("<PROPERTIES>") + 12, 0, "<x>"), "element left open", "/home/user/manual.pdf", 0 },
        { replaced (at ("</PROPERTIES>"), 0, "<!-- \xe9 <VALUE name=\"" + values[0].first.toStdString() + "\" val=\"sz:0.9\"/> -->"),
          "damage in a comment", "/home/user/manual.pdf", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.storeFile().deleteFile();
        writeBytes (folder.storeFile(), c.damaged);

        int lost = 0;

        for (auto& [name, value] : values)
        {
            const auto read = SettingsStore::getValue (name, "lost");

            if (name == manual)
                EXPECT_EQ (read, c.manualPath);
            else if (read != value)
                ++lost;
        }

        EXPECT_EQ (lost + (c.manualPath == "lost" ? 1 : 0), c.valuesLost);

        // The next write, even of a value as it was, keeps what was read in a clean file and the
        // damaged one aside.
        const auto before = keptAside (folder.storeFile()).size();
        ASSERT_TRUE (SettingsStore::setValue (values[0].first, values[0].second));
        EXPECT_EQ (SettingsStore::getValue (manual, "lost"), c.manualPath);

        const auto aside = keptAside (folder.storeFile());
        ASSERT_EQ (aside.size(), juce::jmin (before + 1, 5));
        EXPECT_EQ (bytesOf (aside.getLast()), juce::MemoryBlock (c.damaged.data(), c.damaged.size()));

        // The rewritten file is whole: writing again sets nothing aside.
        ASSERT_TRUE (SettingsStore::setValue (key + "new", "2"));
        EXPECT_EQ (SettingsStore::getValue (key + "new", "lost"), "2");
        EXPECT_EQ (keptAside (folder.storeFile()).size(), aside.size());
    }
}

TEST_F (Store, DamagedOriginalsAreKeptAsideWithoutOverwritingEarlierOnes)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    std::vector<std::string> damaged;

    for (int i = 0; i < 7; ++i)
    {
        damaged.push_back ("<PROPERTIES><VALUE name=\"" + (key + "a").toStdString() + "\" val=\"sz:" + std::to_string (i) + "\xff\"/>");
        writeBytes (folder.storeFile(), damaged.back());
        ASSERT_TRUE (SettingsStore::setValue (key + "b", juce::String (i)));
        EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), juce::String (i) + juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd")));
    }

    // The newest five, oldest first, each as it was.
    const auto aside = keptAside (folder.storeFile());
    ASSERT_EQ (aside.size(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bytesOf (aside[i]), juce::MemoryBlock (damaged[(size_t) i + 2].data(), damaged[(size_t) i + 2].size())) << i;
}

TEST_F (Store, DeeplyNestedFileIsDamagedNotFatal)
{
    // Read by every plug-in's constructor: 100 000 nested elements overflowed its stack.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + (key + "a").toStdString() + "\" val=\"sz:1\"/>\n";

    for (int i = 0; i < 100000; ++i)
        text += "<a>";

    writeBytes (folder.storeFile(), text);
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "1");

    ASSERT_TRUE (SettingsStore::setValue (key + "b", "2"));
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "1");
    EXPECT_EQ (SettingsStore::getValue (key + "b", "lost"), "2");
    EXPECT_EQ (keptAside (folder.storeFile()).size(), 1);
}

TEST_F (Store, LargeStoreIsReadAndWrittenInOnePass)
{
    // 100 000 values: a plug-in reads eight and writes eight of them (each one re-read the
    // whole store per value before).
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (int i = 0; i < 100000; ++i)
        text += "  <VALUE name=\"" + (key + "v").toStdString() + std::to_string (i) + "\" val=\"sz:" + std::to_string (i) + "\"/>\n";

    writeBytes (folder.storeFile(), text + "</PROPERTIES>\n");

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (SettingsStore::getValue (key + "V" + juce::String (99992 + i), "lost"), juce::String (99992 + i));
        ASSERT_TRUE (SettingsStore::setValue (key + "w" + juce::String (i), juce::String (i)));
    }

    EXPECT_EQ (SettingsStore::getValue (key + "v0", "lost"), "0");
    EXPECT_EQ (SettingsStore::getValue (key + "w7", "lost"), "7");
    EXPECT_EQ (keptAside (folder.storeFile()).size(), 0);
}

TEST_F (Store, UnwritableStoreFailsQuietly)
{
    // A plain file where the store's folder should be: nothing can be written there.
    folder.folder().getChildFile ("Tarn-well").replaceWithText ("in the way");

    EXPECT_FALSE (SettingsStore::setValue (key + "a", "1"));
    EXPECT_EQ (SettingsStore::getValue (key + "a", "absent"), "absent");
}

TEST_F (Store, StoreThatIsNoFileIsNeverReplaced)
{
    // A pipe in the store's place: reading it must not wait for a writer, and what cannot be
    // read is not overwritten.
    ASSERT_TRUE (folder.storeFile().getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (folder.storeFile().getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_EQ (SettingsStore::getValue (key + "a", "absent"), "absent");
    EXPECT_FALSE (SettingsStore::setValue (key + "a", "1"));

    struct stat info;
    ASSERT_EQ (::stat (folder.storeFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

TEST_F (Store, ConcurrentThreadsLoseNothing)
{
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t]
        {
            for (int i = 0; i < 25; ++i)
                SettingsStore::setValue (key + "t" + juce::String (t) + "_" + juce::String (i), juce::String (i));
        });

    for (auto& t : threads)
        t.join();

    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ (SettingsStore::getValue (key + "t" + juce::String (t) + "_" + juce::String (i), "lost"), juce::String (i));
}

namespace
{
    /** Sets an environment variable for the lifetime of the object (child processes inherit it). */
    struct ScopedEnvironment
    {
        ScopedEnvironment (const char* n, const juce::String& value) : name (n)
        {
            if (const char* old = std::getenv (n))
                previous = old;

            setenv (n, value.toRawUTF8(), 1);
        }

        ~ScopedEnvironment()
        {
            if (previous)
                setenv (name, previous->c_str(), 1);
            else
                unsetenv (name);
        }

        const char* name;
        std::optional<std::string> previous;
    };

    /** Starts a store_writer process that writes count values named prefix0, prefix1 ...
        (rounds times over, their texts changing length; the last round writes "0", "1" ...). */
    juce::ChildProcess* startWriter (juce::OwnedArray<juce::ChildProcess>& writers, const char* prefix, int count, int rounds = 1)
    {
        auto* w = writers.add (new juce::ChildProcess());
        return w->start (juce::StringArray { TARN_STORE_WRITER, prefix, juce::String (count), juce::String (rounds) }) ? w : nullptr;
    }
}

TEST_F (Store, ProcessesWritingAtOnceLoseNothing)
{
    // Eight host processes that write a fresh store at the same moment (they also race to
    // create its folder). Any local user could make the framework's process lock, a file named
    // after $USER in /var/tmp, fail without saying so: it is made to fail here.
    const auto user = "tarn-store-test-" + juce::String (juce::Random().nextInt64() & 0x7fffffffffffLL);
    const ScopedEnvironment userName ("USER", user);
    const juce::File brokenLock ("/var/tmp/Tarn-well-registry-" + user);
    ASSERT_TRUE (brokenLock.createDirectory());

    const char* prefixes[] = { "a", "b", "c", "d", "e", "f", "g", "h" };
    juce::OwnedArray<juce::ChildProcess> writers;

    for (auto prefix : prefixes)
        ASSERT_NE (startWriter (writers, prefix, 40), nullptr);

    for (auto* w : writers)
    {
        EXPECT_TRUE (w->waitForProcessToFinish (60000));
        EXPECT_EQ (w->getExitCode(), 0u);
    }

    brokenLock.deleteRecursively();

    for (auto prefix : prefixes)
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ (SettingsStore::getValue (key + prefix + juce::String (i), "lost"), juce::String (i)) << prefix << i;
}

TEST_F (Store, ThreadsWritingWithoutTheLockLeaveTheFileAsItWas)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    const auto before = bytesOf (folder.storeFile());

    {
        // Another process holds the lock (a descriptor of our own stands in for it).
        const int fd = ::open (SettingsStore::getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0);

        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (SettingsStore::setValue (key + "a", "2"));
        EXPECT_GE (juce::Time::getMillisecondCounter() - start, 500u);   // it waited for it
        EXPECT_EQ (bytesOf (folder.storeFile()), before);

        // Released in time, the lock is taken.
        std::thread release ([fd] { juce::Thread::sleep (100); ::close (fd); });
        EXPECT_TRUE (SettingsStore::setValue (key + "a", "3"));
        release.join();
        EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "3");
    }

    // A lock that cannot be opened is no lock.
    const auto after = bytesOf (folder.storeFile());
    ASSERT_TRUE (SettingsStore::getLockFile().deleteFile());
    ASSERT_TRUE (SettingsStore::getLockFile().createDirectory());
    EXPECT_FALSE (SettingsStore::setValue (key + "a", "4"));
    EXPECT_EQ (bytesOf (folder.storeFile()), after);
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "3");
}

TEST_F (Store, ReadersNeverMissAValueWhileOthersWrite)
{
    // Two processes save other values while this one reads: every read must find the value.
    ASSERT_TRUE (SettingsStore::setValue (key + "present", "1"));

    juce::OwnedArray<juce::ChildProcess> writers;
    ASSERT_NE (startWriter (writers, "x", 10, 200), nullptr);
    ASSERT_NE (startWriter (writers, "y", 10, 200), nullptr);

    int reads = 0, missed = 0;

    while (writers[0]->isRunning() || writers[1]->isRunning())
    {
        ++reads;

        if (SettingsStore::getValue (key + "present", "missing") != "1")
            ++missed;
    }

    EXPECT_EQ (missed, 0) << "of " << reads << " reads";
    EXPECT_GT (reads, 100);
    EXPECT_EQ (writers[0]->getExitCode(), 0u);
    EXPECT_EQ (writers[1]->getExitCode(), 0u);
    EXPECT_EQ (SettingsStore::getValue (key + "x9", "lost"), "9");
}
