/*
 * Composes one preview sheet from the drawn pictures. Each front face is copied four times, and on
 * each copy the backlight dial frame, hold switch, help button, LR/MS switch and needles are
 * painted in the order the editors paint them. The back faces follow with their knobs at two sets
 * of values, then the mono back faces. Every picture is looked up by folder and name through find.
 * Each face adds a label row and then its image row, and the rows are stacked on a light ground as
 * wide as the widest row.
 */
#include "Artwork.h"

#include <array>

namespace tarn::artwork
{
namespace
{
    using namespace juce;

    /** drawImage at full opacity: JUCE draws images with the opacity of the current colour. */
    void blit (Graphics& g, const Image& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, bool fillAlpha)
    {
        // Reset before every draw so that a colour left by an earlier setColour cannot make the
        // image translucent.
        g.setOpacity (1.0f);
        g.drawImage (img, dx, dy, dw, dh, sx, sy, sw, sh, fillAlpha);
    }

    void blitAt (Graphics& g, const Image& img, int x, int y)
    {
        g.setOpacity (1.0f);
        g.drawImageAt (img, x, y);
    }


    // Linear search on folder and name. When nothing matches, debug builds assert and the caller
    // gets the same empty static Image.
    const Image& find (const std::vector<Picture>& pictures, const String& folder, const String& name)
    {
        for (const auto& p : pictures)
            if (p.folder == folder && p.name == name)
                return p.image;
        jassertfalse;
        static Image none;
        return none;
    }

    Point<float> toFloatPoint (Point<double> p)      { return { (float) p.x, (float) p.y }; }

    // The path runs from radius inner to radius outer along the angle, and butt caps make the
    // stroke end at those two radii.
    void strokeNeedle (Graphics& g, Point<double> pivot, double angle, double inner, double outer, float width, Colour c)
    {
        Path p;
        p.startNewSubPath (toFloatPoint (needlePoint (pivot, angle, inner)));
        p.lineTo (toFloatPoint (needlePoint (pivot, angle, outer)));
        p.closeSubPath();
        g.setColour (c);
        g.strokePath (p, PathStrokeType (width, PathStrokeType::mitered, PathStrokeType::butt));
    }

    // needle and hold are meter readings, led is the frame of the 20-pixel-tall LED strip, and
    // showHold says whether the red hold needle is drawn.
    struct NeedleSet { double needle, hold; int led; bool showHold; };

    /** A VU meter as the plug-in paints it: LED first, black needle, red hold needle. */
    void paintVuMeter (Graphics& g, Point<int> origin, const Image& led, const NeedleSet& s)
    {
        // The saved state restores the clip and origin on return. After setOrigin, all geometry is
        // in meter coordinates, and the clip hides the part of the needle below the meter, since
        // the pivot (y 155) lies under its 116-pixel height.
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (origin.x, origin.y, VuGeometry::meterWidth, VuGeometry::meterHeight);
        g.setOrigin (origin);
        const Point<double> pivot (VuGeometry::pivotX, VuGeometry::pivotY);
        // The LED goes first so the needles pass over it. LED frame k starts at source y 20 k, so
        // frame 2 starts at y 40.
        blit (g, led, VuGeometry::ledX, VuGeometry::ledY, 20, 20, 0, 20 * s.led, 20, 20, false);
        // Readings are held to -0.05 to 1.5 before the law. +3 VU (about 1.413) passes through
        // unchanged.
        const auto clampValue = [] (double v) { return jlimit (-0.05, 1.5, v); };
        strokeNeedle (g, pivot, vuAngle (clampValue (s.needle)), VuGeometry::needleInner, VuGeometry::needleOuter, 2.4f, Colours::black);
        if (s.showHold)
            strokeNeedle (g, pivot, vuAngle (clampValue (s.hold)), VuGeometry::holdInner, VuGeometry::needleOuter, 2.8f, Colour (220, 0, 0));
    }

    /** A PPM meter as the plug-in paints it: cream needle, red hold needle, LED last. */
    void paintPpmMeter (Graphics& g, Point<int> origin, double pivotX, const Image& led, const NeedleSet& s)
    {
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (origin.x, origin.y, PpmGeometry::meterWidth, PpmGeometry::meterHeight);
        g.setOrigin (origin);
        const Point<double> pivot (pivotX, PpmGeometry::pivotY);
        // Unlike the VU meter, the reading reaches ppmAngle unclamped.
        strokeNeedle (g, pivot, ppmAngle (s.needle), PpmGeometry::needleInner, PpmGeometry::needleOuter, 2.4f, Colour (229, 218, 202));
        if (s.showHold)
            strokeNeedle (g, pivot, ppmAngle (s.hold), PpmGeometry::holdInner, PpmGeometry::needleOuter, 2.8f, Colours::red);
        // The LED is drawn after the needles, so it covers them where they cross it.
        blit (g, led, PpmGeometry::ledX, PpmGeometry::ledY, 20, 20, 0, 20 * s.led, 20, 20, false);
    }

