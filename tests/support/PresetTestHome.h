#pragma once

#include "kelvo/product/ProductInfo.h"
#include "support/PlainParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>

using kelvo::test::param;
using kelvo::test::plainOf;
using kelvo::test::setPlain;

// Every preset test starts with an empty Documents folder and an empty trash inside the
// temporary home that the test program runs in. A fixture names the product its tests make:
// how many factory presets it lists before the user's, and its preset folder.
class PresetTestHome : public ::testing::Test
{
protected:
    PresetTestHome (int numFactoryPresets, const juce::String& presetFolderName)
        : firstUser (numFactoryPresets), presetFolder (presetFolderName)
    {
    }

    void SetUp() override
    {
        home = juce::File (std::getenv ("HOME"));
        documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

        // Never work on a real user's files.
        ASSERT_TRUE (home.getFullPathName().contains ("home")) << home.getFullPathName();
        ASSERT_TRUE (documents.isAChildOf (home)) << documents.getFullPathName();

        documents.deleteRecursively();
        home.getChildFile (".local/share/Trash").deleteRecursively();
        ASSERT_TRUE (trashFiles().createDirectory());
    }

    void TearDown() override { documents.deleteRecursively(); }

    // Index of the first user preset: the factory presets come first.
    const int firstUser;
    const juce::String presetFolder;

    juce::File productFolder() const
    {
        return documents.getChildFile (kelvo::productOfThisBuild().vendor).getChildFile (presetFolder);
    }
    juce::File presetsFolder() const { return productFolder().getChildFile ("Presets"); }
    juce::File favouritesFile() const { return productFolder().getChildFile ("Favourites.txt"); }
    juce::File trashFiles() const { return home.getChildFile (".local/share/Trash/files"); }

    void writePreset (const juce::String& name, const juce::String& content) const
    {
        presetsFolder().createDirectory();
        ASSERT_TRUE (presetsFolder().getChildFile (name + ".kelvopreset").replaceWithText (content));
    }

    static juce::StringArray names (const kelvo::PresetManager& m)
    {
        juce::StringArray result;
        for (const auto& e : m.getEntries())
            result.add (e.name);
        return result;
    }

    juce::File home, documents;
};
