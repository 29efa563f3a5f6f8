#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

#include <thread>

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

TEST_F (Store, CorruptOrTruncatedFilesReadAsAbsentAndAreKeptAside)
{
    ASSERT_TRUE (SettingsStore::setValue (key + "a", "1"));
    ASSERT_TRUE (SettingsStore::setValue (key + "b", "2"));
    const auto good = folder.storeFile().loadFileAsString();

    const juce::String variants[] =
    {
        good.substring (0, good.length() / 2),
        "garbage \x01\x02 <<<",
        "<PROPERTIES><VALUE name=",
        // Text the framework's XML parser cannot take: it would hang, or read past the end.
        "<PROPERTIES><?x?>text<VALUE name=\"" + key + "a\" val=\"sz:9\"/></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"" + key + "a\" val=\"sz:&#x31",
    };

    for (auto& damaged : variants)
    {
        folder.storeFile().replaceWithText (damaged);
        EXPECT_EQ (SettingsStore::getValue (key + "a", "absent"), "absent");

        ASSERT_TRUE (SettingsStore::setValue (key + "c", "3"));
        EXPECT_EQ (SettingsStore::getValue (key + "c", "absent"), "3");
        EXPECT_EQ (folder.storeFile().withFileExtension (".xml.corrupt").loadFileAsString(), damaged);
    }
}

TEST_F (Store, UnwritableStoreFailsQuietly)
{
    // A plain file where the store's folder should be: nothing can be written there.
    folder.folder().getChildFile ("Tarn-well").replaceWithText ("in the way");

    EXPECT_FALSE (SettingsStore::setValue (key + "a", "1"));
    EXPECT_EQ (SettingsStore::getValue (key + "a", "absent"), "absent");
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

TEST_F (Store, ProcessesWritingAtOnceLoseNothing)
{
    // Four host processes that write a fresh store at the same moment (they also race to create
    // its folder).
    const char* prefixes[] = { "a", "b", "c", "d" };
    juce::OwnedArray<juce::ChildProcess> writers;

    for (auto prefix : prefixes)
        ASSERT_TRUE (writers.add (new juce::ChildProcess())->start (juce::StringArray { TARN_STORE_WRITER, prefix, "30" }));

    for (auto* w : writers)
    {
        ASSERT_TRUE (w->waitForProcessToFinish (60000));
        EXPECT_EQ (w->getExitCode(), 0u);
    }

    for (auto prefix : prefixes)
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ (SettingsStore::getValue (key + prefix + juce::String (i), "lost"), juce::String (i)) << prefix << i;
}