    /** The hold switch as its look draws it: the frame at x + 9, cut off at the slider's right edge. */
    void paintHoldSwitch (Graphics& g, const Image& strip, Rectangle<int> slider, int value)
    {
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (slider);
        // Maps value 0 to frame 0, 2 to frame 1 and any other value to frame 2. The preview passes
        // i % 3, so its four copies show frames 0, 2, 1 and 0.
        const int frame = value == 0 ? 0 : (value == 2 ? 1 : 2);
        // The clip is the slider, and the frame starts 9 pixels in, so only 78 of the frame's
        // columns show (87 - 9).
        blit (g, strip, slider.getX() + 9, slider.getY(), 87, 24, 0, 24 * frame, 87, 24, false);
    }

    void paintKnob (Graphics& g, const Image& strip, Rectangle<int> r, int frame)
    {
        // A negative frame draws no knob. Frame f starts at source y 41 f.
        if (frame >= 0)
            blit (g, strip, r.getX(), r.getY(), 43, 41, 0, 41 * frame, 43, 41, false);
    }

    void valueText (Graphics& g, const String& s, Rectangle<int> r)
    {
        // withBrightness scales (178, 177, 177) so its largest channel becomes 0.8 of 255, which
        // gives about (204, 203, 203).
        g.setColour (Colour (178, 177, 177).withBrightness (0.8f));
        g.setFont (10.0f);
        // One line, bottom-centred, squeezed to at most 70 % width before it is cut.
        g.drawFittedText (s, r, Justification::centredBottom, 1, 0.7f);
    }

