// The airport data file reader: rows of every version into records, the
// completion of each airport, the messages, and files that try to break it.

#include "airports/apt_file.h"

#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "foundation/globals.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// Each test reads into an empty list, logs into its own folder's Log.txt and
// puts the list back afterwards.
class AptFile : public ::testing::Test
{
  protected:
    // The tests count airports and index vec_apt from 0, so an airport left from elsewhere would
    // shift every index. The log is opened anew for each test, because counts are taken over the
    // whole file.
    void SetUp() override
    {
        kept_.set_aside(vec_apt);
        xer.open(dir.path() + "Log.txt");
    }
    // The log is closed here because the fixture's members, dir among them, are destroyed only
    // after TearDown has run.
    void TearDown() override
    {
        xer.close();
        kept_.restore();
    }
    // Flushes first, so that messages still buffered are in the file when it is read. The text
    // returned is the whole log since SetUp. A test that reads twice therefore sees the messages
    // of both reads, and either expects the sum or cuts off the earlier part by its size.
    std::string log()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    // Counts the places where part starts. The search resumes one character after the last match,
    // not behind it, so overlapping matches count too: "aa" is found twice in "aaa".
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Reads a file of the test data under its bare name, which is why the expected messages say
    // "File is layout_850.dat." without a folder. The check is an EXPECT because an ASSERT returns
    // without a value and can't stand in a function returning int. An empty file is thus reported
    // and still handed to the reader.
    int read_fixture(const char* name)
    {
        const std::string bytes = TempDir::read(testdata_path(std::string("apt/") + name));
        EXPECT_FALSE(bytes.empty()) << name;
        return read_text(bytes, name);
    }
    // Hands text to the reader as if it were a file called name, which the messages quote. The 2
    // is the same value the install folder test gives IO_apt for a package's file: such a read
    // adds to vec_apt and doesn't empty it, so a test that wants a fresh list between reads clears
    // it itself.
    int read_text(const std::string& text, const std::string& name = "test/apt.dat")
    {
        // The length goes along with the pointer, so zero bytes inside the text reach the reader
        // and don't end it early.
        return IO_apt_from_memory((const unsigned char*)text.data(), text.size(), 2, name);
    }
    const vec_apt_struct* find(const char* icao)
    {
        for (const vec_apt_struct& a : vec_apt)
            if (strcmp(a.icao, icao) == 0) return &a;
        return nullptr;
    }

    TempDir dir;
    state_guard kept_;
};

