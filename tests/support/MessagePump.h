#pragma once

#include <juce_events/juce_events.h>

// The framework's own step of its message loop (not in its public headers): dispatches one posted
// message, or returns false at once when none is waiting.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace tarn::test
{
    /** Delivers every message posted so far (change messages, command messages, async updates),
        on this thread, which the test made the message thread. */
    inline void deliverPostedMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {}
    }

    /** Delivers the posted messages and whether they came to an end: false when they still post
        each other after 'limit' (a control that never settles would hang the host's idle call). */
    inline bool postedMessagesSettle (int limit = 1000)
    {
        for (int i = 0; i < limit; ++i)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                return true;

        return false;
    }
}
