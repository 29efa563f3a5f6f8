// tarn_artwork: draws every PNG picture that the four meter plug-ins decode.
//
//   tarn_artwork OUTPUT_DIR            writes OUTPUT_DIR/<plug-in>/<picture>.png
//   tarn_artwork --preview OUT.png     writes a sheet of the faces with needles, switches and knobs
//   tarn_artwork --zoom IN.png X Y W H SCALE OUT.png
//                                      writes a part of a PNG enlarged, pixel for pixel
//   tarn_artwork --pixel IN.png X Y    prints one pixel's red, green, blue and alpha

#include "Artwork.h"

#include <iostream>

namespace
{
    // Creates the parent folder first (this also succeeds when it already exists), and deletes any
    // old file because JUCE's FileOutputStream keeps an existing file and writes at its end, which
    // would leave an old PNG in front of the new one.
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    // Returns 2, so a wrong command line can be told apart from a write failure, which returns 1.
    int usage()
    {
        std::cerr << "usage: tarn_artwork OUTPUT_DIR\n"
                     "       tarn_artwork --preview OUT.png\n"
                     "       tarn_artwork --zoom IN.png X Y W H SCALE OUT.png\n"
                     "       tarn_artwork --pixel IN.png X Y\n";
        return 2;
    }

    // Relative arguments are resolved against the working directory; getChildFile keeps an
    // absolute path as given.
    juce::File fileFromArgument (const char* arg)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (arg));
    }
}

int main (int argc, char* argv[])
{
    // JUCE's GUI side stays initialised for the whole of main, since the drawing and image code
    // below runs through it.
    juce::ScopedJuceInitialiser_GUI juce;

    // Each mode is matched by its exact argument count, so a mode word with the wrong number of
    // arguments falls through to the last check and ends in usage().
    if (argc == 3 && juce::String (argv[1]) == "--preview")
    {
        const auto file = fileFromArgument (argv[2]);
        if (! writePng (tarn::artwork::drawPreview (tarn::artwork::drawAllPictures()), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
        return 0;
    }

    if (argc == 9 && juce::String (argv[1]) == "--zoom")
    {
        const auto in = juce::ImageFileFormat::loadFrom (fileFromArgument (argv[2]));
        // atoi turns text that is no number into 0, so a malformed size or scale fails the
        // positive checks below and ends in usage().
        const int x = atoi (argv[3]), y = atoi (argv[4]), w = atoi (argv[5]), h = atoi (argv[6]), s = atoi (argv[7]);
        if (in.isNull() || w <= 0 || h <= 0 || s <= 0)
            return usage();
        // The output is the source rectangle times SCALE and starts fully transparent; for example
        // W=10, H=4, SCALE=8 gives an 80 x 32 image.
        juce::Image out (juce::Image::ARGB, w * s, h * s, true);
        juce::Graphics g (out);
        // Low resampling quality copies each source pixel into a solid SCALE x SCALE block instead
        // of blending neighbours.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (in, 0, 0, w * s, h * s, x, y, w, h, false);
        return writePng (out, fileFromArgument (argv[8])) ? 0 : 1;
    }

    if (argc == 5 && juce::String (argv[1]) == "--pixel")
    {
        const auto in = juce::ImageFileFormat::loadFrom (fileFromArgument (argv[2]));
        if (in.isNull())
            return usage();
        const auto c = in.getPixelAt (atoi (argv[3]), atoi (argv[4]));
        std::cout << (int) c.getRed() << " " << (int) c.getGreen() << " " << (int) c.getBlue() << " " << (int) c.getAlpha() << "\n";
        return 0;
    }

    // The only remaining form is a single OUTPUT_DIR; a leading dash here means a misspelt option
    // or a mode with the wrong argument count.
    if (argc != 2 || juce::String (argv[1]).startsWith ("-"))
        return usage();

    const auto root = fileFromArgument (argv[1]);
    // Pictures are written one by one and the run stops at the first failed write, keeping the
    // files already written.
    for (const auto& picture : tarn::artwork::drawAllPictures())
    {
        const auto file = root.getChildFile (picture.folder).getChildFile (picture.name + ".png");
        if (! writePng (picture.image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << picture.folder << "/" << picture.name << ".png  " << picture.image.getWidth() << " x "
                  << picture.image.getHeight() << ", " << picture.frames << (picture.frames == 1 ? " frame" : " frames")
                  << (picture.image.hasAlphaChannel() ? ", RGBA" : ", RGB") << "\n";
    }
    return 0;
}
