// Checks the committed pictures in resources/: what the plug-ins' editors rely on when they decode
// them (sizes, frame counts, pixel formats, opacity, which frame shows what) and that the dial marks
// lie where the needle laws put the needles. The laws are written out here again from the meters'
// definitions, so that a wrong law in the generator shows up as marks away from the needle.

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
    using juce::Colour;
    using juce::Image;

    constexpr double pi = 3.14159265358979323846;

    juce::File resources()     { return juce::File (TARN_RESOURCES_DIR); }

    juce::File pictureFile (const char* folder, const char* name)
    {
        return resources().getChildFile (folder).getChildFile (juce::String (name) + ".png");
    }

    Image load (const char* folder, const char* name)
    {
        return juce::ImageFileFormat::loadFrom (pictureFile (folder, name));
    }

    /** The PNG header's bit depth and colour type (2 RGB, 6 RGBA). */
    std::pair<int, int> pngFormat (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.getSize() < 26)
            return { -1, -1 };
        const auto* bytes = static_cast<const juce::uint8*> (data.getData());
        return { bytes[24], bytes[25] };
    }

    float luminance (Colour c)     { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

    bool allOpaque (const Image& img)
    {
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt (x, y).getAlpha() != 255)
                    return false;
        return true;
    }

    /** The darkest (or brightest) pixel luminance in the 3 x 3 pixels around a point. */
    float extremeAround (const Image& img, double x, double y, bool darkest)
    {
        const int cx = (int) std::floor (x), cy = (int) std::floor (y);
        float best = darkest ? 1000.0f : -1.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const float l = luminance (img.getPixelAt (cx + dx, cy + dy));
                best = darkest ? std::min (best, l) : std::max (best, l);
            }
        return best;
    }

    /** The reddest pixel around a point: red minus green, which keeps the red ink apart from the
        deepest yellow backlight. */
    float rednessAround (const Image& img, double x, double y)
    {
        const int cx = (int) std::floor (x), cy = (int) std::floor (y);
        float best = -1000.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto c = img.getPixelAt (cx + dx, cy + dy);
                best = std::max (best, (float) c.getRed() - (float) c.getGreen());
            }
        return best;
    }

    // The VU needle: 1.0 at 0 VU; pivot (128, 155) in the meter; a point at radius r lies at
    // (pivot.x + 0.5 + r cos a, pivot.y + 0.5 - r sin a).
    double vuRadians (double v)
    {
        const double g = v > 0 ? std::pow (v / 1.44, 1.2) : v / 1.44;
        return (136.5 - 91.0 * g) * pi / 180.0;
    }

    // The PPM needle: 3.75 degrees per decibel, 20 log10 (16 v) = 24 straight up.
    double ppmRadians (double v)     { return pi - 20.0 * std::log10 (16.0 * v) * pi / 48.0; }

    struct Spot { double x, y; };

    Spot along (double originX, double originY, double pivotX, double pivotY, double angle, double r)
    {
        return { originX + pivotX + 0.5 + r * std::cos (angle), originY + pivotY + 0.5 - r * std::sin (angle) };
    }

    /** The colour at a point, interpolated between the four nearest pixel centres. */
    Colour sample (const Image& img, double x, double y)
    {
        const double fx = x - 0.5, fy = y - 0.5;
        const int x0 = (int) std::floor (fx), y0 = (int) std::floor (fy);
        const double tx = fx - x0, ty = fy - y0;
        double rgb[3] = {};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                const auto c = img.getPixelAt (x0 + i, y0 + j);
                const double w = (i ? tx : 1.0 - tx) * (j ? ty : 1.0 - ty);
                rgb[0] += w * c.getRed(); rgb[1] += w * c.getGreen(); rgb[2] += w * c.getBlue();
            }
        return Colour ((juce::uint8) juce::roundToInt (rgb[0]), (juce::uint8) juce::roundToInt (rgb[1]),
                       (juce::uint8) juce::roundToInt (rgb[2]));
    }

    /** Where a tick crosses the circle of radius r near the given angle: the ink-weighted centre
        of the crossing, as a distance in pixels along the circle from that angle (positive
        anticlockwise). Looks 3 degrees to either side. */
    double tickOffsetPixels (const Image& img, double originX, double originY, double pivotX, double pivotY,
                             double angle, double r, const std::function<double (Colour)>& ink)
    {
        const int n = 241;
        const double range = 3.0 * pi / 180.0;
        std::vector<double> w ((size_t) n), a ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            a[(size_t) i] = angle - range + 2.0 * range * i / (n - 1);
            const auto p = along (originX, originY, pivotX, pivotY, a[(size_t) i], r);
            w[(size_t) i] = ink (sample (img, p.x, p.y));
        }
        const double base = *std::min_element (w.begin(), w.end());
        double sum = 0.0, moment = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sum += w[(size_t) i] - base;
            moment += (w[(size_t) i] - base) * (a[(size_t) i] - angle);
        }
        return sum > 0.0 ? r * moment / sum : 1.0e9;
    }

    double darkInk (Colour c)     { return 255.0 - luminance (c); }
    double redInk (Colour c)      { return (double) c.getRed() - (double) c.getGreen(); }
    double lightInk (Colour c)    { return luminance (c); }

    struct Expected { const char* folder; const char* name; int width, height, frames; bool opaque, rgb; };

    const Expected expectedPictures[] = {
        { "vu", "frontBackgroundLRImage", 540, 167, 1, true, false },
        { "vu", "frontBackgroundMSImage", 540, 167, 1, true, false },
        { "vu", "backlightDialImage", 250, 610, 5, true, false },
        { "vu", "holdSwitchImage", 86, 72, 3, false, false },
        { "vu", "lrmsButtonImage", 87, 48, 2, false, false },
        { "vu", "helpButtonImage", 11, 22, 2, false, false },
        { "vu", "vuOverLedImage", 20, 60, 3, false, false },
        { "vu", "backBackgroundImage", 540, 167, 1, true, false },
        { "vu", "knobImage", 43, 2091, 51, false, false },
        { "vu", "vuTypeButtonImage", 65, 82, 2, false, false },
        { "vu", "midAttenSwitchImage", 70, 123, 3, true, true },
        { "ppm", "frontBackgroundLRImage", 540, 167, 1, true, false },
        { "ppm", "frontBackgroundMSImage", 540, 167, 1, true, false },
        { "ppm", "holdSwitchImage", 86, 72, 3, false, false },
        { "ppm", "lrmsButtonImage", 87, 48, 2, false, false },
        { "ppm", "helpButtonImage", 11, 22, 2, false, false },
        { "ppm", "ppmOverLedImage", 20, 60, 3, false, false },
        { "ppm", "backBackgroundImage", 540, 167, 1, true, false },
        { "ppm", "knobImage", 43, 2091, 51, false, false },
        { "ppm", "midAttenSwitchImage", 70, 201, 3, true, true },
        { "vu_mono", "frontBackgroundImage", 274, 167, 1, true, false },
        { "vu_mono", "backBackgroundImage", 274, 167, 1, true, false },
        { "vu_mono", "backlightDialImage", 250, 610, 5, true, false },
        { "vu_mono", "holdSwitchImage", 86, 72, 3, false, false },
        { "vu_mono", "helpButtonImage", 11, 22, 2, false, false },
        { "vu_mono", "vuOverLedImage", 20, 60, 3, false, false },
        { "ppm_mono", "frontBackgroundImage", 274, 167, 1, true, false },
        { "ppm_mono", "backBackgroundImage", 274, 167, 1, true, false },
        { "ppm_mono", "holdSwitchImage", 86, 72, 3, false, false },
        { "ppm_mono", "helpButtonImage", 11, 22, 2, false, false },
        { "ppm_mono", "ppmOverLedImage", 20, 60, 3, false, false },
    };

    bool sameRegion (const Image& a, int ax, int ay, const Image& b, int bx, int by, int w, int h)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (a.getPixelAt (ax + x, ay + y) != b.getPixelAt (bx + x, by + y))
                    return false;
        return true;
    }
}

