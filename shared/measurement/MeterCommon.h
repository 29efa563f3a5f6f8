#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <tuple>

namespace tarn
{

//==============================================================================
/** What every meter does to the block before it measures it: the audio stays as the host's
    wrapper handed it over (outputs hold copies of the inputs), a single input is copied to the
    second output, and outputs without an input of their own are cleared. */
inline void routeChannels (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept
{
    const int n = buffer.getNumSamples();

    if (numInputs >= 2)
    {
        for (int ch = numInputs; ch < numOutputs; ++ch)
            buffer.clear (ch, 0, n);
    }
    else if (numInputs == 1)
    {
        if (numOutputs >= 2 && n > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        for (int ch = 2; ch < numOutputs; ++ch)
            buffer.clear (ch, 0, n);
    }
}

/** measurable() for the samples beyond +-1e30 and the non-finite ones. */
inline double measurableSlow (float sample) noexcept
{
    if (! std::isfinite (sample))
        return 0.0;

    return (double) (sample > 0.0f ? 1.0e30f : -1.0e30f);
}

/** The sample the meters measure: non-finite samples count as silence and absurdly large ones are
    limited, so that nothing a host feeds in can leave a filter or a needle at NaN for ever. The
    audio itself is never changed. Every ordinary sample costs one comparison (NaN fails it too). */
inline double measurable (float sample) noexcept
{
    return std::abs (sample) <= 1.0e30f ? (double) sample : measurableSlow (sample);
}

/** The mid gain of the mid/side matrix, chosen by the raw mid attenuation setting. */
inline float midGainFor (double midSetting) noexcept
{
    return midSetting >= 0.6 ? 0.5f : (midSetting >= 0.3 ? 0.708f : 1.0f);
}

//==============================================================================
/** The per-sample coefficient k of a value that moves towards its target by k of the distance
    each sample, so that after 'ms' milliseconds at 'rate' the fraction 'remaining' of the distance
    is left: 1 - remaining^(1 / (rate x ms x 0.001)). The PPM's attack leaves 0.01; its release
    and both families' falling holds leave 0.0625 (24 dB). */
inline double coefficientFor (double remaining, double rate, double ms) noexcept
{
    return 1.0 - std::pow (remaining, 1.0 / (rate * ms * 0.001));
}

/** What a falling needle or hold keeps of its value after its time: 1/16, 24 dB down. */
constexpr double fallRemaining = 0.0625;

//==============================================================================
/** Over counting, common to all meters: the threshold by the over-reference step (an analogue
    level above the reference, or -3, -1 or 0 dBFS whatever the reference), and the count of
    consecutive over samples, which stays once it has reached the over sample count. */
inline double overThresholdFor (double overRefStep, double invRefGain, double analogueThreshold) noexcept
{
    if (overRefStep < 0.25)  return analogueThreshold;
    if (overRefStep < 0.5)   return invRefGain * 0.7071;
    if (overRefStep < 0.75)  return invRefGain * 0.8912509381337456;
    return invRefGain;
}

inline void countOver (double level, double threshold, double overSamples, double& count) noexcept
{
    if (level >= threshold)
        count = count + 1.0;
    else if (overSamples > count)
        count = 0.0;
}

//==============================================================================
/** The last result of a computation from a few numbers, kept while the numbers stay the same:
    the block values that cost a power function are worked out again only when a setting or the
    sample rate has changed. (A NaN input never compares equal, so it is recomputed every time.) */
template <typename Result, typename... Inputs>
class LastResult
{
public:
    template <typename Compute>
    const Result& get (Compute&& compute, Inputs... inputs)
    {
        const std::tuple<Inputs...> now (inputs...);

        if (! valid || now != last)
        {
            result = compute();
            last = now;
            valid = true;
        }

        return result;
    }

private:
    bool valid = false;
    std::tuple<Inputs...> last {};
    Result result {};
};

//==============================================================================
// The settings laws that the VU and the PPM family share.

/** The reference gain of a raw reference level: 10^((24 raw - 24) x 0.05), the factor 0.05 taken
    in single precision as the level knob has always computed it; 1.0 at raw 1 (0 dBFS), 10^-1.2
    at raw 0 (-24 dBFS). */
double referenceGainFor (float raw) noexcept;

/** Consecutive over samples of a raw over count: int (9 raw + 0.5) + 1, 1 .. 10. */
double overSamplesFor (float raw) noexcept;

/** The over-reference step of a raw value: int (3 raw + 0.5) / 3, so 0, 1/3, 2/3 or 1. */
double overRefStepFor (float raw) noexcept;

/** Knob positions of the hold and return times (0 to 20 in steps of 0.25) that take another value
    before the time law; any other position is used as it is. */
float holdTimePosition (float position) noexcept;

} // namespace tarn
