/*
 * Renders every bitmap the meter editors use and returns them as a list of Picture entries, each
 * tagged with a folder, a name, a frame count and an opaque flag. Small drawing helpers build the
 * hardware parts (screws, plates, toggles, LEDs, knobs), and the dial painters draw the VU and PPM
 * scales. drawStrip stacks one painted frame per control position into a vertical film strip.
 * drawAllPictures builds the shared strips first, then composes the front faces by blitting from
 * those strips and cuts the back-face switch strips out of back panels redrawn once per switch
 * position. Textures come from seeded Random generators, so repeated runs give identical pixels.
 */
#include "Artwork.h"

#include <array>
#include <functional>

namespace tarn::artwork
{
namespace
{
    using namespace juce;

    /** drawImage at full opacity: JUCE draws images with the opacity of the current colour. */
    void blit (Graphics& g, const Image& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, bool fillAlpha)
    {
        // Resetting the opacity cancels any translucent colour left in the context by an earlier
        // drawText or fill, such as silkscreen.withAlpha (0.75f), which would otherwise fade the
        // blitted image.
        g.setOpacity (1.0f);
        // Every call in this file passes false for fillAlpha, so the source image's own pixels and
        // alpha are drawn rather than the current brush.
        g.drawImage (img, dx, dy, dw, dh, sx, sy, sw, sh, fillAlpha);
    }

    // Same opacity reset as blit, for an unscaled copy at (x, y); cropStrip uses this to stack the
    // cropped panel areas.
    void blitAt (Graphics& g, const Image& img, int x, int y)
    {
        g.setOpacity (1.0f);
        g.drawImageAt (img, x, y);
    }


    // Converts degrees to radians for knobDirection, the knurl lighting and the angular offsets
    // used to place the dial signs and stop pins.
    constexpr double degToRad = MathConstants<double>::pi / 180.0;

    //==============================================================================================
    // Colours

    const Colour dialInk     (28, 22, 16);      // black printing on the backlit VU dial
    const Colour dialRed     (200, 34, 24);     // red zone and red figures
    const Colour silkscreen  (226, 226, 219);   // light printing on dark panels and plates
    const Colour engraving   (30, 30, 32);      // engraved, black-filled letters on light metal
    const Colour vuPanel     (188, 190, 192);   // brushed aluminium of the VU fronts
    const Colour ppmPanel    (66, 68, 72);      // brushed anthracite of the PPM fronts
    const Colour backPanel   (40, 41, 44);      // painted back faces

    /** Backlight colour of dial frame k (0 deepest yellow .. 4 palest). */
    Colour backlightColour (int k)
    {
        // The five colours are built once on the first call. Index 0 is the deepest yellow and
        // index 4 the palest, matching dial frames 0 to 4 and the colour dots round the backlight
        // knob.
        static const std::array<Colour, 5> colours { Colour (240, 182, 36), Colour (244, 198, 70),
                                                     Colour (247, 214, 112), Colour (249, 229, 158),
                                                     Colour (251, 243, 206) };
        // Out-of-range indices clamp to the nearest end, so k = 7 gives the palest colour and k =
        // -1 the deepest, and the array is never read out of bounds.
        return colours[(size_t) jlimit (0, 4, k)];
    }

    //==============================================================================================
    // Small helpers

    Image newImage (int w, int h, bool alpha = true)
    {
        // The image is created cleared, so an ARGB image starts fully transparent and an RGB one
        // starts black. A software image keeps its pixels in memory, where the BitmapData writes
        // in fillBrushed and fillPainted go.
        return Image (alpha ? Image::ARGB : Image::RGB, w, h, true, SoftwareImageType());
    }

    Font makeFont (float height, bool bold = true, float horizontalScale = 1.0f, float kerning = 0.0f)
    {
        // Every piece of text in the artwork gets its font here, so changing the family or the
        // bold default changes all of the lettering at once.
        Font f ("DejaVu Sans", height, bold ? Font::bold : Font::plain);
        // A scale below 1 narrows the glyphs, for example 0.92 for the VU figures; the kerning
        // factor adds letter spacing in proportion to the font height.
        f.setHorizontalScale (horizontalScale);
        f.setExtraKerningFactor (kerning);
        return f;
    }

    void drawText (Graphics& g, const String& s, Rectangle<float> r, Colour c, const Font& f,
                   Justification j = Justification::centred)
    {
        // Colour and font stay set on the context after this returns, so any later fill must set
        // its own colour or gradient first.
        g.setColour (c);
        g.setFont (f);
        // The last argument turns off ellipsis, so text that is too long is clipped at the box
        // edge rather than shortened.
        g.drawText (s, r, j, false);
    }

    /** Text squeezed to fit its box on one line. */
    void fittedText (Graphics& g, const String& s, Rectangle<float> r, Colour c, const Font& f)
    {
        g.setColour (c);
        g.setFont (f);
        // drawFittedText takes an integer rectangle, so the box is rounded outward. It allows one
        // line and lets the glyphs shrink down to 60% of their width before the text no longer
        // fits.
        g.drawFittedText (s, r.getSmallestIntegerContainer(), Justification::centred, 1, 0.6f);
    }

    /** Letters engraved into light metal (dark fill, light lower lip) or printed on a dark panel
        (light ink with a faint shadow). */
    void engrave (Graphics& g, const String& s, Rectangle<float> r, const Font& f, bool darkPanel,
                  Justification j = Justification::centred)
    {
        // The shadow or lip copy is drawn first, offset downward, and the main ink goes over it,
        // so only a thin edge of the first copy shows below each letter.
        if (darkPanel)
        {
            // A half-transparent black copy 0.7 px lower reads as a shadow under light ink on the
            // dark PPM and back panels.
            drawText (g, s, r.translated (0.0f, 0.7f), Colours::black.withAlpha (0.55f), f, j);
            drawText (g, s, r, silkscreen, f, j);
        }
        else
        {
            // A white copy 0.8 px lower gives the light lower lip of an engraved cut in light
            // metal.
            drawText (g, s, r.translated (0.0f, 0.8f), Colours::white.withAlpha (0.6f), f, j);
            drawText (g, s, r, engraving, f, j);
        }
    }

    Point<float> toFloat (Point<double> p)      { return { (float) p.x, (float) p.y }; }

    /** Direction of a knob pointer in screen coordinates (x right, y down). */
    Point<float> knobDirection (double degreesClockwiseFromUp)
    {
        // Worked values: 0 degrees gives (0, -1), pointing up; 90 gives (1, 0), pointing right;
        // 180 gives (0, 1), pointing down. The cosine is negated because screen y grows downward.
        const double a = degreesClockwiseFromUp * degToRad;
        return { (float) std::sin (a), (float) -std::cos (a) };
    }

    void strokeLine (Graphics& g, Point<float> a, Point<float> b, float width, Colour c)
    {
        // A two-point path stroked with butt caps ends exactly at a and b, so ticks and knurls do
        // not stick out past their radii.
        Path p;
        p.startNewSubPath (a);
        p.lineTo (b);
        g.setColour (c);
        g.strokePath (p, PathStrokeType (width, PathStrokeType::mitered, PathStrokeType::butt));
    }

    // Traces a lemniscate with x = w·cos t / (1 + sin² t) and y = 1.15·w·sin t·cos t / (1 + sin²
    // t). t = 0 gives the right tip at (centre.x + halfWidth, centre.y), and t = π/2 passes
    // through the centre where the loops cross.
    Path infinitySign (Point<float> centre, float halfWidth)
    {
        Path p;
        // 97 points for i = 0 to 96; the last point repeats the first at t = 2π, and closeSubPath
        // then closes the outline without a gap.
        for (int i = 0; i <= 96; ++i)
        {
            const float t = MathConstants<float>::twoPi * (float) i / 96.0f;
            const float s = std::sin (t), c = std::cos (t);
            const Point<float> q (centre.x + halfWidth * c / (1.0f + s * s),
                                  centre.y + halfWidth * 1.15f * s * c / (1.0f + s * s));
            if (i == 0) p.startNewSubPath (q); else p.lineTo (q);
        }
        p.closeSubPath();
        return p;
    }

    //==============================================================================================
    // Metal textures, written pixel by pixel with fixed seeds so that every run gives the same files.

    uint8 toByte (float v)      { return (uint8) jlimit (0, 255, roundToInt (v)); }

    Colour shade (Colour c, float d)
    {
        // The same offset d is added to all three channels, and the three-component Colour is
        // fully opaque, so the texture writers replace pixels outright.
        return Colour (toByte (c.getRed() + d), toByte (c.getGreen() + d), toByte (c.getBlue() + d));
    }

    /** Brushed metal: long horizontal streaks, a little grain and light falling from the top. */
    void fillBrushed (Image& img, Rectangle<int> area, Colour base, float rowAmount, float streakAmount,
                      float grainAmount, float topLight, int64 seed)
    {
        // The output depends on the seed and on the exact order of nextFloat calls. Reordering the
        // loops below, or adding a call, changes every pixel after that point.
        Random rnd (seed);
        Image::BitmapData bd (img, Image::BitmapData::readWrite);
        // window is the width of the running average that turns per-pixel noise into horizontal
        // streaks; noise holds window extra values so that the last column still gets a full
        // 28-sample average.
        const int w = area.getWidth(), window = 28;
        std::vector<float> noise ((size_t) (w + window)), streak ((size_t) w);

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            // One random offset per row, within ±rowAmount, gives the fine horizontal banding of
            // brushed metal.
            const float row = (rnd.nextFloat() * 2.0f - 1.0f) * rowAmount;
            // Fresh noise for every row, each value in [-1, 1), so the streaks of neighbouring
            // rows are independent.
            for (auto& n : noise) n = rnd.nextFloat() * 2.0f - 1.0f;

            // acc starts as the sum of noise[0..27]. Each step records the mean, then slides the
            // window one sample right by adding noise[x + 28] and subtracting noise[x]. At x = w -
            // 1 the largest index read is w + 27, the last element of noise.
            float acc = 0.0f;
            for (int i = 0; i < window; ++i) acc += noise[(size_t) i];
            for (int x = 0; x < w; ++x)
            {
                streak[(size_t) x] = acc / (float) window;
                acc += noise[(size_t) (x + window)] - noise[(size_t) x];
            }

            // The light runs from +topLight/2 on the first row down toward -topLight/2 on the
            // last. For the VU front (topLight 14) that is +7 at the top, 0 halfway and almost -7
            // at the bottom.
            const float light = topLight * (0.5f - (float) (y - area.getY()) / (float) area.getHeight());
            for (int x = 0; x < w; ++x)
            {
                // Averaging 28 samples keeps streak much closer to zero than the raw noise, so it
                // is multiplied by 4 as well as streakAmount. Each pixel then gets its own grain
                // within ±grainAmount.
                const float d = row + streak[(size_t) x] * streakAmount * 4.0f
                              + (rnd.nextFloat() * 2.0f - 1.0f) * grainAmount + light;
                // x counts from the area's left edge, so the area's X offset is added when writing
                // the pixel.
                bd.setPixelColour (area.getX() + x, y, shade (base, d));
            }
        }
    }

