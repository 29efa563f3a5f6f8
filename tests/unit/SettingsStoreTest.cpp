#include <platform/settings/SettingsStore.h>
#include <platform/settings/StoreText.h>
#include <shared/settings/RegistryNumber.h>
#include <shared/core/StateChunk.h>
#include <support/TestSupport.h>

#include <functional>
#include <thread>
#include <optional>
#include <fcntl.h>
#include <pwd.h>
#include <ctime>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <support/TestAccess.h>

using tarn::platform::SettingsStore;
using tarn::test::ScopedEnvironment;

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
    ASSERT_TRUE (tarn::test::StoreAccess::setNumberValue (key + "number", 42));
    ASSERT_TRUE (tarn::test::StoreAccess::setNumberValue (key + "large", 0xffffffffu));
    ASSERT_TRUE (tarn::test::StoreAccess::setBinaryValue (key + "binary", juce::MemoryBlock ("\x01\x02\x03", 3)));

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

    ASSERT_TRUE (tarn::test::StoreAccess::deleteValue (key + "text"));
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
    const auto replacedAll = [] (std::string text, const std::string& from, const std::string& to)
    {
        for (auto k = text.find (from); k != std::string::npos; k = text.find (from, k + to.size()))
            text.replace (k, from.size(), to);

        return text;
    };

    // The manual's value is the last one; a decoy is a value of a name the store never had, where
    // a reader finds nothing.
    const auto manualStart = good.rfind ("<VALUE");
    const auto manualLength = good.find ("/>", manualStart) + 2 - manualStart;
    const auto manualTag = good.substr (manualStart, manualLength);
    const auto decoyName = key + "decoy";
    const auto decoy = "<VALUE name=\"" + decoyName.toStdString() + "\" val=\"sz:1\"/>";
    const auto path = juce::String ("/home/user/manual.pdf");
    const auto inCase = [&] (const char* root, const char* endRoot, const char* value, const std::string& body)
    {
        return replacedAll (replacedAll (replacedAll (replaced (at ("</PROPERTIES>"), 0, body), "<PROPERTIES>", root),
                                         "</PROPERTIES>", endRoot), "<VALUE ", value) + "<!-- caf\xe9 -->\n";
    };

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
        // An opener whose closer never follows is damage where it stands: what follows it is read.
        // Closed ones still hide what they hold.
        { replaced (at ("?>"), 2, "?RTIES>"), "declaration's end damaged", path, 0 },
        { replaced (0, at ("?>") + 2, "<?xml version=\"1.0\""), "declaration cut", path, 0 },
        { replaced (at ("<VALUE"), 0, "<?note " + decoy + " ?><?"), "instruction left open after a closed one", path, 0 },
        { replaced (at ("<VALUE"), 0, "<!-- " + decoy + " --><!--"), "comment left open after a closed one", path, 0 },
        { replaced (at ("<VALUE"), 0, "<![CDATA["), "CDATA section left open", path, 0 },
        { replaced (at ("<PROPERTIES>"), 0, "<!DOCTYPE PROPERTIES [ " + decoy + " ]><!DOCTYPE PROPERTIES ["),
          "document type left open after a closed one", path, 0 },
        { replaced (at ("sz:0.25") + 4, 0, "\xe9<!--"), "comment opened inside a damaged value", path, 1 },
        { replaced (at ("</PROPERTIES>"), 0, "<![CDATA[" + decoy + "]]>").replace (at ("?>"), 2, "?RTIES>"),
          "CDATA section after the values, declaration's end damaged", path, 0 },
        // A UTF-8 file whose "<?" turned into a UTF-16 byte order mark.
        { "\xff\xfe" + good.substr (2), "little-endian byte order mark", path, 0 },
        { "\xfe\xff" + good.substr (2), "big-endian byte order mark", path, 0 },
        // Tag names in another letter case read as the framework's reader reads them, end tags too.
        { inCase ("<properties>", "</properties>", "<value ", ""), "lower-case tags", path, 0 },
        { inCase ("<Properties>", "</PROPERTIES>", "<Value ", "<Group>" + decoy + "</GROUP>"), "mixed-case tags", path, 0 },
        // After the document element, which the framework's parser never reads.
        { replaced (manualStart, manualLength, "") + manualTag, "value after the document element", path, 0 },
        { good + replacedAll (manualTag, "manual.pdf", "other.pdf"), "value repeated after the document element", "/home/user/other.pdf", 0 },
        { replaced (manualStart, 0, "</VALUE>"), "end tag that ends the document element early", path, 0 },
        { good + "<!", "declaration left open after the document element", path, 0 },
        // A path with a raw "<" (the parser takes one inside a quoted value; recovery stops a tag
        // there) in a document element that parses: damage after it costs nothing inside it.
        { replaced (at ("manual.pdf"), 0, "<tarn>/") + "x\n", "raw \"<\" in a value, text after the document element",
          "/home/user/<tarn>/manual.pdf", 0 },
        { replaced (at ("manual.pdf"), 0, "<tarn>/") + "<VALUE name=\"" + key.toStdString() + "added\" val=\"sz:1\"/>",
          "raw \"<\" in a value, a value added after the document element", "/home/user/<tarn>/manual.pdf", 0 },
        // Damage inside the document element is recovered, whatever the letter case of its tags.
        { replacedAll (inCase ("<properties>", "</properties>", "<value ", ""), "<properties>", "<properties><!-- caf\xe9 -->"),
          "lower-case tags, damaged inside the document element", path, 0 },
        { replacedAll (inCase ("<Properties>", "</PROPERTIES>", "<Value ", "<Group>" + decoy + "</GROUP>"), "<Properties>", "<Properties>\xe9"),
          "mixed-case tags, damaged inside the document element", path, 0 },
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
        EXPECT_EQ (SettingsStore::getValue (decoyName, "hidden"), "hidden");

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

