#pragma once

// Writes the pictures the headless tools draw.

#include <juce_graphics/juce_graphics.h>

namespace headless
{

// Writes image as a PNG file, creating its folder; false when the file cannot be written.
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

} // namespace headless
