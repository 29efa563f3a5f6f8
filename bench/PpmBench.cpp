// The PPM's block processing against its literal steps, in seconds of audio per second of CPU.
#include <support/PpmReference.h>
#include "BenchSupport.h"

using namespace tarn;
using namespace tarn::bench;

namespace
{
    void production (benchmark::State& state, int inputs)    { bench::production<TarnOrvelAudioProcessor> (state, inputs); }
    void literal (benchmark::State& state, int inputs)       { bench::literal<TarnOrvelAudioProcessor, test::PpmReference> (state, inputs); }
}

BENCHMARK_CAPTURE (production, ppm_stereo, 2);
BENCHMARK_CAPTURE (literal,    ppm_stereo, 2);
BENCHMARK_CAPTURE (production, ppm_mono_input, 1);
BENCHMARK_CAPTURE (literal,    ppm_mono_input, 1);

BENCHMARK_MAIN();
