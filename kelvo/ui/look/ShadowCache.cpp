/*
 * Draws drop shadows from images that are rendered once and then reused. drawCachedShadow turns
 * the look of a shadow into a text key and asks the cache for its image; on a miss it renders one
 * and stores it. Either way the image is drawn at a whole-pixel position, the fractional part of
 * the shape's position being rendered into it.
 */
#include "kelvo/ui/look/ShadowCache.h"

#include <cmath>

namespace kelvo
{

JUCE_IMPLEMENT_SINGLETON (ShadowCache)

ShadowCache::ShadowCache()
{
    images.max_load_factor (1.0f);
    images.rehash (8);
}

ShadowCache::~ShadowCache()
{
    // Resets the static instance pointer, which would otherwise dangle once JUCE deletes this
    // object at shutdown.
    clearSingletonInstance();
}

juce::Image ShadowCache::find (const juce::String& key) const
{
    if (auto it = images.find (key); it != images.end())
        return it->second;

    return {};
}

void ShadowCache::store (const juce::String& key, juce::Image image)
{
    if (images.size() >= capacity)
        images.clear();

    images[key] = std::move (image);
}

void drawCachedShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius,
                       juce::Point<int> offset, const juce::String& name)
{
    const auto b = shape.getBounds();

    if (b.isEmpty())
        return;

    // The sub-pixel phase is part of the key, so a reused image lands exactly as a fresh one would.
    const auto wholeX = std::floor (b.getX());
    const auto wholeY = std::floor (b.getY());
    // The phase is rounded to quarters: x = 10.3 gives whole 10 and phase 0.25, while 10.9 gives
    // whole 10 and phase 1, which lands on 11.
    const auto px = std::round ((b.getX() - wholeX) * 4.0f) / 4.0f;
    const auto py = std::round ((b.getY() - wholeY) * 4.0f) / 4.0f;

    // The outline itself is not in the key, only its size, so shapes that differ within equal
    // bounds need different names.
    const auto key = name + ":" + juce::String (juce::roundToInt (b.getWidth() * 4.0f)) + "x"
                     + juce::String (juce::roundToInt (b.getHeight() * 4.0f)) + ":" + juce::String (px) + ","
                     + juce::String (py) + ":" + colour.toString() + ":" + juce::String (radius) + ":"
                     + juce::String (offset.x) + "," + juce::String (offset.y);

    const auto margin = (float) (radius + 2);
    // Room for negative offsets: with offset.x = -3 the shape moves 3 pixels right in the image,
    // so the shadow is not cut at the left edge.
    const auto shiftX = (float) juce::jmax (0, -offset.x);
    const auto shiftY = (float) juce::jmax (0, -offset.y);

    auto& cache = *ShadowCache::getInstance();
    auto image = cache.find (key);

    if (! image.isValid())
    {
        const auto w = (int) std::ceil (b.getWidth() + 2.0f * margin) + std::abs (offset.x) + 2;
        const auto h = (int) std::ceil (b.getHeight() + 2.0f * margin) + std::abs (offset.y) + 2;
        image = juce::Image (juce::Image::ARGB, w, h, true);

        {
            juce::Graphics ig (image);
            auto moved = shape;
            moved.applyTransform (juce::AffineTransform::translation (px + margin + shiftX - b.getX(),
                                                                      py + margin + shiftY - b.getY()));
            juce::DropShadow (colour, radius, offset).drawForPath (ig, moved);
        }

        cache.store (key, image);
    }

    // Takes back the margin and shift added above: whole 10, radius 6 and offset -3 put the image
    // at 10 - 8 - 3 = -1.
    g.drawImageAt (image, (int) wholeX - (int) margin - (int) shiftX, (int) wholeY - (int) margin - (int) shiftY);
}

} // namespace kelvo
