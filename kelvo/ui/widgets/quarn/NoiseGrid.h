#pragma once

#include "kelvo/ui/widgets/quarn/PlateRandom.h"

#include <vector>

namespace kelvo::quarn
{

// Value noise for the plate texture: a grid of random values, one per cell corner, sampled
// with smoothstep interpolation.
class NoiseGrid
{
public:
    // Fills (ceil(width / cell) + 2) x (ceil(height / cell) + 2) values from the sequence, row by row.
    NoiseGrid (float cellSize, int pixelWidth, int pixelHeight, PlateRandom& random);

    // The smoothly interpolated value at texture pixel (x, y), for 0 <= x < width, 0 <= y < height.
    float sample (float x, float y) const noexcept;

    float cell;
    int columns;
    int rows;
    std::vector<float> values;
};

} // namespace kelvo::quarn