TEST_F(AptFile, OldRunwayRowsOfVersion810)
{
    ASSERT_EQ(read_fixture("old_runways_810.dat"), 1);
    ASSERT_EQ(vec_apt.size(), 1u);
    const vec_apt_struct& a = vec_apt[0];
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.has_tower, 1);
    // Heights and lengths of these rows are in feet, the records in metres: 100 feet give 30.48.
    EXPECT_FLOAT_EQ(a.ele_mtr, 100 * 0.3048f);
    EXPECT_EQ(a.name, "Old Field");
    ASSERT_EQ(a.rwys.size(), 8u); // seven rows 10 and the row 100
    ASSERT_EQ(a.old_taxis.size(), 1u);

    // An old row names one end and the reader works out the other. The number moves by 18 (04
    // gives 22, 27 gives 09, and even the bad 40 gives 22), L and R change places, and C stays.
    // The unknown suffix W stays on end 0 but isn't carried over to end 1. A helipad has the same
    // name at both.
    struct {
        const char *end0, *end1;
        int helipad;
    } names[] = {{"09L", "27R", 0}, {"04", "22", 0},  {"H1", "H1", 1},  {"36", "18", 0},
                 {"40", "22", 0},   {"18W", "36", 0}, {"27C", "09C", 0}};
    // Stops at 7 because the eighth runway comes from the row 100, which names both ends itself
    // and isn't old. It is checked at the end of the test.
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(a.rwys[i].name[0], names[i].end0);
        EXPECT_STREQ(a.rwys[i].name[1], names[i].end1);
        EXPECT_EQ(a.rwys[i].is_helipad(), names[i].helipad) << names[i].end0;
        EXPECT_EQ(a.rwys[i].is_old(), 1);
    }
    const std::string text = log();
    EXPECT_EQ(count(text, "WARNING: Runway must have a 3-letter name, but we have "), 2u);
    EXPECT_NE(text.find("WARNING: Runway must have a 3-letter name, but we have 36 at Old Field"),
              std::string::npos);
    EXPECT_NE(text.find("WARNING: Runway has a bad number string 40 at Old Field"),
              std::string::npos);
    EXPECT_EQ(count(text, "bad number string"), 1u);
    EXPECT_NE(text.find("WARNING: Runway has a bad suffix 18W at Old Field"), std::string::npos);

    // 09L: lighting code 0, thresholds 0.100 and blast pads 150 in feet.
    const vec_rwy_struct& r0 = a.rwys[0];
    // One number carries both ends: the part before the point is end 0, the three decimals end 1.
    // So 0.100 is 0 and 100 feet (30.48 m), and 150 is 150 feet (45.72 m) and 0.
    EXPECT_EQ(r0.disp_thr[0], 0.0f);
    EXPECT_FLOAT_EQ(r0.disp_thr[1], 30.48f);
    EXPECT_FLOAT_EQ(r0.blast_pad[0], 45.72f);
    EXPECT_EQ(r0.blast_pad[1], 0.0f);
    EXPECT_FLOAT_EQ(r0.old_len(), 5000 * 0.3048f);
    EXPECT_EQ(r0.old_psi(), 90.0f);
    EXPECT_FLOAT_EQ(r0.width, 150 * 0.3048f);
    // A sum of 0 shows that all four are off, as long as no code is negative.
    EXPECT_EQ(r0.get_edge() + r0.get_rcls() + r0.get_tdzl(0) + r0.get_reil(0), 0);
    EXPECT_NEAR(r0.get_gls_slope(0), 3.0f, 0.01f);
    EXPECT_NEAR(r0.get_gls_slope(1), 3.0f, 0.01f);
    EXPECT_EQ(r0.get_end_signs(), 1);
    EXPECT_EQ(r0.get_markings(0), 2);
    EXPECT_EQ(r0.get_dis_remaining(), 1);

    // 04x: runway-lights digit 5 on end 0, VASI angles 2.50 and 3.50.
    const vec_rwy_struct& r1 = a.rwys[1];
    // The one digit 5 sets four things. Edge and centre line lights belong to the runway as a
    // whole, while touchdown zone and end lights go to end 0 alone, so end 1 must still read 0.
    EXPECT_EQ(r1.get_edge(), 1);
    EXPECT_EQ(r1.get_rcls(), 1);
    EXPECT_EQ(r1.get_tdzl(0), 1);
    EXPECT_EQ(r1.get_tdzl(1), 0);
    EXPECT_EQ(r1.get_reil(0), 2);
    EXPECT_EQ(r1.get_reil(1), 0);
    EXPECT_NEAR(r1.get_gls_slope(0), 2.5f, 0.01f);
    EXPECT_NEAR(r1.get_gls_slope(1), 3.5f, 0.01f);
    EXPECT_FLOAT_EQ(r1.get_roughness(), 1.0f);
    EXPECT_EQ(r1.get_shoulder(), 1);
    EXPECT_EQ(r1.get_dis_remaining(), 1);

    EXPECT_EQ(a.rwys[2].get_edge(), lgt_edge_helipad);
    // End signs were given to 09L above, but a helipad, a grass runway and a water runway must
    // come out without them.
    EXPECT_EQ(a.rwys[2].get_end_signs(), 0);
    EXPECT_EQ(a.rwys[3].get_surface(), rwy_surface_grass);
    EXPECT_EQ(a.rwys[3].get_end_signs(), 0);

    // Surface code 13: water, a sea lane with the buoy bit, no end signs.
    const vec_rwy_struct& r5 = a.rwys[5];
    EXPECT_EQ(r5.get_surface(), rwy_surface_water);
    EXPECT_EQ(r5.is_sealane(), 1);
    EXPECT_EQ(r5.get_buoy(), 1);
    EXPECT_EQ(r5.get_end_signs(), 0);

    // Glide-slope digit 9 and markings code 9 are out of range: reported, 0.
    EXPECT_EQ(a.rwys[6].get_gls(0), 0);
    EXPECT_EQ(a.rwys[6].get_markings(0), 0);
    // The limit in the message is exclusive: a limit of 5 admits the codes 0 to 4. The text also
    // names the airport and the file, so a scenery maker can find the row.
    EXPECT_NE(text.find("An apt.dat enumeration is out of range: Invalid glide slope light type.  "
                        "Expected a code less than 5 but got 9.  Airport is KOLD.  File is "
                        "old_runways_810.dat."),
              std::string::npos);
    EXPECT_NE(text.find("Invalid markings code.  Expected a code less than 6 but got 9."),
              std::string::npos);

    EXPECT_EQ(a.old_taxis[0].has_blue_lights(), 1);
    EXPECT_FLOAT_EQ(a.old_taxis[0].wid_mtr, 50 * 0.3048f);

    // The row 100 is read, and the file reported once for it at the end.
    EXPECT_EQ(a.rwys[7].is_old(), 0);
    EXPECT_STREQ(a.rwys[7].name[1], "27L");
    EXPECT_EQ(count(text, "apt.dat 850 commands but an old version number"), 1u);
}

