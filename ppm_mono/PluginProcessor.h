#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <shared/measurement/MeterFilter.h>
#include <shared/core/MeterProcessor.h>
#include <shared/core/MeterSnapshot.h>
#include <shared/measurement/PpmMeasurement.h>
#include <shared/measurement/Relaxed.h>
#include "MonoPpmSettings.h"

//==============================================================================
/** The mono peak programme meter "TARN ORVELM": passes its audio through and follows the peaks of
    its input with one attack/release follower, a peak hold and an over counter. With two inputs it
    measures the larger of the two channels, sample by sample, so no peak on either side is missed.

    It measures with the settings that the stereo PPM stores, read again in every constructor.
*/
class TarnOrvelMAudioProcessor  : public tarn::MeterProcessor
{
public:
    //==============================================================================
    TarnOrvelMAudioProcessor();
    ~TarnOrvelMAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float value) override;
    using juce::AudioProcessor::getParameterText;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The hold and its Infinity latch start again from the needle. Callback lock held. */
    void restartHold() noexcept;
    void restartHolds() noexcept override       { restartHold(); }

    /** After a click on the meter, in every hold mode: the hold starts again from the needle
        (restartHold) and the shown hold glides from there. Called with the callback lock held. */
    void restartHoldFromClick() noexcept;

    /** What the editor shows on one display tick, copied (the left channel); an over count that
        reached the over sample count is taken (starts again). The needle and hold as shown at
        this fraction of the block are worked out here too, with the hold's Infinity latch.
        Called with the callback lock held. */
    tarn::PpmSnapshot readDisplayState (float fraction) noexcept;

private:
    friend struct tarn::test::ProcessorProbe;

    void updateShownValues (tarn::PpmSnapshot& s, float fraction) noexcept;

    //==============================================================================
    tarn::Relaxed<float> holdParam { 0.0f };
    tarn::Relaxed<float> holdMode { 0.0f };

    // Meter state: written by block processing under the callback lock; the editor's timer reads
    // it under the same lock.
    double needleL = 0;
    double holdL = 0;
    int holdCountL = 0;
    double overCountL = 0;
    double latchL = 0;
    float needleLPrev = 0, holdLPrev = 0;
    float needleLShown = 0, holdLShown = 0;

    tarn::PpmMeasurement::BlockCache blockValues;

    //==============================================================================
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnOrvelMAudioProcessor)
};