TEST (StoreText, DamagedFileIsReadOnlyWhereAReaderWouldRead)
{
    // A Latin-1 byte in a comment makes each file damaged; the value 0.25 stands where a reader
    // finds it, and a decoy of 0.75 where a reader finds nothing (the later of two values wins,
    // so each decoy is tried after the real value and before it).
    const std::string latin1 = "<!-- caf\xe9 -->";
    const std::string real = "<VALUE name=\"K\" val=\"sz:0.25\"/>";
    const std::string decoy = "<VALUE name=\"K\" val=\"sz:0.75\"/>";

    struct Case { const char* what; std::string before, after; };

    const Case places[] =
    {
        { "comment", "<!-- ", " -->" },
        { "CDATA section", "<![CDATA[if a > b: ", "]]>" },
        { "processing instruction", "<?note ", " ?>" },
        { "element", "<group>", "</group>" },
        { "element inside an element", "<group><g>", "</g></group>" },
        { "element left open inside one closed", "<group><g>", "</group>" },
        { "open value element", "<VALUE name=\"L\" val=\"sz:1\">", "</VALUE>" },
        { "document type", "<!DOCTYPE PROPERTIES [ <!ENTITY e \"x\"> ", " ]>" },
        { "declaration", "<!ENTITY e \"", "\">" },
    };

    const auto fileOf = [&latin1] (const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + latin1 + "\n<PROPERTIES>\n" + body + "\n</PROPERTIES>\n";
    };

    std::vector<std::pair<std::string, std::string>> files;

    for (auto& p : places)
    {
        files.emplace_back (std::string (p.what) + ", after", fileOf (real + p.before + decoy + p.after));
        files.emplace_back (std::string (p.what) + ", before", fileOf (p.before + decoy + p.after + real));
    }

    files.emplace_back ("no document element", latin1 + real + "<group>" + decoy + "</group>");

    for (auto& [what, file] : files)
    {
        const auto store = tarn::platform::StoreText::parse (file.data(), file.size());
        EXPECT_TRUE (store.wasDamaged()) << what;
        const auto* value = store.find ("K");
        ASSERT_NE (value, nullptr) << what;
        EXPECT_EQ (*value, "sz:0.25") << what;
    }
}

TEST_F (Store, AStoreSavedAsUtf16IsRead)
{
    // An editor may save the store as UTF-16, with its byte order mark: every value reads as it
    // was, and the next save writes it as UTF-8 again, with nothing lost to set aside. Where it
    // holds something that is no UTF-16, it is damaged, and set aside.
    auto values = usersValues();
    values.emplace_back (key + "text", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xf0\x9f\x98\x80 <&>")));
    values.emplace_back (key + "comma", "a,b");

    for (auto& [name, value] : values)
        ASSERT_TRUE (SettingsStore::setValue (name, value));

    const auto utf8 = folder.storeFile().loadFileAsString();

    const auto utf16 = [&utf8] (bool bigEndian, bool loneSurrogate)
    {
        std::string bytes;
        const auto add = [&] (juce::uint32 unit)
        {
            bytes += (char) (bigEndian ? unit >> 8 : unit & 0xff);
            bytes += (char) (bigEndian ? unit & 0xff : unit >> 8);
        };

        add (0xfeff);

        for (auto p = utf8.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();

            if (c == ',' && loneSurrogate)   // no comma in the file but this one, in a value
                add (0xdc00);
            else if (c >= 0x10000)
                add (0xd800 + ((c - 0x10000) >> 10)), add (0xdc00 + ((c - 0x10000) & 0x3ff));
            else
                add (c);
        }

        return bytes;
    };

    struct Case { const char* what; bool bigEndian, loneSurrogate; };

    for (auto c : { Case { "little-endian", false, false }, Case { "big-endian", true, false }, Case { "lone surrogate", true, true } })
    {
        SCOPED_TRACE (c.what);
        const auto before = keptAside (folder.storeFile()).size();
        const auto file = utf16 (c.bigEndian, c.loneSurrogate);
        writeBytes (folder.storeFile(), file);

        for (auto& [name, value] : values)
            EXPECT_EQ (SettingsStore::getValue (name, "lost"), name.endsWith ("comma") && c.loneSurrogate
                                                                   ? juce::String (juce::CharPointer_UTF8 ("a\xef\xbf\xbd" "b")) : value);

        ASSERT_TRUE (SettingsStore::setValue (key + "comma", "a,b"));
        EXPECT_TRUE (folder.storeFile().loadFileAsString().startsWith ("<?xml"));
        EXPECT_EQ (keptAside (folder.storeFile()).size(), before + (c.loneSurrogate ? 1 : 0));
    }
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

//==============================================================================
// Saves that meet a held lock, hostile files and the files the store touches.

namespace
{
    const char* const testKey = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST";

    const tarn::SettingsRegistry& testRegistry()
    {
        static const tarn::SettingsRegistry registry (testKey, { { 0, "\\p0", "0.5", 0.5f }, { 1, "\\p1", "0.5", 0.5f } });
        return registry;
    }

    /** What the code writes to stderr while it runs. */
    template <typename Function>
    std::string stderrOf (Function&& f)
    {
        const auto file = juce::File::createTempFile ("stderr");
        const int saved = ::dup (2);
        const int out = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2 (out, 2);
        f();
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);
        ::close (out);
        const auto text = file.loadFileAsString().toStdString();
        file.deleteFile();
        return text;
    }

    juce::uint32 millisecondsOf (std::function<void()> f)
    {
        const auto start = juce::Time::getMillisecondCounter();
        f();
        return juce::Time::getMillisecondCounter() - start;
    }
}

TEST_F (Store, ASaveThatFindsTheLockHeldStaysPendingUntilTheLockIsFree)
{
    // Another program holds the lock: a save on the message thread returns at once (it waited
    // 2 s per value, sixteen seconds for a stereo VU's settings), keeps its values pending and
    // writes them at the first retry after the lock is let go.
    ASSERT_TRUE (SettingsStore::setValue (key + "p0", "0.5"));
    const auto before = bytesOf (folder.storeFile());

    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray { TARN_STORE_WRITER, "--hold" }));
    char said[7] = {};
    ASSERT_EQ (holder.readProcessOutput (said, 6), 6);
    ASSERT_STREQ (said, "locked");

    bool saved = true;
    EXPECT_LT (millisecondsOf ([&] { saved = testRegistry().save ({ { 0, 0.25f }, { 1, 0.75f } }, tarn::SettingsRegistry::SaveWait::never); }), 1000u);
    EXPECT_FALSE (saved);
    EXPECT_TRUE (tarn::isSettingsSavePending());

    tarn::retryPendingSettingsSave();   // still held
    EXPECT_TRUE (tarn::isSettingsSavePending());
    EXPECT_EQ (bytesOf (folder.storeFile()), before);

    ASSERT_TRUE (holder.kill());
    holder.waitForProcessToFinish (10000);

    tarn::retryPendingSettingsSave();
    EXPECT_FALSE (tarn::isSettingsSavePending());
    EXPECT_EQ (SettingsStore::getValue (key + "p0", "lost"), "0.25");
    EXPECT_EQ (SettingsStore::getValue (key + "p1", "lost"), "0.75");
}

