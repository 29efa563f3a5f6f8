// A minimal VST 2.4 plug-in for the test host's own tests: stereo, passes its audio through, and
// has no state chunk (no program-chunks flag; get-chunk answers 0 with no data).
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstring>

namespace
{
    // Only three opcodes get an answer. Every other opcode, effOpen among them, returns 0.
    VstIntPtr VSTCALLBACK dispatch (AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
    {
        switch (opcode)
        {
            case effGetChunk:
                // The host may pass no place for the data pointer. When it does, the pointer is
                // set to null, and the returned size of 0 means no chunk.
                if (ptr != nullptr)
                    *static_cast<void**> (ptr) = nullptr;
                return 0;

            case effGetEffectName:
                std::strcpy (static_cast<char*> (ptr), "NO CHUNK");
                return 1;

            case effClose:
                // Frees the AEffect that VSTPluginMain allocated. The host must not use the
                // pointer after this call.
                delete effect;
                return 1;

            default:
                return 0;
        }
    }

    void VSTCALLBACK process (AEffect*, float** inputs, float** outputs, VstInt32 n)
    {
        // memmove, unlike memcpy, copies correctly when the host passes the same or overlapping
        // buffers for input and output.
        for (int ch = 0; ch < 2; ++ch)
            std::memmove (outputs[ch], inputs[ch], sizeof (float) * (size_t) n);
    }

    float VSTCALLBACK getParameter (AEffect*, VstInt32)          { return 0.0f; }
    void VSTCALLBACK setParameter (AEffect*, VstInt32, float)    {}
}

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback);

// The default visibility keeps this entry point exported, so a host can find it by name in the
// loaded library.
extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback)
{
    auto* effect = new AEffect();
    effect->magic = kEffectMagic;
    effect->dispatcher = dispatch;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    // Only the replacing flag is set. Without the program-chunks flag, the host learns that there
    // is no state chunk.
    effect->flags = effFlagsCanReplacing;
    effect->uniqueID = 0x4e6f4368;
    effect->version = 1;
    effect->processReplacing = process;
    return effect;
}
