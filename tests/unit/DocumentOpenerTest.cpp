#include <platform/shell/DocumentOpener.h>
#include <support/TestSupport.h>

#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>

using tarn::platform::openDocument;
using tarn::test::FakeOpener;

TEST (DocumentOpener, MissingFileOpensNothing)
{
    FakeOpener opener;
    EXPECT_FALSE (openDocument (opener.dir.getChildFile ("no such manual.pdf")));
    EXPECT_FALSE (openDocument (juce::File()));
    juce::Thread::sleep (100);
    EXPECT_FALSE (opener.record.exists());
}

TEST (DocumentOpener, PathIsOneArgumentAndNoShellSeesIt)
{
    FakeOpener opener;
    // Were the path ever handed to a shell, these would create files in the working directory.
    const auto marker = juce::File::getCurrentWorkingDirectory().getChildFile ("tarn-opened-by-a-shell");
    const auto manual = opener.dir.getChildFile ("manual; touch tarn-opened-by-a-shell; $(touch tarn-opened-by-a-shell) 'x'.pdf");
    ASSERT_TRUE (manual.replaceWithText ("manual"));

    EXPECT_TRUE (openDocument (manual));
    EXPECT_EQ (opener.arguments(), juce::StringArray (manual.getFullPathName()));
    EXPECT_FALSE (marker.exists());
}

TEST (DocumentOpener, AnExecutableDocumentIsOpenedNotRun)
{
    FakeOpener opener;
    const auto marker = opener.dir.getChildFile ("ran");
    const auto manual = opener.dir.getChildFile ("manual.sh");
    manual.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", false, false, "\n");
    manual.setExecutePermission (true);

    EXPECT_TRUE (openDocument (manual));
    EXPECT_EQ (opener.arguments(), juce::StringArray (manual.getFullPathName()));
    EXPECT_FALSE (marker.exists());
}

namespace
{
    int threadsOfThisProcess()
    {
        return juce::File ("/proc/self/status").loadFileAsString()
                   .fromFirstOccurrenceOf ("Threads:", false, false).trim().getIntValue();
    }

    /** Whether this process has a child, running or a zombie. */
    bool hasChildProcess()
    {
        int status = 0;
        return ! (waitpid (-1, &status, WNOHANG) < 0 && errno == ECHILD);
    }
}

TEST (DocumentOpener, NothingOfOursOutlivesTheCall)
{
    // The viewer stays open after the call: no thread of ours may wait for it (the host can
    // unload the library meanwhile) and it must not be our child (no zombie when it ends).
    FakeOpener opener (1.0);
    const auto manual = opener.dir.getChildFile ("manual.pdf");
    ASSERT_TRUE (manual.replaceWithText ("manual"));
    ASSERT_FALSE (hasChildProcess());
    const int threads = threadsOfThisProcess();

    EXPECT_TRUE (openDocument (manual));
    EXPECT_EQ (threadsOfThisProcess(), threads);
    EXPECT_FALSE (hasChildProcess());

    EXPECT_EQ (opener.arguments(), juce::StringArray (manual.getFullPathName()));
    EXPECT_FALSE (hasChildProcess());
}

TEST (DocumentOpener, NoOpenerOnThePathOpensNothing)
{
    FakeOpener opener;
    const auto manual = opener.dir.getChildFile ("manual.pdf");
    ASSERT_TRUE (manual.replaceWithText ("manual"));
    opener.dir.getChildFile ("xdg-open").deleteFile();
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", opener.dir.getFullPathName().toRawUTF8(), 1);

    EXPECT_FALSE (openDocument (manual));
    EXPECT_FALSE (hasChildProcess());
    setenv ("PATH", path.toRawUTF8(), 1);
}
