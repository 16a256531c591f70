// ploom-gallery: draws every editor widget on each skin at scale 1 and 2 into PNG files, so a
// designer can check sizes, colours, weights and alignment without opening a host.
//
//   ploom-gallery <output folder>
//
// It needs a display for keyboard focus and the animations (run it under xvfb-run on a
// headless Linux machine); without one it still draws every page, unfocused.

#include "DetectorPages.h"
#include "GalleryPages.h"
#include "QuarnPages.h"
#include "ShellPages.h"
#include "tools/headless/HeadlessDisplay.h"
#include "tools/headless/PngFile.h"

#include "kelvo/ui/look/Palette.h"

#include "ploom/plugin/PloomProcessor.h"

#include <iostream>
#include <vector>

namespace
{
    const kelvo::Accent galleryAccent { juce::Colour (0xffff9a3c), juce::Colour (0xffff3d6e),
                                        juce::Colour (0xffffbf1a), juce::Colour (0xffe4b09a) };

    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    void settle (int milliseconds)
    {
        headless::pumpMessages (milliseconds);
    }


    // A text box's caret blinks on a timer; a new caret shows until the next message, so the
    // snapshots that follow (which run no messages) always have it.
    void showCarets (juce::Component& root)
    {
        if (auto* box = dynamic_cast<juce::TextEditor*> (&root); box != nullptr && box->isCaretVisible())
        {
            box->setCaretVisible (false);
            box->setCaretVisible (true);
        }

        for (auto* child : root.getChildren())
            showCarets (*child);
    }

    // The page at both scales, then each focused widget photographed with the focus on it and
    // pasted in (only one widget can hold the focus at a time).
    std::vector<juce::Image> photograph (gallery::Sheet& sheet, const std::vector<float>& scales)
    {
        std::vector<juce::Image> images;

        for (auto& fn : sheet.onPhotograph)
            fn();

        showCarets (sheet);

        for (auto scale : scales)
            images.push_back (sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale));

        for (auto* widget : sheet.focused)
        {
            if (! widget->isShowing())
                continue;

            widget->grabKeyboardFocus();
            settle (30);
            showCarets (sheet);
            const auto area = sheet.getLocalArea (widget, widget->getLocalBounds()).expanded (8);

            for (size_t i = 0; i < scales.size(); ++i)
            {
                auto part = sheet.createComponentSnapshot (area, true, scales[i]);
                juce::Graphics g (images[i]);
                g.drawImageAt (part, juce::roundToInt ((float) area.getX() * scales[i]),
                               juce::roundToInt ((float) area.getY() * scales[i]));
            }
        }

        juce::Component::unfocusAllComponents();
        return images;
    }

    bool renderPage (gallery::Sheet& sheet, const juce::File& folder, const juce::String& name, bool onScreen)
    {
        sheet.setOpaque (true);
        onScreen = onScreen && sheet.needsScreen;

        if (onScreen)
        {
            sheet.addToDesktop (0);
            sheet.setTopLeftPosition ({ 0, 0 });
            sheet.setVisible (true);
            juce::Desktop::setMousePosition ({ 4000, 4000 });
        }

        for (auto& fn : sheet.onShown)
            fn();

        // Every animation has come to rest: the slowest eases with 80 ms and stops within 1e-4
        // of its target after about 0.75 s.
        settle (onScreen ? 1000 : 0);

        bool ok = true;

        const std::vector<float> scales { 1.0f, 2.0f };
        const auto images = photograph (sheet, scales);

        for (size_t i = 0; i < scales.size(); ++i)
        {
            const auto file = folder.getChildFile (name + "@" + juce::String ((int) scales[i]) + "x.png");
            ok = headless::writePng (images[i], file) && ok;
            std::cout << file.getFullPathName() << "\n";
        }

        if (onScreen)
            sheet.removeFromDesktop();

        return ok;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: ploom-gallery <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    headless::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI gui;
    const bool onScreen = haveDisplay();

    if (! onScreen)
        std::cerr << "no display: pages are drawn without focus or animation (run under xvfb-run for those)\n";

    bool ok = true;

    {
        ploom::PloomProcessor processor;

        // Settings that show the arcs and readouts off the defaults.
        const std::pair<const char*, float> settings[] = { { "attack", 45.0f }, { "sustain", -60.0f }, { "speed", 8.0f },
                                                           { "length", 600.0f }, { "mix", 70.0f }, { "output", -3.5f },
                                                           { "lookahead", 2.0f } };
        for (auto [id, plain] : settings)
            if (auto* p = processor.getParameterTree().getParameter (id))
                p->setValueNotifyingHost (p->convertTo0to1 (plain));
        auto lookAndFeel = kelvo::LookAndFeel::getShared();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

        const std::pair<kelvo::Skin, const char*> skins[] = { { kelvo::Skin::instrument, "instrument" },
                                                              { kelvo::Skin::studio, "studio" },
                                                              { kelvo::Skin::night, "night" } };

        for (const auto& [skin, skinName] : skins)
        {
            kelvo::applySkin (skin, galleryAccent);
            const bool night = skin == kelvo::Skin::night;
            lookAndFeel->applyPalette();

            const std::pair<const char*, std::function<std::unique_ptr<gallery::Sheet>()>> pages[] = {
                { "type", [&] { return gallery::makeTypePage (*lookAndFeel); } },
                { "knobs", [&] { return gallery::makeKnobPage (processor); } },
                { "controls", [&] { return gallery::makeControlPage (processor); } },
                { "header", [&] { return gallery::makeHeaderPage (processor); } },
                { "browser", [&] { return gallery::makeBrowserPage (processor); } },
                { "shell", [&] { return gallery::makeShellPage (processor); } },
                // The quarn widgets only appear on the night skin the product forces.
                { "plates", [&] { return night ? gallery::makePlatePage() : nullptr; } },
                { "strip", [&] { return night ? gallery::makeStripPage (processor) : nullptr; } },
                // The product's own editor, which forces the night skin.
                { "detector-closed", [&] { return night ? gallery::makeDetectorClosedPage() : nullptr; } },
                { "detector-open", [&] { return night ? gallery::makeDetectorOpenPage() : nullptr; } },
            };

            for (const auto& [pageName, make] : pages)
                if (auto sheet = make())
                    ok = renderPage (*sheet, folder, juce::String (pageName) + "-" + skinName, onScreen) && ok;
        }

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    return ok ? 0 : 1;
}
