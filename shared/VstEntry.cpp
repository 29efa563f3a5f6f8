// The entry every plug-in library exports to its VST 2.4 host.
//
// The framework's VST wrapper does the real work: it creates the processor and answers the host's
// opcodes. Its entry is compiled under another name (juceVSTPluginMain), and this one wraps it so
// that the host sees exactly the configuration our plug-ins promise: no programs, version 200,
// vendor version 200, our canDo answers, the plug-in's own text for parameter indexes it does not
// have (TARN_UNKNOWN_PARAMETER_TEXT), pins named after the channels, and 44100 Hz when a host
// reports a sample rate of 0 or less.

#include <pluginterfaces/vst2.x/aeffectx.h>

#ifndef TARN_UNKNOWN_PARAMETER_TEXT
 // Used as the name and display text for parameter indexes the effect does not have; empty unless
 // the build defines it.
 #define TARN_UNKNOWN_PARAMETER_TEXT ""
#endif

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

// The framework wrapper's entry under its renamed symbol; VSTPluginMain calls it and then wraps
// the effect it returns.
extern "C" AEffect* juceVSTPluginMain (audioMasterCallback audioMaster);

namespace
{
    // Written to AEffect::version, overriding whatever the framework set there.
    constexpr VstInt32 effectVersion = 200;
    constexpr VstIntPtr vendorVersion = 200;

    // One dispatcher is shared by all instances: each VSTPluginMain call stores the newest
    // effect's framework dispatcher, and every wrapped call forwards through it.
    std::atomic<AEffectDispatcherProc> frameworkDispatcher { nullptr };

    /** What the host has told an instance about its speakers. */
    struct Pins
    {
        // Until the host sets an arrangement, pin queries report active stereo pins and ignore
        // these types.
        bool arrangementSet = false;
        VstInt32 inputType = kSpeakerArrStereo;
        VstInt32 outputType = kSpeakerArrStereo;
    };

    // Every access to instances takes this lock: registration, arrangement updates, removal on
    // close, and the copy made for pin queries.
    std::mutex instancesLock;
    // Keyed by the AEffect pointer the host passes in. Entries are made by VSTPluginMain or by
    // operator[] on a speaker arrangement, and erased on effClose.
    std::map<const AEffect*, Pins> instances;

    void copyText (void* destination, const char* text, size_t capacity)
    {
        if (destination == nullptr || capacity == 0)
            return;

        auto* d = static_cast<char*> (destination);
        // strncpy leaves no terminator when the text fills the space, so the last byte is zeroed
        // explicitly; with capacity 8, "Parameter" becomes "Paramet".
        std::strncpy (d, text, capacity - 1);
        d[capacity - 1] = 0;
    }

    VstIntPtr canDo (const char* text)
    {
        if (text == nullptr)
            return 0;

        const auto is = [text] (const char* s) { return std::strcmp (text, s) == 0; };

        // -1 declines every event and MIDI query in both directions, 1 claims support, and
        // anything unlisted answers 0.
        if (is ("receiveVstEvents") || is ("receiveVstMidiEvent") || is ("receiveVstMidiEvents")
             || is ("sendVstEvents") || is ("sendVstMidiEvent") || is ("sendVstMidiEvents"))
            return -1;

        if (is ("receiveVstTimeInfo") || is ("conformsToWindowRules") || is ("bypass"))
            return 1;

        if (is ("openCloseAnyThread"))
            return -1;

        return 0;
    }

    bool getPinProperties (const AEffect* effect, bool isInput, VstInt32 index, void* ptr)
    {
        // Only pins 0 and 1 are described; any other index, or a null buffer, answers 0 to the
        // host.
        if (ptr == nullptr || index < 0 || index > 1)
            return false;

        // The instance's pins are copied under the lock, so the host's struct is filled without
        // holding it; an unknown effect keeps the unset defaults.
        Pins pins;

        {
            const std::lock_guard<std::mutex> guard (instancesLock);
            const auto found = instances.find (effect);

            if (found != instances.end())
                pins = found->second;
        }

        auto& properties = *static_cast<VstPinProperties*> (ptr);
        std::memset (&properties, 0, sizeof (properties));

        // Pins are labelled by number: index 0 becomes "1" and index 1 becomes "2".
        const char name[2] = { (char) ('1' + index), 0 };
        copyText (properties.label, name, sizeof (properties.label));
        copyText (properties.shortLabel, name, sizeof (properties.shortLabel));

        if (pins.arrangementSet)
        {
            // After the host's arrangement call, the pin reports that arrangement's type instead
            // of the stereo flags.
            properties.flags = kVstPinUseSpeaker;
            properties.arrangementType = isInput ? pins.inputType : pins.outputType;
        }
        else
        {
            properties.flags = kVstPinIsActive | kVstPinIsStereo;
        }

        return true;
    }

