#pragma once

// Driving a meter's editor tick by tick against its processor, as the tests of the four editors do.

#include "MeterRig.h"
#include <cmath>
#include "ProcessorProbe.h"

namespace tarn::test
{

/** One display tick at block fraction f exactly: the block lasts 10^15 s and began f of that
    before the clock's zero, so the clock's own time is far below the fraction's precision. */
template <typename Processor, typename Editor>
void tickAt (Processor& p, Editor& e, float f)
{
    test::probe (p).blockSeconds = 1.0e15;
    test::probe (p).blockTime = -(double) f * 1.0e15;
    e.timerCallback();
}

/** One display tick at block fraction b of the framework's millisecond clock: the block lasts
    1000 s and began b of that before now, so the clock's milliseconds give fine fractions. */
template <typename Processor, typename Editor>
void tickAfter (Processor& p, Editor& e, double b)
{
    test::probe (p).blockSeconds = 1000.0;
    test::probe (p).blockTime = juce::Time::getMillisecondCounter() * 0.001 - b * 1000.0;
    e.timerCallback();
}

/** Runs the given time of a 1 kHz sine with these peaks (left, right) through the processor in
    blocks of 512 samples, as the host's wrapper does: in place, under the callback lock. */
template <typename Processor>
void feedTone (Processor& p, float peakL, float peakR, double seconds)
{
    const double rate = p.getSampleRate();
    const int blocks = juce::jmax (1, juce::roundToInt (seconds * rate / 512.0));
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto s = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (block * 512 + i) / rate);
            buffer.setSample (0, i, peakL * s);
            buffer.setSample (1, i, peakR * s);
        }

        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (buffer, midi);
    }
}

/** A loud burst, then a quiet passage shorter than the hold time, a display tick after each: the
    needles have fallen far below the peak that the holds still show. */
template <typename Processor, typename Editor>
void burstThenQuietPassage (Processor& p, Editor& e)
{
    feedTone (p, 0.9f, 0.6f, 0.4);
    tickAt (p, e, 0.5f);
    feedTone (p, 0.01f, 0.005f, 0.3);
    tickAt (p, e, 0.5f);
}

/** Whether two values lie at most 'steps' representable floats apart. */
inline bool withinFloatSteps (float a, float b, int steps)
{
    for (int i = 0; i < steps && a != b; ++i)
        a = std::nextafter (a, b);

    return a == b;
}

} // namespace tarn::test
