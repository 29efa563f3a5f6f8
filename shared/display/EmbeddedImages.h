#pragma once

#include <juce_graphics/juce_graphics.h>

// Each plug-in library compiles in its own pictures (resources/<plug-in>/*.png) as the framework's
// binary data, all under the same namespace, so the shared code finds the pictures of whichever
// library it is linked into.
namespace BinaryData
{
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace tarn
{
    /** Decodes a picture compiled into this library, by its name without extension
        ("knobImage"). Each call makes a new image; a missing or undecodable picture gives a null
        image, which draws nothing. */
    juce::Image loadEmbeddedImage (const char* name);

    /** loadEmbeddedImage() for a panel's picture: when every pixel is opaque it is held without an
        alpha channel, so that repainting copies its pixels instead of blending them (the same
        colours, at a fraction of the cost); a picture with a transparent pixel is left as it is. */
    juce::Image loadOpaqueImage (const char* name);
}
