// The code's layers hold: every source file includes only headers of its own folder and of the
// folders below it, as the table says. The framework's core knows nothing of editors, widgets
// know nothing of the shell, the product's engine nothing of its editor, and the framework
// nothing of the product.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    const std::vector<juce::String> core { "kelvo/dsp", "kelvo/params", "kelvo/product", "kelvo/presets", "kelvo/processor" };

    std::vector<juce::String> with (std::vector<juce::String> a, const std::vector<juce::String>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // Folder -> the folders (besides itself) whose headers it may include. A file belongs to the
    // longest folder that holds it.
    const std::map<juce::String, std::vector<juce::String>> layers {
        { "kelvo/dsp", {} },
        { "kelvo/params", {} },
        { "kelvo/product", { "kelvo/params" } },
        { "kelvo/presets", { "kelvo/product", "kelvo/params" } },
        { "kelvo/processor", { "kelvo/presets", "kelvo/product", "kelvo/params", "kelvo/dsp" } },
        { "kelvo/formats/clap", {} }, // the CLAP ABI as declared: nothing of ours below it
        { "kelvo/formats/clapwrapper", with ({ "kelvo/formats/clap" }, core) },
        { "kelvo/ui/look", { "KelvoBinaryData.h" } },
        { "kelvo/ui/widgets", { "kelvo/ui/look", "kelvo/dsp", "kelvo/params" } },
        { "kelvo/ui/shell", with ({ "kelvo/ui/widgets", "kelvo/ui/look", "KelvoBinaryData.h" }, core) },
        { "ploom/engine", { "kelvo/dsp" } },
        { "ploom/plugin", with ({ "ploom/engine" }, core) },
        { "ploom/editor", with ({ "ploom/plugin", "ploom/engine", "kelvo/ui/shell", "kelvo/ui/widgets", "kelvo/ui/look" }, core) },
    };

    const juce::File root (PLOOM_SOURCE_DIR);

    juce::String layerOf (const juce::String& path)
    {
        juce::String best;

        for (const auto& [folder, uses] : layers)
            if (path.startsWith (folder + "/") && folder.length() > best.length())
                best = folder;

        return best;
    }

    bool allowed (const juce::String& include, const juce::String& layer)
    {
        auto permitted = layers.at (layer);
        permitted.push_back (layer);

        for (const auto& prefix : permitted)
            if (include == prefix || include.startsWith (prefix + "/"))
                return true;

        return false;
    }

    juce::Array<juce::File> sourcesUnder (const juce::String& folder)
    {
        auto files = root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.h;*.cpp");
        files.sort();
        return files;
    }

    juce::StringArray quotedIncludes (const juce::File& file)
    {
        juce::StringArray lines, includes;
        lines.addLines (file.loadFileAsString());

        for (const auto& line : lines)
            if (line.trimStart().startsWith ("#include \""))
                includes.add (line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false));

        return includes;
    }
} // namespace

TEST (Layers, EveryIncludeRunsToTheSameLayerOrOneBelow)
{
    int files = 0;

    for (const auto* top : { "kelvo", "ploom" })
    {
        for (const auto& file : sourcesUnder (top))
        {
            const auto path = file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
            const auto layer = layerOf (path);
            ASSERT_TRUE (layer.isNotEmpty()) << path << " is in no layer: add its folder to the table";
            ++files;

            for (const auto& include : quotedIncludes (file))
                EXPECT_TRUE (allowed (include, layer)) << path << " (" << layer << ") includes " << include;
        }
    }

    EXPECT_GT (files, 100) << "the sources were not found under " << root.getFullPathName();
}

TEST (Layers, TheFrameworkNeverNamesTheProduct)
{
    for (const auto& file : sourcesUnder ("kelvo"))
    {
        const auto text = file.loadFileAsString();

        for (const auto* name : { "ploom", "orvane" })
            EXPECT_FALSE (text.containsIgnoreCase (name)) << file.getRelativePathFrom (root) << " names " << name;
    }
}