TEST_F (Store, EachRetryThatFailsDoublesThePauseBeforeTheNextUpToAFewSeconds)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "p0", "0.5"));

    {
        tarn::test::HeldStoreLock held;
        ASSERT_TRUE (held.isHeld());
        EXPECT_FALSE (testRegistry().save ({ { 0, 0.25f } }, tarn::SettingsRegistry::SaveWait::never));

        std::vector<int> pauses;

        for (int i = 0; i < 7; ++i)
            pauses.push_back (tarn::retryPendingSettingsSave());

        EXPECT_EQ (pauses, (std::vector<int> { 200, 400, 800, 1600, 3200, 3200, 3200 }));

        // A save that fails counts as a try too.
        EXPECT_FALSE (testRegistry().save ({ { 0, 0.125f } }, tarn::SettingsRegistry::SaveWait::never));
        EXPECT_EQ (tarn::retryPendingSettingsSave(), 3200);
    }

    EXPECT_EQ (tarn::retryPendingSettingsSave(), 0);   // stored: nothing left to try
    EXPECT_EQ (SettingsStore::getValue (key + "p0", "lost"), "0.125");

    // Once a save has landed, the next one that goes pending starts again from 100 ms.
    tarn::test::HeldStoreLock held;
    EXPECT_FALSE (testRegistry().save ({ { 0, 0.75f } }, tarn::SettingsRegistry::SaveWait::never));
    EXPECT_EQ (tarn::retryPendingSettingsSave(), 200);
    held.release();
    EXPECT_EQ (tarn::retryPendingSettingsSave(), 0);
    EXPECT_EQ (SettingsStore::getValue (key + "p0", "lost"), "0.75");
}

TEST_F (Store, TheLastSaveWaitsABoundedTimeForAThreadHoldingTheLockThenSaysThatItWasLost)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "p0", "0.5"));
    const auto before = bytesOf (folder.storeFile());

    {
        tarn::test::HeldStoreLock held;
        ASSERT_TRUE (held.isHeld());

        juce::uint32 waited = 0;
        bool saved = true;

        const auto said = stderrOf ([&]
        {
            waited = millisecondsOf ([&] { saved = testRegistry().save ({ { 0, 0.25f } }, tarn::SettingsRegistry::SaveWait::lastInstance); });
            testRegistry().save ({ { 0, 0.125f } }, tarn::SettingsRegistry::SaveWait::lastInstance);
        });

        EXPECT_FALSE (saved);
        EXPECT_GE (waited, 1000u);
        EXPECT_FALSE (tarn::isSettingsSavePending());
        EXPECT_EQ (bytesOf (folder.storeFile()), before);

        // Each lost save said (two closes, two lines), naming what was lost and where.
        auto lines = juce::StringArray::fromLines (said);
        lines.removeEmptyStrings();
        EXPECT_EQ (lines.size(), 2) << said;
        EXPECT_NE (said.find ("were not saved"), std::string::npos) << said;
        EXPECT_NE (said.find (folder.storeFile().getFullPathName().toStdString()), std::string::npos) << said;
    }

    // A holder that lets go while the last save waits: the values are stored.
    tarn::test::HeldStoreLock held;
    ASSERT_TRUE (held.isHeld());
    std::thread release ([&held] { juce::Thread::sleep (100); held.release(); });
    EXPECT_TRUE (testRegistry().save ({ { 0, 0.25f }, { 1, 0.75f } }, tarn::SettingsRegistry::SaveWait::lastInstance));
    release.join();
    EXPECT_EQ (SettingsStore::getValue (key + "p1", "lost"), "0.75");
}

