#include "kelvo/processor/ProductInfo.h"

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
        return p;
    }();

    return info;
}
