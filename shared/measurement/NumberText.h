#pragma once

#include <juce_core/juce_core.h>

namespace tarn
{

/** The text of a number as the C library's "%.9g" writes it in the C locale: at most nine
    significant digits, no trailing zeros, a point as the decimal separator ("0.5", "1",
    "0.100000001"). Independent of the host's locale.
*/
juce::String formatG9 (double value);

/** The number at the start of a text, as juce::String::getDoubleValue reads it (leading blanks,
    sign, digits, decimal point, exponent; 0 when the text does not start with a number, "nan" and
    "inf" included), except that an exponent of absurd length is read as the out-of-range
    exponent it is, instead of overflowing the framework's integer arithmetic. */
double decimalValue (const juce::String& text);

/** int() of the measurement code: cuts toward zero. Values that no int can hold (NaN, infinities,
    anything beyond the int range) give INT_MIN, as the x86 conversion instruction does, instead of
    undefined behaviour.
*/
int truncToInt (double value) noexcept;

/** A number with a fixed count of decimals, as the meters' texts show it: the magnitude times
    10^decimals taken to the nearest integer (halves up), a "-" in front of any negative value
    (so a value just below zero reads "-0.0"). */
juce::String fixedDecimals (double x, int decimals);

} // namespace tarn
