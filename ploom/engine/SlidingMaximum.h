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

    // The working state in plain locals, for tight loops: take one with cursor(), push into
    // it, and hand it back with store().
    struct Cursor
    {
        float* current;
        float* previousSuffix;
        float prefix;
        int position;
        int window;

        float push (float value) noexcept
        {
            prefix = value > prefix ? value : prefix;
            current[position] = value;
            const auto older = previousSuffix[position + 1];
            const auto result = older > prefix ? older : prefix;

            if (++position == window)
            {
                // Plain pointers in, so that the cursor itself can stay in registers.
                storeSuffixMaxima (current, previousSuffix, window);
                prefix = 0.0f;
                position = 0;
            }

            return result;
        }
    };

    Cursor cursor() noexcept { return { current.data(), previousSuffix.data(), prefix, position, window }; }
    void store (const Cursor& c) noexcept { prefix = c.prefix; position = c.position; }

    float push (float value) noexcept
    {
        auto c = cursor();
        const auto result = c.push (value);
        store (c);
        return result;
    }

private:
    static void storeSuffixMaxima (const float* block, float* suffixMaxima, int length) noexcept;

    std::vector<float> current;        // the block being filled
    std::vector<float> previousSuffix; // suffix maxima of the previous block, window + 1 entries
    float prefix = 0.0f;
    int position = 0;
    int window = 1;
};

} // namespace ploom