TEST_F (Store, ALoadReadsTheStoreOnceAndASaveReadsItOnce)
{
    // Each value read or written parsed the whole file again: eight times per load or save.
    ASSERT_TRUE (SettingsStore::setValue (key + "p0", "0.25"));

    const int watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watch, 0);
    // Closes watched too: the kernel merges an event into the one before it when they are alike.
    ASSERT_GE (::inotify_add_watch (watch, folder.storeFile().getParentDirectory().getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE), 0);

    const auto opensOfTheStore = [watch]
    {
        int opens = 0;
        alignas (inotify_event) char buffer[65536];
        ssize_t n;

        while ((n = ::read (watch, buffer, sizeof (buffer))) > 0)
            for (char* p = buffer; p < buffer + n;)
            {
                auto* e = reinterpret_cast<inotify_event*> (p);
                opens += (e->mask & IN_OPEN) != 0 && e->len > 0 && juce::String (e->name) == "registry.xml";
                p += sizeof (inotify_event) + e->len;
            }

        return opens;
    };

    opensOfTheStore();
    const auto loaded = testRegistry().readForLoading (std::vector<int> { 0, 1, 0, 1 });
    EXPECT_EQ (opensOfTheStore(), 1);
    EXPECT_EQ (loaded, (std::vector<float> { 0.25f, 0.5f, 0.25f, 0.5f }));

    EXPECT_TRUE (testRegistry().save ({ { 0, 0.75f }, { 1, 0.125f } }, tarn::SettingsRegistry::SaveWait::never));
    EXPECT_EQ (opensOfTheStore(), 1);
    EXPECT_EQ (SettingsStore::getValue (key + "p1", "lost"), "0.125");
    ::close (watch);
}

namespace
{
    std::string times (const std::string& s, int n)
    {
        std::string r;
        r.reserve (s.size() * (size_t) n);

        for (int i = 0; i < n; ++i)
            r += s;

        return r;
    }

    std::string storeOf (const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + body + "</PROPERTIES>\n";
    }

    /** Names that the framework's string hash (h = 101 h + c) gives one value: "b{" and "a\u00e0"
        hash alike, so every sequence of them does. The plain ones swap in "a\u00e1", as long. */
    std::string valuesNamed (bool colliding, int blocks)
    {
        std::string body;

        for (int i = 0; i < (1 << blocks); ++i)
        {
            std::string name = "n";

            for (int b = 0; b < blocks; ++b)
                name += (i >> b) & 1 ? "b{" : (colliding ? "a\xc3\xa0" : "a\xc3\xa1");

            body += "  <VALUE name=\"" + name + "\" val=\"sz:1\"/>\n";
        }

        return body;
    }

    /** Attribute (or tag) names never seen before in this process: descending ones that sort
        before every name met so far, each before the one before it (so each would go to the
        front of the parser's table of names, moving all the others), or ascending ones that
        sort after them all (each would go to its end). */
    std::vector<std::string> freshNames (int count, bool descending)
    {
        static int batch = 0;
        ++batch;
        const auto prefix = (descending ? "A" + juce::String (99999 - batch).paddedLeft ('0', 5)
                                        : "z" + juce::String (batch).paddedLeft ('0', 5)).toStdString() + "_";
        std::vector<std::string> names;

        for (int i = 0; i < count; ++i)
        {
            const auto k = descending ? count - 1 - i : i;
            names.push_back (prefix + juce::String (k).paddedLeft ('0', 6).toStdString());
        }

        return names;
    }

    std::string attributes (const std::vector<std::string>& names)
    {
        std::string r;

        for (auto& n : names)
            r += " " + n + "=\"0\"";

        return r;
    }

    std::string emptyElements (const std::vector<std::string>& names)
    {
        std::string r;

        for (auto& n : names)
            r += "<" + n + "/>";

        return r;
    }

