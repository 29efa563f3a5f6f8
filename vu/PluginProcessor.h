#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <shared/core/MeterProcessor.h>
#include <shared/measurement/MeterFilter.h>
#include <shared/core/MeterSnapshot.h>
#include <shared/measurement/Relaxed.h>
#include <shared/measurement/VuMeasurement.h>
#include "VuSettings.h"

//==============================================================================
/** The stereo VU meter "TARN KESTRA": passes its audio through, measures it with two VU needles
    (left and right, or mid and side), each with a peak hold and an over counter, and keeps the
    LR/MS and Hold host parameters.
*/
class TarnKestraAudioProcessor  : public tarn::MeterProcessor
{
public:
    //==============================================================================
    TarnKestraAudioProcessor();
    ~TarnKestraAudioProcessor() override;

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
    /** Applies a raw meter setting (index 3 .. 10) to the process-wide settings and derives its
        working values; the integration time also retunes this instance's ballistic filters. */
    void setGlobalSetting (int index, float value);

    /** Back-panel text of setting 5, 6 or 8. */
    juce::String getSettingText (int index) const;

    /** Reads the meter settings from the registry, once per process. */
    void loadGlobalSettings();

    /** What the editor shows on one display tick, copied; an over count that reached the over
        sample count is taken (starts again). The needles and holds as shown at this fraction of
        the block are worked out here too, with their Infinity latches. Called with the callback
        lock held. */
    tarn::VuSnapshot readDisplayState (float fraction) noexcept;

    /** After a click on a meter, in Infinity mode: restarts the latched holds from the needles as
        they are shown at this fraction of the block. Called with the callback lock held. */
    void resetInfinityHold (float fraction);

    /** The right hold as shown at this fraction of the block, from the processor's own values,
        with its Infinity latch. Called with the callback lock held. */
    float showHoldRight (float fraction);

private:
    friend struct tarn::test::ProcessorProbe;

    void updateShownValues (tarn::VuSnapshot& s, float fraction) noexcept;
    float showHoldRight (float fraction, const tarn::VuSnapshot::Channel& right);

    //==============================================================================
    // Meter state. The audio thread writes the needle, hold and over fields while it holds the
    // callback lock; the editor's timer reads them only while it holds the same lock.
    double rateForHold = 44100.0;
    float needleL = 0, needleR = 0;
    float needleLPrev = 0, needleRPrev = 0;
    float needleLShown = 0, needleRShown = 0;
    float holdL = 0, holdR = 0;
    float holdCountL = 0, holdCountR = 0;
    float holdLPrev = 0, holdRPrev = 0;
    float holdLShown = 0, holdRShown = 0;
    tarn::Relaxed<double> latchL { 0.0 }, latchR { 0.0 };
    tarn::Relaxed<float> holdParam { 0.0f };
    tarn::Relaxed<float> holdMode { 0.0f };
    double overCountL = 0, overCountR = 0;
    std::unique_ptr<tarn::MeterFilter> ballisticsL, ballisticsR;
    tarn::Relaxed<float> lrmsParam { 0.0f };
    float holdSamples = 0;

    void setHoldParameter (float value) noexcept;

    tarn::VuMeasurement::Tunings tuningsL, tuningsR;
    tarn::VuMeasurement::BlockCache blockValues;

    //==============================================================================
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnKestraAudioProcessor)
};
