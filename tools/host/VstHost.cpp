/*
 * Hosts VST 2.4 plug-ins. load opens the library, calls VSTPluginMain with hostCallback and wraps
 * the returned AEffect in a Plugin; every later request then goes through dispatch or the
 * AEffect's own function pointers. State shared by all instances lives at file scope: the version
 * answer, a mutex-guarded map from effect to Plugin that lets the callback file automation
 * records, and one VstTimeInfo whose sample position advances with each processed block. A Plugin
 * is started before process or processBlock. Its destructor suspends it if it is running, closes
 * it and removes it from the map.
 */
#include "VstHost.h"

#include <dlfcn.h>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace tarn::host
{

namespace
{
    typedef AEffect* (*EntryProc) (audioMasterCallback);

    // What audioMasterVersion answers. load sets it to the caller's hostVersion only while
    // VSTPluginMain runs, then puts 2400 back.
    std::atomic<VstIntPtr> versionAnswer { 2400 };

    std::mutex pluginsLock;
    std::map<AEffect*, Plugin*> pluginsByEffect;   // for the callback's automation records

    // One transport record, handed out by audioMasterGetTime to every loaded plug-in. load and
    // start fill its rate and metre, and processBlock moves samplePos on.
    VstTimeInfo timeInfo {};
}

const juce::StringArray& canDoQueries()
{
    // Built once on the first call; describe asks each of these texts in this order.
    static const juce::StringArray queries { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents",
                                             "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents",
                                             "receiveVstTimeInfo", "conformsToWindowRules", "bypass",
                                             "openCloseAnyThread", "supportsViewDpiScaling", "MPE",
                                             "hasCockosExtensions", "offline", "midiProgramNames" };
    return queries;
}

// Answers the plug-in's calls back into the host. Most queries get fixed answers that do not
// depend on the effect. Only audioMasterAutomate looks the effect up, and any opcode not listed
// answers 0.
VstIntPtr VSTCALLBACK Plugin::hostCallback (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    juce::ignoreUnused (value);

    switch (opcode)
    {
        case audioMasterVersion:
            return versionAnswer.load();

        case audioMasterAutomate:
        {
            // The lock keeps the map stable while load or a destructor changes it. A call from an
            // effect not yet in the map is dropped, which includes any made during VSTPluginMain,
            // before load registers the effect.
            const std::lock_guard<std::mutex> guard (pluginsLock);
            const auto found = pluginsByEffect.find (effect);

            if (found != pluginsByEffect.end())
                found->second->automations.push_back ({ index, opt });

            return 0;
        }

        case audioMasterCurrentId:           return 0;
        case audioMasterIdle:                return 0;
        case audioMasterGetTime:             return (VstIntPtr) &timeInfo;
        case audioMasterGetCurrentProcessLevel: return kVstProcessLevelRealtime;
        // Fixed answers, independent of the rate and block size later passed to start.
        case audioMasterGetSampleRate:       return 44100;
        case audioMasterGetBlockSize:        return 512;
        case audioMasterSizeWindow:          return 1;
        case audioMasterUpdateDisplay:       return 1;
        case audioMasterBeginEdit:
        case audioMasterEndEdit:             return 1;
        case audioMasterIOChanged:           return 0;

        case audioMasterGetVendorString:
            if (ptr != nullptr) std::strcpy (static_cast<char*> (ptr), "Tarn-well");
            return 1;

        case audioMasterGetProductString:
            if (ptr != nullptr) std::strcpy (static_cast<char*> (ptr), "tarnhost");
            return 1;

        case audioMasterGetVendorVersion:    return 1;

        case audioMasterCanDo:
        {
            const auto* text = static_cast<const char*> (ptr);

            // Only sizeWindow and supplyIdle are claimed; every other canDo text, or a null one,
            // answers 0.
            if (text != nullptr && (std::strcmp (text, "sizeWindow") == 0 || std::strcmp (text, "supplyIdle") == 0))
                return 1;

            return 0;
        }

        default:
            return 0;
    }
}

std::unique_ptr<Plugin> Plugin::load (const juce::File& library, juce::String& error, VstIntPtr hostVersion)
{
    // RTLD_NOW resolves every symbol at load time, so a library with an unresolved symbol fails
    // here with dlerror's text.
    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = "cannot load " + library.getFullPathName() + ": " + juce::String (dlerror());
        return nullptr;
    }

    auto entry = reinterpret_cast<EntryProc> (dlsym (handle, "VSTPluginMain"));

    if (entry == nullptr)
    {
        error = "no VSTPluginMain in " + library.getFullPathName();
        return nullptr;
    }

    std::unique_ptr<Plugin> plugin (new Plugin());
    // Set before the entry point runs, so a plug-in reading the time during VSTPluginMain sees
    // 44100 Hz, 120 BPM and 4/4.
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;

    versionAnswer = hostVersion;
    auto* effect = entry (hostCallback);
    versionAnswer = 2400;

    if (effect == nullptr)
    {
        error = "VSTPluginMain returned no effect";
        return nullptr;
    }

    // A non-null effect is still checked for the VST magic before anything is dispatched through
    // it.
    if (effect->magic != kEffectMagic)
    {
        error = "the effect record has a wrong magic number";
        return nullptr;
    }

    plugin->aeffect = effect;

    // Registered last, under the lock, so the map only holds effects that passed both checks.
    const std::lock_guard<std::mutex> guard (pluginsLock);
    pluginsByEffect[effect] = plugin.get();
    return plugin;
}

