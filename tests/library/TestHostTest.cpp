// The command-line test host (tarnhost) run as a user runs it, and its option parser called directly.
#include <generated/BuiltPlugins.h>
#include <tools/host/HostOptions.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

namespace
{
    struct Run { juce::String output; juce::uint32 exitCode; };

    // Runs the host binary with the given arguments after its path and returns all it printed and
    // its exit code. When the process cannot start, the result is the text "cannot start tarnhost"
    // with exit code 255, which no test expects, so the failing check shows that text.
    Run tarnhost (const juce::StringArray& arguments)
    {
        juce::ChildProcess host;
        // The arguments are copied so the host's path can go first without changing the caller's
        // array.
        auto command = arguments;
        command.insert (0, TARN_HOST);

        if (! host.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { "cannot start tarnhost", 255 };

        // readAllProcessOutput reads until the pipes close, so the output is complete. The wait of
        // up to 20 seconds then lets the process end, so getExitCode reports its own code.
        const auto output = host.readAllProcessOutput();
        host.waitForProcessToFinish (20000);
        return { output, host.getExitCode() };
    }

    /** The samples of a WAV file the host wrote; no channels when it cannot be read. */
    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The true argument hands the input stream to the reader, and the unique_ptr frees both
        // together. A missing file or data that is not WAV gives a null reader.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        // The buffer gets one channel per file channel and one sample per frame, so its sizes are
        // the file's own.
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }
}

TEST (TestHost, ChunkOutOfEveryPluginWritesItsChunk)
{
    // Each built plug-in is checked in turn; a failed ASSERT inside ends the whole test, not just
    // the check for that plug-in.
    for (auto& plugin : tarn::test::builtPlugins)
    {
        // The temporary file is only named here, not created, so its existence afterwards shows
        // the host wrote it. It is deleted when it goes out of scope.
        const juce::TemporaryFile file;
        const auto run = tarnhost ({ plugin.library, "--chunk-out", file.getFile().getFullPathName() });
        EXPECT_EQ (run.exitCode, 0u) << plugin.name << ": " << run.output;

        juce::MemoryBlock chunk;
        ASSERT_TRUE (file.getFile().loadFileAsData (chunk)) << plugin.name;
        // The chunk must be longer than nine bytes, which also makes sure the four bytes read as
        // its leading tag below exist.
        ASSERT_GT (chunk.getSize(), 9u) << plugin.name;
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk.getData()), 0x21324356u) << plugin.name;
        // The host's report must name the exact byte count found in the file, tying the printed
        // size to the written one.
        EXPECT_TRUE (run.output.contains ("state chunk: " + juce::String (chunk.getSize()) + " bytes: <")) << run.output;
    }
}

TEST (TestHost, ChunkOutOfAPluginWithoutAChunkSaysSo)
{
    const juce::TemporaryFile file;
    const auto run = tarnhost ({ TARN_PLUGIN_WITHOUT_CHUNK, "--chunk-out", file.getFile().getFullPathName() });

    // In these tests exit code 2 goes with options refused before loading, and 1 with a failure
    // once the options were accepted.
    EXPECT_EQ (run.exitCode, 1u) << run.output;
    EXPECT_TRUE (run.output.contains ("the plug-in has no state chunk")) << run.output;
    // The host must leave no chunk file behind when there is nothing to write.
    EXPECT_FALSE (file.getFile().exists());
}

