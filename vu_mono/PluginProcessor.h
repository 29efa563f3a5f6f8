#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <shared/core/MeterProcessor.h>
#include <shared/core/HoldRestart.h>
#include <shared/measurement/MeterFilter.h>
#include <shared/core/MeterSnapshot.h>
#include <shared/measurement/Relaxed.h>
#include <shared/measurement/VuMeasurement.h>
#include "MonoVuSettings.h"

//==============================================================================
/** The mono VU meter "TARN KESTRAM": passes its audio through and measures it with one VU needle
    (the average of the two rectified input channels, or the one input), with a peak hold and an
    over counter, and keeps the Hold host parameter.

    It follows the stereo VU meter's settings, which it only reads: every instance reads them when
    it is made, its editor when it opens, when its back face is left and, in one editor of the
    process, periodically.
*/
class TarnKestraMAudioProcessor  : public tarn::MeterProcessor
{
public:
    //==============================================================================
    TarnKestraMAudioProcessor();
    ~TarnKestraMAudioProcessor() override;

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
    /** Reads all seven settings from the store, then applies them to the process-wide settings.
        The store is read first, with no lock held; applying never waits for the callback lock
        (see setGlobalSetting). */
    void loadGlobalSettings();

    /** Applies a raw meter setting (index 2 .. 8) to the process-wide settings and derives its
        working values. When the integration time changes (or on this instance's first read) the
        needle's ballistic filter is retuned and restarted from rest; an unchanged integration
        time leaves the needle alone. The filter is retuned under the callback lock: at once when
        the lock is free, else at the start of the next block or display tick; the caller never
        waits for the audio thread. */
    void setGlobalSetting (int index, float value);

    /** Editor helper, called with the callback lock held after a click on the meter: in Infinity
        mode, restarts the latched hold from the needle as it is shown at this fraction of the
        block. */
    void resetInfinityHold (float fraction);

    /** Retunes the needle's filter, if a new integration time asked for it. Called with the
        callback lock held (block processing and the editor's timer). */
    void applyPendingRetune() noexcept;

    /** What the editor shows on one display tick, copied; an over count that reached the over
        sample count is taken (starts again). The needle and hold as shown at this fraction of
        the block are worked out here too, with the hold's Infinity latch. Called with the
        callback lock held. */
    tarn::VuSnapshot readDisplayState (float fraction) noexcept;

private:
    friend struct tarn::test::ProcessorProbe;

    void updateShownValues (tarn::VuSnapshot& s, float fraction) noexcept;

    //==============================================================================
    // Meter state. The audio thread writes the needle, hold and over fields while it holds the
    // callback lock; the editor's timer reads them only while it holds the same lock.
    double rateForHold = 44100.0;
    float needleL = 0;
    float needleLPrev = 0;
    float needleLShown = 0;
    float holdL = 0;
    float holdCountL = 0;
    float holdLPrev = 0;
    float holdLShown = 0;
    tarn::Relaxed<double> latchL { 0.0 };
    tarn::Relaxed<float> holdParam { 0.0f };
    tarn::Relaxed<float> holdMode { 0.0f };
    double overCountL = 0;
    std::unique_ptr<tarn::MeterFilter> ballisticsL;
    float holdSamples = 0;

    void setHoldParameter (float value) noexcept;
    void restartBallistics (double integrationMs);
    void retuneBallistics() noexcept;

    // A new integration time retunes the needle's filter under the callback lock: at once when
    // the lock is free, else at the start of the next block. It never waits for the audio thread.
    tarn::HoldRestart ballisticsRestart;
    std::atomic<double> retuneMs { 300.0 };

    tarn::VuMeasurement::Tunings tunings;
    tarn::VuMeasurement::BlockCache blockValues;
    bool ballisticsTuned = false;

    //==============================================================================
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnKestraMAudioProcessor)
};
