// The framework's state, undo and header bar with the product's own factory presets: what a
// user of the product sees when a preset loads.
#include "ploom/plugin/PloomProcessor.h"
#include "support/ShellTestSupport.h"
#include "support/StateTestSupport.h"

#include "kelvo/ui/shell/EditorSettings.h"
#include "kelvo/ui/shell/ForcedSkin.h"

#include <gtest/gtest.h>

using namespace statetest;
using kelvo::test::countUndoSteps;

// Hosts save from autosave and undo-point threads. The save must read, never write: the live
// tree and the undo manager belong to the message thread.
TEST (PluginState, SaveFromAHostThreadWritesNothingAndHoldsTheCurrentValues)
{
    ploom::PloomProcessor processor;
    processor.getUndoManager().clearUndoHistory();
    setPlain (processor, "attack", 30.0f); // automation: not yet written into the tree
    processor.getPresetManager().loadPreset (processor.getPresetManager().findFirstEntry ("Tom Boom"));
    processor.getUndoManager().clearUndoHistory();
    setPlain (processor, "sustain", -40.0f);

    TreeChanges changes (processor.getParameterTree().state);
    juce::MemoryBlock saved;
    onHostThread ([&] { saved = save (processor); });

    EXPECT_EQ (changes.count, 0);
    EXPECT_FALSE (processor.getUndoManager().canUndo());

    const auto xml = xmlOf (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Tom Boom");

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (child->getStringAttribute ("id") == "sustain")
        {
            EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), -40.0f);
        }
    }

    EXPECT_EQ (saved, save (processor)) << "the same bytes as a save on the message thread";
}

TEST (UndoSteps, PresetLoadGivesOneStepPerParameterChange)
{
    ploom::PloomProcessor processor;
    editPlain (processor, "attack", 30.0f);
    processor.getUndoManager().clearUndoHistory();

    // "Punchier Kick": attack 30 -> 0 (reset) -> 50, plus sustain, speed, clip and output.
    auto& presets = processor.getPresetManager();
    presets.loadPreset (presets.findFirstEntry ("Punchier Kick"));

    EXPECT_EQ (countUndoSteps (processor.getUndoManager()), 6);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 30.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), 0.0f);
}

namespace kelvo::test
{

class ProductHeader : public ProcessorFixtureOf<ploom::PloomProcessor>
{
protected:
    ProductHeader() { EditorSettings::getInstance()->setSkin (Skin::studio); }

    ScopedSkinChoice skins;
    ScopedUserFiles userFiles;
};

TEST_F (ProductHeader, FieldFollowsThePresetAndItsEdits)
{
    juce::Component parent;
    parent.setSize (820, 560);
    HeaderBar header (processor);
    parent.addAndMakeVisible (header);
    header.setBounds (0, 0, 820, 52);

    processor.getPresetManager().loadPreset (1);
    pumpMessages (50);
    EXPECT_EQ (header.getPresetField().getText(), "Snare Crack");
    EXPECT_FALSE (header.getPresetField().isEdited());

    // Moving a knob sends the header no message: its 4 Hz check picks the edit up.
    setPlain ("attack", -30.0f);
    EXPECT_TRUE (pumpUntil ([&] { return header.getPresetField().isEdited(); }));

    processor.getPresetManager().revert();
    pumpMessages (50);
    EXPECT_FALSE (header.getPresetField().isEdited());

    // A host restoring a project tells the preset manager nothing; the name still shows.
    juce::MemoryBlock project;
    processor.getStateInformation (project);
    processor.getPresetManager().loadPreset (2);
    pumpMessages (50);
    EXPECT_EQ (header.getPresetField().getText(), "Tighter Room");
    processor.setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_TRUE (pumpUntil ([&] { return header.getPresetField().getText() == "Snare Crack"; }));
    EXPECT_FALSE (header.getPresetField().isEdited());
}

} // namespace kelvo::test
