#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo::test
{

// Seeded random mutation for the fuzz tests: bit flips, inserted and removed bytes, copied
// runs and words from a dictionary of likely trouble. The same seed gives the same inputs.
class ByteMutator
{
public:
    ByteMutator (juce::int64 seed, std::vector<const char*> dictionary);

    // Damaged bytes stay bytes: as a juce::String, invalid UTF-8 is undefined (JUCE asserts).
    juce::MemoryBlock mutate (const juce::MemoryBlock& source);
    juce::MemoryBlock mutate (const juce::String& source);

    juce::Random random;

private:
    std::vector<const char*> words;
};

// PLOOM_FUZZ_ITERATIONS and PLOOM_FUZZ_SEED ask for a longer run or another sequence.
int fuzzSetting (const char* environmentVariable, int fallback);

} // namespace kelvo::test
