#include "kelvo/presets/FavouritesFile.h"
#include "support/PresetTestHome.h"
#include "support/ShaperStandIn.h"
#include "support/ByteMutator.h"

#include <cstdlib>
#include <iostream>

// Seeded random mutation of preset files, the Default preset and the favourites file. The
// default run is short enough for every test run; PLOOM_FUZZ_ITERATIONS asks for a longer
// one, PLOOM_FUZZ_SEED for another sequence.
class PresetFuzz : public PresetTestHome
{
protected:
    PresetFuzz() : PresetTestHome ((int) kelvo::test::ShaperStandIn::createFactoryPresets().size(), kelvo::test::ShaperStandIn::presetFolder) {}
};

namespace
{
    const std::vector<const char*> dictionary {
        "nan", "inf", "-inf", "1e999", "-1e300", "abc", "", "<PARAM id=\"speed\" value=\"nan\"/>",
        "<PARAM id=\"bypass\" value=\"1\"/>", "<PARAM id=\"length\"/>", "<PARAM/>", "</SNAPSHOT>", "<SNAPSHOT>",
        " description=\"", "&#0;", "&amp;", "<![CDATA[", "<!--", "<!DOCTYPE x SYSTEM \"/etc/passwd\">",
        "\xEF\xBB\xBF", "\xC3", "\r", "\n", "\r\n", "F:", "U:", "\"", "=",
    };

    bool allFiniteAndInRange (kelvo::KelvoProcessor& p)
    {
        for (auto* raw : p.getParameters())
        {
            auto* r = dynamic_cast<juce::RangedAudioParameter*> (raw);
            const auto v = r->getValue();

            if (! std::isfinite (v) || v < 0.0f || v > 1.0f || ! std::isfinite (r->convertFrom0to1 (v)))
                return false;
        }

        return true;
    }
} // namespace

TEST_F (PresetFuzz, RandomlyDamagedFilesNeverCrashOrReachTheEngine)
{
    const auto iterations = kelvo::test::fuzzSetting ("PLOOM_FUZZ_ITERATIONS", 1000);
    kelvo::test::ByteMutator mutator (kelvo::test::fuzzSetting ("PLOOM_FUZZ_SEED", 777), dictionary);

    kelvo::test::ShaperStandIn processor;
    auto& presets = processor.getPresetManager();
    setPlain (processor, "attack", 35.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Fuzz", "seed description"));
    ASSERT_TRUE (presets.saveAsDefault());
    presets.setFavourite (0, true);
    presets.setFavourite (firstUser, true);

    const auto presetFile = presetsFolder().getChildFile ("Fuzz.kelvopreset");
    const auto defaultFile = productFolder().getChildFile ("Default.kelvopreset");
    const auto seedPreset = presetFile.loadFileAsString();
    const auto seedFavourites = favouritesFile().loadFileAsString();

    for (int i = 0; i < iterations; ++i)
    {
        const auto bytes = mutator.mutate (seedPreset);
        const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        ASSERT_TRUE (presetFile.replaceWithData (bytes.getData(), bytes.getSize()));
        presets.rescan();

        const auto index = presets.findFirstEntry ("Fuzz");
        ASSERT_EQ (index, firstUser) << "input " << i;
        presets.loadPreset (index);
        presets.isEdited();
        ASSERT_TRUE (allFiniteAndInRange (processor)) << "preset input " << i << ": " << text;
        ASSERT_EQ (presets.getCurrentName(), "Fuzz");

        // Whatever loaded reads as not edited, unless the file did not parse (no reference).
        ASSERT_FALSE (presets.isEdited()) << "preset input " << i << ": " << text;

        if (i % 4 == 0)
        {
            const auto defaultBytes = mutator.mutate (seedPreset);
            ASSERT_TRUE (defaultFile.replaceWithData (defaultBytes.getData(), defaultBytes.getSize()));
            presets.loadDefault();
            ASSERT_TRUE (allFiniteAndInRange (processor)) << "default input " << i;
            presets.loadPreset (0); // leave "Default" so the next check reads the new file
            presets.loadDefault();
            ASSERT_FALSE (presets.isEdited()) << "default input " << i;

            const auto favourites = mutator.mutate (seedFavourites);
            favouritesFile().replaceWithData (favourites.getData(), favourites.getSize());
            const auto keys = kelvo::FavouritesFile::read (favouritesFile());

            for (const auto& key : keys)
                ASSERT_TRUE (key.trim().isNotEmpty() && ! key.containsAnyOf ("\r\n")) << "favourites input " << i;

            // What was read is written back unchanged.
            ASSERT_TRUE (kelvo::FavouritesFile::write (favouritesFile(), keys));
            ASSERT_EQ (kelvo::FavouritesFile::read (favouritesFile()), keys) << "favourites input " << i;
        }
    }

    std::cout << "[ fuzz     ] preset files tried: " << iterations << ", Default presets and favourites files: "
              << (iterations + 3) / 4 << " each" << std::endl;
}
