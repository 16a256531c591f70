/*
 * Makes damaged copies of byte blocks for fuzz tests. Each call copies the source, applies one to
 * four random edits in turn and returns the result, leaving the source untouched. Calls advance
 * the shared public generator, so results depend on the seed and on everything drawn before.
 */
#include "support/ByteMutator.h"

#include <cstdlib>
#include <cstring>

namespace kelvo::test
{

// Keeps the pointers and not the text, so the strings must outlive the mutator.
ByteMutator::ByteMutator (juce::int64 seed, std::vector<const char*> dictionary)
    : random (seed), words (std::move (dictionary))
{
}

juce::MemoryBlock ByteMutator::mutate (const juce::MemoryBlock& source)
{
    juce::MemoryBlock data (source);

    for (int n = 1 + random.nextInt (4); --n >= 0;)
    {
        const auto size = (int) data.getSize();
        const auto at = size > 0 ? random.nextInt (size) : 0;

        switch (random.nextInt (6))
        {
            case 0:
                if (size > 0)
                    static_cast<char*> (data.getData())[at] ^= (char) (1 << random.nextInt (8));
                break;
            case 1:
            {
                const char byte = (char) random.nextInt (256);
                data.insert (&byte, 1, (size_t) at);
                break;
            }
            case 2:
                // Leaves at least one byte of a non-empty block, as the exclusive bound is the
                // distance to the end.
                data.removeSection ((size_t) at, (size_t) random.nextInt (juce::jmax (1, size - at)));
                break;
            case 3:
            {
                const auto length = random.nextInt (juce::jmax (1, juce::jmin (64, size - at)));
                // A separate copy, because insert can reallocate the memory that the run lies in.
                juce::MemoryBlock copy (static_cast<char*> (data.getData()) + at, (size_t) length);
                data.insert (copy.getData(), copy.getSize(), (size_t) random.nextInt (juce::jmax (1, size)));
                break;
            }
            default:
            {
                // Without words there is nothing to draw from, so this edit is spent without a
                // change.
                if (words.empty())
                    break;
                const auto* word = words[(size_t) random.nextInt ((int) words.size())];
                data.insert (word, std::strlen (word), (size_t) at);
                break;
            }
        }
    }

    return data;
}

juce::MemoryBlock ByteMutator::mutate (const juce::String& source)
{
    return mutate (juce::MemoryBlock (source.toRawUTF8(), source.getNumBytesAsUTF8()));
}

// A set variable gives at least 1, even when its text is no number.
int fuzzSetting (const char* environmentVariable, int fallback)
{
    if (const auto* text = std::getenv (environmentVariable))
        return juce::jmax (1, juce::String (text).getIntValue());

    return fallback;
}

} // namespace kelvo::test
