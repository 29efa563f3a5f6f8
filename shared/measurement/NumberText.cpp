/*
 * Converts doubles to and from text for the measurement code without depending on the locale:
 * formatG9 writes nine significant digits with std::to_chars, decimalValue reads through
 * juce::String::getDoubleValue after shortening absurd exponents, truncToInt gives INT_MIN where
 * no int fits, and fixedDecimals rounds the magnitude to a scaled integer and splits it into whole
 * and fraction.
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
    // The buffer is far wider than any nine-digit general form, whose longest is about 16
    // characters, as in -1.23456789e-308.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 9);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

double decimalValue (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto start = p;

    if (*p == '+' || *p == '-')
        ++p;

    // Text that does not start with a number ("nan", "inf", "Infinity" among it) reads as 0.
    if (! (p.isDigit() || (*p == '.' && p[1] >= '0' && p[1] <= '9')))
        return 0.0;

    bool mantissa = false;
    while (p.isDigit()) { ++p; mantissa = true; }
    if (*p == '.') ++p;
    while (p.isDigit()) { ++p; mantissa = true; }

    if (mantissa && (*p == 'e' || *p == 'E'))
    {
        auto e = p + 1;

        if (*e == '+' || *e == '-')
            ++e;

        // Leading exponent zeros are skipped first, so "1e0000005" counts one digit and is read
        // unchanged; "1e1234567" counts seven and is read as "1e999999".
        while (*e == '0')
            ++e;

        auto digits = e;
        int count = 0;

        while (digits.isDigit()) { ++digits; ++count; }

        // Any exponent of six or more digits is far outside the range of a double; six nines
        // say the same thing without overflowing.
        if (count > 5)
            return (juce::String (start, e) + "999999" + juce::String (digits)).getDoubleValue();
    }

    return text.getDoubleValue();
}

int truncToInt (double value) noexcept
{
    // NaN fails both comparisons; -2147483648.7 passes and truncates to INT_MIN itself.
    if (! (value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;

    return static_cast<int> (value);
}

juce::String fixedDecimals (double x, int decimals)
{
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0;

    // Example: x = -1.25 with one decimal gives digits 13, whole 1, fraction 3, so the text is
    // "-1.3".
    const auto digits = (juce::int64) (std::abs (x) * scale + 0.5);
    const auto whole = digits / (juce::int64) scale;
    const auto fraction = digits % (juce::int64) scale;

    juce::String text (x < 0 ? "-" : "");
    text << juce::String (whole);

    if (decimals > 0)
        text << "." << juce::String (fraction).paddedLeft ('0', decimals);

    return text;
}

} // namespace tarn
