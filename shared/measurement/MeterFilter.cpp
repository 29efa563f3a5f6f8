/*
 * Builds MeterFilter's coefficients. coefficientsFor works them out from the type, frequency, q
 * and gain without touching the filter. applyCoefficients installs a result, and
 * computeCoefficients chains the two. The constructor, setSampleRate and clearHistory each end in
 * computeCoefficients, so the frequency they store is always pulled under 0.499 x the sample rate.
 */
#include "MeterFilter.h"

#include <cmath>

namespace tarn
{

// The coefficients start at 1 and the offset at 1e-14. computeCoefficients then replaces the
// coefficients and clamps the frequency.
MeterFilter::MeterFilter (double rate, int filterType, double freq, double qValue, double gain) noexcept
    : sampleRate (rate), type (filterType), frequency (freq), q (qValue), gainDb (gain),
      offset (1.0e-14),
      a0 (1.0), a1 (1.0), a2 (1.0), b0 (1.0), b1 (1.0), b2 (1.0),
      x0 (0.0), x1 (0.0), x2 (0.0), y0 (0.0), y1 (0.0), y2 (0.0)
{
    computeCoefficients();
}

void MeterFilter::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    // With a rate of 10000, r becomes 44100 and this clamp allows up to 22005.9 Hz.
    // coefficientsFor then clamps again against the real rate, to 4990 Hz.
    const double r = (rate >= 20000.0 && rate <= 200000.0) ? rate : 44100.0;

    if (frequency > 0.499 * r)
        frequency = 0.499 * r;

    computeCoefficients();
}

MeterFilter::Coefficients MeterFilter::coefficientsFor (double freq, double qValue) const noexcept
{
    Coefficients c;

    if (freq > 0.499 * sampleRate)
        freq = 0.499 * sampleRate;

    c.frequency = freq;

    double k = 0.0;
    // The Q factor (1 - m) uses m = (freq / (divisor x rate))^k. For a high-pass at 0.499 x the
    // rate, m = (0.499 / 0.5001)^6, about 0.987, so the Q drops to about 1.3 % of its value. At 4
    // Hz and 48000, m is negligible.
    double nyquistDivisor = 0.5001;

    switch (type)
    {
        case 1:  k = 6.0; break;
        case 3:  k = 3.5; break;
        case 4:
        case 5:
        case 6:  k = 2.8; break;
        case 7:  k = 4.0; break;
        case 8:  k = 8.0; nyquistDivisor = 0.50001; break;
        default: break;
    }

    // Types outside 1..10 take this branch too and keep the Coefficients defaults of 1.
    const bool secondOrder = (type >= 1 && type <= 10 && type != 2 && type != 9);

    if (! secondOrder)
    {
        if (type == 2 || type == 9)
        {
            // The pole p shrinks a value to 0.005 over rate / freq samples. For example, 100 Hz at
            // 48000 gives p = 0.005^(1/480), about 0.98902. Type 2 keeps a1 at its default of 1.
            const double p = std::pow (0.005, freq / sampleRate);
            c.a0 = p;

            if (type == 9)
                c.a1 = (p + 1.0) * 0.5;
        }

        return c;
    }

    const double w = freq * 6.283185307179586 / sampleRate;
    const double s = std::sin (w);
    const double cs = std::cos (w);
    const double A = std::pow (10.0, gainDb / 40.0);
    // Type 10 keeps the Q it was given, with no reduction near Nyquist.
    const double m = (type == 10) ? 0.0 : std::pow (freq / (nyquistDivisor * sampleRate), k);
    const double qe = (type == 10) ? qValue : (1.0 - m) * qValue;
    const double alpha = s / (2.0 * qe);

    double na0 = 1.0, na1 = 1.0, na2 = 1.0, nb0 = 1.0, nb1 = 1.0, nb2 = 1.0;

    switch (type)
    {
        case 1:
            na0 = 1.0 + alpha; na1 = -2.0 * cs; na2 = 1.0 - alpha;
            nb0 = (1.0 + cs) * 0.5; nb1 = -(1.0 + cs); nb2 = nb0;
            break;

        case 3:
        {
            const double beta = s * std::sqrt (A) / qe;
            na0 = (A + 1.0) + (A - 1.0) * cs + beta;
            na1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
            na2 = (A + 1.0) + (A - 1.0) * cs - beta;
            nb0 = A * ((A + 1.0) - (A - 1.0) * cs + beta);
            nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
            nb2 = A * ((A + 1.0) - (A - 1.0) * cs - beta);
            break;
        }

        case 4:
            na0 = 1.0 + alpha / A; na1 = -2.0 * cs; na2 = 1.0 - alpha / A;
            nb0 = 1.0 + alpha * A; nb1 = -2.0 * cs; nb2 = 1.0 - alpha * A;
            break;

        case 5:
            na0 = 1.0 + alpha; na1 = -2.0 * cs; na2 = 1.0 - alpha;
            nb0 = alpha; nb1 = 0.0; nb2 = -alpha;
            break;

        case 6:
            na0 = 1.0 + alpha; na1 = -2.0 * cs; na2 = 1.0 - alpha;
            nb0 = 1.0; nb1 = -2.0 * cs; nb2 = 1.0;
            break;

        case 7:
        {
            const double beta = s * std::sqrt (A) / qe;
            na0 = (A + 1.0) - (A - 1.0) * cs + beta;
            na1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
            na2 = (A + 1.0) - (A - 1.0) * cs - beta;
            nb0 = A * ((A + 1.0) + (A - 1.0) * cs + beta);
            nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
            nb2 = A * ((A + 1.0) + (A - 1.0) * cs - beta);
            break;
        }

        case 8:
            na0 = 1.0 + alpha; na1 = -2.0 * cs; na2 = 1.0 - alpha;
            nb0 = (1.0 - cs) * 0.5; nb1 = 1.0 - cs; nb2 = nb0;
            break;

        case 10:
            na0 = 1.0 + alpha; na1 = -2.0 * cs; na2 = 1.0 - alpha;
            nb0 = 1.0 - alpha; nb1 = -2.0 * cs; nb2 = 1.0 + alpha;
            break;

        default:
            break;
    }

    // a0 keeps the unnormalised na0, while the rest are divided by it. The second-order recursion
    // reads only a1, a2 and b0..b2.
    c.a0 = na0;
    c.a1 = na1 / na0;
    c.a2 = na2 / na0;
    c.b0 = nb0 / na0;
    c.b1 = nb1 / na0;
    c.b2 = nb2 / na0;
    return c;
}

void MeterFilter::applyCoefficients (double qValue, const Coefficients& c) noexcept
{
    q = qValue;
    frequency = c.frequency;
    a0 = c.a0; a1 = c.a1; a2 = c.a2;
    b0 = c.b0; b1 = c.b1; b2 = c.b2;

    // Each computation gives the low-pass a positive 1e-12 offset, whatever sign it had reached,
    // including after setSampleRate and clearHistory. Other types keep their offset and its
    // current sign.
    if (type == 8)
        offset = 1.0e-12;
}

void MeterFilter::computeCoefficients() noexcept
{
    applyCoefficients (q, coefficientsFor (frequency, q));
}

void MeterFilter::clearHistory() noexcept
{
    x0 = x1 = x2 = 0.0;
    y0 = y1 = y2 = 0.0;
    computeCoefficients();
}

} // namespace tarn
