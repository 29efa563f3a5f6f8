// The mono PPM's block processing against its literal steps, in seconds of audio per second of CPU.
// scripts/bench.sh runs it right after the stereo PPM's benchmark (each plug-in's processor needs a
// program of its own).
#include <support/MonoPpmReference.h>
#include "BenchSupport.h"

using namespace tarn;
using namespace tarn::bench;

namespace
{
    void production (benchmark::State& state, int inputs)    { bench::production<TarnOrvelMAudioProcessor> (state, inputs); }
    void literal (benchmark::State& state, int inputs)       { bench::literal<TarnOrvelMAudioProcessor, test::MonoPpmReference> (state, inputs); }
}

BENCHMARK_CAPTURE (production, ppm_mono_stereo_input, 2);
BENCHMARK_CAPTURE (literal,    ppm_mono_stereo_input, 2);
BENCHMARK_CAPTURE (production, ppm_mono_mono_input, 1);
BENCHMARK_CAPTURE (literal,    ppm_mono_mono_input, 1);

BENCHMARK_MAIN();