    bool readChunk (const std::string& xml)
    {
        juce::MemoryBlock b (xml.size() + 9, true);
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (tarn::StateChunk::magic),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) xml.size()) };
        memcpy (b.getData(), header, 8);
        memcpy (static_cast<char*> (b.getData()) + 8, xml.data(), xml.size());
        double hold = 0, lrms = 0;
        return tarn::StateChunk::read (b.getData(), (int) b.getSize(), "T", { { "hold", &hold }, { "LRMS", &lrms } }) && hold == 1.0;
    }

    /** The processor time this thread has used, in seconds. */
    double threadSeconds()
    {
        timespec t {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    bool parseStore (const std::string& text)
    {
        return ! tarn::platform::StoreText::parse (text.data(), text.size()).wasDamaged();
    }
}

TEST (StoreGrowth, CraftedInputTakesNoLongerThanPlainInputOfItsSize)
{
    // Each case: a crafted text and a plain one of the same size, read the same way. Each took
    // time in the square of its size: a store of processing instructions, one of names that the
    // framework's hash cannot tell apart, and texts of many names that sort backwards (the
    // framework's parser keeps every name it meets in one sorted table for the whole process,
    // so each run makes names it has not met yet).
    struct Case { const char* what; std::function<std::string (bool crafted)> make; std::function<bool (const std::string&)> read; };

    const int n = 30000;
    const auto names = [n] (bool crafted) { return freshNames (n, crafted); };

    // A store of openers that nothing closes, with no ">" after them (its end tag lost its own);
    // the plain one has blanks in their place.
    const auto unclosed = [n] (std::string opener)
    {
        return [opener, n] (bool c)
        {
            auto text = storeOf (times (c ? opener : std::string (opener.size(), ' '), n));
            return c ? text.replace (text.rfind ('>'), 1, " ") : text;
        };
    };

    const Case cases[] =
    {
        { "instructions in a store", [] (bool c) { return storeOf (times (c ? "<?a?>" : "<a/> ", 8000)); }, parseStore },
        { "instructions in a chunk", [] (bool c) { return "<T hold=\"1\">" + times (c ? "<?a?>" : "<a/> ", 8000) + "</T>"; }, readChunk },
        { "colliding names", [] (bool c) { return storeOf (valuesNamed (c, 12)); }, parseStore },
        { "descending attributes in a store", [&] (bool c) { return storeOf ("<VALUE name=\"a\" val=\"sz:1\"" + attributes (names (c)) + "/>"); }, parseStore },
        { "descending tags in a store", [&] (bool c) { return storeOf (emptyElements (names (c))); }, parseStore },
        { "descending tags in a chunk", [&] (bool c) { return "<T hold=\"1\">" + emptyElements (names (c)) + "</T>"; }, readChunk },
        { "descending attributes in a chunk", [&] (bool c) { return "<T" + attributes (names (c)) + " hold=\"1\"/>"; }, readChunk },
        // Values of many entities: the parser appended each to what it read before and measured
        // it again. "1a&a&..." reads as 1, as "1aaa..." does.
        { "entities in a chunk value", [] (bool c) { return "<T hold=\"1" + times (c ? "a&amp;" : "aaaaaa", 100000) + "\"/>"; }, readChunk },
        { "quotes in a chunk value", [] (bool c) { return "<T hold=\"1\" LRMS=\"" + times (c ? "&quot;" : "aaaaaa", 100000) + "\"/>"; }, readChunk },
        { "references in a store value", [] (bool c) { return storeOf ("<VALUE name=\"a\" val=\"" + times (c ? "&#x41;" : "AAAAAA", 100000) + "\"/>"); }, parseStore },
        { "entities in a store value", [] (bool c) { return storeOf ("<VALUE name=\"a\" val=\"" + times (c ? "&lt;&quot;" : "aaaaaaaaaa", 60000) + "\"/>"); }, parseStore },
        // Openers that nothing closes, each read past on its own: each looked for its closer to
        // the end of the text again.
        { "unclosed instructions", unclosed ("<?"), parseStore },
        { "unclosed comments", unclosed ("<!--"), parseStore },
        { "unclosed CDATA sections", unclosed ("<![CDATA["), parseStore },
        { "unclosed document types", unclosed ("<!DOCTYPE"), parseStore },
        { "unclosed declarations", unclosed ("<!"), parseStore },
    };

    // Names that earlier texts left in the table (as a host's other work would) make each move
    // cost more; the plain texts' names go to its end all the same.
    parseStore (storeOf (emptyElements (names (true))));

    for (auto& c : cases)
    {
        double crafted = 1e9, plain = 1e9;

        for (int run = 0; run < 5; ++run)
        {
            for (bool isCrafted : { true, false })
            {
                const auto text = c.make (isCrafted);
                ASSERT_EQ (text.size(), c.make (! isCrafted).size()) << c.what;

                // The thread's own processor time: a parallel build that keeps the thread waiting
                // for a core must not count, as it would against the longer of the two reads.
                const auto start = threadSeconds();
                const bool read = c.read (text);
                const auto seconds = threadSeconds() - start;

                if (! isCrafted)
                {
                    ASSERT_TRUE (read) << c.what;
                }

                (isCrafted ? crafted : plain) = std::min (isCrafted ? crafted : plain, seconds);
            }
        }

        // Linear reading leaves a constant factor (decoding an entity costs more than copying a
        // letter: about 3 here); time in the square of the size was 80 to 1000 times plain.
        EXPECT_LT (crafted, 8.0 * plain + 0.002) << c.what << ": " << crafted << " s against " << plain << " s";
    }
}

TEST (StoreText, EntitiesInValuesReadAsTheParserReadsThem)
{
    // Values are decoded before the parser sees them: each must read as the parser reads it, in
    // a chunk and in the store, except that a reference to a code that is no character reads as
    // U+FFFD.
    struct Case { const char* raw; const char* read; };

    const Case cases[] =
    {
        { "&AMP;&Lt;&gT;&QuOt;&aPoS;&amp;", "&<>\"'&" },
        { "&#65;&#x42;&#X43;&#x00000044;&#000000000069;", "ABCDE" },
        { "&#xe9;&#x20AC;&#128512;", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" },
        { "&amp;x", "&x" },
        { "x&gt;", "x>" },
        { "&lt;", "<" },
        { "&amp;amp;", "&amp;" },
        { "\xc3\xa9&amp;\xc3\xbc 0", "\xc3\xa9&\xc3\xbc 0" },
        { "&#0;&#xD800;&#xdfff;&#x110000;&#xFFFFFFFF;&#999999999999;", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "0", "0" },
        { "", "" },
    };

    // All in one store, each value between others that look like what stands in for a value
    // while the parser reads (an index), with an entity in a name too, and kept names with
    // entities where the store reads nothing: on the document element and inside an element of
    // another name; text and a CDATA section come first.
    std::string body = "text <![CDATA[x]]><other val=\"&lt;1\" name=\"&amp;\"><VALUE name=\"&amp;\" val=\"&gt;\"/></other>";
    std::vector<std::pair<juce::String, juce::String>> expected;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto n = std::to_string (i);
        body += "<VALUE name=\"c" + n + "&amp;\" val=\"" + cases[i].raw + "\"/><VALUE name=\"" + n + "\" val=\"" + n + "\"/>";
        expected.emplace_back (juce::String ("c" + n + "&"), juce::String::fromUTF8 (cases[i].read));
        expected.emplace_back (juce::String (n), juce::String (n));
    }

    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES name=\"&quot;0\">" + body + "</PROPERTIES>\n";
    const auto store = tarn::platform::StoreText::parse (text.data(), text.size());
    EXPECT_FALSE (store.wasDamaged());
    EXPECT_EQ (store.getValues(), expected);

    for (auto& c : cases)
    {
        const std::string xml = std::string ("<T LRMS=\"&amp;\" x=\"&lt;\" hold='") + c.raw + "' Hold=\"&gt;\">text<a hold=\"&amp;\"/></T>";
        juce::MemoryBlock b (xml.size() + 9, true);
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (tarn::StateChunk::magic),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) xml.size()) };
        memcpy (b.getData(), header, 8);
        memcpy (static_cast<char*> (b.getData()) + 8, xml.data(), xml.size());

        const auto element = tarn::StateChunk::parse (b.getData(), (int) b.getSize());
        ASSERT_NE (element, nullptr) << c.raw;
        EXPECT_EQ (element->getStringAttribute ("hold"), juce::String::fromUTF8 (c.read)) << c.raw;
        EXPECT_EQ (element->getStringAttribute ("Hold"), ">") << c.raw;
        EXPECT_EQ (element->getStringAttribute ("LRMS"), "&") << c.raw;
        ASSERT_NE (element->getChildByName ("x"), nullptr);
        EXPECT_EQ (element->getChildByName ("x")->getStringAttribute ("hold"), "&") << c.raw;
    }
}

