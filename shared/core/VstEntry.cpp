// The entry every plug-in library exports to its VST 2.4 host.
//
// The framework's VST wrapper does the real work: it creates the processor and answers the host's
// opcodes. Its entry is compiled under another name (juceVSTPluginMain), and this one wraps it so
// that the host sees exactly the configuration our plug-ins promise: no programs, version 200,
// vendor version 200, our canDo answers, the plug-in's own text for parameter indexes it does not
// have (TARN_UNKNOWN_PARAMETER_TEXT), pins named after the channels, and 44100 Hz when a host
// reports a sample rate of 0 or less.
//
// It also keeps careless hosts from crashing inside the framework's wrapper, without changing
// anything a careful host sees: processing while suspended passes the audio through (the wrapper
// would write through the channel list it freed), a call longer than the announced block size is
// processed in pieces of that size (the wrapper's spare buffers hold twice the block size), a
// null buffer or a frame count below 1 is nothing to do, a block size below 1 and channel counts
// the plug-ins cannot have are refused before the wrapper sees them, and the wrapper is told a
// block size of at most 2^20 frames (larger blocks come in pieces of that size). An instance
// closed with its editor open has the editor closed first, as effEditClose closes it: the
// wrapper's close alone deletes the editor's window only after the framework's message thread
// has started again, and that thread may be running the window's repaint timer meanwhile.
//
// What processing goes by (running or suspended, the piece size, the channel counts) is kept in
// a record per instance, which a processing call finds without a lock and without writing to
// anything another instance's processing writes: several instances processing on threads of
// their own do not slow each other down. A closed instance's record is given back and taken by
// the next new instance, never freed while the library is loaded; the records are freed when it
// unloads.
//
// The wrapper keeps one chunk buffer per instance and replaces it on every get-chunk call, so two
// host threads asking at once would read freed memory. Chunk calls of one instance are taken one
// at a time here, and each thread's chunk is handed out from a buffer of its own, valid until
// that thread's next chunk call on the instance (or the instance closes). Closing an instance
// waits for a chunk call that is inside the wrapper (the close frees what it reads); chunk calls
// that come, or still wait for their turn, once the close has begun answer 0 and get no chunk.

#include <pluginterfaces/vst2.x/aeffectx.h>

#ifndef TARN_UNKNOWN_PARAMETER_TEXT
 #define TARN_UNKNOWN_PARAMETER_TEXT ""
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

extern "C" AEffect* juceVSTPluginMain (audioMasterCallback audioMaster);

namespace
{
    constexpr VstInt32 effectVersion = 200;
    constexpr VstIntPtr vendorVersion = 200;

    std::atomic<AEffectDispatcherProc> frameworkDispatcher { nullptr };
    std::atomic<AEffectProcessProc> frameworkProcess { nullptr };
    std::atomic<AEffectProcessDoubleProc> frameworkProcessDouble { nullptr };

    constexpr int maxChannels = 2;
    constexpr VstInt32 frameworkStartBlockSize = 1024;   // the wrapper's block size until the host sets one
    constexpr VstInt32 largestBlockSize = 1 << 20;        // 22 s at 48 kHz

    //==============================================================================
    /** What the host has told an instance that processing depends on: a record per instance, in
        a list that the audio thread walks without a lock and without writing (readProcessing),
        so instances processing on threads of their own share nothing they write. Records are
        taken, changed and given back under instancesLock, and never unlinked while the library
        is loaded: a close gives its instance's record back (its effect becomes null) and the
        next new instance takes it, so a walk never meets freed memory and the list only grows to
        the most instances open at once. The list is freed when the library unloads. */
    struct Processing
    {
        enum State { notStarted, running, suspended };

        std::atomic<const AEffect*> effect { nullptr };   // null: given back, for the next new instance
        std::atomic<int> state { notStarted };
        std::atomic<VstInt32> blockSize { frameworkStartBlockSize };
        std::atomic<VstInt32> pieceSize { frameworkStartBlockSize };   // the smallest block size since the last start
        std::atomic<int> numInputs { maxChannels }, numOutputs { maxChannels };
        Processing* next = nullptr;    // set before the record is in the list, never changed after

