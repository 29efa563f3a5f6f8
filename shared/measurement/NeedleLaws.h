#pragma once

#include <cmath>

namespace tarn::needleLaw
{

//==============================================================================
// Where a needle stands for a value: the laws the needle meters draw by and the artwork tool
// marks the dials by. Angles in radians, anticlockwise from the positive x axis.

/** VU: 136.5 degrees minus 91 degrees times g, g = (v / 1.44)^1.2 for v > 0, else v / 1.44, so
    that 0 rests at 136.5 degrees and 1.44 lies at 45.5 degrees (1.0 is 0 VU). */
inline double vuAngle (double v) noexcept
{
    const double g = v > 0.0 ? std::pow (v / 1.44, 1.2) : v / 1.44;
    return 2.3823744289722595 - 1.5882496193148399 * g;
}

/** PPM: 3.75 degrees per decibel with 1.0 (the reference level) at 89.69 degrees, held between
    the stops at 150 degrees (left, also for no level at all) and 30 degrees (right). */
inline double ppmAngle (double v) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double rightStop = 0.5235987755982988;     // pi / 6
    constexpr double leftStop = 2.6179938779914944;      // 5 pi / 6

    const double angle = pi - 20.0 * std::log10 (16.0 * v) * pi / 48.0;

    if (! (angle <= leftStop))
        return leftStop;

    return angle < rightStop ? rightStop : angle;
}

/** The point at distance r from a pivot along a needle at this angle, in pixel coordinates (y
    downwards) whose pixel centres lie half a pixel off the pivot's coordinates. */
struct Point { double x, y; };

inline Point needlePoint (double pivotX, double pivotY, double angle, double r) noexcept
{
    return { pivotX + 0.5 + r * std::cos (angle), pivotY + 0.5 - r * std::sin (angle) };
}

} // namespace tarn::needleLaw
