// How fast several instances of a plug-in library process at once, each on a thread of its own,
// as a multi-threaded host runs them: anything their processing calls write in common (a counter,
// a lock) shows here as frames lost. Each library is loaded as a host loads it (dlopen and its
// VSTPluginMain), with one stereo instance per thread, started at 48 kHz; each thread calls
// processReplacing on its own instance in a tight loop for a fixed time. The libraries take turns
// (first, second, ..., first, second, ...) over the repeats, so all of them are measured under
// the same machine conditions, and each block size is a run of its own. It prints the median of
// the repeats, in frames per second of all threads together, and each library's ratio to the
// first.
//
//   threads_bench LIBRARY [LIBRARY ...] [--threads 6] [--blocks 1,32] [--seconds 1] [--repeats 5]
//
// Two libraries of the same file name load as two copies when their paths differ; the same file
// named twice is loaded the second time from a temporary copy, so that each has its own entry
// (the entries' addresses are compared to make sure).

#include "RunFigures.h"
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Entry = AEffect* (*) (audioMasterCallback);
    using Clock = std::chrono::steady_clock;

    constexpr int maxBlockSize = 4096;

    VstIntPtr VSTCALLBACK host (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    struct Library
    {
        std::string path;
        std::string copy;             // the temporary copy loaded instead, if any
        Entry entry = nullptr;
        std::vector<AEffect*> effects;
    };

    bool copyFile (const std::string& from, const std::string& to)
    {
        std::ifstream in (from, std::ios::binary);
        std::ofstream out (to, std::ios::binary);
        out << in.rdbuf();
        return in.good() && out.good();
    }

    /** Loads a library as its own copy: a file already loaded under another entry is copied. */
    bool load (Library& library, const std::vector<Library>& loaded)
    {
        const auto sameEntry = [&library, &loaded]
        {
            return std::any_of (loaded.begin(), loaded.end(), [&library] (const Library& l) { return l.entry == library.entry; });
        };

        auto* handle = dlopen (library.path.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle != nullptr)
            library.entry = reinterpret_cast<Entry> (dlsym (handle, "VSTPluginMain"));

        if (handle != nullptr && library.entry != nullptr && sameEntry())
        {
            char name[] = "/tmp/threads_bench_XXXXXX";
            const auto fd = mkstemp (name);

            if (fd < 0)
                return false;

            close (fd);
            library.copy = name;
            const auto copied = copyFile (library.path, library.copy);
            handle = copied ? dlopen (library.copy.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
            library.entry = handle != nullptr ? reinterpret_cast<Entry> (dlsym (handle, "VSTPluginMain")) : nullptr;
            std::remove (library.copy.c_str());   // loaded, the copy needs no name any more

            if (! copied)
            {
                std::fprintf (stderr, "cannot copy %s to %s\n", library.path.c_str(), library.copy.c_str());
                return false;
            }
        }

        if (handle == nullptr || library.entry == nullptr)
        {
            std::fprintf (stderr, "cannot load %s: %s\n", library.path.c_str(), handle == nullptr ? dlerror() : "no VSTPluginMain");
            return false;
        }

        if (sameEntry())
        {
            std::fprintf (stderr, "%s did not load as a copy of its own\n", library.path.c_str());
            return false;
        }

        return true;
    }

    /** A stereo instance, started at 48 kHz with the largest block size the run uses. */
    AEffect* startInstance (Entry entry, int blockSize)
    {
        auto* effect = entry (host);

        if (effect == nullptr)
            return nullptr;

        effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        effect->dispatcher (effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
        effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        return effect;
    }

    void closeInstance (AEffect* effect)
    {
        effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    }

    /** One pass: every instance of the library processes on its own thread for the given time.
        Returns the frames per second of all threads together. */
    double pass (const Library& library, int blockSize, double seconds)
    {
        std::atomic<int> ready { 0 };
        std::atomic<bool> go { false }, stop { false };
        std::vector<long long> frames (library.effects.size(), 0);
        std::vector<std::thread> threads;

        for (size_t t = 0; t < library.effects.size(); ++t)
        {
            threads.emplace_back ([&, t]
            {
                // Each thread's buffers are its own (allocated here, not next to another's).
                std::vector<float> in0 ((size_t) blockSize), in1 ((size_t) blockSize), out0 ((size_t) blockSize), out1 ((size_t) blockSize);

                for (int i = 0; i < blockSize; ++i)
                {
                    in0[(size_t) i] = 0.25f * std::sin (0.05f * (float) i);
                    in1[(size_t) i] = 0.25f * std::cos (0.03f * (float) i);
                }

                float* ins[] = { in0.data(), in1.data() };
                float* outs[] = { out0.data(), out1.data() };
                auto* effect = library.effects[t];
                long long done = 0;

                ++ready;

                while (! go.load (std::memory_order_acquire))
                    std::this_thread::yield();

                while (! stop.load (std::memory_order_relaxed))
                {
                    effect->processReplacing (effect, ins, outs, blockSize);
                    done += blockSize;
                }

                frames[t] = done;
            });
        }

        while (ready.load() < (int) threads.size())
            std::this_thread::yield();

        const auto begin = Clock::now();
        go.store (true, std::memory_order_release);
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
        stop = true;

        for (auto& thread : threads)
            thread.join();

        const std::chrono::duration<double> elapsed = Clock::now() - begin;
        long long total = 0;

        for (auto f : frames)
            total += f;

        return (double) total / elapsed.count();
    }

    int usage()
    {
        std::fprintf (stderr, "threads_bench LIBRARY [LIBRARY ...] [--threads N] [--blocks 1,32] [--seconds S] [--repeats R]\n");
        return 2;
    }
}

int main (int argc, char* argv[])
{
    std::vector<Library> libraries;
    int numThreads = 6, repeats = 5;
    double seconds = 1.0;
    std::vector<int> blocks { 1, 32 };

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;

        if (arg == "--threads" && hasValue)        numThreads = std::atoi (argv[++i]);
        else if (arg == "--repeats" && hasValue)   repeats = std::atoi (argv[++i]);
        else if (arg == "--seconds" && hasValue)   seconds = std::atof (argv[++i]);
        else if (arg == "--blocks" && hasValue)    blocks = tarn::bench::parseBlocks (argv[++i], maxBlockSize);
        else if (arg.rfind ("--", 0) == 0)         return usage();
        else                                       libraries.push_back ({ arg, {}, nullptr, {} });
    }

    if (libraries.empty() || numThreads < 1 || repeats < 1 || ! (seconds > 0.0) || blocks.empty())
        return usage();

    std::vector<Library> loaded;

    for (auto& library : libraries)
    {
        if (! load (library, loaded))
            return 1;

        loaded.push_back (library);
    }

    const auto largestBlock = *std::max_element (blocks.begin(), blocks.end());

    for (auto& library : libraries)
    {
        for (int t = 0; t < numThreads; ++t)
        {
            auto* effect = startInstance (library.entry, largestBlock);

            if (effect == nullptr)
            {
                std::fprintf (stderr, "%s made no instance\n", library.path.c_str());
                return 1;
            }

            library.effects.push_back (effect);
        }
    }

    std::printf ("%d threads, each processing its own instance; %d repeats of %g s a library, median\n",
                 numThreads, repeats, seconds);

    for (size_t l = 0; l < libraries.size(); ++l)
        std::printf ("  [%zu] %s%s%s\n", l + 1, libraries[l].path.c_str(),
                     libraries[l].copy.empty() ? "" : ", loaded as ", libraries[l].copy.c_str());

    std::printf ("\n%7s  %3s  %16s  %16s  %16s  %8s\n", "frames", "lib", "frames/s", "slowest pass", "fastest pass", "ratio");

    for (auto blockSize : blocks)
    {
        std::vector<std::vector<double>> rates (libraries.size());

        for (int r = 0; r < repeats; ++r)
            for (size_t l = 0; l < libraries.size(); ++l)
                rates[l].push_back (pass (libraries[l], blockSize, seconds));

        const auto first = tarn::bench::median (rates[0]);

        for (size_t l = 0; l < libraries.size(); ++l)
        {
            const auto m = tarn::bench::median (rates[l]);
            std::printf ("%7d  [%zu]  %16.0f  %16.0f  %16.0f  %8.3f\n", blockSize, l + 1, m,
                         *std::min_element (rates[l].begin(), rates[l].end()),
                         *std::max_element (rates[l].begin(), rates[l].end()), m / first);
        }

        std::fflush (stdout);
    }

    for (auto& library : libraries)
        for (auto* effect : library.effects)
            closeInstance (effect);

    return 0;
}
