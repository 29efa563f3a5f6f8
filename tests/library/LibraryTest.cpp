// Each plug-in as a host sees it: the built library loaded through VSTPluginMain.
#include <tools/host/VstHost.h>
#include <tools/host/EditorWindow.h>
#include <platform/settings/SettingsStore.h>
#include <support/TestSupport.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <limits>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tarn;
using tarn::host::Plugin;

namespace
{
    /** What each library must show a host. */
    struct PluginInfo
    {
        const char* label;
        const char* library;
        const char* name;
        VstInt32 uniqueID;
        const char* chunkTag;
        int numParams;
        int holdIndex, lrmsIndex;     // lrmsIndex -1: no LR/MS parameter
        const char* unknownParameterText;
        const char* savedValue;       // a registry value the plug-in writes when it closes ...
        const char* savedText;        // ... and its text with a fresh store ("absent": it writes none)
    };

    const PluginInfo plugins[] =
    {
        { "vu",  TARN_VU_LIBRARY,  "TARN KESTRA", 0x54576B33, "TARNKESTRAsettings", 2, 1, 0, " ",
          "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\vuOver", "0.222000003" },
        { "ppm", TARN_PPM_LIBRARY, "TARN ORVEL",  0x54576F33, "TARNORVELsettings",  2, 0, 1, "",
          "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\orvelIntegration", "0.512499988" },
        { "vu_mono", TARN_VU_MONO_LIBRARY, "TARN KESTRAM", 0x54574B33, "TARNKESTRAMsettings", 1, 0, -1, " ",
          "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNKESTRA\\vuOver", "absent" },
        { "ppm_mono", TARN_PPM_MONO_LIBRARY, "TARN ORVELM", 0x54574F33, "TARNORVELMsettings", 1, 0, -1, "",
          "HKEY_CURRENT_USER\\Software\\Tarn-well\\TARNORVEL\\orvelIntegration", "absent" },
    };

    void PrintTo (const PluginInfo& info, std::ostream* out)    { *out << info.name; }

    struct Library : public ::testing::TestWithParam<PluginInfo>
    {
        void SetUp() override
        {
            juce::String error;
            plugin = Plugin::load (juce::File (GetParam().library), error);
            ASSERT_NE (plugin, nullptr) << error;
        }

        test::ScopedStoreFolder store;
        std::unique_ptr<Plugin> plugin;
    };

    std::vector<std::vector<float>> noise (int channels, int samples, int seed)
    {
        juce::Random r (seed);
        std::vector<std::vector<float>> s ((size_t) channels, std::vector<float> ((size_t) samples));

        for (auto& ch : s)
            for (auto& x : ch)
                x = r.nextFloat() * 2.0f - 1.0f;

        return s;
    }
}

INSTANTIATE_TEST_SUITE_P (Plugins, Library, ::testing::ValuesIn (plugins),
                          [] (const auto& test) { return std::string (test.param.label); });

TEST_P (Library, HostVersionZeroGetsNoPlugin)
{
    juce::String error;
    EXPECT_EQ (Plugin::load (juce::File (GetParam().library), error, 0), nullptr);
    EXPECT_EQ (error, "VSTPluginMain returned no effect");
}

