// The restart of the peak holds asked for from any thread: it runs at once when the callback lock
// is free, waits for the lock's holder otherwise, and runs exactly once per request.
#include <shared/core/HoldRestart.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tarn::HoldRestart;

TEST (HoldRestart, RunsAtOnceWhenTheLockIsFree)
{
    juce::CriticalSection lock;
    HoldRestart restart;
    int runs = 0;

    restart.request (lock, [&] { ++runs; });
    EXPECT_EQ (runs, 1);

    restart.applyPending ([&] { ++runs; });       // nothing left pending
    EXPECT_EQ (runs, 1);
}

TEST (HoldRestart, WaitsForTheBlockThatHoldsTheLockOnTheAudioThreadAndRunsOnce)
{
    juce::CriticalSection lock;
    HoldRestart restart;
    std::atomic<int> askedRuns { 0 };
    int blockRuns = 0;

    {
        const juce::ScopedLock audioThread (lock);

        // Another thread asks while the "audio thread" holds the lock: it must not wait, and
        // must not run the restart itself.
        std::thread host ([&] { restart.request (lock, [&] { ++askedRuns; }); });
        host.join();
        EXPECT_EQ (askedRuns.load(), 0);

        restart.applyPending ([&] { ++blockRuns; });     // the block's start runs it
        EXPECT_EQ (blockRuns, 1);
    }

    restart.applyPending ([&] { ++blockRuns; });         // and only once
    EXPECT_EQ (blockRuns, 1);
    EXPECT_EQ (askedRuns.load(), 0);
}

TEST (HoldRestart, RequestsFromHostThreadsWhileOneIsPendingRunOnce)
{
    juce::CriticalSection lock;
    HoldRestart restart;
    int runs = 0;

    {
        const juce::ScopedLock audioThread (lock);

        for (int i = 0; i < 3; ++i)
        {
            std::thread host ([&] { restart.request (lock, [&] { ++runs; }); });
            host.join();
        }
    }

    EXPECT_EQ (runs, 0);
    restart.applyPending ([&] { ++runs; });
    restart.applyPending ([&] { ++runs; });
    EXPECT_EQ (runs, 1);
}
