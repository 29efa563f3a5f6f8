// Block processing on an audio thread while the message thread changes every meter setting, a host
// thread sets parameters and chunks, and an editor-like timer reads the meter under a try-lock.
// Run under ThreadSanitizer (scripts/check-threads.sh) this proves the shared fields race-free.
#include <vu/PluginProcessor.h>
#include <support/TestSupport.h>

#include <atomic>
#include <thread>

using namespace tarn;

namespace
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    void setParam (TarnKestraAudioProcessor& p, int i, float v)  { p.setParameter (i, v); }
    juce::String paramText (TarnKestraAudioProcessor& p, int i)  { return p.getParameterText (i); }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST (VuThreads, ProcessingWhileSettingsParametersAndChunksChange)
{
    test::ScopedStoreFolder store;
    vu::globalSettings().settingsLoaded = false;

    TarnKestraAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, ticks { 0 };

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

    std::thread host ([&]
    {
        juce::Random random (2);
        juce::MemoryBlock chunk;

        while (! stop)
        {
            setParam (p, 0, random.nextFloat());
            setParam (p, 1, random.nextFloat());
            paramText (p, 1);
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
    });

    std::thread editorTimer ([&]
    {
        while (! stop)
        {
            {
                const juce::ScopedTryLock sl (p.getCallbackLock());

                if (sl.isLocked())
                {
                    const float f = (float) juce::jlimit (0.0, 2.0, 0.001 / juce::jmax (1.0e-6, p.blockSeconds));
                    p.needleLShown = TarnKestraAudioProcessor::shownValue (p.needleLPrev, p.needleL, f);
                    p.showHoldRight (f);
                    if (p.overCountL >= vu::globalSettings().overSamples) p.overCountL = 0;
                    if ((ticks % 50) == 0) p.resetInfinityHold (f);
                    ++ticks;
                }
            }
            std::this_thread::yield();
        }
    });

    // This thread plays the message thread: every setting, again and again.
    juce::Random random (3);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 600.0;

    while (juce::Time::getMillisecondCounterHiRes() < end || blocks < 50)
    {
        p.setGlobalSetting (3 + random.nextInt (8), random.nextFloat());
        p.getSettingText (5);
        p.getSettingText (6);
        p.getSettingText (8);
    }

    stop = true;
    audio.join();
    host.join();
    editorTimer.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (std::isfinite (p.needleL) && std::isfinite (p.needleR));
    EXPECT_TRUE (std::isfinite (p.holdL) && std::isfinite (p.holdR));
    vu::globalSettings().settingsLoaded = false;
}
