/*
 * Runs the stereo PPM's measurement and exposes it to the editor and the host. processBlock
 * high-passes the input and optionally matrixes left/right into mid/side. It then steps two needle
 * followers with their holds and over counters, and keeps the previous block's needles and holds
 * so the editor can blend between blocks. The two host parameters are kept both raw and derived
 * (hold mode, LR/MS step) and are saved as a tagged state chunk. readDisplayState builds each
 * tick's snapshot with the shown values and the Infinity latches.
 */
#include "PluginProcessor.h"
#include "PluginEditor.h"

#include <shared/measurement/MeasurementChunks.h>
#include <shared/measurement/MeterCommon.h>
#include <shared/display/MeterDisplay.h>
#include <shared/measurement/NumberText.h>
#include <shared/measurement/PpmMeasurement.h>
#include <shared/measurement/HoldMode.h>
#include <shared/core/StateChunk.h>

using namespace tarn;

namespace
{
    // What this meter is towards the host.
    const MeterIdentity thisMeter { "TARN ORVEL", "TARNORVELsettings", { "Hold", " LR/MS " }, 2, "" };

    // Rounds to the nearest step: 0.49 gives 0, and 0.5 gives 1.
    double lrmsStepFor (double value) noexcept  { return truncToInt (value + 0.5); }
}

//==============================================================================
TarnOrvelAudioProcessor::TarnOrvelAudioProcessor()
    : MeterProcessor (thisMeter)
{
    needleL = needleR = holdL = holdR = 0;
    holdCountL = holdCountR = 0;
    overCountL = overCountR = 0;
    latchL = 0.0;
    latchR = 0.0;

    createInputHighPasses();

    // The global settings are in place before any block runs; the header states they are read only
    // once per process.
    ppm::loadGlobalSettings();

    settingsSaverOpened();

    lrmsParam = 0.0;
    lrmsStep = 0.0;
    holdParam = 0.0f;
    holdMode = 0.0f;
    // The latches start in the cleared state, so an Infinity hold has nothing latched yet.
    latchL = clearedLatch;
    latchR = clearedLatch;
}

TarnOrvelAudioProcessor::~TarnOrvelAudioProcessor()
{
    // The last instance waits a little for a store that another program holds; the others never.
    ppm::saveGlobalSettings (settingsSaverClosed() ? SettingsRegistry::SaveWait::lastInstance
                                                   : SettingsRegistry::SaveWait::never);
    deleteInputHighPasses();
}

//==============================================================================
void TarnOrvelAudioProcessor::prepareToPlay (double, int)
{
    // The follower's coefficients and the hold time come from the settings with every block.
    prepareInputHighPasses();
}

void TarnOrvelAudioProcessor::releaseResources()
{
    // Stopping drops the needles, holds and over counts to zero and clears the input high-passes.
    needleL = needleR = holdL = holdR = 0;
    overCountL = overCountR = 0;
    clearInputHighPasses();
}

void TarnOrvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace PpmMeasurement;

    const int n = buffer.getNumSamples();
    // in is the number of input channels measured; below 1 the block is stamped but not measured.
    const int in = routeBlock (buffer);
    // The pending restart is applied before holdLPrev/holdRPrev are taken, so the previous and
    // current holds both start from the restart.
    applyPendingHoldRestart();

    holdLPrev = (float) holdL;
    holdRPrev = (float) holdR;

    const auto fs = stampBlock (n);
    needleLPrev = (float) needleL;
    needleRPrev = (float) needleR;

    const auto& s = ppm::globalSettings();
    const auto settings = settingsOf (s);
    const double invRefGain = settings.invRefGain;
    const auto& block = blockValues.get (fs, settings);

    // With no input the needles keep their values; they neither rise nor fall in this block.
    if (in < 1)
        return;

    const float midGain = midGainFor (s.midSetting);
    // The raw parameter chooses mid/side, not lrmsStep; any value above 0.5 selects it.
    const bool midSide = lrmsParam > 0.5;

    // The loop works on left and right, and their values return to the members after the loop.
    Needle left { needleL, holdL, holdCountL, overCountL };
    Needle right { needleR, holdR, holdCountR, overCountR };

    // With one input there is no right filter and inR is null.
    InputHighPasses highPasses (*highPassL, in >= 2 ? highPassR.get() : nullptr);
    const float* inL = buffer.getReadPointer (0);
    const float* inR = in >= 2 ? buffer.getReadPointer (1) : nullptr;

    // The high-passes, the matrix and both needles in one loop: each recursion waits only for
    // itself, so the needles' steps overlap the filters'.
    const auto measure = [&] (auto matrix)
    {
        NeedlePair needles (left, right, block);
        // Each matrixed magnitude is scaled by invRefGain and passed through float before the
        // needles step on it.
        const auto inverse = DoublePair::both (invRefGain);

        forEachChunk (n, [&] (int start, int count)
        {
            NeedlePair::Chunk chunk;

            highPasses.run (inL + start, inR != nullptr ? inR + start : nullptr, count, [&] (int i, DoublePair lr)
            {
                needles.step (i, (magnitude (matrix (lr)) * inverse).throughFloat(), chunk);
            });

            needles.endChunk (count, chunk);
        });

        needles.finish();
    };

    // The matrix is chosen once per block, so the per-sample loop has no branch between LR and MS.
    if (midSide)
        measure ([midGain] (DoublePair lr) { return midSideOf (lr, midGain); });
    else
        measure ([] (DoublePair lr) { return lr; });

    // Filter state is stored back only after the whole block.
    highPasses.store();

    needleL = left.needle;         needleR = right.needle;
    holdL = left.hold;             holdR = right.hold;
    holdCountL = left.holdCount;   holdCountR = right.holdCount;
    overCountL = left.overCount;   overCountR = right.overCount;
}

