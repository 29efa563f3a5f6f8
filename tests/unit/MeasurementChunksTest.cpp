// The chunked measurement machinery against the one-sample-at-a-time steps it replaces: the input
// high-passes, the mid/side matrix, and the VU and PPM needle pairs, bit for bit. (This file is
// also built without the vector registers, as pair_scalar_tests.)

#include <support/PpmChunk.h>
#include <support/TestSupport.h>
#include <shared/measurement/MeasurementChunks.h>
#include <shared/measurement/PpmMeasurement.h>
#include <shared/measurement/VuMeasurement.h>

#include <juce_core/juce_core.h>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using namespace tarn;
using tarn::test::sameBits;

namespace
{
    /** Chunk lengths from 1 to measureChunk, with the edges often. */
    int chunkLength (juce::Random& random)
    {
        // Lengths at and around the likely four-sample and chunk boundaries, including the
        // smallest ones, so the chunked code's tails and full chunks are both hit often.
        const int edges[] = { 1, 2, 3, 31, 32, 33, 63, measureChunk };
        // One time in three a uniform length from 1 to measureChunk (nextInt gives 0 to
        // measureChunk - 1, plus one), otherwise one of the edge lengths above.
        return random.nextInt (3) == 0 ? 1 + random.nextInt (measureChunk) : edges[random.nextInt ((int) std::size (edges))];
    }

    /** Noise with a DC offset, sometimes loud, with non-finite and huge samples in places. */
    std::vector<float> input (int n, int seed, bool spoiled)
    {
        // Seeded, so the same seed always gives the same input; left and right use different seeds
        // to tell the lanes apart.
        juce::Random random (seed);
        std::vector<float> x ((size_t) n);
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 3.0e35f, -2.0e31f, 1.0e30f,
                              std::numeric_limits<float>::denorm_min() };

        for (int i = 0; i < n; ++i)
        {
            // Stretches of 700 samples, every third one loud: samples 0 to 699 use 1.5, 700 to
            // 2099 use 0.2, and 2100 to 2799 are loud again.
            const float loud = (i / 700) % 3 == 0 ? 1.5f : 0.2f;
            // A 0.1 offset plus uniform noise in [-loud, loud), so the high-passes have DC to
            // remove and the loud stretches exceed full scale.
            x[(size_t) i] = 0.1f + loud * (random.nextFloat() * 2.0f - 1.0f);

            // About one sample in 300 is replaced. Because of the short-circuit, clean input never
            // draws this number, so clean and spoiled inputs of one seed are not the same noise
            // with a few samples changed.
            if (spoiled && random.nextInt (300) == 0)
                x[(size_t) i] = bad[random.nextInt ((int) std::size (bad))];
        }

        return x;
    }
}

//==============================================================================
TEST (AllOrdinary, FindsAnUnusualSampleAtEveryPlace)
{
    // Four samples are checked at a time and the rest one by one: one unusual sample in every place
    // of blocks of 1 to 9 (and 64) samples, among samples that are all at the limit or harmless.
    const float unusual[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::nextafter (1.0e30f, 2.0e30f), -std::nextafter (1.0e30f, 2.0e30f), 3.0e38f };
    // Values that must count as ordinary: exactly 1.0e30 in both signs, both zeros, the smallest
    // denormal and a plain level. The unusual list starts one float above 1.0e30.
    const float ordinary[] = { 1.0e30f, -1.0e30f, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 0.25f };

    // Zero samples is included: an empty block must report all ordinary.
    for (int n : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, measureChunk })
    {
        for (float fill : ordinary)
        {
            // One extra sample past the n being checked.
            std::vector<float> x ((size_t) n + 1, fill);
            // A NaN sits where no read should reach, so any read past n samples would turn the
            // expected true into false.
            x[(size_t) n] = unusual[0];     // just beyond the samples looked at
            EXPECT_TRUE (allOrdinary (x.data(), n)) << n << " samples of " << fill;

            // Every position is spoiled in turn, so an unusual value is found both inside a group
            // of four and in the leftover samples, for example at index 4 of a 5-sample block.
            for (int at = 0; at < n; ++at)
            {
                for (float bad : unusual)
                {
                    auto spoiled = x;
                    spoiled[(size_t) at] = bad;
                    EXPECT_FALSE (allOrdinary (spoiled.data(), n)) << bad << " at " << at << " of " << n;
                }
            }
        }
    }
}

