// The navigation data files: navaids, fixes and airway segments read into the
// navigation lists, navaids and fixes written back.

#include "airports/nav_file.h"

#include "airports/apt_list.h"
#include "engine/atmosphere.h"
#include "foundation/globals.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

const char* const nav_head = "I\n810 Version - test data\n";

int read_nav(const std::string& text)
{
    return IO_nav_from_memory((const unsigned char*)text.data(), text.size());
}
int read_fix(const std::string& text)
{
    return IO_fix_from_memory((const unsigned char*)text.data(), text.size());
}
int read_awy(const std::string& text)
{
    return IO_awy_from_memory((const unsigned char*)text.data(), text.size());
}

// Every test starts from empty lists and puts the program's back afterwards.
class NavFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.set_aside(vec_nav, vec_fix, vec_loa, vec_hia, nav_freq_hash);
        kept_.save(atmo.planet);
        atmo.planet = 0;
        NAV_files_init();
    }
    void TearDown() override
    {
        kept_.restore();
        NAV_files_finish();
    }
    state_guard kept_;
};

using NavFileDeathTest = NavFile;

TEST_F(NavFile, OnlyTheClosingRowLeavesTheSixReservedEntries)
{
    ASSERT_EQ(read_nav(std::string(nav_head) + "99\n"), 1);
    ASSERT_EQ(vec_nav.size(), nav_reserved_entries);
    const int types[] = {4, 6, 12, 4, 6, 12};
    for (size_t i = 0; i < nav_reserved_entries; ++i) {
        const vec_nav_struct& n = vec_nav[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(n.type, types[i]);
        EXPECT_EQ(n.frequency, i < 3 ? 10810 : 10830);
        EXPECT_STREQ(n.id, "----");
        EXPECT_EQ(n.name, i < 3 ? "USS Corvane" : "USS Brevant");
        EXPECT_EQ(n.range, 100000.0f);
        EXPECT_EQ(n.shown, 0);
        EXPECT_EQ(n.lat, 0.0f);
        EXPECT_EQ(n.heading, 0.0f);
    }
    EXPECT_EQ(nav_freq_hash.count(10810), 3u);
    EXPECT_EQ(nav_freq_hash.count(10830), 3u);

    // A refused header keeps the reserved entries only, whatever was there.
    vec_nav.resize(9);
    EXPECT_EQ(read_nav("I\n1000 Version\n3 1 1 0 11000 40 0 VVV name\n"), 0);
    EXPECT_EQ(vec_nav.size(), nav_reserved_entries);
    EXPECT_EQ(nav_freq_hash.size(), nav_reserved_entries);
}

struct nav_row_case {
    const char* rows; // after the header
    size_t navaids;   // beyond the reserved ones
    int type;         // of the first
    float heading;
    float range; // metres
    const char* id;
    const char* name;
};

TEST_F(NavFile, NavaidRows)
{
    const std::string long_name(60, 'N');
    const std::string huge_name(600, 'H');
    const std::string thirty_digits = "1" + std::string(29, '0');
    const nav_row_case cases[] = {
        {"3 34.25 -117.625 1200 11370 40 -90 VLD VELDMARK VOR\n99\n", 1, 3, 270.0f, 148160.0f,
         "VLD", "VELDMARK VOR"},
        {"2 34 -117 0 350 25 720 VN VALLEY NDB\n", 1, 2, 360.0f, 92600.0f, "VN", "VALLEY NDB"},
        {"3 34 -117 0 11370 40 -360 VLD X\n", 1, 3, 0.0f, 148160.0f, "VLD", "X"},
        {"6 34 -117 0 11010 10 400 IVMT KVMT 16 GS\n", 1, 6, 400.0f, 37040.0f, "IVMT",
         "KVMT 16 GS"},
        {"8 34 -117 0 75 0 160 ---- KVMT 16 MM\n", 1, 8, 160.0f, 0.0f, "----", "KVMT 16 MM"},
        {"\n   \n\t\n4 34 -117 0 11010 18 160 IVMT KVMT 16 ILS\n  \n99\n\n", 1, 4, 160.0f, 66672.0f,
         "IVMT", "KVMT 16 ILS"},
        {"99\n3 34 -117 0 11370 40 10 VLD after the end row\n", 1, 3, 10.0f, 148160.0f, "VLD",
         "after the end row"},
        {"12 34 -117 0 11370 40 5 ABCDEFG seven letters\n", 1, 12, 5.0f, 148160.0f, "ABCD",
         "seven letters"},
    };
    for (const nav_row_case& c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_EQ(read_nav(std::string(nav_head) + c.rows), 1);
        ASSERT_EQ(vec_nav.size(), nav_reserved_entries + c.navaids);
        const vec_nav_struct& n = vec_nav[nav_reserved_entries];
        EXPECT_EQ(n.type, c.type);
        EXPECT_FLOAT_EQ(n.heading, c.heading);
        EXPECT_NEAR(n.range, c.range, 0.05f);
        EXPECT_STREQ(n.id, c.id);
        EXPECT_EQ(n.name, c.name);
        EXPECT_EQ(n.shown, 1);
        EXPECT_EQ(n.flag2, 0);
        const auto hit = nav_freq_hash.equal_range(n.frequency);
        ASSERT_NE(hit.first, hit.second);
        EXPECT_EQ(hit.first->second, (int)nav_reserved_entries);
    }

    // Position and height, and names and words of any length.
    ASSERT_EQ(read_nav(std::string(nav_head) + "3 34.25 -117.625 1200 11370 40 15 " +
                       std::string(600, 'I') + " " + huge_name + "\n2 0 0 0 1 1 0 L " + long_name +
                       "\n"),
              1);
    ASSERT_EQ(vec_nav.size(), nav_reserved_entries + 2);
    EXPECT_EQ(vec_nav[6].lat, 34.25f);
    EXPECT_EQ(vec_nav[6].lon, -117.625f);
    EXPECT_NEAR(vec_nav[6].ele, 365.76f, 0.001f);
    EXPECT_EQ(vec_nav[6].frequency, 11370);
    EXPECT_STREQ(vec_nav[6].id, "IIII");
    EXPECT_EQ(vec_nav[6].name, std::string(39, 'H'));
    EXPECT_EQ(vec_nav[7].name, std::string(39, 'N'));

    // Headings of many digits end up between 0 and 360 (of more than a
    // float holds the file is refused: NavFile.ValuesThatCantBeKeptRefuseTheFile).
    for (const std::string& digits : {thirty_digits, "-" + thirty_digits}) {
        SCOPED_TRACE(digits);
        ASSERT_EQ(read_nav(std::string(nav_head) + "3 0 0 0 1 40 " + digits + " V v\n"), 1);
        const float h = vec_nav.back().heading;
        EXPECT_TRUE(std::isfinite(h));
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 360.0f);
    }
}