TEST_P (Library, Identity)
{
    auto& e = plugin->effect();

    EXPECT_EQ (e.magic, 0x56737450);
    EXPECT_EQ (e.uniqueID, GetParam().uniqueID);
    EXPECT_EQ (e.version, 200);
    EXPECT_EQ (e.flags, 0x231);
    EXPECT_EQ (e.numInputs, 2);
    EXPECT_EQ (e.numOutputs, 2);
    EXPECT_EQ (e.numPrograms, 0);
    EXPECT_EQ (e.numParams, GetParam().numParams);
    EXPECT_EQ (e.initialDelay, 0);

    EXPECT_EQ (plugin->getText (effGetEffectName), GetParam().name);
    EXPECT_EQ (plugin->getText (effGetProductString), GetParam().name);
    EXPECT_EQ (plugin->getText (effGetVendorString), "tarn-well.com");
    EXPECT_EQ (plugin->dispatch (effGetVendorVersion), 200);
    EXPECT_EQ (plugin->dispatch (effGetVstVersion), 2400);
    EXPECT_EQ (plugin->dispatch (effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ (plugin->dispatch (effGetTailSize), 0);
}

TEST_P (Library, CanDoAnswers)
{
    struct Case { const char* text; VstIntPtr answer; };

    for (auto c : { Case { "receiveVstEvents", -1 }, Case { "receiveVstMidiEvent", -1 }, Case { "receiveVstMidiEvents", -1 },
                    Case { "sendVstEvents", -1 }, Case { "sendVstMidiEvent", -1 }, Case { "sendVstMidiEvents", -1 },
                    Case { "receiveVstTimeInfo", 1 }, Case { "conformsToWindowRules", 1 }, Case { "bypass", 1 },
                    Case { "openCloseAnyThread", -1 }, Case { "supportsViewDpiScaling", 0 }, Case { "hasCockosExtensions", 0 },
                    Case { "MPE", 0 }, Case { "offline", 0 }, Case { "", 0 } })
        EXPECT_EQ (plugin->canDo (c.text), c.answer) << c.text;

    EXPECT_EQ (plugin->dispatch (effCanDo, 0, 0, nullptr), 0);
}

TEST_P (Library, ParametersThroughTheEffectRecord)
{
    const int hold = GetParam().holdIndex, lrms = GetParam().lrmsIndex;

    if (lrms >= 0)
    {
        EXPECT_EQ (plugin->getParameterName (lrms), " LR/MS ");
        EXPECT_EQ (plugin->getParameterDisplay (lrms), " LR ");
    }

    EXPECT_EQ (plugin->getParameterName (hold), "Hold");
    EXPECT_EQ (plugin->getParameterDisplay (hold), "Off");
    EXPECT_EQ (plugin->getParameterLabel (0), "");

    for (int index : { GetParam().numParams, 7, -1 })
    {
        EXPECT_EQ (plugin->getParameterName (index), GetParam().unknownParameterText);
        EXPECT_EQ (plugin->getParameterDisplay (index), GetParam().unknownParameterText);
        EXPECT_EQ (plugin->getParameter (index), 0.0f);
        plugin->setParameter (index, 1.0f);
    }

    struct Case { int index; float value; const char* text; };

    for (auto c : { Case { hold, 0.25f, "Infinity" }, Case { hold, 0.2499f, "Off" }, Case { hold, 0.75f, "On" },
                    Case { hold, 1.0f, "On" }, Case { lrms, 0.5f, " MS " }, Case { lrms, 0.0f, " LR " }, Case { lrms, 1.0f, " MS " } })
    {
        if (c.index < 0)
            continue;

        plugin->setParameter (c.index, c.value);
        EXPECT_EQ (plugin->getParameter (c.index), c.value);
        EXPECT_EQ (plugin->getParameterDisplay (c.index), c.text) << c.index << " = " << c.value;
    }
}

TEST_P (Library, SpeakerArrangements)
{
    struct Case { int ins, outs; bool accepted; };

    for (auto c : { Case { 2, 2, true }, Case { 1, 2, true }, Case { 1, 1, true }, Case { 2, 1, false } })
        EXPECT_EQ (plugin->setSpeakerArrangement (c.ins, c.outs), c.accepted) << c.ins << " in, " << c.outs << " out";
}

TEST_P (Library, PinsAreNamedAfterTheirChannels)
{
    auto pin = [this] (VstInt32 opcode, int index, VstPinProperties& p)
    {
        std::memset (&p, 0x55, sizeof (p));
        return plugin->dispatch (opcode, index, 0, &p);
    };

    VstPinProperties p;

    for (auto opcode : { effGetInputProperties, effGetOutputProperties })
    {
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_EQ (pin (opcode, i, p), 1);
            EXPECT_STREQ (p.label, juce::String (i + 1).toRawUTF8());
            EXPECT_STREQ (p.shortLabel, juce::String (i + 1).toRawUTF8());
            EXPECT_EQ (p.flags, kVstPinIsActive | kVstPinIsStereo);
        }

        EXPECT_EQ (pin (opcode, 2, p), 0);
    }

    ASSERT_TRUE (plugin->setSpeakerArrangement (1, 2));
    ASSERT_EQ (pin (effGetInputProperties, 0, p), 1);
    EXPECT_EQ (p.flags, kVstPinUseSpeaker);
    EXPECT_EQ (p.arrangementType, kSpeakerArrMono);
    ASSERT_EQ (pin (effGetOutputProperties, 1, p), 1);
    EXPECT_EQ (p.arrangementType, kSpeakerArrStereo);
    EXPECT_STREQ (p.label, "2");
}

TEST_P (Library, ChunkBytesAndRoundTrip)
{
    const bool hasLrms = GetParam().lrmsIndex >= 0;
    plugin->setParameter (GetParam().holdIndex, 1.0f);

    if (hasLrms)
        plugin->setParameter (GetParam().lrmsIndex, 0.5f);

    const auto chunk = plugin->getChunk();
    const auto expectedText = "<" + std::string (GetParam().chunkTag) + " hold=\"1\"" + (hasLrms ? " LRMS=\"0.5\"" : "") + "/>";
    const auto n = expectedText.size();

    ASSERT_EQ (chunk.getSize(), n + 9);
    EXPECT_EQ (test::hexBytes (chunk.getData(), 4), "56 43 32 21 ");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4), (juce::uint32) n);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (chunk.getData()) + 8, expectedText.c_str(), n + 1), 0);

    EXPECT_EQ (plugin->getChunk (true), chunk);

    juce::String error;
    auto second = Plugin::load (juce::File (GetParam().library), error);
    ASSERT_NE (second, nullptr);
    second->setChunk (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (second->getParameter (GetParam().holdIndex), 1.0f);
    if (hasLrms)
    {
        EXPECT_EQ (second->getParameter (GetParam().lrmsIndex), 0.5f);
    }

    EXPECT_EQ (second->getParameterDisplay (GetParam().holdIndex), "On");

    // A malformed chunk is ignored.
    const char junk[] = "not a chunk at all";
    second->setChunk (junk, (int) sizeof (junk));
    EXPECT_EQ (second->getParameter (GetParam().holdIndex), 1.0f);
}

