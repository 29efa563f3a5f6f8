/*
 * Measures a stereo or mid-side signal with two VU needles and keeps everything the editor reads:
 * needles, peak holds, over counts and their previous-block values for gliding. processBlock runs
 * the input high-passes, the optional mid-side matrix and both ballistic filters per sample, then
 * over counting and peak hold per chunk, and finally writes the results to the fields the editor's
 * timer reads under the callback lock. The process-wide VU settings are loaded when an instance is
 * built and saved when it is destroyed, and setGlobalSetting retunes this instance's ballistics
 * when a timing setting changes. In Infinity hold mode, latches keep the holds; editor clicks and
 * host Hold changes restart them.
 */
#include "PluginProcessor.h"
#include "PluginEditor.h"

#include <shared/measurement/NumberText.h>
#include <shared/measurement/HoldMode.h>
#include <shared/core/StateChunk.h>
#include <shared/measurement/MeasurementChunks.h>
#include <shared/measurement/MeterCommon.h>
#include <shared/display/MeterDisplay.h>
#include <shared/measurement/VuMeasurement.h>

using namespace tarn;

namespace
{
    // What this meter is towards the host.
    const MeterIdentity thisMeter { "TARN KESTRA", "TARNKESTRAsettings", { " LR/MS ", "Hold" }, 2, " " };
}

//==============================================================================
TarnKestraAudioProcessor::TarnKestraAudioProcessor()
    : MeterProcessor (thisMeter)
{
    overCountL = overCountR = 0;

    ballisticsL = VuMeasurement::makeBallistics();
    ballisticsR = VuMeasurement::makeBallistics();
    createInputHighPasses();

    // Must follow the creation of the ballistics, because loading calls setGlobalSetting, which
    // may retune and clear both filters.
    loadGlobalSettings();

    // Pairs with settingsSaverClosed in the destructor, which decides whether this is the last
    // instance.
    settingsSaverOpened();

    lrmsParam = 0.0f;
    holdParam = 0.0f;
    holdMode = 0.0f;

    // Gives the hold timing a rate to work with until prepareToPlay supplies one.
    rateForHold = startingHoldRate (getSampleRate());

    needleL = needleR = holdL = holdR = holdCountL = holdCountR = 0;
    latchL = 0.0;
    latchR = 0.0;
}

TarnKestraAudioProcessor::~TarnKestraAudioProcessor()
{
    // The last instance waits a little for a store that another program holds; the others never.
    vu::saveGlobalSettings (settingsSaverClosed() ? SettingsRegistry::SaveWait::lastInstance
                                                  : SettingsRegistry::SaveWait::never);

    ballisticsL.reset();
    ballisticsR.reset();
    deleteInputHighPasses();
}

//==============================================================================
void TarnKestraAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const double r = clampRate (sampleRate);

    for (auto* f : { ballisticsL.get(), ballisticsR.get() })
        f->setSampleRate (getSampleRate());

    prepareInputHighPasses();

    // The clamped rate drives the hold length, here derived from the stored hold time in
    // milliseconds.
    rateForHold = r;
    holdSamples = VuMeasurement::holdSamplesFor (vu::globalSettings().holdMs, r);
}

void TarnKestraAudioProcessor::releaseResources()
{
    for (auto* f : { ballisticsL.get(), ballisticsR.get() })
        f->clearHistory();

    clearInputHighPasses();

    rateForHold = clampRate (getSampleRate());

    // Clears the meter state, so the next stream starts from rest with no over counts.
    needleL = needleR = holdL = holdR = holdCountL = holdCountR = 0;
    overCountL = overCountR = 0;
}

void TarnKestraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace VuMeasurement;

    const int n = buffer.getNumSamples();
    // routeBlock returns the number of input channels; with none, the hold samples and previous
    // values below are still updated before the early return.
    const int in = routeBlock (buffer);

    // The previous values let the editor move the shown needles between the last block's end and
    // this block's end.
    needleLPrev = needleL;
    needleRPrev = needleR;
    holdLPrev = holdL;
    holdRPrev = holdR;

    const auto fsF = stampBlock (n);

    const auto& g = vu::globalSettings();
    // Derives the block's working values, including holdSamples, from the settings, the block
    // stamp and the hold rate.
    const auto& block = blockValues.get (settingsOf (g), fsF, rateForHold);
    holdSamples = block.holdSamples;

    if (in < 1)
        return;

    const float mid = g.midSetting;
    const float midGain = midGainFor ((double) mid);
    // An LR/MS value above 0.5 selects mid-side for this block.
    const bool midSide = lrmsParam > 0.5f;

    tuningsL.update (*ballisticsL, block);
    tuningsR.update (*ballisticsR, block);

    Needle left, right;
    // Each Needle works on local copies of the members and is written back at the end, so the
    // members change only once per block.
    left.load (*ballisticsL, needleL, holdL, holdCountL, overCountL);
    right.load (*ballisticsR, needleR, holdR, holdCountR, overCountR);

    // With mono input, the right high-pass and the right read pointer are null.
    InputHighPasses highPasses (*highPassL, in >= 2 ? highPassR.get() : nullptr);
    NeedlePair needles (left, tuningsL, right, tuningsR, block);
    const float* inL = buffer.getReadPointer (0);
    const float* inR = in >= 2 ? buffer.getReadPointer (1) : nullptr;

    // The high-passes, the matrix and both needles' ballistics in one loop, where each recursion
    // waits only for itself; then over counting and peak hold for the chunk.
    const auto measure = [&] (auto matrix)
    {
        forEachChunk (n, [&] (int start, int count)
        {
            NeedlePair::Chunk chunk;

            highPasses.run (inL + start, inR != nullptr ? inR + start : nullptr, count, [&] (int i, DoublePair lr)
            {
                // Each high-passed sample pair goes through the matrix, then magnitude, before it
                // steps the needles.
                needles.step (i, magnitude (matrix (lr)), chunk);
            });

            needles.follow (count, chunk);
        });
    };

    // Mid-side uses the gain derived from the mid attenuation setting.
    if (midSide)
        measure ([midGain] (DoublePair lr) { return midSideOf (lr, midGain); });
    else
        measure ([] (DoublePair lr) { return lr; });

    needles.finish();
    highPasses.store();
    left.store (*ballisticsL, tuningsL);
    right.store (*ballisticsR, tuningsR);

    // Written back last, so a timer tick holding the callback lock always sees the results of a
    // whole block.
    needleL = left.needle;       needleR = right.needle;
    holdL = left.hold;           holdR = right.hold;
    holdCountL = left.holdCount; holdCountR = right.holdCount;
    overCountL = left.overCount; overCountR = right.overCount;
}

//==============================================================================
juce::AudioProcessorEditor* TarnKestraAudioProcessor::createEditor()
{
    return new TarnKestraAudioProcessorEditor (*this);
}

//==============================================================================
float TarnKestraAudioProcessor::getParameter (int index)
{
    // Any other index reads as 0.
    switch (index)
    {
        case 0:  return lrmsParam;
        case 1:  return holdParam;
        default: return 0.0f;
    }
}

const juce::String TarnKestraAudioProcessor::getParameterText (int index)
{
    switch (index)
    {
        case 0:
            // A value of 0.5 or more reads as MS.
            return lrmsParam >= 0.5f ? " MS " : " LR ";

        case 1:
            return holdModeText (holdMode);

        default:
            return " ";
    }
}

void TarnKestraAudioProcessor::setParameter (int index, float value)
{
    // LR/MS is stored as given, while Hold also derives the mode and clears the latches; other
    // indices are ignored.
    if (index == 0)
        lrmsParam = value;
    else if (index == 1)
        setHoldParameter (value);
}

void TarnKestraAudioProcessor::setHoldParameter (float value) noexcept
{
    holdParam = value;
    holdMode = holdModeOf (value);
    // A host change to Hold clears both Infinity latches, so the holds start again.
    latchL = clearedLatch;
    latchR = clearedLatch;
}

//==============================================================================
void TarnKestraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Only the two host parameters go into the host's state; the meter settings live in the
    // process-wide store.
    StateChunk::write (destData, identity.chunkTag, { { "hold", (double) holdParam },
                                             { "LRMS", (double) lrmsParam } });
}

void TarnKestraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    double hold = holdParam, lrms = lrmsParam;

    // A chunk that does not read under this meter's tag leaves both parameters as they were.
    if (! StateChunk::read (data, sizeInBytes, identity.chunkTag, { { "hold", &hold }, { "LRMS", &lrms } }))
        return;

    holdParam = (float) hold;
    lrmsParam = (float) lrms;
    // Unlike setHoldParameter, this path rederives the mode but leaves the Infinity latches as
    // they are.
    holdMode = holdModeOf (holdParam);
}

//==============================================================================
void TarnKestraAudioProcessor::setGlobalSetting (int index, float value)
{
    auto& s = vu::globalSettings();
    // The table stores the value and reports its effect; only a timing effect touches the filters.
    const auto effect = vu::settingsTable().set (s, index, value);

    if (effect == SettingEffect::timingKept || effect == SettingEffect::timingChanged)
    {
        // The audio thread runs these filters: retune them between two blocks, never inside one.
        const double ms = s.integrationMs;
        const juce::ScopedLock sl (getCallbackLock());

        for (auto* f : { ballisticsL.get(), ballisticsR.get() })
        {
            // The resting corner comes from the integration time in milliseconds.
            f->frequency = VuMeasurement::restingCornerFor (ms);
            f->computeCoefficients();
        }

        // Clearing the histories keeps state from the old tuning out of the new one.
        ballisticsL->clearHistory();
        ballisticsR->clearHistory();
    }
}

