// How long an editor's display tick keeps the audio thread out: the time from taking the
// processor's callback lock to leaving it, per timer tick. The processor meters pink noise in
// 20 ms blocks (Hold On, so the holds move); after each block the editor's timer callback runs
// once, as the message thread runs it. The lock is watched where the framework takes it: this
// program puts its own pthread_mutex_lock / trylock / unlock in front of the C library's and
// times the callback lock's outermost hold on the editor's thread. Every 100th tick the host
// changes a parameter that the front face shows. It prints the longest hold,
// the 99.9th percentile and the median over the ticks.
//
//   lock_hold_bench [--ticks N]                  the stereo VU (TARN KESTRA), 10 000 ticks
//   lock_hold_bench_ppm, lock_hold_bench_vu_mono, lock_hold_bench_ppm_mono: the other meters
//
// Each program is this file built for one plug-in (LOCK_BENCH_PLUGIN 1 to 4), since the plug-ins'
// panel classes share their names. No window is opened: repaints only mark zones, as they do
// before the window paints them.

#if LOCK_BENCH_PLUGIN == 2
 #include <ppm/PluginEditor.h>
 #include <ppm/PluginProcessor.h>
#elif LOCK_BENCH_PLUGIN == 3
 #include <vu_mono/PluginEditor.h>
 #include <vu_mono/PluginProcessor.h>
#elif LOCK_BENCH_PLUGIN == 4
 #include <ppm_mono/PluginEditor.h>
 #include <ppm_mono/PluginProcessor.h>
#else
 #include <vu/PluginEditor.h>
 #include <vu/PluginProcessor.h>
#endif

#include "PinkNoise.h"
#include "PreparedMeter.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

//==============================================================================
// The C library's own entry points, under the (versioned) names it also exports them by.
extern "C" int realMutexLock (pthread_mutex_t*);
extern "C" int realMutexTryLock (pthread_mutex_t*);
extern "C" int realMutexUnlock (pthread_mutex_t*);
__asm__ (".symver realMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver realMutexTryLock, __pthread_mutex_trylock@GLIBC_2.2.5");
__asm__ (".symver realMutexUnlock, __pthread_mutex_unlock@GLIBC_2.2.5");

namespace
{
    using Clock = std::chrono::steady_clock;

    // The watched mutex (the callback lock's), the depth of its holds on the editor's thread and
    // the start of the outermost one. Only the bench's own thread runs ticks.
    const void* watched = nullptr;
    pthread_t watchingThread {};
    int depth = 0;
    Clock::time_point heldSince;
    double longestThisTick = 0.0;
    double heldThisTick = 0.0;

    bool isWatched (pthread_mutex_t* m)
    {
        return watched != nullptr && (const void*) m == watched && pthread_equal (pthread_self(), watchingThread);
    }

    void taken()
    {
        if (depth++ == 0)
            heldSince = Clock::now();
    }

    void leaving()
    {
        if (depth > 0 && --depth == 0)
        {
            const double held = std::chrono::duration<double> (Clock::now() - heldSince).count();
            longestThisTick = std::max (longestThisTick, held);
            heldThisTick += held;
        }
    }
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    const int result = realMutexLock (m);
    if (result == 0 && isWatched (m))
        taken();
    return result;
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    const int result = realMutexTryLock (m);
    if (result == 0 && isWatched (m))
        taken();
    return result;
}

extern "C" int pthread_mutex_unlock (pthread_mutex_t* m)
{
    if (isWatched (m))
        leaving();
    return realMutexUnlock (m);
}

