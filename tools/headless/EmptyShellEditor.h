#pragma once

// The framework's editor shell with nothing in its body, as the gallery and the benchmarks show
// and time it before a product editor exists.

#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/KelvoEditor.h"

namespace headless
{

class EmptyShellEditor : public kelvo::KelvoEditor
{
public:
    explicit EmptyShellEditor (kelvo::KelvoProcessor& owner)
        : kelvo::KelvoEditor (owner, kelvo::palette().accent, 820, 560)
    {
        finishSetup();
    }

    using kelvo::KelvoEditor::getHeader;

private:
    void layoutBody (juce::Rectangle<int>) override {}
};

} // namespace headless
