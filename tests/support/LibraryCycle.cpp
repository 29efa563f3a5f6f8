// A host's whole use of a plug-in library, at its shortest: loads the library, creates two
// instances through its VSTPluginMain, closes both and unloads the library. Under LeakSanitizer
// whatever the library kept of its instances is reported as lost when this program exits.
//   library_cycle LIBRARY.so
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>
#include <cstdio>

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

    for (auto* effect : effects)
    {
        if (effect == nullptr)
            return 1;

        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    }

    return dlclose (handle) == 0 ? 0 : 1;
}