        /** As a new record starts: a taken record must not keep what its last instance was told. */
        void reset() noexcept
        {
            state = notStarted;
            blockSize = frameworkStartBlockSize;
            pieceSize = frameworkStartBlockSize;
            numInputs = maxChannels;
            numOutputs = maxChannels;
        }
    };

    /** What one processing call goes by: its instance's record as it was when the call began. */
    struct ProcessingNow
    {
        int state;
        VstInt32 pieceSize;
        int numInputs, numOutputs;
    };

    std::mutex instancesLock;
    std::atomic<Processing*> processingList { nullptr };

    /** Frees the records when the library unloads, when no instance is left to process. */
    struct ProcessingListOwner
    {
        ~ProcessingListOwner()
        {
            auto* p = processingList.exchange (nullptr);

            while (p != nullptr)
                delete std::exchange (p, p->next);
        }
    };

    ProcessingListOwner processingListOwner;

    /** An instance's record (never one that was given back). */
    Processing* findProcessing (const AEffect* effect) noexcept
    {
        if (effect == nullptr)
            return nullptr;

        for (auto* p = processingList.load(); p != nullptr; p = p->next)
            if (p->effect.load() == effect)
                return p;

        return nullptr;
    }

    /** Reads an instance's record for a processing call, without a lock, an allocation or a
        write to anything shared; false when the instance has none. */
    bool readProcessing (const AEffect* effect, ProcessingNow& now) noexcept
    {
        const auto* p = findProcessing (effect);

        if (p != nullptr)
            now = { p->state.load(), p->pieceSize.load(), p->numInputs.load(), p->numOutputs.load() };

        return p != nullptr;
    }

    /** Changes an instance's record, if it has one (never called by processing). */
    template <typename Change>
    void changeProcessing (const AEffect* effect, Change&& change)
    {
        const std::lock_guard<std::mutex> guard (instancesLock);

        if (auto* p = findProcessing (effect))
            change (*p);
    }

    /** Under instancesLock: takes a record given back, or adds one. The record is reset before
        its effect is set, so a walk that finds it for the new instance reads nothing of the last. */
    void addProcessing (const AEffect* effect) noexcept
    {
        for (auto* p = processingList.load(); p != nullptr; p = p->next)
        {
            if (p->effect.load() == nullptr)
            {
                p->reset();
                p->effect = effect;
                return;
            }
        }

        auto* fresh = new (std::nothrow) Processing();

        if (fresh == nullptr)
            return;   // that instance goes without the protection

        fresh->effect = effect;
        fresh->next = processingList.load();
        processingList = fresh;
    }

    /** Under instancesLock: gives the instance's record back. An audio thread may still be
        walking past it, so it stays in the list. */
    void removeProcessing (const AEffect* effect) noexcept
    {
        if (auto* p = findProcessing (effect))
            p->effect = nullptr;
    }

    /** Whether an arrangement, when given, has a channel count the plug-ins can have. */
    bool isPossibleArrangement (const void* arrangement) noexcept
    {
        if (arrangement == nullptr)
            return true;

        const auto channels = static_cast<const VstSpeakerArrangement*> (arrangement)->numChannels;
        return channels >= 1 && channels <= maxChannels;
    }

    //==============================================================================
    template <typename Sample>
    using ProcessProc = void (VSTCALLBACK*) (AEffect*, Sample**, Sample**, VstInt32);