//==============================================================================
TEST (TestHost, RefusesEveryOptionItCannotUseNamingIt)
{
    // Each case pairs a command line with text the refusal must contain. Some messages are given
    // in full and some only as a prefix naming the option and value.
    struct Case { const char* options; const char* message; };

    const Case cases[] {
        { "--signal sin:440:-6:1",          "--signal sin:440:-6:1: unknown signal kind \"sin\"" },
        { "--signal sine:440:-6:1:9",       "--signal sine:440:-6:1:9: sine takes at most 3 values" },
        { "--signal sine:x:-6:1",           "--signal sine:x:-6:1: \"x\" is no positive frequency (Hz)" },
        { "--signal sine:440:loud:1",       "\"loud\" is no level (dBFS)" },
        { "--signal sine:440:-6:0",         "--signal sine:440:-6:0: \"0\" is no positive length (seconds)" },
        { "--signal sine:-440",             "\"-440\" is no positive frequency" },
        { "--signal noise:-20:2s",          "--signal noise:-20:2s: \"2s\" is no positive length" },
        { "--signal silence:inf",           "\"inf\" is no positive length" },
        { "--signal sine::-6:1",            "\"\" is no positive frequency" },
        { "--rate 0",                       "--rate 0: the sample rate must be a number of Hz above 0" },
        { "--rate -48000",                  "--rate -48000: the sample rate" },
        { "--rate 48k",                     "--rate 48k: the sample rate" },
        { "--rate nan",                     "--rate nan: the sample rate" },
        { "--rate 1e999",                   "--rate 1e999: the sample rate" },
        { "--block 0",                      "--block 0: the block size must be a whole number of samples from 1" },
        { "--block -512",                   "--block -512: the block size" },
        { "--block 51.2",                   "--block 51.2: the block size" },
        { "--block 99999999999",            "--block 99999999999: the block size" },
        { "--inputs 3 --outputs 2",         "--inputs 3: the channel count must be 1 or 2" },
        { "--inputs 1 --outputs 0",         "--outputs 0: the channel count must be 1 or 2" },
        { "--inputs one --outputs 1",       "--inputs one: the channel count" },
        { "--inputs 1",                     "--inputs needs --outputs too" },
        { "--outputs 2",                    "--outputs needs --inputs too" },
        { "--seconds 0 --snapshot x.png",   "--seconds 0: the metering time must be a number of seconds above 0" },
        { "--seconds 2",                    "--seconds needs --snapshot" },
        { "--snapshot-back b.png",          "--snapshot-back needs --snapshot" },
        { "--set 1",                        "--set 1: expected INDEX=VALUE" },
        { "--set x=0.5",                    "--set x=0.5: the parameter index must be a whole number from 0" },
        { "--set -1=0.5",                   "--set -1=0.5: the parameter index" },
        { "--set 0=1.5",                    "--set 0=1.5: the parameter value must be a number from 0 to 1" },
        { "--set 0=half",                   "--set 0=half: the parameter value" },
        { "--rate",                         "--rate needs a value" },
        { "--signal --info",                "--signal needs a value" },
        { "--chunk-out",                    "--chunk-out needs a value" },
        { "--snapshot",                     "--snapshot needs a value" },
        { "--sample-rate 48000",            "unknown option --sample-rate" },
        { "--info extra",                   "unknown option extra" },
        { "--signal sine --in a.wav",       "--signal and --in: give one signal" },
        { "--in a.wav --rate 44100",        "--rate and --in" },
        { "--in a.wav --snapshot a.png",    "--in and --snapshot" },
        { "--out out.wav",                  "--out needs --signal or --in" },
        { "--signal sine --snapshot a.png --out out.wav", "--out needs --signal or --in, without --snapshot" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options);
        // Splitting on single spaces works because no value in the cases holds a space;
        // "sine::-6:1" stays one token with its empty field.
        auto arguments = juce::StringArray::fromTokens (c.options, " ", {});
        // The library path goes first, where the parser expects it; every case uses the same
        // library.
        arguments.insert (0, TARN_VU_LIBRARY);

        tarn::host::Options options;
        // parseOptions returns an error message, empty for good options (as checked further down).
        // It is called a second time only to print that message when the check fails.
        EXPECT_TRUE (tarn::host::parseOptions (arguments, options).contains (c.message))
            << tarn::host::parseOptions (arguments, options);

        // The host itself stops before loading the plug-in, with the message and a non-zero exit.
        const auto run = tarnhost (arguments);
        // Exit code 2 and no "loaded " line show the refusal came before the library was opened.
        EXPECT_EQ (run.exitCode, 2u) << run.output;
        // Only the first line is checked, so the message must be the host's first output, prefixed
        // by "tarnhost: ".
        const auto firstLine = run.output.upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (firstLine.startsWith ("tarnhost: ") && firstLine.contains (c.message)) << run.output;
        EXPECT_FALSE (run.output.contains ("loaded ")) << run.output;
    }
}