Plugin::~Plugin()
{
    if (aeffect == nullptr)
        return;

    // The steps run in the reverse order of start: mains off, then effClose, then the map entry
    // goes. Automation sent while the plug-in closes is therefore still recorded.
    if (running)
        suspend();

    dispatch (effClose);

    const std::lock_guard<std::mutex> guard (pluginsLock);
    pluginsByEffect.erase (aeffect);
}

VstIntPtr Plugin::dispatch (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return aeffect->dispatcher (aeffect, opcode, index, value, ptr, opt);
}

juce::String Plugin::getText (VstInt32 opcode, VstInt32 index, int bufferSize)
{
    // The buffer is one byte longer than bufferSize and zero-filled, so the text ends even if the
    // plug-in writes nothing. Forcing the last byte to 0 also ends it when the plug-in fills all
    // bufferSize bytes.
    juce::HeapBlock<char> buffer ((size_t) bufferSize + 1, true);
    dispatch (opcode, index, 0, buffer.get());
    buffer[bufferSize] = 0;
    return juce::String::fromUTF8 (buffer.get());
}

float Plugin::getParameter (int index)                  { return aeffect->getParameter (aeffect, index); }
void Plugin::setParameter (int index, float value)      { aeffect->setParameter (aeffect, index, value); }

void Plugin::start (double rate, int block)
{
    sampleRate = rate;
    blockSize = block;
    timeInfo.sampleRate = rate;

    // effOpen goes out only on the first start; a later start only resends the rate and block size
    // and resumes.
    if (! opened)
    {
        dispatch (effOpen);
        opened = true;
    }

    // The rate travels in the float opt argument and the block size in value, as these VST 2.4
    // opcodes take them.
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
    dispatch (effSetBlockSize, 0, block);
    resume();
}

void Plugin::resume()
{
    dispatch (effMainsChanged, 0, 1);
    running = true;
}

void Plugin::suspend()
{
    dispatch (effMainsChanged, 0, 0);
    running = false;
}

void Plugin::processBlock (float** inputs, float** outputs, int numSamples)
{
    aeffect->processReplacing (aeffect, inputs, outputs, numSamples);
    // samplePos is shared, so it counts samples across every plug-in and every run in the process.
    timeInfo.samplePos += numSamples;
}

void Plugin::process (const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int block)
{
    const auto numIns = (size_t) aeffect->numInputs;
    const auto numOuts = (size_t) aeffect->numOutputs;
    // All input channels are taken to be as long as the first. An empty input gives total 0, no
    // blocks, and numOuts empty output channels.
    const size_t total = inputs.empty() ? 0 : inputs[0].size();

    outputs.assign (numOuts, std::vector<float> (total, 0.0f));

    std::vector<std::vector<float>> inBlock (numIns, std::vector<float> ((size_t) block, 0.0f));
    std::vector<std::vector<float>> outBlock (numOuts, std::vector<float> ((size_t) block, 0.0f));
    std::vector<float*> inPtrs (numIns), outPtrs (numOuts);

    // Example: total 1200 and block 512 give calls of 512, 512 and 176 samples, with the rest of
    // the last input block left zero.
    for (size_t start = 0; start < total; start += (size_t) block)
    {
        const auto n = std::min ((size_t) block, total - start);

        for (size_t ch = 0; ch < numIns; ++ch)
        {
            // When the plug-in has more input pins than the signal has channels, the last channel
            // feeds the rest: a mono signal into a 2-in plug-in goes to both pins.
            const auto& source = inputs[std::min (ch, inputs.size() - 1)];
            std::copy (source.begin() + (long) start, source.begin() + (long) (start + n), inBlock[ch].begin());
            inPtrs[ch] = inBlock[ch].data();
        }

        for (size_t ch = 0; ch < numOuts; ++ch)
        {
            // Cleared before each call, so a pin the plug-in leaves unwritten yields silence
            // rather than the previous block.
            std::fill (outBlock[ch].begin(), outBlock[ch].end(), 0.0f);
            outPtrs[ch] = outBlock[ch].data();
        }

        processBlock (inPtrs.data(), outPtrs.data(), (int) n);

        for (size_t ch = 0; ch < numOuts; ++ch)
            std::copy (outBlock[ch].begin(), outBlock[ch].begin() + (long) n, outputs[ch].begin() + (long) start);
    }
}

