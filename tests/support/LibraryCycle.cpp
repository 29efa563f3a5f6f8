// A host's whole use of a plug-in library, at its shortest: loads the library, creates two
// instances through its VSTPluginMain, closes both and unloads the library. Under LeakSanitizer
// whatever the library kept of its instances is reported as lost when this program exits.
//   library_cycle LIBRARY.so [SECONDS]
// With SECONDS, the second instance closes that long after the first, and the time each close
// took is printed in milliseconds, one a line (a stereo meter saves its settings when it closes).
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
    VstIntPtr VSTCALLBACK host (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    using Entry = AEffect* (*) (audioMasterCallback);
}

int main (int argc, char* argv[])
{
    if (argc < 2)
        return 2;

    auto* handle = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }

    auto entry = reinterpret_cast<Entry> (dlsym (handle, "VSTPluginMain"));
    AEffect* effects[2] = { entry != nullptr ? entry (host) : nullptr, entry != nullptr ? entry (host) : nullptr };

    if (effects[0] == nullptr || effects[1] == nullptr)
        return 1;

    for (auto* effect : effects)
    {
        if (argc > 2 && effect == effects[1])
            std::this_thread::sleep_for (std::chrono::duration<double> (std::atof (argv[2])));

        const auto start = std::chrono::steady_clock::now();
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);

        if (argc > 2)
            std::printf ("%.1f\n", std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    return dlclose (handle) == 0 ? 0 : 1;
}