    /** One processing call, made safe for the framework's wrapper (see the top of this file). */
    template <typename Sample>
    void processSafely (ProcessProc<Sample> forward, AEffect* effect, Sample** inputs, Sample** outputs, VstInt32 numFrames)
    {
        if (forward == nullptr || inputs == nullptr || outputs == nullptr || numFrames < 1)
            return;

        ProcessingNow processing;

        if (! readProcessing (effect, processing))
        {
            forward (effect, inputs, outputs, numFrames);
            return;
        }

        const auto numIns = std::clamp (processing.numInputs, 1, maxChannels);
        const auto numOuts = std::clamp (processing.numOutputs, 1, maxChannels);

        for (int i = 0; i < numIns; ++i)
            if (inputs[i] == nullptr)
                return;

        if (processing.state == Processing::suspended)
        {
            // Through, as the meters pass it: a single input goes to both outputs.
            for (int o = 0; o < numOuts; ++o)
                if (outputs[o] != nullptr && outputs[o] != inputs[std::min (o, numIns - 1)])
                    std::memmove (outputs[o], inputs[std::min (o, numIns - 1)], (size_t) numFrames * sizeof (Sample));

            return;
        }

        const auto piece = std::max (1, processing.pieceSize);

        if (numFrames <= piece)
        {
            forward (effect, inputs, outputs, numFrames);
            return;
        }

        Sample* in[maxChannels] = {};
        Sample* out[maxChannels] = {};

        for (VstInt32 done = 0; done < numFrames; done += piece)
        {
            for (int i = 0; i < numIns; ++i)
                in[i] = inputs[i] + done;

            for (int o = 0; o < numOuts; ++o)
                out[o] = outputs[o] != nullptr ? outputs[o] + done : nullptr;

            forward (effect, in, out, std::min (piece, numFrames - done));
        }
    }

    void VSTCALLBACK processReplacing (AEffect* effect, float** inputs, float** outputs, VstInt32 numFrames)
    {
        processSafely<float> (frameworkProcess.load(), effect, inputs, outputs, numFrames);
    }

    void VSTCALLBACK processDoubleReplacing (AEffect* effect, double** inputs, double** outputs, VstInt32 numFrames)
    {
        processSafely<double> (frameworkProcessDouble.load(), effect, inputs, outputs, numFrames);
    }

    /** What the host has told an instance about its speakers and its editor. */
    struct Instance
    {
        bool arrangementSet = false;
        VstInt32 inputType = kSpeakerArrStereo;
        VstInt32 outputType = kSpeakerArrStereo;
        bool editorOpen = false;       // effEditOpen opened it, and no effEditClose came since
    };

    /** An instance's chunk calls, one at a time, and the chunk each calling thread was given. */
    struct Chunks
    {
        std::mutex lock;
        std::condition_variable turnEnded;
        bool callInside = false;       // a chunk call is in the wrapper
        bool closing = false;          // the close has begun: no chunk call goes in any more
        std::map<std::thread::id, std::vector<char>> given;   // touched by the call inside only
    };

    std::map<const AEffect*, Instance> instances;
    std::map<const AEffect*, std::shared_ptr<Chunks>> chunks;

    std::shared_ptr<Chunks> chunksOf (const AEffect* effect)
    {
        const std::lock_guard<std::mutex> guard (instancesLock);
        const auto found = chunks.find (effect);
        return found != chunks.end() ? found->second : nullptr;
    }

    bool isEditorOpen (const AEffect* effect)
    {
        const std::lock_guard<std::mutex> guard (instancesLock);
        const auto found = instances.find (effect);
        return found != instances.end() && found->second.editorOpen;
    }

    void setEditorOpen (const AEffect* effect, bool open)
    {
        const std::lock_guard<std::mutex> guard (instancesLock);
        const auto found = instances.find (effect);

        if (found != instances.end())
            found->second.editorOpen = open;
    }

    /** A chunk call's turn on its instance: it waits while another chunk call is inside, and is
        not taken once the instance's close has begun (or the instance is gone). */
    class ChunkTurn
    {
    public:
        explicit ChunkTurn (const AEffect* effect) : state (chunksOf (effect))
        {
            if (state == nullptr)
                return;

            std::unique_lock<std::mutex> guard (state->lock);
            state->turnEnded.wait (guard, [this] { return ! state->callInside || state->closing; });
            taken = ! state->closing;

            if (taken)
                state->callInside = true;
        }