juce::String TarnKestraAudioProcessor::getSettingText (int index) const
{
    const auto& s = vu::globalSettings();

    switch (index)
    {
        case vu::referenceIndex:   return vu::referenceText (s.refGain);
        case vu::integrationIndex: return vu::integrationText (s.integrationMs);
        case vu::holdIndex:        return vu::holdText (s.holdMs);
        // Any other index gives an empty text.
        default:                   return {};
    }
}

void TarnKestraAudioProcessor::loadGlobalSettings()
{
    // One reading of the store, once per process.
    vu::settingsTable().loadOnce (vu::globalSettings(), [this] (int index, float value) { setGlobalSetting (index, value); });
}

//==============================================================================
tarn::VuSnapshot TarnKestraAudioProcessor::readDisplayState (float fraction) noexcept
{
    // The snapshot starts with the current over sample count and hold mode.
    auto s = beginSnapshot<tarn::VuSnapshot> (vu::globalSettings().overSamples, holdMode);
    s.left = tarn::snapshotChannel (needleL, holdL, needleLPrev, holdLPrev, overCountL, s.overSamples);
    s.right = tarn::snapshotChannel (needleR, holdR, needleRPrev, holdRPrev, overCountR, s.overSamples);
    // The shown values are filled in before returning, so the editor gets them in the same copy.
    updateShownValues (s, fraction);
    return s;
}

void TarnKestraAudioProcessor::updateShownValues (tarn::VuSnapshot& s, float fraction) noexcept
{
    // Each shown value comes from the previous and current block values at the tick's fraction of
    // the block.
    needleLShown = display::shownValueSingle (s.left.needlePrevious, s.left.needle, fraction);
    needleRShown = display::shownValueSingle (s.right.needlePrevious, s.right.needle, fraction);
    holdLShown = display::shownValueSingle (s.left.holdPrevious, s.left.hold, fraction);

    // Only mode 1, Infinity, latches; the right side goes through showHoldRight, which also checks
    // its latch first.
    if (s.holdMode == 1.0f)
        display::latchInfinityHold (holdLShown, latchL);

    holdRShown = showHoldRight (fraction, s.right);

    s.left.needleShown = needleLShown;
    s.left.holdShown = holdLShown;
    s.right.needleShown = needleRShown;
    s.right.holdShown = holdRShown;
}

float TarnKestraAudioProcessor::showHoldRight (float fraction)
{
    // Builds a channel holding only the right hold values, so the editor can get the right hold
    // without taking a full snapshot.
    tarn::VuSnapshot::Channel right;
    right.hold = holdR;
    right.holdPrevious = holdRPrev;
    return showHoldRight (fraction, right);
}

float TarnKestraAudioProcessor::showHoldRight (float fraction, const tarn::VuSnapshot::Channel& right)
{
    holdRShown = display::shownValueSingle (right.holdPrevious, right.hold, fraction);

    if (holdMode == 1.0f)
    {
        // A latch outside the open range from clearedLatch to 3.0 is reset before latching; NaN
        // also fails this test and is reset.
        if (! (latchR > clearedLatch && latchR < 3.0))
            latchR = clearedLatch;

        display::latchInfinityHold (holdRShown, latchR);
    }

    return holdRShown;
}

void TarnKestraAudioProcessor::resetInfinityHold (float fraction)
{
    // Does nothing outside Infinity mode.
    if (holdMode != 1.0f)
        return;

    // Only a latch that has been set restarts, taking the needle as shown at this fraction.
    if (latchR != clearedLatch)
    {
        needleRShown = display::shownValueSingle (needleRPrev, needleR, fraction);
        latchR = (double) needleRShown;
    }

    if (latchL != clearedLatch)
    {
        needleLShown = display::shownValueSingle (needleLPrev, needleL, fraction);
        latchL = (double) needleLShown;
    }

    // The hold counters restart and the holds take the latch values; a cleared latch gives a hold
    // of clearedLatch.
    holdCountL = holdCountR = 0;
    holdR = (float) latchR;
    holdL = (float) latchL;
    // The previous holds are adjusted so the shown holds do not glide from before the restart.
    display::glideFromRestart (holdRPrev, holdR);
    display::glideFromRestart (holdLPrev, holdL);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point the plugin wrapper calls to create each instance.
    return new TarnKestraAudioProcessor();
}
