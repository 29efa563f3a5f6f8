// tarnhost: a small command-line VST 2.4 host. It loads a plug-in library through VSTPluginMain,
// prints what a host sees, sets parameters and chunks, and runs a generated or WAV signal through
// the plug-in, checking that the audio passes unchanged.

#include "EditorWindow.h"
#include "HostOptions.h"
#include "VstHost.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

using namespace tarn::host;

namespace
{
    juce::File fileNamed (const juce::String& name)   { return juce::File::getCurrentWorkingDirectory().getChildFile (name); }

    /** Says what went wrong and gives the exit code of a failed step. */
    int fail (const juce::String& message)
    {
        std::cerr << "tarnhost: " << message << "\n";
        return 1;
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

    /** The channels a signal has, and the output channels that carry it: the speaker
        arrangement the plug-in accepted, else its own pins. */
    int inputChannels (const Options& o, Plugin& plugin)    { return juce::jmax (1, o.inputs > 0 ? o.inputs : plugin.effect().numInputs); }
    int outputChannels (const Options& o, Plugin& plugin)   { return juce::jmax (0, o.outputs > 0 ? o.outputs : plugin.effect().numOutputs); }

    //==============================================================================
    /** The speaker arrangement, the state chunk and the parameters, in that order. A plug-in
        that refuses the arrangement keeps its own pins, and the run goes on with those. */
    int setUp (Options& o, Plugin& plugin)
    {
        if (o.inputs > 0)
        {
            const bool accepted = plugin.setSpeakerArrangement (o.inputs, o.outputs);
            std::cout << "speaker arrangement " << o.inputs << " in / " << o.outputs << " out: "
                      << (accepted ? "accepted" : "refused") << "\n";

            if (! accepted)
                o.inputs = o.outputs = 0;
        }

        if (o.chunkIn.isNotEmpty())
        {
            juce::MemoryBlock data;

            if (! fileNamed (o.chunkIn).loadFileAsData (data))
                return fail ("--chunk-in " + o.chunkIn + ": cannot read the file");

            plugin.setChunk (data.getData(), (int) data.getSize());
        }

        for (auto& [index, value] : o.sets)
            plugin.setParameter (index, value);

        return 0;
    }

    /** Runs the signal or WAV file through the plug-in and says whether the channels that carry
        input came out unchanged; writes the output when asked. */
    int processAudio (Options o, Plugin& plugin)
    {
        std::vector<std::vector<float>> input;

        if (o.inFile.isNotEmpty())
        {
            if (! readWav (fileNamed (o.inFile), input, o.rate))
                return fail ("--in " + o.inFile + ": cannot read the file as audio");
        }
        else
        {
            input = generate (o.signal, o.rate, inputChannels (o, plugin));
        }

        if (input.empty() || input[0].empty())
            return fail (o.inFile.isNotEmpty() ? "--in " + o.inFile + ": the file holds no samples"
                                               : "--signal: shorter than one sample at " + juce::String (o.rate) + " Hz");

        plugin.start (o.rate, o.block);
        std::vector<std::vector<float>> output;
        plugin.process (input, output, o.block);
        plugin.suspend();

        // An output channel carries input when its index is below both the input and the output
        // count (a 1-in arrangement has one such channel, whatever the output count).
        output.resize (std::min (output.size(), (size_t) outputChannels (o, plugin)));
        const auto carried = std::min (output.size(), (size_t) inputChannels (o, plugin));
        const auto n = input.empty() ? 0 : input[0].size();
        float maxDiff = 0.0f, peak = 0.0f;

        for (size_t ch = 0; ch < carried; ++ch)
            for (size_t i = 0; i < n; ++i)
            {
                const auto& source = input[std::min (ch, input.size() - 1)];
                maxDiff = std::max (maxDiff, std::abs (output[ch][i] - source[i]));
                peak = std::max (peak, std::abs (source[i]));
            }

        std::cout << "processed " << n << " samples at " << o.rate << " Hz in blocks of " << o.block
                  << ", input peak " << juce::Decibels::toString (juce::Decibels::gainToDecibels (peak), 2) << "FS"
                  << ", audio " << (maxDiff == 0.0f ? "passed bit-exact" : "CHANGED (max difference " + juce::String (maxDiff) + ")")
                  << " (" << carried << (carried == 1 ? " channel" : " channels") << " compared)\n";

        if (o.outFile.isNotEmpty() && ! writeWav (fileNamed (o.outFile), output, o.rate))
            return fail ("--out " + o.outFile + ": cannot write the file");

        return 0;
    }

    bool savePng (const juce::Image& image, const juce::String& name)
    {
        const auto file = fileNamed (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return image.isValid() && out.openedOk() && png.writeImageToStream (image, out);
    }

    /** Opens the editor, meters the signal in real time (looping it) and saves the front face,
        then the back face when asked. */
    int takeSnapshots (const Options& o, Plugin& plugin)
    {
        const auto input = generate (o.signal, o.rate, inputChannels (o, plugin));

        if (input[0].empty())
            return fail ("--signal: shorter than one sample at " + juce::String (o.rate) + " Hz");

        plugin.start (o.rate, o.block);

        juce::String editorError;
        EditorWindow window (plugin, editorError);

        if (! window.isOpen())
            return fail ("--snapshot: cannot open the editor: " + editorError);

        const auto length = input[0].size();
        const auto block = (size_t) o.block;
        size_t position = 0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        double samplesDone = 0;
        std::vector<std::vector<float>> blockIn (input.size(), std::vector<float> (block)), blockOut;

        auto feed = [&]
        {
            const double due = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001 * o.rate;

            while (samplesDone + (double) block <= due)
            {
                for (size_t ch = 0; ch < input.size(); ++ch)
                    for (size_t i = 0; i < block; ++i)
                        blockIn[ch][i] = input[ch][(position + i) % length];

                plugin.process (blockIn, blockOut, o.block);
                position = (position + block) % length;
                samplesDone += (double) block;
            }
        };

        window.idleFor ((int) (o.seconds * 1000.0), feed);

        if (! savePng (window.capture(), o.snapshot))
            return fail ("--snapshot " + o.snapshot + ": cannot write the file");

        std::cout << "editor " << window.getWidth() << " x " << window.getHeight() << " metered for "
                  << o.seconds << " s, front face saved to " << o.snapshot << "\n";

        if (o.snapshotBack.isNotEmpty())
        {
            const auto plate = namePlate (window.getWidth(), window.getHeight());
            window.click (plate.x, plate.y);
            window.idleFor (300, feed);

            if (! savePng (window.capture(), o.snapshotBack))
                return fail ("--snapshot-back " + o.snapshotBack + ": cannot write the file");

            std::cout << "back face saved to " << o.snapshotBack << "\n";
        }

        plugin.suspend();
        return 0;
    }

    /** Saves the plug-in's state chunk and prints it when it is the framework's XML wrapper. */
    int saveChunk (const Options& o, Plugin& plugin)
    {
        const auto chunk = plugin.getChunk();

        if (chunk.isEmpty())
            return fail ("the plug-in has no state chunk; " + o.chunkOut + " not written");

        if (! fileNamed (o.chunkOut).replaceWithData (chunk.getData(), chunk.getSize()))
            return fail ("--chunk-out " + o.chunkOut + ": cannot write the file");

        std::cout << "state chunk: " << chunk.getSize() << " bytes";

        // The framework's XML wrapper: magic, text length, the text and its terminating zero.
        const auto* bytes = static_cast<const char*> (chunk.getData());

        if (chunk.getSize() >= 9 && juce::ByteOrder::littleEndianInt (bytes) == 0x21324356)
            std::cout << ": " << juce::String::fromUTF8 (bytes + 8, (int) juce::jmin<size_t> (chunk.getSize() - 9, juce::ByteOrder::littleEndianInt (bytes + 4)));

        std::cout << "\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);

    Options o;
    const auto error = parseOptions (arguments, o);

    if (o.help)
    {
        std::cout << usageText();
        return 0;
    }

    if (error.isNotEmpty())
    {
        std::cerr << "tarnhost: " << error << "\n" << usageText();
        return 2;
    }

    const auto library = fileNamed (o.library);
    juce::String loadError;
    auto plugin = Plugin::load (library, loadError);

    if (plugin == nullptr)
        return fail (loadError);

    std::cout << "loaded " << library.getFileName() << "\n";

    // A parameter the plug-in lacks is an option the host cannot use, found once it is loaded.
    if (const auto unusable = checkParameterIndices (o, plugin->effect().numParams); unusable.isNotEmpty())
    {
        std::cerr << "tarnhost: " << unusable << "\n";
        return 2;
    }

    if (const int result = setUp (o, *plugin); result != 0)
        return result;

    if (o.describes())
        for (auto& line : plugin->describe())
            std::cout << line << "\n";

    if (o.processesAudio())
        if (const int result = processAudio (o, *plugin); result != 0)
            return result;

    if (o.snapshot.isNotEmpty())
        if (const int result = takeSnapshots (o, *plugin); result != 0)
            return result;

    if (o.chunkOut.isNotEmpty())
        return saveChunk (o, *plugin);

    return 0;
}
