// ploom-logo: draws the maker's logo that the night header shows, a light mark on a transparent
// background, 90 x 240 pixels, and writes it as a PNG.
//
//   ploom-logo <output.png>        (the build's "logo" target rewrites resources/images/MakerLogo.png)
//
// The mark is a tall V with two bars under it, in the night skin's bright tone with a slight
// fall-off towards the bottom.

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
    constexpr int width = 90;
    constexpr int height = 240;

    juce::Path makeMark()
    {
        juce::Path mark;

        // The V: two arms that meet in a point.
        mark.startNewSubPath (4.0f, 6.0f);
        mark.lineTo (31.0f, 6.0f);
        mark.lineTo (45.0f, 110.0f);
        mark.lineTo (59.0f, 6.0f);
        mark.lineTo (86.0f, 6.0f);
        mark.lineTo (45.0f, 180.0f);
        mark.closeSubPath();

        // Two bars, the lower one shorter.
        mark.addRoundedRectangle (15.0f, 196.0f, 60.0f, 13.0f, 2.5f);
        mark.addRoundedRectangle (28.0f, 220.0f, 34.0f, 13.0f, 2.5f);
        return mark;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ploom-logo <output.png>\n";
        return 2;
    }

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff6f4fb), 0.0f, 0.0f,
                                                 juce::Colour (0xffc9c6d6), 0.0f, (float) height, false));
        g.fillPath (makeMark());
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
