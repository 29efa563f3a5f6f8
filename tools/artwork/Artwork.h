#pragma once

// The artwork of the four meter plug-ins, drawn with JUCE's Graphics: every PNG that the editors
// decode, and a preview that puts the needles on the dials by the same laws as the needle meters.

#include <juce_graphics/juce_graphics.h>

#include <shared/measurement/NeedleLaws.h>

#include <cmath>
#include <vector>

namespace tarn::artwork
{
    //==============================================================================================
    // The needle laws of the meters. Angles in radians, anticlockwise from the positive x axis.

    /** VU meter: 1.0 is 0 VU; 0 rests at 136.5 degrees and 1.44 lies at 45.5 degrees. */
    inline double vuAngle (double value)     { return needleLaw::vuAngle (value); }

    /** The VU reading for x VU. */
    inline double vuReading (double vu)      { return std::pow (10.0, vu / 20.0); }

    /** PPM: 3.75 degrees per decibel, 1.0 (the reference level) at 89.69 degrees, stops at 30 and 150. */
    inline double ppmAngle (double value)    { return needleLaw::ppmAngle (value); }

    /** The PPM reading for a level in decibels relative to the reference. */
    inline double ppmReading (double dB)     { return std::pow (10.0, dB / 20.0); }

    /** The point at distance r from the pivot along a needle at this angle, as the meters compute it. */
    inline juce::Point<double> needlePoint (juce::Point<double> pivot, double angle, double r)
    {
        const auto p = needleLaw::needlePoint (pivot.x, pivot.y, angle, r);
        return { p.x, p.y };
    }

    //==============================================================================================
    // Geometry shared by the pictures, the preview and the checks.

    /** VU needle meters: pivot and radii in the meter's coordinates; the meter and its dial share
        their top left corner on the front panel. */
    struct VuGeometry
    {
        static constexpr double pivotX = 128.0, pivotY = 155.0;
        static constexpr double needleInner = 3.0, needleOuter = 134.0, holdInner = 121.0;
        static constexpr int meterWidth = 250, meterHeight = 116, dialHeight = 122;
        static constexpr int ledX = 181, ledY = 90, ledSize = 20;
    };

    /** PPM needle meters: the left (and mono) meter's pivot; the stereo panel's right meter sits one
        pixel further right. */
    struct PpmGeometry
    {
        static constexpr double pivotX = 126.0, pivotY = 149.8, rightPivotX = 127.0;
        static constexpr double needleInner = 3.0, needleOuter = 121.0, holdInner = 108.0;
        static constexpr int meterWidth = 250, meterHeight = 115;
        static constexpr int ledX = 210, ledY = 14, ledSize = 20;
    };

    /** Knob film strip: 51 frames of 43 x 41; frame 0 at about seven o'clock, 25 straight up, 50 at
        about five o'clock. Returns the pointer's angle in degrees, clockwise from straight up. */
    inline double knobPointerDegrees (int frame)     { return -150.0 + 6.0 * frame; }

    //==============================================================================================
    /** One picture as the plug-ins decode it. */
    struct Picture
    {
        juce::String folder;        // resources/<folder>: vu, ppm, vu_mono, ppm_mono
        juce::String name;          // the file name without ".png"
        juce::Image image;
        int frames = 1;             // frames stacked vertically, all of the same height
        bool opaque = false;        // every pixel of every frame is fully opaque
    };

    /** Draws every picture of the four plug-ins, each in every folder that uses it. */
    std::vector<Picture> drawAllPictures();

    /** Composes the front and back faces with needles, switches and knobs drawn as the plug-ins
        draw them, for looking at: needles at rest, at -20, 0 and +3 VU (PPM: marks 1, 4 and 7). */
    juce::Image drawPreview (const std::vector<Picture>& pictures);
}