TEST (TestHost, NoLibraryOrAnUnreadableFileEndsTheRun)
{
    struct Case { juce::StringArray arguments; juce::String message; juce::uint32 exitCode; };

    // This path in the temporary folder is expected not to exist. It serves as a missing library,
    // a missing chunk and a missing input, and with "/out.wav" appended as a folder that cannot
    // hold the output.
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tarnhost-no-such-file").getFullPathName();
    // The first case has no library at all and is refused with exit code 2, like a bad option. The
    // others get past the options and fail with 1. For example, 0.00001 s at 48000 Hz is 0.48 of a
    // sample, too short to generate.
    const Case cases[] {
        { { "--info" },                                              "no plug-in library given", 2 },
        { { missing },                                               missing, 1 },
        { { TARN_VU_LIBRARY, "--chunk-in", missing },                "--chunk-in " + missing + ": cannot read the file", 1 },
        { { TARN_VU_LIBRARY, "--in", missing },                      "--in " + missing + ": cannot read the file as audio", 1 },
        { { TARN_VU_LIBRARY, "--signal", "sine:1000:-12:0.00001" },  "--signal: shorter than one sample at 48000 Hz", 1 },
        { { TARN_VU_LIBRARY, "--signal", "sine", "--out", missing + "/out.wav" }, "--out " + missing + "/out.wav: cannot write the file", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = tarnhost (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
}

TEST (TestHost, AParameterIndexThePlugInLacksIsRefusedAsAnOption)
{
    for (auto& plugin : tarn::test::builtPlugins)
    {
        SCOPED_TRACE (plugin.name);
        const auto info = tarnhost ({ plugin.library, "--info" });
        // The count is read from the --info text after "parameters:". getIntValue takes the
        // leading whole number, so "parameters: 12 ..." gives 12.
        const auto count = info.output.fromFirstOccurrenceOf ("parameters:", false, false).trim().getIntValue();
        ASSERT_GT (count, 0) << info.output;
        // With count parameters the valid indexes run from 0 to count - 1, for example 0..11 for
        // 12.
        const auto last = juce::String (count - 1);

        // One past the last index: exit code 2, naming the option, before any audio runs.
        const juce::TemporaryFile file ("wav");
        // The index equals the count, one past the last. The option is refused, but the check
        // comes only after loading, so the test requires that "processed" and the out file are
        // absent, not "loaded".
        const auto past = tarnhost ({ plugin.library, "--set", juce::String (count) + "=0.5", "--signal", "sine",
                                      "--out", file.getFile().getFullPathName() });
        EXPECT_EQ (past.exitCode, 2u) << past.output;
        EXPECT_TRUE (past.output.contains ("tarnhost: --set " + juce::String (count) + "=0.5: the plug-in has " + juce::String (count)
                                           + " parameter")) << past.output;
        EXPECT_FALSE (past.output.contains ("processed")) << past.output;
        EXPECT_FALSE (file.getFile().exists());

        // The last index is set.
        const auto set = tarnhost ({ plugin.library, "--set", last + "=0.5", "--info" });
        EXPECT_EQ (set.exitCode, 0u) << set.output;
        // --info lists each parameter as "  [INDEX] name ...". The value is searched only from the
        // last index's entry on, so a 0.5 on an earlier parameter cannot pass the check.
        EXPECT_TRUE (set.output.contains ("  [" + last + "] name ")) << set.output;
        EXPECT_TRUE (set.output.fromFirstOccurrenceOf ("  [" + last + "] name ", false, false).contains (" value 0.5 text ")) << set.output;
    }
}

TEST (TestHost, GoodOptionsAreReadAsGiven)
{
    tarn::host::Options o;
    // One valid option of each kind the parser stores, so each value can be checked in its field.
    const auto error = tarn::host::parseOptions ({ "p.so", "--set", "1=0.25", "--signal", "noise:-20", "--rate", "44100",
                                                   "--block", "64", "--inputs", "1", "--outputs", "2", "--out", "o.wav" }, o);
    ASSERT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (o.library, "p.so");
    ASSERT_EQ (o.sets.size(), 1u);
    EXPECT_EQ (o.sets[0].first, 1);
    // 0.25 is exactly representable as a float, so the exact comparison holds.
    EXPECT_EQ (o.sets[0].second, 0.25f);
    EXPECT_EQ (o.signal.kind, tarn::host::Signal::Kind::noise);
    EXPECT_EQ (o.signal.dbfs, -20.0);
    EXPECT_EQ (o.signal.seconds, 2.0);          // left out: the default
    EXPECT_EQ (o.rate, 44100.0);
    EXPECT_EQ (o.block, 64);
    EXPECT_EQ (o.inputs, 1);
    EXPECT_EQ (o.outputs, 2);
    // With --signal and --out the options ask for processed audio, not for a description.
    EXPECT_TRUE (o.processesAudio());
    EXPECT_FALSE (o.describes());

    // The sine's level reaches the samples: -6 dBFS peaks at 10^(-6/20).
    tarn::host::Signal sine;
    ASSERT_TRUE (tarn::host::parseSignal ("sine:1000:-6:0.01", sine).isEmpty());
    // 0.01 s at 48000 Hz gives 480 samples per channel, on 2 channels holding the same sine.
    const auto samples = tarn::host::generate (sine, 48000.0, 2);
    ASSERT_EQ (samples.size(), 2u);
    ASSERT_EQ (samples[0].size(), 480u);
    EXPECT_EQ (samples[0], samples[1]);
    // At 1000 Hz and 48000 Hz a period is 48 samples, so sample 12 is a quarter period, where sin
    // is 1. The sample then equals the gain, about 0.501.
    EXPECT_FLOAT_EQ (samples[0][12], (float) std::pow (10.0, -6.0 / 20.0));
}

TEST (TestHost, EveryArrangementOfAPlugInThatPassesItsAudioPassesBitExact)
{
    // compared is the channel count the host's report names; with one input only one channel is
    // compared, even with two outputs.
    struct Arrangement { const char* inputs; const char* outputs; const char* compared; };

    for (auto& plugin : tarn::test::builtPlugins)
        for (auto a : { Arrangement { "1", "1", "1 channel" }, Arrangement { "1", "2", "1 channel" }, Arrangement { "2", "2", "2 channels" } })
        {
            SCOPED_TRACE (juce::String (plugin.name) + " " + a.inputs + " in / " + a.outputs + " out");
            // At 48000 Hz, 0.2 s in blocks of 100 samples makes 96 blocks.
            const auto run = tarnhost ({ plugin.library, "--inputs", a.inputs, "--outputs", a.outputs,
                                         "--signal", "noise:-6:0.2", "--block", "100" });
            EXPECT_EQ (run.exitCode, 0u) << run.output;
            // "accepted" shows the plug-in took the arrangement asked for.
            EXPECT_TRUE (run.output.contains ("accepted")) << run.output;
            EXPECT_TRUE (run.output.contains ("audio passed bit-exact (" + juce::String (a.compared) + " compared)")) << run.output;
        }
}

TEST (TestHost, NoiseIsEachChannelsOwnAtTheAskedLevel)
{
    // The plug-ins pass their audio unchanged, so the out file holds the generated noise.
    const double gain = std::pow (10.0, -20.0 / 20.0);

    for (auto& plugin : tarn::test::builtPlugins)
    {
        SCOPED_TRACE (plugin.name);
        const juce::TemporaryFile file ("wav");
        // With no --inputs or --outputs, the out file is expected to be stereo. 0.5 s at 48000 Hz
        // is the 24000 samples checked below.
        const auto run = tarnhost ({ plugin.library, "--signal", "noise:-20:0.5", "--out", file.getFile().getFullPathName() });
        ASSERT_EQ (run.exitCode, 0u) << run.output;

        const auto out = readWav (file.getFile());
        ASSERT_EQ (out.getNumChannels(), 2);
        ASSERT_EQ (out.getNumSamples(), 24000);

        // Uniform noise of peak g: its peak comes close to g, its RMS is g / sqrt 3.
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LE (out.getMagnitude (ch, 0, out.getNumSamples()), (float) gain) << "channel " << ch;
            // Over 24000 uniform samples the peak is expected to come above 99% of the gain.
            EXPECT_GT (out.getMagnitude (ch, 0, out.getNumSamples()), (float) (gain * 0.99)) << "channel " << ch;
            // For gain 0.1 the RMS is about 0.0577, within 2% of the gain (0.002).
            EXPECT_NEAR (out.getRMSLevel (ch, 0, out.getNumSamples()), gain / std::sqrt (3.0), gain * 0.02) << "channel " << ch;
        }

        // Unrelated channels: their correlation is near 0 (1 for a copy, whose side L - R is
        // silent), so the side is as loud as the mid.
        double lr = 0.0, ll = 0.0, rr = 0.0;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double l = out.getSample (0, i), r = out.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }

        // The normalised correlation sum(l·r) / sqrt(sum(l²)·sum(r²)) is 1 for identical channels
        // and near 0 for independent noise. 0.05 leaves room for chance over 24000 samples.
        EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.05);
    }
}

