#pragma once

#include <shared/measurement/PpmMeasurement.h>

namespace tarn::test
{

/** n levels through one PPM needle, stepped on a local copy that is written back at the end, as
    the meters run a chunk of samples. */
inline void runPpmChunk (PpmMeasurement::Needle& needle, const float* levels, int n, const PpmMeasurement::Block& b) noexcept
{
    auto s = needle;

    for (int i = 0; i < n; ++i)
        s.step (levels[i], b);

    needle = s;
}

} // namespace tarn::test
