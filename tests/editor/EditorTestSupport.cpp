/*
 * Helpers for the editor tests. A global test environment keeps the framework's GUI initialisation
 * alive for the whole test program. Components are painted into cleared images whose pixels are
 * compared, counted or bounded, and hand-built mouse events are created for them. Failures
 * describe rectangles as text. For the zone-repaint comparison, the file supplies a gradient
 * background, painting clipped to a rectangle list, the largest channel difference within the
 * zones, and the list of zone sets whose first entry is the whole area.
 */
#include "EditorTestSupport.h"

#include <algorithm>

namespace
{
    // The framework's GUI side (message manager, desktop) for the whole test program.
    class JuceGuiEnvironment  : public ::testing::Environment
    {
    public:
        // SetUp runs before the first test and TearDown after the last, so every test has a
        // message manager and a desktop.
        void SetUp() override      { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override   { gui.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    // Registration happens during static initialisation. Google Test takes ownership of the
    // environment object, and the variable exists only to make the call.
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());
}

namespace tarn::test
{

juce::Image paintToImage (juce::Component& component)
{
    // jmax keeps a zero-sized component from giving an invalid image. Because the image is
    // cleared, unpainted pixels have alpha 0, which countVisible and visibleBounds depend on.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Each pixel of area is paired with the source pixel at the same offset from sourceOrigin. With
// area (9, 0, 78, 24) and origin (0, 48), painted (9, 0) is compared with source (0, 48). Colours
// are compared as whole ARGB words.
int countDifferences (const juce::Image& painted, juce::Rectangle<int> area,
                      const juce::Image& source, juce::Point<int> sourceOrigin)
{
    int differences = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (painted.getPixelAt (x, y).getARGB()
                 != source.getPixelAt (sourceOrigin.x + x - area.getX(), sourceOrigin.y + y - area.getY()).getARGB())
                ++differences;

    return differences;
}

int countVisible (const juce::Image& image, juce::Rectangle<int> area)
{
    int visible = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                ++visible;

    return visible;
}

// The first visible pixel starts the bounds as a 1 x 1 rectangle and later ones are united in. An
// image with no visible pixel gives an empty rectangle.
juce::Rectangle<int> visibleBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

// Cuts frame A out of the strip and compares it with frame B's rows. It returns true as soon as
// one pixel differs, so an exact match against one of them can tell the two apart.
bool framesDiffer (const juce::Image& strip, int frameWidth, int frameHeight, int frameA, int frameB)
{
    const juce::Image frame = strip.getClippedImage ({ 0, frameA * frameHeight, frameWidth, frameHeight });
    return countDifferences (frame, { 0, 0, frameWidth, frameHeight }, strip, { 0, frameB * frameHeight }) > 0;
}

// The main mouse source is used, with the component as both the event and the originating
// component, a click count of 1, and one timestamp for the event and the press. The event counts
// as a drag whenever position differs from downPosition.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                             juce::ModifierKeys modifiers, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component, &component, now, downPosition, now, 1,
                             position != downPosition);
}

std::string describe (juce::Rectangle<int> r)
{
    return "(" + std::to_string (r.getX()) + ", " + std::to_string (r.getY()) + ", "
         + std::to_string (r.getWidth()) + ", " + std::to_string (r.getHeight()) + ")";
}

std::string describeAll (const std::vector<juce::Rectangle<int>>& zones)
{
    std::string text;

    for (const auto& z : zones)
        text += describe (z) + " ";

    return text;
}

// Scans the whole image and skips only the pixels inside outside.
int countMatchingOutside (const juce::Image& painted, juce::Rectangle<int> outside, bool (*matches) (juce::Colour))
{
    int count = 0;

    for (int y = 0; y < painted.getHeight(); ++y)
        for (int x = 0; x < painted.getWidth(); ++x)
            if (! outside.contains (x, y) && matches (painted.getPixelAt (x, y)))
                ++count;

    return count;
}

//==============================================================================
juce::Image gradientPicture (int width, int height)
{
    // Opaque everywhere: it runs from light yellow at the top left to dark goldenrod at the bottom
    // right, so a translucent stroke changes the pixels differently from place to place.
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::Graphics g (picture);
    g.setGradientFill (juce::ColourGradient (juce::Colours::lightyellow, 0, 0, juce::Colours::darkgoldenrod,
                                             (float) width, (float) height, false));
    g.fillAll();
    return picture;
}

juce::Image paintZones (const juce::Image& under, const juce::RectangleList<int>& zones,
                        const std::function<void (juce::Graphics&)>& paint)
{
    // Painting into a copy leaves under unchanged for the next call. The renderer's clip region is
    // the zones themselves, not their bounds.
    auto image = under.createCopy();
    juce::LowLevelGraphicsSoftwareRenderer context (image, {}, zones);
    juce::Graphics g (context);
    paint (g);
    return image;
}

int largestDifference (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& zones)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Only pixels inside the zones count; the loop takes its size from a, so b must be at
            // least as large.
            if (! zones.containsPoint (x, y))
                continue;

            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The maximum over red, green, blue and alpha differences; 0 means the two paints
            // match exactly within the zones.
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }

    return largest;
}

std::vector<juce::RectangleList<int>> zoneSets (juce::Rectangle<int> area,
                                                const std::vector<std::vector<juce::Rectangle<int>>>& lists)
{
    // The whole area comes first because comparePaintWithPlainStrokes paints sets.front() as the
    // whole-meter reference.
    std::vector<juce::RectangleList<int>> sets { juce::RectangleList<int> (area) };

    for (const auto& zones : lists)
    {
        juce::RectangleList<int> list;

        for (const auto& z : zones)
            list.add (z);

        sets.push_back (list);
    }

    return sets;
}

} // namespace tarn::test