TEST_F(NavFileDeathTest, ANavaidWithoutRangeEndsTheProgram)
{
    EXPECT_EXIT(read_nav(std::string(nav_head) + "3 34.5 -117.25 0 11370 0 0 VLD VELDMARK VOR\n"),
                testing::ExitedWithCode(1),
                "I found a NAVAID with no range to speak of! This is not acceptable! It is: "
                "VELDMARK VOR\n\nVLD nav_type=       3, lat= 34\\.500000, lon=-117\\.250000");
}

TEST_F(NavFile, FixRows)
{
    ASSERT_EQ(read_fix("I\n600 Version - fixes\n\n 34.500000 -117.250000 VELDA\n  \n"
                       "99 0 DROPPED\n89.5 10 ABCDEFGHIJ\n90 0 POLE\n \n99\n"),
              1);
    ASSERT_EQ(vec_fix.size(), 2u);
    EXPECT_EQ(vec_fix[0].lat, 34.5f);
    EXPECT_EQ(vec_fix[0].lon, -117.25f);
    EXPECT_STREQ(vec_fix[0].name, "VELDA");
    EXPECT_STREQ(vec_fix[1].name, "ABCDEFG");
    // A refused header leaves the list empty.
    EXPECT_EQ(read_fix("I\n640 Version\n34 -117 VELDA\n"), 0);
    EXPECT_TRUE(vec_fix.empty());
    EXPECT_EQ(read_fix(std::string("I\n600 Version\n1 2 ") + std::string(600, 'F') + "\n"), 1);
    EXPECT_STREQ(vec_fix[0].name, "FFFFFFF");
}

