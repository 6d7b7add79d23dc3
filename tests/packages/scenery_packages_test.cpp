/*
 * Exercises the scenery library from the folder scan and the parsing of library texts, through
 * region cells and weighted lookups, to the handing of files to a user that may refuse them. The
 * tests work on global state: parallel vectors describe the packages, parsing fills dsf_library
 * and dsf_regions, and randrat decides the draws. A package number is an index into those vectors,
 * so they must be filled before a library text is read. Results are checked as returned paths, as
 * a text dump of the library and as the error reports found in the log.
 */
#include "packages/scenery_packages.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "gfx/image_io.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"
#include "platform/install.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Counts the calls of the message box hook. It stands outside the fixture because the hook is a
// lambda without captures, which cannot reach members.
int alert_count = 0;

// Gives each test a temporary install folder, a log inside it and an empty library. The globals
// changed here outlive a test, so TearDown has to undo them or the next test would start from
// them.
class SceneryPackages : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The log must be open before anything is reported, since log() and reports() read their
        // results back from this file.
        xer.open(dir.path() + "Log.txt");
        alert_count = 0;
        // Returning true answers the alert at once, so a test can count alerts without waiting for
        // anyone.
        MACIBM_hooks.message_box = [](const std::string&) {
            ++alert_count;
            return true;
        };
        // Tests overwrite entries of randrat to force a draw, so the table is saved here and put
        // back in TearDown.
        kept_.save(randrat);
        DSF_ClearLibrary();
    }
    void TearDown() override
    {
        DSF_ClearLibrary();
        kept_.restore();
        MACIBM_hooks.message_box = nullptr;
        xer.close();
    }
    std::string log()
    {
        // Text still in the buffer would be missing from the file without this flush.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    // The messages of the scenery error reports logged since the last call.
    std::vector<std::string> reports()
    {
        // Only the text past log_seen is examined, and the mark then moves to the end. A test that
        // skips a call therefore finds the older messages in its next one.
        std::string l = log().substr(log_seen);
        log_seen += l.size();
        std::vector<std::string> out;
        for (size_t at = l.find("***Error with scenery file "); at != std::string::npos;
             at = l.find("***Error with scenery file ", at + 1)) {
            // The message is the line below the header, indented by two blanks. The 3 skips the
            // newline and both blanks, so start lands on the first letter of the message.
            size_t start = l.find("\n  ", at) + 3;
            out.push_back(l.substr(start, l.find('\n', start) - start));
        }
        return out;
    }
    // Package 0 a custom package "A", package 1 the install's own "Own",
    // each with its library file.
    void custom_and_install(const std::string& custom_library, const std::string& own_library)
    {
        // The custom package is number 0 and is read first. Chains keep the order of reading, so
        // lookups meet its exports before the install's.
        scenery_packages = {"Custom Scenery/A/", "Resources/default scenery/Own/"};
        package_problems = {0, 0};
        package_is_custom = {1, 0};
        read(custom_library, 0);
        read(own_library, 1);
    }
    // Reads a library file of the package from memory.
    void read(const std::string& text, int package = 0)
    {
        // The vectors must already have an entry for the package, as its folder goes into the file
        // name. No test that calls this writes a file of that name; the parser gets the bytes and
        // their size.
        DSF_ReadLibrary(package, scenery_packages[package] + "library.txt",
                        (const unsigned char*)text.data(), text.size());
    }
    // Must stay ahead of inst, whose initialiser takes dir.path(). Members are built in this order
    // and destroyed in reverse, so the folder is still there when inst goes.
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
    state_guard kept_;
    // Offset into the log up to which reports() has read. Each test gets a new fixture and a new
    // folder, so it starts at 0 together with the log.
    size_t log_seen = 0;
};

// The library as text: one line per export, "virtual|package|word|path|region".
std::string library_text()
{
    std::string out;
    // The entries of a chain come out in the order in which a lookup walks them, so the dump shows
    // priority as well as content.
    for (const auto& chain : dsf_library)
        for (const lib_entry* e = chain.second; e; e = e->next) {
            char word[16];
            // In hex the two parts of the word stand apart: the low six digits are the weight, the
            // digit above them the kind. EXPORT_RATIO 3 shows as 2000003, EXPORT_EXCLUDE as
            // 1000001 and EXPORT_EXTEND as plain 1.
            snprintf(word, sizeof word, "%x", (unsigned)e->weight_and_kind);
            out += chain.first + "|" + std::to_string(e->package) + "|" + word + "|" + e->path +
                   "|" + (e->region ? e->region->name : "") + "\n";
        }
    return out;
}

int cells_set(const lib_region* r)
{
    // Only cells that hold exactly 1 count, so a cell set to another value makes the number fall
    // short.
    return (int)std::count(r->cells, r->cells + lib_region_cells, 1);
}

} // namespace

