/*
 * Finds a named image in the binary resources by appending "_png" and decodes it; an unknown name
 * gives an invalid image.
 */
#include "EmbeddedImages.h"

namespace tarn
{

juce::Image loadEmbeddedImage (const char* name)
{
    int size = 0;
    const auto resource = juce::String (name) + "_png";

    if (auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size))
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);

    return {};
}

} // namespace tarn
