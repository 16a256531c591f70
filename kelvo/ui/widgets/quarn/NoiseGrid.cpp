#include "kelvo/ui/widgets/quarn/NoiseGrid.h"

#include <algorithm>
#include <cmath>

namespace kelvo::quarn
{

namespace
{
    int cellsFor (int pixels, float cell)
    {
        return static_cast<int> (std::ceil (static_cast<float> (std::max (0, pixels)) / cell)) + 2;
    }

    float smooth (float t) noexcept
    {
        return t * t * (3.0f - 2.0f * t);
    }
} // namespace

NoiseGrid::NoiseGrid (float cellSize, int pixelWidth, int pixelHeight, PlateRandom& random)
    : cell (std::max (cellSize, 1.0e-3f)),
      columns (cellsFor (pixelWidth, cell)),
      rows (cellsFor (pixelHeight, cell))
{
    values.resize (static_cast<size_t> (columns) * static_cast<size_t> (rows));

    for (auto& v : values)
        v = random.next();
}

float NoiseGrid::sample (float x, float y) const noexcept
{
    const auto fx = x / cell;
    const auto fy = y / cell;
    // The grid has two spare cells on each axis, so ix + 1 stays inside for any pixel of the
    // image it was made for; the clamp only guards callers that sample outside it.
    const auto ix = std::clamp (static_cast<int> (fx), 0, columns - 2);
    const auto iy = std::clamp (static_cast<int> (fy), 0, rows - 2);
    const auto tx = smooth (fx - static_cast<float> (ix));
    const auto ty = smooth (fy - static_cast<float> (iy));

    const auto* row0 = values.data() + static_cast<size_t> (iy) * static_cast<size_t> (columns);
    const auto* row1 = row0 + columns;
    const auto a = row0[ix] + (row0[ix + 1] - row0[ix]) * tx;
    const auto b = row1[ix] + (row1[ix + 1] - row1[ix]) * tx;
    return a + (b - a) * ty;
}

} // namespace kelvo::quarn