TEST_F(NavFile, AirwayRows)
{
    ASSERT_EQ(read_awy("I\n640 Version - airways\n\n"
                       "VELDA 34.5 -117.5 RIDGE 34.75 -117.25 1 30 180 V12\n"
                       "  \n"
                       "RIDGE 34.75 -117.25 PEAKS 35.25 -117 2 180 450 J7-J9\n"
                       "PEAKS 35.25 -117 VELDA 34.5 -117.5 3 10 20 T99\n"
                       "99\n"
                       "VELDA 34.5 -117.5 RIDGE 34.75 -117.25 2 180 450 J5\n"),
              1);
    ASSERT_EQ(vec_loa.size(), 1u);
    ASSERT_EQ(vec_hia.size(), 2u);
    EXPECT_EQ(vec_loa[0].lat1, 34.5f);
    EXPECT_EQ(vec_loa[0].lon1, -117.5f);
    EXPECT_EQ(vec_loa[0].lat2, 34.75f);
    EXPECT_EQ(vec_loa[0].lon2, -117.25f);
    EXPECT_EQ(vec_loa[0].name, "V12");
    EXPECT_EQ(vec_hia[0].name, "J7-J9");
    EXPECT_EQ(vec_hia[0].lat2, 35.25f);
    EXPECT_EQ(vec_hia[1].name, "J5");
    EXPECT_EQ(read_awy("I\n600 Version\n"), 0);
    EXPECT_TRUE(vec_loa.empty() && vec_hia.empty());
}

// A list of navaids as a read leaves it, out of order, with one of a type
// that is never written.
void sample_navaids()
{
    read_nav(std::string(nav_head) + "3 34.25 -117.625 1200 11370 40 -90 VLD VELDMARK VOR\n"
                                     "2 34.5 -117.5 0 350 25 10 VN VALLEY NDB\n"
                                     "3 34.25 -117.25 0 11450 130 0 ABC AAA VOR\n"
                                     "1 34 -117 0 1 1 0 X not written\n"
                                     "12 34.25 -117.625 1200 11370 40 0 VLD VELDMARK DME\n"
                                     "99\n");
}

TEST_F(NavFile, WritingNavaidsLeavesTheReservedOutAndSortsACopy)
{
    sample_navaids();
    NAV_files_init();
    const std::vector<vec_nav_struct> before = vec_nav;
    const auto hash_before = nav_freq_hash;
    EXPECT_EQ(NAV_nav_text(), "A\n810 version\n"
                              "2   34.500000  -117.500000      0.0      350    25   10.00   VN "
                              "VALLEY NDB\n"
                              "3   34.250000  -117.250000      0.0    11450   130    0.00  ABC "
                              "AAA VOR\n"
                              "3   34.250000  -117.625000   1200.0    11370    40  270.00  VLD "
                              "VELDMARK VOR\n"
                              "12   34.250000  -117.625000   1200.0    11370    40    0.00  VLD "
                              "VELDMARK DME\n"
                              "99\n");
    ASSERT_EQ(vec_nav.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(vec_nav[i].type, before[i].type) << i;
        EXPECT_EQ(vec_nav[i].name, before[i].name) << i;
    }
    EXPECT_EQ(nav_freq_hash, hash_before);

    // The free text of the last read's version line is written back once.
    sample_navaids();
    EXPECT_EQ(NAV_nav_text().substr(0, 26), "A\n810 version - test data\n");

    // A list shorter than the reserved entries has nothing to write.
    vec_nav.resize(3);
    EXPECT_EQ(NAV_nav_text(), "A\n810 version - test data\n99\n");
}

