#pragma once

// What a meter's editor takes from its processor on one display tick. The processor fills it while
// the editor holds its callback lock (the audio thread writes these values under the same lock),
// together with the needles and holds as shown at the tick's fraction of the block and their
// Infinity latches (a host's Hold change restarts those under the same lock). The editor then
// leaves the lock and only then lights its lamps, draws and refreshes its controls: the audio
// thread never waits for drawing or text. One struct per meter family; a
// mono meter fills the left channel only.

namespace tarn
{

//==============================================================================
/** A meter family's values of one tick. The needles and holds as the last block left them are
    held in the family's precision (Held: float in the VU meters, double in the PPMs); their values
    at the start of that block (the glide runs between the two) and the shown ones are single
    precision in both families. */
template <typename Held>
struct MeterSnapshot
{
    struct Channel
    {
        Held needle = 0, hold = 0;
        float needlePrevious = 0, holdPrevious = 0;
        double overCount = 0;       // as counted before this tick took it (see overSamples)
        float needleShown = 0, holdShown = 0;   // as the dial shows them at this tick's fraction of the block
    };

    Channel left, right;
    double blockTime = 0, blockSeconds = 0;
    double overSamples = 0;         // a count that reached this was taken: the processor's count starts again
    float holdMode = 0;             // 0 Off, 1 Infinity, 2 On
};

using VuSnapshot = MeterSnapshot<float>;
using PpmSnapshot = MeterSnapshot<double>;

/** The over count of a channel as a tick reads it: the processor's count starts again once it has
    reached the over sample count, since the tick lights the lamp for it. */
inline double takeOverCount (double& processorCount, double overSamples) noexcept
{
    const double count = processorCount;

    if (count >= overSamples)
        processorCount = 0;

    return count;
}

/** One channel of a tick's snapshot, taking the processor's over count as takeOverCount does. */
template <typename Held>
typename MeterSnapshot<Held>::Channel snapshotChannel (Held needle, Held hold, float needlePrevious, float holdPrevious,
                                                      double& overCount, double overSamples) noexcept
{
    typename MeterSnapshot<Held>::Channel c;
    c.needle = needle;
    c.hold = hold;
    c.needlePrevious = needlePrevious;
    c.holdPrevious = holdPrevious;
    c.overCount = takeOverCount (overCount, overSamples);
    return c;
}

} // namespace tarn
