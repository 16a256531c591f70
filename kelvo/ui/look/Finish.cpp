/*
 * Picks the fourteen-colour table for a finish and offers the menu that switches it. The choice
 * lives only in the state tree: the menu callback writes it there, and getFinish reads it back on
 * each call. The tables themselves are built once and handed out by reference.
 */
#include "kelvo/ui/look/Finish.h"

namespace kelvo::quarn
{

namespace
{
    const juce::Identifier finishProperty { "quarnFinish" };

    // The list must hold at most fourteen values, as the index isn't checked. A shorter list
    // leaves the remaining entries at JUCE's default transparent colour.
    FinishColours makeTable (std::initializer_list<juce::uint32> argb)
    {
        FinishColours table;
        size_t i = 0;

        for (auto c : argb)
            table[i++] = juce::Colour (c);

        return table;
    }
} // namespace

const FinishColours& finishColours (Finish finish)
{
    static const FinishColours black = makeTable ({ 0xff18181b, 0xff0a0a0c, 0xff111114, 0xffe8eaf0, 0xffd6d8de,
                                                    0xffcbcbd0, 0xff4d4d52, 0xff1b1b1e, 0xff070709, 0xff8c8c92,
                                                    0xff36363c, 0xff0c0c0e, 0xff070709, 0xff141416 });

    static const FinishColours purple = makeTable ({ 0xff201940, 0xff120e26, 0xff191334, 0xffded2ff, 0xffaac3ff,
                                                     0xffc4b8f2, 0xff4b3f86, 0xff1a1533, 0xff07060d, 0xff8d84b3,
                                                     0xff3a3360, 0xff0d0b18, 0xff07060f, 0xff141127 });

    return finish == Finish::purple ? purple : black;
}

Finish getFinish (const juce::ValueTree& state)
{
    const int stored = state.getProperty (finishProperty, 1);
    return stored == 1 ? Finish::purple : Finish::black;
}

void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree state, std::function<void()> onChange)
{
    const auto current = getFinish (state);
    juce::PopupMenu colours;

    auto addItem = [&] (const juce::String& name, Finish finish)
    {
        // The callback runs after this function has returned, so it captures by value. Copies of a
        // ValueTree refer to the same underlying node, so the write still reaches the caller's
        // tree.
        colours.addItem (name, true, current == finish, [state, finish, onChange]() mutable
        {
            state.setProperty (finishProperty, static_cast<int> (finish), nullptr);

            if (onChange)
                onChange();
        });
    };

    addItem ("Purple", Finish::purple);
    addItem ("Black", Finish::black);
    menu.addSubMenu ("Colour", colours);
}

} // namespace kelvo::quarn
