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
        sums[0], sums[stride], ... and the filter's input history as it stands after the chunk. */
    inline void feedForward (const float* in, double* sums, int stride, int n) noexcept
    {
        // The offset flips before every sample: the first sample of the chunk gets -offset.
        const double even = -offset, odd = offset;
        double x[measureChunk + 2];
        x[0] = x2;
        x[1] = x1;

        int unusual = 0;

        for (int i = 0; i < n; ++i)
            unusual |= (std::abs (in[i]) <= 1.0e30f) ? 0 : 1;

        if (unusual == 0)
        {
            int i = 0;

            for (; i + 1 < n; i += 2)
            {
                x[i + 2] = (double) in[i] + even;
                x[i + 3] = (double) in[i + 1] + odd;
            }

            if (i < n)
                x[i + 2] = (double) in[i] + even;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                x[i + 2] = measurable (in[i]) + ((i & 1) == 0 ? even : odd);
        }

        for (int i = 0; i < n; ++i)
            sums[i * stride] = b0 * x[i + 2] + b1 * x[i + 1] + b2 * x[i];

        x0 = x[n + 1];
        x1 = x[n + 1];
        x2 = x[n];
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

    /** n (at most measureChunk) samples of each channel; inR and outR are not used for one channel. */
    void run (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
    {
        if (n <= 0)
            return;

        if (! secondOrder)
        {
            // Filter types other than the second-order ones: one call per sample, type and all.
            for (int i = 0; i < n; ++i)
                outL[i] = (float) left.processSample (measurable (inL[i]));

            if (right != nullptr)
                for (int i = 0; i < n; ++i)
                    outR[i] = (float) right->processSample (measurable (inR[i]));

            return;
        }

        if (right == nullptr)
        {
            double sums[measureChunk];
            auto l = sectionL;
            l.feedForward (inL, sums, 1, n);

            for (int i = 0; i < n; ++i)
                outL[i] = (float) l.feedBack (sums[i]);

            sectionL = l;
            return;
        }

        // Two channels: their feed-forward sums side by side, then both recursions in the two
        // lanes of one register.
        double sums[2 * measureChunk];
        sectionL.feedForward (inL, sums, 2, n);
        sectionR.feedForward (inR, sums + 1, 2, n);

        auto offset = DoublePair::of (sectionL.offset, sectionR.offset);
        auto y1 = DoublePair::of (sectionL.y1, sectionR.y1);
        auto y2 = DoublePair::of (sectionL.y2, sectionR.y2);
        auto y = DoublePair::of (sectionL.y0, sectionR.y0);
        const auto a1 = DoublePair::of (sectionL.a1, sectionR.a1);
        const auto a2 = DoublePair::of (sectionL.a2, sectionR.a2);

        for (int i = 0; i < n; ++i)
        {
            offset = -offset;
            y = DoublePair::load (sums + 2 * i) - a1 * y1 - a2 * y2;
            y2 = y1;
            y1 = y + offset;

            float narrowed[2];
            y.throughFloat (narrowed);
            outL[i] = narrowed[0];
            outR[i] = narrowed[1];
        }

        sectionL.offset = offset.left();  sectionR.offset = offset.right();
        sectionL.y0 = y.left();           sectionR.y0 = y.right();
        sectionL.y1 = y1.left();          sectionR.y1 = y1.right();
        sectionL.y2 = y2.left();          sectionR.y2 = y2.right();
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

} // namespace tarn
