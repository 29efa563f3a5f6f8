// The PPM's block processing against its literal steps, in seconds of audio per second of CPU.
#include <support/PpmReference.h>
#include "BenchSupport.h"

using namespace tarn;
using namespace tarn::bench;

namespace
{
    void production (benchmark::State& state, int inputs)
    {
        Prepared<TarnOrvelAudioProcessor> meter (inputs);
        auto buffer = programme (2);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            meter.processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (meter.processor->needleL);
        }

        report (state);
    }

    void literal (benchmark::State& state, int inputs)
    {
        Prepared<TarnOrvelAudioProcessor> meter (inputs);
        test::PpmReference reference (*meter.processor);
        auto buffer = programme (2);
        const float* channels[2] = { buffer.getReadPointer (0), buffer.getReadPointer (1) };

        for (auto _ : state)
        {
            reference.process (channels, inputs, blockSize, rate, 0.0);
            benchmark::DoNotOptimize (reference.needleL);
        }

        report (state);
    }
}

BENCHMARK_CAPTURE (production, ppm_stereo, 2);
BENCHMARK_CAPTURE (literal,    ppm_stereo, 2);
BENCHMARK_CAPTURE (production, ppm_mono_input, 1);
BENCHMARK_CAPTURE (literal,    ppm_mono_input, 1);

BENCHMARK_MAIN();