TEST_P (Library, ChunkAskedForByTwoThreadsAtOnceStaysWhole)
{
    // Each thread copies the chunk it was given right after its call, while the other thread asks
    // again: every copy is the whole chunk (under AddressSanitizer no read of freed memory).
    plugin->setParameter (GetParam().holdIndex, 1.0f);
    const auto expected = plugin->getChunk();
    ASSERT_GT (expected.getSize(), 9u);

    std::atomic<int> wrong { 0 };
    std::atomic<bool> go { false };
    const auto ask = [&]
    {
        while (! go) {}

        for (int i = 0; i < 2000; ++i)
            if (plugin->getChunk() != expected)
                ++wrong;
    };

    std::thread first (ask), second (ask);
    go = true;
    first.join();
    second.join();
    EXPECT_EQ (wrong.load(), 0);

    // Setting the chunk from one thread while another asks for it is taken one call at a time.
    std::thread setter ([&] { for (int i = 0; i < 500; ++i) plugin->setChunk (expected.getData(), (int) expected.getSize()); });
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ (plugin->getChunk(), expected);
    setter.join();
}

namespace
{
    /** A page that stops the first thread reading it, inside that read, until the page is
        released with its bytes: the kernel holds the thread in the page fault (userfaultfd) and
        tells this object about it. Closing the page releases a thread still held. */
    class HeldPage
    {
    public:
        HeldPage()
        {
            fd = (int) syscall (SYS_userfaultfd, O_CLOEXEC | UFFD_USER_MODE_ONLY);

            if (fd < 0)
                fd = (int) syscall (SYS_userfaultfd, O_CLOEXEC);      // kernels before 5.11

            uffdio_api api {};
            api.api = UFFD_API;

            if (fd < 0 || ioctl (fd, UFFDIO_API, &api) != 0)
            {
                // A sandbox may forbid the system call itself: then the page cannot hold anyone.
                forbidden = fd < 0 && (errno == EPERM || errno == ENOSYS || errno == EACCES);
                error = std::strerror (errno);
                return;
            }

            page = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            uffdio_register held {};
            held.range.start = (unsigned long) page;
            held.range.len = size;
            held.mode = UFFDIO_REGISTER_MODE_MISSING;

            if (page == MAP_FAILED || ioctl (fd, UFFDIO_REGISTER, &held) != 0)
                error = std::strerror (errno);
        }

        ~HeldPage()
        {
            if (fd >= 0)
                close (fd);

            if (page != MAP_FAILED)
                munmap (page, size);
        }

        /** Empty when the page holds its readers; otherwise why it cannot. */
        const std::string& problem() const noexcept     { return error; }

        /** Whether this system forbids such pages (a sandbox without userfaultfd). */
        bool isForbidden() const noexcept               { return forbidden; }
        void* data() const noexcept                     { return page; }

