#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

namespace tarn
{

//==============================================================================
/** A restart of measurement state asked for from any thread while the audio thread may be
    measuring: the peak holds when a host sets the Hold parameter, the mono VU's needle filter
    when the integration time changes. The state is only written under the processor's callback
    lock: at once when the lock is free, otherwise by the audio thread at the start of its next
    block (or by the editor's next display tick, which holds the lock). The asking thread never
    waits for the audio thread.
*/
class HoldRestart
{
public:
    /** Asks for the restart and runs it now if the lock can be had without waiting. */
    template <typename Restart>
    void request (const juce::CriticalSection& callbackLock, Restart&& restart)
    {
        pending = true;
        const juce::ScopedTryLock sl (callbackLock);

        if (sl.isLocked())
            applyPending (restart);
    }

    /** Runs a restart that is still pending; called with the callback lock held. The plain
        load first keeps the locked exchange off the audio thread's blocks that have none. */
    template <typename Restart>
    void applyPending (Restart&& restart) noexcept
    {
        if (pending.load (std::memory_order_relaxed) && pending.exchange (false))
            restart();
    }

private:
    std::atomic<bool> pending { false };
};

} // namespace tarn
