// Our meters side by side with the x42 meters (Debian's x42-plugins, meters.lv2: the needle VU and
// the BBC PPM, hosted through lilv), on the same input and the same block sizes, in one run. The
// mono meters run on the same two channels too, against their stereo siblings.
//
// Every meter gets the same in-memory block loop: the input is cut into blocks of the given size;
// for our meters each block is copied into the output channels (as a host's VST wrapper does) and
// run through the processor's processBlock; the x42 meters get the input block on their input
// ports and copy it to their output ports themselves. The CPU time of the calling thread is taken
// around each whole pass over the input; the passes of all meters and block sizes are interleaved,
// repeated, and the median is printed as milliseconds of CPU per second of audio.
//
//   compare_bench [--seconds S] [--blocks 32,256,4096] [--repeats R] [--rate HZ] [--fastest]
//
// --fastest prints the fastest pass instead of the median, which helps on a busy machine.
//
// With the x42 meters or lilv missing it prints why and exits with 0.

#include "RunFigures.h"
#include "PreparedMeter.h"
#include <vu/PluginProcessor.h>
#include <ppm/PluginProcessor.h>
#include <vu_mono/PluginProcessor.h>
#include <ppm_mono/PluginProcessor.h>

#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Frames = std::int64_t;

    struct Input
    {
        double rate = 48000.0;
        Frames frames = 0;
        std::vector<float> left, right;
    };

    /** Pink noise (white noise through Paul Kellet's three-pole approximation of a -3 dB/octave
        slope), independent per channel, normalised to -20 dBFS RMS. */
    Input pinkNoise (double seconds, double rate)
    {
        Input in;
        in.rate = rate;
        in.frames = (Frames) (seconds * rate);

        const auto channel = [&] (std::uint32_t seed)
        {
            std::vector<float> out ((size_t) in.frames);
            std::uint32_t state = seed;
            double b0 = 0, b1 = 0, b2 = 0, sum = 0;

            for (auto& sample : out)
            {
                state ^= state << 13; state ^= state >> 17; state ^= state << 5;
                const double white = (double) state / 2147483648.0 - 1.0;
                b0 = 0.99765 * b0 + white * 0.0990460;
                b1 = 0.96300 * b1 + white * 0.2965164;
                b2 = 0.57000 * b2 + white * 1.0526913;
                const double pink = b0 + b1 + b2 + white * 0.1848;
                sample = (float) pink;
                sum += pink * pink;
            }

            const double gain = 0.1 / std::sqrt (sum / (double) out.size());

            for (auto& sample : out)
                sample = (float) (sample * gain);

            return out;
        };

        in.left = channel (0x12345678u);
        in.right = channel (0x9abcdef1u);
        return in;
    }

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    //==============================================================================
    /** One meter under test: one pass runs the whole input through it in blocks. */
    struct Meter
    {
        virtual ~Meter() = default;
        virtual void pass (const Input& in, int blockSize) = 0;

        std::string name;
        std::vector<double> seconds;     // CPU time of each pass
    };

    /** One of our processors, fed as the VST wrapper feeds it: outputs hold the inputs. */
    template <typename Processor>
    struct TarnMeter  : public Meter
    {
        TarnMeter (const char* meterName, double rate, int maximumBlockSize)
            : meter (2, rate, maximumBlockSize),
              outL ((size_t) maximumBlockSize), outR ((size_t) maximumBlockSize)
        {
            name = meterName;
        }

        void pass (const Input& in, int blockSize) override
        {
            float* out[2] = { outL.data(), outR.data() };
            juce::MidiBuffer midi;
            auto& p = *meter.processor;

            for (Frames pos = 0; pos < in.frames; pos += blockSize)
            {
                const int n = (int) std::min<Frames> (blockSize, in.frames - pos);
                std::memcpy (out[0], in.left.data() + pos, sizeof (float) * (size_t) n);
                std::memcpy (out[1], in.right.data() + pos, sizeof (float) * (size_t) n);
                juce::AudioBuffer<float> buffer (out, 2, n);
                p.processBlock (buffer, midi);
            }
        }

        tarn::bench::PreparedMeter<Processor> meter;
        std::vector<float> outL, outR;
    };

    //==============================================================================
    /** An LV2 plug-in instance through lilv: control inputs at their defaults, two audio inputs and
        two audio outputs, control outputs into dummies. */
    struct LilvMeter  : public Meter
    {
        LilvMeter (const char* meterName, LilvWorld* world, const LilvPlugin* plugin, double rate, int maximumBlockSize)
            : outL ((size_t) maximumBlockSize), outR ((size_t) maximumBlockSize)
        {
            name = meterName;
            const LV2_Feature* features[] = { nullptr };
            instance = lilv_plugin_instantiate (plugin, rate, features);

            if (instance == nullptr)
                return;

            LilvNode* audio = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
            LilvNode* control = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
            LilvNode* input = lilv_new_uri (world, LILV_URI_INPUT_PORT);
            LilvNode* output = lilv_new_uri (world, LILV_URI_OUTPUT_PORT);

            const auto count = lilv_plugin_get_num_ports (plugin);
            std::vector<float> defaults (count, 0.0f);
            lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
            controls.assign (count, 0.0f);

            for (uint32_t i = 0; i < count; ++i)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);

                if (lilv_port_is_a (plugin, port, audio))
                {
                    if (lilv_port_is_a (plugin, port, input))
                        audioInputs.push_back (i);
                    else if (lilv_port_is_a (plugin, port, output))
                        audioOutputs.push_back (i);
                }
                else if (lilv_port_is_a (plugin, port, control))
                {
                    controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
            }

            lilv_node_free (audio);
            lilv_node_free (control);
            lilv_node_free (input);
            lilv_node_free (output);

            if (audioInputs.size() != 2 || audioOutputs.size() != 2)
            {
                lilv_instance_free (instance);
                instance = nullptr;
                return;
            }

            lilv_instance_connect_port (instance, audioOutputs[0], outL.data());
            lilv_instance_connect_port (instance, audioOutputs[1], outR.data());
            lilv_instance_activate (instance);
        }

        ~LilvMeter() override
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        void pass (const Input& in, int blockSize) override
        {
            for (Frames pos = 0; pos < in.frames; pos += blockSize)
            {
                const int n = (int) std::min<Frames> (blockSize, in.frames - pos);
                lilv_instance_connect_port (instance, audioInputs[0], const_cast<float*> (in.left.data() + pos));
                lilv_instance_connect_port (instance, audioInputs[1], const_cast<float*> (in.right.data() + pos));
                lilv_instance_run (instance, (uint32_t) n);
            }
        }

        LilvInstance* instance = nullptr;
        std::vector<uint32_t> audioInputs, audioOutputs;
        std::vector<float> controls;
        std::vector<float> outL, outR;
    };

    //==============================================================================
    struct Options
    {
        double seconds = 600.0;
        double rate = 48000.0;
        int repeats = 5;
        bool fastest = false;
        std::vector<int> blocks { 32, 256, 4096 };
    };

    bool parse (int argc, char** argv, Options& o)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;

            if (arg == "--fastest")
            {
                o.fastest = true;
                continue;
            }

            if (value == nullptr)
                return false;

            if (arg == "--seconds")       o.seconds = std::atof (value);
            else if (arg == "--rate")     o.rate = std::atof (value);
            else if (arg == "--repeats")  o.repeats = std::atoi (value);
            else if (arg == "--blocks")   o.blocks = tarn::bench::parseBlocks (value, 65536);
            else                          return false;

            ++i;
        }

        return o.seconds > 0 && o.rate >= 8000 && o.repeats >= 1 && ! o.blocks.empty();
    }
}

