// The region of degree tiles: neighbour links, the rebuild's purge with its
// log lines, and the navaid lists of the finish step.

#include "engine/region.h"

#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Only the coordinates are set here; everything else keeps what the constructor gave it. The tests
// pass the returned pointer to add_degree and go on using it to inspect the links.
REN_degree* tile(int lon, int lat)
{
    REN_degree* d = new REN_degree;
    d->lon = lon;
    d->lat = lat;
    return d;
}

// The log of one test, in its own folder.
class RegionLog : public ::testing::Test
{
  protected:
    // The log has to be open before a test calls start_region, whose messages are what these tests
    // read back.
    void SetUp() override { xer.open(dir.path() + "Log.txt"); }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the log is closed while its
        // temporary folder still exists.
        if (xer.is_open()) xer.close();
    }
    std::string log()
    {
        // Without the flush, lines still held in the buffer would be absent from the file that is
        // read next.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    TempDir dir;
};

} // namespace

TEST(Region, NeighbourLookUps)
{
    // A tile at (lon, lat) next to one at (n_lon, n_lat): the link each side
    // takes (direction from the new tile, and back).
    struct Case {
        int lon, lat, n_lon, n_lat, dir;
    } cases[] = {
        {179, 10, -180, 10, dir_east}, // east of 179 is -180
        {179, 10, -180, 11, dir_north_east}, {179, 10, -180, 9, dir_south_east},
        {-180, 10, 179, 10, dir_west}, // west of -180 is 179
        {-180, 10, 179, 11, dir_north_west}, {-180, 10, 179, 9, dir_south_west},
        {5, 20, 5, 21, dir_north},           {5, 20, 5, 19, dir_south},
    };
    for (const Case& c : cases) {
        // A new region for each case keeps earlier tiles from adding links or raising the count of
        // two checked below.
        REN_region r;
        REN_degree* old = tile(c.n_lon, c.n_lat);
        r.add_degree(old);
        REN_degree* d = tile(c.lon, c.lat);
        r.add_degree(d);
        // Every direction is checked, not just the expected one, so a tile linked in a wrong or
        // additional direction fails too.
        for (int k = 0; k < dir_count; ++k) {
            EXPECT_EQ(d->neighbours[k], k == c.dir ? old : nullptr) << c.lon << " " << k;
            // Directions run round the compass, so the opposite one is four steps on, modulo
            // eight: the back link of direction 6 is (6 + 4) % 8 = 2.
            EXPECT_EQ(old->neighbours[k], k == (c.dir + 4) % 8 ? d : nullptr) << c.lon << " " << k;
        }
        EXPECT_EQ(r.find_lon_lat(c.lon, c.lat), d);
        EXPECT_EQ(r.degrees.size(), 2u);
    }
}

// Row 89 is the last below the pole, so its three northern links must stay null. The link to row
// 88 shows that linking did take place.
TEST(Region, NoRowBeyondThePole)
{
    REN_region r;
    REN_degree* south = tile(10, 88);
    r.add_degree(south);
    REN_degree* top = tile(10, 89);
    r.add_degree(top);
    EXPECT_EQ(top->neighbours[dir_north], nullptr);
    EXPECT_EQ(top->neighbours[dir_north_east], nullptr);
    EXPECT_EQ(top->neighbours[dir_north_west], nullptr);
    EXPECT_EQ(top->neighbours[dir_south], south);
    EXPECT_EQ(r.find_lon_lat(10, 90), nullptr);
}

TEST_F(RegionLog, StartRegionKeepsAndDeletes)
{
    REN_region r;
    REN_degree* a = tile(-118, 34);
    REN_degree* b = tile(-117, 34);
    r.add_degree(a);
    r.add_degree(b);
    // The link must exist first; otherwise the null check after the purge would pass without
    // proving anything.
    ASSERT_EQ(a->neighbours[dir_east], b);
    b->set_for_death(1);
    r.start_region();
    // From here on b points to a deleted tile and must not be dereferenced, so the remaining
    // checks use only a and the coordinates.
    ASSERT_EQ(r.degrees, std::vector<REN_degree*>{a});
    EXPECT_EQ(a->neighbours[dir_east], nullptr);
    EXPECT_EQ(r.find_lon_lat(-118, 34), a);
    EXPECT_EQ(r.find_lon_lat(-117, 34), nullptr);
    const std::string text = log();
    EXPECT_NE(text.find("Starting scenery shift at "), std::string::npos);
    EXPECT_NE(text.find("Keeping degree -118,34\n"), std::string::npos);
    EXPECT_NE(text.find("Deleting degree -117,34\n"), std::string::npos);
}

