#include "packages/resource_locate.h"

#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

class ResourceLocate : public testing::Test
{
  protected:
    void SetUp() override { xer.open(dir.path() + "Log.txt"); }
    void TearDown() override { xer.close(); }
    std::string log()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
};

TEST_F(ResourceLocate, ExtractPackage)
{
    struct Case {
        const char* path;
        const char* package;
    } cases[] = {
        {"Custom Scenery:Town:objects:", "Custom Scenery/Town/"},
        {"Custom Scenery/Town/a.fac", "Custom Scenery/Town/"},
        {"Resources:default scenery:Base:x:", "Resources/default scenery/Base/"},
        {"Resources:objects:", ""},
        {"Custom Scenery:", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extract_package(c.path), c.package) << c.path;
}

TEST_F(ResourceLocate, ImagesAreFoundBesideThenInThePackageThenInTheInstallation)
{
    const char* folder = "Custom Scenery:Town:facades:";
    // Each step removes the best candidate, so the next one shows.
    struct Step {
        const char* file; // present before this step
        const char* found;
    } steps[] = {
        {"Resources/wall.bmp", "Resources/wall.bmp"},
        {"Resources/wall.png", "Resources/wall.png"},
        {"Resources/bitmaps/terrain/wall.bmp", "Resources/bitmaps/terrain/wall.bmp"},
        {"Custom Scenery/Town/custom object textures/wall.bmp",
         "Custom Scenery/Town/custom object textures/wall.bmp"},
        {"Custom Scenery/Town/custom terrain textures/wall.png",
         "Custom Scenery/Town/custom object textures/wall.bmp"}, // not for facades
        {"Custom Scenery/Town/facades/wall.bmp", "Custom Scenery/Town/facades/wall.bmp"},
        {"Custom Scenery/Town/facades/wall.png", "Custom Scenery/Town/facades/wall.png"},
    };
    for (const Step& s : steps) {
        dir.write(s.file, "x");
        std::string found = "stale";
        // The name's own extension doesn't matter: PNG comes first.
        DSF_LocateResourceSecondary(1, 5, folder, "wall.bmp", true, found);
        EXPECT_EQ(found, s.found) << s.file;
    }
    EXPECT_EQ(log(), "");

    // Images named by terrain, forest and beach files use the terrain folder.
    std::string found;
    DSF_LocateResourceSecondary(1, 2, "Custom Scenery:Town:", "wall.png", false, found);
    EXPECT_EQ(found, "Custom Scenery/Town/custom terrain textures/wall.png");
}

TEST_F(ResourceLocate, NothingFoundIsLoggedCandidateByCandidate)
{
    std::string found = "stale";
    DSF_LocateResourceSecondary(1, 5, "facades:", "gone.png", false, found);
    EXPECT_EQ(found, "");
    EXPECT_EQ(log(), "");

    DSF_LocateResourceSecondary(1, 5, "facades:", "gone.png", true, found);
    std::string want;
    for (const char* c :
         {"facades/gone.png", "facades/gone.bmp", "Resources/bitmaps/terrain/gone.png",
          "Resources/bitmaps/terrain/gone.bmp", "Resources/gone.png", "Resources/gone.bmp"})
        want +=
            std::string("Failed to find resource 'gone.png' (parent = 'facades:' at '") + c + "'\n";
    EXPECT_EQ(log(), want);
}

TEST_F(ResourceLocate, NamesMayNotLeaveTheInstallFolder)
{
    TempDir outside;
    outside.write("secret.png", "x");
    dir.write("facades/ok.png", "x");
    dir.write("facades/folder/inside", "x");
    std::string found;
    DSF_LocateResourceSecondary(3, 5, "facades:", "folder", false, found);
    EXPECT_EQ(found, ""); // a folder is no file
    DSF_LocateResourceSecondary(1, 5, "facades:", "ok.png", false, found);
    EXPECT_EQ(found, "facades/ok.png");
    for (const std::string& name :
         {outside.path() + "secret.png",
          std::string("../../../../../../../../../..") + outside.path() + "secret.png"}) {
        DSF_LocateResourceSecondary(1, 5, "facades:", name, false, found);
        EXPECT_EQ(found, "") << name;
    }
}
