/*
 * Test fixtures and helpers that redirect per-user state for the lifetime of an object and build
 * deterministic inputs and bit-exact checks. ScopedStoreFolder and FakeOpener each change an
 * environment variable in their constructor and restore it in their destructor, so they must be
 * destroyed in the reverse order of creation when nested. HeldStoreLock takes the store's lock
 * through its own descriptor. variedSignal, hexBytes and expectSameFilter help tests compare
 * processors bit for bit.
 */
#include "TestSupport.h"

#include <platform/settings/SettingsStore.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarn::test
{

ScopedStoreFolder::ScopedStoreFolder()
{
    // The earlier value is remembered so the destructor can restore it; when it was unset, the
    // destructor unsets it instead.
    if (auto* p = std::getenv ("XDG_CONFIG_HOME"))
    {
        previous = p;
        hadPrevious = true;
    }

    // createTempFile only names a unique path, so the folder is created explicitly before it is
    // exported.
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

HeldStoreLock::HeldStoreLock() : HeldStoreLock (platform::SettingsStore::getLockFile()) {}

HeldStoreLock::HeldStoreLock (const juce::File& lockFile)
{
    lockFile.getParentDirectory().createDirectory();
    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    // The lock is tried without blocking; if someone else already holds it, the descriptor is
    // closed so isHeld() reports false instead of the test hanging.
    if (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) != 0)
        release();
}

void HeldStoreLock::release()
{
    if (fd >= 0)
        ::close (fd);

    fd = -1;
}

FakeOpener::FakeOpener (double staysOpenSeconds)
{
    dir = juce::File::createTempFile ("tarn-opener");
    dir.createDirectory();
    record = dir.getChildFile ("record.txt");

    const auto opener = dir.getChildFile ("xdg-open");
    // The script sleeps first and then appends each argument on its own line, so a test can see
    // both how long the opener stays open and what it was given.
    opener.replaceWithText ("#!/bin/sh\nsleep " + juce::String (staysOpenSeconds)
                            + "\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.getFullPathName() + "'; done\n",
                            false, false, "\n");
    opener.setExecutePermission (true);

    previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // Prepending the folder makes this script the first xdg-open found by child processes.
    setenv ("PATH", (dir.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
}

FakeOpener::~FakeOpener()
{
    setenv ("PATH", previousPath.toRawUTF8(), 1);
    dir.deleteRecursively();
}

juce::StringArray FakeOpener::arguments() const
{
    // Polls every 10 ms, 500 times, which gives the 5 s limit.
    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    // The extra pause lets the script finish appending its remaining lines once the file appears;
    // trimEnd drops the final newline so no empty last argument is returned.
    juce::Thread::sleep (50);
    return juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
}

std::string hexBytes (const void* data, size_t size)
{
    std::string s;
    auto* b = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < size; ++i)
    {
        // Three characters ("ab ") plus the terminator.
        char text[4];
        snprintf (text, sizeof (text), "%02x ", b[i]);
        s += text;
    }

    return s;
}

    /** A long, varied stereo signal: tones, noise, bursts, silence, DC, hot passages. */
Signal variedSignal (double rate, double seconds, int seed)
{
    const auto n = (size_t) (rate * seconds);
    Signal s (2, std::vector<float> (n));
    juce::Random random (seed);
    const double pi = juce::MathConstants<double>::pi;

    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        // Sections last a quarter second and cycle through seven kinds, e.g. t = 1.3 s gives (int)
        // 5.2 % 7 = 5, identical full-scale channels.
        const int section = (int) (t * 4.0) % 7;
        double l = 0, r = 0;

        switch (section)
        {
            case 0: l = 0.5 * std::sin (2 * pi * 1000 * t); r = 0.25 * std::sin (2 * pi * 440 * t); break;
            case 1: l = (random.nextDouble() * 2 - 1) * 0.8; r = (random.nextDouble() * 2 - 1) * 0.1; break;
            // Gated on and off every 480 samples; the 1.2 amplitude drives the burst past full
            // scale.
            case 2: l = ((i / 480) % 2 == 0 ? 1.2 : 0.0) * std::sin (2 * pi * 3000 * t); r = -l; break;
            case 3: break;                                                          // silence
            case 4: l = 0.7; r = -0.3; break;                                       // DC
            case 5: l = 1.0 * std::sin (2 * pi * 60 * t); r = l; break;            // identical channels, full scale
            default: l = std::copysign (1.0, std::sin (2 * pi * 200 * t)); r = 0.5 * std::sin (2 * pi * 10000 * t); break;
        }

        s[0][i] = (float) l;
        s[1][i] = (float) r;
    }

    return s;
}


void expectSameFilter (const MeterFilter& a, const MeterFilter& b, const char* name)
{
    const double fa[] = { a.sampleRate, a.frequency, a.q, a.gainDb, a.offset, a.a0, a.a1, a.a2, a.b0, a.b1, a.b2,
                          a.x0, a.x1, a.x2, a.y0, a.y1, a.y2 };
    const double fb[] = { b.sampleRate, b.frequency, b.q, b.gainDb, b.offset, b.a0, b.a1, b.a2, b.b0, b.b1, b.b2,
                          b.x0, b.x1, b.x2, b.y0, b.y1, b.y2 };

    // The field index in the message is the position in the arrays above; ASSERT stops at the
    // first mismatch.
    for (size_t i = 0; i < std::size (fa); ++i)
        ASSERT_TRUE (sameBits (fa[i], fb[i])) << name << " field " << i;
    ASSERT_EQ (a.type, b.type);
}

} // namespace tarn::test