    Image label (const String& s, int width)
    {
        // A 16-pixel caption row with the text inset 4 pixels on each side.
        Image img (Image::ARGB, width, 16, true);
        Graphics g (img);
        g.fillAll (Colour (250, 250, 250));
        g.setColour (Colours::black);
        g.setFont (12.0f);
        g.drawText (s, 4, 0, width - 8, 16, Justification::centredLeft);
        return img;
    }
}

Image drawPreview (const std::vector<Picture>& pictures)
{
    std::vector<Image> rows;
    // vuReading (-20) is 0.1 and vuReading (3) is about 1.413.
    const double vu20 = vuReading (-20.0), vu0 = 1.0, vu3 = vuReading (3.0);

    // Needles at rest, at -20 VU, 0 VU and +3 VU (PPM: rest, marks 1, 4 and 7).
    const NeedleSet vuSets[] = { { 0.0, 0.0, 1, false }, { vu20, vuReading (-10.0), 0, true },
                                 { vu0, vuReading (1.0), 1, true }, { vu3, vu3, 2, true } };
    // PPM marks lie 4 dB apart with mark 4 at the reference, so mark n is at 4 (n - 4) dB. For
    // example, -12 dB is mark 1, +4 dB is mark 5 and +12 dB is mark 7.
    const NeedleSet ppmSets[] = { { 0.19, 0.19, 0, false }, { ppmReading (-12.0), ppmReading (-8.0), 0, true },
                                  { ppmReading (0.0), ppmReading (4.0), 1, true }, { ppmReading (12.0), ppmReading (12.0), 2, true } };
    const char* vuTitles[] = { "rest (0)", "-20 VU (hold -10)", "0 VU (hold +1)", "+3 VU (hold +3)" };
    const char* ppmTitles[] = { "rest (0.19)", "mark 1 (hold 2)", "mark 4 = TEST (hold 5)", "mark 7 (hold 7)" };

    // backlight selects the dial frame to draw. The PPM faces use -1, which skips the dial.
    struct Face { String folder, name; bool ppm, stereo; int backlight; };
    const Face faces[] = { { "vu", "frontBackgroundLRImage", false, true, 2 }, { "vu", "frontBackgroundMSImage", false, true, 0 },
                           { "vu_mono", "frontBackgroundImage", false, false, 4 },
                           { "ppm", "frontBackgroundLRImage", true, true, -1 }, { "ppm", "frontBackgroundMSImage", true, true, -1 },
                           { "ppm_mono", "frontBackgroundImage", true, false, -1 } };

    for (const auto& face : faces)
    {
        const auto& background = find (pictures, face.folder, face.name);
        const int w = background.getWidth(), h = background.getHeight();
        // One copy per needle set. i also picks the hold switch value (i % 3) and the help button
        // frame (i % 2).
        for (int i = 0; i < 4; ++i)
        {
            auto img = background.createCopy();
            Graphics g (img);
            if (face.backlight >= 0)
            {
                // The editor draws the dial frame of the current backlight into the background.
                const auto& dial = find (pictures, face.folder, "backlightDialImage");
                // Dial frame k starts at source y 122 k. It lands on the meter origin (12, 16),
                // and for stereo faces also on (277, 16).
                blit (g, dial, 12, 16, 250, 122, 0, 122 * face.backlight, 250, 122, false);
                if (face.stereo)
                    blit (g, dial, 277, 16, 250, 122, 0, 122 * face.backlight, 250, 122, false);
            }

            const auto& hold = find (pictures, face.folder, "holdSwitchImage");
            const auto& help = find (pictures, face.folder, "helpButtonImage");
            // The hold slider sits at x 433 on stereo panels and at x 167 on mono ones.
            paintHoldSwitch (g, hold, { face.stereo ? 433 : 167, 142, 87, 24 }, i % 3);
            blit (g, help, face.stereo ? 528 : 262, 0, 11, 11, 0, 11 * (i % 2), 11, 11, false);
            if (face.stereo)
                blit (g, find (pictures, face.folder, "lrmsButtonImage"), 8, 142, 87, 24, 0, 24 * (face.name.contains ("MS") ? 1 : 0), 87, 24, false);

            if (face.ppm)
            {
                const auto& led = find (pictures, face.folder, "ppmOverLedImage");
                // The right PPM meter uses the pivot one pixel further right.
                paintPpmMeter (g, { 12, 16 }, PpmGeometry::pivotX, led, ppmSets[i]);
                if (face.stereo)
                    paintPpmMeter (g, { 277, 16 }, PpmGeometry::rightPivotX, led, ppmSets[i]);
            }
            else
            {
                const auto& led = find (pictures, face.folder, "vuOverLedImage");
                paintVuMeter (g, { 12, 16 }, led, vuSets[i]);
                if (face.stereo)
                    paintVuMeter (g, { 277, 16 }, led, vuSets[i]);
            }

            // A caption such as "vu/frontBackgroundLRImage: rest (0), backlight 2", as wide as the
            // face.
            rows.push_back (label (face.folder + "/" + face.name + ": " + (face.ppm ? ppmTitles[i] : vuTitles[i])
                                   + (face.backlight >= 0 ? ", backlight " + String (face.backlight) : String()), w));
            rows.push_back (img);
            ignoreUnused (h);
        }
    }

    // Back faces with the knobs as their looks draw them, at the double-click values and at the ends.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Pass 0 sets the knobs to the double-click values and pass 1 sets them to the ends of
        // their ranges.
        const bool ends = pass == 1;
        {
            auto img = find (pictures, "vu", "backBackgroundImage").createCopy();
            Graphics g (img);
            const auto& knob = find (pictures, "vu", "knobImage");
            const int backlight = ends ? 4 : 2, integration = ends ? 20 : 10, reference = ends ? 0 : 12, holdTime = ends ? 0 : 10;
            const int overRef = ends ? 0 : 3, overCount = ends ? 9 : 2, midAtten = ends ? 2 : 0, vuType = ends ? 1 : 0;
            // Backlight step b shows frame 15 + 5 b. Step 2 gives frame 25 (straight up) and step
            // 4 gives frame 35.
            paintKnob (g, knob, { 195, 33, 43, 41 }, 15 + 5 * backlight);
            // 50 frames over 20 steps: 10 gives floor (25) = 25 and 20 gives 50.
            paintKnob (g, knob, { 105, 33, 43, 41 }, (int) std::floor (integration * 50.0 / 20.0));
            // 12 gives floor (25.08) = 25, 24 gives floor (50.16) = 50, and 0 gives 0.
            paintKnob (g, knob, { 24, 34, 43, 41 }, (int) std::floor (reference * 2.0899999141693115));
            paintKnob (g, knob, { 64, 108, 43, 41 }, (int) std::floor (holdTime * 50.0 / 20.0));
            // Stepped knobs take their frame from a table. overRef 3 gives frame 44, and overCount
            // 2 gives 12 while 9 gives 48.
            paintKnob (g, knob, { 434, 33, 43, 41 }, std::array<int, 4> { 6, 19, 32, 44 }[(size_t) overRef]);
            paintKnob (g, knob, { 475, 109, 43, 41 }, std::array<int, 10> { 2, 8, 12, 18, 23, 28, 33, 37, 42, 48 }[(size_t) overCount]);
            // The VU type and mid attenuation switch frames are each 41 pixels tall and sit on the
            // back picture at the positions of their frame 0.
            blit (g, find (pictures, "vu", "vuTypeButtonImage"), 140, 125, 65, 41, 0, 41 * vuType, 65, 41, false);
            blit (g, find (pictures, "vu", "midAttenSwitchImage"), 215, 125, 70, 41, 0, 41 * midAtten, 70, 41, false);
            // The value texts and the version go into the dark boxes of the back picture.
            valueText (g, "v.2.0.0", { 290, 84, 110, 14 });
            valueText (g, ends ? "-24.0dBFS" : "-12.0dBFS", { 14, 73, 62, 14 });
            valueText (g, ends ? "1697ms" : "300ms", { 100, 72, 52, 14 });
            valueText (g, ends ? "0.10s" : "1.00s", { 59, 147, 52, 14 });
            rows.push_back (label (String ("vu/backBackgroundImage: ") + (ends ? "ends" : "double-click values"), 540));
            rows.push_back (img);
        }
        {
            auto img = find (pictures, "ppm", "backBackgroundImage").createCopy();
            Graphics g (img);
            const auto& knob = find (pictures, "ppm", "knobImage");
            // These are the same knob laws as on the VU back, with other positions and values. The
            // PPM mid attenuation switch below uses 67-pixel frames.
            const int reference = ends ? 24 : 12, integration = ends ? 0 : 10, holdTime = ends ? 20 : 10, fallBack = ends ? 0 : 10;
            const int overRef = ends ? 3 : 0, overCount = ends ? 0 : 2, midAtten = ends ? 1 : 0;
            paintKnob (g, knob, { 24, 34, 43, 41 }, (int) std::floor (reference * 2.0899999141693115));
            paintKnob (g, knob, { 136, 33, 43, 41 }, (int) std::floor (integration * 50.0 / 20.0));
            paintKnob (g, knob, { 80, 109, 43, 41 }, (int) std::floor (holdTime * 50.0 / 20.0));
            paintKnob (g, knob, { 192, 109, 43, 41 }, (int) std::floor (fallBack * 50.0 / 20.0));
            paintKnob (g, knob, { 418, 33, 43, 41 }, std::array<int, 4> { 6, 19, 32, 44 }[(size_t) overRef]);
            paintKnob (g, knob, { 475, 109, 43, 41 }, std::array<int, 10> { 2, 8, 12, 18, 23, 28, 33, 37, 42, 48 }[(size_t) overCount]);
            blit (g, find (pictures, "ppm", "midAttenSwitchImage"), 200, 34, 70, 67, 0, 67 * midAtten, 70, 67, false);
            valueText (g, "v.2.0.0", { 280, 84, 110, 14 });
            valueText (g, ends ? "0.0dBFS" : "-12.0dBFS", { 14, 73, 62, 14 });
            valueText (g, ends ? "0.0ms" : "10.0ms", { 132, 72, 52, 14 });
            valueText (g, ends ? "0.10s" : "1.00s", { 187, 147, 52, 14 });
            valueText (g, ends ? "10.00s" : "1.00s", { 75, 147, 52, 14 });
            rows.push_back (label (String ("ppm/backBackgroundImage: ") + (ends ? "ends" : "double-click values"), 540));
            rows.push_back (img);
        }
    }
    // The mono back faces carry only the version text, at x 84 for vu_mono and 82 for ppm_mono.
    for (const char* folder : { "vu_mono", "ppm_mono" })
    {
        auto img = find (pictures, folder, "backBackgroundImage").createCopy();
        Graphics g (img);
        valueText (g, "v.2.0.0", { String (folder) == "vu_mono" ? 84 : 82, 84, 110, 14 });
        rows.push_back (label (String (folder) + "/backBackgroundImage", 274));
        rows.push_back (img);
    }

    int width = 0, height = 0;
    // Each row takes its height plus 2 pixels of gap. A label and a front face together take 18 +
    // 169 = 187 pixels.
    for (const auto& r : rows) { width = jmax (width, r.getWidth()); height += r.getHeight() + 2; }
    // An RGB sheet, so the stacked rows lose their alpha on the light ground.
    Image sheet (Image::RGB, width, height, true);
    Graphics g (sheet);
    g.fillAll (Colour (250, 250, 250));
    int y = 0;
    for (const auto& r : rows) { blitAt (g, r, 0, y); y += r.getHeight() + 2; }
    return sheet;
}
}