// An airport that has only taxiways would have no runway at all, so the first taxiway is turned
// into one and taken out of old_taxis. The second, at latitude 35.01, is the one that remains
// there.
TEST_F(AptFile, TaxiwayOnlyAirportGetsARunwayFromItsFirstTaxiway)
{
    ASSERT_EQ(read_fixture("taxiways_703.dat"), 1);
    ASSERT_EQ(vec_apt.size(), 1u);
    const vec_apt_struct& a = vec_apt[0];
    ASSERT_EQ(a.rwys.size(), 1u);
    ASSERT_EQ(a.old_taxis.size(), 1u);
    const vec_rwy_struct& r = a.rwys[0];
    // The name isn't worked out from the heading: 45 degrees would make it 04 or 05, not 18.
    EXPECT_STREQ(r.name[0], "18");
    EXPECT_STREQ(r.name[1], "36");
    EXPECT_EQ(r.is_old(), 1);
    EXPECT_EQ(r.lat0, 35.0);
    EXPECT_EQ(r.old_psi(), 45.0f);
    EXPECT_FLOAT_EQ(r.old_len(), 1000 * 0.3048f);
    EXPECT_EQ(r.get_surface(), rwy_surface_dirt);
    EXPECT_NEAR(r.get_roughness(), 0.5f, 0.001f);
    EXPECT_NEAR(r.get_gls_slope(0), 3.0f, 0.01f);
    // 35.01 has no exact binary form, so the exact comparison also demands that the reader rounds
    // to the same double as the compiler does.
    EXPECT_EQ(a.old_taxis[0].lat, 35.01);
    ASSERT_EQ(a.stas.size(), 1u);
    // The airport's one start is named Default and has the latitude of the new runway, 35.0, not
    // that of the taxiway left over.
    EXPECT_EQ(a.stas[0].name, "Default");
    EXPECT_EQ(a.stas[0].lat, 35.0);
    EXPECT_EQ(a.stas[0].lon, -117.0);
    EXPECT_NE(log().find("WARNING: file taxiways_703.dat airport KTXY has no runways.  Please add "
                         "one or convert a taxiway!"),
              std::string::npos);
}

TEST_F(AptFile, CurrentLayoutRowsOfVersion850)
{
    ASSERT_EQ(read_fixture("layout_850.dat"), 1);
    ASSERT_EQ(vec_apt.size(), 1u); // reading ends at the 99
    const vec_apt_struct& a = vec_apt[0];
    ASSERT_EQ(a.rwys.size(), 4u);

    const vec_rwy_struct& r = a.rwys[0];
    // A bad surface code falls back to asphalt, a hard surface. That matters for the checks below:
    // the runway keeps its markings, displaced threshold and blast pad, which the grass runway
    // loses.
    EXPECT_EQ(r.get_surface(), rwy_surface_asphalt); // 16 is out of range
    EXPECT_EQ(r.get_edge(), 1);
    EXPECT_EQ(r.get_rcls(), 1);
    EXPECT_EQ(r.get_markings(0), 4);
    EXPECT_EQ(r.get_app(0), 6);
    EXPECT_EQ(r.get_app(1), 13);
    EXPECT_EQ(r.get_reil(1), 2);
    EXPECT_STREQ(r.name[1], "27");
    EXPECT_EQ(r.lat1, 34.50);
    EXPECT_EQ(r.lon1, -117.58);
    EXPECT_EQ(r.disp_thr[1], 150.0f);
    EXPECT_EQ(r.blast_pad[0], 60.0f);
    const std::string text = log();
    EXPECT_NE(text.find("***Error with scenery file"), std::string::npos);
    EXPECT_NE(text.find("Invalid surface code.  Expected a code less than 16 but got 16.  "
                        "Airport is KNEW.  File is layout_850.dat."),
              std::string::npos);

    // Grass loses its markings and distances.
    EXPECT_EQ(a.rwys[1].get_markings(0), 0);
    EXPECT_EQ(a.rwys[1].disp_thr[0], 0.0f);
    EXPECT_EQ(a.rwys[1].blast_pad[0], 0.0f);

    const vec_rwy_struct& lane = a.rwys[2];
    EXPECT_EQ(lane.is_sealane(), 1);
    EXPECT_EQ(lane.get_buoy(), 1);
    EXPECT_EQ(lane.no_geo(), 1);

    const vec_rwy_struct& heli = a.rwys[3];
    EXPECT_STREQ(heli.name[0], "H1");
    EXPECT_EQ(heli.is_helipad(), 1);
    // A helipad counts as old although its row is of the current version: like an old runway it is
    // held with one heading and a length, which old_psi and old_len return.
    EXPECT_EQ(heli.is_old(), 1);
    EXPECT_EQ(heli.old_psi(), 90.0f);
    EXPECT_EQ(heli.old_len(), 18.0f);
    EXPECT_EQ(heli.width, 17.0f);
    EXPECT_EQ(heli.get_edge(), lgt_edge_helipad);
    EXPECT_EQ(heli.get_markings(1), 1);

    // 30.48 is 100 feet in metres, so the tower's height is converted in a file of this version
    // too.
    EXPECT_FLOAT_EQ(a.twr_hgt_mtr, 30.48f);
    ASSERT_EQ(a.stas.size(), 1u);
    EXPECT_EQ(a.stas[0].psi, 270.0f);
    EXPECT_EQ(a.stas[0].name, "Ramp 1");
    EXPECT_EQ(a.bcn_type, 1);
    ASSERT_EQ(a.socs.size(), 1u);
    EXPECT_EQ(a.socs[0].lit, 1);
    ASSERT_EQ(a.signs.size(), 1u);
    EXPECT_EQ(a.signs[0].text, "{@L}A{@R}09L");
    EXPECT_EQ(a.signs[0].size, 2);
    ASSERT_EQ(a.papis.size(), 1u);
    EXPECT_EQ(a.papis[0].kind, 3);
    EXPECT_EQ(a.papis[0].slope, 3.0f);
    // The frequency is kept as a whole number of hundredths of a megahertz, 121.90 being 12190.
    // Its slot follows the row code: row 50 fills slot 0, so ground, row 53, fills slot 3.
    EXPECT_EQ(a.freq[3], 12190);
    EXPECT_EQ(a.freq_name[3], "VALLEY GND");

    ASSERT_EQ(a.new_taxis.size(), 3u);
    const vec_new_taxi_struct& apron = a.new_taxis[0];
    EXPECT_EQ(apron.surface, rwy_surface_asphalt);
    EXPECT_EQ(apron.roughness, 0.25f);
    EXPECT_EQ(apron.tex_psi, 90.0f);
    // One entry for each of four nodes. The named flags tell the node's shape and whether it ends
    // or closes a ring. The plain bits stand for its line and light codes, one bit for a code, so
    // a node can carry several at once.
    const std::vector<int> apron_flags = {
        (1 << 9) | (1 << 4), apt_node_bezier | (1 << 9), apt_node_end | apt_node_close,
        apt_node_end | apt_node_close | apt_node_bezier | (1 << 18)};
    EXPECT_EQ(apron.node_flags, apron_flags);
    // A plain node takes two numbers, latitude and longitude, and a curved one four, its control
    // point following. Two plain and two curved nodes make 2 * 2 + 2 * 4 = 12. The first node
    // fills 0 and 1, so index 2 is the second node's latitude and index 4 its control point's.
    EXPECT_EQ(apron.coords.size(), 12u);
    EXPECT_EQ(apron.coords[2], 34.499);
    EXPECT_EQ(apron.coords[4], 34.4988);
    EXPECT_NE(text.find("An apt.dat enumeration is out of range: Invalid linear feature code.  The "
                        "code is 77.  Airport is KNEW."),
              std::string::npos);

    const vec_new_taxi_struct& line = a.new_taxis[1];
    // Painted lines and boundaries share the list new_taxis with the pavements. A line is told
    // apart by its transparent surface, a boundary by its flag.
    EXPECT_EQ(line.surface, rwy_surface_transparent);
    EXPECT_EQ(line.node_flags, (std::vector<int>{apt_node_end, apt_node_end | apt_node_bezier}));
    // One plain node and one curved: 2 + 4.
    EXPECT_EQ(line.coords.size(), 6u);
    EXPECT_EQ(a.new_taxis[2].boundary, 1);
    // The complaint about mixed versions is for current rows in an old file, so this file must not
    // cause it.
    EXPECT_EQ(text.find("old version number"), std::string::npos);
}

