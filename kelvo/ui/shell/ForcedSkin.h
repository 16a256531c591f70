#pragma once

#include "kelvo/ui/look/Skin.h"

#include <optional>

namespace kelvo
{

// Skins forced on every editor of the process, set on the message thread before an editor is
// built. A product forces its own look (this one forces night); the framework's own value ranks
// below it. While either is set, the editor ignores the user's stored choice and offers none.
inline std::optional<Skin> forcedSkin;
inline std::optional<Skin> frameworkForcedSkin;

// The skin an editor shows: the product's forced skin, else the framework's, else the one
// stored in the settings file.
Skin chooseSkin();

// Whether the user's choice is overridden, so there is no skin to choose.
inline bool isSkinForced() noexcept
{
    return forcedSkin.has_value() || frameworkForcedSkin.has_value();
}

} // namespace kelvo
