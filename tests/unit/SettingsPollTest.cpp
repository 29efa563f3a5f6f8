// The settings poll of the mono meters' editors: one holder per library, a read every 1501st tick,
// taken over by the next ticking editor when the holder goes.
#include <shared/settings/SettingsPoll.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <support/TestAccess.h>

using tarn::SettingsPoll;

namespace
{
    /** The ticks (1-based) on which a poll says to read, over the given number of ticks. */
    std::vector<int> readsOver (SettingsPoll& poll, int ticks)
    {
        std::vector<int> reads;

        for (int t = 1; t <= ticks; ++t)
            if (poll.tick())
                reads.push_back (t);

        return reads;
    }
}

TEST (SettingsPoll, FirstEditorHoldsItAndReadsEvery1501stTick)
{
    ASSERT_FALSE (SettingsPoll::isClaimed());

    SettingsPoll first, second;
    first.claimIfFree();
    second.claimIfFree();

    EXPECT_TRUE (first.isOwner());
    EXPECT_FALSE (second.isOwner());
    EXPECT_EQ (tarn::test::pollTicks (first), 0);

    EXPECT_EQ (readsOver (first, 4503), (std::vector<int> { 1501, 3002, 4503 }));
    EXPECT_TRUE (readsOver (second, 4503).empty());
    EXPECT_FALSE (second.isOwner());
}

TEST (SettingsPoll, NextTickingEditorTakesItOverWhenTheHolderGoes)
{
    auto holder = std::make_unique<SettingsPoll>();
    SettingsPoll other;
    holder->claimIfFree();
    other.claimIfFree();
    readsOver (*holder, 700);
    readsOver (other, 700);

    holder.reset();
    EXPECT_FALSE (SettingsPoll::isClaimed());

    // The take-over tick is not counted: 1500 counted ticks follow, and the read comes after them.
    EXPECT_FALSE (other.tick());
    EXPECT_TRUE (other.isOwner());
    EXPECT_TRUE (SettingsPoll::isClaimed());
    EXPECT_EQ (tarn::test::pollTicks (other), 0);
    EXPECT_EQ (readsOver (other, 3002), (std::vector<int> { 1501, 3002 }));
}

TEST (SettingsPoll, AnEditorMadeWhileNobodyHoldsItTakesItAtOnce)
{
    {
        SettingsPoll gone;
        gone.claimIfFree();
        EXPECT_TRUE (gone.isOwner());
    }

    EXPECT_FALSE (SettingsPoll::isClaimed());

    SettingsPoll fresh;
    fresh.claimIfFree();
    EXPECT_TRUE (fresh.isOwner());

    // A non-holder never gives the poll back.
    {
        SettingsPoll bystander;
        bystander.claimIfFree();
        EXPECT_FALSE (bystander.isOwner());
    }

    EXPECT_TRUE (SettingsPoll::isClaimed());
    EXPECT_TRUE (fresh.isOwner());
}
