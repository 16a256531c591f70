#pragma once

#include "GallerySheet.h"

#include "kelvo/ui/look/LookAndFeel.h"

namespace ploom
{
class PloomProcessor;
}

namespace gallery
{

// The pages of the gallery, built for the skin that is applied at the time of the call.
std::unique_ptr<Sheet> makeTypePage (kelvo::LookAndFeel& lookAndFeel);
std::unique_ptr<Sheet> makeKnobPage (ploom::PloomProcessor& processor);
std::unique_ptr<Sheet> makeControlPage (ploom::PloomProcessor& processor);

} // namespace gallery
