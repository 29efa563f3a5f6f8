#pragma once

// Typed tests of the peak hold restart that both PPMs share. Each plug-in's test program
// instantiates them (at namespace scope) with its own fixture, which names the processor (using Processor = ...) and
// keeps the settings out of the user's store:
//     INSTANTIATE_TYPED_TEST_SUITE_P (Ppm, PpmHolds, Ppm);

#include "HostParameters.h"
#include "MeterRig.h"
#include "ProcessorProbe.h"
#include "TestSupport.h"

#include <thread>

template <typename Fixture>
struct PpmHolds : public Fixture
{
    using Processor = typename Fixture::Processor;
};

TYPED_TEST_SUITE_P (PpmHolds);

// A Hold change asks for the restart of the holds. While the audio thread holds the callback lock
// the host's call returns at once, and the block that follows restarts the holds, their Infinity
// latches and their hold counters from the needles.
TYPED_TEST_P (PpmHolds, HoldRestartWaitsForTheBlockWhenTheAudioThreadIsBusy)
{
    typename TestFixture::Processor p;
    tarn::test::prepareMeter (p, 48000.0);
    tarn::test::probe (p).needleL = 0.5;
    tarn::test::probe (p).holdL = 0.8;
    tarn::test::probe (p).holdCountL = 9;

    std::thread host;
    {
        const juce::ScopedLock audioThreadIsProcessing (p.getCallbackLock());
        host = std::thread ([&] { tarn::test::setParam (p, 0, 1.0f); });
        host.join();                                   // returned without waiting for the lock
        EXPECT_EQ (tarn::test::probe (p).holdL, 0.8);
    }

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_EQ (tarn::test::probe (p).holdL, 0.5);
    EXPECT_EQ (tarn::test::probe (p).latchL, 0.5);
    EXPECT_EQ (tarn::test::probe (p).holdCountL, 0);
}

REGISTER_TYPED_TEST_SUITE_P (PpmHolds, HoldRestartWaitsForTheBlockWhenTheAudioThreadIsBusy);
