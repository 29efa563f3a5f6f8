/*
 * Shared setup for the meter throughput benchmarks: a fixed two-channel test block, a counter of
 * audio seconds per second, and two timed loops. production runs the prepared processor's
 * processBlock; literal builds a Reference from the same processor and runs its process on the
 * same samples. Each loop reprocesses one block every iteration, keeps the left needle reading
 * observable, then calls report.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <benchmark/benchmark.h>
#include "PreparedMeter.h"
#include <tests/support/ProcessorProbe.h>

#include <cmath>

namespace tarn::bench
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** Half a second of programme-like material in blocks: a tone with noise. */
    inline juce::AudioBuffer<float> programme (int channels)
    {
        juce::AudioBuffer<float> b (channels, blockSize);
        /* The fixed seed gives every run the same noise, so figures compare across runs. */
        juce::Random r (7);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (ch, i, 0.5f * std::sin (0.0654f * (float) i) + 0.2f * (r.nextFloat() - 0.5f));

        return b;
    }

    /** Seconds of audio per second of CPU. */
    inline void report (benchmark::State& state)
    {
        /* For example, 1000 iterations give 1000 × 512 / 48000 ≈ 10.67 s of audio; kIsRate divides
           this by the run's time. */
        const double audioSeconds = (double) state.iterations() * blockSize / rate;
        state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    }

    /** The meter's own block processing. */
    template <typename Processor>
    void production (benchmark::State& state, int inputs)
    {
        PreparedMeter<Processor> meter (inputs, rate, blockSize);
        /* Built with two channels whatever inputs is. */
        auto buffer = programme (2);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            meter.processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (test::probe (*meter.processor).needleL);
        }

        report (state);
    }

    /** The same measurement by the literal steps (the tests' reference). */
    template <typename Processor, typename Reference>
    void literal (benchmark::State& state, int inputs)
    {
        PreparedMeter<Processor> meter (inputs, rate, blockSize);
        Reference reference (*meter.processor);
        auto buffer = programme (2);
        const float* channels[2] = { buffer.getReadPointer (0), buffer.getReadPointer (1) };

        for (auto _ : state)
        {
            reference.process (channels, inputs, blockSize, rate, 0.0f);
            benchmark::DoNotOptimize (reference.needleL);
        }

        report (state);
    }
}