TEST_F(AptFile, VersionAndHeader)
{
    ASSERT_EQ(read_fixture("header_715.dat"), 1);
    ASSERT_EQ(vec_apt.size(), 1u);
    EXPECT_STREQ(vec_apt[0].icao, "KSEV");
    // A file before 810 has no VASI angles: 3.00 degrees.
    EXPECT_NEAR(vec_apt[0].rwys[0].get_gls_slope(0), 3.0f, 0.01f);

    // A package's file that isn't taken is reported once, naming it.
    const std::string binary("a\0\0\3\x52\x01\xff\0", 8);
    // Five ways of not being a readable file: a version too new, a first line other than expected,
    // nothing at all, an end before the version, and binary data.
    for (const std::string& bad :
         {std::string("A\n900 Version\n1 0 0 0 KBAD Bad\n"), std::string("X\n850\n"), std::string(),
          std::string("A\n"), binary}) {
        // The log grows from case to case, so its size before the read marks where this case's
        // messages start. All five use the same file name: each read has to report anew, whatever
        // was said of that name before.
        const size_t at = log().size();
        EXPECT_EQ(read_text(bad, "Custom Scenery/B/Earth nav data/apt.dat"), 0) << bad;
        const std::string added = log().substr(at);
        EXPECT_EQ(count(added, "***Error with scenery file \"Custom Scenery/B/Earth nav "
                               "data/apt.dat\""),
                  1u)
            << added;
        EXPECT_EQ(count(added, "This is not an apt.dat file of a version this program reads."), 1u)
            << added;
    }
    // None of the refused texts added an airport, and the one read at the start is still there.
    EXPECT_EQ(vec_apt.size(), 1u);
    EXPECT_EQ(IO_apt(1, "anything"), 0);
}

