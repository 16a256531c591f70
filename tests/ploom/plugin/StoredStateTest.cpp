// Stored states: what release 1.0.12 wrote (a host's state blob, a renderer's --save-state file,
// a user preset, the Default preset and the favourites list) loads into today's processor with
// every value as it was saved. Parameters a file does not know load at their defaults.

#include "support/Fixtures.h"
#include "support/PlainParameters.h"

#include "ploom/plugin/PloomProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using kelvo::test::fixturesFolder;
    using kelvo::test::plainOf;
    using kelvo::test::setPlain;
    using Values = std::map<juce::String, float>;

    // The live settings of the host state: slot B, active, with the bypass on.
    const Values hostLive { { "attack", -35.0f }, { "sustain", 48.0f }, { "speed", 33.0f }, { "length", 95.0f },
                            { "clip", 1.0f },     { "mix", 64.0f },     { "output", 5.5f }, { "lookahead", 1.25f },
                            { "clipGuard", 0.0f }, { "bypass", 1.0f } };
    // Slot A of the host state, stored while B is live.
    const Values hostSlotA { { "attack", 37.5f }, { "sustain", -62.0f }, { "speed", 7.25f }, { "length", 820.0f },
                             { "clip", 1.0f },    { "mix", 83.0f },      { "output", -4.5f }, { "lookahead", 3.2f },
                             { "clipGuard", 1.0f } };
    const Values renderState { { "attack", 72.0f }, { "sustain", -18.0f }, { "speed", 4.5f }, { "length", 140.0f },
                               { "clip", 1.0f },    { "mix", 91.0f },      { "output", -2.25f }, { "lookahead", 0.6f },
                               { "clipGuard", 1.0f } };
    const Values userPreset { { "attack", 22.0f }, { "sustain", -71.0f }, { "speed", 11.5f }, { "length", 310.0f },
                              { "clip", 0.0f },    { "mix", 77.0f },      { "output", 1.5f },  { "lookahead", 2.5f },
                              { "clipGuard", 1.0f } };
    const Values defaultPreset { { "attack", 15.0f }, { "sustain", 12.0f }, { "speed", 20.0f }, { "length", 500.0f },
                                 { "clip", 1.0f },    { "mix", 88.0f },     { "output", -1.0f }, { "lookahead", 0.25f },
                                 { "clipGuard", 0.0f } };

    const juce::String userPresetName ("Room Crush");
    const juce::String userPresetDescription ("Less room, more crack");

    juce::File statesFolder()
    {
        return fixturesFolder().getChildFile ("states");
    }

    juce::File productFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile ("Vantrel Engineering")
            .getChildFile ("Ploom");
    }

    void apply (ploom::PloomProcessor& p, const Values& values)
    {
        for (const auto& [id, value] : values)
            setPlain (p, id, value);
    }

    // Every parameter of today's processor: the stored value, or the default where the file
    // has none.
    void expectValues (ploom::PloomProcessor& p, const Values& values, const juce::String& what)
    {
        for (auto* raw : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (raw);
            ASSERT_NE (ranged, nullptr);
            const auto id = ranged->paramID;
            const auto it = values.find (id);
            const auto expected = it != values.end() ? it->second : ranged->convertFrom0to1 (ranged->getDefaultValue());
            const auto range = ranged->getNormalisableRange().getRange().getLength();

            EXPECT_NEAR (plainOf (p, id), expected, 1.0e-5f * range) << what << ": " << id;
        }
    }

    // The detector settings added after 1.0.12, away from their defaults: a file that does not
    // know them must bring them back to their defaults, as it sounded when it was saved.
    void moveLaterParameters (ploom::PloomProcessor& p)
    {
        apply (p, { { "focusLow", 480.0f }, { "focusHigh", 3300.0f }, { "key", 1.0f }, { "stereo", 2.0f } });
    }

    juce::MemoryBlock load (const juce::File& file)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        return data;
    }

    // Writes every fixture of this net as this build saves it (PLOOM_UPDATE_FIXTURES=1). The
    // folder also holds host states only a 1.0.12 build can write, so only this net's own files
    // are replaced.
    void writeFixtures()
    {
        const auto folder = statesFolder();
        folder.getChildFile ("Presets").deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());

        {
            ploom::PloomProcessor p;
            auto& presets = p.getPresetManager();
            presets.loadInit();
            apply (p, userPreset);
            ASSERT_TRUE (presets.saveUserPreset (userPresetName, userPresetDescription));
            apply (p, defaultPreset);
            ASSERT_TRUE (presets.saveAsDefault());
            presets.setFavourite (presets.findFirstEntry ("Tom Boom"), true);
            presets.setFavourite (presets.findFirstEntry (userPresetName), true);

            for (const auto& name : { juce::String ("Default.kelvopreset"), juce::String ("Favourites.txt"),
                                      "Presets/" + userPresetName + ".kelvopreset" })
            {
                const auto target = folder.getChildFile (name);
                target.getParentDirectory().createDirectory();
                ASSERT_TRUE (productFolder().getChildFile (name).copyFileTo (target)) << name;
            }

            productFolder().deleteRecursively();
        }

        {
            ploom::PloomProcessor p;
            p.getPresetManager().loadPresetByName ("Snare Crack");
            apply (p, hostSlotA);
            p.getABCompare().switchTo (1);
            apply (p, hostLive);
            p.setUiScale (1.5f);
            p.getParameterTree().state.setProperty ("quarnFinish", 0, nullptr);

            juce::MemoryBlock data;
            p.getStateInformation (data);
            ASSERT_TRUE (folder.getChildFile ("host-state.bin").replaceWithData (data.getData(), data.getSize()));
        }

        juce::StringArray command { PLOOM_RENDER_PATH, "--demo", folder.getChildFile ("render.wav").getFullPathName(),
                                    "--save-state", folder.getChildFile ("render-state.bin").getFullPathName() };

        for (const auto& [id, value] : renderState)
            command.addArray ({ "--set", id + "=" + juce::String (value) });

        const auto run = kelvo::test::runProgram (command);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        folder.getChildFile ("render.wav").deleteFile();
    }

    class StoredStates : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (productFolder().isAChildOf (juce::File (std::getenv ("HOME"))));
            productFolder().deleteRecursively();

            if (kelvo::test::updatingFixtures())
            {
                writeFixtures();
                GTEST_SKIP() << "wrote " << statesFolder().getFullPathName();
            }
        }

        void TearDown() override { productFolder().deleteRecursively(); }
    };
} // namespace