//==============================================================================
TEST (InputHighPasses, EqualOneProcessSampleCallPerSample)
{
    // typeL and typeR choose each filter's type, twoChannels whether a right filter takes part at
    // all, and spoiled whether the input carries non-finite and huge samples.
    struct Case { int typeL, typeR; bool twoChannels, spoiled; };

    // Second-order types (including a number outside 0..10, which runs as one), the one-pole and
    // pass-through types, one of each side by side, one and two channels, clean and spoiled input.
    const Case cases[] = { { 1, 1, true, false }, { 1, 1, true, true }, { 1, 1, false, false }, { 1, 1, false, true },
                           { 8, 5, true, true },  { 12, 6, true, false }, { 2, 2, true, true }, { 9, 9, false, true },
                           { 0, 0, true, false }, { 1, 2, true, true }, { 10, 3, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("types " + std::to_string (c.typeL) + "/" + std::to_string (c.typeR)
                      + (c.twoChannels ? " stereo" : " mono") + (c.spoiled ? " spoiled" : ""));

        // The right filter differs from the left in every argument after the sample rate, so a
        // mixed-up lane gives different bits.
        MeterFilter chunkedL (48000.0, c.typeL, 4.0, 0.5, 0.0), chunkedR (48000.0, c.typeR, 700.0, 0.7, 3.0);
        // The copies start in the same state and are stepped one sample at a time as the
        // reference.
        auto singleL = chunkedL, singleR = chunkedR;
        const auto inL = input (20000, 1, c.spoiled), inR = input (20000, 2, c.spoiled);
        // A seed per type pair gives each case its own run of chunk lengths, for example 805 for
        // types 8/5; the four 1/1 cases share seed 101.
        juce::Random random (c.typeL * 100 + c.typeR);

        // Only whole chunks that fit are taken, so any remainder shorter than measureChunk at the
        // end of the 20000 samples is left unused.
        for (int start = 0; start + measureChunk <= 20000;)
        {
            const int n = chunkLength (random);
            // Sized for the longest chunk, so any n fits.
            float outL[measureChunk], outR[measureChunk];

            // A new InputHighPasses is made for each chunk from the same filters, so whatever
            // state carries on from chunk to chunk must live in chunkedL and chunkedR.
            InputHighPasses highPasses (chunkedL, c.twoChannels ? &chunkedR : nullptr);
            highPasses.run (inL.data() + start, c.twoChannels ? inR.data() + start : nullptr, outL, outR, n);
            // store() must put the chunk's filter state back into chunkedL and chunkedR;
            // expectSameFilter below fails if it does not.
            highPasses.store();

            for (int i = 0; i < n; ++i)
            {
                // The reference passes each sample through measurable() before filtering, so on
                // spoiled input the chunked path must clean samples in the same way. The float
                // cast matches the output's precision.
                const auto l = (float) singleL.processSample (measurable (inL[(size_t) (start + i)]));
                ASSERT_TRUE (sameBits (outL[i], l)) << "left sample " << start + i;

                if (c.twoChannels)
                {
                    const auto r = (float) singleR.processSample (measurable (inR[(size_t) (start + i)]));
                    ASSERT_TRUE (sameBits (outR[i], r)) << "right sample " << start + i;
                }
            }

            // chunkedR is compared even in mono: then neither it nor singleR is stepped, and they
            // must stay equal.
            test::expectSameFilter (chunkedL, singleL, "left");
            test::expectSameFilter (chunkedR, singleR, "right");
            // Returns from the whole test at the first mismatch, since every later chunk would
            // differ as well.
            if (HasFatalFailure()) return;
            start += n;
        }
    }
}

TEST (InputHighPasses, BothLanesCarryTheOneChannel)
{
    MeterFilter chunked (44100.0, 1, 4.0, 0.5, 0.0);
    auto single = chunked;
    const auto in = input (64, 3, false);

    InputHighPasses highPasses (chunked, nullptr);
    // The per-sample callback form: with no right filter, each DoublePair must carry the left
    // filter's result in both lanes.
    highPasses.run (in.data(), nullptr, 64, [&] (int i, DoublePair lr)
    {
        // The input is clean here, and the reference filters the raw sample widened to double.
        const auto y = (float) single.processSample ((double) in[(size_t) i]);
        EXPECT_TRUE (sameBits (lr.left(), (double) y));
        EXPECT_TRUE (sameBits (lr.right(), (double) y));
    });
}

TEST (MidSide, RoundsLikeSinglePrecisionArithmetic)
{
    juce::Random random (5);
    // The specials include both zeros, a denormal, a value near the smallest normal, values whose
    // sum or difference overflows float (3.0e38 plus 3.0e38), 2^24 - 1 where float addition
    // rounds, and 0.1.
    const float specials[] = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 1.0e-38f, 3.0e38f, -3.0e38f,
                               1.0f, std::nextafter (1.0f, 2.0f), 16777215.0f, 0.1f };

    for (float gain : { 0.5f, 0.708f, 1.0f })
    {
        for (int k = 0; k < 20000; ++k)
        {
            const auto pick = [&]
            {
                if (random.nextInt (4) == 0)
                    return specials[random.nextInt ((int) std::size (specials))];

                const float mantissa = random.nextFloat() * 2.0f - 1.0f;
                // ldexp spreads magnitudes from 2^-60 to 2^19, so l and r often have very
                // different exponents and the sum must round.
                return std::ldexp (mantissa, random.nextInt (80) - 60);
            };

            const float l = pick(), r = pick();
            // The inputs are widened to double, but the result must equal float arithmetic rounded
            // at each step.
            const auto ms = midSideOf (DoublePair::widen (l, r), gain);
            // The reference rounds l + r to float before multiplying by the gain, so a single
            // fused or double-precision step would differ in the last bit.
            const float mid = (l + r) * gain;
            const float side = l - r;
            ASSERT_TRUE (sameBits (ms.left(), (double) mid)) << l << " " << r << " gain " << gain;
            ASSERT_TRUE (sameBits (ms.right(), (double) side)) << l << " " << r;
        }
    }
}