TEST_F(AptFile, FilesFromTheInstallFolder)
{
    ScopedInstallFolder install(dir.path());
    state_guard keep(atmo.planet);
    // The planet decides which default file is read: with 1 it is the one in "Mars nav data". The
    // guard above puts the old value back when the test ends.
    atmo.planet = 1;
    dir.write("Resources/Mars nav data/apt.dat", "A\n850\n1 0 0 0 MARS Mars Base\n"
                                                 "102 H1 1 2 0 10 10 1 0 0 0 0\n99\n");
    dir.write("Custom Scenery/P/Earth nav data/apt.dat", "A\n810\n1 0 0 0 KPKG Package\n"
                                                         "102 H1 1 2 0 10 10 1 0 0 0 0\n");
    // Three blank airports are put in first. Only if reading the default file empties the list is
    // the size 1 afterwards.
    vec_apt.resize(3);
    EXPECT_EQ(IO_apt(0, ""), 1);
    ASSERT_EQ(vec_apt.size(), 1u);
    EXPECT_STREQ(vec_apt[0].icao, "MARS");
    // A package's airports are added behind those of the default file. This text also has no
    // closing 99, and its end serves as well.
    EXPECT_EQ(IO_apt(2, "Custom Scenery/P/Earth nav data/apt.dat"), 1);
    // A package without the file: nothing to say. One with a binary file in
    // its place: reported once, naming it.
    const size_t before_q = log().size();
    EXPECT_EQ(IO_apt(2, "Custom Scenery/Q/Earth nav data/apt.dat"), 0);
    EXPECT_EQ(log().size(), before_q) << log();
    // The length is given because the data has zero bytes: built from the bare literal, the string
    // would stop after its first three.
    dir.write("Custom Scenery/R/Earth nav data/apt.dat", std::string("i\x52\x03\0\0\xff", 6));
    EXPECT_EQ(IO_apt(2, "Custom Scenery/R/Earth nav data/apt.dat"), 0);
    EXPECT_EQ(
        count(log(), "***Error with scenery file \"Custom Scenery/R/Earth nav data/apt.dat\""), 1u)
        << log();
    ASSERT_EQ(vec_apt.size(), 2u);
    EXPECT_STREQ(vec_apt[1].icao, "KPKG");
}

// The reader ends the program here, so the call runs in a child process, which must exit with code
// 1 and print the message to its standard error.
TEST_F(AptFile, MissingDefaultFileIsFatal)
{
    ScopedInstallFolder install(dir.path());
    EXPECT_EXIT(IO_apt(0, ""), testing::ExitedWithCode(1),
                "I am unable to access the airport data file!");
}

// [SECTION] Files that try to break the reader

TEST_F(AptFile, RowsBeforeTheFirstHeaderAreSkippedAndReportedOnce)
{
    // Three rows stand before the first row 1: a runway, a tower and a node. One report covers all
    // three, and none of them may turn up in KONE, which keeps just its own helipad.
    ASSERT_EQ(read_text("A\n850\n100 45 1 0 0 0 0 0 09 1 1 0 0 0 0 0 0 27 1 2 0 0 0 0 0 0\n"
                        "14 1 1 1 0 Tower\n111 1 1\n1 0 0 0 KONE One\n"
                        "102 H1 1 2 0 10 10 1 0 0 0 0\n"),
              1);
    ASSERT_EQ(vec_apt.size(), 1u);
    EXPECT_EQ(vec_apt[0].rwys.size(), 1u);
    EXPECT_EQ(vec_apt[0].twr_lat, 0.0);
    EXPECT_EQ(count(log(), "rows before its first airport header"), 1u);

    // In a package's file they don't land in the previous file's airport.
    ASSERT_EQ(read_text("A\n850\n14 5 5 100 0 Tower\n"), 1);
    // This second text has no airport of its own. If the reader simply used the last airport in
    // the list, the tower's latitude 5 would land in KONE, read from the text before. The count
    // below is 2 because the log holds both reads.
    EXPECT_EQ(vec_apt[0].twr_lat, 0.0);
    EXPECT_EQ(count(log(), "rows before its first airport header"), 2u);
}

TEST_F(AptFile, AirportWithoutRunwayOrTaxiwayIsDropped)
{
    // A start alone doesn't save KNON, while a helipad is enough for KONE. KEND has no row after
    // it, so it is judged at the end of the text and not when another header comes.
    ASSERT_EQ(read_text("A\n850\n1 0 0 0 KNON Nothing\n15 1 1 0 Ramp\n"
                        "1 0 0 0 KONE One\n102 H1 1 2 0 10 10 1 0 0 0 0\n1 0 0 0 KEND End\n"),
              1);
    ASSERT_EQ(vec_apt.size(), 1u);
    EXPECT_STREQ(vec_apt[0].icao, "KONE");
    const std::string text = log();
    EXPECT_NE(text.find("airport KNON has no runways"), std::string::npos);
    EXPECT_NE(text.find("airport KEND has no runways"), std::string::npos);
}

TEST_F(AptFile, NodeWithoutPavementHeaderIsReportedAndSkipped)
{
    // KNOD has three nodes and no row 110 before them, KTWO has one. The warning comes once for an
    // airport, hence 2 in all and not 4. KTWO's last node follows a row 110 and is the only one
    // kept.
    ASSERT_EQ(read_text("A\n850\n1 0 0 0 KNOD Nodes\n102 H1 1 2 0 10 10 1 0 0 0 0\n"
                        "111 1 1 1 2\n112 1 1 2 2 3\n115 1 1\n"
                        "1 0 0 0 KTWO Two\n102 H1 1 2 0 10 10 1 0 0 0 0\n114 1 1 2 2 0\n"
                        "110 1 0 0\n113 1 1\n"),
              1);
    ASSERT_EQ(vec_apt.size(), 2u);
    EXPECT_TRUE(vec_apt[0].new_taxis.empty());
    ASSERT_EQ(vec_apt[1].new_taxis.size(), 1u);
    EXPECT_EQ(vec_apt[1].new_taxis[0].node_flags.size(), 1u);
    const std::string text = log();
    EXPECT_EQ(count(text, "You cannot have a linear section without a new taxiway header"), 2u);
    EXPECT_NE(text.find("The bad airport is Nodes."), std::string::npos);
    EXPECT_NE(text.find("The bad airport is Two."), std::string::npos);
}

