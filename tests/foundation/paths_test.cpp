/*
 * Checks how names relative to the install folder become paths on disk, and how ouf_open uses them
 * to start an output file. Tests that resolve a name first set the install folder with
 * ScopedInstallFolder, often to a TempDir, so real files can be matched or written. The checks on
 * allowed names, relative paths and normal forms work on text alone and set up no folder.
 * g_case_sensitive and the output stream ouf are globals that the tests change directly.
 */
#include "foundation/paths.h"

#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

// Colon, backslash and slash all separate components and may be mixed in one name. A trailing
// separator is kept, so a folder's path still ends in a slash.
TEST(Paths, FullPathTurnsEverySeparatorIntoSlash)
{
    TempDir dir;
    ScopedInstallFolder inst(dir.path());
    const struct {
        const char* rel;
        const char* full;
    } cases[] = {
        {"Resources:bitmaps:Foo.PNG", "Resources/bitmaps/Foo.PNG"},
        {"x\\y/z:w", "x/y/z/w"},
        {"Custom Scenery:", "Custom Scenery/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app_full_path(c.rel), dir.path() + c.full) << c.rel;
}

TEST(Paths, FullPathOf499CharactersIsTheLimit)
{
    TempDir dir;
    ScopedInstallFolder inst(dir.path());
    // The limit counts the whole path, so a name may use only what the install folder leaves of
    // full_path_max. One character more ends the program.
    const std::string fits(full_path_max - dir.path().size(), 'a');
    EXPECT_EQ(app_full_path(fits).size(), full_path_max);
    EXPECT_EXIT(app_full_path(fits + "a"), testing::ExitedWithCode(1), "String too long!");
}

// The install folder is refused anywhere in the name, not just at its front. Joined again it would
// give a path such as /a/Q-System//a/Q-System/x.txt.
TEST(PathsDeathTest, PathHoldingTheInstallFolderEndsTheProgram)
{
    ScopedInstallFolder inst("/a/Q-System/");
    const char* message = "We are getting a file string that is not Q-System relative! This is "
                          "illegal! All paths must be Q-System relative!";
    EXPECT_EXIT(app_full_path("/a/Q-System/x.txt"), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(app_full_path("sub/a/Q-System/x.txt"), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(ouf_open("/a/Q-System/x.txt", file_kind_text, 1, ""), testing::ExitedWithCode(1),
                message);
    // An unknown kind is fatal, unlike a file that can't be opened, for which ouf_open returns
    // false.
    EXPECT_EXIT(ouf_open("x.txt", 10002, 1, ""), testing::ExitedWithCode(1), "Bad ouf_open type!");
}

TEST(Paths, NoInstallFolderFoundStillTakesRelativePaths)
{
    ScopedInstallFolder inst("");
    // Turns case repair off, so the result can't depend on what the current folder happens to
    // hold.
    g_case_sensitive = 0;
    EXPECT_EQ(app_full_path("a:b.txt"), "a/b.txt");
}

// Repair works from the left, one component at a time. In RESOURCES:nope:INTERFACE.png the first
// part becomes Resources, nope matches nothing there, and the rest stays as given even though
// bitmaps holds a file of that name in lower case.
TEST(Paths, CaseRepairTakesTheNamesOnDisk)
{
    TempDir dir;
    dir.write("Resources/bitmaps/interface.png", "x");
    dir.write("Custom Scenery/Pkg One/Earth.dsf", "x");
    ScopedInstallFolder inst(dir.path());
    const struct {
        const char* rel;
        const char* full;
    } cases[] = {
        {"resources:BITMAPS:interface.png", "Resources/bitmaps/interface.png"},
        {"Resources/bitmaps/interface.png", "Resources/bitmaps/interface.png"},
        // The first component that matches nothing keeps the rest as given.
        {"RESOURCES:nope:INTERFACE.png", "Resources/nope/INTERFACE.png"},
        {"custom scenery:pkg one:EARTH.DSF", "Custom Scenery/Pkg One/Earth.dsf"},
        {"resources//Bitmaps/", "Resources//bitmaps/"},
        // A file is not a folder: nothing below it is searched.
        {"resources:bitmaps:INTERFACE.PNG:x", "Resources/bitmaps/interface.png/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app_full_path(c.rel), dir.path() + c.full) << c.rel;

    // With repair off, only the separators change and the wrong case stays.
    g_case_sensitive = 0;
    EXPECT_EQ(app_full_path("resources:BITMAPS:interface.png"),
              dir.path() + "resources/BITMAPS/interface.png");
}

TEST(Paths, CaseRepairOfARelativePathSearchesTheCurrentFolder)
{
    TempDir dir;
    dir.write("Resources/bitmaps/a.png", "x");
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::string p = "RESOURCES/Bitmaps/A.PNG";
    // The name is repaired in place, which needs a writable buffer but no extra room: a match
    // differs only in case, so its length stays the same.
    findPath(&p[0]);
    // The current folder belongs to the whole process, so it is put back before dir goes away and
    // other tests run.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(p, "Resources/bitmaps/a.png");
}

// A .. may cancel a folder named before it but not climb above the start. In a/../../x the depth
// goes 1, 0, -1, so the name is refused. ..b and ..name are ordinary names, and a leading
// separator is refused because it makes the path absolute.
TEST(Paths, DataFileNamesStayInsideTheInstallFolder)
{
    const struct {
        const char* rel;
        bool allowed;
    } cases[] = {
        {"objects/house.obj", true},
        {"Custom Scenery:pkg:objects:../textures/wall.png", true},
        {"a/../b", true},
        {"a/./../..b", true},
        {"..name", true},
        {"", true},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a:..:..:x", false},
        {"a\\..\\..\\x", false},
        {"./../x", false},
        {"/etc/passwd", false},
        {"\\x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data_path_allowed(c.rel), c.allowed) << c.rel;
}

// The path between two places of the install folder, and the normal form it
// is built on: the folder itself, one and two up, a sibling, a subfolder.
TEST(Paths, PathFromFolderClimbsAndDescends)
{
    // Leading folders that both paths share fall away, each folder left in from becomes one ../,
    // and the rest of to follows. From p/other/ to p/roads/r.png, p is shared, other costs one
    // climb, and roads/r.png remains. A trailing slash marks a folder.
    const struct {
        const char *from, *to, *want;
    } cases[] = {
        {"p/roads/", "p/roads/r.png", "r.png"},
        {"p/", "p/roads/r.png", "roads/r.png"},
        {"", "p/roads/r.png", "p/roads/r.png"},
        {"p/roads/sub/", "p/roads/r.png", "../r.png"},
        {"p/other/", "p/roads/r.png", "../roads/r.png"},
        {"q/x/", "p/roads/r.png", "../../p/roads/r.png"},
        {"p:roads:", "p\\roads\\..\\objects\\./h.obj", "../objects/h.obj"},
        {"p/roads/", "p/roads/", ""},
        {"p/roads/", "p/", "../"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_from_folder(c.from, c.to), c.want) << c.from << " " << c.to;
    EXPECT_EQ(normal_path("p/roads/../objects/./h.obj"), "p/objects/h.obj");
    EXPECT_EQ(normal_path("a//b/"), "a/b/");
    // The second .. cancels a, but the first has nothing before it to cancel and must stay, or the
    // path would point to a different folder.
    EXPECT_EQ(normal_path("../a/.."), "..");
}

TEST(Paths, OufOpenWritesTheStandardHeader)
{
    TempDir dir;
    // Creates the folder sub, which the last row reaches as SUB through case repair.
    dir.write("sub/keep", "");
    ScopedInstallFolder inst(dir.path());
    const struct {
        const char* rel;
        int kind;
        int version;
        const char* copyright;
        const char* written; // relative path of the file on disk
        // A binary header is the letter a and the version in four bytes, highest first: 800 is
        // 0x320, hence 00 00 03 20, and -2 is ff ff ff fe in two's complement.
        std::string bytes;
    } cases[] = {
        {"a.prf", file_kind_text, 8500, "no-copyright-string", "a.prf", "A\n8500 version\n"},
        {"b.prf", file_kind_text, 8500, " x", "b.prf", "A\n8500 version x\n"},
        {"c.txt", file_kind_text, 800, "", "c.txt", "A\n800 version\n"},
        {"d.dat", file_kind_binary, 800, "", "d.dat", std::string("a\0\0\x03\x20", 5)},
        {"e.dat", file_kind_binary, -2, "", "e.dat", std::string("a\xff\xff\xff\xfe", 5)},
        // The extension of a written file is lower case; the rest is kept.
        {"SUB:Foo.PNG", file_kind_text, 1, "", "sub/Foo.png", "A\n1 version\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ouf_open(c.rel, c.kind, c.version, c.copyright)) << c.rel;
        // Flushes the header to disk before the file is read back.
        ouf.close();
        EXPECT_EQ(TempDir::read(dir.path() + c.written), c.bytes) << c.rel;
    }
}

TEST(Paths, OufOpenFailsIntoAMissingFolderAndRecoversOnTheNextFile)
{
    TempDir dir;
    ScopedInstallFolder inst(dir.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ouf_open("missing:X.TXT", file_kind_text, 1, ""));
    // The warning names the file as the caller wrote it, extension lower-cased.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "I could not save the file! Could the directory that the file sits in be "
                  "missing? Or flagged as READ-ONLY by the operating system? (Windows machines "
                  "typically do this). " +
                  dir.path() + "missing:X.txt\n"),
              std::string::npos);
    // Goes nowhere, as no file is open, and must not turn up in y.txt. The next ouf_open also has
    // to clear the error the failed open left on the stream, or its own writes would be lost too.
    ouf << "lost";
    ASSERT_TRUE(ouf_open("y.txt", file_kind_text, 2, ""));
    ouf << 1.5 << "\n"; // reals in fixed notation
    ouf.close();
    EXPECT_EQ(TempDir::read(dir.path() + "y.txt"), "A\n2 version\n1.500000\n");
}
