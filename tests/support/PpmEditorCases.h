#pragma once

// Typed tests that both PPM editors share (the stereo and the mono PPM). Each test program
// instantiates them with its editor fixture, which gives processor and editor (the editor's timer
// stopped) and holdIndex and lrmsIndex (-1 for the mono meter), as for support/EditorCases.h.
//     INSTANTIATE_TYPED_TEST_SUITE_P (Ppm, PpmEditorHolds, PpmEditorFixture);

#include "DisplayRig.h"
#include "HostParameters.h"
#include "ProcessorProbe.h"

#include <thread>

template <typename Fixture>
struct PpmEditorHolds : public Fixture {};

TYPED_TEST_SUITE_P (PpmEditorHolds);

// A Hold change from a host thread that finds the audio thread inside a block waits for the lock;
// when no block follows (the host stopped), the editor's next tick restarts the holds from the
// needles under its lock, once.
TYPED_TEST_P (PpmEditorHolds, APendingHoldRestartFromAHostThreadRunsInTheTimersLock)
{
    namespace test = tarn::test;
    constexpr bool stereo = TestFixture::lrmsIndex >= 0;
    auto& p = *this->processor;

    test::probe (p).needleL = 0.5;
    test::probe (p).needleLPrev = 0.5f;
    test::probe (p).holdL = 0.8;
    test::probe (p).holdLPrev = 0.8f;
    test::probe (p).holdCountL = 99;

    if constexpr (stereo)
    {
        test::probe (p).needleR = 0.25;
        test::probe (p).holdR = 0.8;
    }

    {
        const juce::ScopedLock audioThreadIsProcessing (p.getCallbackLock());
        std::thread host ([&p] { test::setParam (p, TestFixture::holdIndex, 1.0f); });
        host.join();
        EXPECT_EQ (test::probe (p).holdL, 0.8);
    }

    test::tickAt (p, *this->editor, 0.5f);
    EXPECT_EQ (test::probe (p).holdL, 0.5);
    EXPECT_EQ (test::probe (p).latchL, 0.5);
    EXPECT_EQ (test::probe (p).holdCountL, 0);

    if constexpr (stereo)
    {
        EXPECT_EQ (test::probe (p).holdR, 0.25);
    }

    // Once only.
    test::probe (p).holdL = 0.7;
    test::tickAt (p, *this->editor, 0.5f);
    EXPECT_EQ (test::probe (p).holdL, 0.7);
}

REGISTER_TYPED_TEST_SUITE_P (PpmEditorHolds, APendingHoldRestartFromAHostThreadRunsInTheTimersLock);
