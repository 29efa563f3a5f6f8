// tarnhost: a small command-line VST 2.4 host. It loads a plug-in library through VSTPluginMain,
// prints what a host sees, sets parameters and chunks, and runs a generated or WAV signal through
// the plug-in, checking that the audio passes unchanged.

#include "EditorWindow.h"
#include "VstHost.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

using namespace tarn::host;

namespace
{
    void usage()
    {
        std::cout <<
            "usage: tarnhost PLUGIN.so [options]\n"
            "  --info                   print what the host sees (default when nothing else is asked)\n"
            "  --set INDEX=VALUE        set a parameter (0..1) through the effect record\n"
            "  --chunk-in FILE          hand the plug-in a saved state chunk\n"
            "  --chunk-out FILE         save the plug-in's state chunk\n"
            "  --signal KIND            sine:HZ:DBFS:SECONDS (default sine:1000:-12:2), noise:DBFS:SECONDS,\n"
            "                           silence:SECONDS\n"
            "  --in FILE.wav            process a WAV file instead of a generated signal\n"
            "  --out FILE.wav           write the processed audio\n"
            "  --rate HZ                sample rate (default 48000)\n"
            "  --block N                block size (default 512)\n"
            "  --inputs N --outputs N   speaker arrangement to ask for (1 or 2 each)\n"
            "  --snapshot FILE.png      open the editor (X11; under xvfb-run without a display), meter the\n"
            "                           signal in real time for --seconds, and save what the window shows\n"
            "  --snapshot-back FILE.png then click the name plate and save the back face too\n"
            "  --seconds S              how long the editor meters before the snapshot (default 2)\n";
    }

    std::vector<std::vector<float>> generate (const juce::String& spec, double rate, int channels)
    {
        auto parts = juce::StringArray::fromTokens (spec, ":", {});
        const auto kind = parts[0];
        std::vector<std::vector<float>> signal ((size_t) channels);

        auto samplesFor = [rate] (const juce::String& seconds) { return (size_t) std::lround (seconds.getDoubleValue() * rate); };

        if (kind == "sine")
        {
            const double hz = parts.size() > 1 ? parts[1].getDoubleValue() : 1000.0;
            const double gain = std::pow (10.0, (parts.size() > 2 ? parts[2].getDoubleValue() : -12.0) / 20.0);
            const auto n = samplesFor (parts.size() > 3 ? parts[3] : "2");

            for (auto& ch : signal)
            {
                ch.resize (n);
                for (size_t i = 0; i < n; ++i)
                    ch[i] = (float) (gain * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate));
            }
        }
        else if (kind == "noise")
        {
            const double gain = std::pow (10.0, (parts.size() > 1 ? parts[1].getDoubleValue() : -12.0) / 20.0);
            const auto n = samplesFor (parts.size() > 2 ? parts[2] : "2");
            juce::Random random (1234);

            for (auto& ch : signal)
            {
                ch.resize (n);
                for (auto& s : ch)
                    s = (float) (gain * (random.nextDouble() * 2.0 - 1.0));
            }
        }
        else
        {
            const auto n = samplesFor (parts.size() > 1 ? parts[1] : "2");
            for (auto& ch : signal)
                ch.assign (n, 0.0f);
        }

