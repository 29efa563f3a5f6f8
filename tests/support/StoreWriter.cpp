// Writes COUNT text values named PREFIX0 .. PREFIX<COUNT-1> into the settings store, one write
// each, as a plug-in instance in another host process would; with ROUNDS, writes them all that
// many times over, the value's text changing length from round to round.
//   store_writer PREFIX COUNT [ROUNDS]
// Or holds the store's lock, as another program might, until it is killed: it prints "locked"
// once it has it.
//   store_writer --hold
#include <platform/settings/SettingsStore.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main (int argc, char* argv[])
{
    if (argc == 2 && juce::String (argv[1]) == "--hold")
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

    if (argc < 3)
        return 2;

    const juce::String prefix (argv[1]);
    const int count = juce::String (argv[2]).getIntValue();
    const int rounds = argc > 3 ? juce::String (argv[3]).getIntValue() : 1;
    int failures = 0;

    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < count; ++i)
            if (! tarn::platform::SettingsStore::setValue ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST\\" + prefix + juce::String (i),
                                                           juce::String (i) + juce::String::repeatedString ("+", (rounds - 1 - round) % 2)))
                ++failures;

    return failures == 0 ? 0 : 1;
}