        /** Waits until a thread reads the page: that thread stands still in the read from now on. */
        bool waitForReader()
        {
            uffd_msg message {};
            return read (fd, &message, sizeof (message)) == (ssize_t) sizeof (message)
                    && message.event == UFFD_EVENT_PAGEFAULT;
        }

        /** Gives the page these bytes (zeros after them), and the held thread reads on. */
        void release (const juce::MemoryBlock& bytes)
        {
            std::vector<char> content (size, 0);
            std::memcpy (content.data(), bytes.getData(), std::min (bytes.getSize(), size));
            uffdio_copy copy {};
            copy.dst = (unsigned long) page;
            copy.src = (unsigned long) content.data();
            copy.len = size;
            ioctl (fd, UFFDIO_COPY, &copy);
        }

    private:
        const size_t size = (size_t) sysconf (_SC_PAGESIZE);
        int fd = -1;
        void* page = MAP_FAILED;
        std::string error;
        bool forbidden = false;
    };

    /** Whether a thread of this process sleeps now (waits for a lock, an event ...), as the
        kernel has it. */
    bool isAsleep (pid_t thread)
    {
        // The state follows the thread's name, which stands in parentheses and may hold spaces.
        const auto stat = juce::File ("/proc/self/task/" + juce::String (thread) + "/stat").loadFileAsString();
        return stat.fromLastOccurrenceOf (")", false, false).trimStart().startsWithChar ('S');
    }
}

TEST_P (Library, CloseWaitsForTheChunkCallOfAnotherThreadAndLaterOnesGetNothing)
{
    // One thread sets a chunk that the plug-in reads from a held page: it stands still inside
    // the call, in the wrapper, reading. Another thread closes the instance meanwhile, and a
    // third asks for the chunk. The close must not free what the held call uses (under
    // AddressSanitizer no use of freed memory): it sleeps, with the instance's records still
    // there, until that call has returned. The chunk call that came once the close had begun
    // gets nothing.
    ASSERT_TRUE (plugin->setSpeakerArrangement (1, 2));       // a record of the instance to look at
    plugin->setParameter (GetParam().holdIndex, 1.0f);
    const auto chunk = plugin->getChunk();
    ASSERT_GT (chunk.getSize(), 9u);

    HeldPage page;
    if (page.isForbidden())
        GTEST_SKIP() << "this system forbids userfaultfd (" << page.problem() << "): no thread can be held inside a chunk call";

    ASSERT_EQ (page.problem(), "");

    AEffect& effect = plugin->effect();
    const auto dispatch = effect.dispatcher;
    const auto speakerPinsKept = [&]
    {
        VstPinProperties pin {};
        dispatch (&effect, effGetInputProperties, 0, 0, &pin, 0.0f);
        return pin.flags == kVstPinUseSpeaker;
    };

    std::atomic<int> returns { 0 };
    int setReturned = 0, closeReturned = 0;

    std::thread setter ([&]
    {
        dispatch (&effect, effSetChunk, 0, (VstIntPtr) chunk.getSize(), page.data(), 0.0f);
        setReturned = ++returns;
    });

    if (! page.waitForReader())
    {
        page.release (chunk);
        setter.join();
        FAIL() << "the chunk was never read";
    }

    std::mutex lock;
    std::condition_variable changed;
    bool closed = false, lateAnswered = false;
    std::atomic<pid_t> closingThread { 0 };
    VstIntPtr lateSize = -1;
    void* lateData = &lateSize;

    std::thread closer ([&]
    {
        closingThread = (pid_t) syscall (SYS_gettid);
        plugin.reset();
        const std::lock_guard<std::mutex> guard (lock);
        closed = true;
        closeReturned = ++returns;
        changed.notify_all();
    });

    std::thread late ([&]
    {
        void* data = &lateSize;
        lateSize = dispatch (&effect, effGetChunk, 0, 0, &data, 0.0f);
        lateData = data;
        const std::lock_guard<std::mutex> guard (lock);
        lateAnswered = true;
        changed.notify_all();
    });

    bool closedWhileHeld = false, keptWhileHeld = false;
    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait (guard, [&] { return closed || lateAnswered; });

        // The close has begun. It is on its way until it has returned or sleeps: a close that
        // waits for the held call sleeps before it drops anything of the instance.
        while (! closed && ! isAsleep (closingThread))
        {
            guard.unlock();
            std::this_thread::yield();
            guard.lock();
        }

        closedWhileHeld = closed;
        keptWhileHeld = speakerPinsKept();

        // A close that went on finishes before the held call reads on, into what it freed.
        if (! keptWhileHeld)
            changed.wait (guard, [&] { return closed; });
    }

    page.release (chunk);
    setter.join();
    closer.join();
    late.join();

    EXPECT_FALSE (closedWhileHeld) << "the close returned while the chunk call was inside";
    EXPECT_TRUE (keptWhileHeld) << "the close went on while the chunk call was inside";
    EXPECT_LT (setReturned, closeReturned);
    EXPECT_EQ (lateSize, 0);
    EXPECT_EQ (lateData, nullptr);
}

