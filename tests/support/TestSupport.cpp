#include "TestSupport.h"

#include <cstdlib>

namespace tarn::test
{

ScopedStoreFolder::ScopedStoreFolder()
{
    if (auto* p = std::getenv ("XDG_CONFIG_HOME"))
    {
        previous = p;
        hadPrevious = true;
    }

    dir = juce::File::createTempFile ("tarn-store");
    dir.createDirectory();
    setenv ("XDG_CONFIG_HOME", dir.getFullPathName().toRawUTF8(), 1);
}

ScopedStoreFolder::~ScopedStoreFolder()
{
    if (hadPrevious)
        setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    else
        unsetenv ("XDG_CONFIG_HOME");

    dir.deleteRecursively();
}

std::string hexBytes (const void* data, size_t size)
{
    std::string s;
    auto* b = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < size; ++i)
    {
        char text[4];
        snprintf (text, sizeof (text), "%02x ", b[i]);
        s += text;
    }

    return s;
}

} // namespace tarn::test
