#pragma once

// A plug-in's editor as a host shows it: the built library loaded and started, its editor opened
// in an X11 window of the test's own (under Xvfb in CI), fed audio in real time, and read back
// from the screen. For the tests that link the test host (tools/host) and define
// TARN_RESOURCES_DIR, the repository's folder of the plug-ins' pictures.

#include "TestSupport.h"
#include <tools/host/EditorWindow.h>

#include <cmath>
#include <functional>
#include <memory>

namespace tarn::test
{

/** A signal: the sample of a channel at a time in seconds. */
using SignalFn = std::function<float (int channel, double t)>;

/** A 1 kHz sine with the given peak. */
inline float sine (double level, double t)
{
    return (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
}

//==============================================================================
/** The needle law of the VU dials: the point at 'radius' along the needle that shows 'value', in
    window pixels, for a meter whose top left corner lies at meterOrigin (pivot (128, 155)). */
inline juce::Point<float> vuNeedlePoint (double value, double radius, juce::Point<int> meterOrigin)
{
    const double g = value > 0 ? std::pow (value / 1.44, 1.2) : value / 1.44;
    const double angle = 2.3823744289722595 - 1.5882496193148399 * g;
    return { (float) (meterOrigin.x + 128 + 0.5 + radius * std::cos (angle)),
             (float) (meterOrigin.y + 155 + 0.5 - radius * std::sin (angle)) };
}

/** The needle law of the PPM dials: the point at 'radius' along the needle that shows 'value', in
    window pixels, for a meter whose top left corner lies at meterOrigin, with its pivot. */
inline juce::Point<float> ppmNeedlePoint (double value, double radius, juce::Point<int> meterOrigin, juce::Point<double> pivot)
{
    constexpr double pi = juce::MathConstants<double>::pi;
    const double angle = juce::jlimit (pi / 6.0, 5.0 * pi / 6.0, pi - 20.0 * std::log10 (16.0 * value) * pi / 48.0);
    return { (float) ((double) meterOrigin.x + pivot.x + 0.5 + radius * std::cos (angle)),
             (float) ((double) meterOrigin.y + pivot.y + 0.5 - radius * std::sin (angle)) };
}

//==============================================================================
/** How dark the darkest pixel is around a point (0 black .. 1 white). */
inline float darkestAround (const juce::Image& image, juce::Point<float> p, int reach = 1)
{
    float darkest = 1.0f;

    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            darkest = std::min (darkest, image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getBrightness());

    return darkest;
}

/** How bright the brightest pixel is around a point (0 black .. 1 white). */
inline float brightestAround (const juce::Image& image, juce::Point<float> p, int reach = 1)
{
    float brightest = 0.0f;

    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            brightest = std::max (brightest, image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getBrightness());

    return brightest;
}

/** How close the pixels around a point come to a colour (0 the colour itself). */
inline float nearestTo (const juce::Image& image, juce::Point<float> p, juce::Colour colour)
{
    float nearest = 1000.0f;

    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = image.getPixelAt ((int) p.x + dx, (int) p.y + dy);
            nearest = std::min (nearest, (float) (std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                                                  + std::abs (c.getBlue() - colour.getBlue())));
        }

    return nearest;
}

/** How much of a window capture shows a picture unchanged, on a grid of pixels 'step' apart. */
inline double shareOf (const juce::Image& shot, const juce::Image& picture, int step)
{
    int same = 0, all = 0;

    for (int y = 3; y < shot.getHeight(); y += step)
        for (int x = 3; x < shot.getWidth(); x += step, ++all)
            same += shot.getPixelAt (x, y) == picture.getPixelAt (x, y) ? 1 : 0;

    return (double) same / all;
}

//==============================================================================
/** A test of one plug-in's editor in a window, with a settings store of its own: skipped without
    an X display; otherwise the built library is loaded and started at 48 kHz in blocks of 480.
*/
class HostedEditor  : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int block = 480;

    /** library: the built plug-in; pictures: its folder of pictures in the repository. */
    HostedEditor (const char* libraryPath, const char* picturesFolder)
        : library (libraryPath), pictures (picturesFolder) {}

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display: run under xvfb-run";

        juce::String error;
        plugin = host::Plugin::load (juce::File (library), error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->start (rate, block);
    }

    /** Meters a signal in real time for the given time, with the editor's timer running: the
        blocks go to the plug-in as their time comes, and the next call goes on from there. */
    void meter (host::EditorWindow& window, const SignalFn& signal, int milliseconds)
    {
        std::vector<std::vector<float>> in (2, std::vector<float> (block)), out;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        window.idleFor (milliseconds, [&]
        {
            const double due = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001 * rate;

            while (samplesDone + block <= due + startSample)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        in[(size_t) ch][(size_t) i] = signal (ch, (samplesDone + i) / rate);

                plugin->process (in, out, block);
                samplesDone += block;
            }
        });

        startSample = samplesDone;
    }

    /** A processor of the plug-in after the given time of a signal: the meter's own measurement,
        run in this process on the same samples (taken at 'rate'), the processor running at
        processorRate, with the settings in the store. */
    template <typename Processor>
    static std::unique_ptr<Processor> measured (const SignalFn& signal, double seconds, double processorRate = rate)
    {
        auto p = std::make_unique<Processor>();
        p->setRateAndBufferSizeDetails (processorRate, block);
        p->prepareToPlay (processorRate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        for (int start = 0; start < (int) (seconds * rate); start += block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, signal (ch, (start + i) / rate));

            p->processBlock (buffer, midi);
        }

        return p;
    }

    /** One of the plug-in's pictures as the repository holds it. */
    juce::Image resourcePicture (const char* name) const
    {
        return juce::ImageFileFormat::loadFrom (juce::File (TARN_RESOURCES_DIR).getChildFile (pictures).getChildFile (name));
    }

    ScopedStoreFolder store;
    std::unique_ptr<host::Plugin> plugin;
    double samplesDone = 0, startSample = 0;

private:
    const char* library;
    const char* pictures;
};

} // namespace tarn::test
