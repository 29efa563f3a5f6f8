// Loads two plug-in libraries into this one process, the first with RTLD_GLOBAL (as some hosts
// do) and the second with the flags given, creates an effect from each through its own
// VSTPluginMain, and prints what each effect says it is: one line per library,
// "NAME|UNIQUEID" (the unique ID in hexadecimal).
//   library_pair FIRST.so SECOND.so local|global
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>
#include <cstdio>
#include <cstring>

namespace
{
    VstIntPtr VSTCALLBACK host (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    using Entry = AEffect* (*) (audioMasterCallback);

    AEffect* open (const char* library, int flags)
    {
        auto* handle = dlopen (library, RTLD_NOW | flags);

        if (handle == nullptr)
        {
            std::fprintf (stderr, "cannot load %s: %s\n", library, dlerror());
            return nullptr;
        }

        auto entry = reinterpret_cast<Entry> (dlsym (handle, "VSTPluginMain"));
        return entry != nullptr ? entry (host) : nullptr;
    }
}

int main (int argc, char* argv[])
{
    if (argc < 4)
        return 2;

    AEffect* effects[2] = { open (argv[1], RTLD_GLOBAL),
                            open (argv[2], std::strcmp (argv[3], "global") == 0 ? RTLD_GLOBAL : RTLD_LOCAL) };

    for (auto* effect : effects)
    {
        if (effect == nullptr)
            return 1;

        char name[256] = {};
        effect->dispatcher (effect, effGetEffectName, 0, 0, name, 0.0f);
        std::printf ("%s|%08X\n", name, (unsigned) effect->uniqueID);
    }

    for (auto* effect : effects)
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);

    return 0;
}
