/*
 * Checks the folder listing that opensave_getitems makes for the folder named in the global
 * wrk_path. Each test builds files under a temporary install folder, sets wrk_path and calls with
 * a filter number. The call returns a count and fills the parallel global arrays g_file,
 * g_file_type and g_path_rel, which the tests read up to that count.
 */
#include "foundation/file_list.h"

#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class FileList : public testing::Test
{
  protected:
    void SetUp() override { kept_.save(wrk_path); }
    void TearDown() override { kept_.restore(); }
    // Makes one level only, so a parent folder has to be made before its child.
    void folder(const std::string& rel) { mkdir((tmp.path() + rel).c_str(), 0755); }
    // "name type path" of each listed entry.
    static std::vector<std::string> listed(int n)
    {
        std::vector<std::string> out;
        // Entries at n and beyond don't belong to this listing.
        for (int i = 0; i < n; ++i)
            out.push_back(g_file[i] + " " + std::to_string(g_file_type[i]) + " " + g_path_rel[i]);
        return out;
    }
    TempDir tmp;
    // Has to be declared after tmp, since members are built in order and this one needs the path
    // of tmp.
    ScopedInstallFolder install{tmp.path()};
    state_guard kept_;
};

TEST_F(FileList, PicturesFilterKeepsFoldersAndDropsHidden)
{
    for (const char* f : {"a.png", "b.PNG", "c.bmp", "d.obj", ".hidden", "sub/x.png"})
        tmp.write(std::string("Pics/") + f, "x");
    wrk_path = "Pics:";
    // Filter 2 takes pictures whatever the case of their extension. "sub" passes as a folder, but
    // the picture inside it isn't listed.
    int n = opensave_getitems(2);
    EXPECT_EQ(wrk_path, "Pics/");
    EXPECT_EQ(listed(n), (std::vector<std::string>{"a.png 2 Pics/a.png", "b.PNG 2 Pics/b.PNG",
                                                   "c.bmp 2 Pics/c.bmp", "sub 1 Pics/sub/"}));
}

TEST_F(FileList, TypeCodesAndFilters)
{
    for (const char* f : {"d.obj", "notes.txt", "readme", "x.tx", "Car.Car", "a.reg", "wav.WAV"})
        tmp.write(std::string("T/") + f, "x");
    folder("T/old.txt"); // a folder typed by its extension
    folder("T/plain");
    wrk_path = "T\\";

    EXPECT_EQ(listed(opensave_getitems(0)),
              (std::vector<std::string>{
                  "Car.Car 15 T/Car.Car", "a.reg 17 T/a.reg", "d.obj 7 T/d.obj",
                  "notes.txt 11 T/notes.txt", "old.txt 11 T/old.txt/", "plain 1 T/plain/",
                  "readme 0 T/readme", "wav.WAV 6 T/wav.WAV", "x.tx 0 T/x.tx"}));
    // Filter 1 compares the type code, not whether the entry is a folder: "old.txt" is a folder
    // but has type 11 from its extension, so only "plain" is left. Under filter 11 both appear, as
    // plain folders pass there too.
    EXPECT_EQ(listed(opensave_getitems(1)), (std::vector<std::string>{"plain 1 T/plain/"}));
    EXPECT_EQ(listed(opensave_getitems(11)),
              (std::vector<std::string>{"notes.txt 11 T/notes.txt", "old.txt 11 T/old.txt/",
                                        "plain 1 T/plain/"}));
}

// Name order byte for byte, whatever order the file system keeps.
TEST_F(FileList, SortedByNameBytes)
{
    for (const char* f : {"b", "\xc3\xa9t\xc3\xa9", "_x", "B", "a", "Z1", "a0", "10", "9"})
        tmp.write(std::string("S/") + f, "");
    wrk_path = "S/";
    int n = opensave_getitems(0);
    std::vector<std::string> names(g_file, g_file + n);
    // '1' sorts before '9', so "10" precedes "9"; '_' falls between the capitals and the small
    // letters. The bytes from 0xc3 up must compare as unsigned, or the last name would come first.
    EXPECT_EQ(names, (std::vector<std::string>{"10", "9", "B", "Z1", "_x", "a", "a0", "b",
                                               "\xc3\xa9t\xc3\xa9"}));
}

