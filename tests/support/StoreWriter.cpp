// Writes COUNT text values named PREFIX0 .. PREFIX<COUNT-1> into the settings store, one write
// each, as a plug-in instance in another host process would; with ROUNDS, writes them all that
// many times over, the value's text changing length from round to round.
//   store_writer PREFIX COUNT [ROUNDS]
// Or holds the store's lock, as another program might, until it is killed: it prints "locked"
// once it has it.
//   store_writer --hold
// Or makes SAVES saves of VALUES values each (PREFIX<save>_<value>), each waiting at most WAIT ms
// for the lock, as closing instances do; when a GATE file is named, it prints "ready", then
// starts once it can share a lock on GATE (the test holds it until every writer is ready). Prints
// each save's time in milliseconds and whether it was stored ("12.5 1"); exits 1 if any was lost.
//   store_writer --saves PREFIX SAVES VALUES WAIT [GATE]
// Or replaces the store's lock file with a new one, over and over, as a careless program might,
// until it is killed: it prints "replacing" once it has replaced it the first time. With MS, it
// waits that many milliseconds between replacements.
//   store_writer --replace-lock [MS]
#include <platform/settings/SettingsStore.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    const juce::String testKey ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST\\");

    int hold()
    {
        const auto lockFile = tarn::platform::SettingsStore::getLockFile();
        lockFile.getParentDirectory().createDirectory();
        const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

        if (fd < 0 || ::flock (fd, LOCK_EX) != 0)
            return 1;

        std::printf ("locked\n");
        std::fflush (stdout);

        for (;;)
            ::pause();
    }

    int replaceLock (int pauseMs)
    {
        const auto lockFile = tarn::platform::SettingsStore::getLockFile();
        lockFile.getParentDirectory().createDirectory();
        const auto fresh = lockFile.getSiblingFile (lockFile.getFileName() + ".replacement");

        for (bool first = true;; first = false)
        {
            const int fd = ::open (fresh.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

            if (fd < 0 || ::close (fd) != 0 || ::rename (fresh.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()) != 0)
                return 1;

            if (first)
            {
                std::printf ("replacing\n");
                std::fflush (stdout);
            }

            if (pauseMs > 0)
                ::usleep ((useconds_t) pauseMs * 1000);
        }
    }

    int saves (const juce::String& prefix, int count, int values, int waitMs, const char* gate)
    {
        if (gate != nullptr)
        {
            const int fd = ::open (gate, O_RDONLY | O_CLOEXEC);
            std::printf ("ready\n");
            std::fflush (stdout);

            // The system call itself: a preloaded stand-in for flock must not change the gate.
            if (fd < 0 || ::syscall (SYS_flock, fd, LOCK_SH) != 0)
                return 2;

            ::close (fd);
        }

        int lost = 0;
        juce::String report;

        for (int s = 0; s < count; ++s)
        {
            std::vector<std::pair<juce::String, juce::String>> texts;

            for (int v = 0; v < values; ++v)
                texts.emplace_back (testKey + prefix + juce::String (s) + "_" + juce::String (v), juce::String (v));

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto result = tarn::platform::SettingsStore::setValues (texts, waitMs);
            const bool stored = result == tarn::platform::SettingsStore::WriteResult::written;
            lost += stored ? 0 : 1;
            report << juce::String (juce::Time::getMillisecondCounterHiRes() - start, 2) << (stored ? " 1\n" : " 0\n");
        }

        std::fputs (report.toRawUTF8(), stdout);
        return lost == 0 ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    if (argc == 2 && juce::String (argv[1]) == "--hold")
        return hold();

    if ((argc == 2 || argc == 3) && juce::String (argv[1]) == "--replace-lock")
        return replaceLock (argc == 3 ? juce::String (argv[2]).getIntValue() : 0);

    if (argc >= 6 && juce::String (argv[1]) == "--saves")
        return saves (argv[2], juce::String (argv[3]).getIntValue(), juce::String (argv[4]).getIntValue(),
                      juce::String (argv[5]).getIntValue(), argc > 6 ? argv[6] : nullptr);

    if (argc < 3)
        return 2;

    const juce::String prefix (argv[1]);
    const int count = juce::String (argv[2]).getIntValue();
    const int rounds = argc > 3 ? juce::String (argv[3]).getIntValue() : 1;
    int failures = 0;

    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < count; ++i)
            if (! tarn::platform::SettingsStore::setValue (testKey + prefix + juce::String (i),
                                                           juce::String (i) + juce::String::repeatedString ("+", (rounds - 1 - round) % 2)))
                ++failures;

    return failures == 0 ? 0 : 1;
}
