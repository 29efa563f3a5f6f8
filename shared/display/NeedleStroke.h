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

/** Makes 'path' the straight needle from 'inner' to 'outer' (taken to single precision). */
inline void needleLine (juce::Path& path, juce::Point<double> inner, juce::Point<double> outer)
{
    path.clear();
    path.startNewSubPath (inner.toFloat());
    path.lineTo (outer.toFloat());
    path.closeSubPath();
}

} // namespace tarn
