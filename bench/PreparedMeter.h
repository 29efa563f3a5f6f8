#pragma once

// A meter processor set up as a host would set it up, for the benchmarks.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

namespace tarn::bench
{
    /** A processor with its bus layout, rate and block size set and prepareToPlay called, with a
        settings store of its own (the defaults of a fresh registry). Two outputs unless told
        otherwise. */
    template <typename Processor>
    struct PreparedMeter
    {
        PreparedMeter (int inputs, double sampleRate, int maximumBlockSize, int outputs = 2)
        {
            setenv ("XDG_CONFIG_HOME", "/tmp/tarn-bench-store", 1);
            processor = std::make_unique<Processor>();

            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
            layout.outputBuses.add (outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
            processor->setBusesLayout (layout);
            processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
            processor->prepareToPlay (sampleRate, maximumBlockSize);
        }

        std::unique_ptr<Processor> processor;
    };
}
