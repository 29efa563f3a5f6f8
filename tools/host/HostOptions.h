#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tarn::host
{

//==============================================================================
/** A generated test signal: a sine, white noise or silence, at the same level on every channel
    (the sine is the same on each; the noise is drawn anew for each). */
struct Signal
{
    enum class Kind { sine, noise, silence };

    Kind kind = Kind::sine;
    double hz = 1000.0;          // sine only
    double dbfs = -12.0;         // sine peak or noise peak; not used for silence
    double seconds = 2.0;
};

/** Reads a signal text, "sine[:HZ[:DBFS[:SECONDS]]]", "noise[:DBFS[:SECONDS]]" or
    "silence[:SECONDS]": a field left out takes its default (1000 Hz, -12 dBFS, 2 s). Returns an
    empty text when it can be used, else what is wrong with it. */
juce::String parseSignal (const juce::String& text, Signal& signal);

/** The signal's samples at the given rate on the given number of channels: the same sine on
    each, or each channel's own noise. */
std::vector<std::vector<float>> generate (const Signal& signal, double rate, int channels);

//==============================================================================
/** What tarnhost was asked to do, read from its command line. */
struct Options
{
    juce::String library;                        // the plug-in library, as given
    bool help = false;                           // --help or -h: print the usage and stop

    bool info = false;                           // --info
    std::vector<std::pair<int, float>> sets;     // --set INDEX=VALUE, in the order given
    juce::String chunkIn, chunkOut;              // --chunk-in, --chunk-out

    bool hasSignal = false;                      // --signal given
    Signal signal;
    juce::String inFile, outFile;                // --in, --out

    double rate = 48000.0;                       // --rate
    bool rateGiven = false;
    int block = 512;                             // --block
    int inputs = 0, outputs = 0;                 // --inputs, --outputs (0: not asked for)

    juce::String snapshot, snapshotBack;         // --snapshot, --snapshot-back
    double seconds = 2.0;                        // --seconds
    bool secondsGiven = false;

    /** Audio runs through the plug-in without an editor (--signal or --in, no --snapshot). */
    bool processesAudio() const      { return (hasSignal || inFile.isNotEmpty()) && snapshot.isEmpty(); }

    /** What the host prints about the plug-in (--info, or when nothing else is asked). */
    bool describes() const           { return info || (! hasSignal && inFile.isEmpty() && snapshot.isEmpty()); }
};

/** Reads the arguments after the program name into options. Returns an empty text when every
    option can be used, else a message naming the first option that cannot. */
juce::String parseOptions (const juce::StringArray& arguments, Options& options);

/** Checks the --set indices against the number of parameters the loaded plug-in has. Returns
    an empty text when it has each of them, else a message naming the first --set it has not. */
juce::String checkParameterIndices (const Options& options, int numParameters);

/** The usage text that --help prints. */
const char* usageText();

} // namespace tarn::host
