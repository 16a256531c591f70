#include "kelvo/product/ProductInfo.h"

// The product's description, from the values the build defines for the plug-in.
const kelvo::ProductInfo& kelvo::productOfThisBuild()
{
    static const ProductInfo info = []
    {
        ProductInfo p;
        p.name = JucePlugin_Name;
        p.vendor = JucePlugin_Manufacturer;
        p.version = JucePlugin_VersionString;
        p.presetFolder = "Ploom";
        p.category = "Transient Shaper";
        // A lightning bolt: a hit, made sharper.
        p.iconPath = "M 13.5 2.5 L 5.5 13.5 L 11.5 13.5 L 10 21.5 L 18.5 10 L 12.5 10 Z";
        return p;
    }();

    return info;
}
