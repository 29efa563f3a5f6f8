// The VU editor's painting per display tick, measured in-process: the processor meters pink
// noise in 20 ms blocks; after each block the two needle meters get the needle and hold values
// (Hold On), and the zones they ask to repaint are painted the way the window does it, through
// the framework's software renderer into the window's image, clipped to those zones. It prints
// the CPU time per tick and what 50 ticks a second cost as a share of one core; the count of
// painted pixels per tick shows what the zones cover.
//
//   paint_bench [--ticks N] [--repeats R]
//
// The X server's copy of the painted zones to the screen is not part of it.

#include <vu/PluginEditor.h>
#include <vu/PluginProcessor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** The values of each tick: both needles and holds after a 20 ms block of pink noise. */
    struct Tick { float needleL, needleR, holdL, holdR; };

    std::vector<Tick> meterPinkNoise (int ticks)
    {
        TarnKestraAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        p.setBusesLayout (layout);
        p.setRateAndBufferSizeDetails (48000.0, 960);
        p.prepareToPlay (48000.0, 960);

        juce::AudioBuffer<float> buffer (2, 960);
        juce::MidiBuffer midi;
        std::uint32_t state = 0x1234567u;
        double b[2][3] = {};
        std::vector<Tick> out;

        for (int t = 0; t < ticks; ++t)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 960; ++i)
                {
                    state ^= state << 13; state ^= state >> 17; state ^= state << 5;
                    const double white = (double) state / 2147483648.0 - 1.0;
                    b[ch][0] = 0.99765 * b[ch][0] + white * 0.0990460;
                    b[ch][1] = 0.96300 * b[ch][1] + white * 0.2965164;
                    b[ch][2] = 0.57000 * b[ch][2] + white * 1.0526913;
                    buffer.setSample (ch, i, (float) (0.05 * (b[ch][0] + b[ch][1] + b[ch][2] + white * 0.1848)));
                }

            p.processBlock (buffer, midi);
            out.push_back ({ p.needleL, p.needleR, p.holdL, p.holdR });
        }

        return out;
    }

    /** The zones one meter asks to repaint for its new values (as repaintDirtyArea does), in the
        editor's coordinates. */
    void addZones (juce::RectangleList<int>& dirty, const COldVuMeter2& meter, float needle, float hold)
    {
        const auto origin = meter.getPosition();
        dirty.add (COldVuMeter2::needleZone (COldVuMeter2::clampStoredValue (needle), meter.lastNeedleValue) + origin);
        dirty.add (COldVuMeter2::needleZone (COldVuMeter2::clampStoredValue (hold), meter.lastHoldValue) + origin);
        dirty.add (COldVuMeter2::ledArea() + origin);
    }

    std::int64_t pixels (const juce::RectangleList<int>& list)
    {
        std::int64_t n = 0;

        for (auto& r : list)
            n += (std::int64_t) r.getWidth() * r.getHeight();

        return n;
    }
}

int main (int argc, char** argv)
{
    int ticks = 3000, repeats = 5;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string arg = argv[i];
        if (arg == "--ticks")        ticks = std::max (1, std::atoi (argv[i + 1]));
        else if (arg == "--repeats") repeats = std::max (1, std::atoi (argv[i + 1]));
    }

    setenv ("XDG_CONFIG_HOME", "/tmp/tarn-bench-store", 1);
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto values = meterPinkNoise (ticks);

    TarnKestraAudioProcessor processor;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor.setParameter (1, 1.0f);                   // Hold On: the red needles show
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    auto editor = std::make_unique<TarnKestraAudioProcessorEditor> (processor);
    editor->stopTimer();                                // the ticks are driven here
    editor->setOpaque (true);

    auto& front = *editor->frontPanel;
    juce::Image window (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);   // as the X11 window's image
    std::vector<double> perTick;
    std::int64_t painted = 0;

    for (int r = 0; r < repeats; ++r)
    {
        double seconds = 0.0;
        painted = 0;

        for (const auto& v : values)
        {
            const double start = threadSeconds();

            juce::RectangleList<int> dirty;
            addZones (dirty, *front.meterL, v.needleL, v.holdL);
            addZones (dirty, *front.meterR, v.needleR, v.holdR);
            front.meterL->setValues (v.needleL, v.holdL, 2.0f, -1.0f);
            front.meterR->setValues (v.needleR, v.holdR, 2.0f, -1.0f);
            front.meterL->repaintDirtyArea();
            front.meterR->repaintDirtyArea();
            dirty.consolidate();
            painted += pixels (dirty);

            {
                juce::LowLevelGraphicsSoftwareRenderer context (window, {}, dirty);
                juce::Graphics g (context);
                editor->paintEntireComponent (g, true);
            }

            seconds += threadSeconds() - start;
        }

        perTick.push_back (seconds / (double) values.size());
    }

    std::sort (perTick.begin(), perTick.end());
    const double median = perTick[perTick.size() / 2];
    std::printf ("VU editor, %d ticks of pink noise with the hold needles shown, median of %d runs:\n"
                 "  %.1f us of CPU per tick, %.0f pixels repainted per tick on average\n"
                 "  at 50 ticks a second: %.3f %% of one core\n",
                 ticks, repeats, 1.0e6 * median, (double) painted / (double) values.size(), 100.0 * median * 50.0);
    return 0;
}