TEST_F (StoredStates, HostStateRestoresParametersSlotsPresetNameScaleAndFinish)
{
    ploom::PloomProcessor p;
    moveLaterParameters (p);
    const auto data = load (statesFolder().getChildFile ("host-state.bin"));
    p.setStateInformation (data.getData(), (int) data.getSize());

    expectValues (p, hostLive, "live (slot B)");
    EXPECT_EQ (p.getPresetManager().getCurrentName(), "Snare Crack");
    EXPECT_TRUE (p.getPresetManager().isEdited());
    EXPECT_FLOAT_EQ (p.getUiScale(), 1.5f);
    EXPECT_EQ ((int) p.getParameterTree().state.getProperty ("quarnFinish", -1), 0);
    EXPECT_EQ (p.getABCompare().getActive(), 1);

    // Switching to A brings back the stored slot; the bypass is not part of a slot.
    moveLaterParameters (p);
    p.getABCompare().switchTo (0);
    auto slotA = hostSlotA;
    slotA["bypass"] = 1.0f;
    expectValues (p, slotA, "slot A");
}

TEST_F (StoredStates, RendererStateFileRestoresEveryValue)
{
    ploom::PloomProcessor p;
    moveLaterParameters (p);
    const auto data = load (statesFolder().getChildFile ("render-state.bin"));
    p.setStateInformation (data.getData(), (int) data.getSize());

    expectValues (p, renderState, "--save-state file");
    EXPECT_EQ (p.getPresetManager().getCurrentName(), "Init");
}

TEST_F (StoredStates, DefaultPresetUserPresetAndFavouritesLoadAsSaved)
{
    const auto stored = statesFolder();

    for (const auto& name : { juce::String ("Default.kelvopreset"), juce::String ("Favourites.txt"),
                              "Presets/" + userPresetName + ".kelvopreset" })
    {
        const auto target = productFolder().getChildFile (name);
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (stored.getChildFile (name).copyFileTo (target)) << name;
    }

    // A new instance starts from the Default preset.
    ploom::PloomProcessor p;
    expectValues (p, defaultPreset, "Default preset");

    auto& presets = p.getPresetManager();
    const auto user = presets.findFirstEntry (userPresetName);
    ASSERT_GE (user, 0);
    EXPECT_EQ (presets.getEntries()[(size_t) user].description, userPresetDescription);
    EXPECT_TRUE (presets.isFavourite (user));
    EXPECT_TRUE (presets.isFavourite (presets.findFirstEntry ("Tom Boom")));
    EXPECT_FALSE (presets.isFavourite (presets.findFirstEntry ("Snare Crack")));

    moveLaterParameters (p);
    presets.loadPreset (user);
    expectValues (p, userPreset, "user preset");
    EXPECT_FALSE (presets.isEdited());
}