TEST (StoreText, ExtraNamesAreNotReadButTheStoresOwnAre)
{
    // Attributes and elements the store never uses are left out before parsing; the values
    // read the same.
    const auto text = storeOf ("<VALUE zz=\"1\" name=\"A\" Name=\"B\" val=\"sz:1\" name=\"C\" q=\"2\"/>"
                               "<other name=\"D\" val=\"sz:2\"><VALUE name=\"E\" val=\"sz:3\"/></other>"
                               "<value name=\"F\" val=\"sz:4\"/>");
    const auto store = tarn::platform::StoreText::parse (text.data(), text.size());
    EXPECT_FALSE (store.wasDamaged());
    EXPECT_EQ (store.getValues(), (std::vector<std::pair<juce::String, juce::String>> { { "A", "sz:1" }, { "F", "sz:4" } }));
}

TEST (StoreText, DamagedFileReadsNamesInTheirCaseAsAWholeOneDoes)
{
    // Tag names ignore case, attribute names do not (the first "name" and "val" count): damaged
    // or whole, the same values are read.
    const std::string body = "<VALUE NAME=\"A\" VAL=\"sz:1\"/>"
                             "<Value Name=\"B\" name=\"C\" Val=\"x\" val=\"sz:2\" name=\"D\" val=\"y\"/>"
                             "<vAlUe val=\"sz:3\" name=\"E\"/>";
    const std::vector<std::pair<juce::String, juce::String>> expected { { "C", "sz:2" }, { "E", "sz:3" } };

    for (auto [root, endRoot] : { std::pair ("<PROPERTIES>", "</PROPERTIES>"), std::pair ("<properties>", "</Properties>") })
    {
        const auto whole = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + root + body + endRoot + "\n";
        const auto damaged = whole + "<!-- caf\xe9 -->";

        const auto read = tarn::platform::StoreText::parse (whole.data(), whole.size());
        EXPECT_FALSE (read.wasDamaged()) << root;
        EXPECT_EQ (read.getValues(), expected) << root;

        const auto recovered = tarn::platform::StoreText::parse (damaged.data(), damaged.size());
        EXPECT_TRUE (recovered.wasDamaged()) << root;
        EXPECT_EQ (recovered.getValues(), expected) << root;

        // Damaged inside the document element: recovery reads the names.
        const auto damagedInside = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + root + "<!-- caf\xe9 -->" + body + endRoot + "\n";
        const auto recoveredInside = tarn::platform::StoreText::parse (damagedInside.data(), damagedInside.size());
        EXPECT_TRUE (recoveredInside.wasDamaged()) << root;
        EXPECT_EQ (recoveredInside.getValues(), expected) << root;
    }
}