// South is written before North, yet North must become package 0: within a root the packages go by
// name, and the custom root goes before the default one whatever the names.
TEST_F(SceneryPackages, ScanListsCustomPackagesBeforeDefaultOnes)
{
    dir.write("Custom Scenery/South/library.txt", "I\n800\nLIBRARY\nEXPORT lib/a.obj south.obj\n");
    // A folder without a library.txt is still a package and takes a number; it just exports
    // nothing.
    dir.write("Custom Scenery/North/earth.dsf", "");
    // A folder whose name begins with a dot, and the plain file below, must not take a package
    // number.
    dir.write("Custom Scenery/.hidden/library.txt", "");
    dir.write("Custom Scenery/readme.txt", "");
    dir.write("Resources/default scenery/West/library.txt",
              "A\n800\nLIBRARY\nEXPORT lib/a.obj west.obj\nEXPORT lib/b.obj b.obj\n");
    DSF_ScanSceneryFolder();

    EXPECT_EQ(scenery_packages,
              std::vector<std::string>({"Custom Scenery/North/", "Custom Scenery/South/",
                                        "Resources/default scenery/West/"}));
    EXPECT_EQ(package_is_custom, std::vector<int>({1, 1, 0}));
    EXPECT_EQ(package_problems, std::vector<int>({0, 0, 0}));
    EXPECT_EQ(log(), "I found the following scenery packages (prioritized in this order):\n"
                     "  0 Custom Scenery/North/\n"
                     "  1 Custom Scenery/South/\n"
                     "  2 Resources/default scenery/West/\n");
    // The higher-priority package's export comes first in the chain.
    EXPECT_EQ(library_text(), "lib/a.obj|1|2000001|south.obj|\n"
                              "lib/a.obj|2|2000001|west.obj|\n"
                              "lib/b.obj|2|2000001|b.obj|\n");

    // A second scan starts afresh: its own packages, no earlier exports,
    // and every package may alert again.
    package_problems[1] = 1;
    // P10 to P20 are eleven more folders, so 13 custom packages and 1 default one make 14. By name
    // they fall between North and South, which moves South from 1 to 12 and West to 13. Two-digit
    // numbers also show that the log pads its numbers to a common width.
    for (int i = 0; i < 11; ++i)
        dir.write("Custom Scenery/P" + std::to_string(10 + i) + "/x", "");
    DSF_ScanSceneryFolder();
    ASSERT_EQ(scenery_packages.size(), 14u);
    EXPECT_EQ(std::count(package_problems.begin(), package_problems.end(), 0), 14);
    // The log still holds the list of the first scan, so the new lines are searched for instead of
    // comparing the whole text.
    EXPECT_NE(log().find("\n 12 Custom Scenery/South/\n 13 Resources/default scenery/West/\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(dsf_library["lib/a.obj"]->package, 12);
    EXPECT_EQ(dsf_library["lib/a.obj"]->next->package, 13);

    // No scenery folders: no packages, nothing exported.
    TempDir empty;
    ScopedInstallFolder none{empty.path()};
    // The exports of the previous scan must go even though this one finds nothing to put in their
    // place.
    DSF_ScanSceneryFolder();
    EXPECT_TRUE(scenery_packages.empty());
    EXPECT_TRUE(dsf_library.empty());
}

// Each row is a whole library text read as package 0, with the library it leaves and the reports
// it causes. A wrong header drops the whole text, while a wrong line leaves the lines after it in
// force.
TEST_F(SceneryPackages, LibraryCommands)
{
    const std::string head = "A\n800\nLIBRARY\n";
    // The weight has 24 bits and a ratio is capped at 1000, hex 3e8. 16777215 still fits the bits
    // and is only capped. 16777216 is 2^24 and leaves weight 0. With -1 both reports come, which
    // agrees with keeping the low 24 bits, 16777215, and then capping that.
    struct Case {
        // Tabs and blanks both part the fields, and the real path is the rest of the line. So
        // "objects/my a.obj" keeps its blank and "x.obj  " its trailing ones, while a carriage
        // return before the newline is dropped. The last line needs no newline.
        std::string text;
        const char* library; // library_text() afterwards
        // Range reports print shifted coordinates, longitude plus 180 and latitude plus 90. The
        // rectangle 10 40 5 50 shows as 190,130->185,140 and is refused because its second
        // longitude is below its first. 2147483647 must show as 2147483827, which a signed 32-bit
        // sum could not hold.
        std::vector<std::string> reports;
    } cases[] = {
        {head + "EXPORT lib/a.obj objects/my a.obj\n",
         "lib/a.obj|0|2000001|objects/my a.obj|\n",
         {}},
        {head + "\tEXPORT_EXTEND\tlib/a.obj\t x.obj  \r\nEXPORT_EXCLUDE lib/b.obj y.obj\n",
         "lib/a.obj|0|1|x.obj  |\nlib/b.obj|0|1000001|y.obj|\n",
         {}},
        {head + "EXPORT_RATIO 3 lib/a.obj a.obj\nEXPORT_RATIO 0 lib/a.obj b.obj",
         "lib/a.obj|0|2000003|a.obj|\nlib/a.obj|0|2000000|b.obj|\n",
         {}},
        {head + "EXPORT_RATIO 1000 lib/a.obj a.obj\n", "lib/a.obj|0|20003e8|a.obj|\n", {}},
        {head + "EXPORT_RATIO 1001 lib/a.obj a.obj\n",
         "lib/a.obj|0|20003e8|a.obj|\n",
         {"Library error: a ratio of more than 1000 lib items for a.obj -> lib/a.obj counts as "
          "1000."}},
        {head + "EXPORT_RATIO 16777215 lib/a.obj a.obj\n",
         "lib/a.obj|0|20003e8|a.obj|\n",
         {"Library error: a ratio of more than 1000 lib items for a.obj -> lib/a.obj counts as "
          "1000."}},
        {head + "EXPORT_RATIO 16777216 lib/a.obj a.obj\n",
         "lib/a.obj|0|2000000|a.obj|\n",
         {"Library error: you cannot have a ratio of more than 2^24 lib items for a.obj -> "
          "lib/a.obj."}},
        {head + "EXPORT_RATIO -1 lib/a.obj a.obj\n",
         "lib/a.obj|0|20003e8|a.obj|\n",
         {"Library error: you cannot have a ratio of more than 2^24 lib items for a.obj -> "
          "lib/a.obj.",
          "Library error: a ratio of more than 1000 lib items for a.obj -> lib/a.obj counts as "
          "1000."}},
        {"A\n700\nLIBRARY\nEXPORT lib/a.obj a.obj\n",
         "",
         {"Incorrect version for scenery library file.  Will skip."}},
        {"A\n800\nOBJ\nEXPORT lib/a.obj a.obj\n",
         "",
         {"Incorrect version for scenery library file.  Will skip."}},
        // Not commands: a keyword alone, other case, other words, comments.
        {head + "EXPORT\nexport lib/a.obj a.obj\n# EXPORT lib/a.obj a.obj\nEXPORTS x y\n\n",
         "",
         {}},
        {head + "EXPORT lib/a.obj /etc/passwd\nEXPORT lib/b.obj ../../../../x.obj\n",
         "",
         {"The file /etc/passwd of lib/a.obj lies outside the install folder.  Ignoring.",
          "The file ../../../../x.obj of lib/b.obj lies outside the install folder.  Ignoring."}},
        {head + "REGION north\nEXPORT lib/a.obj a.obj\nREGION_DEFINE north\nREGION north\n"
                "EXPORT lib/a.obj b.obj\n",
         "lib/a.obj|0|2000001|a.obj|\nlib/a.obj|0|2000001|b.obj|north\n",
         {"REGION north - region unknown.  Ingoring"}},
        {head + "REGION_DEFINE r\nREGION_DEFINE r\nREGION_RECT 0 0 1 1\n",
         "",
         {"REGION_DEFINE r - region already defined.  Ignoring.",
          "REGION_RECT command used but no region has been defined."}},
        {head + "REGION_RECT 0 0 1 1\nREGION_BITMAP world.png\n",
         "",
         {"REGION_RECT command used but no region has been defined.",
          "REGION_BITMAP used with no region defined.  REGION_BITMAP will be ignored."}},
        {head + "REGION_DEFINE r\nREGION_RECT 10 40 5 50\nREGION_RECT -181 0 0 0\n"
                "REGION_RECT 2147483647 0 2147483647 0\n",
         "",
         {"The boundaries to a REGION_RECT command are out of range: 190,130->185,140",
          "The boundaries to a REGION_RECT command are out of range: -1,90->180,90",
          "The boundaries to a REGION_RECT command are out of range: "
          "2147483827,90->2147483827,90"}},
    };
    // Two rows show what a faulty region command leaves behind. After an unknown REGION the next
    // export is kept, but without a region. After a repeated REGION_DEFINE no region is open, so
    // the rectangle that follows is reported as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row needs an empty library and a package not yet marked as a problem. With the mark
        // of the previous row still set, the alert expected below would not come.
        DSF_ClearLibrary();
        scenery_packages = {"Custom Scenery/North/"};
        package_problems = {0};
        package_is_custom = {1};
        alert_count = 0;
        read(c.text);
        EXPECT_EQ(library_text(), c.library);
        EXPECT_EQ(reports(), c.reports);
        // However many lines are wrong, the package alerts once.
        EXPECT_EQ(alert_count, c.reports.empty() ? 0 : 1);
    }
}

// A cell's index is its column times 180 plus its row, where the column is longitude plus 180 and
// the row latitude plus 90. Both corners of a rectangle belong to it, so -180 -90 179 89 covers
// 360 x 180 = 64800 cells, which must be all there are.
TEST_F(SceneryPackages, RegionsAreCellsOfWholeDegrees)
{
    scenery_packages = {"Custom Scenery/North/", "Custom Scenery/South/"};
    package_problems = {0, 0};
    package_is_custom = {1, 1};
    // A rectangle adds to the region defined last, so the two after "two" end up together in it.
    // The later REGION line then ties the export to that region.
    read("A\n800\nLIBRARY\nREGION_DEFINE world\nREGION_RECT -180 -90 179 89\n"
         "REGION_DEFINE two\nREGION_RECT 10 40 10 40\nREGION_RECT -180 89 -180 89\n"
         "REGION two\nEXPORT lib/a.obj a.obj\n");
    EXPECT_TRUE(reports().empty());
    ASSERT_EQ(dsf_regions.size(), 2u);
    EXPECT_EQ(cells_set(dsf_regions["world"]), lib_region_cells);
    // Kept over the second read below, to tell this region from the later one of the same name.
    const lib_region* two = dsf_regions["two"];
    EXPECT_EQ(cells_set(two), 2);
    // Index 190 * 180 + 130 = 34330, the single cell of the rectangle 10 40 10 40.
    EXPECT_EQ(two->cells[(10 + 180) * 180 + (40 + 90)], 1);
    // Longitude -180 and latitude 89: the first column and its last row.
    EXPECT_EQ(two->cells[0 * 180 + 179], 1);

    // The same name in another library file is another region.
    read("A\n800\nLIBRARY\nREGION two\nREGION_DEFINE two\n", 1);
    // REGION comes before REGION_DEFINE in this text, and the "two" that package 0 defined must
    // not be found for it.
    EXPECT_EQ(reports(), std::vector<std::string>({"REGION two - region unknown.  Ingoring"}));
    // The map now leads to the newer region, but the export of package 0 holds its own pointer to
    // the older one. That region must therefore stay alive and unchanged for as long as the entry
    // does.
    EXPECT_NE(dsf_regions["two"], two);
    EXPECT_EQ(cells_set(dsf_regions["two"]), 0);
    EXPECT_EQ(dsf_library["lib/a.obj"]->region, two);
}

// A picture has one pixel for each cell: the column is longitude plus 180, the row counted from
// the bottom is latitude plus 90. Pixel 190, 130 thus stands for the cell at 10, 40.
TEST_F(SceneryPackages, RegionBitmapsAreWorldMaps)
{
    scenery_packages = {"Custom Scenery/North/"};
    package_problems = {0};
    package_is_custom = {1};
    // A picture of w x h, black but for the pixels given (column, row from
    // the bottom).
    auto picture = [&](const char* name, int w, int h, std::vector<std::pair<int, int>> lit) {
        // Three bytes a pixel, with the bottom row first, so that row r begins at r * w * 3.
        std::vector<unsigned char> px((size_t)w * h * 3, 0);
        for (auto p : lit)
            for (int k = 0; k < 3; ++k)
                px[((size_t)p.second * w + p.first) * 3 + k] = 255;
        std::string png;
        // ASSERT_TRUE returns from this lambda only, which therefore has to return void. The test
        // itself would go on without the picture.
        ASSERT_TRUE(IMG_write_png(px.data(), w, h, 3, &png));
        dir.write(std::string("Custom Scenery/North/") + name, png);
    };
    // Two opposite corners and a point off the middle: a picture read upside down, mirrored or
    // with its axes swapped would set other cells.
    picture("world.png", 360, 180, {{0, 0}, {190, 130}, {359, 179}});
    picture("big.png", 512, 256, {});
    dir.write("Custom Scenery/North/junk.png", "\x89PNG\r\n\x1a\n0000IHDR");
    // The length is passed because the text contains zero bytes, and a plain literal would end at
    // the first of them.
    dir.write("Custom Scenery/North/broken.png",
              std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x68\0\0\0\xb4junk", 28));

    // One cell is set before the five bitmaps that must fail. A failed bitmap leaves the cells as
    // they are, so neither clearing nor adding may show in the count.
    read("A\n800\nLIBRARY\nREGION_DEFINE r\nREGION_RECT 0 0 0 0\nREGION_BITMAP big.png\n"
         "REGION_BITMAP gone.png\nREGION_BITMAP junk.png\nREGION_BITMAP broken.png\n"
         "REGION_BITMAP ../../../../world.png\n");
    const lib_region* r = dsf_regions["r"];
    EXPECT_EQ(cells_set(r), 1); // the rectangle only
    EXPECT_EQ(reports(),
              std::vector<std::string>(
                  {"REGION_BITMAP with bitmap big.png has a size of 512, 256 but need sa size of "
                   "360x180.",
                   "Unable to load bitmap file 'gone.png' for REGION_BITMAP command - will skip.",
                   "Unable to load bitmap file 'junk.png' for REGION_BITMAP command - will skip.",
                   "Unable to load bitmap file 'broken.png' for REGION_BITMAP command - will skip.",
                   "Unable to load bitmap file '../../../../world.png' for REGION_BITMAP command - "
                   "will skip."}));

    // The picture replaces the cells; a later rectangle adds to them.
    read("A\n800\nLIBRARY\nREGION_DEFINE r\nREGION_RECT 0 0 0 0\nREGION_BITMAP world.png\n"
         "REGION_RECT 5 5 5 5\n");
    EXPECT_TRUE(reports().empty());
    r = dsf_regions["r"];
    // Three lit pixels and the later rectangle make 4. The cell of the first rectangle, at 0, 0,
    // is black in the picture and so must be gone; merging would give 5.
    EXPECT_EQ(cells_set(r), 4);
    EXPECT_EQ(r->cells[0], 1);                          // -180, -90
    EXPECT_EQ(r->cells[190 * 180 + 130], 1);            // 10, 40
    EXPECT_EQ(r->cells[359 * 180 + 179], 1);            // 179, 89
    EXPECT_EQ(r->cells[(5 + 180) * 180 + (5 + 90)], 1); // the rectangle
}

TEST_F(SceneryPackages, LookupsByWeightSeedAndRegion)
{
    scenery_packages = {"Custom Scenery/A/", "Custom Scenery/B/"};
    package_problems = {0, 0};
    package_is_custom = {1, 1};
    // E1 (ratio 1) and E2 (ratio 3) of package 0, E3 (EXPORT) of package 1.
    read("A\n800\nLIBRARY\nEXPORT_RATIO 1 lib/e.obj e1.obj\nEXPORT_RATIO 3 lib/e.obj e2.obj\n");
    read("A\n800\nLIBRARY\nEXPORT lib/e.obj e3.obj\n", 1);
    ASSERT_TRUE(reports().empty());

    struct Draw {
        // 0.25 is the edge between two files at a tile: 0.25 * 4 = 1 is no longer below the weight
        // 1 of e1, so e2 is drawn.
        float ratio;
        const char* regional; // DSF_LookupLibraryResource
        const char* anywhere; // DSF_LookupLibraryResourceAnywhere
    } draws[] = {
        {0.0f, "Custom Scenery/A/e1.obj", "Custom Scenery/A/e1.obj"},
        {0.25f, "Custom Scenery/A/e2.obj", "Custom Scenery/A/e2.obj"},
        {0.7f, "Custom Scenery/A/e2.obj", "Custom Scenery/A/e2.obj"},
        {0.9999f, "Custom Scenery/A/e2.obj", "Custom Scenery/B/e3.obj"},
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE(d.ratio);
        // Seed 12345 has to land on entry 2345. The neighbours are 0, which draws e1, so an index
        // off by one shows in the rows that expect another file.
        randrat[2345] = d.ratio;
        randrat[2344] = randrat[2346] = 0.0f;
        std::string path = "lib/e.obj";
        ASSERT_EQ(DSF_LookupLibraryResource(10, 40, path, 12345), 1);
        EXPECT_EQ(path, d.regional);
        path = "lib/e.obj";
        ASSERT_EQ(DSF_LookupLibraryResourceAnywhere(path, 12345), 1);
        EXPECT_EQ(path, d.anywhere);
    }
    // The old element shows that a lookup empties the list before it fills it.
    weighted_list<std::string> files = {"stale"};
    weighted_list<std::string> e1_e2;
    e1_e2.add("Custom Scenery/A/e1.obj", 1);
    e1_e2.add("Custom Scenery/A/e2.obj", 3);
    EXPECT_EQ(DSF_LookupLibraryResourceMultiple(10, 40, "lib/e.obj", files), 1);
    EXPECT_EQ(files, e1_e2);
    // Unlike the single draw without a tile, the list form stops after package 0, so e3 is not in
    // it.
    EXPECT_EQ(DSF_LookupLibraryResourceAnywhereMultiple("lib/e.obj", files), 1);
    EXPECT_EQ(files, e1_e2);

    // Unknown paths: nothing, the path as it was.
    std::string path = "lib/none.obj";
    EXPECT_EQ(DSF_LookupLibraryResource(10, 40, path, 0), 0);
    EXPECT_EQ(DSF_LookupLibraryResourceAnywhere(path, 0), 0);
    EXPECT_EQ(path, "lib/none.obj");
    // The list still holds the files of the lookup before, so one that finds nothing has to empty
    // it too.
    EXPECT_EQ(DSF_LookupLibraryResourceMultiple(10, 40, path, files), 0);
    EXPECT_TRUE(files.empty());
}

// Checks how far the walk along a chain goes. After an EXPORT the rest of the same package still
// counts, but the next package does not. EXPORT_EXTEND lets the walk go on into the next package.
// EXPORT_EXCLUDE ends it at once, so even c.obj of its own package is left out.
TEST_F(SceneryPackages, StopRules)
{
    scenery_packages = {"A/", "B/"};
    package_problems = {0, 0};
    package_is_custom = {1, 1};
    auto lib = [&](int package, const std::string& body) {
        read("A\n800\nLIBRARY\n" + body, package);
    };
    struct Case {
        const char* a;     // package 0's exports
        const char* b;     // package 1's
        // A ratio of 0 lists no file but still stops the walk, so the row with it is empty
        // although package 1 exports the path.
        const char* files; // what the regional list gives at (10, 40), blanks between
    } cases[] = {
        // A region that excludes the tile doesn't stop the walk.
        {"REGION_DEFINE far\nREGION_RECT 0 0 0 0\nREGION far\nEXPORT v a.obj\n", "EXPORT v b.obj\n",
         "B/b.obj"},
        {"EXPORT_EXTEND v a.obj\n", "EXPORT v b.obj\n", "A/a.obj B/b.obj"},
        {"EXPORT_EXCLUDE v a.obj\nEXPORT v c.obj\n", "EXPORT v b.obj\n", "A/a.obj"},
        {"EXPORT v a.obj\nEXPORT v c.obj\n", "EXPORT v b.obj\n", "A/a.obj A/c.obj"},
        {"EXPORT_RATIO 0 v a.obj\n", "EXPORT v b.obj\n", ""},
        {"REGION_DEFINE far\nREGION_RECT 0 0 0 0\nREGION far\nEXPORT v a.obj\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        dsf_library.clear();
        lib(0, c.a);
        lib(1, c.b);
        weighted_list<std::string> files;
        DSF_LookupLibraryResourceMultiple(10, 40, "v", files);
        std::string got;
        for (const std::string& f : files)
            got += (got.empty() ? "" : " ") + f;
        EXPECT_EQ(got, c.files);
        // The single lookup chooses among the same entries; weight 0 never.
        for (float r : {0.0f, 0.99f}) {
            // The lists have at most two files of weight 1. A ratio of 0 draws the first, and 0.99
            // * 2 = 1.98 draws the last.
            randrat[7] = r;
            std::string path = "v";
            int found = DSF_LookupLibraryResource(10, 40, path, 7);
            EXPECT_EQ(found, files.empty() ? 0 : 1);
            if (found)
                EXPECT_EQ(path, r == 0.0f ? files[0] : files[files.size() - 1]);
            else
                EXPECT_EQ(path, "v");
        }
    }
}

TEST_F(SceneryPackages, TheDemoLibraryExportsItsSamples)
{
    // Only the install folder moves to the demo. The log was opened in SetUp and stays in the
    // temporary folder, where reports() reads it.
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    DSF_ScanSceneryFolder();
    EXPECT_TRUE(reports().empty());
    const auto objects = std::find(scenery_packages.begin(), scenery_packages.end(),
                                   "Resources/default scenery/Sample Objects/");
    ASSERT_NE(objects, scenery_packages.end());
    // Every export names a file of the demo.
    int exports = 0;
    for (const auto& chain : dsf_library)
        for (const lib_entry* e = chain.second; e; e = e->next, ++exports) {
            const std::string file = scenery_packages[e->package] + e->path;
            // An empty result counts as a missing file, so a demo file of zero length would fail
            // here too.
            EXPECT_FALSE(TempDir::read(app_path + file).empty()) << chain.first << " " << file;
        }
    // A floor, not an exact count: it fails when the loop had next to nothing to check, and new
    // samples don't disturb it.
    EXPECT_GE(exports, 13);
    std::string path = "lib/legacy/roads.net";
    ASSERT_EQ(DSF_LookupLibraryResourceAnywhere(path, 0), 1);
    EXPECT_EQ(path, "Resources/default scenery/Sample Objects/roads/roads.net");
    // The landmark lives in the sample region only.
    path = "lib/sample/landmark.obj";
    // A failed lookup leaves path alone, so the next line can use it again. The successful one
    // replaces it by the real file, which is why the list form below gets the name as a literal.
    EXPECT_EQ(DSF_LookupLibraryResource(0, 0, path, 0), 0);
    EXPECT_EQ(DSF_LookupLibraryResource(-118, 34, path, 0), 1);
    weighted_list<std::string> files;
    EXPECT_EQ(DSF_LookupLibraryResourceMultiple(-119, 33, "lib/sample/landmark.obj", files), 1);
    EXPECT_EQ(files.total(), 4u);
}

// The library's files handed to a user that refuses some: a custom
// package's refused file is reported against it and the install's own file
// takes its place (with its weight in a list); an install's own file
// refused, or a path the install doesn't export, is the caller's failure.
TEST_F(SceneryPackages, ARefusedPackageFileFallsBackOnTheInstallsOwn)
{
    // The weights differ, 3 for a.obj and 1 for own.obj, so a weight handed over tells which
    // export it came from. only.obj is exported by the custom package alone and inst.obj by the
    // install alone, the two cases with nothing to fall back on.
    custom_and_install(
        "A\n800\nLIBRARY\nEXPORT_RATIO 3 lib/x.obj a.obj\nEXPORT lib/only.obj only.obj\n",
        "A\n800\nLIBRARY\nEXPORT lib/x.obj own.obj\nEXPORT lib/inst.obj inst.obj\n");
    const std::string a = "Custom Scenery/A/a.obj", own = "Resources/default scenery/Own/own.obj";
    const std::string only = "Custom Scenery/A/only.obj";
    const std::string inst = "Resources/default scenery/Own/inst.obj";
    const std::string report = "Bad lib/x.obj; the installed " + own + " is used.";
    const struct {
        const char* path;
        std::vector<std::string> good; // the files use() takes
        // 1 when a file was taken, -1 when files were handed over but none was taken, 0 when
        // nothing exports the path and use() is not called at all.
        int result;
        std::vector<std::string> handed;
        // The report belongs to the refusal of a.obj where an installed file can follow, so it is
        // expected also when own.obj is refused next. Without such a file the result alone tells
        // the caller.
        std::vector<std::string> reports;
    } cases[] = {
        {"lib/x.obj", {a}, 1, {a}, {}},
        {"lib/x.obj", {own}, 1, {a, own}, {report}},
        {"lib/x.obj", {}, -1, {a, own}, {report}},
        {"lib/only.obj", {}, -1, {only}, {}},
        {"lib/inst.obj", {}, -1, {inst}, {}},
        {"lib/none.obj", {own}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + std::string(" taking ") + std::to_string(c.good.size()));
        std::vector<std::string> handed;
        // Notes each file before judging it, so that handed shows refused files too, in order and
        // with repeats.
        auto use = [&](const std::string& f) {
            handed.push_back(f);
            return std::find(c.good.begin(), c.good.end(), f) != c.good.end();
        };
        // A mark that must survive when no file is handed over, as for lib/none.obj.
        std::string last = "-";
        randrat[0] = 0; // the first file of the chain, wherever valid
        EXPECT_EQ(DSF_UseLibraryResourceAnywhere(c.path, "Bad", use, &last), c.result);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(last, c.handed.empty() ? "-" : c.handed.back());
        EXPECT_EQ(reports(), c.reports);
        // The same at a tile, and through the list form with the weights.
        handed.clear();
        EXPECT_EQ(DSF_UseLibraryResource(10, 40, c.path, 0, "Bad", use), c.result);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(reports(), c.reports);
        handed.clear();
        weighted_list<std::string> files;
        DSF_LookupLibraryResourceMultiple(10, 40, c.path, files);
        std::vector<uint64_t> weights;
        std::vector<std::string> refused;
        // The third argument says how many of the files are the library's, here all of them. Only
        // those can fall back on the install's own file.
        const size_t listed = DSF_UseLibraryFiles(
            c.path, files, files.size(), "Bad",
            [&](const std::string& f, uint64_t w) {
                weights.push_back(w);
                return use(f);
            },
            &refused);
        // Counts entries of the list, not files taken: it is 1 even when a.obj and own.obj are
        // both refused.
        EXPECT_EQ(listed, c.handed.empty() ? 0u : 1u);
        EXPECT_EQ(handed, c.handed);
        // own.obj must come with the 3 of a.obj and not with its own 1, so that the replacement
        // keeps the place of the refused file in later draws.
        const uint64_t weight = c.path == std::string("lib/x.obj") ? 3 : 1;
        EXPECT_EQ(weights, std::vector<uint64_t>(c.handed.size(), weight));
        // Only the file that finally failed for an entry is listed. a.obj is missing here whenever
        // own.obj was tried in its place.
        EXPECT_EQ(refused, c.result < 0 ? std::vector<std::string>{c.handed.back()}
                                        : std::vector<std::string>{});
        EXPECT_EQ(reports(), c.reports);
    }
    // A draw that passes over a custom package's file (the install's own
    // counts too) still hands it over first, and reports it when refused.
    randrat[0] = 0.9f;
    // Weights 3 and 1 make 4, and 0.9 * 4 = 3.6 lies past a.obj, so own.obj is drawn. Even when
    // a.obj is accepted, own.obj follows it and is the result.
    for (bool a_good : {false, true}) {
        SCOPED_TRACE(a_good);
        std::vector<std::string> handed;
        std::string last;
        EXPECT_EQ(DSF_UseLibraryResourceAnywhere(
                      "lib/x.obj", "Bad",
                      [&](const std::string& f) {
                          handed.push_back(f);
                          return f == own || a_good;
                      },
                      &last),
                  1);
        EXPECT_EQ(handed, (std::vector<std::string>{a, own}));
        EXPECT_EQ(last, own);
        EXPECT_EQ(reports(),
                  a_good ? std::vector<std::string>{} : std::vector<std::string>{report});
    }

    // A file of the list that isn't the library's is handed over as it is.
    weighted_list<std::string> files{a};
    std::vector<std::string> handed, refused;
    EXPECT_EQ(DSF_UseLibraryFiles(
                  "lib/x.obj", files, 0, "Bad",
                  [&](const std::string& f, uint64_t) {
                      handed.push_back(f);
                      return false;
                  },
                  &refused),
              1u);
    EXPECT_EQ(handed, std::vector<std::string>{a});
    EXPECT_EQ(refused, std::vector<std::string>{a});
    EXPECT_TRUE(reports().empty());
    // The report alerted once, naming the package that supplied the file.
    EXPECT_EQ(package_problems, std::vector<int>({1, 0}));
    // The mark in package_problems holds back further alerts, so the many reports above lead to
    // just one.
    EXPECT_EQ(alert_count, 1);
}

// The look-ups by name at a tile hand their files over the same way: a
// library's file refused falls back on the install's library file, else on
// what the package's folders give; a file the folders give is handed over
// as it is, and one refused is a failure to load (-1), not a file not found.
TEST_F(SceneryPackages, TheLookUpsAtATileHandTheirFilesWithTheFallback)
{
    // lib/solo.obj has no export in the install, so only a file from the folders can stand in for
    // it.
    custom_and_install(
        "A\n800\nLIBRARY\nEXPORT_RATIO 3 lib/x.obj a.obj\nEXPORT lib/solo.obj solo.obj\n",
        "A\n800\nLIBRARY\nEXPORT lib/x.obj own.obj\n");
    const std::string town = "Custom Scenery/Town/";
    // Town is a folder on disk but not an entry of scenery_packages. Its files are thus reached
    // through the folder argument of the calls and not through the library.
    for (const char* f : {"lib/x.obj", "lib/solo.obj", "lib/town.obj", "roads/lib/x.obj"})
        dir.write(town + f, "x");
    const std::string a = "Custom Scenery/A/a.obj", own = "Resources/default scenery/Own/own.obj";
    const std::string solo = "Custom Scenery/A/solo.obj";
    const std::string report = "Bad lib/x.obj; the installed " + own + " is used.";
    randrat[0] = 0;
    std::vector<std::string> handed;
    // use() looks at this list by reference, so each row has to set it before its call.
    std::vector<std::string> good;
    auto use = [&](const std::string& f) {
        handed.push_back(f);
        return std::find(good.begin(), good.end(), f) != good.end();
    };

    // When both library files of lib/x.obj are refused, the search ends there: Town has a file of
    // that name too, but it must not be handed over. For lib/solo.obj Town's file does follow, and
    // the report names it as the replacement.
    const struct {
        const char* name;
        std::vector<std::string> good;
        int result;
        std::vector<std::string> handed;
        std::vector<std::string> reports;
    } cases[] = {
        {"lib/x.obj", {}, -1, {a, own}, {report}},
        {"lib/solo.obj",
         {town + "lib/solo.obj"},
         1,
         {solo, town + "lib/solo.obj"},
         {"Bad lib/solo.obj; the installed " + town + "lib/solo.obj is used."}},
        {"lib/town.obj", {}, -1, {town + "lib/town.obj"}, {}},
        {"lib/town.obj", {town + "lib/town.obj"}, 1, {town + "lib/town.obj"}, {}},
        {"lib/none.obj", {}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" taking ") + std::to_string(c.good.size()));
        handed.clear();
        good = c.good;
        std::string last = "-";
        EXPECT_EQ(DSF_UseResourcePrimary(10, 40, 3, c.name, town, false, 0, "Bad", use, &last),
                  c.result);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(last, c.handed.empty() ? "-" : c.handed.back());
        EXPECT_EQ(reports(), c.reports);
    }

    // The list forms: the library's file with its fallback and weight, then
    // the folders' file as it is.
    good.clear();
    // Nothing is accepted from here on, so both forms show their full order of attempts. The
    // secondary form gets the folder below roads/, and so finds another copy of lib/x.obj than the
    // primary one.
    for (const bool secondary : {false, true}) {
        SCOPED_TRACE(secondary ? "secondary" : "primary");
        handed.clear();
        std::vector<uint64_t> weights;
        std::vector<std::string> refused;
        const auto weighed = [&](const std::string& f, uint64_t w) {
            weights.push_back(w);
            return use(f);
        };
        const size_t listed =
            secondary ? DSF_UseResourceSecondaryMultipleWithLibrary(10, 40, 3, 4, town + "roads/",
                                                                    "lib/x.obj", false, "Bad",
                                                                    weighed, &refused)
                      : DSF_UseResourcePrimaryMultiple(10, 40, 3, "lib/x.obj", town, false, "Bad",
                                                       weighed, &refused);
        const std::string folder_file = town + (secondary ? "roads/" : "") + "lib/x.obj";
        // Two entries, the library's and the folder's, but three hand-overs: the refusal of a.obj
        // brings in own.obj for the same entry.
        EXPECT_EQ(listed, 2u);
        EXPECT_EQ(handed, (std::vector<std::string>{a, own, folder_file}));
        // a.obj has weight 3 and own.obj takes it over; the file from the folders counts 1.
        EXPECT_EQ(weights, (std::vector<uint64_t>{3, 3, 1}));
        EXPECT_EQ(refused, (std::vector<std::string>{own, folder_file}));
        EXPECT_EQ(reports(), std::vector<std::string>{report});
    }
}

// The custom package files a draw passes over are handed over first only
// where the install has its own file to fall back on, each once: one
// listed twice (say, under two regions) is tried and reported once.
TEST_F(SceneryPackages, TheFilesADrawPassesOverAreTriedOnceWhereTheInstallHasItsOwn)
{
    custom_and_install("A\n800\nLIBRARY\nEXPORT lib/d.obj a.obj\nEXPORT lib/d.obj a.obj\n"
                       "EXPORT lib/c.obj a.obj\nEXPORT lib/c.obj b.obj\n",
                       "A\n800\nLIBRARY\nEXPORT lib/d.obj own.obj\n");
    const std::string a = "Custom Scenery/A/a.obj", b = "Custom Scenery/A/b.obj";
    const std::string own = "Resources/default scenery/Own/own.obj";
    randrat[0] = 0.9f; // the draw takes the last file
    // With weights of 1, lib/d.obj has a total of 3 and 0.9 * 3 = 2.7 falls on own.obj. lib/c.obj
    // has a total of 2 and 1.8 falls on b.obj; a.obj is passed over there and, with no installed
    // file, not tried.
    const struct {
        const char* path;
        std::vector<std::string> handed;
        std::vector<std::string> reports;
    } cases[] = {
        {"lib/d.obj", {a, own}, {"Bad lib/d.obj; the installed " + own + " is used."}},
        {"lib/c.obj", {b}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> handed;
        EXPECT_EQ(DSF_UseLibraryResourceAnywhere(c.path, "Bad",
                                                 [&](const std::string& f) {
                                                     // Noted before the answer, so a second attempt at
                                                     // a.obj, or one for lib/c.obj, would show in the
                                                     // list.
                                                     handed.push_back(f);
                                                     return f != a;
                                                 }),
                  1);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(reports(), c.reports);
    }
}