        ~ChunkTurn()
        {
            if (! taken)
                return;

            {
                const std::lock_guard<std::mutex> guard (state->lock);
                state->callInside = false;
            }

            state->turnEnded.notify_all();
        }

        ChunkTurn (const ChunkTurn&) = delete;
        ChunkTurn& operator= (const ChunkTurn&) = delete;

        explicit operator bool() const noexcept     { return taken; }

        /** The calling thread's own chunk buffer on this instance. */
        std::vector<char>& threadsChunk() const     { return state->given[std::this_thread::get_id()]; }

    private:
        std::shared_ptr<Chunks> state;
        bool taken = false;
    };

    /** Begins an instance's close: from now on no chunk call goes in, and a call inside has left
        when this returns. */
    void closeChunkCalls (const AEffect* effect)
    {
        if (const auto state = chunksOf (effect))
        {
            std::unique_lock<std::mutex> guard (state->lock);
            state->closing = true;
            state->turnEnded.notify_all();
            state->turnEnded.wait (guard, [&state] { return ! state->callInside; });
        }
    }

    /** The wrapper's get-chunk, serialised per instance; the chunk is copied into the calling
        thread's own buffer, which no other thread's call touches. */
    VstIntPtr getChunk (AEffectDispatcherProc forward, AEffect* effect, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        if (ptr == nullptr)
            return 0;

        auto& result = *static_cast<void**> (ptr);
        const ChunkTurn turn (effect);

        if (! turn)
        {
            result = nullptr;
            return 0;
        }

        void* data = nullptr;
        const auto size = forward (effect, effGetChunk, index, value, &data, opt);

        if (data == nullptr || size <= 0)
        {
            result = data;
            return size;
        }

        auto& mine = turn.threadsChunk();
        mine.assign (static_cast<const char*> (data), static_cast<const char*> (data) + size);
        result = mine.data();
        return size;
    }

    VstIntPtr setChunk (AEffectDispatcherProc forward, AEffect* effect, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        const ChunkTurn turn (effect);
        return turn ? forward (effect, effSetChunk, index, value, ptr, opt) : 0;
    }

    void copyText (void* destination, const char* text, size_t capacity)
    {
        if (destination == nullptr || capacity == 0)
            return;

        auto* d = static_cast<char*> (destination);
        std::strncpy (d, text, capacity - 1);
        d[capacity - 1] = 0;
    }

