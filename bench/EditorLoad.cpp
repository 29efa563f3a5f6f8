// What a plug-in's editor costs while it meters: the library is loaded as a host loads it, fed
// pink noise in real time (blocks of 512 at 48 kHz) for some seconds with the host's idle call
// every 5 ms, once with the editor open and once without it. It prints, as shares of one core:
//   - the CPU time of the whole process per second of wall time, with and without the editor,
//     and the difference;
//   - the CPU time of the host's thread inside its idle calls, where the editor's timer runs and
//     it paints (JUCE runs its message loop there on Linux): the editor's own work, without the
//     scheduling noise of a busy machine that the whole-process figure carries. Without the
//     editor the host makes no idle calls, as hosts do.
//
//   editor_load LIBRARY [--seconds S] [--repeats R] [--hold 0|0.5|1]
//
// It needs an X display (scripts/bench-editor.sh runs it under Xvfb).

#include <tools/host/EditorWindow.h>
#include <tools/host/VstHost.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <time.h>
#include <vector>

using namespace tarn::host;

namespace
{
    double processSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
             + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
    }

    /** Ten seconds of pink noise at -20 dBFS RMS per channel, looped by the feed. */
    std::vector<std::vector<float>> pinkNoise (double rate)
    {
        std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) (10.0 * rate)));
        std::uint32_t state = 0x2545f491u;

        for (auto& channel : out)
        {
            double b0 = 0, b1 = 0, b2 = 0, sum = 0;

            for (auto& sample : channel)
            {
                state ^= state << 13; state ^= state >> 17; state ^= state << 5;
                const double white = (double) state / 2147483648.0 - 1.0;
                b0 = 0.99765 * b0 + white * 0.0990460;
                b1 = 0.96300 * b1 + white * 0.2965164;
                b2 = 0.57000 * b2 + white * 1.0526913;
                sample = (float) (b0 + b1 + b2 + white * 0.1848);
                sum += (double) sample * sample;
            }

            const auto gain = (float) (0.1 / std::sqrt (sum / (double) channel.size()));

            for (auto& sample : channel)
                sample *= gain;
        }

        return out;
    }

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    struct Share { double process = -1.0, idle = -1.0; };

    /** Runs the real-time feed for the given time, with or without the editor; returns the CPU
        seconds per wall second of the process and of the host thread's idle calls. */
    Share run (const juce::File& library, double seconds, float hold, bool withEditor)
    {
        juce::String error;
        auto plugin = Plugin::load (library, error);

        if (plugin == nullptr)
        {
            std::fprintf (stderr, "editor_load: %s\n", error.toRawUTF8());
            return {};
        }

        constexpr double rate = 48000.0;
        constexpr int block = 512;
        // The Hold parameter sits at another index in each meter: found by its name.
        for (int index = 0; index < plugin->effect().numParams; ++index)
            if (plugin->getParameterName (index).trim() == "Hold")
                plugin->setParameter (index, hold);

        plugin->start (rate, block);

        const auto input = pinkNoise (rate);
        std::vector<std::vector<float>> chunkIn (2, std::vector<float> (block)), chunkOut;
        size_t position = 0;
        double samplesDone = 0;

        std::unique_ptr<EditorWindow> window;

        if (withEditor)
        {
            window = std::make_unique<EditorWindow> (*plugin, error);

            if (! window->isOpen())
            {
                std::fprintf (stderr, "editor_load: cannot open the editor: %s\n", error.toRawUTF8());
                return {};
            }

            window->idleFor (500);      // opening settles before the measurement starts
        }

        const auto feed = [&] (double due)
        {
            while (samplesDone + block <= due)
            {
                for (size_t ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        chunkIn[ch][(size_t) i] = input[ch][(position + (size_t) i) % input[ch].size()];

                plugin->process (chunkIn, chunkOut, block);
                position = (position + (size_t) block) % input[0].size();
                samplesDone += block;
            }
        };

        const auto started = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        const auto elapsed = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(); };

        // The loop of EditorWindow::idleFor, with the idle calls timed on their own. A host sends
        // idle calls only while an editor is open: the framework's wrapper starts and stops its
        // message thread on every idle call that finds no editor, which would be counted against
        // the host without the editor.
        double idleSeconds = 0.0;

        while (elapsed() < seconds)
        {
            feed (elapsed() * rate);

            if (withEditor)
            {
                const double before = threadSeconds();
                plugin->dispatch (effEditIdle);
                idleSeconds += threadSeconds() - before;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        Share share;
        share.process = (processSeconds() - cpuStart) / elapsed();
        share.idle = idleSeconds / elapsed();
        window.reset();
        plugin->suspend();
        return share;
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const auto n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s LIBRARY [--seconds S] [--repeats R] [--hold 0|0.5|1]\n", argv[0]);
        return 2;
    }

    const auto library = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    double seconds = 20.0;
    int repeats = 3;
    float hold = 1.0f;

    for (int i = 2; i + 1 < argc; i += 2)
    {
        const std::string arg = argv[i];

        if (arg == "--seconds")       seconds = std::atof (argv[i + 1]);
        else if (arg == "--repeats")  repeats = std::max (1, std::atoi (argv[i + 1]));
        else if (arg == "--hold")     hold = (float) std::atof (argv[i + 1]);
    }

    std::vector<double> with, without, idleWith, idleWithout;

    for (int r = 0; r < repeats; ++r)
    {
        const auto a = run (library, seconds, hold, false);
        const auto b = run (library, seconds, hold, true);

        if (a.process < 0 || b.process < 0)
            return 1;

        without.push_back (a.process);
        with.push_back (b.process);
        idleWithout.push_back (a.idle);
        idleWith.push_back (b.idle);
        std::printf ("pass %d: process %.2f %% without the editor, %.2f %% with it; idle calls %.3f %% and %.3f %%\n",
                     r + 1, 100.0 * a.process, 100.0 * b.process, 100.0 * a.idle, 100.0 * b.idle);
    }

    std::printf ("%s, %.0f s of pink noise per pass, Hold %.1f, median of %d passes, %% of one core:\n"
                 "  whole process without the editor   %6.3f %%\n"
                 "  whole process with the editor      %6.3f %%\n"
                 "  difference                         %6.3f %%\n"
                 "  idle calls without the editor      %6.3f %%\n"
                 "  idle calls with the editor         %6.3f %%   (the editor's timer and painting)\n",
                 library.getFileName().toRawUTF8(), seconds, (double) hold, repeats,
                 100.0 * median (without), 100.0 * median (with), 100.0 * (median (with) - median (without)),
                 100.0 * median (idleWithout), 100.0 * median (idleWith));
    return 0;
}
