/*
 * Passes the audio through and measures the peaks of one channel, or of the larger of two
 * channels, sample by sample. Each block routes the audio and applies any pending hold restart. It
 * then keeps the needle and hold as they stood for the display's glide, takes the settings' block
 * values and steps one needle through the high-passed samples in chunks. The editor's timer reads
 * the state through readDisplayState and restarts the hold, both under the callback lock. The Hold
 * parameter and the saved state both carry one value, holdParam, from which holdMode is derived.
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
    const MeterIdentity thisMeter { "TARN ORVELM", "TARNORVELMsettings", { "Hold" }, 1, "" };

}

//==============================================================================
TarnOrvelMAudioProcessor::TarnOrvelMAudioProcessor()
    : MeterProcessor (thisMeter)
{
    needleL = holdL = 0;
    holdCountL = 0;
    overCountL = 0;
    latchL = 0;

    // Made here, deleted in the destructor; prepareToPlay prepares them and releaseResources
    // clears them.
    createInputHighPasses();

    // Every instance reads the stereo PPM's settings again: a change made there reaches all.
    ppm_mono::loadGlobalSettings();

    holdParam = 0.0f;
    holdMode = 0.0f;
    // With the hold off, hold and latch start at the needle, which is zero here.
    holdL = needleL;
    latchL = needleL;
    holdCountL = 0;
}

TarnOrvelMAudioProcessor::~TarnOrvelMAudioProcessor()
{
    deleteInputHighPasses();
}

//==============================================================================
void TarnOrvelMAudioProcessor::prepareToPlay (double, int)
{
    // The follower's coefficients and the hold time come from the settings with every block.
    prepareInputHighPasses();
}

void TarnOrvelMAudioProcessor::releaseResources()
{
    // Needle, hold, over count and the filters' history start from rest for the next playback;
    // holdCountL and latchL are kept.
    needleL = holdL = 0;
    overCountL = 0;
    clearInputHighPasses();
}

void TarnOrvelMAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace PpmMeasurement;

    const int n = buffer.getNumSamples();
    const int in = routeBlock (buffer);
    // Applied before the block-start values are copied, so the display's mix already starts from
    // the restarted hold.
    applyPendingHoldRestart();

    // The values at the block's start: the display mixes between these and the block's end values.
    holdLPrev = (float) holdL;
    needleLPrev = (float) needleL;

    const auto fs = stampBlock (n);

    const auto& s = ppm_mono::globalSettings();
    const auto settings = settingsOf (s);
    const double invRefGain = settings.invRefGain;
    const auto& block = blockValues.get (fs, settings);

    // With no input the block is still stamped and its values computed, but the meter state stays
    // as it was.
    if (in < 1)
        return;

    // The needle works on copies of the meter state, which are written back after the block.
    Needle needle { needleL, holdL, holdCountL, overCountL };
    // The reference gain is applied as a multiply by its inverse; e.g. invRefGain 2 makes a sample
    // of -0.25 read as 0.5.
    auto scaled = [invRefGain] (float x) { return (float) ((double) std::abs (x) * invRefGain); };

    // The right filter and right input are used only when there are two inputs.
    InputHighPasses highPasses (*highPassL, in >= 2 ? highPassR.get() : nullptr);
    const float* inL = buffer.getReadPointer (0);
    const float* inR = in >= 2 ? buffer.getReadPointer (1) : nullptr;

    // A peak meter must not miss a peak on either side: the larger channel drives the needle.
    // Scaling keeps the order of the two magnitudes, so the larger is scaled once. (With one input
    // both sides are the one channel.) The needle steps in the high-passes' own loop.
    forEachChunk (n, [&] (int start, int count)
    {
        highPasses.run (inL + start, inR != nullptr ? inR + start : nullptr, count, [&] (int, DoublePair lr)
        {
            const auto l = (float) lr.left(), r = (float) lr.right();
            needle.step (scaled (juce::jmax (std::abs (l), std::abs (r))), block);
        });
    });

    // The high-passes' history goes back into the filters, so the next block continues from it.
    highPasses.store();

    needleL = needle.needle;
    holdL = needle.hold;
    holdCountL = needle.holdCount;
    overCountL = needle.overCount;
}

//==============================================================================
juce::AudioProcessorEditor* TarnOrvelMAudioProcessor::createEditor()
{
    return new TarnOrvelMAudioProcessorEditor (*this);
}

//==============================================================================
float TarnOrvelMAudioProcessor::getParameter (int index)
{
    // Only index 0, Hold, is a parameter; any other index reads 0.
    return index == 0 ? (float) holdParam : 0.0f;
}

const juce::String TarnOrvelMAudioProcessor::getParameterText (int index)
{
    if (index != 0)
        return {};

    // The text follows the derived mode, not the raw value.
    return holdModeText (holdMode);
}

void TarnOrvelMAudioProcessor::setParameter (int index, float value)
{
    if (index != 0)
        return;

    holdParam = value;
    // holdModeOf maps the raw 0..1 value onto a mode; 1 is Infinity.
    holdMode = holdModeOf (value);

    // Off and On start the hold again from the needle; Infinity keeps it.
    if (holdMode != 1.0f)
        requestHoldRestart();
}

void TarnOrvelMAudioProcessor::restartHold() noexcept
{
    // Hold and latch restart at the needle's present value, and the hold count starts again at
    // zero.
    holdL = needleL;
    latchL = needleL;
    holdCountL = 0;
}

tarn::PpmSnapshot TarnOrvelMAudioProcessor::readDisplayState (float fraction) noexcept
{
    // The snapshot starts from the shared over sample count and the current hold mode.
    auto s = beginSnapshot<tarn::PpmSnapshot> (ppm_mono::globalSettings().overSamples, holdMode);
    s.left = tarn::snapshotChannel (needleL, holdL, needleLPrev, holdLPrev, overCountL, s.overSamples);
    updateShownValues (s, fraction);
    return s;
}

void TarnOrvelMAudioProcessor::updateShownValues (tarn::PpmSnapshot& s, float fraction) noexcept
{
    // Each shown value is mixed from its block-start and block-end values by the tick's fraction
    // of the block.
    needleLShown = display::shownValueMixed (s.left.needlePrevious, s.left.needle, fraction);
    holdLShown = display::shownValueMixed (s.left.holdPrevious, s.left.hold, fraction);

    const float mode = s.holdMode;

    // Only in Infinity mode (1) does the shown hold pass through the latch, latchL.
    if (mode == 1.0f)
        display::latchInfinityHold (holdLShown, latchL);

    s.left.needleShown = needleLShown;
    s.left.holdShown = holdLShown;
}

void TarnOrvelMAudioProcessor::restartHoldFromClick() noexcept
{
    restartHold();
    // The glide gets the block-start hold and the hold just restarted.
    display::glideFromRestart (holdLPrev, holdL);
}

//==============================================================================
void TarnOrvelMAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Saves only the Hold parameter, as "hold", under this meter's chunk tag.
    StateChunk::write (destData, identity.chunkTag, { { "hold", (double) holdParam } });
}

void TarnOrvelMAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    double hold = holdParam;

    // A failed read returns before anything changes.
    if (! StateChunk::read (data, sizeInBytes, identity.chunkTag, { { "hold", &hold } }))
        return;

    holdParam = (float) hold;
    // The mode is derived again, so it always matches the loaded value.
    holdMode = holdModeOf (holdParam);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnOrvelMAudioProcessor();
}