namespace
{
    VstIntPtr VSTCALLBACK plainHost (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }
}

TEST_P (Library, InstancesCloseWhileOthersProcessOnTheirThreads)
{
    // Two instances process on threads of their own while other instances of the library open
    // and close: each close gives its instance's record back for the next new instance to take,
    // while the audio threads look theirs up in the same list (under ThreadSanitizer: no race
    // between a walk and a record given back or taken again). The instances that process keep
    // their records: the suspended one, with a mono input, gets that input on both outputs from
    // the entry alone (the wrapper, called while suspended, would write through the channel list
    // it freed).
    auto* library = dlopen (GetParam().library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto entry = reinterpret_cast<AEffect* (*) (audioMasterCallback)> (dlsym (library, "VSTPluginMain"));
    ASSERT_NE (entry, nullptr);

    struct Processed
    {
        int numInputs;
        bool suspended;
        std::unique_ptr<Plugin> plugin {};
        std::atomic<int> blocks { 0 }, wrong { 0 };
    };

    Processed processed[2] = { { 2, false }, { 1, true } };
    const auto input = noise (2, 64, 9);

    for (auto& p : processed)
    {
        juce::String error;
        p.plugin = Plugin::load (juce::File (GetParam().library), error);
        ASSERT_NE (p.plugin, nullptr) << error;
        ASSERT_TRUE (p.plugin->setSpeakerArrangement (p.numInputs, 2));
        p.plugin->start (48000.0, 64);

        if (p.suspended)
        {
            std::vector<std::vector<float>> ignored;
            p.plugin->process (input, ignored, 64);
            p.plugin->suspend();
        }
    }

    std::atomic<bool> stop { false };

    const auto process = [&] (Processed& p)
    {
        auto& effect = p.plugin->effect();
        float* ins[] = { const_cast<float*> (input[0].data()), p.numInputs == 2 ? const_cast<float*> (input[1].data()) : nullptr };
        std::vector<float> out0 (64), out1 (64);
        float* outs[] = { out0.data(), out1.data() };

        while (! stop)
        {
            std::fill (out0.begin(), out0.end(), 7.0f);
            std::fill (out1.begin(), out1.end(), 7.0f);
            effect.processReplacing (&effect, ins, outs, 64);

            if (out0 != input[0] || out1 != input[(size_t) p.numInputs - 1])
                ++p.wrong;

            ++p.blocks;
        }
    };

    std::thread first (process, std::ref (processed[0])), second (process, std::ref (processed[1]));

    while (processed[0].blocks == 0 || processed[1].blocks == 0)
        std::this_thread::yield();

    int opened = 0;

    for (int i = 0; i < 25; ++i)
    {
        // From the second round on, the two instances take the records the round before gave
        // back, which lie ahead of the processing instances' records in the list: the audio
        // threads walk past records being given back and taken again.
        AEffect* instances[2] = { entry (plainHost), entry (plainHost) };

        for (auto* effect : instances)
        {
            if (effect != nullptr)
            {
                effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
                ++opened;
            }
        }
    }

    stop = true;
    first.join();
    second.join();
    dlclose (library);

    EXPECT_EQ (opened, 50);

    for (auto& p : processed)
    {
        EXPECT_EQ (p.wrong.load(), 0) << p.numInputs << " input(s)" << (p.suspended ? ", suspended" : "");
    }
}

TEST_P (Library, NewInstanceGoesByItsOwnChannelsNotAClosedOnes)
{
    // A closed instance's processing record is taken by the next new instance, which must not go
    // by what the closed one was told: with its single input and output, the suspended
    // pass-through would copy the first input to the first output alone.
    juce::String error;

    {
        auto closed = Plugin::load (juce::File (GetParam().library), error);
        ASSERT_NE (closed, nullptr) << error;
        ASSERT_TRUE (closed->setSpeakerArrangement (1, 1));
    }

    auto p = Plugin::load (juce::File (GetParam().library), error);
    ASSERT_NE (p, nullptr) << error;
    p->start (48000.0, 64);
    p->suspend();

    const auto input = noise (2, 64, 10);
    float* ins[] = { const_cast<float*> (input[0].data()), const_cast<float*> (input[1].data()) };
    std::vector<float> out0 (64, 7.0f), out1 (64, 7.0f);
    float* outs[] = { out0.data(), out1.data() };
    p->processBlock (ins, outs, 64);

    EXPECT_EQ (out0, input[0]);
    EXPECT_EQ (out1, input[1]);
}

TEST_P (Library, StereoAudioPassesBitExact)
{
    plugin->start (48000.0, 512);
    const auto input = noise (2, 48000 + 77, 1);
    std::vector<std::vector<float>> output;

    for (int block : { 512, 333, 1 })
    {
        plugin->process (input, output, block);
        ASSERT_EQ (output.size(), 2u);
        EXPECT_EQ (output[0], input[0]) << "block " << block;
        EXPECT_EQ (output[1], input[1]) << "block " << block;
    }

    // Extreme values pass too.
    std::vector<std::vector<float>> extreme { { 0.0f, -0.0f, 1.0e30f, -1.0e-40f, std::numeric_limits<float>::max() },
                                              { 8.0f, -8.0f, 1.0e-30f, 0.5f, std::numeric_limits<float>::lowest() } };
    plugin->process (extreme, output, 5);
    EXPECT_EQ (output[0], extreme[0]);
    EXPECT_EQ (output[1], extreme[1]);
}

TEST_P (Library, MonoInputIsCopiedToBothOutputs)
{
    ASSERT_TRUE (plugin->setSpeakerArrangement (1, 2));
    plugin->start (44100.0, 256);

    const auto input = noise (2, 4096, 2);
    std::vector<std::vector<float>> output;
    plugin->process (input, output, 256);

    ASSERT_EQ (output.size(), 2u);
    EXPECT_EQ (output[0], input[0]);
    EXPECT_EQ (output[1], input[0]);
}

TEST_P (Library, BypassedAudioPassesAsItDoesOtherwise)
{
    struct Case { int ins, outs; };

    for (auto c : { Case { 1, 2 }, Case { 2, 2 }, Case { 1, 1 } })
    {
        juce::String error;
        auto p = Plugin::load (juce::File (GetParam().library), error);
        ASSERT_NE (p, nullptr) << error;
        ASSERT_TRUE (p->setSpeakerArrangement (c.ins, c.outs));
        p->start (44100.0, 256);

        const auto input = noise (2, 2048, 3);
        std::vector<std::vector<float>> output, bypassed;
        p->process (input, output, 256);
        p->dispatch (effSetBypass, 0, 1);
        p->process (input, bypassed, 256);

        EXPECT_EQ (bypassed, output) << c.ins << " in, " << c.outs << " out";
        EXPECT_EQ (bypassed[0], input[0]);

        if (c.outs == 2)
        {
            EXPECT_EQ (bypassed[1], input[c.ins == 1 ? 0 : 1]) << c.ins << " in, " << c.outs << " out";
        }
    }
}

TEST_P (Library, ClosingWritesTheSettingsOfAStereoMeterOnly)
{
    plugin->start (48000.0, 512);
    std::vector<std::vector<float>> output;
    plugin->process (noise (2, 4096, 3), output, 512);
    plugin.reset();
    EXPECT_EQ (platform::SettingsStore::getValue (GetParam().savedValue, "absent"), GetParam().savedText);

    // A plug-in that only reads the settings leaves no store behind.
    if (juce::String (GetParam().savedText) == "absent")
    {
        EXPECT_FALSE (store.storeFile().exists());
    }
}

namespace
{
    juce::MemoryBlock chunkOfText (const std::string& xml)
    {
        juce::MemoryBlock b (xml.size() + 9, true);
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (0x21324356u),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) xml.size()) };
        std::memcpy (b.getData(), header, 8);
        std::memcpy (static_cast<char*> (b.getData()) + 8, xml.data(), xml.size());
        return b;
    }
}

