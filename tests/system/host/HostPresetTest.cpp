// A host's own preset menu. JUCE's LV2 hosting reads the bundle's presets through lilv, as
// Ardour, Carla and jalv do, lists them as programs and applies one through LV2's preset and
// state mechanism; VST3 hosts read preset files from their preset folders, which JUCE's VST3
// hosting loads too. The factory presets must be there, and applying one must give the plug-in
// the settings (and the preset name) that loading it in the editor gives.

#include "system/host/HostedPlugin.h"

namespace
{
    using namespace hosttest;

    const juce::StringArray factoryPresets { "Punchier Kick",   "Snare Crack",    "Tighter Room",      "Fat Sustain",
                                             "Hi-Hat Tighten",  "Tom Boom",       "Soften Picking",    "Bass Definition",
                                             "Soften Plosives", "Acoustic Pluck", "Bass Sustain Lift", "Mix Bus Punch",
                                             "Swell Pad" };

    // Plays a few blocks of a prepared plug-in and runs the message loop: the host hands its
    // edits over in a run, and an LV2 plug-in reports the values a state set from its next run.
    void play (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;

        for (int i = 0; i < 4; ++i)
        {
            block.clear();
            plugin.processBlock (block, midi);
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }
} // namespace

TEST (LoadedLv2, DawPresetMenuListsTheFactoryPresetsAndAppliesThemAsTheEditorLoadsThem)
{
    auto plugin = load (Format::lv2);
    ASSERT_NE (plugin, nullptr);

    juce::StringArray programs;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs.add (plugin->getProgramName (i));

    for (const auto& name : factoryPresets)
        EXPECT_TRUE (programs.contains (name)) << name << " missing from " << programs.joinIntoString (", ");

    EXPECT_FALSE (programs.contains ("Default")) << "JUCE's placeholder program, which set nothing";
    EXPECT_EQ (programs.size(), 16) << programs.joinIntoString (", ");

    // Snare Crack: Attack 60 %, Speed 6 ms, Soft Clip on, Output -2.5 dB, the rest at defaults.
    const auto index = programs.indexOf ("Snare Crack");
    ASSERT_GE (index, 0);
    plugin->prepareToPlay (48000.0, 256);
    // JUCE's LV2 host prepares by making a new instance and restoring the state into it, which
    // the plug-in finishes on its message thread; the user's edit comes after that, as in a DAW.
    play (*plugin);
    parameterNamed (*plugin, "Sustain")->setValueNotifyingHost (0.1f); // an edit the preset must undo
    play (*plugin);
    ASSERT_EQ (parameterNamed (*plugin, "Sustain")->getCurrentValueAsText(), "-80");

    plugin->setCurrentProgram (index);
    play (*plugin);

    const std::pair<const char*, const char*> expected[] = { { "Attack", "60" }, { "Sustain", "0" }, { "Speed", "6" },
                                                             { "Length", "250" }, { "Mix", "100" }, { "Output", "-2.5" },
                                                             { "Lookahead", "0" } };

    for (const auto& [name, text] : expected)
    {
        auto* p = parameterNamed (*plugin, name);
        ASSERT_NE (p, nullptr) << name;
        EXPECT_EQ (p->getCurrentValueAsText(), text) << name;
    }

    plugin->releaseResources();
}

TEST (LoadedLv2, EveryFactoryPresetHoldsTheStateTheEditorSavesWithItsName)
{
    const auto presets = pluginhost::bundleUnderTest (Format::lv2).getChildFile ("presets.ttl").loadFileAsString();
    ASSERT_TRUE (presets.isNotEmpty()) << "the bundle has no presets.ttl";

    for (const auto& name : factoryPresets)
    {
        SCOPED_TRACE (name);
        const auto entry = presets.fromFirstOccurrenceOf ("rdfs:label \"" + name + "\"", false, false);
        ASSERT_TRUE (entry.isNotEmpty());

        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (entry.fromFirstOccurrenceOf (":StateString> \"", false, false)
                                                   .upToFirstOccurrenceOf ("\"", false, false)));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), name);
        EXPECT_EQ (juce::ValueTree::fromXml (*xml).getNumChildren() >= 10, true) << "every parameter is in the state";
    }
}

TEST (LoadedVst3, PresetFileFromThePresetFolderAppliesAsTheEditorLoadsIt)
{
    // The tree the build writes for ~/.vst3/presets and /usr/share/vst3/presets, or an installed
    // one that PLOOM_TEST_VST3_PRESETS names.
    const auto installed = juce::SystemStats::getEnvironmentVariable ("PLOOM_TEST_VST3_PRESETS", {});
    const auto folder = juce::File (installed.isNotEmpty() ? installed : PLOOM_VST3_PRESETS_DIR).getChildFile ("Vantrel Engineering").getChildFile ("Orvane Transient Shaper");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset").size(), 16);

    for (const auto& name : factoryPresets)
        EXPECT_TRUE (folder.getChildFile (name + ".vstpreset").existsAsFile()) << name;

    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    parameterNamed (*plugin, "Sustain")->setValueNotifyingHost (0.1f); // an edit the preset must undo
    play (*plugin);
    ASSERT_EQ (parameterNamed (*plugin, "Sustain")->getCurrentValueAsText(), "-80%");

    juce::MemoryBlock preset;
    ASSERT_TRUE (folder.getChildFile ("Snare Crack.vstpreset").loadFileAsData (preset));
    ASSERT_TRUE (juce::VST3PluginFormat::setStateFromVSTPresetFile (plugin.get(), preset));
    play (*plugin);

    const std::pair<const char*, const char*> expected[] = { { "Attack", "60%" },   { "Sustain", "0%" },     { "Speed", "6.00 ms" },
                                                             { "Length", "250 ms" }, { "Mix", "100%" },      { "Output", "-2.5 dB" },
                                                             { "Soft Clip", "On" },  { "Lookahead", "0.00 ms" } };

    for (const auto& [name, text] : expected)
    {
        auto* p = parameterNamed (*plugin, name);
        ASSERT_NE (p, nullptr) << name;
        EXPECT_EQ (p->getCurrentValueAsText(), text) << name;
    }

    plugin->releaseResources();
}
