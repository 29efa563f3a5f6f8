// An editor's painting per display tick, measured in-process: the processor meters pink noise in
// 20 ms blocks; after each block the needle meters get the needle and hold values (Hold On), and
// the zones they ask to repaint are painted the way the window does it, through the framework's
// software renderer into the window's image, clipped to those zones. It prints the CPU time per
// tick and what 50 ticks a second cost as a share of one core; the count of painted pixels per
// tick shows what the zones cover.
//
//   paint_bench [--ticks N] [--repeats R]            the stereo VU (TARN KESTRA)
//   paint_bench_ppm, paint_bench_vu_mono, paint_bench_ppm_mono: the same for the other meters
//
// Each program is this file built for one plug-in (PAINT_BENCH_PLUGIN 1 to 4), since the plug-ins'
// panel classes share their names. The X server's copy of the painted zones to the screen is not
// part of it.

#if PAINT_BENCH_PLUGIN == 2
 #include <ppm/PluginEditor.h>
 #include <ppm/PluginProcessor.h>
#elif PAINT_BENCH_PLUGIN == 3
 #include <vu_mono/PluginEditor.h>
 #include <vu_mono/PluginProcessor.h>
#elif PAINT_BENCH_PLUGIN == 4
 #include <ppm_mono/PluginEditor.h>
 #include <ppm_mono/PluginProcessor.h>
#else
 #include <vu/PluginEditor.h>
 #include <vu/PluginProcessor.h>
#endif

#include <tests/support/ProcessorProbe.h>
#include "PinkNoise.h"
#include "PreparedMeter.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
    //==============================================================================
    // What differs between the plug-ins: their classes, channels, the Hold parameter and how a
    // needle meter takes its values and names its zones.
#if PAINT_BENCH_PLUGIN == 2
    using Processor = TarnOrvelAudioProcessor;
    using Editor = TarnOrvelAudioProcessorEditor;
    constexpr const char* meterName = "TARN ORVEL (stereo PPM)";
    constexpr int channels = 2, holdIndex = 0;
#elif PAINT_BENCH_PLUGIN == 3
    using Processor = TarnKestraMAudioProcessor;
    using Editor = TarnKestraMAudioProcessorEditor;
    constexpr const char* meterName = "TARN KESTRAM (mono VU)";
    constexpr int channels = 1, holdIndex = 0;
#elif PAINT_BENCH_PLUGIN == 4
    using Processor = TarnOrvelMAudioProcessor;
    using Editor = TarnOrvelMAudioProcessorEditor;
    constexpr const char* meterName = "TARN ORVELM (mono PPM)";
    constexpr int channels = 1, holdIndex = 0;
#else
    using Processor = TarnKestraAudioProcessor;
    using Editor = TarnKestraAudioProcessorEditor;
    constexpr const char* meterName = "TARN KESTRA (stereo VU)";
    constexpr int channels = 2, holdIndex = 1;
#endif

    /** The meters of the front panel, left first. */
    auto meters (Editor& editor)
    {
        auto& front = *editor.frontPanel;
       #if PAINT_BENCH_PLUGIN == 3 || PAINT_BENCH_PLUGIN == 4
        return std::vector { front.meter.get() };
       #else
        return std::vector { front.meterL.get(), front.meterR.get() };
       #endif
    }

    /** Hands one meter its values (the hold needle shown, the lamp off) and adds the zones it will
        ask to repaint for them (as repaintDirtyArea does), in the editor's coordinates. */
   #if PAINT_BENCH_PLUGIN == 2 || PAINT_BENCH_PLUGIN == 4
    void setValues (tarn::ppm::COldVuMeter2& meter, float needle, float hold, juce::RectangleList<int>& dirty)
    {
        using Meter = tarn::ppm::COldVuMeter2;
        const auto origin = meter.getPosition();
        dirty.add (Meter::needleZone (Meter::clampStoredValue (needle), meter.lastNeedleValue, 110) + origin);
        dirty.add (Meter::ledArea() + origin);
        dirty.add (Meter::needleZone (Meter::clampStoredValue (hold), meter.lastHoldValue, 115) + origin);
        meter.showHold = true;
        meter.setValues (needle, -1.0f, hold);
    }
   #else
    void setValues (COldVuMeter2& meter, float needle, float hold, juce::RectangleList<int>& dirty)
    {
        const auto origin = meter.getPosition();
        dirty.add (COldVuMeter2::needleZone (COldVuMeter2::clampStoredValue (needle), meter.lastNeedleValue) + origin);
        dirty.add (COldVuMeter2::needleZone (COldVuMeter2::clampStoredValue (hold), meter.lastHoldValue) + origin);
        dirty.add (COldVuMeter2::ledArea() + origin);
        meter.setValues (needle, hold, 2.0f, -1.0f);
    }
   #endif

    //==============================================================================
    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** The values of each tick: each channel's needle and hold after a 20 ms block of pink noise. */
    struct Tick { float needle[2], hold[2]; };

    std::vector<Tick> meterPinkNoise (int ticks)
    {
        tarn::bench::PreparedMeter<Processor> meter (channels, 48000.0, 960, channels);
        auto& p = *meter.processor;

        juce::AudioBuffer<float> buffer (channels, 960);
        juce::MidiBuffer midi;
        tarn::bench::PinkNoise noise;
        std::vector<Tick> out;

        for (int t = 0; t < ticks; ++t)
        {
            noise.fill (buffer, 0.05);
            p.processBlock (buffer, midi);
           #if PAINT_BENCH_PLUGIN == 3 || PAINT_BENCH_PLUGIN == 4
            const auto m = tarn::test::probe (p);
            out.push_back ({ { (float) m.needleL, 0.0f }, { (float) m.holdL, 0.0f } });
           #else
            const auto m = tarn::test::probe (p);
            out.push_back ({ { (float) m.needleL, (float) m.needleR }, { (float) m.holdL, (float) m.holdR } });
           #endif
        }

        return out;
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

    Processor processor;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor.setParameter (holdIndex, 1.0f);           // Hold On: the red needles show
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    auto editor = std::make_unique<Editor> (processor);
    editor->stopTimer();                                // the ticks are driven here
    editor->setOpaque (true);

    const auto needleMeters = meters (*editor);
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

            for (size_t m = 0; m < needleMeters.size(); ++m)
                setValues (*needleMeters[m], v.needle[m], v.hold[m], dirty);

            for (auto* meter : needleMeters)
                meter->repaintDirtyArea();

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
    std::printf ("%s editor, %d ticks of pink noise with the hold needles shown, median of %d runs:\n"
                 "  %.1f us of CPU per tick, %.0f pixels repainted per tick on average\n"
                 "  at 50 ticks a second: %.3f %% of one core\n",
                 meterName, ticks, repeats, 1.0e6 * median, (double) painted / (double) values.size(), 100.0 * median * 50.0);
    return 0;
}
