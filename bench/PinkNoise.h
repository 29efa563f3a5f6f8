#pragma once

// The editor benchmarks' programme: pink noise from a fixed seed, so that every run meters the
// same signal.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tarn::bench
{
    /** Fills buffers with consecutive pink noise (white noise through three one-pole filters), one
        generator for all channels, channel by channel. */
    struct PinkNoise
    {
        std::uint32_t state = 0x1234567u;
        double b[2][3] = {};

        void fill (juce::AudioBuffer<float>& buffer, double gain)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    state ^= state << 13; state ^= state >> 17; state ^= state << 5;
                    const double white = (double) state / 2147483648.0 - 1.0;
                    b[ch][0] = 0.99765 * b[ch][0] + white * 0.0990460;
                    b[ch][1] = 0.96300 * b[ch][1] + white * 0.2965164;
                    b[ch][2] = 0.57000 * b[ch][2] + white * 1.0526913;
                    buffer.setSample (ch, i, (float) (gain * (b[ch][0] + b[ch][1] + b[ch][2] + white * 0.1848)));
                }
        }
    };
}
