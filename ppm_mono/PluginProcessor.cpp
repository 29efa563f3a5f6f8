#include "PluginProcessor.h"
#include "PluginEditor.h"

#include <shared/MeasurementChunks.h>
#include <shared/MeterCommon.h>
#include <shared/NumberText.h>
#include <shared/PpmMeasurement.h>
#include <shared/StateChunk.h>

using namespace tarn;

namespace
{
    constexpr const char* chunkTag = "TARNORVELMsettings";

    float holdModeFor (float value) noexcept    { return (float) truncToInt (2.0 * (double) value + 0.5); }
}

//==============================================================================
TarnOrvelMAudioProcessor::TarnOrvelMAudioProcessor()
{
    needleL = holdL = 0;
    holdCountL = 0;
    overCountL = 0;
    latchL = 0;

    highPassL = std::make_unique<MeterFilter> (44100.0, 1, 4.0, 0.5, 0.0);
    highPassR = std::make_unique<MeterFilter> (44100.0, 1, 4.0, 0.5, 0.0);

    // Every instance reads the stereo PPM's settings again: a change made there reaches all.
    ppm_mono::loadGlobalSettings();

    holdParam = 0.0f;
    holdMode = 0.0f;
    holdL = needleL;
    latchL = needleL;
    holdCountL = 0;
}

TarnOrvelMAudioProcessor::~TarnOrvelMAudioProcessor()
{
    highPassL.reset();
    highPassR.reset();
}

//==============================================================================
void TarnOrvelMAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const auto b = PpmSettingsLaws::ballisticsAt (sampleRate, ppm_mono::globalSettings());
    attackCoeff = b.attackCoeff;
    releaseCoeff = b.releaseCoeff;
    holdSamples = b.holdSamples;

    highPassL->setSampleRate (getSampleRate());
    highPassR->setSampleRate (getSampleRate());
}

void TarnOrvelMAudioProcessor::releaseResources()
{
    needleL = holdL = 0;
    overCountL = 0;

    highPassL->clearHistory();
    highPassR->clearHistory();
}

void TarnOrvelMAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace PpmMeasurement;

    const int n = buffer.getNumSamples();
    const int in = routeBlock (buffer);
    applyPendingHoldRestart();

    holdLPrev = (float) holdL;
    needleLPrev = (float) needleL;

    const auto fs = (float) getSampleRate();
    blockTime = juce::Time::getMillisecondCounter() * 0.001;
    blockSeconds = (double) ((float) n / fs);

    const auto& s = ppm_mono::globalSettings();
    const double invRefGain = s.invRefGain;
    const double integrationMs = s.integrationMs, returnMs = s.returnMs, holdMs = s.holdMs;
    const double overRefStep = s.overRefStep, overSamples = s.overSamples;
    const auto& block = lastBlock.get ([&] { return makeBlock (fs, integrationMs, returnMs, holdMs, overRefStep, invRefGain, overSamples); },
                                       fs, integrationMs, returnMs, holdMs, overRefStep, invRefGain, overSamples);
    attackCoeff = block.attack;
    releaseCoeff = block.release;
    holdSamples = block.holdSamples;

    if (in < 1)
        return;

    Needle needle { needleL, holdL, holdCountL, overCountL };
    auto scaled = [invRefGain] (float x) { return (float) ((double) std::abs (x) * invRefGain); };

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
const juce::String TarnOrvelMAudioProcessor::getParameterName (int index)
{
    return index == 0 ? "Hold" : juce::String();
}

float TarnOrvelMAudioProcessor::getParameter (int index)
{
    return index == 0 ? (float) holdParam : 0.0f;
}

const juce::String TarnOrvelMAudioProcessor::getParameterText (int index)
{
    if (index != 0)
        return {};

    const float mode = holdMode;
    return mode == 2.0f ? "On" : (mode == 1.0f ? "Infinity" : "Off");
}

void TarnOrvelMAudioProcessor::setParameter (int index, float value)
{
    if (index != 0)
        return;

    holdParam = value;
    holdMode = holdModeFor (value);

    // Off and On start the hold again from the needle; Infinity keeps it.
    if (holdMode != 1.0f)
        holdRestart.request (getCallbackLock(), [this] { restartHold(); });
}

void TarnOrvelMAudioProcessor::applyPendingHoldRestart() noexcept
{
    holdRestart.applyPending ([this] { restartHold(); });
}

void TarnOrvelMAudioProcessor::restartHold() noexcept
{
    holdL = needleL;
    latchL = needleL;
    holdCountL = 0;
}

tarn::PpmSnapshot TarnOrvelMAudioProcessor::readDisplayState() noexcept
{
    tarn::PpmSnapshot s;
    s.overSamples = ppm_mono::globalSettings().overSamples;
    s.left = { needleL, holdL, needleLPrev, holdLPrev, tarn::takeOverCount (overCountL, s.overSamples) };
    s.blockTime = blockTime;
    s.blockSeconds = blockSeconds;
    s.holdMode = holdMode;
    return s;
}

//==============================================================================
void TarnOrvelMAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateChunk::write (destData, chunkTag, { { "hold", (double) holdParam } });
}

void TarnOrvelMAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    double hold = holdParam;

    if (! StateChunk::read (data, sizeInBytes, chunkTag, { { "hold", &hold } }))
        return;

    holdParam = (float) hold;
    holdMode = holdModeFor (holdParam);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnOrvelMAudioProcessor();
}