TEST_P (Library, DeeplyNestedChunkIsIgnored)
{
    // 30 000 open elements (90 KB) overflowed the stack of the thread loading the project.
    std::string xml = "<" + std::string (GetParam().chunkTag) + " hold=\"1\">";

    for (int i = 0; i < 30000; ++i)
        xml += "<a>";

    plugin->setParameter (GetParam().holdIndex, 0.5f);
    const auto chunk = chunkOfText (xml);
    plugin->setChunk (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (plugin->getParameter (GetParam().holdIndex), 0.5f);
}

TEST_P (Library, ChunkWithManyAttributesLoadsAtOnce)
{
    // 80 000 attributes before the wanted one (1.2 MB) took minutes to read.
    std::string xml = "<" + std::string (GetParam().chunkTag);

    for (int i = 0; i < 80000; ++i)
        xml += " a" + std::to_string (i) + "=\"0\"";

    xml += " hold=\"1\" LRMS=\"0.5\"/>";

    const auto chunk = chunkOfText (xml);
    plugin->setChunk (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (plugin->getParameter (GetParam().holdIndex), 1.0f);

    if (GetParam().lrmsIndex >= 0)
    {
        EXPECT_EQ (plugin->getParameter (GetParam().lrmsIndex), 0.5f);
    }
}

namespace
{
    /** The bytes of address space this process has mapped. */
    rlim_t addressSpaceInUse()
    {
        const auto statm = juce::File ("/proc/self/statm").loadFileAsString();
        return (rlim_t) statm.getLargeIntValue() * (rlim_t) sysconf (_SC_PAGESIZE);
    }
}

TEST_P (Library, CarelessHostCallsPassTheAudioOrDoNothing)
{
    // Each host below made the framework's wrapper write out of bounds or through a null
    // pointer. Long calls overflowed its spare buffers by far (16 MB beyond 128 bytes).
    constexpr int longCall = 1 << 22;
    const auto input = noise (2, longCall, 4);

    struct Case
    {
        const char* what;
        VstIntPtr blockSize;
        bool suspendFirst;
        enum Outputs { separate, shared, secondNull } outputs;
        int numFrames;
        int numInputs = 2;
    };

    const Case cases[] =
    {
        { "processing after suspend",                64, true,  Case::separate,   64 },
        { "processing after suspend, one input",     64, true,  Case::separate,   64, 1 },
        { "one buffer for both outputs, long call",  16, false, Case::shared,     longCall },
        { "no second output, long call",             16, false, Case::secondNull, longCall },
        { "block size 0, no second output",           0, false, Case::secondNull, longCall },
        { "block size -1, no second output",         -1, false, Case::secondNull, 64 },
        { "block size 2^31-1, no second output", 0x7fffffff, false, Case::secondNull, 64 },
        { "block size 2^40, long call",  (VstIntPtr) 1 << 40, false, Case::shared,     longCall },
    };

    // The wrapper asked for 16 GB of spare buffer for a block size of 2^31-1, which a machine
    // with less memory refuses: so does this test.
    struct rlimit previousLimit {};
    getrlimit (RLIMIT_AS, &previousLimit);
    struct rlimit limit = previousLimit;
    limit.rlim_cur = std::min<rlim_t> (previousLimit.rlim_cur, addressSpaceInUse() + ((rlim_t) 3 << 30));
    ASSERT_EQ (setrlimit (RLIMIT_AS, &limit), 0);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        auto p = Plugin::load (juce::File (GetParam().library), error);
        ASSERT_NE (p, nullptr) << error;
        ASSERT_TRUE (p->setSpeakerArrangement (c.numInputs, 2));
        p->start (48000.0, (int) c.blockSize);

        if (c.suspendFirst)
        {
            std::vector<std::vector<float>> ignored;
            p->process (noise (2, 64, 5), ignored, 64);
            p->suspend();
        }

        std::vector<float> out0 ((size_t) c.numFrames, 7.0f), out1 ((size_t) c.numFrames, 7.0f);
        // A host with one input hands over one channel: the second pointer is never read.
        float* ins[] = { const_cast<float*> (input[0].data()), c.numInputs == 2 ? const_cast<float*> (input[1].data()) : nullptr };
        float* outs[] = { out0.data(), c.outputs == Case::shared ? out0.data() : (c.outputs == Case::secondNull ? nullptr : out1.data()) };
        p->processBlock (ins, outs, c.numFrames);

        const std::vector<float> in0 (input[0].begin(), input[0].begin() + c.numFrames);
        const std::vector<float> in1 (input[c.numInputs == 2 ? 1 : 0].begin(), input[c.numInputs == 2 ? 1 : 0].begin() + c.numFrames);

        // The second output is written last: a shared buffer ends with the second channel.
        EXPECT_TRUE (out0 == (c.outputs == Case::shared ? in1 : in0));

        if (c.outputs == Case::separate)
        {
            EXPECT_TRUE (out1 == in1);
        }
    }

    setrlimit (RLIMIT_AS, &previousLimit);
}

TEST_P (Library, CarelessHostClosesWithTheEditorOpen)
{
    // Some hosts close an instance whose editor window is open without closing the editor first.
    // The framework's close deleted the editor's window while the repaint timer of that window
    // still ran (under AddressSanitizer: use of freed memory in most runs of 20 closes).
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display: run under xvfb-run";

    const auto input = noise (2, 480, 7);
    std::vector<std::vector<float>> output;

    const auto openAndMeter = [&] (Plugin& p, host::EditorWindow& window)
    {
        // The plug-in's window inside the host's: the editor has opened.
        EXPECT_NE (window.editorPosition(), juce::Point<int> (-1, -1));
        window.idleFor (100, [&] { p.process (input, output, 480); });
        EXPECT_EQ (output, input);
    };

    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        juce::String error;
        auto p = Plugin::load (juce::File (GetParam().library), error);
        ASSERT_NE (p, nullptr) << error;
        p->start (48000.0, 480);
        auto window = std::make_unique<host::EditorWindow> (*p, error);
        ASSERT_TRUE (window->isOpen()) << error;
        openAndMeter (*p, *window);

        window->pluginClosed();
        p.reset();              // effClose, the editor still open
        window.reset();         // then the host's window goes
    }

    // The host goes on: a new instance opens its editor, meters, and closes as a careful host does.
    juce::String error;
    auto p = Plugin::load (juce::File (GetParam().library), error);
    ASSERT_NE (p, nullptr) << error;
    p->start (48000.0, 480);
    host::EditorWindow window (*p, error);
    ASSERT_TRUE (window.isOpen()) << error;
    openAndMeter (*p, window);
}