namespace
{
#if LOCK_BENCH_PLUGIN == 2
    using Processor = TarnOrvelAudioProcessor;
    using Editor = TarnOrvelAudioProcessorEditor;
    constexpr const char* meterName = "TARN ORVEL (stereo PPM)";
    constexpr int channels = 2, holdIndex = 0, lrmsIndex = 1;
#elif LOCK_BENCH_PLUGIN == 3
    using Processor = TarnKestraMAudioProcessor;
    using Editor = TarnKestraMAudioProcessorEditor;
    constexpr const char* meterName = "TARN KESTRAM (mono VU)";
    constexpr int channels = 1, holdIndex = 0, lrmsIndex = -1;
#elif LOCK_BENCH_PLUGIN == 4
    using Processor = TarnOrvelMAudioProcessor;
    using Editor = TarnOrvelMAudioProcessorEditor;
    constexpr const char* meterName = "TARN ORVELM (mono PPM)";
    constexpr int channels = 1, holdIndex = 0, lrmsIndex = -1;
#else
    using Processor = TarnKestraAudioProcessor;
    using Editor = TarnKestraAudioProcessorEditor;
    constexpr const char* meterName = "TARN KESTRA (stereo VU)";
    constexpr int channels = 2, holdIndex = 1, lrmsIndex = 0;
#endif

    double percentile (std::vector<double> sorted, double p)
    {
        std::sort (sorted.begin(), sorted.end());
        const auto index = (size_t) std::min ((double) sorted.size() - 1.0, std::ceil (p * (double) sorted.size()) - 1.0);
        return sorted[index];
    }
}

int main (int argc, char** argv)
{
    int ticks = 10000;

    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string (argv[i]) == "--ticks")
            ticks = std::max (1, std::atoi (argv[i + 1]));

    setenv ("XDG_CONFIG_HOME", "/tmp/tarn-lock-bench-store", 1);
    const juce::ScopedJuceInitialiser_GUI gui;

    tarn::bench::PreparedMeter<Processor> meter (channels, 48000.0, 960, channels);
    auto& processor = *meter.processor;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor.setParameter (holdIndex, 1.0f);           // Hold On: the red needles move
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    auto editor = std::make_unique<Editor> (processor);
    editor->stopTimer();                                // the ticks are driven here

    juce::AudioBuffer<float> buffer (channels, 960);
    juce::MidiBuffer midi;
    tarn::bench::PinkNoise noise;
    int block = 0;

    watched = &processor.getCallbackLock();             // the mutex is the lock's only member
    watchingThread = pthread_self();

    std::vector<double> longest, total;
    longest.reserve ((size_t) ticks);
    total.reserve ((size_t) ticks);
    int ticksWithoutLock = 0;

    for (int t = 0; t < ticks; ++t)
    {
        noise.fill (buffer, (++block % 50) == 0 ? 1.5 : 0.05);   // about -26 dBFS RMS, louder now and then for the over lamps
        {
            const juce::ScopedLock audio (processor.getCallbackLock());     // as the wrapper takes it
            processor.processBlock (buffer, midi);
        }

        // Every 100th tick the host changes a parameter the front face shows: the stereo meters'
        // LR/MS (a new front picture), the monos' Hold (the switch moves).
        if (t % 100 == 99)
        {
            JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
            if (lrmsIndex >= 0)
                processor.setParameter (lrmsIndex, (t / 100) % 2 == 0 ? 1.0f : 0.0f);
            else
                processor.setParameter (holdIndex, (t / 100) % 2 == 0 ? 0.5f : 1.0f);
            JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        }

        longestThisTick = heldThisTick = 0.0;
        depth = 0;
        editor->timerCallback();

        if (heldThisTick == 0.0)
            ++ticksWithoutLock;

        longest.push_back (longestThisTick);
        total.push_back (heldThisTick);
    }

    watched = nullptr;

    const double maxHold = *std::max_element (longest.begin(), longest.end());
    std::printf ("%s editor, %d timer ticks after 20 ms blocks of pink noise (Hold On):\n"
                 "  callback lock held per tick: longest %.2f us, 99.9th percentile %.2f us, median %.2f us\n"
                 "  (sum of holds per tick: 99.9th percentile %.2f us; ticks without the lock: %d)\n",
                 meterName, ticks, 1.0e6 * maxHold, 1.0e6 * percentile (longest, 0.999), 1.0e6 * percentile (longest, 0.5),
                 1.0e6 * percentile (total, 0.999), ticksWithoutLock);
    return 0;
}
