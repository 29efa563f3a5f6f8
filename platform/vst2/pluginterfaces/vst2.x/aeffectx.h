// Extensions of version 2 of our own VST 2.4 plug-in interface: the extended opcodes, events, time
// information, pin properties and speaker arrangements. Values follow the published 2.4 ABI.
//
// Included inside a namespace by the framework's wrapper: no system headers here.
#ifndef TARN_VST2_AEFFECTX_H
#define TARN_VST2_AEFFECTX_H

#include "aeffect.h"

//==============================================================================
// Events

enum VstEventTypes
{
    // The event types count up from 1, so kVstSysExType is 6. Hosts and plug-ins compare the type
    // field with these numbers, so inserting or reordering an entry changes what both sides read.
    kVstMidiType = 1,
    kVstAudioType,
    kVstVideoType,
    kVstParameterType,
    kVstTriggerType,
    kVstSysExType
};

// A generic event header: four VstInt32 fields and 16 data bytes make 32 bytes, so byteSize here
// is 32 - 8 = 24. Each concrete event below repeats the first four fields in the same order, so a
// reader can check type before casting.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;      // size of the event without the first two fields
    VstInt32 deltaFrames;   // offset into the current block
    VstInt32 flags;
    char data[16];
};

struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Only two slots are declared. A list of N events needs a block of offsetof(VstEvents, events)
    // + N * sizeof(VstEvent*) bytes. Reading past numEvents leaves the list. Holding pointers lets
    // events of different sizes share one list.
    VstEvent* events[2];    // variable length: numEvents pointers
};

enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0
};

// Six VstInt32 fields and eight chars make 32 bytes, the same size as VstEvent, so byteSize is
// again 24.
struct VstMidiEvent
{
    VstInt32 type;          // kVstMidiType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;         // VstMidiEventFlags
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];       // one to three MIDI bytes, the fourth is 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// On a 64-bit target the five VstInt32 fields take 20 bytes, padded to 24, and the three
// pointer-sized fields bring it to 48. That is larger than VstEvent, so this event can only travel
// by pointer.
struct VstMidiSysexEvent
{
    VstInt32 type;          // kVstSysExType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

//==============================================================================
// Time information (audioMasterGetTime)

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;    // VstSmpteFrameRate
    VstInt32 samplesToNextClock;
    VstInt32 flags;             // VstTimeInfoFlags
};

// Bits 4 and 5 have no name here. For example, playing with a valid tempo and ppq position gives 2
// | 512 | 1024 = 1538.
enum VstTimeInfoFlags
{
    kVstTransportChanged     = 1,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstAutomationWriting    = 1 << 6,
    kVstAutomationReading    = 1 << 7,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    // The explicit values leave 8 and 9 unnamed. Counting on implicitly from kVstSmpteFilm35mm
    // would instead have given 8.
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

//==============================================================================
// Opcodes of version 2

enum AudioMasterOpcodesX
{
    // audioMasterPinConnected is 4, so the + 2 leaves 5 unnamed and starts this list at 6. The 44
    // implicit entries that follow end at 49, as the closing comment checks.
    audioMasterWantMidi = audioMasterPinConnected + 2,   // 6
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,
    audioMasterGetOutputSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow,
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement               // 49
};

enum AEffectXOpcodes
{
    // effSetChunk is the 25th dispatcher opcode counted from effOpen = 0, so this list starts at
    // 25. Every later value is implicit, and the trailing numbers act as checkpoints: adding or
    // removing an entry shifts all opcodes after it and breaks agreement with hosts.
    effProcessEvents = effSetChunk + 1,                  // 25
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,                               // 33
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,                            // 42
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,                                    // 45
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,                                   // 50
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,                                    // 58
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,                            // 69
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,                              // 77
    effGetNumMidiInputChannels,
    // Two past effSetProcessPrecision (77), so this is 79.
    effGetNumMidiOutputChannels
};

enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64
};

enum VstProcessLevels
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline
};

enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    // kPlugCategMaxCount is 12, the number of categories from kPlugCategUnknown (0) to
    // kPlugCategGenerator (11). It is a count, not a category.
    kPlugCategMaxCount
};

//==============================================================================
// Pins and speakers

enum Vst2StringConstants
{
    // These are the fixed array lengths of the records below. A string must fit them with its
    // terminating zero, so a label holds at most 63 characters.
    kVstMaxNameLen       = 64,
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen   = 100
};

enum VstPinPropertiesFlags
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

// 64 + 4 + 4 + 8 + 48 bytes, all naturally aligned, make a 128-byte record with no padding.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;               // VstPinPropertiesFlags
    VstInt32 arrangementType;     // VstSpeakerArrangementType
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// Four floats (16 bytes), the 64-byte name, the type and 28 reserved bytes make 112 bytes.
struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;                // VstSpeakerType
    char future[28];
};

struct VstSpeakerArrangement
{
    VstInt32 type;                // VstSpeakerArrangementType
    VstInt32 numChannels;
    // With eight 112-byte speakers after the two VstInt32 fields the declared record is 904 bytes.
    // An arrangement with more channels needs a larger allocation, and numChannels tells how many
    // entries are valid.
    VstSpeakerProperties speakers[8];   // variable length
};

enum VstSpeakerType
{
    // 0x7fffffff is the largest VstInt32, above every counted value, so it cannot collide with a
    // real speaker.
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    // An alias with the same value 9 as kSpeakerS. The count resumes from it, so kSpeakerSl is 10
    // and kSpeakerLfe2 ends at 19.
    kSpeakerCs = kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2
};

enum VstSpeakerArrangementType
{
    // The two negative values sit outside the counted range. Counting starts again at
    // kSpeakerArrMono = 0, so kNumSpeakerArr is 29 and counts only the non-negative arrangements.
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    kNumSpeakerArr
};

#endif
