#pragma once

// The fixtures the nets compare against: golden renders, stored states and editor pictures,
// written once by a released build and kept in tests/fixtures. A net either compares with
// them or, when PLOOM_UPDATE_FIXTURES=1 is set, writes them afresh (only ever in a commit that
// says why they change).

#include <juce_core/juce_core.h>

namespace kelvo::test
{

// tests/fixtures in the source tree.
juce::File fixturesFolder();

// True when the nets should write their fixtures instead of comparing.
bool updatingFixtures();

// A 64-bit FNV-1a hash, continued from `hash`.
juce::uint64 fnv1a (const void* data, size_t numBytes, juce::uint64 hash = 0xcbf29ce484222325ull);

// A program run to its end: its exit code and everything it printed.
struct ProgramRun
{
    int exitCode = -1;
    juce::String output;
};

ProgramRun runProgram (const juce::StringArray& command, int timeoutMs = 300000);

} // namespace kelvo::test