//==============================================================================
namespace
{
    /** A chunk's rectified levels: quiet noise, loud bursts, silences, over-full-scale peaks. */
    std::vector<float> levels (int n, int seed)
    {
        // Seeded for repeatable levels; every level is non-negative, as rectified samples are.
        juce::Random random (seed);
        std::vector<float> a ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            // Sections of 3000 samples cycle through quiet, over full scale, silent and moderate;
            // for example i = 7500 lies in section 2 and is silence.
            const int section = (i / 3000) % 4;
            const float scale = section == 0 ? 0.05f : (section == 1 ? 1.3f : (section == 2 ? 0.0f : 0.4f));
            a[(size_t) i] = scale * random.nextFloat();
        }

        return a;
    }

    // Every field is compared bit for bit, including the six filter-history values and the rising
    // and measured flags, so state that would only differ in later chunks is caught at once.
    void expectSameVuNeedle (const VuMeasurement::Needle& a, const VuMeasurement::Needle& b, const char* name)
    {
        ASSERT_TRUE (sameBits (a.needle, b.needle)) << name;
        ASSERT_TRUE (sameBits (a.hold, b.hold)) << name;
        ASSERT_TRUE (sameBits (a.holdCount, b.holdCount)) << name;
        ASSERT_TRUE (sameBits (a.overCount, b.overCount)) << name;
        const double fa[] = { a.x0, a.x1, a.x2, a.y0, a.y1, a.y2 }, fb[] = { b.x0, b.x1, b.x2, b.y0, b.y1, b.y2 };
        for (size_t i = 0; i < std::size (fa); ++i)
            ASSERT_TRUE (sameBits (fa[i], fb[i])) << name << " filter history " << i;
        ASSERT_EQ (a.rising, b.rising) << name;
        ASSERT_EQ (a.measured, b.measured) << name;
    }
}

