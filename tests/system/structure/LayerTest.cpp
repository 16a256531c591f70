// The code's layers hold: every source file includes only headers of its own folder and of what
// its row in cmake/Layers.txt names, and a row names only rows above it. The framework's core
// knows nothing of editors, widgets know nothing of the shell, the product's engine nothing of
// its plug-in or editor, the framework (and its tests) nothing of the product. CMake builds the
// libraries from the same table, so there is no second one to keep in step.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
    const juce::File root (PLOOM_SOURCE_DIR);

    struct Row
    {
        juce::String folder, library;
        juce::StringArray uses; // folders, libraries or single headers
    };

    std::vector<Row> readTable()
    {
        std::vector<Row> rows;
        juce::StringArray lines;
        lines.addLines (root.getChildFile ("cmake/Layers.txt").loadFileAsString());

        for (const auto& line : lines)
        {
            if (line.trim().isEmpty() || line.trimStart().startsWith ("#"))
                continue;

            auto fields = juce::StringArray::fromTokens (line.trim(), " \t", {});
            fields.removeEmptyStrings();
            Row row { fields[0], fields[1], {} };
            fields.removeRange (0, 2);
            row.uses = fields;
            rows.push_back (row);
        }

        return rows;
    }

    // Read on first use: a global read at start-up would run before JUCE's own globals exist.
    const std::vector<Row>& layerTable()
    {
        static const auto rows = readTable();
        return rows;
    }

    const Row* rowOf (const juce::String& path)
    {
        const Row* best = nullptr;

        for (const auto& row : layerTable())
            if (path.startsWith (row.folder + "/") && (best == nullptr || row.folder.length() > best->folder.length()))
                best = &row;

        return best;
    }

    // The folders a row may include from: its own, those it names, and those of the libraries it names.
    juce::StringArray foldersFor (const Row& row)
    {
        juce::StringArray folders (row.folder);

        for (const auto& use : row.uses)
            for (const auto& other : layerTable())
                if (other.folder == use || other.library == use)
                    folders.addIfNotAlreadyThere (other.folder);

        return folders;
    }

    // Where an include lands: beside the file, from the root, from tests/ (the test programs'
    // include path), or in a folder the row may use (whose headers its build finds by name).
    // Empty for a header none of those holds (a generated one).
    juce::String resolve (const juce::File& file, const juce::String& include, const juce::StringArray& folders)
    {
        juce::Array<juce::File> candidates { file.getParentDirectory().getChildFile (include), root.getChildFile (include),
                                             root.getChildFile ("tests").getChildFile (include) };

        for (const auto& folder : folders)
            candidates.add (root.getChildFile (folder).getChildFile (include));

        for (const auto& candidate : candidates)
            if (candidate.existsAsFile())
                return candidate.getRelativePathFrom (root).replaceCharacter ('\\', '/');

        return {};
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

TEST (Layers, EachRowUsesOnlyRowsAboveIt)
{
    const auto& table = layerTable();
    ASSERT_GT (table.size(), 10u) << "cmake/Layers.txt was not read from " << root.getFullPathName();

    for (size_t i = 0; i < table.size(); ++i)
    {
        for (const auto& use : table[i].uses)
        {
            if (use.endsWith (".h"))
                continue;

            bool above = false, anywhere = false;

            for (size_t j = 0; j < table.size(); ++j)
            {
                if (table[j].folder == use || table[j].library == use)
                {
                    anywhere = true;
                    above = above || j < i;
                }
            }

            EXPECT_TRUE (anywhere) << table[i].folder << " uses " << use << ", which no row names";
            EXPECT_TRUE (above) << table[i].folder << " uses " << use << ", which is not below it";
        }
    }
}

TEST (Layers, EveryIncludeRunsToTheSameLayerOrOneBelow)
{
    int files = 0;

    for (const auto* top : { "kelvo", "ploom", "tools", "bench", "tests" })
    {
        for (const auto& file : sourcesUnder (top))
        {
            const auto path = file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
            const auto* row = rowOf (path);
            ASSERT_NE (row, nullptr) << path << " is in no layer: add its folder to cmake/Layers.txt";
            ++files;

            const auto folders = foldersFor (*row);

            for (const auto& include : quotedIncludes (file))
            {
                const auto target = resolve (file, include, folders);
                bool allowed = target.isEmpty() && row->uses.contains (include);

                for (const auto& folder : folders)
                    allowed = allowed || target.startsWith (folder + "/");

                EXPECT_TRUE (allowed) << path << " (" << row->folder << ") includes " << include
                                      << (target.isNotEmpty() ? " (" + target + ")" : juce::String());
            }
        }
    }

    EXPECT_GT (files, 300) << "the sources were not found under " << root.getFullPathName();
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