TEST (TestHost, TheOutFileHasTheOutputsThePlugInHas)
{
    // Every plug-in offers 1 in / 1 out, 1 in / 2 out and 2 in / 2 out; it refuses 2 in / 1 out
    // and keeps its own two inputs and outputs.
    struct Arrangement { const char* inputs; const char* outputs; const char* answer; int written; const char* compared; };

    for (auto& plugin : tarn::test::builtPlugins)
        for (auto a : { Arrangement { "1", "1", "accepted", 1, "1 channel" },
                        Arrangement { "1", "2", "accepted", 2, "1 channel" },
                        Arrangement { "2", "2", "accepted", 2, "2 channels" },
                        Arrangement { "2", "1", "refused",  2, "2 channels" } })
        {
            SCOPED_TRACE (juce::String (plugin.name) + " " + a.inputs + " in / " + a.outputs + " out");
            const juce::TemporaryFile file ("wav");
            const auto run = tarnhost ({ plugin.library, "--inputs", a.inputs, "--outputs", a.outputs,
                                         "--signal", "noise:-6:0.1", "--out", file.getFile().getFullPathName() });
            ASSERT_EQ (run.exitCode, 0u) << run.output;
            EXPECT_TRUE (run.output.contains (juce::String ("out: ") + a.answer)) << run.output;
            EXPECT_TRUE (run.output.contains ("audio passed bit-exact (" + juce::String (a.compared) + " compared)")) << run.output;

            const auto out = readWav (file.getFile());
            ASSERT_EQ (out.getNumChannels(), a.written);
            // 0.1 s at 48000 Hz is 4800 samples.
            ASSERT_EQ (out.getNumSamples(), 4800);

            for (int ch = 0; ch < a.written; ++ch)
                EXPECT_GT (out.getMagnitude (ch, 0, out.getNumSamples()), 0.4f) << "channel " << ch << " is silent";
        }
}
