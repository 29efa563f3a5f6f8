#include "SettingsPoll.h"

namespace tarn
{

namespace
{
    /** Some editor of the process holds the poll (static storage of the library). */
    std::atomic<bool> pollClaimed { false };
}

SettingsPoll::~SettingsPoll()
{
    if (owner)
        pollClaimed = false;
}

void SettingsPoll::claimIfFree() noexcept
{
    if (owner)
        return;

    bool expected = false;

    if (pollClaimed.compare_exchange_strong (expected, true))
    {
        ticks = 0;
        owner = true;
    }
}

bool SettingsPoll::tick() noexcept
{
    const bool counting = owner;

    // The holder has gone: this editor takes the poll over and counts from its next tick.
    if (! counting)
        claimIfFree();

    if (! counting)
        return false;

    if (ticks >= ticksBetweenReads)
    {
        ticks = 0;
        return true;
    }

    ++ticks;
    return false;
}

bool SettingsPoll::isClaimed() noexcept
{
    return pollClaimed;
}

} // namespace tarn
