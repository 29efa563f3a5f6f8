/*
 * Number helpers: text with nine significant digits, and a truncation to int that flags input out
 * of range.
 */
#include "NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace tarn
{

juce::String formatG9 (double value)
{
    if (std::isnan (value))
        return std::signbit (value) ? "-nan" : "nan";

    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";

    char buffer[64];
    // Nine significant digits in the shorter of fixed or exponent form; e.g. 0.1 gives "0.1" and
    // 1e20 gives "1e+20".
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 9);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

int truncToInt (double value) noexcept
{
    // NaN fails both comparisons and gives INT_MIN; -2147483648.5 is in range and truncates to
    // INT_MIN as well.
    if (! (value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;

    return static_cast<int> (value);
}

} // namespace tarn
