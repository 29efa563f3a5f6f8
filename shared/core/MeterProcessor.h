#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "HoldRestart.h"
#include "MeterSnapshot.h"
#include <shared/measurement/MeterCommon.h>
#include <shared/measurement/MeterFilter.h>

#include <memory>

namespace tarn
{

namespace test { struct ProcessorProbe; }   // the tests' view of a processor's state (tests/support)

//==============================================================================
/** What a meter is towards the host, as a small table of texts: the rest of what differs between
    the four meters is the order of their calls and their measurement. */
struct MeterIdentity
{
    const char* name;                   // the plug-in's name
    const char* chunkTag;               // the element of its state chunk
    const char* parameterNames[2];      // its host parameters, by index
    int numParameters;
    const char* noParameter;            // name and text of an index without a parameter
};

//==============================================================================
/** The core of the four meters' processors. Towards the host: a stereo bus pair that also takes
    one input with one or two outputs, channels named "1", "2" ..., no tail, no MIDI, no programs,
    an editor. Towards the measurement: the routing and bypass of every block, the two 4 Hz input
    high-passes, the stamp of each block (its start on the millisecond counter and its duration),
    the clamp of the hold rate and the restart of the peak holds asked for from any thread. Each
    plug-in's processor adds its identity, parameters, measurement and state, and calls these in
    its own order.
*/
class MeterProcessor  : public juce::AudioProcessor
{
public:
    explicit MeterProcessor (const MeterIdentity& meterIdentity)
        : AudioProcessor (BusesProperties().withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          identity (meterIdentity)
    {}

    const juce::String getName() const override                { return identity.name; }

    /** {2 in, 2 out}, {1 in, 2 out} and {1 in, 1 out}; never two inputs into one output. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto ins = layouts.getMainInputChannels();
        const auto outs = layouts.getMainOutputChannels();
        return (ins == 2 && outs == 2) || (ins == 1 && outs == 2) || (ins == 1 && outs == 1);
    }

    //==============================================================================
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const juce::String getInputChannelName (int channelIndex) const override  { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override          { return true; }
    bool isOutputChannelStereoPair (int) const override         { return true; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    bool silenceInProducesSilenceOut() const override           { return false; }
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    bool hasEditor() const override                             { return true; }

    //==============================================================================
    /** While the host has the plug-in bypassed the audio passes exactly as it does otherwise
        (a single input also reaches the second output), and nothing is measured. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override    { routeBlock (buffer); }
    using juce::AudioProcessor::processBlockBypassed;

    //==============================================================================
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override                             { return identity.numParameters; }

    const juce::String getParameterName (int index) override
    {
        return juce::isPositiveAndBelow (index, identity.numParameters) ? identity.parameterNames[index] : identity.noParameter;
    }

    using juce::AudioProcessor::getParameterName;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    int getNumPrograms() override                               { return 0; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}

    //==============================================================================
    /** Restarts the holds, if a Hold change asked for it. Called with the callback lock held
        (block processing and the editor's timer). */
    void applyPendingHoldRestart() noexcept     { holdRestart.applyPending ([this] { restartHolds(); }); }

    /** The start of the last block (seconds on the millisecond counter) and its duration in
        seconds. Read with the callback lock held. */
    double getBlockTime() const noexcept        { return blockTime; }
    double getBlockSeconds() const noexcept     { return blockSeconds; }

protected:
    const MeterIdentity& identity;

    // The input high-passes of the first and second input channel; the start of the last block
    // (seconds on the millisecond counter) and its duration in seconds.
    std::unique_ptr<MeterFilter> highPassL, highPassR;
    double blockTime = 0;
    double blockSeconds = 0;

    //==============================================================================
    /** The input high-pass every meter runs: second-order, 4 Hz, Q 0.5, made for 44100 Hz. */
    static constexpr double highPassHz = 4.0, highPassQ = 0.5;

    static std::unique_ptr<MeterFilter> makeInputHighPass()
    {
        return std::make_unique<MeterFilter> (44100.0, MeterFilterType::highPass, highPassHz, highPassQ, 0.0);
    }

    /** highPassL, then highPassR. */
    void createInputHighPasses()
    {
        highPassL = makeInputHighPass();
        highPassR = makeInputHighPass();
    }

    /** Both high-passes take the processor's current sample rate, left first. */
    void prepareInputHighPasses() noexcept
    {
        highPassL->setSampleRate (getSampleRate());
        highPassR->setSampleRate (getSampleRate());
    }

    /** Both high-passes forget their history, left first. */
    void clearInputHighPasses() noexcept
    {
        highPassL->clearHistory();
        highPassR->clearHistory();
    }

    void deleteInputHighPasses() noexcept
    {
        highPassL.reset();
        highPassR.reset();
    }

    //==============================================================================
    /** Leaves the block's audio as every meter passes it on (routeChannels) and returns the
        number of input channels there are to measure. */
    int routeBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int in = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
        const int out = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
        routeChannels (buffer, in, out);
        return in;
    }

    /** Stamps a block of n samples: blockTime from the millisecond counter, blockSeconds = n / fs
        divided in single precision. Returns fs, the sample rate in single precision. */
    float stampBlock (int n) noexcept
    {
        const auto fs = (float) getSampleRate();
        blockTime = juce::Time::getMillisecondCounter() * 0.001;
        blockSeconds = (double) ((float) n / fs);
        return fs;
    }

    //==============================================================================
    /** A display tick's snapshot with the last block's stamp, the over sample count and the hold
        mode; the processor adds its channels (snapshotChannel). Called with the callback lock held. */
    template <typename Snapshot>
    Snapshot beginSnapshot (double overSamples, float holdMode) const noexcept
    {
        Snapshot s;
        s.blockTime = blockTime;
        s.blockSeconds = blockSeconds;
        s.overSamples = overSamples;
        s.holdMode = holdMode;
        return s;
    }

    //==============================================================================
    /** The rate the hold times are counted at: the sample rate held within 22050 .. 192000 Hz. */
    static double clampRate (double rate) noexcept             { return juce::jlimit (22050.0, 192000.0, rate); }

    /** A new instance's hold rate: its sample rate when that lies in 22050 .. 192000 Hz, else
        44100 Hz. */
    static double startingHoldRate (double rate) noexcept      { return (rate >= 22050.0 && rate <= 192000.0) ? rate : 44100.0; }

    //==============================================================================
    /** Asks for restartHolds() from any thread: at once when the callback lock is free, else at
        the audio thread's next applyPendingHoldRestart(). Never waits for the audio thread. */
    void requestHoldRestart()                   { holdRestart.request (getCallbackLock(), [this] { restartHolds(); }); }

    /** Restarts the peak holds from the needles; called with the callback lock held. */
    virtual void restartHolds() noexcept        {}

private:
    friend struct test::ProcessorProbe;

    HoldRestart holdRestart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterProcessor)
};

//==============================================================================
// The host parameters as the editors reach them: the framework's legacy calls by index.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
inline float parameterOf (juce::AudioProcessor& p, int index)                   { return p.getParameter (index); }
inline void notifyHost (juce::AudioProcessor& p, int index, float value)        { p.setParameterNotifyingHost (index, value); }
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

} // namespace tarn