    /** Painted metal: an even colour with a fine stipple. */
    void fillPainted (Image& img, Rectangle<int> area, Colour base, float grainAmount, float topLight, int64 seed)
    {
        // One noise value per pixel with no averaging gives an even stipple rather than streaks;
        // the vertical light falls off as in fillBrushed.
        Random rnd (seed);
        Image::BitmapData bd (img, Image::BitmapData::readWrite);
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            // Same top-to-bottom light as fillBrushed: +topLight/2 on the first row, about
            // -topLight/2 on the last.
            const float light = topLight * (0.5f - (float) (y - area.getY()) / (float) area.getHeight());
            for (int x = area.getX(); x < area.getRight(); ++x)
                bd.setPixelColour (x, y, shade (base, (rnd.nextFloat() * 2.0f - 1.0f) * grainAmount + light));
        }
    }

    /** The edge of a panel: a light top and left lip, a dark bottom and right one. */
    void panelEdges (Graphics& g, Rectangle<float> r)
    {
        // Light lines go in first and dark lines second, so at the top-right and bottom-left
        // corners the dark pixel covers the light one.
        g.setColour (Colours::white.withAlpha (0.28f));
        g.fillRect (r.getX(), r.getY(), r.getWidth(), 1.0f);
        g.fillRect (r.getX(), r.getY(), 1.0f, r.getHeight());
        // The dark lines sit on the last row and column of r: with r covering the whole image,
        // they are row height - 1 and column width - 1.
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillRect (r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f);
        g.fillRect (r.getRight() - 1.0f, r.getY(), 1.0f, r.getHeight());
    }

    //==============================================================================================
    // Hardware: screws, plates, toggles, LEDs, knobs

    void drawScrew (Graphics& g, Point<float> c, float r, float slotDegrees)
    {
        // The drop shadow is 1.4 px wider than the head and offset down and right, so a dark rim
        // shows on the lower-right side.
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillEllipse (Rectangle<float> (2.0f * r + 1.4f, 2.0f * r + 1.4f).withCentre (c.translated (0.35f, 0.55f)));

        // A radial gradient with its light centre up and left of the middle, running to a grey
        // point past the lower right, shades the head as a dome.
        ColourGradient head (Colour (242, 242, 240), c.x - 0.55f * r, c.y - 0.65f * r,
                             Colour (104, 104, 108), c.x + 0.9f * r, c.y + 1.0f * r, true);
        g.setGradientFill (head);
        g.fillEllipse (Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c));
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawEllipse (Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c), 0.6f);

        // Two slots 90 degrees apart form a cross head; slotDegrees turns the whole cross, so
        // callers give each screw its own angle.
        for (float extra : { 0.0f, 90.0f })
        {
            // d is half the slot length (0.72 r) along the slot direction, so each slot runs from
            // c - d to c + d.
            const auto d = knobDirection (slotDegrees + extra) * (r * 0.72f);
            // A faint white copy 0.5 px lower is stroked first and the dark slot goes over it,
            // leaving a light lower lip like the engraved text.
            strokeLine (g, c - d + Point<float> (0.0f, 0.5f), c + d + Point<float> (0.0f, 0.5f), r * 0.34f,
                        Colours::white.withAlpha (0.35f));
            strokeLine (g, c - d, c + d, r * 0.34f, Colour (44, 44, 46));
        }
    }

    /** A black anodised plate, bevelled, filling r. */
    void drawPlate (Graphics& g, Rectangle<float> r, float corner = 2.5f, Colour top = Colour (50, 50, 54),
                    Colour bottom = Colour (16, 16, 18))
    {
        // The fill gradient runs top to bottom; the top highlight line is inset by the corner
        // radius so it stops where the rounded corners begin.
        ColourGradient grad (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false);
        g.setGradientFill (grad);
        g.fillRoundedRectangle (r, corner);

        g.setColour (Colours::white.withAlpha (0.22f));
        g.drawLine (r.getX() + corner, r.getY() + 0.5f, r.getRight() - corner, r.getY() + 0.5f, 1.0f);
        g.setColour (Colours::black.withAlpha (0.6f));
        // Shrinking the rectangle by 0.25 keeps the 0.5 px outline inside the plate rather than
        // straddling its edge.
        g.drawRoundedRectangle (r.reduced (0.25f), corner, 0.5f);
    }

    /** The shadow a plate casts on the panel it is mounted on. */
    void plateShadow (Graphics& g, Rectangle<float> r, float corner = 3.0f)
    {
        // A wider, fainter layer pushed further down, then a tighter, darker one. Both must be
        // drawn before the plate, which then covers everything except the offset rim.
        g.setColour (Colours::black.withAlpha (0.18f));
        g.fillRoundedRectangle (r.translated (0.5f, 1.6f).expanded (0.8f), corner + 1.0f);
        g.setColour (Colours::black.withAlpha (0.28f));
        g.fillRoundedRectangle (r.translated (0.4f, 0.9f), corner);
    }

    /** A bat-handle toggle seen from the front: hex bushing and a lever thrown left (-1), right (+1) or
        standing straight out (0). */
    void drawToggle (Graphics& g, Point<float> c, int throwDirection)
    {
        // The hexagonal bushing nut: six sides, radius 5.6, its shadow being the same path shifted
        // by (0.5, 0.9).
        Path hex;
        hex.addPolygon (c, 6, 5.6f, MathConstants<float>::pi / 6.0f);
        g.setColour (Colours::black.withAlpha (0.4f));
        g.fillPath (hex, AffineTransform::translation (0.5f, 0.9f));
        g.setGradientFill (ColourGradient (Colour (226, 226, 228), c.x - 4.0f, c.y - 5.0f,
                                           Colour (96, 96, 100), c.x + 4.0f, c.y + 5.0f, false));
        g.fillPath (hex);
        g.setColour (Colours::black.withAlpha (0.55f));
        g.strokePath (hex, PathStrokeType (0.5f));

        // The bushing hole is dark at the top and light at the bottom, the reverse of the nut's
        // gradient, so it reads as a recess.
        g.setGradientFill (ColourGradient (Colour (70, 70, 74), c.x, c.y - 3.2f, Colour (200, 200, 204), c.x, c.y + 3.2f, false));
        g.fillEllipse (Rectangle<float> (6.4f, 6.4f).withCentre (c));

        // Position 0 shows the lever end-on as a ball; the early return skips the bat lever.
        // Callers in this file pass only -1, 0 or +1.
        if (throwDirection == 0)
        {
            g.setColour (Colours::black.withAlpha (0.35f));
            g.fillEllipse (Rectangle<float> (9.4f, 9.4f).withCentre (c.translated (1.2f, 1.6f)));
            g.setGradientFill (ColourGradient (Colours::white, c.x - 1.6f, c.y - 1.8f,
                                              Colour (92, 92, 98), c.x + 3.6f, c.y + 4.2f, true));
            g.fillEllipse (Rectangle<float> (8.8f, 8.8f).withCentre (c));
            g.setColour (Colours::black.withAlpha (0.45f));
            g.drawEllipse (Rectangle<float> (8.8f, 8.8f).withCentre (c), 0.5f);
            return;
        }

        const float dir = (float) throwDirection;
        // The lever tip lies 10.5 px left or right of the bushing centre and 0.4 px lower.
        const Point<float> e (c.x + dir * 10.5f, c.y + 0.4f);
        // A quadrilateral 3.2 px tall at the bushing that widens to 4.8 px at the tip, so the bat
        // handle flares outward.
        Path bat;
        bat.startNewSubPath (c.x, c.y - 1.6f);
        bat.lineTo (e.x, e.y - 2.4f);
        bat.lineTo (e.x, e.y + 2.4f);
        bat.lineTo (c.x, c.y + 1.6f);
        bat.closeSubPath();

        // The shadow of the lever and of its ball tip is drawn first, both offset by (1, 2.2), so
        // the chrome covers most of it.
        g.setColour (Colours::black.withAlpha (0.38f));
        g.fillPath (bat, AffineTransform::translation (1.0f, 2.2f));
        g.fillEllipse (Rectangle<float> (6.4f, 6.4f).withCentre (e.translated (1.0f, 2.2f)));

        // Both gradient points share x = 0, so the chrome is graded only vertically; the extra
        // stop at 0.45 puts a mid-grey band across the lever.
        ColourGradient chrome (Colour (250, 250, 250), 0.0f, c.y - 2.4f, Colour (70, 70, 76), 0.0f, c.y + 2.6f, false);
        chrome.addColour (0.45, Colour (170, 170, 176));
        g.setGradientFill (chrome);
        g.fillPath (bat);
        // The ball tip gets its own radial highlight, centred up and left of the tip, so it reads
        // round against the flat-lit bat.
        g.setGradientFill (ColourGradient (Colours::white, e.x - 1.2f, e.y - 1.4f, Colour (86, 86, 92), e.x + 2.6f, e.y + 3.0f, true));
        g.fillEllipse (Rectangle<float> (6.2f, 6.2f).withCentre (e));
        g.setColour (Colours::black.withAlpha (0.45f));
        g.drawEllipse (Rectangle<float> (6.2f, 6.2f).withCentre (e), 0.5f);
    }

    // The enumerator order matters: vuLedStrip and ppmLedStrip cast the frame index straight to
    // LedState, so frame 0 is off, 1 dim and 2 bright.
    enum class LedState { off, dim, bright };

    void drawLed (Graphics& g, Point<float> c, LedState state, bool squareBezel)
    {
        // Only the bright state gets a halo: a radial fade from 0.55 alpha to nothing over 10 px,
        // filling the whole 20 × 20 LED frame.
        if (state == LedState::bright)
        {
            ColourGradient halo (Colour (255, 60, 30).withAlpha (0.55f), c.x, c.y,
                                 Colour (255, 60, 30).withAlpha (0.0f), c.x + 10.0f, c.y, true);
            g.setGradientFill (halo);
            g.fillEllipse (Rectangle<float> (20.0f, 20.0f).withCentre (c));
        }

        // Bezel: a chrome ring on the VU dials, a black square collar on the PPM dials.
        const auto bezel = Rectangle<float> (15.0f, 15.0f).withCentre (c);
        // The bezel's shadow has the same shape as the bezel, rounded square or circle, moved
        // (0.4, 0.8) down and right.
        g.setColour (Colours::black.withAlpha (0.35f));
        if (squareBezel) g.fillRoundedRectangle (bezel.translated (0.4f, 0.8f), 2.0f);
        else             g.fillEllipse (bezel.translated (0.4f, 0.8f));

        // The square collar is graded from dark grey to near black; the round bezel from near
        // white to grey, which reads as chrome.
        ColourGradient ring (squareBezel ? Colour (92, 92, 96) : Colour (246, 246, 244), c.x, bezel.getY(),
                             squareBezel ? Colour (8, 8, 10) : Colour (96, 96, 100), c.x, bezel.getBottom(), false);
        g.setGradientFill (ring);
        if (squareBezel) g.fillRoundedRectangle (bezel, 2.0f);
        else             g.fillEllipse (bezel);

        // The lens is 10.6 px across, inside a black rim 0.7 px wider.
        const auto lens = Rectangle<float> (10.6f, 10.6f).withCentre (c);
        g.setColour (Colours::black.withAlpha (0.7f));
        g.fillEllipse (lens.expanded (0.7f));

        Colour inner, outer;
        // Each LedState sets both inner and outer, so the lens gradient always uses colours chosen
        // here.
        switch (state)
        {
            case LedState::off:    inner = Colour (92, 30, 24);   outer = Colour (34, 8, 6);    break;
            case LedState::dim:    inner = Colour (196, 44, 30);  outer = Colour (98, 12, 8);   break;
            case LedState::bright: inner = Colour (255, 214, 190); outer = Colour (236, 28, 14); break;
        }
        // The radial glow starts just below the lens centre and reaches 5.6 px, slightly beyond
        // the 5.3 px lens radius, so the outer colour only just shows at the rim.
        g.setGradientFill (ColourGradient (inner, c.x, c.y + 0.6f, outer, c.x + 5.6f, c.y + 0.6f, true));
        g.fillEllipse (lens);

        // A small specular spot up and left on the lens; it is weaker when the LED is off.
        g.setColour (Colours::white.withAlpha (state == LedState::off ? 0.32f : 0.5f));
        g.fillEllipse (Rectangle<float> (4.0f, 2.6f).withCentre (c.translated (-1.6f, -2.6f)));
    }

    /** A knob of the knob strip: black knurled skirt, spun aluminium cap, white pointer line.
        The knurls turn with the pointer; the light stays where it is. */
    void drawKnob (Graphics& g, Point<float> c, int frame)
    {
        // turn is the only value that depends on the frame. The knurls, the pointer and the cap
        // dot all follow it, while every gradient stays fixed in screen space.
        const float skirt = 16.0f, cap = 6.4f;
        const double turn = knobPointerDegrees (frame);
        const auto pointer = knobDirection (turn);

        // Four stacked discs at 0.11 alpha, each 0.6 px smaller in radius, overlap most near the
        // centre, giving a soft shadow that darkens inward.
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (Colours::black.withAlpha (0.11f));
            g.fillEllipse (Rectangle<float> (2.0f * (skirt + 2.0f - 0.6f * (float) i),
                                             2.0f * (skirt + 2.0f - 0.6f * (float) i)).withCentre (c.translated (0.8f, 1.9f)));
        }

        // The skirt's body is shaded from grey at the top to almost black at the bottom.
        g.setGradientFill (ColourGradient (Colour (78, 78, 82), c.x, c.y - skirt, Colour (14, 14, 16), c.x, c.y + skirt, false));
        g.fillEllipse (Rectangle<float> (2.0f * skirt, 2.0f * skirt).withCentre (c));

        // Knurls: 40 ridges round the skirt, lit from the top left.
        for (int k = 0; k < 40; ++k)
        {
            // 40 ridges, 9 degrees apart, cover the full circle starting at the pointer angle.
            const double a = turn + 9.0 * k;
            const auto d = knobDirection (a);
            // lit = cos(a + 45°), clamped at zero: it is 1 for ridges pointing up and left (a =
            // -45°) and 0 over the lower-right half, so the highlight stays top left whatever the
            // knob's turn.
            const float lit = jmax (0.0f, (float) std::cos ((a + 45.0) * degToRad));
            strokeLine (g, c + d * (skirt - 2.6f), c + d * (skirt - 0.4f), 0.9f,
                        Colours::white.withAlpha (0.06f + 0.32f * lit));
            // A dark groove half a step (4.5 degrees) after each ridge alternates with the lit
            // ridges.
            const auto e = knobDirection (a + 4.5);
            strokeLine (g, c + e * (skirt - 2.6f), c + e * (skirt - 0.4f), 0.9f, Colours::black.withAlpha (0.55f));
        }

        // Top face of the skirt, black, lit from above.
        const float face = skirt - 2.8f;
        // The outer disc gives the face a bright rim; the inner disc, 1 px smaller in radius and
        // graded more narrowly, is the flatter face inside it.
        g.setGradientFill (ColourGradient (Colour (84, 84, 90), c.x, c.y - face, Colour (10, 10, 12), c.x, c.y + face, false));
        g.fillEllipse (Rectangle<float> (2.0f * face, 2.0f * face).withCentre (c));
        g.setGradientFill (ColourGradient (Colour (44, 44, 48), c.x, c.y - face + 1.0f, Colour (20, 20, 22), c.x, c.y + face - 1.0f, false));
        g.fillEllipse (Rectangle<float> (2.0f * face - 2.0f, 2.0f * face - 2.0f).withCentre (c));

        // Pointer: a white line from the cap to the skirt's edge.
        strokeLine (g, c + pointer * (cap - 0.5f), c + pointer * (skirt - 0.8f), 2.8f, Colours::black.withAlpha (0.5f));
        // The pointer is stroked twice: a wider dark line first as its shadow, then the thinner
        // white line on top.
        strokeLine (g, c + pointer * (cap - 0.3f), c + pointer * (skirt - 1.0f), 1.8f, Colour (252, 252, 246));

        // Spun aluminium cap in the middle.
        g.setColour (Colours::black.withAlpha (0.45f));
        // Shadow, then the radial gradient of the cap, lit from the upper left like the rest of
        // the knob.
        g.fillEllipse (Rectangle<float> (2.0f * cap + 1.4f, 2.0f * cap + 1.4f).withCentre (c.translated (0.3f, 0.6f)));
        g.setGradientFill (ColourGradient (Colour (240, 240, 242), c.x - 2.5f, c.y - 3.0f, Colour (118, 118, 124), c.x + 4.0f, c.y + 5.0f, true));
        g.fillEllipse (Rectangle<float> (2.0f * cap, 2.0f * cap).withCentre (c));
        // Faint concentric rings 1 px apart from radius 1.2 out to the cap edge suggest spun-metal
        // grooves.
        for (float r = 1.2f; r < cap; r += 1.0f)
        {
            g.setColour (((int) (r * 10.0f) % 2 == 0 ? Colours::white : Colours::black).withAlpha (0.06f));
            g.drawEllipse (Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c), 0.5f);
        }
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawEllipse (Rectangle<float> (2.0f * cap, 2.0f * cap).withCentre (c), 0.6f);
        // A dot on the cap repeats the pointer.
        g.setColour (Colour (30, 30, 32));
        // A 2 px dot 4 px from the centre, on the pointer direction, so the knob still shows its
        // position on the cap.
        g.fillEllipse (Rectangle<float> (2.0f, 2.0f).withCentre (c + pointer * (cap - 2.4f)));
    }

    //==============================================================================================
    // Control film strips

    /** Hold switch frame (86 x 24): OFF, an infinity sign over the middle, HOLD. Position 0 lever at
        OFF, 1 lever at HOLD, 2 lever standing in the middle. Columns 78 to 85 are the same in every
        frame: the panel shows them from its own copy of the switch. */
    void paintHoldSwitch (Graphics& g, int frame)
    {
        // Inset by half a pixel so the plate's 1 px edges fall inside the 86 × 24 frame.
        drawPlate (g, { 0.5f, 0.5f, 85.0f, 23.0f });
        const Point<float> bush (38.0f, 14.5f);
        const auto f = makeFont (8.0f, true, 0.95f, 0.04f);
        drawText (g, "OFF", { 2.0f, 6.0f, 21.0f, 14.0f }, silkscreen, f);
        drawText (g, "HOLD", { 55.0f, 6.0f, 29.0f, 14.0f }, silkscreen, f);
        g.setColour (silkscreen);
        // The infinity sign sits above the bushing, centred on its x, with a half-width of 4.6 px.
        g.strokePath (infinitySign ({ bush.x, 4.6f }, 4.6f), PathStrokeType (1.0f));
        // Maps frame to lever direction: frame 0 throws left (OFF side), frame 1 right (HOLD
        // side), and any other frame stands the lever straight out.
        drawToggle (g, bush, frame == 0 ? -1 : (frame == 1 ? 1 : 0));
    }

    /** LR/MS switch frame (87 x 24): 0 lever at LR, 1 lever at MS. */
    void paintLrmsSwitch (Graphics& g, int frame)
    {
        // The LR/MS plate is one pixel wider than the hold switch plate, to match the 87 px frame.
        drawPlate (g, { 0.5f, 0.5f, 86.0f, 23.0f });
        const auto f = makeFont (8.5f, true, 1.0f, 0.12f);
        drawText (g, "LR", { 3.0f, 5.0f, 24.0f, 14.0f }, silkscreen, f);
        drawText (g, "MS", { 60.0f, 5.0f, 24.0f, 14.0f }, silkscreen, f);
        // Frame 0 throws the lever left under LR; any other frame throws it right under MS.
        drawToggle (g, { 43.5f, 12.5f }, frame == 0 ? -1 : 1);
    }

    /** Help button frame (11 x 11): 0 a dim question mark, 1 a bright one. */
    void paintHelpButton (Graphics& g, int frame)
    {
        // A grey ring with a dark inner disc; only frame 1 adds the amber glow and the bright
        // question mark.
        const Point<float> c (5.5f, 5.5f);
        g.setGradientFill (ColourGradient (Colour (200, 200, 204), c.x, 0.0f, Colour (60, 60, 64), c.x, 11.0f, false));
        g.fillEllipse (Rectangle<float> (10.6f, 10.6f).withCentre (c));
        g.setColour (Colour (22, 22, 24));
        g.fillEllipse (Rectangle<float> (8.6f, 8.6f).withCentre (c));
        if (frame == 1)
        {
            g.setGradientFill (ColourGradient (Colour (255, 200, 90).withAlpha (0.6f), c.x, c.y,
                                               Colour (255, 200, 90).withAlpha (0.0f), c.x + 4.5f, c.y, true));
            g.fillEllipse (Rectangle<float> (8.6f, 8.6f).withCentre (c));
        }
        // Any frame other than 1 gets the dim grey question mark.
        drawText (g, "?", { 0.0f, 0.0f, 11.0f, 11.0f }, frame == 1 ? Colour (255, 244, 214) : Colour (132, 132, 136),
                  makeFont (8.0f, true));
    }

    //==============================================================================================
    // Dials

    /** One VU dial (250 x 122, in the meter's coordinates) under backlight k. */
    void paintVuDial (Graphics& g, int k)
    {
        // at maps a meter reading and a radius to the point on the needle's line from the pivot,
        // as used for ticks and figures.
        const Point<double> pivot (VuGeometry::pivotX, VuGeometry::pivotY);
        const auto at = [&] (double reading, double r) { return toFloat (needlePoint (pivot, vuAngle (reading), r)); };
        // The half-pixel shift puts the centre of the arcs and the pivot cover on the middle of
        // the pivot pixel.
        const Point<float> centre ((float) pivot.x + 0.5f, (float) pivot.y + 0.5f);
        const auto base = backlightColour (k);
        const Rectangle<float> face (0.0f, 0.0f, 250.0f, 122.0f);

        // The backlight colour fills the face first; the two radial gradients then brighten the
        // lower middle and darken toward the sides.
        g.setColour (base);
        g.fillRect (face);
        // Lamps behind the lower middle of the scale; the corners fall off.
        g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.34f), 125.0f, 100.0f,
                                           Colours::white.withAlpha (0.0f), 125.0f, -10.0f, true));
        g.fillRect (face);
        // A brownish radial gradient, transparent at (125, 80) and reaching 0.22 alpha at 145 px,
        // deepens the colour toward the left and right edges.
        g.setGradientFill (ColourGradient (Colour (120, 60, 0).withAlpha (0.0f), 125.0f, 80.0f,
                                           Colour (120, 60, 0).withAlpha (0.22f), 270.0f, 80.0f, true));
        g.fillRect (face);

        // Scale radii from the pivot.
        const double rArc = 116.0, rMajor = 130.0, rMinor = 125.0, rFigure = 141.0;
        const double rPercentMajor = 108.5, rPercentMinor = 111.5, rPercentFigure = 100.5;
        // Reading 1.0 is taken as 0 VU, the same reading the percent scale labels 100, so the
        // black line and the red band meet at 100%. topVu is the reading for +3 VU.
        const double zeroVu = 1.0, topVu = vuReading (3.0);

        // JUCE arcs measure angles clockwise from twelve o'clock; subtracting the needle angle
        // from π/2 converts it to that measure, so the arcs line up with ticks placed through
        // needlePoint.
        auto angleFor = [] (double reading) { return (float) (MathConstants<double>::halfPi - vuAngle (reading)); };

        // Scale line up to 0 VU, red band from 0 VU to +3 VU.
        {
            Path line;
            // The black scale line spans readings 0 to 1.0, from the low end up to the 0 VU mark.
            line.addCentredArc (centre.x, centre.y, (float) rArc, (float) rArc, 0.0f, angleFor (0.0), angleFor (zeroVu), true);
            g.setColour (dialInk);
            g.strokePath (line, PathStrokeType (1.3f));

            Path band;
            // The band's outer radius is rArc + 5.5 = 121.5. The inner proportion (rArc - 0.65) /
            // outer puts its inner edge at 115.35, just inside the scale line, so the red meets
            // the line without a gap.
            const float outer = (float) rArc + 5.5f;
            band.addPieSegment (Rectangle<float> (2.0f * outer, 2.0f * outer).withCentre (centre),
                                angleFor (zeroVu), angleFor (topVu), ((float) rArc - 0.65f) / outer);
            g.setColour (dialRed);
            g.fillPath (band);
        }

        const Font figureFont = makeFont (10.5f, true, 0.92f);
        // Each mark gives a VU value, an optional figure, and major or minor length; the figures
        // 1, 2 and 3 occur on both sides of 0.
        struct Mark { double vu; const char* figure; bool major; };
        const Mark marks[] = { { -20.0, "20", true }, { -15.0, nullptr, false }, { -10.0, "10", true },
                               { -8.0, nullptr, false }, { -7.0, "7", true }, { -6.0, nullptr, false },
                               { -5.0, "5", true }, { -4.0, nullptr, false }, { -3.0, "3", true },
                               { -2.0, "2", true }, { -1.0, "1", true }, { -0.5, nullptr, false },
                               { 0.0, "0", true }, { 0.5, nullptr, false }, { 1.0, "1", true },
                               { 1.5, nullptr, false }, { 2.0, "2", true }, { 2.5, nullptr, false },
                               { 3.0, "3", true } };

        for (const auto& m : marks)
        {
            const double reading = vuReading (m.vu);
            // Marks above 0 VU are printed red and the rest black, so 0 itself stays black.
            const Colour ink = m.vu > 0.0 ? dialRed : dialInk;
            strokeLine (g, at (reading, rArc - 0.6), at (reading, m.major ? rMajor : rMinor), m.major ? 1.7f : 1.1f, ink);
            // Minor marks carry no figure, and the null pointer skips the text.
            if (m.figure != nullptr)
                drawText (g, m.figure, Rectangle<float> (26.0f, 13.0f).withCentre (at (reading, rFigure)), ink, figureFont);
        }

        // The signs at the ends of the scale.
        const Font signFont = makeFont (14.0f, true);
        {
            // Both signs sit 1 px inside the figure radius, offset in angle from the two scale
            // ends (3.6° from reading 0 and 6° from topVu) so they fall just beyond the outermost
            // figures.
            const auto minusAt = toFloat (needlePoint (pivot, vuAngle (0.0) + 3.6 * degToRad, rFigure - 1.0));
            drawText (g, String::charToString ((juce_wchar) 0x2212), Rectangle<float> (16.0f, 14.0f).withCentre (minusAt), dialInk, signFont);
            const auto plusAt = toFloat (needlePoint (pivot, vuAngle (topVu) - 6.0 * degToRad, rFigure - 1.0));
            drawText (g, "+", Rectangle<float> (16.0f, 14.0f).withCentre (plusAt), dialRed, signFont);
        }

        // Percent scale under the line.
        const Font percentFont = makeFont (7.0f, false, 0.95f);
        // Eleven ticks at readings 0.0, 0.1 … 1.0; those at multiples of 20 are major and carry
        // the figure, so 100 lands on reading 1.0, the 0 VU mark.
        for (int p = 0; p <= 100; p += 10)
        {
            const double reading = p / 100.0;
            const bool major = p % 20 == 0;
            strokeLine (g, at (reading, rArc + 0.6), at (reading, major ? rPercentMajor : rPercentMinor), major ? 1.2f : 0.9f, dialInk);
            if (major)
                drawText (g, String (p), Rectangle<float> (22.0f, 9.0f).withCentre (at (reading, rPercentFigure)), dialInk, percentFont);
        }
        // The percent sign sits just off the 0% position, 12 px further in than the percent
        // figures.
        drawText (g, "%", Rectangle<float> (12.0f, 9.0f).withCentre (toFloat (needlePoint (pivot, vuAngle (0.0) - 0.5 * degToRad, rPercentFigure - 12.0))),
                  dialInk, percentFont);

        // Legend.
        drawText (g, "VU", { 98.0f, 70.0f, 61.0f, 26.0f }, dialInk, makeFont (24.0f, true, 1.05f));
        drawText (g, "TARN-WELL", { 88.0f, 96.0f, 81.0f, 9.0f }, dialInk.withAlpha (0.8f), makeFont (5.6f, true, 1.0f, 0.25f));
        // The label is centred 10 px right of ledX, the middle of a 20 px wide LED frame placed at
        // ledX, and 5 px above ledY.
        drawText (g, "PEAK", Rectangle<float> (30.0f, 8.0f).withCentre ({ (float) VuGeometry::ledX + 10.0f, (float) VuGeometry::ledY - 5.0f }),
                  dialRed, makeFont (6.0f, true, 1.0f, 0.15f));

        // The cover over the pivot, reaching up to the meter's lower edge.
        {
            // The shadow is drawn first, shifted up 1.2 px, then the dome and a 6 px strip from
            // meterHeight down, then the highlight outline and a 0.8 px highlight line along the
            // strip's top edge.
            const Colour cover (46, 40, 36);
            const float domeRadius = 42.0f;
            Path dome;
            dome.addEllipse (Rectangle<float> (2.0f * domeRadius, 2.0f * domeRadius).withCentre (centre));
            g.setColour (Colours::black.withAlpha (0.25f));
            g.fillPath (dome, AffineTransform::translation (0.0f, -1.2f));
            g.fillRect (0.0f, (float) VuGeometry::meterHeight - 1.2f, 250.0f, 1.2f);
            // The same gradient fills the dome and the strip below meterHeight, so the two read as
            // one cover.
            g.setGradientFill (ColourGradient (Colour (78, 70, 62), 0.0f, centre.y - domeRadius, cover, 0.0f, 122.0f, false));
            g.fillPath (dome);
            g.fillRect (0.0f, (float) VuGeometry::meterHeight, 250.0f, 6.0f);
            g.setColour (Colours::white.withAlpha (0.16f));
            g.strokePath (dome, PathStrokeType (0.8f));
            g.fillRect (0.0f, (float) VuGeometry::meterHeight, 250.0f, 0.8f);
        }

        // The window's edge throws a shadow on the face; the glass keeps a faint reflection.
        g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.38f), 0.0f, 0.0f, Colours::black.withAlpha (0.0f), 0.0f, 7.0f, false));
        g.fillRect (0.0f, 0.0f, 250.0f, 7.0f);
        g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.26f), 0.0f, 0.0f, Colours::black.withAlpha (0.0f), 5.0f, 0.0f, false));
        g.fillRect (0.0f, 0.0f, 5.0f, 122.0f);
        g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.0f), 245.0f, 0.0f, Colours::black.withAlpha (0.18f), 250.0f, 0.0f, false));
        g.fillRect (245.0f, 0.0f, 5.0f, 122.0f);

        // A quadrilateral from the top left out to x = 150 at the top and x = 60 at the bottom,
        // graded out toward (90, 70), gives a diagonal glare on the glass.
        Path glare;
        glare.startNewSubPath (0.0f, 0.0f);
        glare.lineTo (150.0f, 0.0f);
        glare.lineTo (60.0f, 122.0f);
        glare.lineTo (0.0f, 122.0f);
        glare.closeSubPath();
        g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.10f), 0.0f, 0.0f, Colours::white.withAlpha (0.0f), 90.0f, 70.0f, false));
        g.fillPath (glare);
    }

    /** One PPM dial (250 x 115 in the meter's coordinates), black with white figures, for a meter
        whose pivot lies at (pivotX, 149.8). */
    void paintPpmDial (Graphics& g, double pivotX)
    {
        const Point<double> pivot (pivotX, PpmGeometry::pivotY);
        // Unlike the VU dial, the PPM scale is addressed in decibels: ppmReading converts dB to a
        // reading and ppmAngle that reading to the needle angle.
        const auto at = [&] (double dB, double r) { return toFloat (needlePoint (pivot, ppmAngle (ppmReading (dB)), r)); };
        const Rectangle<float> face (0.0f, 0.0f, 250.0f, 115.0f);

        // A radial gradient from (125, 70) gives a very dark face that is slightly lighter in the
        // middle.
        g.setGradientFill (ColourGradient (Colour (40, 40, 43), 125.0f, 70.0f, Colour (8, 8, 9), 125.0f, -80.0f, true));
        g.fillRect (face);

        const Colour white (240, 238, 230), grey (176, 176, 172), amber (236, 168, 60);
        const double rInner = 104.0, rOuter = 119.0, rMinor = 110.0, rFigure = 133.0;

        // Fine decibel ticks on an inner ring, then the main ticks and the figures 1 to 7.
        for (int dB = -14; dB <= 14; ++dB)
            strokeLine (g, at (dB, 97.0), at (dB, dB % 2 == 0 ? 101.5 : 100.0), 0.8f, grey);
        {
            Path ring;
            const Point<float> c ((float) pivot.x + 0.5f, (float) pivot.y + 0.5f);
            // Same π/2 conversion as the VU dial's angleFor, so the ring at radius 97 starts at
            // the -14 dB tick and ends at the +14 dB tick.
            const auto a0 = (float) (MathConstants<double>::halfPi - ppmAngle (ppmReading (-14.0)));
            const auto a1 = (float) (MathConstants<double>::halfPi - ppmAngle (ppmReading (14.0)));
            ring.addCentredArc (c.x, c.y, 97.0f, 97.0f, 0.0f, a0, a1, true);
            g.setColour (grey);
            g.strokePath (ring, PathStrokeType (0.8f));
        }

        // Main ticks every 2 dB from -12 to +12, all ending at 119. The multiples of 4 (including
        // -12, since -12 % 4 is 0) start at 104 and are thicker; the rest start at 110.
        for (int dB = -12; dB <= 12; dB += 2)
        {
            const bool major = dB % 4 == 0;
            strokeLine (g, at (dB, major ? rInner : rMinor), at (dB, rOuter), major ? 2.2f : 1.3f, white);
        }

        const Font figureFont = makeFont (13.0f, true);
        // Figure n goes at 4·(n − 4) dB: 1 at -12, 4 at 0, 7 at +12, so every figure sits over a
        // major tick.
        for (int n = 1; n <= 7; ++n)
            drawText (g, String (n), Rectangle<float> (16.0f, 14.0f).withCentre (at (4.0 * (n - 4), rFigure)), white, figureFont);

        const Font dBFont = makeFont (6.6f, true, 0.95f);
        const char* dBFigures[] = { "-12", "-8", "-4", "TEST", "+4", "+8", "+12" };
        // The dB legends use the same seven positions, 4·(i − 3) dB, on a radius of 89.5 inside
        // the ticks; index 3 (0 dB) is the amber TEST label.
        for (int i = 0; i < 7; ++i)
            drawText (g, dBFigures[i], Rectangle<float> (24.0f, 8.0f).withCentre (at (4.0 * (i - 3), 89.5)),
                      i == 3 ? amber : grey, dBFont);

        // Stop pins at the ends of the needle's travel.
        for (double stop : { 150.0, 30.0 })
        {
            // The pins sit at 150° and 30° with radius 112, which makes these angles the ends of
            // the needle's travel.
            const auto p = toFloat (needlePoint (pivot, stop * degToRad, 112.0));
            g.setGradientFill (ColourGradient (Colour (210, 210, 214), p.x - 1.0f, p.y - 1.2f, Colour (60, 60, 64), p.x + 1.5f, p.y + 1.8f, true));
            g.fillEllipse (Rectangle<float> (4.0f, 4.0f).withCentre (p));
        }

        drawText (g, "PPM", { 96.0f, 64.0f, 61.0f, 20.0f }, white, makeFont (16.0f, true, 1.0f, 0.08f));
        drawText (g, "dB re TEST", { 86.0f, 84.0f, 81.0f, 9.0f }, grey, makeFont (6.2f, false));
        // The label is centred under the LED: 10 px right of ledX, the middle of its 20 px frame,
        // and 26 px below ledY.
        drawText (g, "OVER", Rectangle<float> (30.0f, 8.0f).withCentre ({ (float) PpmGeometry::ledX + 10.0f, (float) PpmGeometry::ledY + 26.0f }),
                  Colour (230, 70, 50), makeFont (6.0f, true, 1.0f, 0.15f));

        // Inner edge of the window.
        g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.7f), 0.0f, 0.0f, Colours::black.withAlpha (0.0f), 0.0f, 6.0f, false));
        // A 6 px shadow under the top of the window, then a flat, faint glare quadrilateral,
        // narrower than the VU glare.
        g.fillRect (0.0f, 0.0f, 250.0f, 6.0f);
        g.setColour (Colours::white.withAlpha (0.07f));
        Path glare;
        glare.startNewSubPath (0.0f, 0.0f);
        glare.lineTo (110.0f, 0.0f);
        glare.lineTo (40.0f, 115.0f);
        glare.lineTo (0.0f, 115.0f);
        glare.closeSubPath();
        g.fillPath (glare);
    }

    //==============================================================================================
    // Film strips as images

    Image drawStrip (int width, int frameHeight, int frames, const std::function<void (Graphics&, int)>& paintFrame,
                     bool alpha = true)
    {
        // Frame f occupies rows f·frameHeight to (f + 1)·frameHeight − 1 of one tall image;
        // nothing is painted between frames, so an ARGB strip stays transparent where a frame
        // leaves pixels untouched.
        auto img = newImage (width, frameHeight * frames, alpha);
        Graphics g (img);
        for (int f = 0; f < frames; ++f)
        {
            // The saved state restores the clip and origin after each frame. The clip keeps a
            // painter from spilling into its neighbours, and the origin lets it draw in 0 … width,
            // 0 … frameHeight.
            Graphics::ScopedSaveState s (g);
            g.reduceClipRegion (0, f * frameHeight, width, frameHeight);
            g.setOrigin (0, f * frameHeight);
            paintFrame (g, f);
        }
        return img;
    }

    // The hold switch strip has three frames of 86 × 24 and the LR/MS strip two of 87 × 24;
    // drawFront reads frames from both by y offset.
    Image holdSwitchStrip()   { return drawStrip (86, 24, 3, paintHoldSwitch); }
    Image lrmsSwitchStrip()   { return drawStrip (87, 24, 2, paintLrmsSwitch); }
    Image helpButtonStrip()   { return drawStrip (11, 11, 2, paintHelpButton); }
    // The frame index passes straight to paintVuDial as the backlight index k, giving five dials
    // from the deepest to the palest yellow.
    Image vuDialStrip()       { return drawStrip (250, 122, 5, paintVuDial); }

    Image knobStrip()
    {
        // 51 frames of 43 × 41, each knob centred in its frame; referenceFrame and uniFrame map
        // their values onto frames 0 to 50 of this strip.
        return drawStrip (43, 41, 51, [] (Graphics& g, int f) { drawKnob (g, { 21.5f, 20.5f }, f); });
    }

    Image vuLedStrip()
    {
        // The frame index casts to LedState, so the three frames are off, dim and bright; the
        // round bezel is for the VU dials.
        return drawStrip (20, 20, 3, [] (Graphics& g, int f) { drawLed (g, { 10.0f, 10.0f }, (LedState) f, false); });
    }

    Image ppmLedStrip()
    {
        // The same three LED states, with the square collar used on the PPM dials.
        return drawStrip (20, 20, 3, [] (Graphics& g, int f) { drawLed (g, { 10.0f, 10.0f }, (LedState) f, true); });
    }

    //==============================================================================================
    // Front faces

    struct Front
    {
        // ppm selects the anthracite panel and painted PPM dials, stereo the 540 px layout with
        // two dials and the LR/MS switch, ms the MID/SIDE captions and the MS frame of that
        // switch.
        bool ppm = false, stereo = true, ms = false;
        String name, kind;
    };

    /** The name plate in the flip zone. */
    void drawNamePlate (Graphics& g, Rectangle<float> r, const String& name, const String& kind, bool screws)
    {
        // Shadow first, then the plate over it, then the name and kind text, then the screws.
        plateShadow (g, r, 2.5f);
        drawPlate (g, r, 2.5f, Colour (58, 58, 62), Colour (20, 20, 22));
        // With screws the text is kept 9 px from each end, clear of the screws centred 4.5 px in.
        const float inset = screws ? 9.0f : 3.0f;
        drawText (g, name, { r.getX() + inset, r.getY() + 1.5f, r.getWidth() - 2.0f * inset, 11.0f }, silkscreen,
                  makeFont (9.2f, true, 1.0f, 0.14f));
        fittedText (g, kind, { r.getX() + inset, r.getY() + 12.0f, r.getWidth() - 2.0f * inset, 7.0f }, Colour (186, 186, 180),
                    makeFont (5.4f, true, 1.0f, 0.25f));
        if (screws)
        {
            drawScrew (g, { r.getX() + 4.5f, r.getCentreY() }, 2.1f, 20.0f);
            drawScrew (g, { r.getRight() - 4.5f, r.getCentreY() }, 2.1f, 65.0f);
        }
    }

    /** The recess that a dial window sits in. */
    void drawDialWindow (Graphics& g, Rectangle<float> dial)
    {
        // The recess is 3.5 px larger than the dial on each side, dark at the top and lighter at
        // the bottom, with a light lip along its lower edge.
        const auto outer = dial.expanded (3.5f);
        g.setColour (Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (outer.translated (0.0f, 1.0f).expanded (0.6f), 4.5f);
        g.setGradientFill (ColourGradient (Colour (18, 18, 20), 0.0f, outer.getY(), Colour (54, 54, 58), 0.0f, outer.getBottom(), false));
        g.fillRoundedRectangle (outer, 4.0f);
        g.setColour (Colours::white.withAlpha (0.3f));
        g.drawLine (outer.getX() + 4.0f, outer.getBottom() - 0.5f, outer.getRight() - 4.0f, outer.getBottom() - 0.5f, 1.0f);
        g.setColour (Colours::black);
        // A 1 px black border right round the dial area separates the face from the recess.
        g.fillRect (dial.expanded (1.0f));
    }

    Image drawFront (const Front& f, const Image& dialStrip, const Image& holdStrip, const Image& lrmsStrip, const Image& helpStrip)
    {
        // Stereo fronts are 540 px wide and mono fronts 274; both are 167 px high.
        const int width = f.stereo ? 540 : 274, height = 167;
        auto img = newImage (width, height, true);
        // PPM fronts get a darker base, weaker streaks and grain, less top light and their own
        // seed; the VU and PPM panels therefore never share a texture.
        fillBrushed (img, { 0, 0, width, height }, f.ppm ? ppmPanel : vuPanel, f.ppm ? 2.5f : 3.5f, f.ppm ? 3.0f : 4.5f,
                     f.ppm ? 2.5f : 3.5f, f.ppm ? 10.0f : 14.0f, f.ppm ? 0x5eed0002 : 0x5eed0001);
        Graphics g (img);
        panelEdges (g, img.getBounds().toFloat());
        const bool dark = f.ppm;

        // The window height comes from the PPM meter height for PPM fronts and from the VU dial
        // height for VU fronts.
        const int dialHeight = f.ppm ? PpmGeometry::meterHeight : VuGeometry::dialHeight;
        // The left dial is at x = 12, the right one, added only for stereo, at x = 277; both are
        // 250 px wide and start at y = 16.
        std::vector<Rectangle<int>> dials { { 12, 16, 250, dialHeight } };
        if (f.stereo) dials.push_back ({ 277, 16, 250, dialHeight });

        for (size_t i = 0; i < dials.size(); ++i)
        {
            const auto d = dials[i];
            drawDialWindow (g, d.toFloat());
            if (f.ppm)
            {
                // PPM dials are painted straight into the front with clip and origin moved onto
                // the window; the left one uses pivotX and the right one rightPivotX.
                Graphics::ScopedSaveState s (g);
                g.reduceClipRegion (d);
                g.setOrigin (d.getPosition());
                paintPpmDial (g, i == 0 ? PpmGeometry::pivotX : PpmGeometry::rightPivotX);
            }
            else
            {
                // The dials painted into the front picture are frame 0 of the dial strip.
                blit (g, dialStrip, d.getX(), d.getY(), 250, VuGeometry::dialHeight, 0, 0, 250, VuGeometry::dialHeight, false);
            }
        }

        // Captions above the dials.
        const auto captionFont = makeFont (8.6f, true, 1.0f, 0.22f);
        // MID and SIDE replace LEFT and RIGHT when ms is set; the two screws sit at x = 269.5,
        // between the dial windows.
        if (f.stereo)
        {
            engrave (g, f.ms ? "MID" : "LEFT", { 12.0f, 1.5f, 250.0f, 12.0f }, captionFont, dark);
            engrave (g, f.ms ? "SIDE" : "RIGHT", { 277.0f, 1.5f, 250.0f, 12.0f }, captionFont, dark);
            drawScrew (g, { 269.5f, 40.0f }, 3.1f, 30.0f);
            drawScrew (g, { 269.5f, 112.0f }, 3.1f, 75.0f);
        }
        else
        {
            engrave (g, "MONO", { 12.0f, 1.5f, 250.0f, 12.0f }, captionFont, dark);
        }

        // Lower strip: LR/MS switch, name plate in the flip zone, hold switch; help button top right.
        const auto hold = Rectangle<float> (f.stereo ? 442.0f : 176.0f, 142.0f, 86.0f, 24.0f);
        plateShadow (g, hold);
        // Source y 48 is 2 × 24, the start of frame 2 of the hold strip.
        blit (g, holdStrip, (int) hold.getX(), 142, 86, 24, 0, 48, 86, 24, false);   // lever in the middle

        if (f.stereo)
        {
            const Rectangle<float> lrms (8.0f, 142.0f, 87.0f, 24.0f);
            plateShadow (g, lrms);
            // The source y of 24 or 0 picks frame 1 (MS) or frame 0 (LR) of the switch strip to
            // match the front.
            blit (g, lrmsStrip, 8, 142, 87, 24, 0, f.ms ? 24 : 0, 87, 24, false);
            drawNamePlate (g, { 219.0f, 144.0f, 108.0f, 21.0f }, f.name, f.kind, true);
            drawScrew (g, { 156.0f, 154.5f }, 3.1f, 10.0f);
            drawScrew (g, { 388.0f, 154.5f }, 3.1f, 55.0f);
            // The 11 px help button runs from x = 528 to 538, next to the right edge of the 540 px
            // front.
            blit (g, helpStrip, 528, 0, 11, 11, 0, 0, 11, 11, false);
        }
        else
        {
            // The mono front has no LR/MS switch; the name plate moves to the left, and the help
            // button sits at x = 262 on the 274 px panel.
            drawNamePlate (g, { 9.0f, 144.0f, 112.0f, 21.0f }, f.name, f.kind, true);
            drawScrew (g, { 148.0f, 154.5f }, 3.1f, 35.0f);
            blit (g, helpStrip, 262, 0, 11, 11, 0, 0, 11, 11, false);
        }

        return img;
    }

    //==============================================================================================
    // Back faces

    /** Ticks and figures round a knob of the knob strip; marks are (frame, figure) pairs, an empty
        figure giving a tick alone. figureMaxDegrees keeps the figures of the end positions clear of
        the value text under the knob. */
    void drawKnobScale (Graphics& g, Rectangle<int> knob, const std::vector<std::pair<int, String>>& marks,
                        const std::vector<int>& minor, double figureMaxDegrees = 180.0, float figureSize = 7.0f,
                        float tickOuter = 22.5f)
    {
        // Minor ticks are 2 px long and thin; major ticks are 3.5 px long and reach tickOuter;
        // figures go outside the major ticks.
        const auto c = knob.toFloat().getCentre();
        for (int f : minor)
        {
            const auto d = knobDirection (knobPointerDegrees (f));
            strokeLine (g, c + d * (tickOuter - 3.5f), c + d * (tickOuter - 1.5f), 0.9f, silkscreen.withAlpha (0.8f));
        }

        const auto font = makeFont (figureSize, true, 0.9f);
        for (const auto& [frame, figure] : marks)
        {
            const auto d = knobDirection (knobPointerDegrees (frame));
            strokeLine (g, c + d * (tickOuter - 3.5f), c + d * tickOuter, 1.3f, silkscreen);
            // A mark with an empty figure draws only its tick; the knob scales use this for the
            // unlabelled middle positions.
            if (figure.isEmpty())
                continue;

            // The figure's direction is clamped to ±figureMaxDegrees while its tick stays at the
            // real angle. With 128, a figure whose tick is at a larger angle is pulled round to
            // 128°.
            const auto fd = knobDirection (jlimit (-figureMaxDegrees, figureMaxDegrees, knobPointerDegrees (frame)));
            const float w = (float) font.getStringWidthFloat (figure) + 1.0f, h = figureSize + 1.0f;
            // extent is half the text box measured along fd, so the near edge of the box sits 1 px
            // beyond tickOuter. Pointing straight right gives extent w/2; straight up gives h/2.
            const float extent = std::abs (fd.x) * w * 0.5f + std::abs (fd.y) * h * 0.5f;
            const auto at = c + fd * (tickOuter + 1.0f + extent);
            drawText (g, figure, Rectangle<float> (w + 2.0f, h).withCentre (at), silkscreen, font);
        }
    }

    /** The window under a knob in which the editor writes its value. */
    void drawValueWindow (Graphics& g, Rectangle<float> r)
    {
        // A dark rounded box with a faint light lip along its bottom edge.
        g.setColour (Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (Colours::white.withAlpha (0.12f));
        g.drawLine (r.getX() + 2.0f, r.getBottom() - 0.5f, r.getRight() - 2.0f, r.getBottom() - 0.5f, 1.0f);
    }

    void caption (Graphics& g, const String& s, Rectangle<float> r, float size = 7.6f)
    {
        // Captions share the silkscreen colour and a bold, lightly spaced font; size defaults to
        // 7.6.
        drawText (g, s, r, silkscreen, makeFont (size, true, 1.0f, 0.16f));
    }

    // Maps every value 0 … maximum through frameOf; the back faces pass the result as minor ticks,
    // and the major marks are later drawn over the matching ones.
    std::vector<int> knobFrames (int maximum, std::function<int (int)> frameOf)
    {
        std::vector<int> frames;
        for (int v = 0; v <= maximum; ++v) frames.push_back (frameOf (v));
        return frames;
    }

    // Worked values: v = 0 gives frame 0, v = 12 gives floor(25.08) = 25, v = 24 gives
    // floor(50.16) = 50, so 0 … 24 spreads over frames 0 … 50.
    int referenceFrame (int v)    { return (int) std::floor (v * 2.0899999141693115); }
    // The factor is 2.5, so v = 5 gives frame 12, v = 10 frame 25, v = 15 frame 37 and v = 20
    // frame 50.
    int uniFrame (int v)          { return (int) std::floor (v * 50.0 / 20.0); }

    /** A slide switch over three positions M0, M3, M6 in a panel area. */
    void drawMidAttenSwitch (Graphics& g, Rectangle<float> area, int position, bool tall)
    {
        // tall moves the caption, labels and slot further down and adds the dB labels under the
        // slot; the short version fits the 41 px strip on the VU back.
        caption (g, "MID ATTEN", { area.getX(), area.getY() + (tall ? 3.0f : 1.0f), area.getWidth(), 9.0f }, 7.0f);
        const float labelY = area.getY() + (tall ? 16.0f : 11.0f);
        const float slotY = area.getY() + (tall ? 31.0f : 24.0f);
        // The three positions are 13 px in from each side and at the centre; position indexes this
        // array, so only 0, 1 and 2 are valid.
        const float xs[] = { area.getX() + 13.0f, area.getCentreX(), area.getRight() - 13.0f };
        const char* labels[] = { "M0", "M3", "M6" };
        for (int i = 0; i < 3; ++i)
            drawText (g, labels[i], Rectangle<float> (20.0f, 9.0f).withCentre ({ xs[i], labelY + 4.5f }), silkscreen, makeFont (7.0f, true));

        // The slot runs 8 px beyond the outer positions, so the 14 px cap stays inside it in every
        // position.
        const Rectangle<float> slot (xs[0] - 8.0f, slotY, xs[2] - xs[0] + 16.0f, 13.0f);
        g.setColour (Colours::black.withAlpha (0.85f));
        g.fillRoundedRectangle (slot, 2.5f);
        g.setColour (Colours::white.withAlpha (0.15f));
        g.drawLine (slot.getX() + 2.0f, slot.getBottom() + 0.5f, slot.getRight() - 2.0f, slot.getBottom() + 0.5f, 1.0f);

        const Rectangle<float> cap (14.0f, 11.0f);
        const auto capR = cap.withCentre ({ xs[position], slot.getCentreY() });
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (capR.translated (0.6f, 1.2f), 1.5f);
        g.setGradientFill (ColourGradient (Colour (236, 236, 238), 0.0f, capR.getY(), Colour (110, 110, 116), 0.0f, capR.getBottom(), false));
        g.fillRoundedRectangle (capR, 1.5f);
        for (int i = 0; i < 4; ++i)
        {
            const float x = capR.getX() + 3.5f + 2.3f * (float) i;
            strokeLine (g, { x, capR.getY() + 2.0f }, { x, capR.getBottom() - 2.0f }, 0.8f, Colours::black.withAlpha (0.45f));
        }

        if (tall)
        {
            const char* dBs[] = { "0 dB", "-3 dB", "-6 dB" };
            for (int i = 0; i < 3; ++i)
                drawText (g, dBs[i], Rectangle<float> (22.0f, 8.0f).withCentre ({ xs[i], slot.getBottom() + 8.5f }),
                          silkscreen.withAlpha (0.8f), makeFont (5.8f, false));
        }
    }

    /** A two-position toggle labelled A and B with its caption, in a 65 x 41 area. */
    void drawVuTypeSwitch (Graphics& g, Rectangle<float> area, int position)
    {
        // The plate is centred in the 65 × 41 area below the caption. Position 0 throws the lever
        // under A; any other position throws it under B.
        caption (g, "VU TYPE", { area.getX(), area.getY() + 1.0f, area.getWidth(), 9.0f }, 7.0f);
        const Rectangle<float> plate (area.getX() + 2.5f, area.getY() + 14.5f, 60.0f, 24.0f);
        plateShadow (g, plate);
        drawPlate (g, plate);
        const auto f = makeFont (9.0f, true);
        drawText (g, "A", { plate.getX() + 1.0f, plate.getY() + 5.0f, 14.0f, 14.0f }, silkscreen, f);
        drawText (g, "B", { plate.getRight() - 15.0f, plate.getY() + 5.0f, 14.0f, 14.0f }, silkscreen, f);
        drawToggle (g, { plate.getCentreX(), plate.getCentreY() }, position == 0 ? -1 : 1);
    }

    void backPanelBase (Image& img, int64 seed)
    {
        // The painted ground fills the whole image, so back faces are covered in opaque pixels
        // before anything else is drawn.
        fillPainted (img, img.getBounds(), backPanel, 3.0f, 8.0f, seed);
        Graphics g (img);
        panelEdges (g, img.getBounds().toFloat());
        const float w = (float) img.getWidth(), h = (float) img.getHeight();
        // Four corner screws 6.5 px in; the slot angle p.x·0.7 + p.y gives each corner a different
        // angle from its position.
        for (auto p : { Point<float> (6.5f, 6.5f), Point<float> (w - 6.5f, 6.5f), Point<float> (6.5f, h - 6.5f), Point<float> (w - 6.5f, h - 6.5f) })
            drawScrew (g, p, 3.3f, p.x * 0.7f + p.y);
    }

    /** The stereo back faces' name plate with the version line under it. */
    void drawBackNamePlate (Graphics& g, Rectangle<float> r, const String& name, const String& kind)
    {
        plateShadow (g, r);
        // A light grey plate, unlike the black ones elsewhere, so the name and kind use the dark
        // engraving colour.
        drawPlate (g, r, 3.0f, Colour (206, 206, 208), Colour (150, 150, 154));
        // Name and kind are squeezed to fit their boxes, so a long product name shrinks rather
        // than overflowing the plate.
        fittedText (g, name, r.withTrimmedTop (7.0f).withHeight (16.0f).reduced (4.0f, 0.0f), engraving, makeFont (11.5f, true, 1.0f, 0.08f));
        fittedText (g, kind, r.withTrimmedTop (24.0f).withHeight (9.0f).reduced (4.0f, 0.0f), engraving.withAlpha (0.85f), makeFont (6.0f, true, 1.0f, 0.2f));
        drawText (g, "tarn-well.com", { r.getX(), r.getY() + 34.0f, r.getWidth(), 8.0f }, engraving.withAlpha (0.75f), makeFont (5.6f, false));
    }

    void drawHints (Graphics& g, Rectangle<float> r)
    {
        const auto f = makeFont (5.8f, true, 1.0f, 0.12f);
        const char* lines[] = { "SHIFT + DRAG   FINE STEPS", "DOUBLE-CLICK   DEFAULT", "CLICK PANEL   FRONT FACE" };
        for (int i = 0; i < 3; ++i)
            drawText (g, lines[i], { r.getX(), r.getY() + 9.0f * (float) i, r.getWidth(), 8.0f }, silkscreen.withAlpha (0.7f), f);
    }

    /** Stereo VU back face with its two switches in the given positions. */
    Image drawVuBack (int vuType, int midAtten)
    {
        // The back face size matches the stereo front, 540 × 167.
        auto img = newImage (540, 167, true);
        backPanelBase (img, 0x5eed0011);
        Graphics g (img);

        // Reference, integration and backlight on the top row.
        caption (g, "REFERENCE", { 4.0f, 9.0f, 83.0f, 9.0f });
        drawValueWindow (g, { 17.0f, 75.0f, 56.0f, 12.0f });
        {
            std::vector<std::pair<int, String>> marks;
            // Major ticks at v = 0, 4, … 24. Only v = 0, 12 and 24 get figures, v − 24, giving
            // -24, -12 and 0.
            for (int v = 0; v <= 24; v += 4)
                marks.push_back ({ referenceFrame (v), v % 12 == 0 ? String (v - 24) : String() });
            drawKnobScale (g, { 24, 34, 43, 41 }, marks, knobFrames (24, referenceFrame), 128.0);
        }

        caption (g, "INTEGRATION", { 86.0f, 9.0f, 81.0f, 9.0f });
        drawValueWindow (g, { 103.0f, 74.0f, 46.0f, 12.0f });
        // Figures on the end and middle positions only; positions 5 and 15 carry unlabelled ticks.
        drawKnobScale (g, { 105, 33, 43, 41 }, { { uniFrame (0), "53" }, { uniFrame (5), "" }, { uniFrame (10), "300" },
                                                 { uniFrame (15), "" }, { uniFrame (20), "1697" } },
                       knobFrames (20, uniFrame), 128.0);

        caption (g, "BACKLIGHT", { 176.0f, 9.0f, 81.0f, 9.0f });
        {
            const Rectangle<int> knob (195, 33, 43, 41);
            // Ticks only at frames 15 to 35 in steps of 5, with no minor ticks.
            drawKnobScale (g, knob, { { 15, "" }, { 20, "" }, { 25, "" }, { 30, "" }, { 35, "" } }, {});
            const auto c = knob.toFloat().getCentre();
            // Each backlight position gets a coloured dot 27 px out: knob frame 15 + 5i shows
            // backlightColour (i), so the dots run from the deepest to the palest yellow.
            for (int i = 0; i < 5; ++i)
            {
                const auto p = c + knobDirection (knobPointerDegrees (15 + 5 * i)) * 27.0f;
                g.setColour (Colours::black.withAlpha (0.6f));
                g.fillEllipse (Rectangle<float> (6.6f, 6.6f).withCentre (p));
                g.setColour (backlightColour (i));
                g.fillEllipse (Rectangle<float> (5.0f, 5.0f).withCentre (p));
            }
        }

        // Hold time, VU type and mid attenuation on the bottom row.
        caption (g, "PEAK HOLD", { 2.0f, 112.0f, 58.0f, 9.0f });
        drawText (g, "seconds", { 2.0f, 121.0f, 58.0f, 8.0f }, silkscreen.withAlpha (0.75f), makeFont (5.8f, true));
        drawValueWindow (g, { 62.0f, 150.0f, 46.0f, 12.0f });
        // The hold knob's figures are clamped to 125° instead of 128°.
        drawKnobScale (g, { 64, 108, 43, 41 }, { { uniFrame (0), "0.1" }, { uniFrame (5), "" }, { uniFrame (10), "1" },
                                                 { uniFrame (15), "" }, { uniFrame (20), "10" } },
                       knobFrames (20, uniFrame), 125.0);

        // These two areas must match the crop rectangles in drawAllPictures, {140, 125, 65, 41}
        // and {215, 125, 70, 41}, or the switch strips will cut the wrong part of the panel.
        drawVuTypeSwitch (g, { 140.0f, 125.0f, 65.0f, 41.0f }, vuType);
        drawMidAttenSwitch (g, { 215.0f, 125.0f, 70.0f, 41.0f }, midAtten, false);

        // Name plate, version line (written by the panel) and hints.
        drawBackNamePlate (g, { 296.0f, 26.0f, 98.0f, 46.0f }, "TARN KESTRA", "VU METER");
        drawHints (g, { 296.0f, 120.0f, 120.0f, 30.0f });

        // Over LED: threshold and count.
        caption (g, "OVER LED", { 415.0f, 7.0f, 81.0f, 9.0f });
        // The marks here name knob frames directly (6, 19, 32, 44), not values passed through a
        // mapping function.
        drawKnobScale (g, { 434, 33, 43, 41 }, { { 6, "REF+8" }, { 19, "-3" }, { 32, "-1" }, { 44, "0" } }, {});
        drawText (g, "dBFS", { 462.0f, 72.0f, 30.0f, 8.0f }, silkscreen.withAlpha (0.75f), makeFont (5.8f, true));

        caption (g, "OVERS", { 456.0f, 87.0f, 81.0f, 9.0f });
        // Ten labelled frames and no minor ticks; the figures are smaller (6.6) so the ten fit
        // round the knob.
        drawKnobScale (g, { 475, 109, 43, 41 }, { { 2, "1" }, { 8, "2" }, { 12, "3" }, { 18, "4" }, { 23, "5" },
                                                  { 28, "6" }, { 33, "7" }, { 37, "8" }, { 42, "9" }, { 48, "10" } }, {},
                       180.0, 6.6f);
        return img;
    }

    /** Stereo PPM back face with its mid attenuation switch in the given position. */
    Image drawPpmBack (int midAtten)
    {
        // Same size and base as the VU back but with its own seed, so the two panels get different
        // stipples.
        auto img = newImage (540, 167, true);
        backPanelBase (img, 0x5eed0012);
        Graphics g (img);

        caption (g, "REFERENCE", { 4.0f, 9.0f, 83.0f, 9.0f });
        drawValueWindow (g, { 17.0f, 75.0f, 56.0f, 12.0f });
        {
            std::vector<std::pair<int, String>> marks;
            for (int v = 0; v <= 24; v += 4)
                marks.push_back ({ referenceFrame (v), v % 12 == 0 ? String (v - 24) : String() });
            // Same reference scale as the VU back: figures -24, -12 and 0 on frames 0, 25 and 50.
            drawKnobScale (g, { 24, 34, 43, 41 }, marks, knobFrames (24, referenceFrame), 128.0);
        }

        caption (g, "INTEGRATION", { 117.0f, 9.0f, 81.0f, 9.0f });
        drawValueWindow (g, { 134.0f, 74.0f, 46.0f, 12.0f });
        drawKnobScale (g, { 136, 33, 43, 41 }, { { uniFrame (0), "0" }, { uniFrame (5), "" }, { uniFrame (10), "10" },
                                                 { uniFrame (15), "" }, { uniFrame (20), "100" } },
                       knobFrames (20, uniFrame), 128.0);

        // The tall mid attenuation area must match the crop rectangle {200, 34, 70, 67} in
        // drawAllPictures.
        drawMidAttenSwitch (g, { 200.0f, 34.0f, 70.0f, 67.0f }, midAtten, true);

        // The hold and fall-back knobs share the same scale, built once.
        const std::vector<std::pair<int, String>> timeMarks { { uniFrame (0), "0.1" }, { uniFrame (5), "" }, { uniFrame (10), "1" },
                                                               { uniFrame (15), "" }, { uniFrame (20), "10" } };
        caption (g, "HOLD", { 20.0f, 112.0f, 50.0f, 9.0f });
        drawText (g, "seconds", { 20.0f, 121.0f, 50.0f, 8.0f }, silkscreen.withAlpha (0.75f), makeFont (5.8f, true));
        drawValueWindow (g, { 78.0f, 150.0f, 46.0f, 12.0f });
        // The fall-back knob's top figure stays clear of the mid attenuation switch above it.
        drawKnobScale (g, { 80, 109, 43, 41 }, timeMarks, knobFrames (20, uniFrame), 125.0, 6.6f, 20.0f);

        caption (g, "FALL-BACK", { 246.0f, 112.0f, 52.0f, 9.0f });
        drawText (g, "seconds", { 246.0f, 121.0f, 52.0f, 8.0f }, silkscreen.withAlpha (0.75f), makeFont (5.8f, true));
        drawValueWindow (g, { 190.0f, 150.0f, 46.0f, 12.0f });
        // The fall-back knob uses the same shorter ticks and smaller figures as the hold knob.
        drawKnobScale (g, { 192, 109, 43, 41 }, timeMarks, knobFrames (20, uniFrame), 125.0, 6.6f, 20.0f);

        drawBackNamePlate (g, { 286.0f, 26.0f, 98.0f, 46.0f }, "TARN ORVEL", "PEAK PROGRAMME METER");
        drawHints (g, { 296.0f, 120.0f, 120.0f, 30.0f });

        caption (g, "LED REF", { 399.0f, 7.0f, 81.0f, 9.0f });
        // Same frames as the VU back's over LED knob, with a different label at frame 6.
        drawKnobScale (g, { 418, 33, 43, 41 }, { { 6, "+8.15dBu" }, { 19, "-3" }, { 32, "-1" }, { 44, "0" } }, {});
        drawText (g, "dBFS", { 446.0f, 72.0f, 30.0f, 8.0f }, silkscreen.withAlpha (0.75f), makeFont (5.8f, true));

        caption (g, "OVERS", { 456.0f, 87.0f, 81.0f, 9.0f });
        // Identical to the VU back's OVERS scale.
        drawKnobScale (g, { 475, 109, 43, 41 }, { { 2, "1" }, { 8, "2" }, { 12, "3" }, { 18, "4" }, { 23, "5" },
                                                  { 28, "6" }, { 33, "7" }, { 37, "8" }, { 42, "9" }, { 48, "10" } }, {},
                       180.0, 6.6f);
        return img;
    }

    /** Mono back faces: the product's name and credit lines on a dark ground; the panel writes the
        version line at (84, 84, 110, 14). */
    Image drawMonoBack (const String& name, const String& kind, const String& sibling, int64 seed)
    {
        // Mono backs match the mono front size, 274 × 167.
        auto img = newImage (274, 167, true);
        backPanelBase (img, seed);
        Graphics g (img);
        drawText (g, name, { 0.0f, 34.0f, 274.0f, 22.0f }, silkscreen, makeFont (17.0f, true, 1.0f, 0.14f));
        drawText (g, kind, { 0.0f, 58.0f, 274.0f, 10.0f }, silkscreen.withAlpha (0.85f), makeFont (7.0f, true, 1.0f, 0.35f));
        g.setColour (silkscreen.withAlpha (0.4f));
        // A thin rule under the kind line, centred on the 274 px width (97 + 80/2 = 137).
        g.fillRect (97.0f, 73.0f, 80.0f, 0.8f);

        const auto f = makeFont (6.0f, true, 1.0f, 0.12f);
        // The sibling name completes the settings line under the name block.
        drawText (g, "SETTINGS FOLLOW " + sibling, { 0.0f, 108.0f, 274.0f, 8.0f }, silkscreen.withAlpha (0.75f), f);
        drawText (g, "tarn-well.com", { 0.0f, 118.0f, 274.0f, 8.0f }, silkscreen.withAlpha (0.75f), makeFont (6.0f, false));
        drawText (g, "CLICK PANEL   FRONT FACE", { 0.0f, 138.0f, 274.0f, 8.0f }, silkscreen.withAlpha (0.55f), f);
        return img;
    }

    /** A film strip made of the same area of a panel drawn once per control position. */
    Image cropStrip (const std::vector<Image>& panels, Rectangle<int> r, bool alpha)
    {
        // Frame i of the strip is area r of panels[i], so the panels must be passed in
        // control-position order.
        auto img = newImage (r.getWidth(), r.getHeight() * (int) panels.size(), alpha);
        Graphics g (img);
        for (size_t i = 0; i < panels.size(); ++i)
            blitAt (g, panels[i].getClippedImage (r), 0, r.getHeight() * (int) i);
        return img;
    }
}

//==================================================================================================
std::vector<Picture> drawAllPictures()
{
    // The control strips are built once here and shared by every folder and every front face that
    // uses them.
    const auto hold = holdSwitchStrip(), lrms = lrmsSwitchStrip(), help = helpButtonStrip();
    const auto dial = vuDialStrip(), knob = knobStrip(), vuLed = vuLedStrip(), ppmLed = ppmLedStrip();

    std::vector<Picture> out;
    // Each entry records folder, name, image, frame count and opaque flag. The frame count must
    // equal the number of frames stacked in the image.
    auto add = [&out] (const char* folder, const char* name, const Image& image, int frames, bool opaque)
    {
        out.push_back ({ folder, name, image, frames, opaque });
    };

    // Stereo VU meter.
    add ("vu", "frontBackgroundLRImage", drawFront ({ false, true, false, "TARN KESTRA", "VU METER" }, dial, hold, lrms, help), 1, true);
    add ("vu", "frontBackgroundMSImage", drawFront ({ false, true, true, "TARN KESTRA", "VU METER" }, dial, hold, lrms, help), 1, true);
    // The dial strip's five frames are the five backlight colours; the same strip goes to the mono
    // VU folder.
    add ("vu", "backlightDialImage", dial, 5, true);
    add ("vu", "holdSwitchImage", hold, 3, false);
    add ("vu", "lrmsButtonImage", lrms, 2, false);
    add ("vu", "helpButtonImage", help, 2, false);
    add ("vu", "vuOverLedImage", vuLed, 3, false);
    {
        // The back drawn with both switches at position 0 serves both as the background and as
        // frame 0 of each switch strip.
        const auto back = drawVuBack (0, 0);
        add ("vu", "backBackgroundImage", back, 1, true);
        add ("vu", "knobImage", knob, 51, false);
        // Frames are VU type position 0 then 1, with mid attenuation fixed at 0, cropped from the
        // same area of each back.
        add ("vu", "vuTypeButtonImage", cropStrip ({ back, drawVuBack (1, 0) }, { 140, 125, 65, 41 }, true), 2, true);
        // Frames are mid attenuation positions 0, 1 and 2, with VU type 0; this strip is RGB,
        // while the VU type strip is ARGB.
        add ("vu", "midAttenSwitchImage", cropStrip ({ back, drawVuBack (0, 1), drawVuBack (0, 2) }, { 215, 125, 70, 41 }, false), 3, true);
    }

    // Stereo PPM.
    add ("ppm", "frontBackgroundLRImage", drawFront ({ true, true, false, "TARN ORVEL", "PEAK PROGRAMME METER" }, dial, hold, lrms, help), 1, true);
    add ("ppm", "frontBackgroundMSImage", drawFront ({ true, true, true, "TARN ORVEL", "PEAK PROGRAMME METER" }, dial, hold, lrms, help), 1, true);
    add ("ppm", "holdSwitchImage", hold, 3, false);
    add ("ppm", "lrmsButtonImage", lrms, 2, false);
    add ("ppm", "helpButtonImage", help, 2, false);
    add ("ppm", "ppmOverLedImage", ppmLed, 3, false);
    {
        const auto back = drawPpmBack (0);
        add ("ppm", "backBackgroundImage", back, 1, true);
        add ("ppm", "knobImage", knob, 51, false);
        // Positions 0, 1 and 2 of the tall switch are cropped from three PPM backs drawn for those
        // positions.
        add ("ppm", "midAttenSwitchImage", cropStrip ({ back, drawPpmBack (1), drawPpmBack (2) }, { 200, 34, 70, 67 }, false), 3, true);
    }

    // Mono VU meter.
    add ("vu_mono", "frontBackgroundImage", drawFront ({ false, false, false, "TARN KESTRAM", "MONO VU METER" }, dial, hold, lrms, help), 1, true);
    add ("vu_mono", "backBackgroundImage", drawMonoBack ("TARN KESTRAM", "MONO VU METER", "TARN KESTRA", 0x5eed0021), 1, true);
    add ("vu_mono", "backlightDialImage", dial, 5, true);
    add ("vu_mono", "holdSwitchImage", hold, 3, false);
    add ("vu_mono", "helpButtonImage", help, 2, false);
    add ("vu_mono", "vuOverLedImage", vuLed, 3, false);

    // Mono PPM.
    add ("ppm_mono", "frontBackgroundImage", drawFront ({ true, false, false, "TARN ORVELM", "MONO PPM" }, dial, hold, lrms, help), 1, true);
    // Each mono back gets its own seed, and the sibling name completes its settings line.
    add ("ppm_mono", "backBackgroundImage", drawMonoBack ("TARN ORVELM", "MONO PEAK PROGRAMME METER", "TARN ORVEL", 0x5eed0022), 1, true);
    add ("ppm_mono", "holdSwitchImage", hold, 3, false);
    add ("ppm_mono", "helpButtonImage", help, 2, false);
    add ("ppm_mono", "ppmOverLedImage", ppmLed, 3, false);

    return out;
}
}