TEST_F(RegionLog, EveryTileMarked)
{
    REN_region r;
    r.add_degree(tile(1, 1));
    r.add_degree(tile(2, 1));
    r.mark_all_for_death();
    r.start_region();
    EXPECT_TRUE(r.degrees.empty());
    // The index is checked as well as the list, because an entry left in it would lead to a
    // deleted tile.
    EXPECT_TRUE(r.degree_index.empty());
    const std::string text = log();
    EXPECT_NE(text.find("Deleting degree 1,1\n"), std::string::npos);
    EXPECT_NE(text.find("Deleting degree 2,1\n"), std::string::npos);
    EXPECT_EQ(text.find("Keeping degree"), std::string::npos);
}

// The lists hold positions in the global record vectors, not copies, so the expected values below
// are indices in the order the records are pushed here.
TEST(Region, FinishRegionLists)
{
    geoid.set_for_planet(-117.5f, 34.5f); // box -118 .. -117, 34 .. 35
    vec_nav.clear();
    for (int i = 0; i < 300; ++i) {
        vec_nav_struct n;
        n.type = 3;
        n.shown = 1;
        vec_nav.push_back(n);
    }
    vec_nav_struct ndb;
    ndb.type = 2;
    ndb.shown = 1;
    vec_nav.push_back(ndb); // 300
    ndb.shown = 0;
    vec_nav.push_back(ndb);              // 301: not shown
    vec_nav.push_back(vec_nav_struct{}); // 302: type 0, not listed
    // Shown is set so that only the type can keep this record out of the lists.
    vec_nav.back().shown = 1;

    vec_fix.assign(4, vec_fix_struct{});
    vec_fix[0].lat = 34.5f, vec_fix[0].lon = -118.0f; // on the west edge
    vec_fix[1].lat = 35.0f, vec_fix[1].lon = -117.5f; // on the north edge
    vec_fix[2].lat = 35.1f, vec_fix[2].lon = -117.5f; // north of the box
    vec_fix[3].lat = 34.5f, vec_fix[3].lon = -116.9f; // east of the box
    // An airway is listed when either of its ends is in the box. This one starts inside and ends
    // outside; out_in below swaps the ends to test the other half of the rule.
    vec_awy_struct in_out;
    in_out.lat1 = 34.5f, in_out.lon1 = -117.5f, in_out.lat2 = 40.0f, in_out.lon2 = -100.0f;
    vec_awy_struct out_in = in_out;
    std::swap(out_in.lat1, out_in.lat2);
    std::swap(out_in.lon1, out_in.lon2);
    vec_awy_struct outside;
    outside.lat1 = outside.lat2 = 10.0f;
    // The airway to be left out stands first in one vector and last in the other, so the expected
    // indices differ: 1 here and 0 for vec_hia.
    vec_loa = {outside, in_out};
    vec_hia = {out_in, outside};

    // The second pass shows that the lists are rebuilt and not appended to; appending would double
    // the 299 entries to 598.
    for (int pass = 0; pass < 2; ++pass) {
        const int serial = pmap_airports_serial;
        master_region.finish_region();
        EXPECT_NE(pmap_airports_serial, serial) << "the map asks for its airports again";
        // Records 0 to 299 all have type 3 and are shown, but the list is expected to stop at 299
        // entries, so its last index is 298.
        ASSERT_EQ(vor_lcl_to_wrl.size(), 299u);
        EXPECT_EQ(vor_lcl_to_wrl.front(), 0);
        EXPECT_EQ(vor_lcl_to_wrl.back(), 298);
        EXPECT_EQ(ndb_lcl_to_wrl, std::vector<int>{300});
        EXPECT_EQ(fix_lcl_to_wrl, (std::vector<int>{0, 1}));
        EXPECT_EQ(loa_lcl_to_wrl, std::vector<int>{1});
        EXPECT_EQ(hia_lcl_to_wrl, std::vector<int>{0});
    }
    vec_nav.clear();
    vec_fix.clear();
    vec_loa.clear();
    vec_hia.clear();
    // The record vectors are global, so they are emptied for later tests. The lists need this
    // further call, or they would keep indices into vectors that are now empty.
    master_region.finish_region();
    EXPECT_TRUE(vor_lcl_to_wrl.empty());
    EXPECT_TRUE(fix_lcl_to_wrl.empty());
}
