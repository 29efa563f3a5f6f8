#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <shared/core/MeterProcessor.h>
#include <shared/measurement/HoldMode.h>
#include <shared/measurement/MeterFilter.h>
#include <shared/core/MeterSnapshot.h>
#include <shared/measurement/Relaxed.h>
#include <shared/measurement/PpmMeasurement.h>
#include "PpmSettings.h"

//==============================================================================
/** The stereo peak programme meter "TARN ORVEL": passes its audio through and follows the peaks of
    left and right (or mid and side) with an attack/release follower, a peak hold and an over
    counter per needle.
*/
class TarnOrvelAudioProcessor  : public tarn::MeterProcessor
{
public:
    //==============================================================================
    TarnOrvelAudioProcessor();
    ~TarnOrvelAudioProcessor() override;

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
    /** Back-panel text of setting 3, 4, 5 or 6. */
    juce::String getSettingText (int index) const;

    /** Restarts both holds and their Infinity latches from the needles and zeroes the hold
        counters. Called with the callback lock held. */
    void restartHolds() noexcept override;

    /** After a click on either meter, in every hold mode: restarts both holds from the needles
        (restartHolds) and lets the shown holds glide from there. Called with the callback lock held. */
    void restartHoldsFromClick() noexcept;

    /** What the editor shows on one display tick, copied; an over count that reached the over
        sample count is taken (starts again). The needles and holds as shown at this fraction of
        the block are worked out here too, with their Infinity latches. Called with the callback
        lock held. */
    tarn::PpmSnapshot readDisplayState (float fraction) noexcept;

private:
    friend struct tarn::test::ProcessorProbe;

    void updateShownValues (tarn::PpmSnapshot& s, float fraction) noexcept;

    //==============================================================================
    tarn::Relaxed<double> lrmsParam { 0.0 };
    tarn::Relaxed<double> lrmsStep { 0.0 };
    tarn::Relaxed<float> holdParam { 0.0f };
    tarn::Relaxed<float> holdMode { 0.0f };

    // Meter state: written by block processing under the callback lock; the editor's timer reads
    // it under the same lock.
    double needleL = 0, needleR = 0;
    double holdL = 0, holdR = 0;
    int holdCountL = 0, holdCountR = 0;
    double overCountL = 0, overCountR = 0;
    tarn::Relaxed<double> latchL { tarn::clearedLatch }, latchR { tarn::clearedLatch };
    float needleLPrev = 0, needleRPrev = 0;
    float holdLPrev = 0, holdRPrev = 0;
    float needleLShown = 0, needleRShown = 0, holdLShown = 0, holdRShown = 0;

    tarn::PpmMeasurement::BlockCache blockValues;

    //==============================================================================
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnOrvelAudioProcessor)
};
