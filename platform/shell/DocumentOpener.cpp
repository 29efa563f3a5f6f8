#include "DocumentOpener.h"

#include <thread>

#if ! JUCE_WINDOWS
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>
 extern char** environ;
#endif

namespace tarn::platform
{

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

    // "--" would be taken as a file by xdg-open; a full path never starts with "-", so the
    // document cannot be mistaken for an option.
    const auto path = document.getFullPathName();
    char* const argv[] = { const_cast<char*> (opener), const_cast<char*> (path.toRawUTF8()), nullptr };

    pid_t pid = 0;
    if (posix_spawnp (&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return false;

    // The opener hands the document to the desktop and exits; reap it on a thread of its own so
    // that the editor never waits and no zombie is left.
    std::thread ([pid] { int status = 0; waitpid (pid, &status, 0); }).detach();
    return true;
   #endif
}

} // namespace tarn::platform