TEST_F(AptFile, EachFileFinishesOnlyItsOwnAirports)
{
    const std::string dup = "A\n850\n1 0 0 0 KDUP Dup\n"
                            "100 30 1 0 0 0 0 0 09 1 1 0 0 0 0 0 0 27 1 2 0 0 0 0 0 0\n"
                            "100 30 1 0 0 0 0 0 09 2 1 0 0 0 0 0 0 27 2 2 0 0 0 0 0 0\n";
    ASSERT_EQ(read_text(dup, "first/apt.dat"), 1);
    const std::string line = "We found a duplicate runway 09/27 vs 09/27 at airport KDUP";
    EXPECT_EQ(count(log(), line), 2u); // end 0 with end 0, end 1 with end 1
    ASSERT_EQ(
        read_text("A\n850\n1 0 0 0 KTWO Two\n102 H1 1 2 0 10 10 1 0 0 0 0\n", "second/apt.dat"), 1);
    // Still 2: if the second read went over the whole list again, KDUP's duplicates would be
    // reported once more and the count would be 4.
    EXPECT_EQ(count(log(), line), 2u);
    ASSERT_EQ(vec_apt.size(), 2u);
}

// The airport code has room for four letters and a runway name for three. All three kinds of
// runway row are tried, 100, 102 and 10, because each brings its name in a row of its own layout.
TEST_F(AptFile, LongCodesAndNamesAreCutToTheirFields)
{
    const std::string icao(600, 'Q');
    ASSERT_EQ(read_text("A\n850\n1 0 0 0 " + icao +
                        " Long\n100 30 1 0 0 0 0 0 09LONG 1 1 0 0 0 0 0 0 27RRR 1 2 0 0 0 0 0 0\n"
                        "102 " +
                        icao + " 1 2 0 10 10 1 0 0 0 0\n10 1 1 " + icao +
                        " 0 100 0 0 50 0 1 0 0 0 0\n"),
              1);
    ASSERT_EQ(vec_apt.size(), 1u);
    const vec_apt_struct& a = vec_apt[0];
    EXPECT_STREQ(a.icao, "QQQQ");
    ASSERT_EQ(a.rwys.size(), 3u);
    EXPECT_STREQ(a.rwys[0].name[0], "09L");
    EXPECT_STREQ(a.rwys[0].name[1], "27R");
    EXPECT_STREQ(a.rwys[1].name[0], "QQQ");
    EXPECT_STREQ(a.rwys[2].name[0], "QQQ");
    EXPECT_NE(log().find("is cut to QQQQ"), std::string::npos);
}

TEST_F(AptFile, HostileNumbersNeitherHangNorOverflow)
{
    // Headings far out are wrapped in every row that has one; rows with a
    // word taken for a number ("1e30": the reader takes no exponent) or one
    // no field holds are left out, each reported with its line.
    const std::string far = "-1" + std::string(29, '0');
    // The far heading, -1 with 29 zeros, still fits a float and is wrapped. Sixty nines don't fit,
    // and "1e38" counts as a word. Of the runways only the second row 100 is kept, its roughness 5
    // cut to 1. The row 110 is left out for its "1e39", so the node behind it has no pavement to
    // join and new_taxis stays empty.
    ASSERT_EQ(read_text("A\n850\n1 0 0 0 KNUM Numbers\n"
                        "15 1 1 " +
                        far + " Far\n15 1 1 1e38 Farther\n15 1 1 " + std::string(60, '9') +
                        " Infinite\n"
                        "10 1 1 99999999999 0 100 0 0 50 -2147483648 1 0 0 1e39 0 0\n"
                        "100 1e39 1 0 1e39 0 0 0 09 1 1 0 0 0 0 0 0 27 1 2 0 0 0 0 0 0\n"
                        "100 30 1 0 5 0 0 0 09 1 1 0 0 0 0 0 0 27 1 2 0 0 0 0 0 0\n"
                        "110 1 1e39 0\n111 1 1 2147483647 -5\n"
                        "20 1 1 " +
                        far + " 0 2 {@Y}A\n21 1 1 2 " + far + " 3\n"),
              1);
    ASSERT_EQ(vec_apt.size(), 1u);
    const vec_apt_struct& a = vec_apt[0];
    ASSERT_EQ(a.stas.size(), 1u);
    EXPECT_EQ(a.stas[0].name, "Far");
    EXPECT_GE(a.stas[0].psi, 0.0f);
    // 360 itself is allowed: a remainder just below 0 with 360 added can round to 360 in a float.
    EXPECT_LE(a.stas[0].psi, 360.0f);
    ASSERT_EQ(a.rwys.size(), 1u);
    EXPECT_FLOAT_EQ(a.rwys[0].get_roughness(), 1.0f);
    EXPECT_TRUE(a.new_taxis.empty());
    ASSERT_EQ(a.signs.size(), 1u);
    // fmod keeps the sign of its first operand, so the remainder of the negative heading lies
    // between -360 and 0, and adding 360 brings it into range.
    EXPECT_EQ(a.signs[0].psi, std::fmod(std::stof(far), 360.0f) + 360.0f);
    ASSERT_EQ(a.papis.size(), 1u);
    EXPECT_GE(a.papis[0].psi, 0.0f);
    EXPECT_LE(a.papis[0].psi, 360.0f);
    // (A scenery file's errors after its first are not repeated.)
    EXPECT_NE(log().find("Line 5: \"1e38\" is not a number.  The row is left out."),
              std::string::npos)
        << log();
}

