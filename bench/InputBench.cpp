// Load times of large and hostile inputs: state chunks and settings store files.
//   store/read, store/write   one value read or written in a store of N values (what a plug-in
//                             does eight times when an instance opens, and eight when it closes)
//   store/damaged-read        the same read when one byte of the file is damaged (recovery)
//   chunk/attributes          a state chunk with N attributes before the wanted one
//   chunk/nested              a state chunk with N nested elements (refused)
#include <platform/settings/SettingsStore.h>
#include <shared/core/StateChunk.h>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>

using tarn::platform::SettingsStore;

namespace
{
    const std::string key = "HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST\\";

    /** A store of n values in a folder of its own. */
    void makeStore (int n, bool damaged)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tarn-input-bench");
        folder.deleteRecursively();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);

        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";

        for (int i = 0; i < n; ++i)
            text += "  <VALUE name=\"" + key + "v" + std::to_string (i) + "\" val=\"sz:0." + std::to_string (i) + "\"/>\r\n";

        text += "</PROPERTIES>\r\n";

        if (damaged)
            text[text.size() / 2] = '\xe9';

        const auto file = SettingsStore::getStoreFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (text.data(), text.size());
    }

    void storeRead (benchmark::State& state, bool damaged)
    {
        const auto n = (int) state.range (0);
        makeStore (n, damaged);
        const juce::String name (key + "V" + std::to_string (n - 1));

        for (auto _ : state)
            benchmark::DoNotOptimize (SettingsStore::getValue (name, "absent"));

        state.counters["bytes"] = (double) SettingsStore::getStoreFile().getSize();
    }

    void storeReadClean (benchmark::State& state)      { storeRead (state, false); }
    void storeReadDamaged (benchmark::State& state)    { storeRead (state, true); }

    void storeWrite (benchmark::State& state)
    {
        makeStore ((int) state.range (0), false);
        int i = 0;

        for (auto _ : state)
            SettingsStore::setValue (key + "w", juce::String (i++ % 2));
    }

    juce::MemoryBlock chunkOf (const std::string& text)
    {
        juce::MemoryBlock b (text.size() + 9, true);
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (tarn::StateChunk::magic),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size()) };
        std::memcpy (b.getData(), header, 8);
        std::memcpy (static_cast<char*> (b.getData()) + 8, text.data(), text.size());
        return b;
    }

    void chunkLoad (benchmark::State& state, const juce::MemoryBlock& chunk)
    {
        double hold = 0, lrms = 0;

        for (auto _ : state)
            benchmark::DoNotOptimize (tarn::StateChunk::read (chunk.getData(), (int) chunk.getSize(), "TARNKESTRAsettings",
                                                              { { "hold", &hold }, { "LRMS", &lrms } }));

        state.counters["bytes"] = (double) chunk.getSize();
    }

    void chunkAttributes (benchmark::State& state)
    {
        std::string text = "<TARNKESTRAsettings";

        for (int i = 0; i < state.range (0); ++i)
            text += " a" + std::to_string (i) + "=\"0\"";

        chunkLoad (state, chunkOf (text + " hold=\"1\" LRMS=\"0.5\"/>"));
    }

    void chunkNested (benchmark::State& state)
    {
        std::string text = "<TARNKESTRAsettings hold=\"1\">";

        for (int i = 0; i < state.range (0); ++i)
            text += "<a>";

        chunkLoad (state, chunkOf (text));
    }
}

BENCHMARK (storeReadClean)->Name ("store/read")->Arg (20)->Arg (5000)->Arg (20000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (storeReadDamaged)->Name ("store/damaged-read")->Arg (5000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (storeWrite)->Name ("store/write")->Arg (20)->Arg (5000)->Arg (20000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (chunkAttributes)->Name ("chunk/attributes")->Arg (10000)->Arg (40000)->Arg (80000)->Unit (benchmark::kMillisecond);
BENCHMARK (chunkNested)->Name ("chunk/nested")->Arg (30000)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
