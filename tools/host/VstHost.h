#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace tarn::host
{

//==============================================================================
/** One plug-in instance loaded from a VST 2.4 library through its VSTPluginMain export, driven
    the way a host drives it: opcodes through the dispatcher, audio through processReplacing.
*/
class Plugin
{
public:
    /** Loads the library (once per process) and creates an instance. On failure returns nothing
        and says why in error. hostVersion is what the host answers to the version query. */
    static std::unique_ptr<Plugin> load (const juce::File& library, juce::String& error, VstIntPtr hostVersion = 2400);

    ~Plugin();

    AEffect& effect() noexcept                       { return *aeffect; }

    VstIntPtr dispatch (VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    /** A text opcode (names, labels, vendor ...) read into a zeroed buffer of the given size. */
    juce::String getText (VstInt32 opcode, VstInt32 index = 0, int bufferSize = 256);

    juce::String getParameterName (int index)        { return getText (effGetParamName, index); }
    juce::String getParameterDisplay (int index)     { return getText (effGetParamDisplay, index); }
    juce::String getParameterLabel (int index)       { return getText (effGetParamLabel, index); }
    float getParameter (int index);
    void setParameter (int index, float value);

    VstIntPtr canDo (const char* text)               { return dispatch (effCanDo, 0, 0, (void*) text); }

    /** effOpen, sample rate, block size, then resume. */
    void start (double sampleRate, int blockSize);
    void suspend();
    void resume();

    /** Runs processReplacing over whole channel arrays, in blocks of at most blockSize. */
    void process (const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int blockSize);

    /** One processReplacing call. */
    void processBlock (float** inputs, float** outputs, int numSamples);

    juce::MemoryBlock getChunk (bool programOnly = false);
    VstIntPtr setChunk (const void* data, int size, bool programOnly = false);

    /** effSetSpeakerArrangement with plain channel counts (mono or stereo). */
    bool setSpeakerArrangement (int numInputs, int numOutputs);

    /** What the host saw, as lines of text: identity, flags, channels, parameters, canDo answers. */
    juce::StringArray describe();

    /** Parameter changes the plug-in reported through audioMasterAutomate. */
    struct Automation { int index; float value; };
    std::vector<Automation> automations;

private:
    Plugin() = default;

    AEffect* aeffect = nullptr;
    bool opened = false, running = false;
    double sampleRate = 44100.0;
    int blockSize = 512;

    static VstIntPtr VSTCALLBACK hostCallback (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
};

/** The canDo texts a host asks about, in the order describe() lists them. */
const juce::StringArray& canDoQueries();

} // namespace tarn::host
