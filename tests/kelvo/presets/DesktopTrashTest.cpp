#include "kelvo/presets/DesktopTrash.h"

#include <gtest/gtest.h>

#if ! (JUCE_WINDOWS || JUCE_MAC)

 #include <sys/stat.h>

// The freedesktop.org home trash, written the way file managers read it back.
class DesktopTrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trash = kelvo::DesktopTrash::getHomeTrash();
        ASSERT_TRUE (trash.isAChildOf (juce::File (std::getenv ("HOME")))) << "never the real user's trash";
        trash.deleteRecursively();
        folder = juce::File (std::getenv ("HOME")).getChildFile ("work folder");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        trash.deleteRecursively();
    }

    juce::File write (const juce::String& name, const juce::String& content)
    {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (content));
        return f;
    }

    juce::String record (const juce::String& name)
    {
        return trash.getChildFile ("info").getChildFile (name + ".trashinfo").loadFileAsString();
    }

    juce::File trash, folder;
};

TEST_F (DesktopTrashTest, CreatesThePrivateTrashAndRecordsWhereEachFileCameFrom)
{
    const auto first = write ("My Kick.kelvopreset", "one");
    ASSERT_TRUE (kelvo::DesktopTrash::moveToTrash (first));

    struct stat info {};
    ASSERT_EQ (::stat (trash.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    EXPECT_FALSE (first.exists());
    EXPECT_EQ (trash.getChildFile ("files/My Kick.kelvopreset").loadFileAsString(), "one");

    const auto lines = juce::StringArray::fromLines (record ("My Kick.kelvopreset"));
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "[Trash Info]");
    EXPECT_EQ (lines[1], "Path=" + kelvo::DesktopTrash::escapePath (first.getFullPathName()));
    EXPECT_TRUE (lines[1].contains ("/work%20folder/My%20Kick.kelvopreset"));
    ASSERT_TRUE (lines[2].startsWith ("DeletionDate="));
    const auto date = lines[2].fromFirstOccurrenceOf ("=", false, false);
    EXPECT_EQ (date.length(), 19);
    EXPECT_EQ (date.substring (0, 4), juce::Time::getCurrentTime().formatted ("%Y"));
    EXPECT_EQ (date[10], 'T');

    // A second file of the same name gets its own name in the trash; the first stays.
    const auto second = write ("My Kick.kelvopreset", "two");
    ASSERT_TRUE (kelvo::DesktopTrash::moveToTrash (second));
    EXPECT_EQ (trash.getChildFile ("files/My Kick.kelvopreset").loadFileAsString(), "one");
    EXPECT_EQ (trash.getChildFile ("files/My Kick.2.kelvopreset").loadFileAsString(), "two");
    EXPECT_TRUE (record ("My Kick.2.kelvopreset").contains ("Path=" + kelvo::DesktopTrash::escapePath (second.getFullPathName())));

    EXPECT_TRUE (kelvo::DesktopTrash::moveToTrash (folder.getChildFile ("never existed")));
}

TEST_F (DesktopTrashTest, PathsAreEscapedAsInUrls)
{
    const struct
    {
        const char* path;
        const char* escaped;
    } cases[] = { { "/home/me/Presets/Kick.kelvopreset", "/home/me/Presets/Kick.kelvopreset" },
                  { "/home/me/My Kick #2 (wet).kelvopreset", "/home/me/My%20Kick%20%232%20(wet).kelvopreset" },
                  { "/home/me/100%.txt", "/home/me/100%25.txt" },
                  { "/home/m\xc3\xa9/\xc3\xbc.txt", "/home/m%C3%A9/%C3%BC.txt" } };

    for (const auto& c : cases)
        EXPECT_EQ (kelvo::DesktopTrash::escapePath (juce::String::fromUTF8 (c.path)), c.escaped);
}

TEST_F (DesktopTrashTest, FileStaysWhenNoTrashCanBeMade)
{
    const auto kept = write ("Kept.kelvopreset", "kept");
    trash.getParentDirectory().createDirectory();
    ASSERT_TRUE (trash.replaceWithText ("a file where the trash should be"));

    EXPECT_FALSE (kelvo::DesktopTrash::moveToTrash (kept));
    EXPECT_EQ (kept.loadFileAsString(), "kept");
    trash.deleteFile();
}

#endif
