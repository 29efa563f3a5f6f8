// Core of our own VST 2.4 plug-in interface: the effect record, the callback and procedure types and
// the basic opcodes and flags. Written for this project from the published ABI (numeric values and
// record layout), so that real hosts and our own test host agree with the plug-ins.
//
// This header is also included inside a namespace by the framework's wrapper, so it must not include
// any system header and must only declare plain types, enums and macros.
#ifndef TARN_VST2_AEFFECT_H
#define TARN_VST2_AEFFECT_H

#if defined(_WIN32)
 #define VSTCALLBACK __cdecl
#else
 #define VSTCALLBACK
#endif

// Host protocol version that the plug-ins speak (2.4).
#define kVstVersion 2400

typedef int VstInt32;
typedef short VstInt16;
#if defined(_WIN64)
 typedef long long VstIntPtr;
#elif defined(__INTPTR_TYPE__)
 typedef __INTPTR_TYPE__ VstIntPtr;
#else
 typedef long VstIntPtr;
#endif

// Four-character code read as a big-endian 32-bit number: 'VstP'.
#define kEffectMagic 0x56737450

struct AEffect;

typedef VstIntPtr (VSTCALLBACK *audioMasterCallback) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (VSTCALLBACK *AEffectDispatcherProc) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                        VstIntPtr value, void* ptr, float opt);
typedef void (VSTCALLBACK *AEffectProcessProc) (AEffect* effect, float** inputs, float** outputs,
                                                VstInt32 sampleFrames);
typedef void (VSTCALLBACK *AEffectProcessDoubleProc) (AEffect* effect, double** inputs, double** outputs,
                                                      VstInt32 sampleFrames);
typedef void (VSTCALLBACK *AEffectSetParameterProc) (AEffect* effect, VstInt32 index, float parameter);
typedef float (VSTCALLBACK *AEffectGetParameterProc) (AEffect* effect, VstInt32 index);

// The effect record a plug-in hands to its host. 192 bytes on 64-bit targets.
struct AEffect
{
    VstInt32 magic;                                  // kEffectMagic
    AEffectDispatcherProc dispatcher;                // opcodes below
    AEffectProcessProc process;                      // accumulating process (obsolete, may be null)
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                                  // VstAEffectFlags
    VstIntPtr resvd1;                                // reserved for the host, 0
    VstIntPtr resvd2;                                // reserved for the host, 0
    VstInt32 initialDelay;                           // latency in samples
    VstInt32 realQualities;                          // obsolete
    VstInt32 offQualities;                           // obsolete
    float ioRatio;                                   // obsolete
    void* object;                                    // the plug-in's own object
    void* user;                                      // free for the host
    VstInt32 uniqueID;
    VstInt32 version;                                // the plug-in's version
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum VstAEffectFlags
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsHasClip            = 1 << 1,
    effFlagsHasVu              = 1 << 2,
    effFlagsCanMono            = 1 << 3,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsExtIsAsync         = 1 << 10,
    effFlagsExtHasBuffer       = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host callback opcodes of version 1.
enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected
};

// Dispatcher opcodes of version 1.
enum AEffectOpcodes
{
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effNumOpcodes
};

enum VstStringConstants
{
    kVstMaxProgNameLen   = 24,
    kVstMaxParamStrLen   = 8,
    kVstMaxVendorStrLen  = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

// Editor rectangle, as effEditGetRect reports it.
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

#endif