TEST (StoreText, DamageAfterTheDocumentElementCostsNoValueInsideIt)
{
    // A document element that parses is read as the parser reads it, a raw "<" in a value
    // included; only what follows it is recovered, and counts after it. Damage inside the
    // document element is recovered as a whole (recovery ends a value at a raw "<").
    using Values = std::vector<std::pair<juce::String, juce::String>>;
    const std::string p = "<VALUE name=\"P\" val=\"sz:/a/<b>/c\"/>";
    const std::string a = "<VALUE name=\"A\" val=\"sz:1\"/>";
    const Values both { { "P", "sz:/a/<b>/c" }, { "A", "sz:1" } };

    struct Case { const char* what; std::string text; bool damaged; Values values; };

    const Case cases[] =
    {
        { "nothing after it", storeOf (p + a) + "<!-- note -->", false, both },
        { "a value in a comment after it", storeOf (p + a) + "<!-- <VALUE name=\"B\" val=\"sz:2\"/> -->", false, both },
        { "text after it", storeOf (p + a) + "x", true, both },
        { "a Latin-1 byte after it", storeOf (p + a) + "\xe9", true, both },
        { "a Latin-1 byte in a comment after it", storeOf (p + a) + "<!-- caf\xe9 -->", true, both },
        { "an unknown entity after it", storeOf (p + a) + "&nbsp;", true, both },
        { "an instruction and text after it", storeOf (p + a) + "<?pi?>x", true, both },
        { "a value after it", storeOf (p + a) + "<VALUE name=\"B\" val=\"sz:2\"/>", true,
          { { "P", "sz:/a/<b>/c" }, { "A", "sz:1" }, { "B", "sz:2" } } },
        { "a value repeated after it", storeOf (p + a) + "<VALUE name=\"a\" val=\"sz:3\"/>", true,
          { { "P", "sz:/a/<b>/c" }, { "A", "sz:3" } } },
        { "a value inside an element after it", storeOf (p + a) + "<g>" + "<VALUE name=\"B\" val=\"sz:2\"/></g>", true, both },
        { "an end tag that ends it early", storeOf (p + "</VALUE>" + a), true, both },
        { "a Latin-1 byte inside it", storeOf (p + "\xe9" + a), true, { { "A", "sz:1" } } },
    };

    for (auto& c : cases)
    {
        const auto store = tarn::platform::StoreText::parse (c.text.data(), c.text.size());
        EXPECT_EQ (store.wasDamaged(), c.damaged) << c.what;
        EXPECT_EQ (store.getValues(), c.values) << c.what;
    }
}

TEST (StoreText, OnlyCommentsAndInstructionsMayFollowTheDocumentElement)
{
    // The framework's parser stops at the end of the document element: anything there but
    // blanks, comments and processing instructions would be lost unseen, so the file is damaged
    // (and kept aside when it is next saved), and its values are read.
    struct Case { const char* after; bool damaged; };

    const Case cases[] =
    {
        { "", false },
        { " \r\n\t", false },
        { "<!-- note --> <?pi x?>\n<!---->", false },
        { "<!-- note", true },
        { "<?pi x", true },
        { "text", true },
        { "<![CDATA[x]]>", true },
        { "<!-- note --><VALUE name=\"B\" val=\"sz:2\"/>", true },
        { "<PROPERTIES/>", true },
    };

    // A document element with a value, and the empty one the store writes when it has none.
    const std::pair<std::string, juce::String> documents[] =
    {
        { storeOf ("<VALUE name=\"A\" val=\"sz:1\"/>"), "sz:1" },
        { tarn::platform::StoreText().toXml().toStdString(), "none" },
    };

    for (auto& [document, a] : documents)
    {
        for (auto& c : cases)
        {
            const auto text = document + c.after;
            const auto store = tarn::platform::StoreText::parse (text.data(), text.size());
            EXPECT_EQ (store.wasDamaged(), c.damaged) << text;
            EXPECT_EQ (store.find ("A") != nullptr ? *store.find ("A") : "none", a) << text;
        }
    }
}

TEST_F (Store, OnlyItsOwnDamagedCopiesArePrunedAndNeverTheNewest)
{
    // A user's file that shares the prefix, and five copies whose names sort after today's (a
    // clock set back) but that were written earlier: pruned by name, the new copy went at once.
    const auto dir = folder.storeFile().getParentDirectory();
    ASSERT_TRUE (dir.createDirectory());
    const auto notes = dir.getChildFile ("registry.xml.corrupt-0-notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("mine"));

    for (int i = 0; i < 5; ++i)
    {
        const auto f = dir.getChildFile ("registry.xml.corrupt-2999123" + juce::String (i) + "-000000-000");
        ASSERT_TRUE (f.replaceWithText ("old " + juce::String (i)));
        ASSERT_TRUE (f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (10 - i)));
    }

    const std::string damaged = "<PROPERTIES><VALUE name=\"" + (key + "a").toStdString() + "\" val=\"sz:1\xff\"/>";
    writeBytes (folder.storeFile(), damaged);
    ASSERT_TRUE (SettingsStore::setValue (key + "b", "2"));

    EXPECT_TRUE (notes.existsAsFile());
    const auto aside = keptAside (folder.storeFile());
    ASSERT_EQ (aside.size(), 6);   // the notes, the four newest old copies and the new one

    int newCopies = 0;

    for (auto& f : aside)
        newCopies += bytesOf (f) == juce::MemoryBlock (damaged.data(), damaged.size());

    EXPECT_EQ (newCopies, 1);
    EXPECT_FALSE (dir.getChildFile ("registry.xml.corrupt-29991230-000000-000").exists());   // the oldest
    EXPECT_TRUE (dir.getChildFile ("registry.xml.corrupt-29991231-000000-000").exists());
}

TEST_F (Store, ALinkedStoreIsWrittenThroughAndItsModeIsKept)
{
    const auto dir = folder.storeFile().getParentDirectory();
    ASSERT_TRUE (dir.createDirectory());
    const auto dotfiles = folder.folder().getChildFile ("dotfiles");
    ASSERT_TRUE (dotfiles.createDirectory());
    const auto target = dotfiles.getChildFile ("tarn-registry.xml");
    ASSERT_TRUE (target.replaceWithText (storeOf ("")));
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), folder.storeFile().getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    EXPECT_TRUE (folder.storeFile().isSymbolicLink());
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "1");
    EXPECT_TRUE (target.loadFileAsString().contains ("sz:1"));

    for (mode_t mode : std::initializer_list<mode_t> { 0600, 0444, 0640 })
    {
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE (SettingsStore::setValue (key + "a", juce::String ((int) mode)));
        EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), juce::String ((int) mode));

        struct stat info;
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, mode);
    }

    // Nothing left beside it but its lock.
    EXPECT_EQ (dotfiles.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    EXPECT_TRUE (dotfiles.getChildFile ("tarn-registry.xml.lock").existsAsFile());
}

