#pragma once

#include "kelvo/ui/look/Finish.h"
#include "kelvo/ui/widgets/quarn/PlateRandom.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kelvo::quarn
{

// Fills every pixel of an RGB image with the panel texture of a faceplate: a noisy colour ramp,
// glows, wavy strata with veins, flow lines around four centres, rings, a dot grid, scratches and
// a final shading. `width` and `height` are the panel's design size, k its pixels per design
// unit. The random state is read and advanced, so the caller's sequence continues after it.
void renderPlateTexture (juce::Image& image, float width, float height, float k, Finish finish,
                         PlateRandom& random);

// The texture's first pass: two noise grids (cells of 34 k and 7 k pixels) drawn from the
// sequence, then every pixel, row by row, from the finish's colour ramp shaded by both grids and
// one fresh draw. Written through write-only bitmap access; nothing is read back.
void fillPlateBase (juce::Image& image, float k, Finish finish, PlateRandom& random);

// Centres of the texture's dot grid, in design units: rows every 12 units from y = 6, every
// other row shifted by 7, a dot every 14 units. None on a panel 6 units high or less.
std::vector<juce::Point<float>> plateDotCentres (float width, float height);

} // namespace kelvo::quarn
