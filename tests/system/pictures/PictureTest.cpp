// Editor pictures: the widget gallery's pages and the product editor's pictures (after the demo
// loop, hovered, empty; at scale 1 and 2) drawn again by the built tools and compared pixel for
// pixel with the references in tests/fixtures/pictures. The fonts are compiled in and every
// page is drawn at rest, so the same code draws the same pixels on every run.
//
// On a difference the new picture and a map of the changed pixels (red) are left beside the
// test's temporary files, and their paths are printed.

#include "support/Fixtures.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
    using kelvo::test::fixturesFolder;

    juce::File scratchFolder (const juce::String& name)
    {
        const auto* base = std::getenv ("PLOOM_TEST_TMP");
        auto folder = juce::File (base != nullptr ? base : juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName())
                          .getChildFile ("pictures")
                          .getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    juce::Image readPng (const juce::File& file)
    {
        juce::FileInputStream in (file);
        return in.openedOk() ? juce::PNGImageFormat().decodeImage (in) : juce::Image();
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // Empty when the pictures are the same, else what differs (and where the evidence is).
    juce::String compare (const juce::File& reference, const juce::File& drawn)
    {
        const auto want = readPng (reference);
        const auto got = readPng (drawn);

        if (! want.isValid())
            return "no reference picture " + reference.getFullPathName();

        if (! got.isValid())
            return "not drawn: " + drawn.getFullPathName();

        if (want.getBounds() != got.getBounds())
            return "size " + got.getBounds().toString() + ", reference " + want.getBounds().toString();

        const juce::Image::BitmapData a (want, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (got, juce::Image::BitmapData::readOnly);

        if (want.getFormat() == got.getFormat())
        {
            auto same = true;

            for (int y = 0; y < want.getHeight() && same; ++y)
                same = std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.pixelStride * want.getWidth())) == 0;

            if (same)
                return {};
        }

        juce::Image map (juce::Image::RGB, want.getWidth(), want.getHeight(), true);
        juce::Rectangle<int> changed;
        int count = 0;

        for (int y = 0; y < want.getHeight(); ++y)
        {
            for (int x = 0; x < want.getWidth(); ++x)
            {
                const auto pa = a.getPixelColour (x, y), pb = b.getPixelColour (x, y);

                if (pa.getARGB() == pb.getARGB())
                {
                    map.setPixelAt (x, y, pa.withMultipliedBrightness (0.3f));
                    continue;
                }

                map.setPixelAt (x, y, juce::Colours::red);
                changed = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
            }
        }

        if (count == 0)
            return {};

        const auto mapFile = drawn.getSiblingFile (drawn.getFileNameWithoutExtension() + "-changes.png");
        writePng (map, mapFile);
        return juce::String (count) + " pixels differ within " + changed.toString() + "; drawn " + drawn.getFullPathName()
               + ", changes " + mapFile.getFullPathName();
    }

    // Draws with the tool into a scratch folder and compares every picture in it (or, when
    // updating, makes them the references).
    void checkPictures (const juce::String& what, const juce::StringArray& command, const juce::File& drawn)
    {
        const auto run = kelvo::test::runProgram (command);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto references = fixturesFolder().getChildFile ("pictures").getChildFile (what);
        auto files = drawn.findChildFiles (juce::File::findFiles, false, "*.png");
        files.sort();
        ASSERT_FALSE (files.isEmpty()) << run.output;

        if (kelvo::test::updatingFixtures())
        {
            references.deleteRecursively();
            ASSERT_TRUE (references.createDirectory());

            for (const auto& file : files)
                ASSERT_TRUE (file.copyFileTo (references.getChildFile (file.getFileName())));

            GTEST_SKIP() << "wrote " << references.getFullPathName();
        }

        EXPECT_EQ (references.getNumberOfChildFiles (juce::File::findFiles, "*.png"), files.size())
            << "pictures drawn against references kept";

        for (const auto& file : files)
        {
            const auto difference = compare (references.getChildFile (file.getFileName()), file);
            EXPECT_TRUE (difference.isEmpty()) << file.getFileName() << ": " << difference;
        }
    }
} // namespace

TEST (EditorPictures, ProductEditorDrawsAsItsReferences)
{
    const auto folder = scratchFolder ("editor");
    checkPictures ("editor", { PLOOM_EDITORSHOT_PATH, folder.getFullPathName() }, folder);
}

TEST (EditorPictures, GalleryPagesDrawAsTheirReferences)
{
    // The pages with focus rings and hover need a window; the suite runs under Xvfb.
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the gallery needs a display (run under xvfb-run)";

    const auto folder = scratchFolder ("gallery");
    checkPictures ("gallery", { PLOOM_GALLERY_PATH, folder.getFullPathName() }, folder);
}