//==================================================================================================
TEST (Artwork, EveryPictureHasItsSizeFormatAndOpacity)
{
    for (const auto& e : expectedPictures)
    {
        SCOPED_TRACE (juce::String (e.folder) + "/" + e.name);
        const auto file = pictureFile (e.folder, e.name);
        ASSERT_TRUE (file.existsAsFile());
        const auto img = load (e.folder, e.name);
        ASSERT_TRUE (img.isValid());
        EXPECT_EQ (img.getWidth(), e.width);
        EXPECT_EQ (img.getHeight(), e.height);
        EXPECT_EQ (e.height % e.frames, 0);

        const auto [depth, colourType] = pngFormat (file);
        EXPECT_EQ (depth, 8);
        EXPECT_EQ (colourType, e.rgb ? 2 : 6);
        if (e.opaque)
        {
            EXPECT_TRUE (allOpaque (img));
        }
    }
}

TEST (Artwork, NoOtherFilesInResources)
{
    for (const auto& f : resources().findChildFiles (juce::File::findFiles, true, "*"))
    {
        bool known = false;
        for (const auto& e : expectedPictures)
            known = known || f == pictureFile (e.folder, e.name);
        EXPECT_TRUE (known) << f.getFullPathName();
    }
}

TEST (Artwork, PicturesSharedByPlugInsAreTheSame)
{
    const char* shared[][3] = { { "holdSwitchImage", "vu", "ppm" }, { "holdSwitchImage", "vu", "vu_mono" },
                                { "holdSwitchImage", "vu", "ppm_mono" }, { "helpButtonImage", "vu", "ppm" },
                                { "helpButtonImage", "vu", "vu_mono" }, { "helpButtonImage", "vu", "ppm_mono" },
                                { "lrmsButtonImage", "vu", "ppm" }, { "knobImage", "vu", "ppm" },
                                { "backlightDialImage", "vu", "vu_mono" }, { "vuOverLedImage", "vu", "vu_mono" },
                                { "ppmOverLedImage", "ppm", "ppm_mono" } };
    for (const auto& s : shared)
    {
        SCOPED_TRACE (juce::String (s[0]) + " in " + s[1] + " and " + s[2]);
        const auto a = load (s[1], s[0]), b = load (s[2], s[0]);
        ASSERT_TRUE (a.isValid() && b.isValid());
        ASSERT_EQ (a.getBounds(), b.getBounds());
        EXPECT_TRUE (sameRegion (a, 0, 0, b, 0, 0, a.getWidth(), a.getHeight()));
    }
}