        return signal;
    }

    bool readWav (const juce::File& file, std::vector<std::vector<float>>& signal, double& rate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return false;

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        rate = reader->sampleRate;
        signal.assign ((size_t) buffer.getNumChannels(), {});

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            signal[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());

        return true;
    }

    bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& signal, double rate)
    {
        file.deleteFile();
        std::unique_ptr<juce::FileOutputStream> stream (file.createOutputStream());

        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) signal.size(), 32, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release();
        std::vector<const float*> channels;

        for (auto& ch : signal)
            channels.push_back (ch.data());

        return writer->writeFromFloatArrays (channels.data(), (int) channels.size(), signal.empty() ? 0 : (int) signal[0].size());
    }

    /** Where a click turns an editor to its back face: the name plate, in the middle of the lower
        strip of the wide stereo faces (x 216 to 329) and in the lower left corner of the narrow
        mono faces (x 5 to 123), from y 142 down. */
    juce::Point<int> namePlate (int editorWidth, int editorHeight)
    {
        const int y = editorHeight - 12;
        return editorWidth < 400 ? juce::Point<int> (64, y) : juce::Point<int> (editorWidth / 2, y);
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        usage();
        return args.isEmpty() ? 2 : 0;
    }

    const juce::File library (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    juce::String signalSpec, inFile, outFile, chunkIn, chunkOut;
    std::vector<std::pair<int, float>> sets;
    double rate = 48000.0;
    int block = 512, wantIns = 0, wantOuts = 0;
    bool info = false;
    juce::String snapshot, snapshotBack;
    double editorSeconds = 2.0;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (a == "--info")              info = true;
        else if (a == "--set")          { auto kv = next(); sets.push_back ({ kv.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                                                             kv.fromFirstOccurrenceOf ("=", false, false).getFloatValue() }); }
        else if (a == "--chunk-in")     chunkIn = next();
        else if (a == "--chunk-out")    chunkOut = next();
        else if (a == "--signal")       signalSpec = next();
        else if (a == "--in")           inFile = next();
        else if (a == "--out")          outFile = next();
        else if (a == "--rate")         rate = next().getDoubleValue();
        else if (a == "--block")        block = juce::jmax (1, next().getIntValue());
        else if (a == "--inputs")       wantIns = next().getIntValue();
        else if (a == "--outputs")      wantOuts = next().getIntValue();
        else if (a == "--snapshot")     snapshot = next();
        else if (a == "--snapshot-back") snapshotBack = next();
        else if (a == "--seconds")      editorSeconds = next().getDoubleValue();
        else { std::cerr << "unknown option " << a << "\n"; usage(); return 2; }
    }

    juce::String error;
    auto plugin = Plugin::load (library, error);

    if (plugin == nullptr)
    {
        std::cerr << "tarnhost: " << error << "\n";
        return 1;
    }

    std::cout << "loaded " << library.getFileName() << "\n";

    if (wantIns > 0 && wantOuts > 0)
        std::cout << "speaker arrangement " << wantIns << " in / " << wantOuts << " out: "
                  << (plugin->setSpeakerArrangement (wantIns, wantOuts) ? "accepted" : "refused") << "\n";

    if (chunkIn.isNotEmpty())
    {
        juce::MemoryBlock data;
        if (! juce::File::getCurrentWorkingDirectory().getChildFile (chunkIn).loadFileAsData (data))
        {
            std::cerr << "tarnhost: cannot read " << chunkIn << "\n";
            return 1;
        }
        plugin->setChunk (data.getData(), (int) data.getSize());
    }

    for (auto& [index, value] : sets)
        plugin->setParameter (index, value);

    if (info || (signalSpec.isEmpty() && inFile.isEmpty() && snapshot.isEmpty()))
        for (auto& line : plugin->describe())
            std::cout << line << "\n";

    if ((signalSpec.isNotEmpty() || inFile.isNotEmpty()) && snapshot.isEmpty())
    {
        std::vector<std::vector<float>> input;

        if (inFile.isNotEmpty())
        {
            if (! readWav (juce::File::getCurrentWorkingDirectory().getChildFile (inFile), input, rate))
            {
                std::cerr << "tarnhost: cannot read " << inFile << "\n";
                return 1;
            }
        }
        else
        {
            input = generate (signalSpec, rate, juce::jmax (1, wantIns > 0 ? wantIns : plugin->effect().numInputs));
        }

        plugin->start (rate, block);
        std::vector<std::vector<float>> output;
        plugin->process (input, output, block);
        plugin->suspend();

        const auto n = input.empty() ? 0 : input[0].size();
        float maxDiff = 0.0f, peak = 0.0f;

        for (size_t ch = 0; ch < output.size(); ++ch)
            for (size_t i = 0; i < n; ++i)
            {
                const auto& source = input[std::min (ch, input.size() - 1)];
                maxDiff = std::max (maxDiff, std::abs (output[ch][i] - source[i]));
                peak = std::max (peak, std::abs (source[i]));
            }

        std::cout << "processed " << n << " samples at " << rate << " Hz in blocks of " << block
                  << ", input peak " << juce::Decibels::toString (juce::Decibels::gainToDecibels (peak), 2) << "FS"
                  << ", audio " << (maxDiff == 0.0f ? "passed bit-exact" : "CHANGED (max difference " + juce::String (maxDiff) + ")")
                  << "\n";

        if (outFile.isNotEmpty() && ! writeWav (juce::File::getCurrentWorkingDirectory().getChildFile (outFile), output, rate))
        {
            std::cerr << "tarnhost: cannot write " << outFile << "\n";
            return 1;
        }
    }

    if (snapshot.isNotEmpty())
    {
        auto input = generate (signalSpec.isNotEmpty() ? signalSpec : juce::String ("sine:1000:-12:2"), rate,
                               juce::jmax (1, plugin->effect().numInputs));
        plugin->start (rate, block);

        juce::String editorError;
        EditorWindow window (*plugin, editorError);

        if (! window.isOpen())
        {
            std::cerr << "tarnhost: cannot open the editor: " << editorError << "\n";
            return 1;
        }

        // Feed the signal in real time while the editor runs, looping it.
        const auto length = input[0].size();
        size_t position = 0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        double samplesDone = 0;
        std::vector<std::vector<float>> blockIn (input.size()), blockOut;

        auto feed = [&]
        {
            const double due = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001 * rate;

            while (samplesDone + block <= due)
            {
                for (size_t ch = 0; ch < input.size(); ++ch)
                {
                    blockIn[ch].resize ((size_t) block);
                    for (int i = 0; i < block; ++i)
                        blockIn[ch][(size_t) i] = input[ch][(position + (size_t) i) % length];
                }

                plugin->process (blockIn, blockOut, block);
                position = (position + (size_t) block) % length;
                samplesDone += block;
            }
        };

        window.idleFor ((int) (editorSeconds * 1000.0), feed);

        auto savePng = [] (const juce::Image& image, const juce::String& name)
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;
            return image.isValid() && out.openedOk() && png.writeImageToStream (image, out);
        };

        if (! savePng (window.capture(), snapshot))
        {
            std::cerr << "tarnhost: cannot write " << snapshot << "\n";
            return 1;
        }

        std::cout << "editor " << window.getWidth() << " x " << window.getHeight() << " metered for "
                  << editorSeconds << " s, front face saved to " << snapshot << "\n";

        if (snapshotBack.isNotEmpty())
        {
            const auto plate = namePlate (window.getWidth(), window.getHeight());
            window.click (plate.x, plate.y);
            window.idleFor (300, feed);

            if (! savePng (window.capture(), snapshotBack))
            {
                std::cerr << "tarnhost: cannot write " << snapshotBack << "\n";
                return 1;
            }

            std::cout << "back face saved to " << snapshotBack << "\n";
        }

        plugin->suspend();
    }

    if (chunkOut.isNotEmpty())
    {
        const auto chunk = plugin->getChunk();

        if (chunk.isEmpty())
        {
            std::cerr << "tarnhost: the plug-in has no state chunk; " << chunkOut << " not written\n";
            return 1;
        }

        if (! juce::File::getCurrentWorkingDirectory().getChildFile (chunkOut).replaceWithData (chunk.getData(), chunk.getSize()))
        {
            std::cerr << "tarnhost: cannot write " << chunkOut << "\n";
            return 1;
        }

        std::cout << "state chunk: " << chunk.getSize() << " bytes";

        // The framework's XML wrapper: magic, text length, the text and its terminating zero.
        const auto* bytes = static_cast<const char*> (chunk.getData());

        if (chunk.getSize() >= 9 && juce::ByteOrder::littleEndianInt (bytes) == 0x21324356)
            std::cout << ": " << juce::String::fromUTF8 (bytes + 8, (int) juce::jmin<size_t> (chunk.getSize() - 9, juce::ByteOrder::littleEndianInt (bytes + 4)));

        std::cout << "\n";
    }

    return 0;
}
