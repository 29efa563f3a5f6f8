#include "DocumentOpener.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <csignal>
 #include <cstdlib>
 #include <fcntl.h>
 #include <climits>
 #include <sys/resource.h>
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

    /** The highest descriptor that can be open: below the soft limit of open files. */
    int highestDescriptor()
    {
        rlimit limit {};

        if (getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= (rlim_t) INT_MAX)
            return (int) limit.rlim_cur - 1;

        return 65535;
    }

    /** Closes the descriptors from 'first' to 'last' (inclusive). Only async-signal-safe calls:
        it runs in the child of a fork. */
    void closeRange (int first, int last)
    {
        if (first > last)
            return;

       #if JUCE_LINUX && defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        if (close_range ((unsigned int) first, (unsigned int) last, 0) == 0)
            return;
       #endif

        for (int fd = first; fd <= last; ++fd)
            close (fd);
    }

    /** Puts /dev/null on standard input, output and error and closes every other descriptor
        but 'keep'. In the child of a fork, before exec. */
    void detachDescriptors (int keep, int highest)
    {
        const int null = open ("/dev/null", O_RDWR);

        if (null >= 0)
        {
            for (int fd = 0; fd <= 2; ++fd)
                if (null != fd)
                    dup2 (null, fd);

            if (null > 2 && null != keep)
                close (null);
        }

        closeRange (3, keep - 1);
        closeRange (keep + 1, highest);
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

        // Asked before the fork: the child only closes.
        const int highest = highestDescriptor();
        const pid_t child = fork();

        if (child == 0)
        {
            // The program gets a session of its own: the host's terminal (a Ctrl+C there) and
            // its process group reach it no more.
            setsid();

            const pid_t grandchild = fork();

            if (grandchild == 0)
            {
                // The program holds nothing of the host: no descriptor the host has open (its
                // audio server's memory and sockets, its display connection, its log) but the
                // report pipe, which closes on exec; its standard streams go nowhere.
                detachDescriptors (report[1], highest);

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

            _exit (grandchild < 0 ? 1 : 0);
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
