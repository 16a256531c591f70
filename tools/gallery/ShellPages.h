#pragma once

#include "GallerySheet.h"

namespace ploom
{
class PloomProcessor;
}

namespace gallery
{

// The editor shell's pages, built for the skin applied at the time of the call: the header
// bar, the open preset browser with its menus, and the whole shell at three scales. They work in
// a temporary home folder of their own (so the presets and favourites they show never touch
// the user's) and give the processor its state back when they close.
std::unique_ptr<Sheet> makeHeaderPage (ploom::PloomProcessor& processor);
std::unique_ptr<Sheet> makeBrowserPage (ploom::PloomProcessor& processor);
std::unique_ptr<Sheet> makeShellPage (ploom::PloomProcessor& processor);

} // namespace gallery
