// A mono VU instance metering on an audio thread while the stereo VU meter changes the settings in
// the store, the mono editor's poll reads them back, a host thread sets the parameter and chunks
// and makes further instances (each reading the store), and an editor-like timer reads the meter
// under a try-lock. Run under ThreadSanitizer (scripts/check-threads.sh) this proves the shared
// fields race-free.
#include <vu_mono/PluginProcessor.h>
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

TEST (MonoVuThreads, MeteringWhileTheStereoMeterChangesTheStore)
{
    test::ScopedStoreFolder store;

    TarnKestraMAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    juce::Random hostRandom (2), stereoRandom (3);
    juce::MemoryBlock chunk;
    int ticks = 0, hostSteps = 0;
    bool ledLatched = false;

    const vu::law::Law* settings[] = { &vu::law::type, &vu::law::reference, &vu::law::integration,
                                       &vu::law::backlight, &vu::law::hold, &vu::law::overCount,
                                       &vu::law::overReference };

    const int blocks = test::runAllThreadsAtOnce (p,
        [&]
        {
            setParam (p, 0, hostRandom.nextFloat());
            paramText (p, 0);
            p.getStateInformation (chunk);
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());

            // Another instance made on the host's thread reads the store into the same settings.
            if ((++hostSteps % 25) == 0)
                TarnKestraMAudioProcessor another;
        },
        [&]
        {
            const float f = display::blockFractionNow (test::probe (p).blockTime, test::probe (p).blockSeconds);
            test::probe (p).needleLShown = display::shownValueSingle (test::probe (p).needleLPrev, test::probe (p).needleL, f);
            test::probe (p).holdLShown = display::shownValueSingle (test::probe (p).holdLPrev, test::probe (p).holdL, f);
            if (test::probe (p).holdMode == 1.0f) display::latchInfinityHold (test::probe (p).holdLShown, test::probe (p).latchL);
            display::takeOverLamp (test::probe (p).overCountL, vu_mono::globalSettings().overSamples, ledLatched, false);
            if ((++ticks % 50) == 0) p.resetInfinityHold (f);
        },
        [&]
        {
            // The stereo meter writes a setting as it does when its back face is left ...
            const auto setting = settings[stereoRandom.nextInt (7)];
            RegistryNumber::write (vu::registryKey, setting->valueName, stereoRandom.nextFloat());

            // ... and the mono editor's poll reads the store, outside the callback lock.
            p.loadGlobalSettings();
        });

    EXPECT_GT (blocks, 0);
    EXPECT_TRUE (std::isfinite (test::probe (p).needleL) && std::isfinite (test::probe (p).holdL));
}