TEST_F(NavFile, FixesAreWrittenInTheirOrder)
{
    read_fix("I\n600 Version\n34.5 -117.25 VELDA\n-12.125 130.5 SOUTH\n99\n");
    EXPECT_EQ(NAV_fix_text(), "A\n600 version\n"
                              "   34.500000  -117.250000 VELDA\n"
                              "  -12.125000   130.500000 SOUTH\n"
                              "99\n");
}

TEST_F(NavFile, WriteThenReadGivesTheSameLists)
{
    TempDir dir;
    ScopedInstallFolder install(dir.path());
    std::filesystem::create_directories(dir.path() + "Resources/Earth nav data");
    sample_navaids();
    read_fix("I\n600 Version - fixes\n34.5 -117.25 VELDA\n-12.125 130.5 SOUTH\n99\n");
    const std::vector<vec_nav_struct> nav = vec_nav;
    const std::vector<vec_fix_struct> fix = vec_fix;
    ASSERT_EQ(IO_nav(1), 1);
    ASSERT_EQ(IO_fix(1), 1);
    const std::string nav_text = NAV_nav_text(), fix_text = NAV_fix_text();

    vec_nav.clear();
    vec_fix.clear();
    ASSERT_EQ(IO_nav(0), 1);
    ASSERT_EQ(IO_fix(0), 1);
    // The same navaids in the written order, except the one never written.
    ASSERT_EQ(vec_nav.size(), nav.size() - 1);
    for (const vec_nav_struct& n : nav) {
        if (n.type == 1) continue;
        int found = 0;
        for (const vec_nav_struct& m : vec_nav) {
            if (m.type != n.type || m.name != n.name || m.frequency != n.frequency) continue;
            ++found;
            EXPECT_EQ(m.lat, n.lat);
            EXPECT_EQ(m.lon, n.lon);
            EXPECT_NEAR(m.ele, n.ele, 0.02f);
            EXPECT_NEAR(m.range, n.range, 1.0f);
            EXPECT_EQ(m.heading, n.heading);
            EXPECT_STREQ(m.id, n.id);
            EXPECT_EQ(m.shown, n.shown);
        }
        EXPECT_EQ(found, 1) << n.name;
    }
    ASSERT_EQ(vec_fix.size(), fix.size());
    for (size_t i = 0; i < fix.size(); ++i) {
        EXPECT_EQ(vec_fix[i].lat, fix[i].lat);
        EXPECT_EQ(vec_fix[i].lon, fix[i].lon);
        EXPECT_STREQ(vec_fix[i].name, fix[i].name);
    }
    // And the files come out the same again.
    EXPECT_EQ(NAV_nav_text(), nav_text);
    EXPECT_EQ(NAV_fix_text(), fix_text);
    EXPECT_EQ(TempDir::read(dir.path() + "Resources/Earth nav data/nav.dat"), nav_text);
}

// Every navaid type the writer writes, with a range that would be written
// as 0 (then read back as none, the end of the program), one at the
// rounding edge, one whole mile and a large one: the written file reads back
// and is written the same again.
TEST_F(NavFile, EveryWrittenRangeReadsBackAndWritesTheSame)
{
    const struct {
        const char* range;
        const char* written;
    } ranges[] = {{"0.4", "    1"}, {"0.5", "    1"}, {"1", "    1"},
                  {"1.4", "    1"}, {"1.5", "    2"}, {"250000", "250000"}};
    for (const int type : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13})
        for (const auto& r : ranges) {
            const std::string row = std::to_string(type) + " 34.5 -117.6 1200 11380 " + r.range +
                                    " 0.0 VVV Short range\n";
            SCOPED_TRACE(row);
            ASSERT_EQ(read_nav(std::string(nav_head) + row), 1);
            const std::string text = NAV_nav_text();
            EXPECT_NE(text.find(std::string(" ") + r.written + "    0.00  VVV"), std::string::npos)
                << text;
            ASSERT_EQ(read_nav(text), 1);
            ASSERT_EQ(vec_nav.size(), nav_reserved_entries + 1);
            EXPECT_EQ(NAV_nav_text(), text);
        }
    // A marker of no range is written with none.
    ASSERT_EQ(read_nav(std::string(nav_head) + "8 34 -117 0 75 0 160 ---- KVMT 16 MM\n"), 1);
    EXPECT_NE(NAV_nav_text().find("       75     0  160.00"), std::string::npos);
    // The finding: a VOR of 0.3 nm.
    ASSERT_EQ(read_nav(TempDir::read(testdata_path("nav/range_0.3nm.dat"))), 1);
    const std::string text = NAV_nav_text();
    ASSERT_EQ(read_nav(text), 1);
    EXPECT_EQ(vec_nav.back().range, 1 * 1852.0f * 2);
    EXPECT_EQ(NAV_nav_text(), text);
}