TEST (VuNeedlePair, EqualsTwoNeedlesOneSampleAtATime)
{
    // Both needle types run through the same pair and single paths.
    for (float type : { 0.0f, 1.0f })
    {
        // A short hold and an over count of 2 at -1 dBFS, so that holds fall and overs count.
        const VuMeasurement::Settings settings { type, 1.7, 350.1, 100.0, 2.0, 2.0 / 3.0 };
        const auto block = VuMeasurement::makeBlock (settings, 48000.0f, 48000.0);
        MeterFilter filterL (48000.0, 8, 1.4, 0.53, 0.0), filterR (48000.0, 8, 1.4, 0.53, 0.0);
        // Different starting filter state keeps the two needles apart, so a swap of lanes shows.
        filterR.y1 = 0.25;      // the two needles start apart
        VuMeasurement::Tunings tl, tr;
        tl.update (filterL, block);
        tr.update (filterR, block);

        VuMeasurement::Needle pairL, pairR, singleL, singleR;
        pairL.load (filterL, 0.0f, 0.0f, 0.0f, 0.0);
        pairR.load (filterR, 0.3f, 0.5f, 7.0f, 1.0);
        singleL = pairL;
        singleR = pairR;

        // The pair works on pairL and pairR. The order per chunk is step for each sample, then
        // follow, then finish, and only after finish are the needles compared.
        VuMeasurement::NeedlePair pair (pairL, tl, pairR, tr, block);
        const auto a = levels (30000, 1), b = levels (30000, 2);
        juce::Random random (3);

        for (int start = 0; start + measureChunk <= 30000;)
        {
            const int n = chunkLength (random);
            VuMeasurement::NeedlePair::Chunk chunk;

            for (int i = 0; i < n; ++i)
            {
                // step gets the sample's index within the chunk and collects into chunk; the
                // references step the same levels with the same block and tunings.
                pair.step (i, a[(size_t) (start + i)], b[(size_t) (start + i)], chunk);
                singleL.step (a[(size_t) (start + i)], block, tl);
                singleR.step (b[(size_t) (start + i)], block, tr);
            }

            pair.follow (n, chunk);
            pair.finish();
            expectSameVuNeedle (pairL, singleL, "left");
            expectSameVuNeedle (pairR, singleR, "right");
            if (HasFatalFailure()) return;
            start += n;
        }

        // The 1.3 sections lie over full scale, so overs must have counted; otherwise the over
        // path would go untested.
        EXPECT_GT (singleL.overCount + singleR.overCount, 0.0);
    }
}

TEST (VuNeedlePair, ALevelEqualToTheNeedleAtTheLastSampleCountsAsFalling)
{
    // The rising or falling tuning of the chunk's last sample is what the filter keeps.
    const VuMeasurement::Settings settings { 1.0f, 1.0, 300.0, 1000.0, 3.0, 1.0 };
    const auto block = VuMeasurement::makeBlock (settings, 48000.0f, 48000.0);
    MeterFilter filter (48000.0, 8, 1.4, 0.53, 0.0);
    VuMeasurement::Tunings t;
    t.update (filter, block);

    VuMeasurement::Needle left, right;
    left.load (filter, 0.0f, 0.0f, 0.0f, 0.0);
    right.load (filter, 0.0f, 0.0f, 0.0f, 0.0);
    VuMeasurement::NeedlePair pair (left, t, right, t, block);
    VuMeasurement::NeedlePair::Chunk chunk;
    // At index 0 the left level 0 equals its loaded needle 0, while the right level 0.25 lies
    // above its needle.
    pair.step (0, 0.0f, 0.25f, chunk);      // the left level equals its needle, the right rises
    pair.follow (1, chunk);
    pair.finish();

    // A level equal to the needle keeps the falling tuning.
    EXPECT_FALSE (left.rising);
    EXPECT_TRUE (right.rising);
}

