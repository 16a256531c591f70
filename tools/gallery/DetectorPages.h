#pragma once

#include "GallerySheet.h"

namespace gallery
{

// The Detector panel's pages, on the night skin the product forces: the product's editor with
// the panel closed (the DETECTOR chip unlit and lit, the focus tag in its three forms) and open
// (at the defaults, with every detector setting changed, and in the standalone application
// where no key input is offered). Each editor has a processor of its own, in a temporary home.
std::unique_ptr<Sheet> makeDetectorClosedPage();
std::unique_ptr<Sheet> makeDetectorOpenPage();

} // namespace gallery
