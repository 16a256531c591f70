#pragma once

#include "ploom/plugin/PloomProcessor.h"
#include "support/PresetTestHome.h"

// The preset tests' home for the product: its factory presets first, its own preset folder.
class ProductPresetHome : public PresetTestHome
{
protected:
    ProductPresetHome()
        : PresetTestHome ((int) ploom::PloomProcessor::createFactoryPresets().size(), kelvo::productOfThisBuild().presetFolder)
    {
    }
};
