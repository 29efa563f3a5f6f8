#pragma once

#include <atomic>

namespace tarn
{

//==============================================================================
/** The periodic settings read of the mono meters, which follow the settings that their stereo
    sibling keeps in the store.

    One editor of the process at a time holds the poll and reads the store on the tick that follows
    ticksBetweenReads counted ticks (every 1501st tick). The first editor that claims the poll while
    no editor holds it takes it; it gives it back when it goes, and the next editor whose timer ticks
    then takes it over, starting to count on its following tick. Every library has its own poll
    (its own static storage), so the mono VU meters and the mono PPMs of a process poll apart.

    Message thread only. The poll says when to read; the editor reads, outside the processor's
    callback lock, so that the audio thread never waits for the store.
*/
class SettingsPoll
{
public:
    static constexpr int ticksBetweenReads = 1500;

    SettingsPoll() noexcept = default;

    /** Gives the poll back if this editor holds it. */
    ~SettingsPoll();

    /** Takes the poll when no editor of the process holds it (an editor's construction). */
    void claimIfFree() noexcept;

    /** One timer tick, with or without the callback lock. Takes the poll over when its holder has
        gone; then, if this editor already held the poll before the tick, counts the tick or, once
        ticksBetweenReads ticks are counted, starts counting again and returns true: read the
        settings now. */
    bool tick() noexcept;

    bool isOwner() const noexcept                   { return owner; }

    /** Whether an editor of this library holds the poll. */
    static bool isClaimed() noexcept;

private:
    friend struct SettingsPollTestAccess;

    bool owner = false;
    int ticks = 0;

    SettingsPoll (const SettingsPoll&) = delete;
    SettingsPoll& operator= (const SettingsPoll&) = delete;
};

} // namespace tarn
