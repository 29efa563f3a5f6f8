// The mono VU meter's block processing against its literal steps, in seconds of audio per second
// of CPU, beside the stereo VU meter's figures (meter_bench) in the same run of scripts/bench.sh.
#include <support/MonoVuReference.h>
#include "BenchSupport.h"

using namespace tarn;
using namespace tarn::bench;

namespace
{
    void production (benchmark::State& state, int inputs)    { bench::production<TarnKestraMAudioProcessor> (state, inputs); }
    void literal (benchmark::State& state, int inputs)       { bench::literal<TarnKestraMAudioProcessor, test::MonoVuReference> (state, inputs); }
}

BENCHMARK_CAPTURE (production, vu_mono_meter_stereo_input, 2);
BENCHMARK_CAPTURE (literal,    vu_mono_meter_stereo_input, 2);
BENCHMARK_CAPTURE (production, vu_mono_meter_mono_input, 1);
BENCHMARK_CAPTURE (literal,    vu_mono_meter_mono_input, 1);

BENCHMARK_MAIN();
