/*
 * Turns tarnhost's command-line arguments into Options and produces the test signals those options
 * describe. parseOptions walks the arguments in order, reads each value with readNumber or
 * readInteger, and hands --signal text to parseSignal; after the loop it rejects combinations of
 * options that don't fit together. checkParameterIndices is a separate step for when the plug-in's
 * parameter count is known, and generate builds the samples for a parsed Signal. Each parser
 * returns an error text, empty on success, and writes its output argument only on success.
 */
#include "HostOptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tarn::host
{

namespace
{
    /** The whole text as a finite number (no trailing characters, no inf or nan). */
    bool readNumber (const juce::String& text, double& value)
    {
        const auto s = text.toStdString();

        // Leading whitespace is refused because strtod and strtol would skip it silently.
        if (s.empty() || std::isspace ((unsigned char) s.front()))
            return false;

        char* end = nullptr;
        // errno is cleared first, since strtod only sets it on a range error and never clears it.
        errno = 0;
        const double v = std::strtod (s.c_str(), &end);

        // The end must reach the last character, so "12abc" fails; strtod accepts "inf" and "nan",
        // which isfinite then rejects.
        if (end != s.c_str() + s.size() || errno == ERANGE || ! std::isfinite (v))
            return false;

        value = v;
        return true;
    }

    /** The whole text as a whole number in the range of int. */
    bool readInteger (const juce::String& text, int& value)
    {
        const auto s = text.toStdString();

        if (s.empty() || std::isspace ((unsigned char) s.front()))
            return false;

        char* end = nullptr;
        errno = 0;
        const long v = std::strtol (s.c_str(), &end, 10);

        // long can be wider than int, so the int range is checked separately; with a 64-bit long,
        // 3000000000 passes strtol but fails here.
        if (end != s.c_str() + s.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
            return false;

        value = (int) v;
        return true;
    }

    juce::String quoted (const juce::String& s)      { return "\"" + s + "\""; }
}

//==============================================================================
juce::String parseSignal (const juce::String& text, Signal& signal)
{
    // For example "sine:1000:-12:2" gives four fields, the kind followed by three values.
    const auto fields = juce::StringArray::fromTokens (text, ":", {});
    const auto kind = fields[0];
    Signal s;

    // The fields after the kind, in order: their names, where they go, and what they may be.
    struct Field { const char* name; double* value; bool positive; };
    Field expected[3] {};
    size_t count = 0;
    // expect appends fields in order, so expected[i - 1] describes fields[i].
    const auto expect = [&] (std::initializer_list<Field> list) { for (auto& f : list) expected[count++] = f; };

    if (kind == "sine")
    {
        s.kind = Signal::Kind::sine;
        expect ({ { "frequency (Hz)", &s.hz, true }, { "level (dBFS)", &s.dbfs, false }, { "length (seconds)", &s.seconds, true } });
    }
    else if (kind == "noise")
    {
        s.kind = Signal::Kind::noise;
        expect ({ { "level (dBFS)", &s.dbfs, false }, { "length (seconds)", &s.seconds, true } });
    }
    else if (kind == "silence")
    {
        s.kind = Signal::Kind::silence;
        expect ({ { "length (seconds)", &s.seconds, true } });
    }
    else
    {
        return "unknown signal kind " + quoted (kind) + " (sine:HZ:DBFS:SECONDS, noise:DBFS:SECONDS or silence:SECONDS)";
    }

    // Fewer values than expected are allowed and the rest keep Signal's defaults: "sine:440" sets
    // only the frequency.
    if ((size_t) fields.size() - 1 > count)
        return kind + " takes at most " + juce::String ((int) count) + " values after it";

    for (int i = 1; i < fields.size(); ++i)
    {
        const auto& field = expected[i - 1];

        // Positive fields refuse 0 and negatives; a dBFS level may be any finite number.
        if (! readNumber (fields[i], *field.value) || (field.positive && *field.value <= 0.0))
            return quoted (fields[i]) + " is no " + (field.positive ? "positive " : "") + field.name;
    }

    signal = s;
    return {};
}

std::vector<std::vector<float>> generate (const Signal& signal, double rate, int channels)
{
    // The length is rounded to whole samples: 2 seconds at 48000 Hz gives 96000.
    const auto n = (size_t) std::llround (signal.seconds * rate);
    // dBFS becomes a linear amplitude: -12 dBFS gives about 0.251.
    const double gain = std::pow (10.0, signal.dbfs / 20.0);
    // At least one channel is made; silence is left as the zeros it starts with.
    std::vector<std::vector<float>> samples ((size_t) juce::jmax (1, channels), std::vector<float> (n, 0.0f));

    for (size_t ch = 0; ch < samples.size(); ++ch)
    {
        auto& channel = samples[ch];

        if (signal.kind == Signal::Kind::sine)
        {
            // The phase comes from the sample index, so every channel carries the same sine.
            for (size_t i = 0; i < n; ++i)
                channel[i] = (float) (gain * std::sin (2.0 * juce::MathConstants<double>::pi * signal.hz * (double) i / rate));
        }
        else if (signal.kind == Signal::Kind::noise)
        {
            // Each channel draws from a generator of its own: the channels are unrelated (a
            // stereo meter sees side as well as mid), and a run repeats exactly.
            juce::Random random (1234 + (juce::int64) ch);

            for (auto& s : channel)
                s = (float) (gain * (random.nextDouble() * 2.0 - 1.0));
        }
    }

    return samples;
}

//==============================================================================
juce::String parseOptions (const juce::StringArray& arguments, Options& options)
{
    Options o;

    // A help flag anywhere wins over every other argument, including ones that would be errors.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        o.help = true;
        options = o;
        return {};
    }

    if (arguments.isEmpty() || arguments[0].startsWith ("-"))
        return "no plug-in library given: tarnhost PLUGIN.so [options]";

    o.library = arguments[0];

    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto option = arguments[i];

        // Every option but --info takes one value; an option's name is never taken as a value.
        static const juce::StringArray valued { "--set", "--chunk-in", "--chunk-out", "--signal", "--in", "--out", "--rate",
                                                "--block", "--inputs", "--outputs", "--snapshot", "--snapshot-back", "--seconds" };
        juce::String value;

        if (option != "--info")
        {
            if (! valued.contains (option))
                return "unknown option " + option;

            // Only a value starting with "--" is refused, so "-3" is still taken as a value and
            // fails its own range check.
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith ("--"))
                return option + " needs a value";

            value = arguments[++i];
        }

        const auto wrong = [&] (const juce::String& what) { return option + " " + value + ": " + what; };

        if (option == "--info")
        {
            o.info = true;
        }
        else if (option == "--set")
        {
            int index = 0;
            double number = 0.0;

            if (! value.contains ("="))
                return wrong ("expected INDEX=VALUE");

            if (! readInteger (value.upToFirstOccurrenceOf ("=", false, false), index) || index < 0)
                return wrong ("the parameter index must be a whole number from 0");

            if (! readNumber (value.fromFirstOccurrenceOf ("=", false, false), number) || number < 0.0 || number > 1.0)
                return wrong ("the parameter value must be a number from 0 to 1");

            // Repeated --set options are all kept, in the order given.
            o.sets.push_back ({ index, (float) number });
        }
        else if (option == "--chunk-in")        o.chunkIn = value;
        else if (option == "--chunk-out")       o.chunkOut = value;
        else if (option == "--in")              o.inFile = value;
        else if (option == "--out")             o.outFile = value;
        else if (option == "--snapshot")        o.snapshot = value;
        else if (option == "--snapshot-back")   o.snapshotBack = value;
        else if (option == "--signal")
        {
            const auto error = parseSignal (value, o.signal);

            if (error.isNotEmpty())
                return wrong (error);

            o.hasSignal = true;
        }
        else if (option == "--rate")
        {
            if (! readNumber (value, o.rate) || o.rate <= 0.0)
                return wrong ("the sample rate must be a number of Hz above 0");

            // rateGiven records that --rate appeared, so --rate together with --in is refused even
            // when its value equals the default.
            o.rateGiven = true;
        }
        else if (option == "--block")
        {
            if (! readInteger (value, o.block) || o.block < 1)
                return wrong ("the block size must be a whole number of samples from 1");
        }
        else if (option == "--inputs" || option == "--outputs")
        {
            int channels = 0;

            // Each of the two counts is limited to 1 or 2, and the check after the loop requires
            // both options or neither.
            if (! readInteger (value, channels) || channels < 1 || channels > 2)
                return wrong ("the channel count must be 1 or 2");

            (option == "--inputs" ? o.inputs : o.outputs) = channels;
        }
        else if (option == "--seconds")
        {
            if (! readNumber (value, o.seconds) || o.seconds <= 0.0)
                return wrong ("the metering time must be a number of seconds above 0");

            o.secondsGiven = true;
        }
        else
        {
            return "unknown option " + option;
        }
    }

    // Options that only mean something together with others.
    if ((o.inputs > 0) != (o.outputs > 0))
        return o.inputs > 0 ? "--inputs needs --outputs too (the speaker arrangement has both)"
                            : "--outputs needs --inputs too (the speaker arrangement has both)";

    // The checks after the loop run only when every single option has parsed.
    if (o.hasSignal && o.inFile.isNotEmpty())
        return "--signal and --in: give one signal, not both";

    if (o.inFile.isNotEmpty() && o.rateGiven)
        return "--rate and --in: the WAV file's own sample rate is used";

    if (o.snapshot.isNotEmpty() && o.inFile.isNotEmpty())
        return "--in and --snapshot: the editor meters a generated --signal only";

    if (o.outFile.isNotEmpty() && ! o.processesAudio())
        return "--out needs --signal or --in, without --snapshot";

    // The remaining checks refuse options that only mean something with --snapshot.
    if (o.snapshotBack.isNotEmpty() && o.snapshot.isEmpty())
        return "--snapshot-back needs --snapshot";

    if (o.secondsGiven && o.snapshot.isEmpty())
        return "--seconds needs --snapshot (it is how long the editor meters)";

    options = o;
    return {};
}

