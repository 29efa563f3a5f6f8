#pragma once

#include "MeterCommon.h"
#include "MeterFilter.h"
#include "DoublePair.h"

#include <algorithm>

namespace tarn
{

//==============================================================================
/** The meters measure a block in chunks of at most this many samples. Each chunk runs the
    measurement's stages as separate passes over small arrays (the input high-passes, the meter's
    own matrix and rectification, the needles), so that every pass keeps its running state in
    registers and the passes without a recursion can use the vector unit. The arithmetic of every
    sample stays exactly what it is one sample at a time.
*/
constexpr int measureChunk = 64;

/** Calls fn (start, count) for the consecutive chunks of a block of n samples. */
template <typename Fn>
inline void forEachChunk (int n, Fn&& fn)
{
    for (int start = 0; start < n; start += measureChunk)
        fn (start, std::min (measureChunk, n - start));
}

//==============================================================================
/** True when every one of the n samples has a magnitude of at most 1e30 (no NaN, no infinity):
    the samples measurable() passes on as they are. Four samples are checked at a time. */
inline bool allOrdinary (const float* in, int n) noexcept
{
    int i = 0, unusual = 0;

   #if TARN_PAIR_SSE2
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto limit = _mm_set1_ps (1.0e30f);
    auto outside = _mm_setzero_ps();

    for (; i + 4 <= n; i += 4)      // "not at most the limit" is also true for a NaN
        outside = _mm_or_ps (outside, _mm_cmpnle_ps (_mm_and_ps (_mm_loadu_ps (in + i), magnitudeBits), limit));

    unusual = _mm_movemask_ps (outside);
   #endif

    for (; i < n; ++i)
        unusual |= (std::abs (in[i]) <= 1.0e30f) ? 0 : 1;

    return unusual == 0;
}

//==============================================================================
/** A MeterFilter's second-order section (MeterFilter::processSecondOrderSample) held in locals,
    run over a chunk in two passes: the inputs with their offsets and the feed-forward sums
    b0 x0 + b1 x1 + b2 x2 for every sample first, then the recursion, which is all that has to
    wait for the sample before. */
struct SecondOrderSection
{
    double b0, b1, b2, a1, a2;
    double x0, x1, x2, y0, y1, y2;
    double offset;

    void load (const MeterFilter& f) noexcept
    {
        b0 = f.b0; b1 = f.b1; b2 = f.b2; a1 = f.a1; a2 = f.a2;
        x0 = f.x0; x1 = f.x1; x2 = f.x2; y0 = f.y0; y1 = f.y1; y2 = f.y2;
        offset = f.offset;
    }

    void store (MeterFilter& f) const noexcept
    {
        f.x0 = x0; f.x1 = x1; f.x2 = x2; f.y0 = y0; f.y1 = y1; f.y2 = y2;
        f.offset = offset;
    }

    /** The first pass over n (1 to measureChunk) input samples: leaves the feed-forward sums in
        sums[0 .. n-1] and the filter's input history as it stands after the chunk. Two samples
        go through at a time, in the two lanes of a register. */
    inline void feedForward (const float* in, double* sums, int n) noexcept
    {
        if (! allOrdinary (in, n))
        {
            // A chunk with non-finite or huge samples: one sample at a time.
            for (int i = 0; i < n; ++i)
            {
                offset = -offset;
                x0 = measurable (in[i]) + offset;
                sums[i] = b0 * x0 + b1 * x1 + b2 * x2;
                x2 = x1;
                x1 = x0;
            }

            offset = (n & 1) != 0 ? -offset : offset;    // feedBack() flips it again per sample
            return;
        }

        // The offset flips before every sample: the chunk's first sample gets -offset.
        const auto offsets = DoublePair::of (-offset, offset);
        const auto c0 = DoublePair::both (b0), c1 = DoublePair::both (b1), c2 = DoublePair::both (b2);
        auto before = DoublePair::of (x2, x1);      // the two inputs before the pair
        int i = 0;

        for (; i + 1 < n; i += 2)
        {
            const auto x = DoublePair::widen (in[i], in[i + 1]) + offsets;
            const auto shifted = DoublePair::join (before, x);      // { x[i - 1], x[i] }
            (c0 * x + c1 * shifted + c2 * before).store (sums + i);
            before = x;
        }

        x2 = before.left();
        x1 = before.right();

        if (i < n)
        {
            x0 = (double) in[i] + (-offset);
            sums[i] = b0 * x0 + b1 * x1 + b2 * x2;
            x2 = x1;
            x1 = x0;
        }

        x0 = x1;
    }

