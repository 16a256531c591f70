#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <unordered_map>

namespace kelvo
{

// Rendered drop shadows, kept for the whole process. Shadows are the costliest thing the editor
// draws, so each distinct one (shape size, sub-pixel phase, colour, radius, offset) is rendered
// once. The cache is bounded by emptying it whole when it is full.
class ShadowCache : public juce::DeletedAtShutdown
{
public:
    static constexpr size_t capacity = 256;

    ~ShadowCache() override;

    // The image stored under the key, or an invalid image.
    juce::Image find (const juce::String& key) const;
    // Stores an image, first emptying the cache when it already holds `capacity` images.
    void store (const juce::String& key, juce::Image image);

    size_t size() const noexcept { return images.size(); }
    void clear() { images.clear(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (ShadowCache, false)

private:
    ShadowCache();

    std::unordered_map<juce::String, juce::Image> images;
};

// Draws the drop shadow of a shape from the cache, rendering it on a miss.
void drawCachedShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius,
                       juce::Point<int> offset, const juce::String& name);

} // namespace kelvo
