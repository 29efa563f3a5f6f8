#pragma once

#include "NumberText.h"

namespace tarn
{

//==============================================================================
/** Where the sum of a hold mode is formed: the stereo VU editor adds in single precision; the
    processors, the PPM editors and the mono editors in double. */
enum class HoldSum
{
    single,
    doublePrecision
};

/** The hold mode of a Hold parameter value, float (int (2v + 0.5)) cut toward zero: 0 Off,
    1 Infinity, 2 On. 2v is exact in either precision; only the sum differs, so that a value just
    below 0.25 (0.2499999851) gives Infinity with the single sum and Off with the double one. */
inline float holdModeOf (float holdParameter, HoldSum sum) noexcept
{
    const float twice = holdParameter * 2.0f;

    if (sum == HoldSum::single)
        return (float) truncToInt (twice + 0.5f);

    return (float) truncToInt ((double) twice + 0.5);
}

/** The hold mode that the processors keep for their Hold parameter (the sum in double). */
inline float holdModeOf (float holdParameter) noexcept
{
    return holdModeOf (holdParameter, HoldSum::doublePrecision);
}

/** The Hold parameter's text for a hold mode: "On", "Infinity", or "Off" for any other value. */
inline const char* holdModeText (float mode) noexcept
{
    return mode == 2.0f ? "On" : (mode == 1.0f ? "Infinity" : "Off");
}

/** An Infinity latch at this value is cleared: -0.05 is the bottom of the needles' travel, where
    the needle meters clamp every value, so a cleared latch shows no held peak. */
constexpr double clearedLatch = -0.05;

} // namespace tarn