// The finding: a taxi sign whose heading overflows to infinity is left out
// with its line, the rest of the airport kept.
TEST_F(AptFile, ASignOfInfiniteHeadingIsLeftOut)
{
    ASSERT_EQ(read_fixture("sign_heading_inf.dat"), 1);
    ASSERT_EQ(vec_apt.size(), 1u);
    EXPECT_TRUE(vec_apt[0].signs.empty());
    EXPECT_EQ(vec_apt[0].rwys.size(), 1u);
    // The heading is made of digits only, so it isn't called a word. It is refused for its size,
    // being beyond the 3.4e38 or so that a float can hold, and gets its own message.
    EXPECT_NE(log().find("Line 5: \"99999999999999999999999999999999999999999\" is too large a "
                         "number.  The row is left out."),
              std::string::npos)
        << log();
}

// A row left out for a word taken for a number changes nothing of its
// airport: the tower, beacon, frequency and node before it stay as the file
// without the row gives them. An old runway's heading is wrapped too.
TEST_F(AptFile, ARowLeftOutChangesNothingOfItsAirport)
{
    const std::string head = "A\n850\n1 0 0 0 KONE One\n"
                             "100 30 1 0 5 0 0 0 09 1 1 0 0 0 0 0 0 27 1 2 0 0 0 0 0 0\n"
                             "10 1 1 09L 400 5000 0.100 150 150 000000 1 0 2 0.25 1 0.0\n";
    // Each pair is a good row and one of the same kind with a word in it. In most the bad word
    // comes after good fields, or the good one after the bad, so a reader that stored fields as it
    // went would leave a 7 for the latitude or X for the name. The bad node would add a point to
    // the open pavement.
    const std::string rows[][2] = {
        {"14 5 6 100 0 Tower\n", "14 7 8 nan 0 Other\n"},
        {"18 5 6 1 B\n", "18 7 8 nan B\n"},
        {"50 12345 ATIS\n", "50 nan X\n"},
        {"110 1 0.25 0 Taxi\n111 1 1\n111 1 2\n", "111 nan 2\n"},
        {"21 34.5 -117.25 2 270 3.0\n", "21 34.5 -117.25 2 270 x3.0\n"},
    };
    std::string with = head, without = head;
    for (const auto& r : rows) {
        with += r[0] + r[1];
        without += r[0];
    }
    // Closes the pavement opened by the row 110 above. The rows in between, the refused node and
    // the row 21 pair, must not have ended it.
    with += "113 2 2\n";
    without += "113 2 2\n";
    vec_apt.clear();
    ASSERT_EQ(read_text(without), 1);
    ASSERT_EQ(vec_apt.size(), 1u);
    // A copy, since the list is emptied before the second read.
    const vec_apt_struct clean = vec_apt[0];
    vec_apt.clear();
    ASSERT_EQ(read_text(with), 1);
    ASSERT_EQ(vec_apt.size(), 1u);
    const vec_apt_struct& a = vec_apt[0];
    // One for each bad row. The log also covers the read without them, which must add none.
    EXPECT_EQ(count(log(), "The row is left out."), 5u) << log();

    // The expected numbers are checked on the clean airport too. Otherwise two reads that both
    // lost the row would agree at 0 and pass.
    EXPECT_EQ(clean.twr_lat, 5.0);
    EXPECT_EQ(a.twr_lat, clean.twr_lat);
    EXPECT_EQ(a.twr_lon, clean.twr_lon);
    EXPECT_EQ(a.twr_hgt_mtr, clean.twr_hgt_mtr);
    EXPECT_EQ(clean.bcn_lat, 5.0);
    EXPECT_EQ(a.bcn_lat, clean.bcn_lat);
    EXPECT_EQ(a.bcn_type, clean.bcn_type);
    EXPECT_EQ(clean.freq[0], 12345);
    EXPECT_EQ(a.freq[0], clean.freq[0]);
    EXPECT_EQ(a.freq_name[0], "ATIS");
    ASSERT_EQ(a.new_taxis.size(), 1u);
    EXPECT_EQ(a.new_taxis[0].coords, clean.new_taxis[0].coords);
    EXPECT_EQ(a.new_taxis[0].node_flags, clean.new_taxis[0].node_flags);
    ASSERT_EQ(clean.papis.size(), 1u);
    EXPECT_EQ(a.papis.size(), clean.papis.size());
    ASSERT_EQ(a.rwys.size(), 2u);
    // The row 10 gives 400, and 400 - 360 = 40.
    EXPECT_EQ(a.rwys[1].old_psi(), 40.0f);
}

