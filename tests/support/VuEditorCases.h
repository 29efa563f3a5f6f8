#pragma once

// Typed tests of the display tick that both VU editors share. Each plug-in's test program
// instantiates them (at namespace scope) with its own editor fixture, which gives
//   - Processor, its processor type, and holdIndex, the index of its Hold parameter;
//   - processor and editor (the editor's timer stopped: ticks are driven by hand);
//   - needleMeters(), its needle meters from left to right;
//   - holdClicks(), the clicks to try: which meter, at which fraction of the block.
//     INSTANTIATE_TYPED_TEST_SUITE_P (Vu, VuEditorClicks, VuEditorFixture);

#include "DisplayRig.h"
#include "HostParameters.h"
#include "ProcessorProbe.h"
#include "TestSupport.h"

#include <string>

namespace tarn::test
{

/** One channel's needle and hold as the last tick showed them: 0 left, 1 right. */
struct ShownChannel
{
    float needle, hold;
};

template <typename Processor>
ShownChannel shownChannel (Processor& p, int channel)
{
    const auto m = probe (p);

    if constexpr (std::is_base_of_v<TarnKestraAudioProcessor, Processor>)
    {
        if (channel == 1)
            return { m.needleRShown, m.holdRShown };
    }

    return { m.needleLShown, m.holdLShown };
}

/** A click on a hold: which needle meter, and the fraction of the block at the tick. */
struct HoldClick
{
    int meter;
    float fraction;
};

} // namespace tarn::test

template <typename Fixture>
struct VuEditorClicks : public Fixture {};

TYPED_TEST_SUITE_P (VuEditorClicks);

// In Infinity, a click on a meter clears every latched peak down to its needle as the dial shows
// it at the tick's fraction of the block; later ticks and the next block leave it there.
TYPED_TEST_P (VuEditorClicks, AClickInInfinityClearsThePeaksDownToTheShownNeedles)
{
    namespace test = tarn::test;
    auto& p = *this->processor;
    auto& e = *this->editor;
    const auto meters = this->needleMeters();
    const int channels = (int) meters.size();
    test::prepareMeter (p, 44100.0);

    for (auto c : this->holdClicks())
    {
        SCOPED_TRACE ("meter " + std::to_string (c.meter) + " at " + std::to_string (c.fraction));

        test::setParam (p, TestFixture::holdIndex, 0.5f);            // Infinity
        test::burstThenQuietPassage (p, e);
        float peak[2] {}, clicked[2] {};

        for (int ch = 0; ch < channels; ++ch)
        {
            peak[ch] = test::shownChannel (p, ch).hold;
            ASSERT_GT (peak[ch], 4.0f * test::shownChannel (p, ch).needle) << ch;     // the holds still show the burst
        }

        meters[(size_t) c.meter]->clickedHold = true;
        test::tickAt (p, e, c.fraction);

        for (int ch = 0; ch < channels; ++ch)
        {
            // Not somewhere between the old peak and the needle: at the needle.
            const auto shown = test::shownChannel (p, ch);
            EXPECT_TRUE (test::withinFloatSteps (shown.hold, shown.needle, 2)) << ch << ": " << shown.hold << " " << shown.needle;
            EXPECT_EQ (meters[(size_t) ch]->holdValue, shown.hold) << ch;
            clicked[ch] = shown.hold;
        }

        // Later ticks leave the holds there, and the old peaks do not come back with the next block.
        for (float later : { c.fraction + 0.25f, c.fraction + 2.0f })
        {
            test::tickAt (p, e, later);

            for (int ch = 0; ch < channels; ++ch)
                EXPECT_TRUE (test::withinFloatSteps (test::shownChannel (p, ch).hold, clicked[ch], 2))
                    << ch << ": " << test::shownChannel (p, ch).hold << " " << clicked[ch];
        }

        test::feedTone (p, 0.01f, 0.005f, 0.01);
        test::tickAt (p, e, 0.5f);

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_LT (test::shownChannel (p, ch).hold, 0.25f * peak[ch]) << ch;
    }
}

REGISTER_TYPED_TEST_SUITE_P (VuEditorClicks, AClickInInfinityClearsThePeaksDownToTheShownNeedles);