TEST_F(FileList, LinkToFolderIsListedAsFile)
{
    folder("L");
    folder("L/real");
    ASSERT_EQ(symlink("real", (tmp.path() + "L/link").c_str()), 0);
    wrk_path = "L:";
    // The link is typed by its own name, which has no extension, and gets no closing '/'.
    EXPECT_EQ(listed(opensave_getitems(0)),
              (std::vector<std::string>{"link 0 L/link", "real 1 L/real/"}));
}

// A sub-folder whose path would pass 499 characters is not listed, and
// doesn't end the program.
TEST_F(FileList, EntryPastTheLongestPathIsNotListed)
{
    const std::string deep = "W/" + std::string(240, 'a') + "/";
    folder("W");
    folder(deep);
    folder(deep + std::string(240, 'b'));
    folder(deep + "c");
    // deep has 2 + 240 + 1 = 243 characters and the long sub-folder adds 240 and a '/', 484 in
    // all. The temporary folder's path must therefore be longer than 15 characters for the limit
    // to be passed.
    ASSERT_GT(tmp.path().size() + deep.size() + 241, 499u);
    wrk_path = deep;
    EXPECT_EQ(listed(opensave_getitems(0)), (std::vector<std::string>{"c 1 " + deep + "c/"}));
}

TEST_F(FileList, KeepsTheFirst3000ByName)
{
    folder("Many");
    char name[16];
    for (int i = 0; i < 3500; ++i) {
        // Files are made from f3499 down to f0000, so keeping the first 3000 in order of creation
        // would give the wrong names. The whole folder has to be sorted before it is cut.
        snprintf(name, sizeof name, "f%04d", 3499 - i);
        FILE* f = fopen((tmp.path() + "Many/" + name).c_str(), "w");
        ASSERT_TRUE(f);
        fclose(f);
    }
    wrk_path = "Many:";
    ASSERT_EQ(opensave_getitems(0), 3000);
    EXPECT_EQ(g_file[0], "f0000");
    EXPECT_EQ(g_file[2999], "f2999");
}

TEST_F(FileList, MissingFolderListsNothing)
{
    wrk_path = "Nowhere:";
    EXPECT_EQ(opensave_getitems(0), 0);
    tmp.write("file", "x");
    wrk_path = "file:";
    EXPECT_EQ(opensave_getitems(0), 0);
}

TEST_F(FileList, WorkingPathWithoutSeparatorIsFatal)
{
    // The folder exists, so the fatal end comes from the missing separator alone.
    folder("Foo");
    wrk_path = "Foo";
    EXPECT_EXIT(opensave_getitems(0), testing::ExitedWithCode(1),
                "Working path does not appear to be a directory!");
}

TEST_F(FileList, PanelFilter)
{
    for (const char* f : {"panel.png", "panel-2.png", "panel-9.png", "PANEL-4.PNG", "p.obj"})
        tmp.write(std::string("Cockpit/") + f, "x");
    tmp.write("resources/BITMAPS/cockpit/-panels-/inside.png", "x");
    wrk_path = "Cockpit:";
    // The panel value is a filter only: the entries it lets through still carry the picture type
    // 2.
    EXPECT_EQ(listed(opensave_getitems(file_type_panel)),
              (std::vector<std::string>{"panel-9.png 2 Cockpit/panel-9.png",
                                        "panel.png 2 Cockpit/panel.png"}));
    wrk_path = "resources:BITMAPS:cockpit:-panels-:";
    EXPECT_EQ(opensave_getitems(file_type_panel), 0);
    // Shows that the file is there, so the zero above comes from the filter.
    EXPECT_EQ(opensave_getitems(0), 1);
}