TEST_F (Store, AStoreLinkedToAnythingButAFileIsNotWrittenAndNothingIsCreatedBesideIt)
{
    // Linked to a device, a pipe or a folder: a save created "<target>.lock" beside it (as root,
    // /dev/null.lock), then failed. Now nothing is touched, and the loss is said.
    const auto dir = folder.storeFile().getParentDirectory();
    ASSERT_TRUE (dir.createDirectory());
    const auto others = folder.folder().getChildFile ("others");
    ASSERT_TRUE (others.createDirectory());
    const auto pipe = others.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folderTarget = others.getChildFile ("folder");
    ASSERT_TRUE (folderTarget.createDirectory());
    const juce::File device ("/dev/null");
    const bool deviceLockWasThere = juce::File ("/dev/null.lock").exists();

    for (auto& target : { pipe, folderTarget, device })
    {
        SCOPED_TRACE (target.getFullPathName());
        folder.storeFile().deleteFile();
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), folder.storeFile().getFullPathName().toRawUTF8()), 0);

        EXPECT_FALSE (SettingsStore::setValue (key + "a", "1"));

        bool saved = true;
        const auto said = stderrOf ([&] { saved = testRegistry().save ({ { 0, 0.25f } }, tarn::SettingsRegistry::SaveWait::never); });
        EXPECT_FALSE (saved);
        EXPECT_FALSE (tarn::isSettingsSavePending());   // lost for good, not kept for a retry
        EXPECT_NE (said.find ("were not saved"), std::string::npos) << said;

        EXPECT_TRUE (folder.storeFile().isSymbolicLink());
        EXPECT_EQ (SettingsStore::getLockFile(), juce::File());
    }

    // Nothing beside the targets, and the folder as it was.
    EXPECT_EQ (others.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    EXPECT_EQ (folderTarget.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    if (! deviceLockWasThere)
    {
        EXPECT_FALSE (juce::File ("/dev/null.lock").exists());
    }

    // A link to a file is written as before.
    folder.storeFile().deleteFile();
    const auto file = others.getChildFile ("file.xml");
    ASSERT_TRUE (file.replaceWithText (""));
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), folder.storeFile().getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (SettingsStore::setValue (key + "a", "1"));
    EXPECT_TRUE (file.loadFileAsString().contains ("sz:1"));
}

TEST_F (Store, TemporariesOfKilledWritersAreRemovedAndNothingElse)
{
    const auto dir = folder.storeFile().getParentDirectory();
    ASSERT_TRUE (dir.createDirectory());
    const auto stale = dir.getChildFile ("registry.xml.new-4242-1f2e3d4c5b6a7988");
    const auto notOurs = dir.getChildFile ("registry.xml.new-notes");
    ASSERT_TRUE (stale.replaceWithText (std::string (100000, 'x')));
    ASSERT_TRUE (notOurs.replaceWithText ("mine"));

    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (notOurs.existsAsFile());
}

TEST_F (Store, OnlyAnAbsoluteHomeHoldsTheStore)
{
    passwd entry {}, *found = nullptr;
    std::vector<char> buffer (16384);
    ASSERT_EQ (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found), 0);
    ASSERT_NE (found, nullptr);
    const auto userHome = juce::String (found->pw_dir);
    const auto inUserHome = juce::File (userHome).getChildFile (".config/Tarn-well/registry.xml");

    struct Case { const char* xdg; const char* home; juce::File store; };

    const Case cases[] =
    {
        { "/x/conf", "/h",   juce::File ("/x/conf/Tarn-well/registry.xml") },
        { "~/x",     "/h",   juce::File ("/h/.config/Tarn-well/registry.xml") },
        { "rel",     "/h",   juce::File ("/h/.config/Tarn-well/registry.xml") },
        { "",        "",     inUserHome },
        { "",        "home", inUserHome },
        { "",        "~",    inUserHome },   // the framework's own lookup of "~" called itself for ever
    };

    for (auto& c : cases)
    {
        const ScopedEnvironment xdg ("XDG_CONFIG_HOME", c.xdg), home ("HOME", c.home);
        EXPECT_EQ (SettingsStore::getStoreFile().getFullPathName(), c.store.getFullPathName()) << c.xdg << " " << c.home;
    }
}

TEST_F (Store, AHugeFileIsDamagedAndNeverRead)
{
    // A sparse file of 100 GB: reading it whole threw out of the processor's destructor.
    ASSERT_TRUE (folder.storeFile().getParentDirectory().createDirectory());
    {
        const int fd = ::open (folder.storeFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, (off_t) 100 * 1024 * 1024 * 1024), 0);
        ::close (fd);
    }

    EXPECT_EQ (SettingsStore::getValue (key + "a", "absent"), "absent");
    EXPECT_EQ (testRegistry().readForLoading (std::vector<int> { 0 }), std::vector<float> { 0.5f });

    // Set aside as it is (renamed, not copied), and replaced by a store of the new value.
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    EXPECT_EQ (SettingsStore::getValue (key + "a", "lost"), "1");
    const auto aside = keptAside (folder.storeFile());
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].getSize(), (juce::int64) 100 * 1024 * 1024 * 1024);
}
