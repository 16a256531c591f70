#pragma once

// The CLAP binary the tests load: this build's, or an installed copy that PLOOM_TEST_CLAP_BINARY
// names (the package's tests point it into an unpacked package).

#include <cstdlib>
#include <string>

inline std::string clapBinaryUnderTest()
{
    const auto* installed = std::getenv ("PLOOM_TEST_CLAP_BINARY");
    return installed != nullptr && *installed != '\0' ? installed : PLOOM_CLAP_BINARY;
}
