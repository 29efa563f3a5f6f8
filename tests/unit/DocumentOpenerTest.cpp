#include <platform/shell/DocumentOpener.h>
#include <support/TestSupport.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace
{
    /** The "pipe:[...]" or "socket:[...]" name under which /proc shows a descriptor. */
    juce::String descriptorName (int fd)
    {
        return juce::File ("/proc/self/fd/" + juce::String (fd)).getLinkedTarget().getFileName();
    }
}

TEST (DocumentOpener, TheViewerHasItsOwnSessionAndNoneOfTheCallersDescriptors)
{
    // A stand-in viewer that writes down its arguments and its process number, then stays open
    // with the descriptors it was started with, for the test to look at.
    FakeOpener opener;
    const auto viewer = opener.dir.getChildFile ("xdg-open");
    const auto pidFile = opener.dir.getChildFile ("viewer.pid");
    ASSERT_TRUE (viewer.replaceWithText (
        "#!/bin/sh\n"
        "echo $$ > '" + pidFile.getFullPathName() + "'\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + opener.record.getFullPathName() + "'; done\n"
        "exec sleep 10\n",
        false, false, "\n"));
    viewer.setExecutePermission (true);
    const auto manual = opener.dir.getChildFile ("manual.pdf");
    ASSERT_TRUE (manual.replaceWithText ("manual"));

    // What a host holds open without close-on-exec: a pipe and a socket.
    int pipeEnds[2], sockets[2];
    ASSERT_EQ (pipe (pipeEnds), 0);
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    const juce::StringArray hostsOwn { descriptorName (pipeEnds[0]), descriptorName (pipeEnds[1]),
                                       descriptorName (sockets[0]), descriptorName (sockets[1]) };

    EXPECT_TRUE (openDocument (manual));
    EXPECT_EQ (opener.arguments(), juce::StringArray (manual.getFullPathName()));
    const int pid = pidFile.loadFileAsString().getIntValue();
    ASSERT_GT (pid, 1);
    juce::Thread::sleep (100);      // past the exec of the stand-in's last line

    // Its own session, not the caller's.
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto session = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {})[4].getIntValue();
    EXPECT_GT (session, 0);
    EXPECT_NE (session, (int) getsid (0));

    // Standard streams on /dev/null; neither the pipe nor the socket, nor any other.
    int descriptors = 0;

    for (const auto& entry : juce::File ("/proc/" + juce::String (pid) + "/fd").findChildFiles (juce::File::findFiles, false))
    {
        const auto target = entry.getLinkedTarget().getFullPathName();
        const auto fd = entry.getFileName().getIntValue();
        SCOPED_TRACE ("descriptor " + std::to_string (fd) + ": " + target.toStdString());
        ++descriptors;

        EXPECT_FALSE (hostsOwn.contains (juce::File (target).getFileName()));
        EXPECT_FALSE (target.contains ("pipe:") || target.contains ("socket:"));

        if (fd <= 2)
        {
            EXPECT_EQ (target, "/dev/null");
        }
    }

    EXPECT_GE (descriptors, 3);
    kill (pid, SIGTERM);

    for (auto fd : { pipeEnds[0], pipeEnds[1], sockets[0], sockets[1] })
        close (fd);
}
