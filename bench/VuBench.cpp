// Block processing speed, in seconds of audio per second of CPU ("x_realtime"), for blocks of 512
// samples at 48 kHz:
//   production  the meters' processBlock
//   literal     the same measurement with the ballistic filter retuned three times per sample
//   biquads     two plain biquads per channel per sample (the 4 Hz high-pass and a fixed low-pass)
//   floor       copying the block, as the host wrapper does before the meter sees it
#include <support/VuReference.h>
#include "BenchSupport.h"

#include <cstring>

using namespace tarn;

using namespace tarn::bench;

namespace
{
    void production (benchmark::State& state, int inputs)    { bench::production<TarnKestraAudioProcessor> (state, inputs); }
    void literal (benchmark::State& state, int inputs)       { bench::literal<TarnKestraAudioProcessor, test::VuReference> (state, inputs); }

    void plainBiquads (benchmark::State& state, int channels)
    {
        std::vector<MeterFilter> highPass (2, MeterFilter (rate, 1, 4.0, 0.5, 0.0));
        std::vector<MeterFilter> lowPass (2, MeterFilter (rate, 8, 1.43, 0.8972, 0.0));
        auto buffer = programme (2);
        float out = 0;

        for (auto _ : state)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                const float* in = buffer.getReadPointer (ch);
                auto hp = highPass[(size_t) ch];
                auto lp = lowPass[(size_t) ch];

                for (int i = 0; i < blockSize; ++i)
                    out = (float) lp.processBiquadSample (std::abs ((float) hp.processSample (in[i])));

                highPass[(size_t) ch] = hp;
                lowPass[(size_t) ch] = lp;
            }

            benchmark::DoNotOptimize (out);
        }

        report (state);
    }

    void floorCopy (benchmark::State& state, int channels)
    {
        auto input = programme (2);
        juce::AudioBuffer<float> output (2, blockSize);

        for (auto _ : state)
        {
            for (int ch = 0; ch < channels; ++ch)
                std::memcpy (output.getWritePointer (ch), input.getReadPointer (ch), sizeof (float) * blockSize);

            benchmark::DoNotOptimize (output.getWritePointer (0));
            benchmark::ClobberMemory();
        }

        report (state);
    }
}

BENCHMARK_CAPTURE (production,   vu_stereo, 2);
BENCHMARK_CAPTURE (literal,      vu_stereo, 2);
BENCHMARK_CAPTURE (plainBiquads, stereo,    2);
BENCHMARK_CAPTURE (floorCopy,    stereo,    2);
BENCHMARK_CAPTURE (production,   vu_mono_input, 1);
BENCHMARK_CAPTURE (literal,      vu_mono_input, 1);
BENCHMARK_CAPTURE (plainBiquads, mono,      1);
BENCHMARK_CAPTURE (floorCopy,    mono,      1);

BENCHMARK_MAIN();
