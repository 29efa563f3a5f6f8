#pragma once

namespace tarn
{

//==============================================================================
/** The filter types the meters build (numbers of MeterFilter's type list below). */
namespace MeterFilterType
{
    constexpr int highPass = 1;     // second-order high-pass: the 4 Hz input filters
    constexpr int lowPass = 8;      // second-order low-pass: the VU needles' ballistics
}

//==============================================================================
/** The meters' one filter: a second-order section in direct form I, or a one-pole section, in
    double precision, with its type chosen by a number:

        0 pass-through, 1 second-order high-pass, 2 one-pole high-pass, 3 low shelf, 4 peaking,
        5 band-pass (0 dB peak), 6 notch, 7 high shelf, 8 second-order low-pass,
        9 one-pole low-pass, 10 all-pass.

    The second-order forms are the usual cookbook biquads, with the Q reduced towards Nyquist by
    a factor (1 - m) per type. A tiny offset whose sign flips on every sample is added to the input
    and to the fed-back output, which keeps denormals out of the recursion.

    Plain data: no virtual functions, no allocation; the owner keeps it on the heap.
*/
class MeterFilter
{
public:
    MeterFilter (double sampleRate, int type, double frequency, double q, double gainDb) noexcept;

    /** Stores the rate, lowers the frequency below 0.499 x the rate (44100 for a rate outside
        20000..200000) and recomputes the coefficients. The history stays. */
    void setSampleRate (double rate) noexcept;

    /** Recomputes the coefficients from the fields; the history is not touched. */
    void computeCoefficients() noexcept;

    /** One sample through the filter, for every type. */
    inline double processSample (double x) noexcept;

    /** One sample through the second-order section whatever the type (type 0 passes it). */
    inline double processBiquadSample (double x) noexcept;

    /** True for the types that processSample runs as a second-order section (all but 0, 2 and
        9): for them processSample equals processSecondOrderSample. */
    bool runsAsSecondOrder() const noexcept          { return type != 0 && type != 2 && type != 9; }

    /** processSample without the look at the type, for a filter that runsAsSecondOrder(). */
    inline double processSecondOrderSample (double x) noexcept;

    /** Zeroes the history and recomputes the coefficients; the offset stays. */
    void clearHistory() noexcept;

    //==============================================================================
    /** A set of normalised coefficients with the values the computation left in the fields. */
    struct Coefficients
    {
        double frequency = 0, a0 = 1, a1 = 1, a2 = 1, b0 = 1, b1 = 1, b2 = 1;
    };

    /** The coefficients that computeCoefficients would produce for this filter with the given
        frequency and q, without changing the filter. */
    Coefficients coefficientsFor (double frequency, double q) const noexcept;

    /** Sets q, frequency and the coefficients as computeCoefficients would for them (type 8 also
        sets the offset to +1e-12 as a computation does). */
    void applyCoefficients (double q, const Coefficients& c) noexcept;

    //==============================================================================
    double sampleRate;
    int type;
    double frequency;
    double q;
    double gainDb;
    double offset;
    double a0, a1, a2, b0, b1, b2;
    double x0, x1, x2;
    double y0, y1, y2;

private:
    inline double runSecondOrder() noexcept;
};

//==============================================================================
// The per-sample steps are inline: the meters run them for every sample of every block.

inline double MeterFilter::runSecondOrder() noexcept
{
    const double y = b0 * x0 + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x0;
    y2 = y1;
    y1 = y + offset;
    y0 = y;
    return y;
}

inline double MeterFilter::processSample (double x) noexcept
{
    offset = -offset;
    x0 = x + offset;

    if (type == 0)
        return x;

    if (type == 2)
    {
        y0 = (x0 - x1) * a1 + a0 * y0;
        x1 = x0;
        return y0;
    }

    if (type == 9)
    {
        y0 = (y0 - x0) * a0 + x0;
        return y0;
    }

    return runSecondOrder();
}

inline double MeterFilter::processSecondOrderSample (double x) noexcept
{
    offset = -offset;
    x0 = x + offset;
    return runSecondOrder();
}

inline double MeterFilter::processBiquadSample (double x) noexcept
{
    if (type == 0)
        return x;

    offset = -offset;
    x0 = x + offset;
    return runSecondOrder();
}

} // namespace tarn
