// Block processing on an audio thread while the message thread changes every meter setting, a host
// thread sets parameters and chunks, and an editor-like timer reads the meter under a try-lock.
// Run under ThreadSanitizer (scripts/check-threads.sh) this proves the shared fields race-free.
#include <vu/PluginProcessor.h>
#include <shared/display/MeterDisplay.h>
#include <support/HostParameters.h>
#include <support/TestSupport.h>
#include <support/ThreadRig.h>
#include <support/ProcessorProbe.h>


using namespace tarn;

namespace
{
    using test::paramText;
    using test::setParam;
}

TEST (VuThreads, ProcessingWhileSettingsParametersAndChunksChange)
{
    test::ScopedStoreFolder store;
    vu::globalSettings().settingsLoaded = false;

    TarnKestraAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    juce::Random hostRandom (2), messageRandom (3);
    juce::MemoryBlock chunk;
    int ticks = 0;

    const int blocks = test::runAllThreadsAtOnce (p,
        [&]
        {
            setParam (p, 0, hostRandom.nextFloat());
            setParam (p, 1, hostRandom.nextFloat());
            paramText (p, 1);
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        },
        [&]
        {
            const float f = (float) juce::jlimit (0.0, 2.0, 0.001 / juce::jmax (1.0e-6, test::probe (p).blockSeconds));
            test::probe (p).needleLShown = display::shownValueSingle (test::probe (p).needleLPrev, test::probe (p).needleL, f);
            p.showHoldRight (f);
            if (test::probe (p).overCountL >= vu::globalSettings().overSamples) test::probe (p).overCountL = 0;
            if ((++ticks % 50) == 0) p.resetInfinityHold (f);
        },
        [&]
        {
            p.setGlobalSetting (3 + messageRandom.nextInt (8), messageRandom.nextFloat());
            p.getSettingText (5);
            p.getSettingText (6);
            p.getSettingText (8);
        });

    EXPECT_GT (blocks, 0);
    EXPECT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).needleR));
    EXPECT_TRUE (std::isfinite (test::probe (p).holdL) && std::isfinite (test::probe (p).holdR));
    vu::globalSettings().settingsLoaded = false;
}