// A header's text survives saving and reading again: the writer puts its
// word "version" before it with a blank, and the reader takes that away.
TEST_F(NavFile, AHeaderSurvivesSaveAndReload)
{
    ASSERT_EQ(read_fix(TempDir::read(testdata_path("nav/fix_header_grows.dat"))), 1);
    const std::string first = NAV_fix_text();
    const std::string header = "A\n600 version Fixes of the demo\n";
    EXPECT_EQ(first.substr(0, header.size()), header);
    for (int save = 0; save < 3; ++save) {
        ASSERT_EQ(read_fix(NAV_fix_text()), 1);
        EXPECT_EQ(NAV_fix_text(), first);
    }
    for (const char* line : {"810 Navaids of the demo", "810 version Navaids",
                             "810 Version\tby hand", "810 version", "810"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(read_nav(std::string("I\n") + line + "\n99\n"), 1);
        const std::string once = NAV_nav_text();
        ASSERT_EQ(read_nav(once), 1);
        EXPECT_EQ(NAV_nav_text(), once);
    }
    ASSERT_EQ(read_nav("I\n810 version Navaids\n99\n"), 1);
    EXPECT_EQ(NAV_nav_text(), "A\n810 version Navaids\n99\n");
    // A text that starts with a tab keeps it as its only blank.
    ASSERT_EQ(read_nav("I\n810 Version\tby hand\n99\n"), 1);
    EXPECT_EQ(NAV_nav_text(), "A\n810 version\tby hand\n99\n");
}

// A word taken for a number, a value no float holds or one that would not
// read back as written refuses the file with a warning naming its line; the
// lists stay as after a refused header.
TEST_F(NavFile, ValuesThatCantBeKeptRefuseTheFile)
{
    const std::string forty(40, '9');
    const struct {
        int (*read)(const std::string&);
        std::string text;
        const char* why;
    } cases[] = {
        {read_nav, TempDir::read(testdata_path("nav/range_drift.dat")),
         "Line 3: The elevation or range would not be written as it is read."},
        {read_nav, std::string(nav_head) + "3 34 -117 0 11370 40 0 V ok\n3 nan 1 0 1 40 0 V v\n",
         "Line 4: \"nan\" is not a number."},
        {read_nav, std::string(nav_head) + "3 34 -117 0 11370 inf 0 V v\n",
         "Line 3: \"inf\" is not a number."},
        {read_nav, std::string(nav_head) + "3 34 -117 0 11370 40 " + forty + " V v\n",
         "is too large a number."},
        {read_nav, std::string(nav_head) + "3 1" + forty + " -117 0 11370 40 0 V v\n",
         "Line 3: A value is too large a number."},
        {read_nav, std::string(nav_head) + "3 34 -117 0 99999999999 40 0 V v\n",
         "Line 3: \"99999999999\" is too large a number."},
        {read_fix, TempDir::read(testdata_path("nav/fix_latitude_overflow.dat")),
         "Line 3: A value is too large a number."},
        {read_fix, "I\n600 Version\n34.5 -117.25 A\n34.5 1x B\n", "Line 4: \"1x\" is not a"},
        {read_awy, "I\n640 Version\nA 34.5 -117.5 B nan -117.25 1 30 180 V12\n",
         "Line 3: \"nan\" is not a number."},
        // Elevations at the limit of what the single kept in metres holds to
        // 0.1 ft: 1000010.4 is kept (below), this one would be written
        // 1000010.6 and move on at each save.
        {read_nav, std::string(nav_head) + "3 34 -117 1000010.5 11370 40 0 V v\n",
         "Line 3: A value would not read back as it is written."},
        // Airways of both kinds before the refused row are dropped too.
        {read_awy,
         "I\n640 Version\nA 34.5 -117.5 B 34.75 -117.25 1 30 180 V12\n"
         "B 34.75 -117.25 C 35.25 -117 2 180 450 J7\nC 35.25 -117 D 1x -117 2 180 450 J9\n",
         "Line 5: \"1x\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.read(c.text), 0);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find("This navigation file can't be read."), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        EXPECT_EQ(vec_nav.size(), nav_reserved_entries);
        EXPECT_TRUE(vec_fix.empty());
        EXPECT_TRUE(vec_loa.empty() && vec_hia.empty());
    }
    // The elevation beside the refused one is kept as written.
    ASSERT_EQ(read_nav(std::string(nav_head) + "3 34 -117 1000010.4 11370 40 0 V v\n"), 1);
    const std::string kept = NAV_nav_text();
    EXPECT_NE(kept.find(" 1000010.4 "), std::string::npos) << kept;
    ASSERT_EQ(read_nav(kept), 1);
    EXPECT_EQ(NAV_nav_text(), kept);
    // A latitude of 90 or more (the closing row) is dropped as before, even
    // past the float range.
    ASSERT_EQ(read_fix("I\n600 Version\n34.5 -117.25 A\n" + forty + " 0 HIGH\n"), 1);
    EXPECT_EQ(vec_fix.size(), 1u);
}

TEST_F(NavFile, AFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    ScopedInstallFolder install(dir.path());
    const std::string nav = dir.write("Resources/Earth nav data/nav.dat", "old navaids");
    const std::string fix = dir.write("Resources/Earth nav data/fix.dat", "old fixes");
    // The new text can't be written, as on a full disk.
    sample_navaids();
    {
        ScopedFileSizeLimit full(16);
        EXPECT_EQ(IO_nav(1), 0);
        EXPECT_EQ(IO_fix(1), 0);
    }
    EXPECT_EQ(TempDir::read(nav), "old navaids");
    EXPECT_EQ(TempDir::read(fix), "old fixes");
    EXPECT_EQ(TempDir::names(dir.path() + "Resources/Earth nav data/"), "fix.dat nav.dat");
    // Nowhere to write at all on Mars.
    atmo.planet = 1;
    EXPECT_EQ(IO_nav(1), 0);
    EXPECT_EQ(IO_nav(2), 1);
    EXPECT_EQ(IO_awy(1), 1);
}

TEST_F(NavFile, TheDemoNavaidsAreFoundByTypeAndIdentifier)
{
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    ASSERT_EQ(IO_nav(0), 1);
    int index = -1;
    EXPECT_EQ(get_index_from_id("VLD", 3, &index, 34.5f, -117.5f), 1);
    ASSERT_GE(index, (int)nav_reserved_entries);
    EXPECT_EQ(vec_nav[index].type, 3);
    EXPECT_STREQ(vec_nav[index].id, "VLD");
    EXPECT_EQ(get_index_from_id("VLD", 2, &index, 34.5f, -117.5f), 0);
    EXPECT_EQ(IO_fix(0), 1);
    EXPECT_EQ(IO_awy(0), 1);
    EXPECT_FALSE(vec_fix.empty());
    EXPECT_FALSE(vec_loa.empty());
    EXPECT_FALSE(vec_hia.empty());
}

// [SECTION] Ranges and the order of the written file

// File ranges in nautical miles that the reader stores as exactly 0.01 m
// and as the next single above it (the stored range is twice the file's,
// in metres).
const char* const range_of_001 = "0.0000026997838";
const char* const range_above_001 = "0.0000026997840";

std::string navaid_row(int type, const std::string& range)
{
    return std::to_string(type) + " 34.5 -117.25 0 11370 " + range + " 0 VLD VELDMARK\n";
}

TEST_F(NavFile, MarkersNeedNoRange)
{
    // Outer, middle and inner markers with range 0 are read; types 6 and 10
    // on either side of them end the program (below).
    for (int type : {7, 8, 9}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(read_nav(std::string(nav_head) + navaid_row(type, "0")), 1);
        ASSERT_EQ(vec_nav.size(), nav_reserved_entries + 1);
        EXPECT_EQ(vec_nav.back().type, type);
        EXPECT_EQ(vec_nav.back().range, 0.0f);
    }
}

// A marker's range below 0 is read too, as it stands, and written as the
// least whole mile of its sign (as a small range above 0 is written 1):
// that reads back and is written the same again.
TEST_F(NavFile, AMarkerOfRangeBelowZeroIsReadAndWrittenAsMinusOne)
{
    for (int type : {7, 8, 9}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(read_nav(std::string(nav_head) + navaid_row(type, "-0.3")), 1);
        ASSERT_EQ(vec_nav.size(), nav_reserved_entries + 1);
        EXPECT_EQ(vec_nav.back().range, -0.3f * 1852.0f * 2);
        const std::string text = NAV_nav_text();
        EXPECT_NE(text.find("    11370    -1    0.00"), std::string::npos) << text;
        ASSERT_EQ(read_nav(text), 1);
        EXPECT_EQ(vec_nav.back().range, -1 * 1852.0f * 2);
        EXPECT_EQ(NAV_nav_text(), text);
    }
}

TEST_F(NavFileDeathTest, ANavaidBesideTheMarkersNeedsARange)
{
    for (int type : {6, 10})
        for (const char* range : {"0", "-0.3"}) {
            SCOPED_TRACE(std::to_string(type) + " " + range);
            EXPECT_EXIT(read_nav(std::string(nav_head) + navaid_row(type, range)),
                        testing::ExitedWithCode(1), "I found a NAVAID with no range to speak of!");
        }
}

TEST_F(NavFile, AStoredRangeOf001IsBelow001)
{
    // The rows' stored ranges: a marker keeps any range.
    ASSERT_EQ(read_nav(std::string(nav_head) + navaid_row(8, range_of_001) +
                       navaid_row(3, range_above_001)),
              1);
    ASSERT_EQ(vec_nav.size(), nav_reserved_entries + 2);
    EXPECT_EQ(vec_nav[nav_reserved_entries].range, 0.01f);
    EXPECT_EQ(vec_nav[nav_reserved_entries + 1].range, std::nextafter(0.01f, 1.0f));
}

TEST_F(NavFileDeathTest, AStoredRangeOf001IsNoRange)
{
    EXPECT_EXIT(read_nav(std::string(nav_head) + navaid_row(3, range_of_001)),
                testing::ExitedWithCode(1), "I found a NAVAID with no range to speak of!");
}

TEST_F(NavFile, NavaidsAreWrittenByTypeThenName)
{
    // Names and identifiers in opposite orders; a lower type first whatever
    // its name.
    ASSERT_EQ(read_nav(std::string(nav_head) + "3 34 -117 0 11370 40 0 AAA ZULU VOR\n"
                                               "3 34 -117 0 11450 40 0 ZZZ ALPHA VOR\n"
                                               "3 34 -117 0 11510 40 0 MMM MIKE VOR\n"
                                               "2 34 -117 0 350 25 0 YY ZEBRA NDB\n"),
              1);
    const std::string text = NAV_nav_text();
    std::vector<size_t> at;
    for (const char* name : {"ZEBRA NDB", "ALPHA VOR", "MIKE VOR", "ZULU VOR"}) {
        at.push_back(text.find(name));
        ASSERT_NE(at.back(), std::string::npos) << name;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
}

} // namespace
