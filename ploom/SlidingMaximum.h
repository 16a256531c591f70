#pragma once

#include <cstddef>
#include <vector>

namespace ploom
{

// Maximum of the last W values pushed (values pushed before the last reset count as 0;
// inputs must be >= 0). Works block-wise on blocks of W values: the window is the suffix of
// the previous block joined to the prefix of the current one, so each push costs two
// comparisons plus one more when a block completes, with no data-dependent branching.
class SlidingMaximum
{
public:
    // Allocates: call from prepare.
    void prepare (int windowLength);
    void reset();

    int getWindowLength() const noexcept { return window; }

    float push (float value) noexcept
    {
        prefix = value > prefix ? value : prefix;
        current[(std::size_t) position] = value;
        const auto older = previousSuffix[(std::size_t) position + 1];
        const auto result = older > prefix ? older : prefix;

        if (++position == window)
            completeBlock();

        return result;
    }

private:
    void completeBlock() noexcept;

    std::vector<float> current;        // the block being filled
    std::vector<float> previousSuffix; // suffix maxima of the previous block, window + 1 entries
    float prefix = 0.0f;
    int position = 0;
    int window = 1;
};

} // namespace ploom
