#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if (defined (__SSE2__) || defined (_M_X64)) && ! defined (TARN_PAIR_SCALAR)
 #include <emmintrin.h>
 #define TARN_PAIR_SSE2 1
#else
 #define TARN_PAIR_SSE2 0
#endif

namespace tarn
{

//==============================================================================
/** Two doubles that take the same steps side by side: the left and the right channel (or needle)
    of a stereo meter in the two lanes of one vector register. Each lane's arithmetic is exactly
    the scalar arithmetic, operation by operation, so the results are the same bits; one
    instruction just does both channels. Where the processor has no such registers (or with
    TARN_PAIR_SCALAR defined, which the tests use) the pair is two plain doubles.
*/
struct DoublePair
{
   #if TARN_PAIR_SSE2
    __m128d v;

    static DoublePair of (double left, double right) noexcept     { return { _mm_set_pd (right, left) }; }
    static DoublePair both (double x) noexcept                     { return { _mm_set1_pd (x) }; }
    static DoublePair load (const double* p) noexcept             { return { _mm_loadu_pd (p) }; }

    /** Two floats, widened. */
    static DoublePair widen (float left, float right) noexcept
    {
        return { _mm_cvtps_pd (_mm_setr_ps (left, right, 0.0f, 0.0f)) };
    }

    /** The right lane of a and the left lane of b: { a.right, b.left }. */
    static DoublePair join (DoublePair a, DoublePair b) noexcept  { return { _mm_shuffle_pd (a.v, b.v, 1) }; }

    /** The left lanes of a and b: { a.left, b.left }. */
    static DoublePair lefts (DoublePair a, DoublePair b) noexcept { return { _mm_unpacklo_pd (a.v, b.v) }; }

    void store (double* p) const noexcept                         { _mm_storeu_pd (p, v); }
    double left() const noexcept                                   { return _mm_cvtsd_f64 (v); }
    double right() const noexcept                                  { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept   { return { _mm_add_pd (a.v, b.v) }; }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept   { return { _mm_sub_pd (a.v, b.v) }; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept   { return { _mm_mul_pd (a.v, b.v) }; }
    DoublePair operator-() const noexcept                          { return { _mm_xor_pd (v, _mm_set1_pd (-0.0)) }; }

    /** Each lane narrowed to single precision and widened again; the two floats go to
        narrowed[0] and narrowed[1]. */
    DoublePair throughFloat (float* narrowed) const noexcept
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (narrowed), _mm_castps_si128 (f));
        return { _mm_cvtps_pd (f) };
    }

    /** A lane mask: all bits set in the lanes where a > b, none elsewhere. */
    friend DoublePair greater (DoublePair a, DoublePair b) noexcept  { return { _mm_cmpgt_pd (a.v, b.v) }; }
    friend DoublePair greaterOrEqual (DoublePair a, DoublePair b) noexcept  { return { _mm_cmpge_pd (a.v, b.v) }; }

    /** The lanes set in either mask. */
    friend DoublePair either (DoublePair a, DoublePair b) noexcept  { return { _mm_or_pd (a.v, b.v) }; }

    /** Whether the mask is set in either lane. */
    friend bool any (DoublePair mask) noexcept                     { return _mm_movemask_pd (mask.v) != 0; }

    /** The smaller of each lane (b where either is NaN). */
    friend DoublePair minimum (DoublePair a, DoublePair b) noexcept { return { _mm_min_pd (a.v, b.v) }; }

    /** Per lane a > b ? a : b (b where either is NaN or both are zeros): select (greater (a, b), a, b)
        in one instruction. */
    friend DoublePair maximum (DoublePair a, DoublePair b) noexcept { return { _mm_max_pd (a.v, b.v) }; }

    /** Per lane: 0 where the mask is set, else a. */
    friend DoublePair zeroWhere (DoublePair mask, DoublePair a) noexcept  { return { _mm_andnot_pd (mask.v, a.v) }; }

    /** The magnitude of each lane. */
    friend DoublePair magnitude (DoublePair a) noexcept             { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }

    /** Each lane narrowed to single precision and widened again. */
    DoublePair throughFloat() const noexcept                       { return { _mm_cvtps_pd (_mm_cvtpd_ps (v)) }; }

