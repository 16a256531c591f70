#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kelvo::quarn
{

// Surface colour of the newer widget set, stored in the plug-in state as "quarnFinish".
enum class Finish : int
{
    black = 0,
    purple = 1
};

// Fourteen colours per finish. 3 is the light edge glint, 12 and 13 the top and bottom of a
// glass well; the faceplate and the product plate read the others.
using FinishColours = std::array<juce::Colour, 14>;

// purple for Finish::purple, black for anything else.
const FinishColours& finishColours (Finish finish);

// Reads "quarnFinish" from the state tree (missing = 1): purple for 1, black for any other value.
Finish getFinish (const juce::ValueTree& state);

// Appends a "Colour" sub-menu with "Purple" and "Black"; choosing one stores it in the state tree
// (never as an undo step) and then calls onChange.
void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree state, std::function<void()> onChange);

} // namespace kelvo::quarn
