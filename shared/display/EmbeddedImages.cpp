/*
 * Finds a picture compiled into this library by name and decodes it, optionally dropping the alpha
 * channel when every pixel is fully opaque.
 */
#include "EmbeddedImages.h"

namespace tarn
{

juce::Image loadEmbeddedImage (const char* name)
{
    int size = 0;
    // The resource is looked up under the name with "_png" appended, so "knobImage" becomes
    // "knobImage_png".
    const auto resource = juce::String (name) + "_png";

    if (auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size))
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);

    return {};
}

juce::Image loadOpaqueImage (const char* name)
{
    auto image = loadEmbeddedImage (name);

    if (! image.isValid() || ! image.hasAlphaChannel())
        return image;

    {
        // Kept in its own scope so the pixel data is released before conversion; the first pixel
        // with alpha below 0xff keeps the original image.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 0xff)
                    return image;
    }

    return image.convertedToFormat (juce::Image::RGB);
}

} // namespace tarn
