// The memory a settings load takes and keeps: writes a store of small values up to SIZE MB (in a
// fresh folder of its own), then reads eight values from it as a plug-in's load does, and prints
// the process's resident memory before, at its peak during the load, and after it.
//   store_load_memory [SIZE_MB]    (default 60)
#include <platform/settings/SettingsStore.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
    /** A field of /proc/self/status in MB ("VmRSS", "VmHWM"). */
    double statusMegabytes (const char* field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (field, 0) == 0)
                return std::atof (line.c_str() + std::strlen (field) + 1) / 1024.0;

        return 0;
    }
}

int main (int argc, char* argv[])
{
    const double megabytes = argc > 1 ? std::atof (argv[1]) : 60.0;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tarn-load-memory");
    folder.deleteRecursively();
    setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);

    const std::string key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST\\";
    const auto file = tarn::platform::SettingsStore::getStoreFile();
    file.getParentDirectory().createDirectory();

    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
        size_t written = 0;

        for (int i = 0; written < (size_t) (megabytes * 1024 * 1024) - 100; ++i)
        {
            const auto line = "  <VALUE name=\"" + key + "v" + std::to_string (i) + "\" val=\"sz:0." + std::to_string (i) + "\"/>\n";
            out << line;
            written += line.size();
        }

        out << "</PROPERTIES>\n";
    }

    std::vector<std::pair<juce::String, juce::String>> wanted;

    for (int i = 0; i < 8; ++i)
        wanted.emplace_back (key + "v" + std::to_string (i * 1000), "absent");

    std::ofstream ("/proc/self/clear_refs") << "5";   // the peak starts again from here
    const auto before = statusMegabytes ("VmRSS:");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto texts = tarn::platform::SettingsStore::getValues (wanted);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    std::printf ("store %.1f MB: load %.2f s; resident before %.0f MB, peak %.0f MB, after %.0f MB; v7000 = %s\n",
                 (double) file.getSize() / (1024.0 * 1024.0), seconds, before, statusMegabytes ("VmHWM:"),
                 statusMegabytes ("VmRSS:"), texts[8 - 1].toRawUTF8());
    folder.deleteRecursively();
    return 0;
}