    VstIntPtr VSTCALLBACK dispatcher (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                      VstIntPtr value, void* ptr, float opt)
    {
        // Loaded on every call and used for each opcode this wrapper does not answer itself.
        const auto forward = frameworkDispatcher.load();

        switch (opcode)
        {
            case effCanDo:
                return canDo (static_cast<const char*> (ptr));

            case effGetVendorVersion:
                return vendorVersion;

            case effGetVstVersion:
                return kVstVersion;

            case effSetSampleRate:
                // A host that reports no sample rate gets the meters running at 44100 Hz.
                if (! (opt > 0.0f))
                    opt = 44100.0f;
                // The break forwards the call with the adjusted opt, so 0, negative rates and NaN
                // all reach the framework as 44100.
                break;

            case effGetParamName:
            case effGetParamDisplay:
            case effGetParamLabel:
                // Out-of-range indexes are answered here without reaching the framework: the label
                // comes back empty, and name and display get TARN_UNKNOWN_PARAMETER_TEXT cut to
                // kVstMaxParamStrLen - 1 characters.
                if (index < 0 || index >= effect->numParams)
                {
                    copyText (ptr, opcode == effGetParamLabel ? "" : TARN_UNKNOWN_PARAMETER_TEXT, kVstMaxParamStrLen);
                    return 0;
                }
                break;

            case effGetInputProperties:
            case effGetOutputProperties:
                return getPinProperties (effect, opcode == effGetInputProperties, index, ptr) ? 1 : 0;

            case effSetSpeakerArrangement:
            {
                // The framework decides first. The pins are recorded only if it accepted and both
                // pointers are present: value carries the input arrangement and ptr the output
                // one.
                const auto accepted = forward (effect, opcode, index, value, ptr, opt);

                if (accepted != 0 && value != 0 && ptr != nullptr)
                {
                    const std::lock_guard<std::mutex> guard (instancesLock);
                    // operator[] also creates an entry for an effect that is not yet in the map.
                    auto& pins = instances[effect];
                    pins.arrangementSet = true;
                    pins.inputType = reinterpret_cast<const VstSpeakerArrangement*> (value)->type;
                    pins.outputType = static_cast<const VstSpeakerArrangement*> (ptr)->type;
                }

                return accepted;
            }

            case effClose:
            {
                {
                    const std::lock_guard<std::mutex> guard (instancesLock);
                    // The instance's pins are dropped before the close is passed to the framework.
                    instances.erase (effect);
                }

                return forward (effect, opcode, index, value, ptr, opt);
            }

            default:
                break;
        }

        return forward (effect, opcode, index, value, ptr, opt);
    }
}

#if defined(_WIN32)
 #define TARN_EXPORT extern "C" __declspec (dllexport)
#else
 #define TARN_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

TARN_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster);

TARN_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    // The framework builds the effect and its processor; a null result goes back to the host
    // unchanged.
    auto* effect = juceVSTPluginMain (audioMaster);

    if (effect == nullptr)
        return nullptr;

    // The framework's dispatcher has to be saved before effect->dispatcher is replaced below,
    // otherwise forwarding would call this wrapper again.
    frameworkDispatcher.store (effect->dispatcher);

    {
        const std::lock_guard<std::mutex> guard (instancesLock);
        // Resets any pins left under the same address by an earlier instance.
        instances[effect] = Pins();
    }

    effect->dispatcher = dispatcher;
    // Whatever the framework set, the host then sees no programs and version 200.
    effect->numPrograms = 0;
    effect->version = effectVersion;
    return effect;
}