//==============================================================================
int main (int argc, char** argv)
{
    Options options;

    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s [--seconds S] [--blocks 32,256,4096] [--repeats R] [--rate HZ] [--fastest]\n", argv[0]);
        return 2;
    }

    const char* vuUri = "http://gareus.org/oss/lv2/meters#VUstereo";
    const char* ppmUri = "http://gareus.org/oss/lv2/meters#BBCstereo";

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    const LilvPlugins* plugins = lilv_world_get_all_plugins (world);

    const auto find = [&] (const char* uri)
    {
        LilvNode* node = lilv_new_uri (world, uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri (plugins, node);
        lilv_node_free (node);
        return plugin;
    };

    const LilvPlugin* x42Vu = find (vuUri);
    const LilvPlugin* x42Ppm = find (ppmUri);

    if (x42Vu == nullptr || x42Ppm == nullptr)
    {
        std::printf ("The x42 meters (meters.lv2, Debian package x42-plugins) are not installed: "
                     "side-by-side benchmark skipped.\n");
        lilv_world_free (world);
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const int maximumBlock = *std::max_element (options.blocks.begin(), options.blocks.end());
    const auto input = pinkNoise (options.seconds, options.rate);

    std::printf ("Input: %.0f s of pink noise, stereo, %.0f Hz, -20 dBFS RMS per channel.\n"
                 "CPU time of one thread per second of audio, %s of %d passes, passes interleaved.\n\n",
                 options.seconds, options.rate, options.fastest ? "fastest" : "median", options.repeats);

    // One set of the four meters per block size; every repeat runs all of them, so that what
    // else the machine does at a time touches all rows alike.
    struct Set
    {
        Set (int size, LilvWorld* world, const LilvPlugin* x42Vu, const LilvPlugin* x42Ppm, double rate, int maximumBlock)
            : block (size),
              kestra ("TARN KESTRA", rate, maximumBlock), vu ("x42 VU", world, x42Vu, rate, maximumBlock),
              orvel ("TARN ORVEL", rate, maximumBlock), ppm ("x42 BBC PPM", world, x42Ppm, rate, maximumBlock),
              kestraM ("TARN KESTRAM", rate, maximumBlock), orvelM ("TARN ORVELM", rate, maximumBlock)
        {}

        int block;
        TarnMeter<TarnKestraAudioProcessor> kestra;
        LilvMeter vu;
        TarnMeter<TarnOrvelAudioProcessor> orvel;
        LilvMeter ppm;
        TarnMeter<TarnKestraMAudioProcessor> kestraM;   // the mono meters, fed the same two channels
        TarnMeter<TarnOrvelMAudioProcessor> orvelM;
    };

    std::vector<std::unique_ptr<Set>> sets;

    for (int block : options.blocks)
    {
        sets.push_back (std::make_unique<Set> (block, world, x42Vu, x42Ppm, options.rate, maximumBlock));

        if (sets.back()->vu.instance == nullptr || sets.back()->ppm.instance == nullptr)
        {
            std::printf ("An x42 meter could not be instantiated with two audio inputs and outputs: "
                         "side-by-side benchmark skipped.\n");
            sets.clear();
            lilv_world_free (world);
            return 0;
        }
    }

    for (int r = -1; r < options.repeats; ++r)      // pass -1 warms up caches, predictors and pages
    {
        for (auto& set : sets)
        {
            Meter* meters[] = { &set->kestra, &set->vu, &set->orvel, &set->ppm, &set->kestraM, &set->orvelM };

            for (auto* m : meters)
            {
                const double start = threadSeconds();
                m->pass (input, set->block);

                if (r >= 0)
                    m->seconds.push_back (threadSeconds() - start);
            }
        }
    }

    const auto msPerSecond = [&] (const Meter& m)
    {
        const double seconds = options.fastest ? *std::min_element (m.seconds.begin(), m.seconds.end()) : tarn::bench::median (m.seconds);
        return 1000.0 * seconds / options.seconds;
    };

    struct Row { int block; double kestra, x42Vu, orvel, x42Ppm, kestraM, orvelM; };
    std::vector<Row> rows;

    for (auto& set : sets)
        rows.push_back ({ set->block, msPerSecond (set->kestra), msPerSecond (set->vu), msPerSecond (set->orvel), msPerSecond (set->ppm),
                          msPerSecond (set->kestraM), msPerSecond (set->orvelM) });

    std::printf ("| block | TARN KESTRA | x42 VU | KESTRA / x42 VU | TARN ORVEL | x42 BBC PPM | ORVEL / x42 BBC |\n");
    std::printf ("|---:|---:|---:|---:|---:|---:|---:|\n");

    for (auto& r : rows)
        std::printf ("| %d | %.3f ms | %.3f ms | %.2fx | %.3f ms | %.3f ms | %.2fx |\n",
                     r.block, r.kestra, r.x42Vu, r.kestra / r.x42Vu, r.orvel, r.x42Ppm, r.orvel / r.x42Ppm);

    std::printf ("\n| block | TARN KESTRAM | KESTRAM / KESTRA | TARN ORVELM | ORVELM / ORVEL |\n");
    std::printf ("|---:|---:|---:|---:|---:|\n");

    for (auto& r : rows)
        std::printf ("| %d | %.3f ms | %.2f | %.3f ms | %.2f |\n", r.block, r.kestraM, r.kestraM / r.kestra, r.orvelM, r.orvelM / r.orvel);

    const auto smallest = std::min_element (rows.begin(), rows.end(), [] (auto& a, auto& b) { return a.block < b.block; });
    const auto largest = std::max_element (rows.begin(), rows.end(), [] (auto& a, auto& b) { return a.block < b.block; });

    if (smallest->block != largest->block)
        std::printf ("\nCost per frame of %d-frame blocks against %d-frame blocks: TARN KESTRA %.3fx, TARN ORVEL %.3fx, "
                     "TARN KESTRAM %.3fx, TARN ORVELM %.3fx, x42 VU %.3fx, x42 BBC PPM %.3fx\n",
                     smallest->block, largest->block, smallest->kestra / largest->kestra, smallest->orvel / largest->orvel,
                     smallest->kestraM / largest->kestraM, smallest->orvelM / largest->orvelM,
                     smallest->x42Vu / largest->x42Vu, smallest->x42Ppm / largest->x42Ppm);

    sets.clear();
    lilv_world_free (world);
    return 0;
}