juce::String checkParameterIndices (const Options& options, int numParameters)
{
    // Describes the plug-in's parameter range for the error message, with separate wording for
    // zero, one and several parameters.
    const auto has = numParameters == 0 ? juce::String ("no parameters")
                   : numParameters == 1 ? juce::String ("1 parameter (index 0)")
                   : juce::String (numParameters) + " parameters (indices 0 to " + juce::String (numParameters - 1) + ")";

    // Only the upper bound is checked here; parseOptions already refused negative indices.
    for (auto& [index, value] : options.sets)
        if (index >= numParameters)
            return "--set " + juce::String (index) + "=" + juce::String (value) + ": the plug-in has " + has;

    return {};
}

const char* usageText()
{
    return
        "usage: tarnhost PLUGIN.so [options]\n"
        "  --info                   print what the host sees (default when nothing else is asked)\n"
        "  --set INDEX=VALUE        set a parameter (0..1) through the effect record\n"
        "  --chunk-in FILE          hand the plug-in a saved state chunk\n"
        "  --chunk-out FILE         save the plug-in's state chunk\n"
        "  --signal KIND            sine:HZ:DBFS:SECONDS (default sine:1000:-12:2), noise:DBFS:SECONDS,\n"
        "                           silence:SECONDS\n"
        "  --in FILE.wav            process a WAV file (at its own rate) instead of a generated signal\n"
        "  --out FILE.wav           write the processed audio\n"
        "  --rate HZ                sample rate (default 48000)\n"
        "  --block N                block size (default 512)\n"
        "  --inputs N --outputs N   speaker arrangement to ask for (1 or 2 each)\n"
        "  --snapshot FILE.png      open the editor (X11; under xvfb-run without a display), meter the\n"
        "                           signal in real time for --seconds, and save what the window shows\n"
        "  --snapshot-back FILE.png then click the name plate and save the back face too\n"
        "  --seconds S              how long the editor meters before the snapshot (default 2)\n";
}

} // namespace tarn::host