//==================================================================================================
// The VU dial: every mark under the needle at its reading, in every backlight frame and in the
// dials painted into the front pictures.

namespace
{
    struct VuMark { double vu; bool red; };
    const VuMark vuMarks[] = { { -20, false }, { -10, false }, { -7, false }, { -5, false }, { -3, false }, { -2, false },
                               { -1, false }, { 0, false }, { 1, true }, { 2, true }, { 3, true } };

    void checkVuDial (const Image& img, int originX, int originY, const juce::String& what)
    {
        SCOPED_TRACE (what);
        const double r = 127.0;     // inside the main ticks, above the scale line and red band

        for (const auto& m : vuMarks)
        {
            SCOPED_TRACE ("mark " + juce::String (m.vu) + " VU");
            const double a = vuRadians (std::pow (10.0, m.vu / 20.0));
            const auto on = along (originX, originY, 128.0, 155.0, a, r);
            if (m.red)
                EXPECT_GT (rednessAround (img, on.x, on.y), 130.0f);
            else
                EXPECT_LT (extremeAround (img, on.x, on.y, true), 110.0f);

            // The tick is centred on the needle's line to a third of a pixel.
            const double offset = tickOffsetPixels (img, originX, originY, 128.0, 155.0, a, r, m.red ? redInk : darkInk);
            EXPECT_LT (std::abs (offset), 0.33) << "tick centre " << offset << " pixels from the needle";
        }

        // Between the marks the face is bare: a mark two degrees away from the law would fail.
        for (double vu : { -20.0, -10.0, 0.0, 3.0 })
        {
            for (double off : { -2.0, 2.0 })
            {
                const double a = vuRadians (std::pow (10.0, vu / 20.0)) + off * pi / 180.0;
                const auto p = along (originX, originY, 128.0, 155.0, a, r);
                SCOPED_TRACE ("beside " + juce::String (vu) + " VU by " + juce::String (off) + " degrees");
                EXPECT_GT (extremeAround (img, p.x, p.y, true), 150.0f);
                EXPECT_LT (rednessAround (img, p.x, p.y), 100.0f);
            }
        }
    }
}

