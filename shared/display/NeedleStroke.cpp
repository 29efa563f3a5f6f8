#include "NeedleStroke.h"

namespace tarn
{

void strokeNeedle (juce::Graphics& g, const juce::Path& needle, float thickness, juce::Path& outline)
{
    outline.clear();
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, needle, juce::AffineTransform(), g.getInternalContext().getPhysicalPixelScaleFactor());

    const juce::Graphics::ScopedSaveState state (g);

    // A few pixels of margin keep the antialiased edge inside the narrowed clip.
    if (g.reduceClipRegion (outline.getBounds().getSmallestIntegerContainer().expanded (3)))
        g.fillPath (outline);
}

} // namespace tarn