    VstIntPtr canDo (const char* text)
    {
        if (text == nullptr)
            return 0;

        const auto is = [text] (const char* s) { return std::strcmp (text, s) == 0; };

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
        if (ptr == nullptr || index < 0 || index > 1)
            return false;

        Instance pins;

        {
            const std::lock_guard<std::mutex> guard (instancesLock);
            const auto found = instances.find (effect);

            if (found != instances.end())
                pins = found->second;
        }

        auto& properties = *static_cast<VstPinProperties*> (ptr);
        std::memset (&properties, 0, sizeof (properties));

        const char name[2] = { (char) ('1' + index), 0 };
        copyText (properties.label, name, sizeof (properties.label));
        copyText (properties.shortLabel, name, sizeof (properties.shortLabel));

        if (pins.arrangementSet)
        {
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
                break;

            case effGetParamName:
            case effGetParamDisplay:
            case effGetParamLabel:
                if (index < 0 || index >= effect->numParams)
                {
                    copyText (ptr, opcode == effGetParamLabel ? "" : TARN_UNKNOWN_PARAMETER_TEXT, kVstMaxParamStrLen);
                    return 0;
                }
                break;

            case effGetChunk:
                return getChunk (forward, effect, index, value, ptr, opt);

            case effSetChunk:
                return setChunk (forward, effect, index, value, ptr, opt);

            case effGetInputProperties:
            case effGetOutputProperties:
                return getPinProperties (effect, opcode == effGetInputProperties, index, ptr) ? 1 : 0;

            case effSetBlockSize:
            {
                // The wrapper sizes its spare buffers from the block size: below 1 it makes
                // them too small or throws, and a huge one asks for gigabytes. Larger blocks are
                // processed in pieces of the largest size it is told.
                if (value < 1)
                    return 0;

                const auto blockSize = (VstInt32) std::min<VstIntPtr> (value, largestBlockSize);
                const auto result = forward (effect, opcode, index, blockSize, ptr, opt);

                changeProcessing (effect, [blockSize] (Processing& processing)
                {
                    processing.blockSize = blockSize;

                    if (blockSize < processing.pieceSize)
                        processing.pieceSize = blockSize;
                });

                return result;
            }

            case effMainsChanged:
            {
                if (value == 0)
                    changeProcessing (effect, [] (Processing& processing) { processing.state = Processing::suspended; });

                const auto result = forward (effect, opcode, index, value, ptr, opt);

                if (value != 0)
                {
                    changeProcessing (effect, [] (Processing& processing)
                    {
                        processing.pieceSize = processing.blockSize.load();
                        processing.state = Processing::running;
                    });
                }

                return result;
            }

            case effSetSpeakerArrangement:
            {
                // The wrapper would build a channel layout of any size before refusing it.
                if (! isPossibleArrangement (reinterpret_cast<const void*> (value)) || ! isPossibleArrangement (ptr))
                    return 0;

                const auto accepted = forward (effect, opcode, index, value, ptr, opt);

                if (accepted != 0)
                {
                    changeProcessing (effect, [value, ptr] (Processing& processing)
                    {
                        if (value != 0)
                            processing.numInputs = reinterpret_cast<const VstSpeakerArrangement*> (value)->numChannels;

                        if (ptr != nullptr)
                            processing.numOutputs = static_cast<const VstSpeakerArrangement*> (ptr)->numChannels;
                    });
                }

                if (accepted != 0 && value != 0 && ptr != nullptr)
                {
                    const std::lock_guard<std::mutex> guard (instancesLock);
                    auto& pins = instances[effect];
                    pins.arrangementSet = true;
                    pins.inputType = reinterpret_cast<const VstSpeakerArrangement*> (value)->type;
                    pins.outputType = static_cast<const VstSpeakerArrangement*> (ptr)->type;
                }

                return accepted;
            }

            case effEditOpen:
            case effEditClose:
            {
                const auto result = forward (effect, opcode, index, value, ptr, opt);
                setEditorOpen (effect, opcode == effEditOpen && result != 0);
                return result;
            }

            case effClose:
            {
                // Only an open editor is closed: effEditClose stops the framework's message
                // thread and starts it again, which a close without an editor does not need.
                if (isEditorOpen (effect))
                    forward (effect, effEditClose, 0, 0, nullptr, 0.0f);

                closeChunkCalls (effect);

                {
                    const std::lock_guard<std::mutex> guard (instancesLock);
                    instances.erase (effect);
                    chunks.erase (effect);
                    removeProcessing (effect);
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
    auto* effect = juceVSTPluginMain (audioMaster);

    if (effect == nullptr)
        return nullptr;

    frameworkDispatcher.store (effect->dispatcher);
    frameworkProcess.store (effect->processReplacing);
    frameworkProcessDouble.store (effect->processDoubleReplacing);

    {
        const std::lock_guard<std::mutex> guard (instancesLock);
        addProcessing (effect);
        instances[effect] = Instance();
        chunks[effect] = std::make_shared<Chunks>();
    }

    effect->dispatcher = dispatcher;
    effect->processReplacing = processReplacing;

    if (effect->processDoubleReplacing != nullptr)
        effect->processDoubleReplacing = processDoubleReplacing;
    effect->numPrograms = 0;
    effect->version = effectVersion;
    return effect;
}
