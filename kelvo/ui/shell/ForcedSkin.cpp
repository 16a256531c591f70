/*
 * Picks the skin by rank, opening the settings file only when neither forced value is set.
 */
#include "kelvo/ui/shell/ForcedSkin.h"

#include "kelvo/ui/shell/EditorSettings.h"

namespace kelvo
{

Skin chooseSkin()
{
    if (forcedSkin.has_value())
        return *forcedSkin;

    if (frameworkForcedSkin.has_value())
        return *frameworkForcedSkin;

    return EditorSettings::getInstance()->getSkin();
}

} // namespace kelvo