    /** The recursion for sample i of the chunk, given its feed-forward sum. */
    inline double feedBack (double sum) noexcept
    {
        offset = -offset;
        const double y = sum - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = y + offset;
        y0 = y;
        return y;
    }
};

//==============================================================================
/** The input high-passes of one block: one filter (one input channel) or two, taken into locals
    when the block starts and written back by store() when it ends. run() gives, for every sample,
    float (filter.processSample (measurable (in[i]))), exactly as one call per sample would.
*/
class InputHighPasses
{
public:
    InputHighPasses (MeterFilter& leftFilter, MeterFilter* rightFilter) noexcept
        : left (leftFilter), right (rightFilter),
          secondOrder (leftFilter.runsAsSecondOrder() && (rightFilter == nullptr || rightFilter->runsAsSecondOrder()))
    {
        if (secondOrder)
        {
            sectionL.load (left);

            if (right != nullptr)
                sectionR.load (*right);
        }
    }

    /** Runs n (at most measureChunk) samples of each channel through the high-passes and calls
        sample (i, lr) for each of them in order, where lr holds the two filters' outputs narrowed
        to single precision (and widened again) side by side; with one channel both lanes hold
        the one output. The call is inlined into the filters' own loop, so that what the meter
        does with the sample overlaps the filters' recursion. */
    template <typename SampleFn>
    void run (const float* inL, const float* inR, int n, SampleFn&& sample) noexcept
    {
        if (n <= 0)
            return;

        if (! secondOrder)
        {
            // Filter types other than the second-order ones: one call per sample, type and all.
            for (int i = 0; i < n; ++i)
            {
                const auto l = (float) left.processSample (measurable (inL[i]));
                const auto r = right != nullptr ? (float) right->processSample (measurable (inR[i])) : l;
                sample (i, DoublePair::widen (l, r));
            }

            return;
        }

        if (right == nullptr)
        {
            double sums[measureChunk];
            auto l = sectionL;
            l.feedForward (inL, sums, n);

            for (int i = 0; i < n; ++i)
                sample (i, DoublePair::both (l.feedBack (sums[i])).throughFloat());

            sectionL = l;
            return;
        }

        // Two channels: their feed-forward sums side by side, then both recursions in the two
        // lanes of one register.
        double sumsL[measureChunk], sumsR[measureChunk];
        sectionL.feedForward (inL, sumsL, n);
        sectionR.feedForward (inR, sumsR, n);

        auto offset = DoublePair::of (sectionL.offset, sectionR.offset);
        auto y1 = DoublePair::of (sectionL.y1, sectionR.y1);
        auto y2 = DoublePair::of (sectionL.y2, sectionR.y2);
        auto y = DoublePair::of (sectionL.y0, sectionR.y0);
        const auto a1 = DoublePair::of (sectionL.a1, sectionR.a1);
        const auto a2 = DoublePair::of (sectionL.a2, sectionR.a2);

        for (int i = 0; i < n; ++i)
        {
            offset = -offset;
            y = DoublePair::of (sumsL[i], sumsR[i]) - a1 * y1 - a2 * y2;
            y2 = y1;
            y1 = y + offset;
            sample (i, y.throughFloat());
        }

        sectionL.offset = offset.left();  sectionR.offset = offset.right();
        sectionL.y0 = y.left();           sectionR.y0 = y.right();
        sectionL.y1 = y1.left();          sectionR.y1 = y1.right();
        sectionL.y2 = y2.left();          sectionR.y2 = y2.right();
    }

    /** The same into arrays of floats; with one channel outR is not written. */
    void run (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
    {
        if (inR == nullptr)
            run (inL, nullptr, n, [outL] (int i, DoublePair lr) { outL[i] = (float) lr.left(); });
        else
            run (inL, inR, n, [outL, outR] (int i, DoublePair lr) { outL[i] = (float) lr.left(); outR[i] = (float) lr.right(); });
    }

    /** Writes the filters' history and offsets back. */
    void store() noexcept
    {
        if (! secondOrder)
            return;

        sectionL.store (left);

        if (right != nullptr)
            sectionR.store (*right);
    }

private:
    MeterFilter& left;
    MeterFilter* right;
    const bool secondOrder;
    SecondOrderSection sectionL {}, sectionR {};
};

//==============================================================================
/** The mid/side matrix on a pair of single-precision values { l, r } (held as doubles):
    { (l + r) x midGain, l - r }, every operation rounded to single precision exactly as float
    arithmetic rounds it. (A sum or product of two floats worked out in double precision and
    then narrowed is the correctly rounded float result: double has more than twice the bits.) */
inline DoublePair midSideOf (DoublePair lr, float midGain) noexcept
{
    const auto swapped = DoublePair::join (lr, lr);                                   // { r, l }
    const auto sumAndDifference = DoublePair::lefts (lr + swapped, lr - swapped).throughFloat();
    return (sumAndDifference * DoublePair::of ((double) midGain, 1.0)).throughFloat();
}

} // namespace tarn