    /** Per lane: a where the mask is set, else b, bit for bit. */
    friend DoublePair select (DoublePair mask, DoublePair a, DoublePair b) noexcept
    {
        return { _mm_or_pd (_mm_and_pd (mask.v, a.v), _mm_andnot_pd (mask.v, b.v)) };
    }
   #else
    double l, r;

    static DoublePair of (double left, double right) noexcept     { return { left, right }; }
    static DoublePair both (double x) noexcept                     { return { x, x }; }
    static DoublePair load (const double* p) noexcept             { return { p[0], p[1] }; }
    static DoublePair widen (float left, float right) noexcept    { return { (double) left, (double) right }; }

    static DoublePair join (DoublePair a, DoublePair b) noexcept  { return { a.r, b.l }; }
    static DoublePair lefts (DoublePair a, DoublePair b) noexcept { return { a.l, b.l }; }

    void store (double* p) const noexcept                         { p[0] = l; p[1] = r; }
    double left() const noexcept                                   { return l; }
    double right() const noexcept                                  { return r; }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept   { return { a.l + b.l, a.r + b.r }; }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept   { return { a.l - b.l, a.r - b.r }; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept   { return { a.l * b.l, a.r * b.r }; }
    DoublePair operator-() const noexcept                          { return { -l, -r }; }

    DoublePair throughFloat (float* narrowed) const noexcept
    {
        narrowed[0] = (float) l;
        narrowed[1] = (float) r;
        return { (double) narrowed[0], (double) narrowed[1] };
    }

    static double laneMask (bool condition) noexcept
    {
        const std::uint64_t bits = 0 - (std::uint64_t) condition;
        double mask;
        std::memcpy (&mask, &bits, sizeof (double));
        return mask;
    }

    static double laneSelect (double mask, double a, double b) noexcept
    {
        std::uint64_t m, x, y;
        std::memcpy (&m, &mask, sizeof (double));
        std::memcpy (&x, &a, sizeof (double));
        std::memcpy (&y, &b, sizeof (double));
        const std::uint64_t bits = (x & m) | (y & ~m);
        double result;
        std::memcpy (&result, &bits, sizeof (double));
        return result;
    }

    friend DoublePair greater (DoublePair a, DoublePair b) noexcept  { return { laneMask (a.l > b.l), laneMask (a.r > b.r) }; }
    friend DoublePair zeroWhere (DoublePair mask, DoublePair a) noexcept  { return select (mask, both (0.0), a); }
    friend DoublePair magnitude (DoublePair a) noexcept             { return { std::fabs (a.l), std::fabs (a.r) }; }
    DoublePair throughFloat() const noexcept                       { return { (double) (float) l, (double) (float) r }; }
    friend DoublePair greaterOrEqual (DoublePair a, DoublePair b) noexcept { return { laneMask (a.l >= b.l), laneMask (a.r >= b.r) }; }
    friend DoublePair either (DoublePair a, DoublePair b) noexcept
    {
        std::uint64_t al, ar, bl, br;
        std::memcpy (&al, &a.l, sizeof (double)); std::memcpy (&ar, &a.r, sizeof (double));
        std::memcpy (&bl, &b.l, sizeof (double)); std::memcpy (&br, &b.r, sizeof (double));
        const std::uint64_t l = al | bl, r = ar | br;
        DoublePair result;
        std::memcpy (&result.l, &l, sizeof (double));
        std::memcpy (&result.r, &r, sizeof (double));
        return result;
    }

    friend bool any (DoublePair mask) noexcept
    {
        std::uint64_t l, r;
        std::memcpy (&l, &mask.l, sizeof (double));
        std::memcpy (&r, &mask.r, sizeof (double));
        return (l | r) != 0;
    }
    friend DoublePair minimum (DoublePair a, DoublePair b) noexcept { return { a.l < b.l ? a.l : b.l, a.r < b.r ? a.r : b.r }; }
    friend DoublePair maximum (DoublePair a, DoublePair b) noexcept { return { a.l > b.l ? a.l : b.l, a.r > b.r ? a.r : b.r }; }
    friend DoublePair select (DoublePair mask, DoublePair a, DoublePair b) noexcept
    {
        return { laneSelect (mask.l, a.l, b.l), laneSelect (mask.r, a.r, b.r) };
    }
   #endif
};

} // namespace tarn
