/*
 * Rebuilds outside bytes as valid UTF-8 before a juce::String is made from them. The bytes are
 * walked sequence by sequence: a good one is copied whole, a bad byte is replaced and the walk
 * resumes at the next. File reading adds a size limit and uses the same path.
 */
#include "kelvo/presets/Utf8Text.h"

#include <string>

namespace kelvo
{

namespace
{
    // Length of the well-formed sequence starting at p (RFC 3629: no overlongs, no surrogates,
    // nothing above U+10FFFF), or 0 when it is malformed.
    size_t sequenceLength (const unsigned char* p, size_t available)
    {
        const auto b0 = p[0];

        if (b0 < 0x80)
            return 1;

        // The bounds test comes first, so a sequence cut off by the end of the data counts as
        // malformed instead of being read past.
        const auto continuation = [&] (size_t i) { return i < available && (p[i] & 0xc0) == 0x80; };

        if (b0 >= 0xc2 && b0 <= 0xdf)
            return continuation (1) ? 2 : 0;

        if (b0 >= 0xe0 && b0 <= 0xef)
        {
            if (! continuation (1) || ! continuation (2))
                return 0;
            // The lead byte alone is not enough here: E0 80 80 has valid continuation bytes but is
            // an overlong form.
            if ((b0 == 0xe0 && p[1] < 0xa0) || (b0 == 0xed && p[1] > 0x9f))
                return 0;
            return 3;
        }

        if (b0 >= 0xf0 && b0 <= 0xf4)
        {
            if (! continuation (1) || ! continuation (2) || ! continuation (3))
                return 0;
            if ((b0 == 0xf0 && p[1] < 0x90) || (b0 == 0xf4 && p[1] > 0x8f))
                return 0;
            return 4;
        }

        return 0;
    }
} // namespace

juce::String utf8Text (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr || numBytes == 0)
        return {};

    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    std::string clean;
    clean.reserve (numBytes);

    for (size_t i = 0; i < numBytes;)
    {
        if (bytes[i] == 0)
            break; // the text ends at its terminator, as JUCE reads it

        if (const auto length = sequenceLength (bytes + i, numBytes - i); length > 0)
        {
            clean.append (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
        }
        else
        {
            clean.append ("\xef\xbf\xbd");
            // Moves on by one byte only, so valid text after a bad lead is kept. The bytes 41 E2
            // 82 give "A" and two replacement characters.
            ++i;
        }
    }

    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}

juce::String readUtf8File (const juce::File& file, juce::int64 maximumBytes)
{
    // The size is tested before loading, so an oversized file never reaches memory; one of exactly
    // maximumBytes is accepted.
    if (! file.existsAsFile() || file.getSize() > maximumBytes)
        return {};

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return {};

    return utf8Text (data.getData(), data.getSize());
}

} // namespace kelvo