TEST (VuNeedleChunk, OneNeedleEqualsItsSteps)
{
    const VuMeasurement::Settings settings { 0.0f, 1.0, 120.0, 100.0, 3.0, 1.0 };
    const auto block = VuMeasurement::makeBlock (settings, 44100.0f, 44100.0);
    MeterFilter filter (44100.0, 8, 1.4, 0.53, 0.0);
    VuMeasurement::Tunings t;
    t.update (filter, block);

    VuMeasurement::Needle chunked, single;
    chunked.load (filter, 0.0f, 0.0f, 0.0f, 0.0);
    single = chunked;
    const auto a = levels (20000, 4);
    juce::Random random (5);

    for (int start = 0; start + measureChunk <= 20000;)
    {
        const int n = chunkLength (random);
        // The one-needle chunk path takes the level pointer and length directly, with no Chunk
        // object and no follow or finish.
        VuMeasurement::runChunk (chunked, a.data() + start, n, block, t);

        for (int i = 0; i < n; ++i)
            single.step (a[(size_t) (start + i)], block, t);

        expectSameVuNeedle (chunked, single, "needle");
        if (HasFatalFailure()) return;
        start += n;
    }
}

//==============================================================================
namespace
{
    void expectSamePpmNeedle (const PpmMeasurement::Needle& a, const PpmMeasurement::Needle& b, const char* name)
    {
        ASSERT_TRUE (sameBits (a.needle, b.needle)) << name;
        ASSERT_TRUE (sameBits (a.hold, b.hold)) << name;
        // The hold count is an integer, so it is compared exactly rather than by bits.
        ASSERT_EQ (a.holdCount, b.holdCount) << name;
        ASSERT_TRUE (sameBits (a.overCount, b.overCount)) << name;
    }
}

TEST (PpmNeedlePair, EqualsTwoNeedlesOneSampleAtATime)
{
    struct Case { double integrationMs, holdMs, startHold; int leftCount, rightCount; };

    // Ordinary settings, with hold times that are not whole samples; no integration (attack 1);
    // high holds, falling for a while, whose counts run into INT_MAX; hold times beyond any count
    // (the hold never falls), one of them just past INT_MAX.
    const Case cases[] = { { 10.0, 150.3, 0.0, 0, 5 }, { 0.0, 50.7, 0.0, 3, 0 }, { 5.0, 20.0, 10.0, INT_MAX - 40, INT_MAX },
                           { 5.0, 1.0e15, 10.0, INT_MAX - 300, INT_MAX - 3 },
                           { 5.0, 44739243.0, 10.0, INT_MAX - 30, INT_MAX - 5 } };   // 17 samples past INT_MAX

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("integration " + std::to_string (c.integrationMs) + " hold " + std::to_string (c.holdMs));
        // Only the integration and hold times vary between cases; the other arguments stay fixed.
        const auto block = PpmMeasurement::makeBlock (48000.0f, c.integrationMs, 300.0, c.holdMs, 0.0, 3.98, 2.0);

        PpmMeasurement::Needle pairL { 0.0, c.startHold, c.leftCount, 0.0 }, pairR { 0.5, c.startHold + 0.9, c.rightCount, 4.0 };
        auto singleL = pairL, singleR = pairR;
        PpmMeasurement::NeedlePair pair (pairL, pairR, block);
        const auto a = levels (30000, 6), b = levels (30000, 7);

        juce::Random random (9);

        for (int start = 0; start + measureChunk <= 30000;)
        {
            const int n = chunkLength (random);
            PpmMeasurement::NeedlePair::Chunk chunk;

            for (int i = 0; i < n; ++i)
            {
                // Both levels are widened into one DoublePair; the references step each float
                // level alone.
                pair.step (i, DoublePair::widen (a[(size_t) (start + i)], b[(size_t) (start + i)]), chunk);
                singleL.step (a[(size_t) (start + i)], block);
                singleR.step (b[(size_t) (start + i)], block);
            }

            // The PPM pair closes a chunk with endChunk, where the VU pair uses follow.
            pair.endChunk (n, chunk);
            pair.finish();
            expectSamePpmNeedle (pairL, singleL, "left");
            expectSamePpmNeedle (pairR, singleR, "right");
            if (HasFatalFailure()) return;
            start += n;
        }
    }
}