// A header with a word for a number leaves its airport out, rows and all;
// the airports before and after it stay.
TEST_F(AptFile, AnAirportWhoseHeaderHasAWordForANumberIsLeftOut)
{
    const std::string rwy = "100 30 1 0 5 0 0 0 09 1 1 0 0 0 0 0 0 27 1 2 0 0 0 0 0 0\n";
    // KBAD's runway and start come after a header that was refused. They must be skipped up to the
    // next header, or they would be added to KONE, the last airport taken.
    ASSERT_EQ(read_text("A\n850\n1 0 0 0 KONE One\n" + rwy + "1 nan 0 0 KBAD Bad\n" + rwy +
                        "15 1 1 0 Gate\n1 0 0 0 KTWO Two\n" + rwy),
              1);
    ASSERT_EQ(vec_apt.size(), 2u);
    EXPECT_STREQ(vec_apt[0].icao, "KONE");
    EXPECT_STREQ(vec_apt[1].icao, "KTWO");
    // Looks for the name and not for an empty list, since an airport may hold other starts, such
    // as the one named Default.
    for (const vec_apt_struct& a : vec_apt)
        for (const vec_sta_struct& st : a.stas)
            EXPECT_NE(st.name, "Gate") << a.icao;
    EXPECT_NE(log().find("Line 5: \"nan\" is not a number.  The airport is left out."),
              std::string::npos)
        << log();
    // Its rows were never read: it isn't taken for an airport without runways.
    EXPECT_EQ(log().find("has no runways"), std::string::npos) << log();
}

// The file's last airport left out for its header is not finished: it
// isn't taken for an airport without runways.
TEST_F(AptFile, TheLastAirportLeftOutForItsHeaderIsNotWarnedOf)
{
    // Here no further header follows, so the end of the text must not finish KBAD. An airport with
    // a good header and no runway is warned of at that point, as KEND is in an earlier test.
    ASSERT_EQ(read_text("A\n850\n1 0 0 0 KONE One\n102 H1 1 2 0 10 10 1 0 0 0 0\n"
                        "1 nan 0 0 KBAD Bad\n15 1 1 0 Gate\n"),
              1);
    ASSERT_EQ(vec_apt.size(), 1u);
    EXPECT_STREQ(vec_apt[0].icao, "KONE");
    EXPECT_EQ(count(log(), "The airport is left out."), 1u) << log();
    EXPECT_EQ(log().find("has no runways"), std::string::npos) << log();
}

// A line that starts with a word is no row: read as digits, "8C" would be
// 99 (the end of the file) and "1:" 20 (a taxi sign).
TEST_F(AptFile, ALineStartingWithAWordIsSkipped)
{
    const std::string rwy = "102 H1 1 2 0 10 10 1 0 0 0 0\n";
    // The sums behind the two codes: C lies 19 places after the character 0, so 8C gives 8 * 10 +
    // 19 = 99, and the colon lies 10 after it, so 1: gives 1 * 10 + 10 = 20. The third line is a
    // true row 20 and shows that the same sign is read when its code is a number.
    const struct {
        const char* line;
        size_t signs; // of the first airport
    } cases[] = {
        {"8C comment", 0},
        {"1: 34.5 -117.25 0 0 2 {@Y}A", 0},
        {"20 34.5 -117.25 0 0 2 {@Y}A", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        vec_apt.clear();
        ASSERT_EQ(
            read_text("A\n850\n1 0 0 0 KONE One\n" + rwy + c.line + "\n1 0 0 0 KTWO Two\n" + rwy),
            1);
        // Had 8C been taken for 99, reading would have stopped before KTWO and left one airport.
        EXPECT_EQ(vec_apt.size(), 2u);
        EXPECT_STREQ(vec_apt.back().icao, "KTWO");
        EXPECT_EQ(vec_apt[0].signs.size(), c.signs);
    }
}

// A pavement's texture heading is brought into 0 to 360.
TEST_F(AptFile, APavementTextureHeadingIsWrapped)
{
    // Both ends of the range stay as they are: 0 isn't turned into 360, nor 360 into 0. Outside it
    // a full turn is added or taken away, so -10 gives 350 and 370 gives 10.
    const struct {
        const char* heading;
        float wrapped;
    } cases[] = {{"-10", 350.0f}, {"0", 0.0f}, {"360", 360.0f}, {"370", 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        vec_apt.clear();
        ASSERT_EQ(read_text(std::string("A\n850\n1 0 0 0 KONE One\n102 H1 1 2 0 10 10 1 0 0 0 0\n"
                                        "110 1 0.25 ") +
                            c.heading + " Apron\n111 1 1\n113 1 2\n"),
                  1);
        ASSERT_EQ(vec_apt.size(), 1u);
        ASSERT_EQ(vec_apt[0].new_taxis.size(), 1u);
        EXPECT_EQ(vec_apt[0].new_taxis[0].tex_psi, c.wrapped);
    }
}

} // namespace
