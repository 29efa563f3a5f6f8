#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarn
{

/** Strokes a needle (a straight path) in the current colour, mitered with butt ends, as
    Graphics::strokePath does: the outline, then its fill. The clip is first narrowed to the
    outline's own pixels, so that the renderer intersects a needle-sized shape with the repainted
    zones instead of one as large as all of them. 'outline' holds the stroked shape; keeping it
    between calls reuses its storage. */
void strokeNeedle (juce::Graphics&, const juce::Path& needle, float thickness, juce::Path& outline);

} // namespace tarn
