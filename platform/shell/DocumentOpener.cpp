#include "DocumentOpener.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <csignal>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
 extern char** environ;
#endif

namespace tarn::platform
{

#if ! JUCE_WINDOWS
namespace
{
    /** The opener's full path, looked up on the PATH as the shell would: before any fork, since
        nothing but async-signal-safe calls may run in the child of a threaded process. */
    std::string findOnPath (const char* program)
    {
        const char* path = std::getenv ("PATH");
        const juce::String searchPath (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");

        for (auto folder : juce::StringArray::fromTokens (searchPath, ":", {}))
        {
            if (folder.isEmpty())
                folder = ".";

            const auto candidate = (folder + "/" + program).toStdString();
            struct stat info;

            if (stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }

        return {};
    }

    /** Starts the program detached from this process: a child forks the program's process and
        exits at once, and is reaped here, so the program is adopted by init and nothing of ours
        (no thread, no callback, no child to wait for) outlives the call; a host may unload the
        library while the program runs. Returns whether the program was started. */
    bool startDetached (const std::string& program, char* const argv[])
    {
        // Closed on exec: the read end sees end-of-file once the program runs, or an errno
        // value when it could not be started.
        int report[2];

       #if JUCE_LINUX || JUCE_BSD
        if (pipe2 (report, O_CLOEXEC) != 0)
            return false;
       #else
        if (pipe (report) != 0)
            return false;

        fcntl (report[0], F_SETFD, FD_CLOEXEC);
        fcntl (report[1], F_SETFD, FD_CLOEXEC);
       #endif

        const pid_t child = fork();

        if (child == 0)
        {
            if (fork() == 0)
            {
                // The program starts with the signals a desktop program expects, whatever the
                // host's thread had blocked or ignored.
                sigset_t none;
                sigemptyset (&none);
                sigprocmask (SIG_SETMASK, &none, nullptr);
                signal (SIGCHLD, SIG_DFL);
                signal (SIGPIPE, SIG_DFL);

                execve (program.c_str(), argv, environ);
                const int error = errno;
                [[maybe_unused]] const auto written = write (report[1], &error, sizeof (error));
                _exit (127);
            }

            _exit (0);
        }

        close (report[1]);

        if (child < 0)
        {
            close (report[0]);
            return false;
        }

        int status = 0;
        while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}

        int error = 0;
        ssize_t got = 0;
        while ((got = read (report[0], &error, sizeof (error))) < 0 && errno == EINTR) {}
        close (report[0]);

        return got == 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
}
#endif

bool openDocument (const juce::File& document)
{
    if (document == juce::File() || ! document.exists())
        return false;

   #if JUCE_WINDOWS
    return juce::Process::openDocument (document.getFullPathName(), {});
   #else
    #if JUCE_MAC
     const char* opener = "open";
    #else
     const char* opener = "xdg-open";
    #endif

    const auto program = findOnPath (opener);

    if (program.empty())
        return false;

    // "--" would be taken as a file by xdg-open; a full path never starts with "-", so the
    // document cannot be mistaken for an option.
    const auto path = document.getFullPathName().toStdString();
    char* const argv[] = { const_cast<char*> (opener), const_cast<char*> (path.c_str()), nullptr };

    return startDetached (program, argv);
   #endif
}

} // namespace tarn::platform
