#pragma once

#include "GallerySheet.h"

namespace ploom
{
class PloomProcessor;
}

namespace gallery
{

// The quarn widget set's pages: faceplates in both finishes at the product's two sizes, and the
// output strip in its typical states (quiet, -3 dB, clipping, a held peak, a mono source). The
// strip is drawn on the skin applied at the time of the call.
std::unique_ptr<Sheet> makePlatePage();
std::unique_ptr<Sheet> makeStripPage (ploom::PloomProcessor& processor);

} // namespace gallery