TEST (Artwork, VuDialMarksLieUnderTheNeedle)
{
    const auto strip = load ("vu", "backlightDialImage");
    ASSERT_TRUE (strip.isValid());
    for (int k = 0; k < 5; ++k)
        checkVuDial (strip, 0, 122 * k, "dial frame " + juce::String (k));

    for (const char* name : { "frontBackgroundLRImage", "frontBackgroundMSImage" })
    {
        const auto front = load ("vu", name);
        ASSERT_TRUE (front.isValid());
        checkVuDial (front, 12, 16, juce::String (name) + " left");
        checkVuDial (front, 277, 16, juce::String (name) + " right");
    }
    checkVuDial (load ("vu_mono", "frontBackgroundImage"), 12, 16, "mono front");
}

TEST (Artwork, FrontPicturesCarryDialFrameZero)
{
    const auto strip = load ("vu", "backlightDialImage");
    for (const char* name : { "frontBackgroundLRImage", "frontBackgroundMSImage" })
    {
        const auto front = load ("vu", name);
        EXPECT_TRUE (sameRegion (front, 12, 16, strip, 0, 0, 250, 122)) << name;
        EXPECT_TRUE (sameRegion (front, 277, 16, strip, 0, 0, 250, 122)) << name;
    }
    EXPECT_TRUE (sameRegion (load ("vu_mono", "frontBackgroundImage"), 12, 16, strip, 0, 0, 250, 122));
}

TEST (Artwork, BacklightFramesRunFromDeepToPaleYellow)
{
    const auto strip = load ("vu", "backlightDialImage");
    float lastSaturation = 2.0f, lastBrightness = -1.0f;
    for (int k = 0; k < 5; ++k)
    {
        // A bare spot of the face, left of the VU legend.
        const auto c = strip.getPixelAt (40, 122 * k + 100);
        EXPECT_GT ((int) c.getRed(), (int) c.getBlue() + 30) << "frame " << k << " is yellow";
        EXPECT_LT (c.getSaturation(), lastSaturation) << "frame " << k;
        EXPECT_GT (luminance (c), lastBrightness) << "frame " << k;
        lastSaturation = c.getSaturation();
        lastBrightness = luminance (c);
    }
}

//==================================================================================================
// The PPM dials: figures 1 to 7 at 4 dB steps, 4 at the reference level, for each meter's pivot.

namespace
{
    void checkPpmDial (const Image& img, int originX, double pivotX, const juce::String& what)
    {
        SCOPED_TRACE (what);
        const double r = 114.0;     // inside the main ticks
        for (int n = 1; n <= 7; ++n)
        {
            const double dB = 4.0 * (n - 4);
            const double a = ppmRadians (std::pow (10.0, dB / 20.0));
            const auto on = along (originX, 16, pivotX, 149.8, a, r);
            EXPECT_GT (extremeAround (img, on.x, on.y, false), 180.0f) << "mark " << n;
            const double offset = tickOffsetPixels (img, originX, 16, pivotX, 149.8, a, r, lightInk);
            EXPECT_LT (std::abs (offset), 0.33) << "mark " << n << ": tick centre " << offset << " pixels from the needle";
            for (double off : { -2.0, 2.0 })
            {
                const auto p = along (originX, 16, pivotX, 149.8, a + off * pi / 180.0, r);
                EXPECT_LT (extremeAround (img, p.x, p.y, false), 90.0f) << "beside mark " << n << " by " << off;
            }
        }
    }
}