TEST (PpmNeedlePair, ALevelExactlyAtTheOverThresholdCounts)
{
    // The over threshold 1.0 (0 dBFS at a reference gain of 1) is met exactly at the chunk's end,
    // in one lane, the other, or both: the counts left are the steps' counts, not reset to 0.
    const auto block = PpmMeasurement::makeBlock (48000.0f, 10.0, 300.0, 100.0, 1.0, 1.0, 3.0);
    // A precondition: the 1.0f levels below reach the threshold exactly only if it is exactly 1.0.
    ASSERT_EQ (block.overThreshold, 1.0);

    // lanes is a bit mask: 1 for left, 2 for right, 3 for both.
    for (int lanes = 1; lanes <= 3; ++lanes)
    {
        for (int n : { 1, 2, 7, measureChunk })
        {
            // Both over counts start at 2.0, so a wrong reset to 0 would be visible.
            PpmMeasurement::Needle pairL { 0.0, 0.0, 0, 2.0 }, pairR { 0.0, 0.0, 0, 2.0 };
            auto singleL = pairL, singleR = pairR;
            PpmMeasurement::NeedlePair pair (pairL, pairR, block);
            PpmMeasurement::NeedlePair::Chunk chunk;

            for (int i = 0; i < n; ++i)
            {
                // The last two samples of the chosen lanes are exactly 1.0; for n = 1 the test i
                // >= -1 covers sample 0, which is also the last.
                const float l = (i >= n - 2 && (lanes & 1) != 0) ? 1.0f : 0.5f;
                const float r = (i >= n - 2 && (lanes & 2) != 0) ? 1.0f : 0.5f;
                pair.step (i, DoublePair::widen (l, r), chunk);
                singleL.step (l, block);
                singleR.step (r, block);
            }

            pair.endChunk (n, chunk);
            pair.finish();
            SCOPED_TRACE ("lanes " + std::to_string (lanes) + ", " + std::to_string (n) + " samples");
            expectSamePpmNeedle (pairL, singleL, "left");
            expectSamePpmNeedle (pairR, singleR, "right");
        }
    }
}

TEST (PpmNeedleChunk, OneNeedleEqualsItsSteps)
{
    const auto block = PpmMeasurement::makeBlock (44100.0f, 10.0, 500.0, 100.0, 1.0, 1.0, 3.0);
    PpmMeasurement::Needle chunked { 0.0, 0.0, 0, 0.0 };
    auto single = chunked;
    const auto a = levels (5000, 8);

    // All 5000 levels go through the support helper in one call, against 5000 single steps.
    test::runPpmChunk (chunked, a.data(), 5000, block);

    for (float x : a)
        single.step (x, block);

    expectSamePpmNeedle (chunked, single, "needle");
}

//==============================================================================
TEST (LastResult, RecomputesOnlyWhenAnInputChanges)
{
    // The result type comes first, then the input types whose last values are compared.
    LastResult<double, float, double> last;
    int computed = 0;
    // computed counts how often the lambda really runs.
    const auto get = [&] (float a, double b) { return last.get ([&] { ++computed; return (double) a * b; }, a, b); };

    EXPECT_EQ (get (2.0f, 3.0), 6.0);
    EXPECT_EQ (get (2.0f, 3.0), 6.0);
    // 2.0f by 3.0 was computed once; the repeat returned the stored 6.
    EXPECT_EQ (computed, 1);
    EXPECT_EQ (get (2.0f, 4.0), 8.0);
    EXPECT_EQ (get (1.0f, 4.0), 4.0);
    // Each changed input recomputes: 8 and then 4 bring the count to 3.
    EXPECT_EQ (computed, 3);

    // A NaN never equals itself: recomputed every time rather than stuck.
    get (1.0f, std::numeric_limits<double>::quiet_NaN());
    get (1.0f, std::numeric_limits<double>::quiet_NaN());
    // The two NaN calls ran the lambda twice, from 3 to 5.
    EXPECT_EQ (computed, 5);
}
