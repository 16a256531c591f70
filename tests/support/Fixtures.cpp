/*
 * Locates the fixtures, tells whether to rewrite them, and supplies the hashing and program runs
 * that comparisons need.
 */
#include "support/Fixtures.h"

#include <cstdlib>

namespace kelvo::test
{

juce::File fixturesFolder()
{
    return juce::File (PLOOM_FIXTURES_DIR);
}

// Only the exact value "1" switches updating on.
bool updatingFixtures()
{
    const auto* flag = std::getenv ("PLOOM_UPDATE_FIXTURES");
    return flag != nullptr && juce::String (flag) == "1";
}

juce::uint64 fnv1a (const void* data, size_t numBytes, juce::uint64 hash)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes; ++i)
    {
        // FNV-1a mixes the byte in before multiplying; swapping the steps would change every hash.
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }

    return hash;
}

ProgramRun runProgram (const juce::StringArray& command, int timeoutMs)
{
    juce::ChildProcess child;
    ProgramRun run;

    // A failed start keeps exit code -1 and empty output.
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Read before waiting, since a child blocked on a full pipe would never finish.
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (timeoutMs);
    run.exitCode = (int) child.getExitCode();
    return run;
}

} // namespace kelvo::test