TEST (Artwork, PpmDialMarksLieUnderTheNeedle)
{
    for (const char* name : { "frontBackgroundLRImage", "frontBackgroundMSImage" })
    {
        const auto front = load ("ppm", name);
        ASSERT_TRUE (front.isValid());
        checkPpmDial (front, 12, 126.0, juce::String (name) + " left");
        checkPpmDial (front, 277, 127.0, juce::String (name) + " right");
    }
    checkPpmDial (load ("ppm_mono", "frontBackgroundImage"), 12, 126.0, "mono front");
}

//==================================================================================================
// Controls

TEST (Artwork, KnobPointerTurnsFromSevenToFiveOClock)
{
    const auto strip = load ("vu", "knobImage");
    ASSERT_TRUE (strip.isValid());
    for (int f = 0; f <= 50; ++f)
    {
        const double a = (-150.0 + 6.0 * f) * pi / 180.0;     // clockwise from straight up
        const double r = 11.0;
        const double x = 21.5 + r * std::sin (a), y = 41 * f + 20.5 - r * std::cos (a);
        const double ox = 21.5 - r * std::sin (a), oy = 41 * f + 20.5 + r * std::cos (a);
        EXPECT_GT (extremeAround (strip, x, y, false), 200.0f) << "pointer of frame " << f;
        EXPECT_LT (extremeAround (strip, ox, oy, false), 120.0f) << "opposite the pointer of frame " << f;
    }
}

TEST (Artwork, LedFramesGoFromDarkToDimToBright)
{
    for (const auto& [folder, name] : { std::pair<const char*, const char*> { "vu", "vuOverLedImage" },
                                        std::pair<const char*, const char*> { "ppm", "ppmOverLedImage" } })
    {
        const auto strip = load (folder, name);
        ASSERT_TRUE (strip.isValid());
        float last = -1.0f;
        for (int f = 0; f < 3; ++f)
        {
            float red = 0.0f;
            for (int y = 8; y < 12; ++y)
                for (int x = 8; x < 12; ++x)
                    red += strip.getPixelAt (x, 20 * f + y).getRed();
            EXPECT_GT (red, last + 16.0f * 30.0f) << name << " frame " << f;
            last = red;
        }
        EXPECT_EQ (strip.getPixelAt (0, 0).getAlpha(), 0) << name << ": the corners let the dial show";
    }
}

TEST (Artwork, SwitchLeversMoveAsTheFramesSay)
{
    // Hold switch: 0 lever left (OFF), 1 lever right (HOLD), 2 standing in the middle. The lever's
    // chrome is the brightest thing left or right of the bushing at (38, 14).
    const auto hold = load ("vu", "holdSwitchImage");
    auto leftOf = [] (const Image& img, int frameTop, double x) { return extremeAround (img, x, frameTop + 13.0, false); };
    EXPECT_GT (leftOf (hold, 0, 29.0), 170.0f);
    EXPECT_LT (leftOf (hold, 0, 47.0), 120.0f);
    EXPECT_GT (leftOf (hold, 24, 47.0), 170.0f);
    EXPECT_LT (leftOf (hold, 24, 29.0), 120.0f);
    EXPECT_LT (leftOf (hold, 48, 29.0), 120.0f);
    EXPECT_LT (leftOf (hold, 48, 47.0), 120.0f);

    // LR/MS: 0 lever towards LR, 1 towards MS, about the bushing at (43.5, 12.5).
    const auto lrms = load ("vu", "lrmsButtonImage");
    EXPECT_GT (extremeAround (lrms, 34.0, 11.5, false), 170.0f);
    EXPECT_LT (extremeAround (lrms, 53.0, 11.5, false), 120.0f);
    EXPECT_GT (extremeAround (lrms, 53.0, 35.5, false), 170.0f);
    EXPECT_LT (extremeAround (lrms, 34.0, 35.5, false), 120.0f);

    // Help button: the question mark of frame 1 brighter than that of frame 0.
    const auto help = load ("vu", "helpButtonImage");
    EXPECT_GT (extremeAround (help, 5.5, 11.0 + 5.0, false), extremeAround (help, 5.5, 5.0, false) + 60.0f);
}

