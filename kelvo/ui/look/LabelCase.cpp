/*
 * Splits a label at spaces, lower-cases the words that aren't units or short acronyms, and joins
 * them again with single spaces, so repeated or outer spaces disappear.
 */
#include "kelvo/ui/look/LabelCase.h"

namespace kelvo
{

namespace
{
    bool keepsItsCase (const juce::String& word)
    {
        // The match is case-sensitive, so "DB" passes through the acronym test below instead.
        static const juce::StringArray units { "dB", "Hz", "kHz", "dBTP", "LUFS", "LU" };

        if (units.contains (word))
            return true;

        int letters = 0;

        for (auto c : word)
        {
            const bool upper = c >= 'A' && c <= 'Z';
            const bool lower = c >= 'a' && c <= 'z';

            if (lower)
                return false;

            if (upper)
                ++letters;
        }

        // "STEREO" has six capitals and is lowered; "24" has none, and lowering leaves it
        // unchanged.
        return letters >= 1 && letters <= 4;
    }
} // namespace

juce::String lowerCaseLabel (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", {});
    words.removeEmptyStrings();

    for (auto& word : words)
        if (! keepsItsCase (word))
            word = word.toLowerCase();

    return words.joinIntoString (" ");
}

} // namespace kelvo
