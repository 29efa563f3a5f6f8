#include "PluginProcessor.h"
#include "PluginEditor.h"

#include <shared/display/MeterDisplay.h>
#include <shared/measurement/HoldMode.h>
#include <shared/core/StateChunk.h>
#include <shared/measurement/MeasurementChunks.h>
#include <shared/measurement/MeterCommon.h>

using namespace tarn;

namespace
{
    // What this meter is towards the host.
    const MeterIdentity thisMeter { "TARN KESTRAM", "TARNKESTRAMsettings", { "Hold" }, 1, " " };
}

//==============================================================================
TarnKestraMAudioProcessor::TarnKestraMAudioProcessor()
    : MeterProcessor (thisMeter)
{
    ballisticsL = VuMeasurement::makeBallistics();
    createInputHighPasses();

    // Every instance brings the whole process up to the values stored now.
    loadGlobalSettings();

    holdParam = 0.0f;
    holdMode = 0.0f;

    rateForHold = startingHoldRate (getSampleRate());

    needleL = holdL = holdCountL = 0;
    latchL = 0.0;
    overCountL = 0;
}

TarnKestraMAudioProcessor::~TarnKestraMAudioProcessor()
{
    // Nothing is written to the store: the stereo meter owns the settings.
    ballisticsL.reset();
    deleteInputHighPasses();
}

//==============================================================================
void TarnKestraMAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const double r = clampRate (sampleRate);

    ballisticsL->setSampleRate (getSampleRate());
    prepareInputHighPasses();

    rateForHold = r;
    holdSamples = VuMeasurement::holdSamplesFor (vu_mono::globalSettings().holdMs, r);
}

void TarnKestraMAudioProcessor::releaseResources()
{
    ballisticsL->clearHistory();
    clearInputHighPasses();

    rateForHold = clampRate (getSampleRate());

    needleL = holdL = holdCountL = 0;
    overCountL = 0;
}

void TarnKestraMAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace VuMeasurement;

    const int n = buffer.getNumSamples();
    const int in = routeBlock (buffer);
    applyPendingRetune();

    needleLPrev = needleL;
    holdLPrev = holdL;

    const auto fsF = stampBlock (n);

    const auto& g = vu_mono::globalSettings();
    const auto& block = blockValues.get (settingsOf (g), fsF, rateForHold);
    holdSamples = block.holdSamples;

    if (in < 1)
        return;

    tunings.update (*ballisticsL, block);

    Needle needle;
    needle.load (*ballisticsL, needleL, holdL, holdCountL, overCountL);

    InputHighPasses highPasses (*highPassL, in >= 2 ? highPassR.get() : nullptr);
    const float* inL = buffer.getReadPointer (0);
    const float* inR = in >= 2 ? buffer.getReadPointer (1) : nullptr;

    // Two inputs drive the needle with the average of their rectified levels (summed in single
    // precision); one input drives it alone. Per chunk: the high-passes and the levels, then the
    // needle.
    forEachChunk (n, [&] (int start, int count)
    {
        float levels[measureChunk];

        highPasses.run (inL + start, inR != nullptr ? inR + start : nullptr, count, [&] (int i, DoublePair lr)
        {
            const auto l = (float) lr.left(), r = (float) lr.right();
            levels[i] = inR != nullptr ? (float) (0.5 * (double) (std::abs (l) + std::abs (r))) : std::abs (l);
        });

        runChunk (needle, levels, count, block, tunings);
    });

    highPasses.store();
    needle.store (*ballisticsL, tunings);

    needleL = needle.needle;
    holdL = needle.hold;
    holdCountL = needle.holdCount;
    overCountL = needle.overCount;
}

//==============================================================================
juce::AudioProcessorEditor* TarnKestraMAudioProcessor::createEditor()
{
    return new TarnKestraMAudioProcessorEditor (*this);
}

//==============================================================================
float TarnKestraMAudioProcessor::getParameter (int index)
{
    return index == 0 ? (float) holdParam : 0.0f;
}