TEST (Artwork, HoldSwitchCutOffColumnsMatchThePanel)
{
    // The look draws the 86-pixel frame 9 pixels into the 87-pixel slider, so frame columns 78 to
    // 85 never show: the front picture carries them, identical in every frame.
    const auto hold = load ("vu", "holdSwitchImage");
    EXPECT_TRUE (sameRegion (hold, 78, 0, hold, 78, 24, 8, 24));
    EXPECT_TRUE (sameRegion (hold, 78, 0, hold, 78, 48, 8, 24));

    struct Front { const char* folder; const char* name; int sliderX; };
    for (const auto& f : { Front { "vu", "frontBackgroundLRImage", 433 }, Front { "ppm", "frontBackgroundMSImage", 433 },
                           Front { "vu_mono", "frontBackgroundImage", 167 }, Front { "ppm_mono", "frontBackgroundImage", 167 } })
    {
        const auto front = load (f.folder, f.name);
        EXPECT_TRUE (sameRegion (front, f.sliderX + 9 + 2, 144, hold, 2, 48 + 2, 82, 20)) << f.folder << "/" << f.name;
    }
}

TEST (Artwork, BackSwitchFramesRepeatTheBackPicture)
{
    // Frame 0 of the switches cut from the back picture is the picture itself; the other frames
    // differ only where the lever moves.
    const auto vuBack = load ("vu", "backBackgroundImage");
    const auto vuType = load ("vu", "vuTypeButtonImage");
    const auto vuMid = load ("vu", "midAttenSwitchImage");
    EXPECT_TRUE (sameRegion (vuBack, 140, 125, vuType, 0, 0, 65, 41));
    EXPECT_FALSE (sameRegion (vuType, 0, 0, vuType, 0, 41, 65, 41));
    EXPECT_TRUE (sameRegion (vuBack, 215, 125, vuMid, 0, 0, 70, 41));
    EXPECT_TRUE (sameRegion (vuMid, 0, 0, vuMid, 0, 41, 70, 20)) << "captions stay";
    EXPECT_FALSE (sameRegion (vuMid, 0, 0, vuMid, 0, 41, 70, 41));
    EXPECT_FALSE (sameRegion (vuMid, 0, 41, vuMid, 0, 82, 70, 41));

    const auto ppmBack = load ("ppm", "backBackgroundImage");
    const auto ppmMid = load ("ppm", "midAttenSwitchImage");
    EXPECT_TRUE (sameRegion (ppmBack, 200, 34, ppmMid, 0, 0, 70, 67));
    EXPECT_FALSE (sameRegion (ppmMid, 0, 0, ppmMid, 0, 67, 70, 67));
    EXPECT_FALSE (sameRegion (ppmMid, 0, 67, ppmMid, 0, 134, 70, 67));
}

TEST (Artwork, BackPicturesAreDarkWhereTheValueTextsGo)
{
    // The panels write their texts and the version in (204, 203, 203): the ground must be dark.
    struct Box { const char* folder; int x, y, w, h; };
    for (const auto& b : { Box { "vu", 290, 84, 110, 14 }, Box { "vu", 14, 73, 62, 14 }, Box { "vu", 100, 72, 52, 14 },
                           Box { "vu", 59, 147, 52, 14 }, Box { "ppm", 280, 84, 110, 14 }, Box { "ppm", 14, 73, 62, 14 },
                           Box { "ppm", 132, 72, 52, 14 }, Box { "ppm", 187, 147, 52, 14 }, Box { "ppm", 75, 147, 52, 14 },
                           Box { "vu_mono", 84, 84, 110, 14 }, Box { "ppm_mono", 82, 84, 110, 14 } })
    {
        const auto img = load (b.folder, "backBackgroundImage");
        float brightest = 0.0f;
        // The texts are bottom-centred in a 10-pixel font: check the middle of the lower 10 rows.
        for (int y = b.y + b.h - 11; y < b.y + b.h; ++y)
            for (int x = b.x + b.w / 2 - 15; x < b.x + b.w / 2 + 15; ++x)
                brightest = std::max (brightest, luminance (img.getPixelAt (x, y)));
        EXPECT_LT (brightest, 90.0f) << b.folder << " text box at " << b.x << ", " << b.y;
    }
}
