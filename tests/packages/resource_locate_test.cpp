#include "packages/resource_locate.h"

#include "foundation/globals.h"
#include "foundation/paths.h"
#include "packages/scenery_packages.h"
#include "test_support.h"

#include <gtest/gtest.h>

class ResourceLocate : public testing::Test
{
  protected:
    void SetUp() override { xer.open(dir.path() + "Log.txt"); }
    void TearDown() override
    {
        DSF_ClearLibrary();
        xer.close();
    }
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

TEST_F(ResourceLocate, PackageSearchCandidatesInOrder)
{
    const std::string p = "Custom Scenery/Town/";
    struct Case {
        int kind;
        const char* name;
        std::vector<std::string> tried; // after the package path P where it starts with "P"
    } cases[] = {
        {3,
         "lamp.obj",
         {"P lamp.obj", "P custom objects/lamp.obj", "Resources/objects/lamp.obj",
          "Resources/lamp.obj"}},
        {1,
         "a.jpeg",
         {"P a..png", "P a..bmp", "P custom terrain textures/a..png",
          "P custom terrain textures/a..bmp", "P custom object textures/a..png",
          "P custom object textures/a..bmp", "Resources/bitmaps/terrain/a..png",
          "Resources/bitmaps/terrain/a..bmp", "Resources/a..png", "Resources/a..bmp"}},
        {2,
         "g.ter",
         {"P g.ter", "P custom terrain textures/g.ter", "Resources/bitmaps/terrain/g.ter",
          "Resources/g.ter"}},
        {0, "x", {"P x", "Resources/x"}},
        {9, "w.lin", {"P w.lin"}},
        {42, "w.lin", {"P w.lin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string found = "stale";
        const size_t before = log().size();
        DSF_LocateResourceNoLib(c.kind, c.name, p, false, found);
        EXPECT_EQ(found, "");
        EXPECT_EQ(log().size(), before); // no warning, no log
        DSF_LocateResourceNoLib(c.kind, c.name, p, true, found);
        std::string want;
        for (const std::string& t : c.tried)
            want += std::string("Failed to find resource '") + c.name + "' at '" +
                    (t[0] == 'P' && t[1] == ' ' ? p + t.substr(2) : t) + "'\n";
        EXPECT_EQ(log().substr(before), want);
    }

    // Found in order: each step adds a better candidate. PNG comes first.
    struct Step {
        const char* file;
        const char* found;
    } steps[] = {
        {"Resources/wall.bmp", "Resources/wall.bmp"},
        {"Resources/bitmaps/terrain/wall.png", "Resources/bitmaps/terrain/wall.png"},
        {"Custom Scenery/Town/custom object textures/wall.bmp",
         "Custom Scenery/Town/custom object textures/wall.bmp"},
        {"Custom Scenery/Town/custom terrain textures/wall.bmp",
         "Custom Scenery/Town/custom terrain textures/wall.bmp"},
        {"Custom Scenery/Town/wall.bmp", "Custom Scenery/Town/wall.bmp"},
        {"Custom Scenery/Town/wall.png", "Custom Scenery/Town/wall.png"},
    };
    for (const Step& s : steps) {
        dir.write(s.file, "x");
        std::string found;
        DSF_LocateResourceNoLib(1, "wall.bmp", "Custom Scenery:Town:", false, found);
        EXPECT_EQ(found, s.found) << s.file;
    }
    // The letter case on disk is repaired; too long a name finds nothing.
    std::string found;
    DSF_LocateResourceNoLib(1, "WALL.BMP", "custom scenery/town/", false, found);
    EXPECT_EQ(found, "Custom Scenery/Town/wall.png");
    DSF_LocateResourceNoLib(3, std::string(600, 'a'), p, true, found);
    EXPECT_EQ(found, "");
    DSF_LocateResourceSecondary(3, 4, p, std::string(490, 'a'), false, found);
    EXPECT_EQ(found, "");
}

TEST_F(ResourceLocate, LibraryFirstThenTheFolders)
{
    scenery_packages = {"Custom Scenery/Lib/", "Custom Scenery/Town/"};
    package_problems = {0, 0};
    package_is_custom = {1, 1};
    const std::string lib = "A\n800\nLIBRARY\nREGION_DEFINE here\nREGION_RECT 10 40 10 40\n"
                            "REGION here\nEXPORT_RATIO 2 lib/car.obj cars/car.obj\n";
    DSF_ReadLibrary(0, "Custom Scenery/Lib/library.txt", (const unsigned char*)lib.data(),
                    lib.size());
    dir.write("Custom Scenery/Town/lib/car.obj", "x");
    dir.write("Custom Scenery/Town/roads/lib/car.obj", "x");
    const std::string from_lib = "Custom Scenery/Lib/cars/car.obj";

    // Inside the region the library's file, never looked for.
    std::string found;
    DSF_LocateResourcePrimary(10, 40, 3, "lib/car.obj", "Custom Scenery/Town/", true, found, 5);
    EXPECT_EQ(found, from_lib);
    // Outside it the package search.
    DSF_LocateResourcePrimary(11, 40, 3, "lib/car.obj", "Custom Scenery/Town/", true, found, 5);
    EXPECT_EQ(found, "Custom Scenery/Town/lib/car.obj");

    // The library's file with its weight, then the folders' file.
    auto listed = [&](const std::string& own) {
        weighted_list<std::string> l;
        l.add(from_lib, 2);
        if (!own.empty()) l.add(own, 1);
        return l;
    };
    weighted_list<std::string> files;
    DSF_LocateResourcePrimaryMultiple(10, 40, 3, "lib/car.obj", "Custom Scenery/Town/", true,
                                      files);
    EXPECT_EQ(files, listed("Custom Scenery/Town/lib/car.obj"));
    DSF_LocateResourceSecondaryMultipleWithLibrary(10, 40, 3, 4, "Custom Scenery/Town/roads/",
                                                   "lib/car.obj", true, files);
    EXPECT_EQ(files, listed("Custom Scenery/Town/roads/lib/car.obj"));
    EXPECT_EQ(log(), "");

    // The folder search logs its candidates only when the library gave nothing.
    DSF_LocateResourcePrimaryMultiple(10, 40, 3, "lib/gone.obj", "", false, files);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(log(), "");
    DSF_LocateResourcePrimaryMultiple(10, 40, 3, "lib/car.obj", "Custom Scenery/Lib/", true, files);
    EXPECT_EQ(files, listed(""));
    DSF_LocateResourceSecondaryMultipleWithLibrary(10, 40, 3, 4, "roads:", "lib/car.obj", true,
                                                   files);
    EXPECT_EQ(log(), "");
    DSF_LocateResourceSecondaryMultipleWithLibrary(11, 40, 3, 4, "roads:", "lib/car.obj", true,
                                                   files);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(log(),
              "Failed to find resource 'lib/car.obj' (parent = 'roads:' at 'roads/lib/car.obj'\n"
              "Failed to find resource 'lib/car.obj' (parent = 'roads:' at "
              "'Resources/objects/lib/car.obj'\n"
              "Failed to find resource 'lib/car.obj' (parent = 'roads:' at "
              "'Resources/lib/car.obj'\n");
}

// The name a definition read from one folder writes for a resource when it
// is saved into another: each row gives the name as read, the folders and
// the name written there, or the refusal. Objects lie in "top/roads/" and
// "top/other/", the installation's own post.obj in "Resources/objects/"; the
// library exports libcar.obj, lamp.obj and roads/car.obj. A row with a file
// names it to DSF_NameFromFolder, as a forest's writer does; the others ask
// DSF_NameForFolder.
TEST_F(ResourceLocate, NamesWrittenIntoAnotherFolder)
{
    for (const char* file : {"top/roads/car.obj", "top/roads/lamp.obj", "top/other/lamp.obj",
                             "Resources/objects/post.obj", "Resources/roads/stray.obj",
                             "my roads/car.obj", "top/roads/road.png"})
        dir.write(file, "x");
    scenery_packages = {"Custom Scenery/Lib/"};
    package_problems = {0};
    package_is_custom = {1};
    dir.write("Custom Scenery/Lib/cars/van.obj", "x");
    const std::string lib = "A\n800\nLIBRARY\nEXPORT libcar.obj cars/van.obj\n"
                            "EXPORT lamp.obj cars/van.obj\nEXPORT roads/car.obj cars/van.obj\n";
    DSF_ReadLibrary(0, "Custom Scenery/Lib/library.txt", (const unsigned char*)lib.data(),
                    lib.size());
    // A name of a file not there whose path from "top/" gives a full path of
    // the length given, in folders of 100 characters.
    auto missing_of_length = [&](size_t full) {
        std::string name = "x.obj";
        const size_t fixed = dir.path().size() + std::string("top/roads/").size();
        while (fixed + name.size() + 101 <= full)
            name = std::string(100, 'n') + "/" + name;
        return std::string(full - fixed - name.size(), 'm') + name;
    };
    const std::string at_limit = missing_of_length(full_path_max),
                      past_limit = missing_of_length(full_path_max + 1);

    const struct {
        int kind;
        bool library;
        std::string from, to, name;
        std::string file; // asks DSF_NameFromFolder about this file, when given
        std::string out;  // empty: refused
        const char* why;
    } rows[] = {
        // Kept where the look-up from there finds the same file by it.
        {3, false, "top/roads/", "top/other/", "post.obj", "", "post.obj", ""},
        // Else the path from the new folder.
        {3, false, "top/roads/", "top/", "car.obj", "", "roads/car.obj", ""},
        {1, false, "", "top/", "road.png", "top/roads/road.png", "roads/road.png", ""},
        // By its name the look-up from there finds another file.
        {3, false, "top/roads/", "top/other/", "lamp.obj", "", "../roads/lamp.obj", ""},
        // Not there: the path from the new folder, by which nothing is found.
        {3, false, "top/roads/", "top/", "gone.obj", "", "roads/gone.obj", ""},
        {1, false, "", "top/", "gone.png", "top/roads/gone.png", "roads/gone.png", ""},
        {3, false, "top/roads/", "top/", "stray.obj", "", "", "can't be named from there"},
        // The library's names stay, unless the look-up finds a file beside
        // one in either folder; none of its paths names another file.
        {3, true, "top/roads/", "top/", "libcar.obj", "", "libcar.obj", ""},
        {3, true, "top/roads/", "top/", "lamp.obj", "", "", "is a name of the scenery library"},
        {3, true, "top/roads/", "top/other/", "lamp.obj", "", "", "is a name of the scenery"},
        {3, true, "top/roads/", "top/", "car.obj", "", "", "which the scenery library exports"},
        {3, true, "top/roads/", "top/other/", "car.obj", "", "../roads/car.obj", ""},
        // A blank in the path, a path out of the install folder or through
        // its own full path, and full paths at and past the limit.
        {3, false, "my roads/", "top/", "car.obj", "", "", "which holds a blank"},
        {3, false, "top/", "top/roads/", "../../x.obj", "", "", "can't be named from there"},
        {3, false, "top/", "top/roads/", "sub" + dir.path() + "x.obj", "", "", "can't be"},
        {3, false, "top/roads/", "top/", at_limit, "", "roads/" + at_limit, ""},
        {3, false, "top/roads/", "top/", past_limit, "", "", "can't be named from there"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.to + " from " + r.from + ": " + r.name.substr(0, 40));
        std::string out = "stale", why;
        const bool named =
            r.file.empty() ? DSF_NameForFolder(r.kind, 4, r.library, r.from, r.to, r.name, out, why)
                           : DSF_NameFromFolder(r.kind, 2, r.to, r.name, r.file, out, why);
        if (r.out.empty()) {
            EXPECT_FALSE(named) << out;
            EXPECT_NE(why.find(r.why), std::string::npos) << why;
            continue;
        }
        EXPECT_TRUE(named) << why;
        EXPECT_EQ(out, r.out);
    }
}
