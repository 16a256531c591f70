/*
 * Sets up the window's buffers and turns each completed block into the suffix maxima that later
 * pushes read.
 */
#include "ploom/engine/SlidingMaximum.h"

#include <algorithm>

namespace ploom
{

void SlidingMaximum::prepare (int windowLength)
{
    window = std::max (1, windowLength);
    current.assign ((size_t) window, 0.0f);
    // The extra last entry stays 0: the push that completes a block reads it, when nothing older
    // remains in the window.
    previousSuffix.assign ((size_t) window + 1, 0.0f);
    reset();
}

void SlidingMaximum::reset()
{
    std::fill (current.begin(), current.end(), 0.0f);
    std::fill (previousSuffix.begin(), previousSuffix.end(), 0.0f);
    prefix = 0.0f;
    position = 0;
}

void SlidingMaximum::storeSuffixMaxima (const float* block, float* suffixMaxima, int length) noexcept
{
    // Runs backwards, so 3, 1, 2 gives 3, 2, 2.
    float suffix = 0.0f;

    for (auto k = length; --k >= 0;)
    {
        const auto v = block[k];
        suffix = v > suffix ? v : suffix;
        suffixMaxima[k] = suffix;
    }
}

} // namespace ploom
