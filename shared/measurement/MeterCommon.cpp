/*
 * Works out the VU and PPM settings laws from raw knob values; each function is pure and keeps no
 * state between calls.
 */
#include "MeterCommon.h"
#include "NumberText.h"

#include <cmath>

namespace tarn
{

float holdTimePosition (float c) noexcept
{
    struct Replacement { float position, replacement; };

    static constexpr Replacement table[] =
    {
        { 1.75f, 1.6f },    { 2.0f, 1.7f },     { 5.75f, 5.6f },    { 6.0f, 5.7f },
        { 8.0f, 8.155f },   { 11.75f, 11.6f },  { 12.0f, 11.76f },  { 14.0f, 14.47f },
        { 14.25f, 14.52f }, { 14.5f, 14.6f },   { 16.0f, 16.025f }, { 18.0f, 18.451f },
        { 18.25f, 18.5f },  { 18.5f, 18.6f },
    };

    for (auto& row : table)
        if (row.position == c)
            return row.replacement;

    return c;
}

double referenceGainFor (float raw) noexcept
{
    return std::pow (10.0, (24.0 * (double) raw - 24.0) * 0.05000000074505806);
}

double overSamplesFor (float raw) noexcept
{
    // A raw value of 0.5 gives int (4.5 + 0.5) + 1 = 6 samples; raw 0 gives 1 and raw 1 gives 10.
    return truncToInt (9.0 * (double) raw + 0.5) + 1;
}

double overRefStepFor (float raw) noexcept
{
    // A raw value of 0.5 gives int (1.5 + 0.5) = 2, so a step of 2/3.
    return truncToInt (3.0 * (double) raw + 0.5) / 3.0;
}

} // namespace tarn