TEST_P (Library, NullBuffersAndFrameCountsBelowOneAreNothingToDo)
{
    plugin->start (48000.0, 64);
    const auto input = noise (2, 64, 6);
    float* ins[] = { const_cast<float*> (input[0].data()), const_cast<float*> (input[1].data()) };
    std::vector<float> out0 (64, 7.0f), out1 (64, 7.0f);
    float* outs[] = { out0.data(), out1.data() };
    float* noInput[] = { nullptr, nullptr };

    struct Case { float** inputs; float** outputs; int numFrames; };

    for (auto c : { Case { nullptr, outs, 64 }, Case { ins, nullptr, 64 }, Case { noInput, outs, 64 },
                    Case { ins, outs, 0 }, Case { ins, outs, -1 }, Case { ins, outs, std::numeric_limits<int>::min() } })
    {
        plugin->processBlock (c.inputs, c.outputs, c.numFrames);
        EXPECT_EQ (out0, std::vector<float> (64, 7.0f)) << c.numFrames;
        EXPECT_EQ (out1, std::vector<float> (64, 7.0f)) << c.numFrames;
    }

    // A careful host still gets its audio through.
    plugin->processBlock (ins, outs, 64);
    EXPECT_EQ (out0, input[0]);
    EXPECT_EQ (out1, input[1]);
}

TEST_P (Library, ImpossibleChannelCountsAreRefusedAtOnce)
{
    // 2 147 483 647 channels of a user-defined arrangement took 12 s and 717 MB to refuse.
    struct rusage before {}, after {};
    getrusage (RUSAGE_SELF, &before);

    for (auto channels : { std::numeric_limits<VstInt32>::max(), 3, 0, -1 })
    {
        VstSpeakerArrangement absurd {}, stereo {};
        absurd.type = kSpeakerArrUserDefined;
        absurd.numChannels = channels;
        stereo.type = kSpeakerArrStereo;
        stereo.numChannels = 2;

        EXPECT_EQ (plugin->dispatch (effSetSpeakerArrangement, 0, (VstIntPtr) &absurd, &stereo), 0) << channels;
        EXPECT_EQ (plugin->dispatch (effSetSpeakerArrangement, 0, (VstIntPtr) &stereo, &absurd), 0) << channels;
    }

    getrusage (RUSAGE_SELF, &after);
    EXPECT_LT (after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KB more memory at the peak";

    // What the plug-ins can have is still taken.
    EXPECT_TRUE (plugin->setSpeakerArrangement (1, 2));
    EXPECT_TRUE (plugin->setSpeakerArrangement (2, 2));
}
