#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <shared/measurement/MeterFilter.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tarn::test
{

/** Points the settings store ($XDG_CONFIG_HOME) at a fresh temporary folder for the lifetime of
    the object, and removes it afterwards. */
class ScopedStoreFolder
{
public:
    ScopedStoreFolder();
    ~ScopedStoreFolder();

    juce::File folder() const                 { return dir; }
    juce::File storeFile() const              { return dir.getChildFile ("Tarn-well").getChildFile ("registry.xml"); }

private:
    juce::File dir;
    juce::String previous;
    bool hadPrevious = false;
};

/** A settings store lock file held through a descriptor of our own, as another program holds
    it (flock locks belong to the open file, not to the process): by default the store's own. */
class HeldStoreLock
{
public:
    HeldStoreLock();
    explicit HeldStoreLock (const juce::File& lockFile);
    ~HeldStoreLock()                  { release(); }

    bool isHeld() const noexcept      { return fd >= 0; }
    void release();

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (HeldStoreLock)
};

/** A stand-in "xdg-open" first on the PATH for the lifetime of the object, which writes the
    arguments it gets, one a line, after staying open for the given time (as a viewer does). */
class FakeOpener
{
public:
    explicit FakeOpener (double staysOpenSeconds = 0);
    ~FakeOpener();

    /** The recorded arguments, once the opener has run (waits up to 5 s for it). */
    juce::StringArray arguments() const;

    juce::File dir, record;

private:
    juce::String previousPath;
};

/** Sets an environment variable for the lifetime of the object (child processes inherit it). */
struct ScopedEnvironment
{
    ScopedEnvironment (const char* n, const juce::String& value) : name (n)
    {
        if (const char* old = std::getenv (n))
            previous = old;

        ::setenv (n, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

/** Bytes as "56 43 32 21 ..." for readable failures. */
std::string hexBytes (const void* data, size_t size);

using Signal = std::vector<std::vector<float>>;

/** A long, varied stereo signal: tones, noise, bursts, silence, DC, identical channels, hot
    passages, in sections of a quarter second. */
Signal variedSignal (double rate, double seconds, int seed);

/** The same bits (so -0 differs from +0, and a NaN equals the same NaN). */
template <typename T>
::testing::AssertionResult sameBits (T a, T b)
{
    if (std::memcmp (&a, &b, sizeof (T)) == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << std::hexfloat << a << " and " << b << " differ in their bits";
}

/** Every field of two filters, bit for bit. */
void expectSameFilter (const MeterFilter& a, const MeterFilter& b, const char* name);

} // namespace tarn::test