const juce::String TarnKestraMAudioProcessor::getParameterText (int index)
{
    if (index != 0)
        return " ";

    return holdModeText (holdMode);
}

void TarnKestraMAudioProcessor::setParameter (int index, float value)
{
    if (index == 0)
        setHoldParameter (value);
}

void TarnKestraMAudioProcessor::setHoldParameter (float value) noexcept
{
    holdParam = value;
    holdMode = holdModeOf (value);

    // A repeated Infinity value keeps the latch: the editor sends the Hold value again after any
    // change of its controls, which must not restart the Infinity hold.
    if (holdMode != 1.0f)
        latchL = clearedLatch;
}

//==============================================================================
void TarnKestraMAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateChunk::write (destData, identity.chunkTag, { { "hold", (double) holdParam } });
}

void TarnKestraMAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    double hold = holdParam;

    if (! StateChunk::read (data, sizeInBytes, identity.chunkTag, { { "hold", &hold } }))
        return;

    holdParam = (float) hold;
    holdMode = holdModeOf (holdParam);
}

//==============================================================================
void TarnKestraMAudioProcessor::loadGlobalSettings()
{
    // The store first, with nothing held: a read of the file takes a while.
    // One reading of the store for all of them.
    vu_mono::settingsTable().load ([this] (int index, float value) { setGlobalSetting (index, value); });
}

void TarnKestraMAudioProcessor::setGlobalSetting (int index, float value)
{
    auto& s = vu_mono::globalSettings();
    const auto effect = vu_mono::settingsTable().set (s, index, value);

    // Restarting the needle's filter drops the needle to zero: only a new integration time does
    // that, never a read that brings the same one.
    if (effect == SettingEffect::timingChanged || (effect == SettingEffect::timingKept && ! ballisticsTuned))
        restartBallistics (s.integrationMs);
}

void TarnKestraMAudioProcessor::restartBallistics (double integrationMs)
{
    // The audio thread runs this filter: retune it between two blocks, never inside one.
    retuneMs = integrationMs;
    ballisticsTuned = true;
    ballisticsRestart.request (getCallbackLock(), [this] { retuneBallistics(); });
}

void TarnKestraMAudioProcessor::applyPendingRetune() noexcept
{
    ballisticsRestart.applyPending ([this] { retuneBallistics(); });
}

void TarnKestraMAudioProcessor::retuneBallistics() noexcept
{
    ballisticsL->frequency = VuMeasurement::restingCornerFor (retuneMs.load());
    ballisticsL->computeCoefficients();
    ballisticsL->clearHistory();
}

tarn::VuSnapshot TarnKestraMAudioProcessor::readDisplayState (float fraction) noexcept
{
    auto s = beginSnapshot<tarn::VuSnapshot> (vu_mono::globalSettings().overSamples, holdMode);
    s.left = tarn::snapshotChannel (needleL, holdL, needleLPrev, holdLPrev, overCountL, s.overSamples);
    updateShownValues (s, fraction);
    return s;
}

void TarnKestraMAudioProcessor::updateShownValues (tarn::VuSnapshot& s, float fraction) noexcept
{
    needleLShown = display::shownValueSingle (s.left.needlePrevious, s.left.needle, fraction);
    holdLShown = display::shownValueSingle (s.left.holdPrevious, s.left.hold, fraction);

    if (s.holdMode == 1.0f)
        display::latchInfinityHold (holdLShown, latchL);

    s.left.needleShown = needleLShown;
    s.left.holdShown = holdLShown;
}

//==============================================================================
void TarnKestraMAudioProcessor::resetInfinityHold (float fraction)
{
    if (holdMode != 1.0f)
        return;

    if (latchL != clearedLatch)
    {
        needleLShown = display::shownValueSingle (needleLPrev, needleL, fraction);
        latchL = (double) needleLShown;
    }

    holdL = (float) latchL;
    holdCountL = 0;
    display::glideFromRestart (holdLPrev, holdL);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnKestraMAudioProcessor();
}