juce::MemoryBlock Plugin::getChunk (bool programOnly)
{
    void* data = nullptr;
    // The plug-in points data at memory it owns; index 1 asks for the current program only and 0
    // for the whole bank. The MemoryBlock copies the bytes, and a null pointer or a non-positive
    // size gives an empty block.
    const auto size = dispatch (effGetChunk, programOnly ? 1 : 0, 0, &data);

    if (data == nullptr || size <= 0)
        return {};

    return juce::MemoryBlock (data, (size_t) size);
}

VstIntPtr Plugin::setChunk (const void* data, int size, bool programOnly)
{
    // The size rides in value and the bytes in ptr; the cast only meets the dispatcher's
    // signature. The plug-in's answer is returned as given.
    return dispatch (effSetChunk, programOnly ? 1 : 0, size, const_cast<void*> (data));
}

bool Plugin::setSpeakerArrangement (int numInputs, int numOutputs)
{
    auto makeArrangement = [] (int channels)
    {
        // Zeroed first, so unused speaker slots and reserved fields are 0. One channel makes a
        // mono arrangement with an M speaker; any other count is typed stereo, with channel 0 as L
        // and the rest as R.
        VstSpeakerArrangement a;
        std::memset (&a, 0, sizeof (a));
        a.type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        a.numChannels = channels;

        for (int i = 0; i < channels; ++i)
            a.speakers[i].type = channels == 1 ? kSpeakerM : (i == 0 ? kSpeakerL : kSpeakerR);

        return a;
    };

    auto in = makeArrangement (numInputs);
    auto out = makeArrangement (numOutputs);
    // The input arrangement goes through value as a pointer and the output through ptr; a nonzero
    // answer counts as accepted.
    return dispatch (effSetSpeakerArrangement, 0, (VstIntPtr) &in, &out) != 0;
}

juce::StringArray Plugin::describe()
{
    juce::StringArray lines;
    auto& e = *aeffect;

    // Reads the ID most significant byte first, one character per byte.
    auto fourCC = [] (VstInt32 id)
    {
        juce::String s;
        for (int shift = 24; shift >= 0; shift -= 8)
            s += (char) ((id >> shift) & 0xff);
        return s;
    };

    lines.add ("effect name:     \"" + getText (effGetEffectName) + "\"");
    lines.add ("product string:  \"" + getText (effGetProductString) + "\"");
    lines.add ("vendor string:   \"" + getText (effGetVendorString) + "\"");
    lines.add ("vendor version:  " + juce::String ((juce::int64) dispatch (effGetVendorVersion)));
    lines.add ("VST version:     " + juce::String ((juce::int64) dispatch (effGetVstVersion)));
    lines.add ("category:        " + juce::String ((juce::int64) dispatch (effGetPlugCategory)));
    lines.add ("uniqueID:        \"" + fourCC (e.uniqueID) + "\" 0x" + juce::String::toHexString (e.uniqueID).toUpperCase());
    lines.add ("version:         " + juce::String (e.version));
    lines.add ("flags:           0x" + juce::String::toHexString (e.flags));
    lines.add ("inputs/outputs:  " + juce::String (e.numInputs) + " / " + juce::String (e.numOutputs));
    lines.add ("programs:        " + juce::String (e.numPrograms));
    lines.add ("initial delay:   " + juce::String (e.initialDelay));
    lines.add ("tail size:       " + juce::String ((juce::int64) dispatch (effGetTailSize)));
    lines.add ("parameters:      " + juce::String (e.numParams));

    for (int i = 0; i < e.numParams; ++i)
        lines.add ("  [" + juce::String (i) + "] name \"" + getParameterName (i) + "\" value "
                   + juce::String (getParameter (i)) + " text \"" + getParameterDisplay (i)
                   + "\" label \"" + getParameterLabel (i) + "\"");

    // Pins 0 to 2 are asked in each direction; a zero answer prints "none".
    for (int dir = 0; dir < 2; ++dir)
    {
        for (int pin = 0; pin < 3; ++pin)
        {
            VstPinProperties p;
            std::memset (&p, 0, sizeof (p));
            const auto ok = dispatch (dir == 0 ? effGetInputProperties : effGetOutputProperties, pin, 0, &p);
            lines.add (juce::String (dir == 0 ? "input pin " : "output pin ") + juce::String (pin) + ": "
                       + (ok != 0 ? "label \"" + juce::String (p.label) + "\" short \"" + juce::String (p.shortLabel)
                                      + "\" flags 0x" + juce::String::toHexString (p.flags)
                                  : juce::String ("none")));
        }
    }

    juce::StringArray answers;

    // Each answer is printed as the plug-in returned it, so 1, 0 and -1 stay distinct.
    for (auto& q : canDoQueries())
        answers.add (q + "=" + juce::String ((juce::int64) canDo (q.toRawUTF8())));

    lines.add ("canDo:           " + answers.joinIntoString (" "));
    return lines;
}

} // namespace tarn::host
