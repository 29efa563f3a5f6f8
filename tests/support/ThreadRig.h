#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tarn::test
{

/** Runs a processor as a host would, with every thread at once, for at least the given time:
    - an audio thread processing blocks of noise under the callback lock (as the wrapper does);
    - a host thread calling hostStep again and again (parameters, texts, chunks);
    - an editor timer calling timerStep only when it gets the callback lock with a try-lock;
    - this thread, the message thread, calling messageStep (settings).
    Returns the number of blocks processed. */
inline int runAllThreadsAtOnce (juce::AudioProcessor& p, const std::function<void()>& hostStep,
                                const std::function<void()>& timerStep, const std::function<void()>& messageStep,
                                double milliseconds = 600.0)
{
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            const juce::ScopedLock sl (p.getCallbackLock());
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread host ([&] { while (! stop) hostStep(); });

    std::thread editorTimer ([&]
    {
        while (! stop)
        {
            {
                const juce::ScopedTryLock sl (p.getCallbackLock());

                if (sl.isLocked())
                    timerStep();
            }

            std::this_thread::yield();
        }
    });

    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end || blocks < 50)
        messageStep();

    stop = true;
    audio.join();
    host.join();
    editorTimer.join();
    return blocks;
}

} // namespace tarn::test
