// The command-line test host (tarnhost) run as a user runs it.
#include <generated/BuiltPlugins.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
    struct Run { juce::String output; juce::uint32 exitCode; };

    Run tarnhost (const juce::StringArray& arguments)
    {
        juce::ChildProcess host;
        auto command = arguments;
        command.insert (0, TARN_HOST);

        if (! host.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { "cannot start tarnhost", 255 };

        const auto output = host.readAllProcessOutput();
        host.waitForProcessToFinish (20000);
        return { output, host.getExitCode() };
    }
}

TEST (TestHost, ChunkOutOfEveryPluginWritesItsChunk)
{
    for (auto& plugin : tarn::test::builtPlugins)
    {
        const juce::TemporaryFile file;
        const auto run = tarnhost ({ plugin.library, "--chunk-out", file.getFile().getFullPathName() });
        EXPECT_EQ (run.exitCode, 0u) << plugin.name << ": " << run.output;

        juce::MemoryBlock chunk;
        ASSERT_TRUE (file.getFile().loadFileAsData (chunk)) << plugin.name;
        ASSERT_GT (chunk.getSize(), 9u) << plugin.name;
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk.getData()), 0x21324356u) << plugin.name;
        EXPECT_TRUE (run.output.contains ("state chunk: " + juce::String (chunk.getSize()) + " bytes: <")) << run.output;
    }
}

TEST (TestHost, ChunkOutOfAPluginWithoutAChunkSaysSo)
{
    const juce::TemporaryFile file;
    const auto run = tarnhost ({ TARN_PLUGIN_WITHOUT_CHUNK, "--chunk-out", file.getFile().getFullPathName() });

    EXPECT_EQ (run.exitCode, 1u) << run.output;
    EXPECT_TRUE (run.output.contains ("the plug-in has no state chunk")) << run.output;
    EXPECT_FALSE (file.getFile().exists());
}