//==============================================================================
juce::AudioProcessorEditor* TarnOrvelAudioProcessor::createEditor()
{
    return new TarnOrvelAudioProcessorEditor (*this);
}

//==============================================================================
float TarnOrvelAudioProcessor::getParameter (int index)
{
    switch (index)
    {
        // Index 0 returns the raw value the host set, not the derived hold mode.
        case 0:  return holdParam;
        case 1:  return (float) lrmsParam;
        default: return 0.0f;
    }
}

const juce::String TarnOrvelAudioProcessor::getParameterText (int index)
{
    switch (index)
    {
        case 0:
            return holdModeText (holdMode);

        case 1:
            // The text uses the rounded step, so 0.5 and above show MS.
            return lrmsStep >= 0.5 ? " MS " : " LR ";

        default:
            return {};
    }
}

void TarnOrvelAudioProcessor::setParameter (int index, float value)
{
    if (index == 0)
    {
        holdParam = value;
        holdMode = holdModeOf (value);

        // Every mode except 1 asks for a restart, since mode 1 is the Infinity hold that
        // updateShownValues latches. applyPendingHoldRestart carries out the request at the start
        // of the next block or on an editor tick.
        if (holdMode != 1.0f)
            requestHoldRestart();
    }
    else if (index == 1)
    {
        lrmsParam = (double) value;
        lrmsStep = lrmsStepFor ((double) value);
    }
}

void TarnOrvelAudioProcessor::restartHolds() noexcept
{
    // Each hold and latch jumps to its needle: a needle at 0.3 with a hold at 0.8 leaves the hold
    // at 0.3.
    holdCountL = holdCountR = 0;
    holdL = needleL;
    holdR = needleR;
    latchL = needleL;
    latchR = needleR;
}

void TarnOrvelAudioProcessor::restartHoldsFromClick() noexcept
{
    restartHolds();
    // The previous holds are passed with the new ones so the blend in updateShownValues starts
    // from the restart.
    display::glideFromRestart (holdLPrev, holdL);
    display::glideFromRestart (holdRPrev, holdR);
}

tarn::PpmSnapshot TarnOrvelAudioProcessor::readDisplayState (float fraction) noexcept
{
    // The snapshot carries the over sample count and the hold mode, so the editor's lamps and hold
    // display match this tick.
    auto s = beginSnapshot<tarn::PpmSnapshot> (ppm::globalSettings().overSamples, holdMode);
    s.left = tarn::snapshotChannel (needleL, holdL, needleLPrev, holdLPrev, overCountL, s.overSamples);
    s.right = tarn::snapshotChannel (needleR, holdR, needleRPrev, holdRPrev, overCountR, s.overSamples);
    updateShownValues (s, fraction);
    return s;
}

void TarnOrvelAudioProcessor::updateShownValues (tarn::PpmSnapshot& s, float fraction) noexcept
{
    const float mode = s.holdMode;

    // fraction is how far this tick lies into the block; each shown value blends the previous
    // block's value towards the current one.
    needleLShown = display::shownValueMixed (s.left.needlePrevious, s.left.needle, fraction);
    needleRShown = display::shownValueMixed (s.right.needlePrevious, s.right.needle, fraction);

    holdLShown = display::shownValueMixed (s.left.holdPrevious, s.left.hold, fraction);
    // Only in mode 1 does each shown hold pass through its side's Infinity latch.
    if (mode == 1.0f)
        display::latchInfinityHold (holdLShown, latchL);

    holdRShown = display::shownValueMixed (s.right.holdPrevious, s.right.hold, fraction);
    if (mode == 1.0f)
        display::latchInfinityHold (holdRShown, latchR);

    // The shown values are kept in the members and also copied into the snapshot for the editor.
    s.left.needleShown = needleLShown;
    s.left.holdShown = holdLShown;
    s.right.needleShown = needleRShown;
    s.right.holdShown = holdRShown;
}

//==============================================================================
void TarnOrvelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Only the two raw parameters are saved; the derived mode and step are rebuilt on load.
    StateChunk::write (destData, identity.chunkTag, { { "hold", (double) holdParam },
                                             { "LRMS", (double) lrmsParam } });
}

void TarnOrvelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    double hold = holdParam, lrms = lrmsParam;

    // A failed read returns before anything is assigned, so the parameters stay as they were.
    if (! StateChunk::read (data, sizeInBytes, identity.chunkTag, { { "hold", &hold }, { "LRMS", &lrms } }))
        return;

    holdParam = (float) hold;
    // Passing through float gives lrmsParam the same precision a setParameter call would.
    lrmsParam = (double) (float) lrms;
    // The derived values are recomputed from the loaded raw ones; unlike setParameter, no hold
    // restart is requested here.
    holdMode = holdModeOf (holdParam);
    lrmsStep = lrmsStepFor (lrmsParam);
}

//==============================================================================
juce::String TarnOrvelAudioProcessor::getSettingText (int index) const
{
    const auto& s = ppm::globalSettings();

    switch (index)
    {
        // The texts come from the working values (gain, milliseconds), not from the raw settings.
        case ppm::referenceIndex:   return ppm::referenceText (s.refGain);
        case ppm::integrationIndex: return ppm::integrationText (s.integrationMs);
        case ppm::holdIndex:        return ppm::secondsText (s.holdMs);
        case ppm::returnIndex:      return ppm::secondsText (s.returnMs);
        default:                    return {};
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnOrvelAudioProcessor();
}
