// Airport building: runways cut into tiles with their markings, fill and
// wear, old taxiways and new pavements, overlap levels, and the record.

#include "airports/apt_build.h"

#include "airports/apt_layers.h"
#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "foundation/globals.h"

#include "build_record.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{

// Rows are written by hand into the global airport list, run through REN_build_airport, and the
// finished record is compared with tiles, levels and strings worked out in the tests. The fixture
// swaps the global list and the radius for its own and gives them back afterwards. A test first
// adds rows through runway() or directly, then calls build(), then reads the record. Tests that
// loop over cases clear the rows themselves, since the fixture sets up once a test and not once a
// case. Two of the later tests also send the program's log to a temporary file and read it back
// after closing it.
const double earth_radius = 6378145.0;
// This is the middle of the one-degree tile the fixture shifts to: -119 + 0.5 and 33 + 0.5. The
// helpers lay their rows around it, so distances from it stay small against the tile.
const double centre_lat = 33.5, centre_lon = -118.5;

// One airport in the list and a reference point at the one-degree tile
// (-119, 33) on the Earth; all put back.
class Build : public ::testing::Test
{
  protected:
    // Old values go into the guard before they are overwritten. The radius is set before the
    // reference is shifted, and it is the same one the tests use to turn metres into degrees, so
    // that sizes asked for in metres can be compared with sizes measured in the record.
    void SetUp() override
    {
        kept_.save(atmo.radius);
        atmo.radius = (float)earth_radius;
        kept_.set_aside(vec_apt);
        // A single default row replaces the list, so index 0 is the airport under test. Its name,
        // KTST, is what the log tests look for in the messages.
        vec_apt.assign(1, vec_apt_struct());
        std::strcpy(vec_apt[0].icao, "KTST");
        ref.width = ref.height = 1;
        ref.exec_shift(-119, 33, scenery_shift_first);
    }
    // The guard restores what SetUp handed to it; a test that changes another global has to put
    // that back itself.
    void TearDown() override { kept_.restore(); }

    // A runway through the centre, north-south (end 0 south) or east-west
    // (end 0 west), width by length metres.
    vec_rwy_struct& runway(float width, float length, int surface, int m0 = 0, int m1 = 0,
                           const char* n0 = "09", const char* n1 = "27", bool east = false,
                           int sealane = 0, int helipad = 0)
    {
        // The reference returned below points into the row list, and a later call may move the
        // rows when the list grows. Callers change a row before they add the next one.
        vec_apt[0].rwys.emplace_back();
        vec_rwy_struct& r = vec_apt[0].rwys.back();
        // Half the length as an angle on the sphere, in degrees: for 3000 m, 1500 / 6378145 is
        // 0.000235 radians or about 0.01347 degrees.
        const double half = length / 2 / earth_radius * 180 / M_PI;
        // A degree of longitude is shorter than one of latitude by the cosine of the latitude,
        // 0.834 here, so the same 1500 m need about 0.01616 degrees. Without the division an
        // east-west runway would come out about a sixth too short.
        const double half_lon = half / std::cos(centre_lat * M_PI / 180);
        r.lat0 = east ? centre_lat : centre_lat - half;
        r.lat1 = east ? centre_lat : centre_lat + half;
        r.lon0 = east ? centre_lon - half_lon : centre_lon;
        r.lon1 = east ? centre_lon + half_lon : centre_lon;
        r.width = width;
        // Up to three characters are copied. A shorter name is padded with nulls, so an empty one
        // clears all three; a name such as "09L" uses them all and writes no null of its own.
        std::strncpy(r.name[0], n0, 3);
        std::strncpy(r.name[1], n1, 3);
        r.encode(surface, 0, 0, 0, 0, 0, 0, sealane, helipad, 0, 0, 0, 0, 0, 0, 0, m0, m1, 0, 0, 0,
                 0);
        return r;
    }
    REN_airport_t build(flatten_mode_t mode = flatten_follow)
    {
        // Each call fills a new record, so nothing carries over from an earlier case. The rebuild
        // test passes its own record to REN_build_airport instead, because it needs the same one
        // filled twice.
        REN_airport_t a;
        REN_build_airport(0, a, mode, &ref);
        return a;
    }
    static std::vector<int> slots(const REN_runway_t& r)
    {
        std::vector<int> s;
        for (const REN_runway_tile_t& t : r.tiles)
            s.push_back(t.texture);
        return s;
    }

    UTL_geoid ref;
    state_guard kept_;
};

// [SECTION] Runway tiles

// An end's tiles from the end toward the centre, on an asphalt runway 30 m
// wide named 09 (designation: no letter 21, number 39).
std::vector<int> end_tiles(int markings, std::vector<int> des)
{
    // The list is in order from the end inwards; for end 1 the caller reads it backwards. Markings
    // 0 returns nothing at all, not even the designation. The markings index the table below, so
    // they must lie between 0 and 5.
    std::vector<int> s;
    if (markings == 0) return s;
    s.push_back(markings == 1 ? 9 : 11);
    s.insert(s.end(), des.begin(), des.end());
    const std::vector<int> touchdown[6] = {
        {},
        {},
        {95, 113, 113, 113, 97},
        {95, 113, 113, 113, 105},
        {95, 103, 113, 113, 97, 113, 113, 101, 113, 113, 101, 113, 113, 99, 113, 113, 99},
        {95, 107, 113, 113, 107, 113, 113, 105, 113, 113, 107, 113, 113, 107, 113, 113, 107}};
    s.insert(s.end(), touchdown[markings].begin(), touchdown[markings].end());
    return s;
}

// Lengths are in runway widths, not metres: a tile of 1 on a 30 m runway covers 30 m. With a name
// of two tiles, an end with markings 4 or 5 takes 1 + 0.25 + 0.25 + 0.5 + 16 = 18 widths, and one
// with markings 2 or 3 takes 6.
float slot_length(int slot)
{
    if (slot == 95) return 0.5f;
    if (slot >= 15 && slot <= 94) return 0.25f;
    return 1;
}

// Written for asphalt slots. The plain fill 109 is listed but its concrete counterpart 110 is not,
// though the builder leaves that unmarked too, so this must not be used for a concrete runway. The
// fill 113 between marked ends counts as marked.
bool slot_marked(int slot)
{
    return !(slot == 9 || slot == 11 || slot == 13 || slot == 109 || (slot >= 3 && slot <= 8));
}

TEST_F(Build, EndTilesOfEveryMarkingAtBothEnds)
{
    for (int m0 = 0; m0 <= 5; ++m0) {
        // Pairing m0 with 5 - m0 takes each marking to both ends in six builds, and the two ends
        // never match, so a mix-up of the ends would show.
        const int m1 = 5 - m0;
        SCOPED_TRACE("markings " + std::to_string(m0) + " and " + std::to_string(m1));
        vec_apt[0].rwys.clear();
        runway(30, 3003, rwy_surface_asphalt, m0, m1);
        const REN_airport_t a = build();
        ASSERT_EQ(a.runways.size(), 1u);
        const REN_runway_t& r = a.runways[0];
        // The number tile on asphalt is 21 + 2 * number: 39 for 09 at end 0 and 75 for 27 at end
        // 1. The 21 before it stands for the missing letter.
        const std::vector<int> e0 = end_tiles(m0, {21, 39}), e1 = end_tiles(m1, {21, 75});
        float used = 0;
        for (int s : e0)
            used += slot_length(s);
        for (int s : e1)
            used += slot_length(s);
        // 3003 m by 30 m is 100.1 widths.
        const int fill = (int)std::floor(100.1 - used + 0.5);
        std::vector<int> want = e0;
        // The fill is 113 as soon as one end has markings. For markings 0 and 5 the ends use 18
        // widths, and 100.1 - 18 rounds to 82 fill tiles; for 1 and 4 they use 19.5, which gives
        // 81.
        want.insert(want.end(), (size_t)fill, 113);
        want.insert(want.end(), e1.rbegin(), e1.rend());
        ASSERT_EQ(slots(r), want);
        float pos = 0;
        for (size_t i = 0; i < r.tiles.size(); ++i) {
            const REN_runway_tile_t& t = r.tiles[i];
            // The tiles of end 1 are the same pictures laid the other way round, told by s1 and t2
            // swapping their 0 and 1. The fill keeps the direction of end 0.
            const bool turned = i >= e0.size() + (size_t)fill;
            EXPECT_EQ(t.s1, turned ? 1 : 0) << "tile " << i;
            EXPECT_EQ(t.t2, turned ? 0 : 1) << "tile " << i;
            EXPECT_EQ(t.marked, slot_marked(t.texture)) << "tile " << i;
            EXPECT_EQ(t.length, slot_length(t.texture)) << "tile " << i;
            // While length is in widths, start and end are fractions of the whole runway. Each
            // tile has to start where the one before it ended and the last must end at exactly 1,
            // so there are no gaps or overlaps.
            EXPECT_FLOAT_EQ(t.start, pos) << "tile " << i;
            pos = t.end;
        }
        EXPECT_EQ(pos, 1.0f);
    }
}

TEST_F(Build, MarkingsZeroAtBothEndsIsAllFill)
{
    for (int surface : {rwy_surface_asphalt, rwy_surface_concrete}) {
        vec_apt[0].rwys.clear();
        vec_rwy_struct& r = runway(30, 3003, surface);
        // On an end with markings, 300 m would be ten widths of displaced threshold tiles. With
        // markings 0 none may appear, so the expected list is fill alone, 100.1 widths rounded to
        // 100 tiles.
        r.disp_thr[0] = 300;
        const REN_airport_t a = build();
        const int fill = surface == rwy_surface_asphalt ? 109 : 110;
        EXPECT_EQ(slots(a.runways[0]), std::vector<int>(100, fill));
        EXPECT_EQ(a.runways[0].tiles[0].marked, 0);
    }
}

TEST_F(Build, Designations)
{
    struct des_case {
        const char* name;
        std::vector<int> tiles; // after the threshold, with markings 1
    };
    // The letters L, C and R give 15, 17 and 19, and no letter gives 21. The number tile is 21 + 2
    // * number, after the number is brought into 1 to 36: 00 becomes 36 (tile 93), 37 becomes 1
    // (tile 23) and -5 becomes 31 (tile 83). An empty name gets neither tile.
    const des_case cases[] = {
        {"36", {21, 93}},  {"00", {21, 93}}, {"37", {21, 23}}, {"09L", {15, 39}}, {"18C", {17, 57}},
        {"01R", {19, 23}}, {"+-", {21, 39}}, {"-5", {21, 83}}, {"", {}},
    };
    for (const des_case& c : cases) {
        SCOPED_TRACE(std::string("name '") + c.name + "'");
        vec_apt[0].rwys.clear();
        runway(30, 3003, rwy_surface_asphalt, 1, 0, c.name);
        const std::vector<int> s = slots(build().runways[0]);
        std::vector<int> want = {9};
        want.insert(want.end(), c.tiles.begin(), c.tiles.end());
        // The first fill tile is part of the comparison, so a designation tile too many is noticed
        // as well as one too few.
        want.push_back(113);
        EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + (long)want.size()), want);
    }
}

TEST_F(Build, SpacersOfEndsWithoutNames)
{
    struct spacer_case {
        int m0, m1;
        float end0, end1; // the spacers' lengths
    };
    // A 113 tile is normally one width long, so the slot alone would not tell a spacer from fill.
    // At end 0 it is half a width with markings 2 and 4 but a whole one with 5; at end 1 it is
    // whole in all three cases.
    for (const spacer_case& c :
         {spacer_case{2, 2, 0.5f, 1}, spacer_case{4, 3, 0.5f, 1}, spacer_case{5, 5, 1, 1}}) {
        SCOPED_TRACE("markings " + std::to_string(c.m0) + " and " + std::to_string(c.m1));
        vec_apt[0].rwys.clear();
        runway(30, 3003, rwy_surface_asphalt, c.m0, c.m1, "", "");
        // The runway is copied because the record returned by build() is gone at the end of this
        // statement.
        const REN_runway_t r = build().runways[0];
        // Threshold, tile 95, then the spacer; the same from end 1.
        ASSERT_GT(r.tiles.size(), 6u);
        EXPECT_EQ(r.tiles[1].texture, 95);
        EXPECT_EQ(r.tiles[2].texture, 113);
        EXPECT_EQ(r.tiles[2].length, c.end0);
        // End 1 runs backwards from the last tile, so its spacer, third from that end, is at size
        // - 3, the mirror of index 2.
        const REN_runway_tile_t& s1 = r.tiles[r.tiles.size() - 3];
        EXPECT_EQ(r.tiles[r.tiles.size() - 2].texture, 95);
        EXPECT_EQ(s1.texture, 113);
        EXPECT_EQ(s1.length, c.end1);
        EXPECT_EQ(s1.s1, 1); // turned
    }
}

TEST_F(Build, DisplacedThresholds)
{
    struct disp_case {
        float metres; // on a runway 30 m wide
        std::vector<int> tiles;
    };
    // The count is metres / 30, rounded: 14 m is 0.47 and gives none, 100 m is 3.33 and gives
    // three, 165 m is 5.5 and gives six. Slot 3 opens the row, 7 closes it against the threshold
    // and 5 fills between, so a count of one is raised to two.
    const disp_case cases[] = {
        {14, {}},                  // under half a width
        {16, {3, 7}},              // one, made two
        {30, {3, 7}},              // one width
        {100, {3, 5, 7}},          // 3.33 widths
        {165, {3, 5, 5, 5, 5, 7}}, // 5.5, halves away from zero
        {-90, {}},
    };
    for (const disp_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.metres) + " m");
        vec_apt[0].rwys.clear();
        vec_rwy_struct& rw = runway(30, 3003, rwy_surface_asphalt, 1, 1);
        rw.disp_thr[0] = rw.disp_thr[1] = c.metres;
        const REN_runway_t r = build().runways[0];
        const std::vector<int> s = slots(r);
        const size_t n = c.tiles.size();
        EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + (long)n), c.tiles);
        // The threshold tile, 9 for markings 1, must follow the displaced tiles directly; where
        // there are none it is the first tile of the runway.
        EXPECT_EQ(s[n], 9);
        // End 1 mirrored: 7 first, 3 last, turned.
        EXPECT_EQ(std::vector<int>(s.rbegin(), s.rbegin() + (long)n), c.tiles);
        EXPECT_EQ(r.tiles.back().s1, 1);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(r.tiles[i].marked, 0);
    }
}

TEST_F(Build, AShortRunwaySqueezesItsEndTiles)
{
    // The runway is 10 widths long but its two ends need 18 each. The tiles are all kept and
    // shrunk by the same factor: a full tile takes 1/36 of the length, about 8.3 m instead of 30
    // m.
    runway(30, 300, rwy_surface_asphalt, 4, 4);
    const REN_runway_t r = build().runways[0];
    const std::vector<int> e0 = end_tiles(4, {21, 39}), e1 = end_tiles(4, {21, 75});
    ASSERT_EQ(r.tiles.size(), e0.size() + e1.size()); // no fill
    float total = 0;
    for (const REN_runway_tile_t& t : r.tiles)
        total += t.length;
    for (const REN_runway_tile_t& t : r.tiles)
        EXPECT_NEAR(t.end - t.start, t.length / total, 1e-6);
    EXPECT_EQ(r.tiles.front().start, 0);
    EXPECT_EQ(r.tiles.back().end, 1);
}

TEST_F(Build, APrecisionRunwayIsLargeWideAndWorn)
{
    runway(45, 3000, rwy_surface_concrete, 4, 4);
    const REN_airport_t a = build();
    EXPECT_EQ(a.large_airport, 1);
    const REN_runway_t& r = a.runways[0];
    EXPECT_NEAR(r.width, 45, 0.01);
    EXPECT_NEAR(r.length, 3000, 0.05);
    EXPECT_NEAR(r.heading, 0, 0.01); // end 1 due north
    EXPECT_EQ(r.surface, 2);         // concrete
    // The concrete slots are one above the asphalt ones: 14 for 13, 22 for 21 and 40 for 39.
    EXPECT_EQ(r.tiles.front().texture, 14);
    EXPECT_EQ(r.tiles.back().texture, 14);
    EXPECT_EQ(r.tiles[1].texture, 22); // no letter, on concrete
    EXPECT_EQ(r.tiles[2].texture, 40); // number 9
    // The wear rises from 0 at each end of the marked part by 0.08 a width
    // and pulses between 0.8 and 1 in the middle.
    std::vector<const REN_runway_tile_t*> marked;
    for (const REN_runway_tile_t& t : r.tiles)
        if (t.marked)
            marked.push_back(&t);
        else
            EXPECT_TRUE(t.wear1 == 0 && t.wear2 == 0);
    ASSERT_GT(marked.size(), 40u);
    EXPECT_EQ(marked.front()->wear1, 0);
    EXPECT_EQ(marked.back()->wear2, 0);
    // m counts the widths passed since the first marked tile. The two quarter tiles and the half
    // tile at the start add up to one, after which m is whole and each (int) test below meets a
    // single tile. At 5 and 10 widths the rise gives 5 * 0.08 = 0.4 and 10 * 0.08 = 0.8; at 13 it
    // would be past 1, and the pulse gives 0.9 instead.
    float m = 0, top = 0;
    for (const REN_runway_tile_t* t : marked) {
        if ((int)m == 5) {
            EXPECT_FLOAT_EQ(t->wear1, 0.4f);
        }
        if ((int)m == 10) {
            EXPECT_FLOAT_EQ(t->wear1, 0.8f);
        }
        if ((int)m == 13) {
            EXPECT_FLOAT_EQ(t->wear1, 0.9f);
        }
        if (t->wear1 > top) top = t->wear1;
        EXPECT_GE(t->wear1, 0);
        m += t->length;
    }
    // The peak of the pulse has to be reached on some tile, and exceeded on none.
    EXPECT_EQ(top, 1.0f);
}

TEST_F(Build, PrecisionThresholdsAreWideOnlyAboveFortyMetres)
{
    // The threshold tile at each end of an asphalt runway: 11 on runways
    // 40 m wide or less, 13 with markings 4 or 5 on wider ones.
    const struct {
        float width;
        int markings, threshold;
    } cases[] = {{40, 4, 11}, {40.5f, 4, 13}, {40.5f, 5, 13}, {40.5f, 3, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " m, markings " + std::to_string(c.markings));
        vec_apt[0].rwys.clear();
        runway(c.width, 3000, rwy_surface_asphalt, c.markings, c.markings);
        const REN_airport_t a = build();
        ASSERT_EQ(a.runways.size(), 1u);
        EXPECT_EQ(a.runways[0].tiles.front().texture, c.threshold);
        EXPECT_EQ(a.runways[0].tiles.back().texture, c.threshold);
    }
}

TEST_F(Build, TheLargeAirportFlag)
{
    struct large_case {
        float length;
        int surface, markings, large;
    };
    // The lengths lie on either side of the limit without fixing it exactly. Length counts for a
    // paved runway but not for grass, and markings 5 make a short one large where 3 do not.
    const large_case cases[] = {
        {1600, rwy_surface_asphalt, 0, 1}, {1600, rwy_surface_concrete, 0, 1},
        {1400, rwy_surface_asphalt, 0, 0}, {1400, rwy_surface_asphalt, 5, 1},
        {1600, rwy_surface_grass, 0, 0},   {1400, rwy_surface_asphalt, 3, 0},
    };
    for (const large_case& c : cases) {
        vec_apt[0].rwys.clear();
        // The markings are given to end 1 alone, so one precision end has to be enough.
        runway(30, c.length, c.surface, 0, c.markings);
        EXPECT_EQ(build().large_airport, c.large)
            << c.length << " m, surface " << c.surface << ", markings " << c.markings;
    }
}

TEST_F(Build, UnpavedRunwaysAndHelipads)
{
    struct surface_case {
        int surface, helipad;
        float length;
        std::vector<int> tiles;
    };
    // 3000 m by 30 m is 100 tiles: one end tile 130 on each side leaves 98 of fill. The snow
    // runway of 120 m does the same with four tiles.
    const std::vector<int> grass_fill(98, 115);
    std::vector<int> grass = {130};
    grass.insert(grass.end(), grass_fill.begin(), grass_fill.end());
    grass.push_back(130);
    const surface_case cases[] = {
        {rwy_surface_grass, 0, 3000, grass},
        {rwy_surface_snow, 0, 120, {134, 119, 119, 134}},
        {rwy_surface_transparent, 0, 120, {0, 0, 0, 0}},
        {rwy_surface_none, 0, 120, {}},
        {rwy_surface_asphalt, 1, 30, {125}},
        {rwy_surface_concrete, 1, 30, {126}},
        {rwy_surface_grass, 1, 30, {127}},
        {rwy_surface_dirt, 1, 30, {128}},
        {rwy_surface_snow, 1, 30, {129}},
        {rwy_surface_gravel, 1, 30, {}},
        {rwy_surface_transparent, 1, 30, {0}},
        {rwy_surface_asphalt, 1, 10, {}}, // a third of a width: no tile
    };
    for (const surface_case& c : cases) {
        SCOPED_TRACE("surface " + std::to_string(c.surface) + (c.helipad ? ", helipad" : ""));
        vec_apt[0].rwys.clear();
        runway(30, c.length, c.surface, 0, 0, "H1", "", false, 0, c.helipad);
        const REN_runway_t r = build().runways[0];
        EXPECT_EQ(slots(r), c.tiles);
        if (!r.tiles.empty()) {
            EXPECT_EQ(r.tiles.front().start, 0);
            EXPECT_EQ(r.tiles.back().end, 1);
            // An ordinary runway ends on a turned tile. A helipad is a single tile that keeps the
            // direction of end 0.
            EXPECT_EQ(r.tiles.back().s1, c.helipad || c.tiles.size() == 1 ? 0 : 1);
        }
    }
}

// The helipad tiles the builder lays are the fixed helipad slots of the
// layer list, one for each, and its pavements go to the list's pavement
// layer: the layer builder and parts filler take them from the list.
TEST_F(Build, HelipadSlotsAndThePavementLayerAreTheLayerListsOwn)
{
    std::set<int> used;
    for (int surface = 0; surface < rwy_surface_count; ++surface) {
        vec_apt[0].rwys.clear();
        runway(30, 30, surface, 0, 0, "H1", "", false, 0, 1);
        const REN_airport_t a = build();
        // A transparent helipad lays a tile with slot 0, which means no picture and is not in the
        // list, so it is skipped.
        for (const REN_runway_tile_t& t : a.runways[0].tiles)
            if (t.texture) used.insert(t.texture);
    }
    std::set<int> listed;
    for (int slot = tex_slot_apt_helipad_first; slot <= tex_slot_apt_helipad_last; ++slot)
        listed.insert(slot);
    // Comparing whole sets checks both directions: a slot laid but not listed fails, and so does
    // one listed but never laid.
    EXPECT_EQ(used, listed);
    for (int slot : used)
        EXPECT_EQ(APT_is_fixed_texture(slot), 1) << slot;
    for (const REN_draped_poly_def& d : gPavementDefs)
        EXPECT_EQ(d.layer, layer_apt_pavement);
}

TEST_F(Build, CrossingRunwaysAndASeaLane)
{
    runway(45, 3000, rwy_surface_asphalt, 4, 4);                       // 0: north
    runway(30, 2000, rwy_surface_concrete, 2, 2, "09", "27", true);    // 1: east
    runway(100, 4000, rwy_surface_water, 0, 0, "04", "22", true, 1);   // 2: a sea lane
    vec_rwy_struct& far = runway(30, 1000, rwy_surface_asphalt, 1, 1); // 3: far north
    // The shift of 5000 m is about 0.045 degrees. The far runway then starts 4500 m north of the
    // centre, well beyond the 1500 m the first one reaches, so it crosses nothing.
    const double shift = 5000 / earth_radius * 180 / M_PI;
    far.lat0 += shift;
    far.lat1 += shift;
    const REN_airport_t a = build();
    ASSERT_EQ(a.runways.size(), 4u);
    // Built last to first: the far one, the sea lane, the east one, the north one.
    const vec_rwy_struct* order[4] = {&vec_apt[0].rwys[3], &vec_apt[0].rwys[2], &vec_apt[0].rwys[1],
                                      &vec_apt[0].rwys[0]};
    // A level rises over what was built earlier. The east runway lies along the sea lane, but that
    // has no tiles and lifts nothing, so it stays at 0; the north runway, built last, crosses the
    // east one and gets 1.
    const int levels[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.runways[i].rwy, order[i]);
        EXPECT_EQ(a.runways[i].level, levels[i]) << "runway " << i;
    }
    EXPECT_TRUE(a.runways[1].tiles.empty());
    EXPECT_EQ(a.runways[1].surface, 1); // water
    EXPECT_NEAR(a.runways[2].heading, 90, 0.01);
}

// [SECTION] Old taxiways and new pavements

TEST_F(Build, OldTaxiways)
{
    struct taxi_case {
        int surface, blue;
        int texture, surface_code;
    };
    // Transparent and unknown-to-paint surfaces still make a pavement, with texture 0 and surface
    // 0, unlike a runway of surface none, which gets no tiles at all.
    const taxi_case cases[] = {
        {rwy_surface_asphalt, 1, 109, 3}, {rwy_surface_concrete, 0, 110, 2},
        {rwy_surface_grass, 0, 120, 4},   {rwy_surface_dirt, 0, 121, 5},
        {rwy_surface_gravel, 0, 122, 6},  {rwy_surface_lakebed, 0, 123, 7},
        {rwy_surface_snow, 0, 124, 8},    {rwy_surface_transparent, 0, 0, 0},
        {rwy_surface_none, 0, 0, 0},
    };
    for (const taxi_case& c : cases) {
        vec_apt[0].old_taxis.clear();
        vec_old_taxi_struct t;
        t.lat = centre_lat;
        t.lon = centre_lon;
        t.psi = 90; // east: across is north-south
        t.len_mtr = 200;
        t.wid_mtr = 20;
        t.encode(c.surface, 0, c.blue);
        vec_apt[0].old_taxis.push_back(t);
        const REN_airport_t a = build();
        ASSERT_EQ(a.pavements.size(), 1u);
        const REN_pavement_t& p = a.pavements[0];
        EXPECT_EQ(p.texture, c.texture) << "surface " << c.surface;
        EXPECT_EQ(p.surface, c.surface_code) << "surface " << c.surface;
        EXPECT_EQ(p.blue_lights, c.blue);
        EXPECT_FLOAT_EQ(p.tex_scale, 0.04f);
        EXPECT_NEAR(std::fabs(p.dir_z), 1, 1e-4);
        EXPECT_NEAR(p.dir_x, 0, 1e-3);
        // Corners 0 and 1 are the two sides of one end, so the distance between them is the width
        // and not the length.
        EXPECT_NEAR(
            std::hypot(p.corners[1][0] - p.corners[0][0], p.corners[1][2] - p.corners[0][2]), 20,
            0.01);
    }
    // Water is left out; no width gives the x axis.
    vec_apt[0].old_taxis[0].encode(rwy_surface_water, 0, 0);
    EXPECT_TRUE(build().pavements.empty());
    vec_apt[0].old_taxis[0].encode(rwy_surface_asphalt, 0, 0);
    // The row left by the last pass of the loop is used again. With no width, corners 0 and 1
    // coincide and give no direction across, so a fixed axis has to stand in for it.
    vec_apt[0].old_taxis[0].wid_mtr = 0;
    const REN_pavement_t p = build().pavements[0];
    EXPECT_EQ(p.dir_z, 0);
    EXPECT_EQ(p.dir_x, 1);
}

TEST_F(Build, OldTaxiwayLevels)
{
    // Taxiways along x through the centre, 100 m long and 20 m wide, at
    // east offsets (metres) and surfaces; built last to first.
    struct level_case {
        const char* name;
        std::vector<std::pair<float, int>> taxis;
        std::vector<int> levels; // in build order
    };
    const int asph = rwy_surface_asphalt, conc = rwy_surface_concrete;
    // Only an overlap with a different texture raises the level. In the chain, the build order is
    // 200, 50, 0: the first two reach 150 to 250 and 0 to 100 and stay at 0, while the last
    // reaches -50 to 50, meets the second and gets 1. In the last case the one at 120 meets level
    // 1 between 70 and 100 and level 0 between 150 and 170, and gets 2.
    const level_case cases[] = {
        {"overlapping, two textures", {{0, asph}, {50, conc}}, {0, 1}},
        {"overlapping, one texture", {{0, asph}, {50, asph}}, {0, 0}},
        {"apart", {{0, asph}, {300, conc}}, {0, 0}},
        {"a chain", {{0, asph}, {50, conc}, {200, asph}}, {0, 0, 1}},
        {"three on one", {{0, asph}, {10, conc}, {20, asph}}, {0, 1, 2}},
        // The last built lies over one of level 1 and then one of level 0:
        // it keeps the higher level + 1.
        {"over a higher, then a lower",
         {{120, asph}, {200, conc}, {50, conc}, {0, asph}},
         {0, 1, 0, 2}},
    };
    // Degrees of longitude for one metre at this latitude, about 0.0000108, so the offsets in the
    // cases can be written in metres.
    const double metre_lon = 180 / M_PI / earth_radius / std::cos(centre_lat * M_PI / 180);
    for (const level_case& c : cases) {
        SCOPED_TRACE(c.name);
        vec_apt[0].old_taxis.clear();
        for (const auto& [east, surface] : c.taxis) {
            vec_old_taxi_struct t;
            t.lat = centre_lat;
            t.lon = centre_lon + east * metre_lon;
            t.psi = 90;
            t.len_mtr = 100;
            t.wid_mtr = 20;
            t.encode(surface, 0, 0);
            vec_apt[0].old_taxis.push_back(t);
        }
        const REN_airport_t a = build();
        std::vector<int> got;
        for (const REN_pavement_t& p : a.pavements)
            got.push_back(p.level);
        EXPECT_EQ(got, c.levels);
    }
}

TEST(Footprints, OverlapUnlessAnEdgeSeparatesThem)
{
    // Quads given by their outline (0, 2, 3, 1) as x, z pairs.
    struct quad_case {
        const char* name;
        float a[4][2], b[4][2];
        bool overlap;
    };
    // Sharing an edge or a corner is not an overlap, nor is lying across a quad without area. In
    // the diagonal case the boxes overlap, but x + z runs from 0 to 10 in one quad and from 18 to
    // 28 in the other, so only a test along the slanted edges can part them.
    const quad_case cases[] = {
        {"one inside the other",
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
         {{2, 2}, {2, 4}, {4, 4}, {4, 2}},
         true},
        {"crossing",
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
         {{-5, 4}, {-5, 6}, {15, 6}, {15, 4}},
         true},
        {"touching along an edge",
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
         {{10, 0}, {10, 10}, {20, 10}, {20, 0}},
         false},
        {"touching at a corner",
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
         {{10, 10}, {10, 20}, {20, 20}, {20, 10}},
         false},
        {"apart diagonally, boxes overlapping",
         {{0, 0}, {0, 10}, {10, 0}, {10, -10}},
         {{9, 9}, {9, 19}, {19, 9}, {19, -1}},
         false},
        {"wound the other way",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         {{2, 2}, {4, 2}, {4, 4}, {2, 4}},
         true},
        {"a quad of no area",
         {{0, 5}, {10, 5}, {10, 5}, {0, 5}},
         {{2, 2}, {2, 8}, {8, 8}, {8, 2}},
         false},
    };
    for (const quad_case& c : cases) {
        float a[4][3] = {}, b[4][3] = {};
        // Corners 0 and 1 lie at one end and 2 and 3 at the other, so going round the outline
        // visits 0, 2, 3, 1. Filling them in plain order would give a quad that crosses itself.
        const int corner[4] = {0, 2, 3, 1}; // outline position -> corner
        for (int i = 0; i < 4; ++i) {
            a[corner[i]][0] = c.a[i][0];
            a[corner[i]][2] = c.a[i][1];
            b[corner[i]][0] = c.b[i][0];
            b[corner[i]][2] = c.b[i][1];
        }
        EXPECT_EQ(APT_footprints_overlap(a, b), c.overlap) << c.name;
        // The answer must not depend on which footprint comes first, so both orders are asked.
        EXPECT_EQ(APT_footprints_overlap(b, a), c.overlap) << c.name << ", turned round";
    }
}

// A pavement of (lat, lon) nodes 0.001 degrees apart, all plain.
vec_new_taxi_struct new_pavement(int surface, std::vector<int> codes, double lat0 = centre_lat)
{
    vec_new_taxi_struct p;
    p.surface = surface;
    p.tex_psi = 45;
    // In steps of 0.001 degrees (north, east), nodes 0 to 2 are at (0, 0), (1, 1), (2, 0) and
    // nodes 3 to 5 at (0, 2), (1, 1), (2, 2). A node with a control point puts four numbers into
    // coords instead of two, so the position of a later node depends on the flags before it.
    for (size_t i = 0; i < codes.size(); ++i) {
        p.node_flags.push_back(codes[i]);
        p.coords.push_back(lat0 + 0.001 * (double)(i % 3));
        p.coords.push_back(centre_lon + 0.001 * (double)(i / 3 + i % 2));
        if (codes[i] & apt_node_bezier) {
            p.coords.push_back(lat0 + 0.0005);
            p.coords.push_back(centre_lon - 0.002);
        }
    }
    return p;
}

TEST_F(Build, NewPavementsMakePolygonsAndTheirFeatures)
{
    const int E = apt_node_end, C = apt_node_close, B = apt_node_bezier;
    const int line9 = 1 << 9, line29 = 1 << 29, light4 = 1 << 4;
    vec_apt[0].ele_mtr = 300;
    // Two rings with a control point: outer (3 nodes), hole (3 nodes).
    vec_apt[0].new_taxis.push_back(
        new_pavement(rwy_surface_concrete, {line9, B | line9, line9 | E | C, light4, 0, E | C}));
    // A linear feature (transparent): no polygon, its line still painted.
    vec_apt[0].new_taxis.push_back(new_pavement(rwy_surface_transparent, {line29, line29, E}));
    const REN_airport_t a = build(flatten_sea_level);
    // The mode sets the airport's own elevation to 0, while the points of the shape are still
    // expected at 300 m below.
    EXPECT_EQ(a.elevation, 0);
    ASSERT_EQ(a.curved_pavements.size(), 1u);
    const REN_curved_pavement_t& c = a.curved_pavements[0];
    EXPECT_EQ(c.shape.def_index, rwy_surface_concrete);
    EXPECT_EQ(c.shape.param, 45);
    EXPECT_EQ(c.shape.curve, 4);
    ASSERT_EQ(c.shape.chains.size(), 2u);
    // With one control point in the shape, each node is stored as two points: 3 nodes * 2 points *
    // 3 numbers = 18, in the ring without a control point too.
    EXPECT_EQ(c.shape.chains[0].size(), 18u);
    EXPECT_EQ(c.shape.chains[1].size(), 18u);
    // Node 0 twice (no control point); node 1 then its control point; all
    // at the airport's elevation whatever the mode.
    double p0[3], ctrl[3];
    ref.lle_to_local(centre_lat, centre_lon, 300, p0);
    ref.lle_to_local(centre_lat + 0.0005, centre_lon - 0.002, 300, ctrl);
    const std::vector<float>& ring = c.shape.chains[0];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ring[k], (float)p0[k]);
        EXPECT_EQ(ring[3 + k], (float)p0[k]);
        EXPECT_EQ(ring[9 + k], (float)ctrl[k]);
    }
    // The control point widens the box westward.
    EXPECT_EQ(c.min_x, (float)ctrl[0]);
    float min_z = 1e30f;
    for (const std::vector<float>& r : c.shape.chains)
        for (size_t i = 2; i < r.size(); i += 3)
            min_z = std::fmin(min_z, r[i]);
    EXPECT_EQ(c.min_z, min_z);
    // The box runs from the control point at -0.002 to the hole's nodes at +0.002 degrees, about
    // 370 m, so the 150 m is a loose lower limit.
    EXPECT_GT(c.max_x, c.min_x + 150);
    // Lines: the transparent row's (built first), then the concrete one's.
    ASSERT_EQ(a.line_paint.size(), 2u);
    // The paint index counts from bit 9: bit 29 gives 20 and bit 9 gives 0. This line has no
    // control point, so its three nodes take 3 * 3 = 9 numbers and are not doubled.
    EXPECT_EQ(a.line_paint[0].def_index, 20);
    EXPECT_EQ(a.line_paint[0].curve, 0);
    EXPECT_EQ(a.line_paint[0].chains[0].size(), 9u);
    EXPECT_EQ(a.line_paint[1].def_index, 0);
    EXPECT_EQ(a.line_paint[1].curve, 4);
    EXPECT_EQ(a.line_paint[1].param, 1.0f); // the whole outer ring
    ASSERT_EQ(a.light_strings.size(), 1u);
    EXPECT_EQ(a.light_strings[0].def_index, 1);
    EXPECT_EQ(a.light_strings[0].param, 20);
}

TEST_F(Build, CurvedPavementLevels)
{
    const int E = apt_node_end | apt_node_close;
    struct curved_case {
        const char* name;
        std::vector<std::pair<double, int>> pavements; // south latitude, surface
        std::vector<int> levels;                       // in build order
    };
    const int asph = rwy_surface_asphalt, conc = rwy_surface_concrete;
    // Levels are decided by boxes here, not outlines. Each pavement covers 0.002 degrees of
    // latitude. The touching case writes its offset as 0.001 * 2, the same sum new_pavement uses
    // for its last node, so both edges are the same number to the last bit.
    const curved_case cases[] = {
        {"overlapping boxes, two surfaces", {{33.5, asph}, {33.501, conc}}, {0, 1}},
        {"overlapping boxes, one surface", {{33.5, asph}, {33.501, asph}}, {0, 0}},
        {"boxes that touch", {{33.5, asph}, {33.5 + 0.001 * 2, conc}}, {0, 0}},
        {"a transparent one makes none", {{33.5, rwy_surface_transparent}, {33.5, conc}}, {0}},
    };
    for (const curved_case& c : cases) {
        SCOPED_TRACE(c.name);
        vec_apt[0].new_taxis.clear();
        for (const auto& [lat, surface] : c.pavements)
            vec_apt[0].new_taxis.push_back(new_pavement(surface, {0, 0, E}, lat));
        std::vector<int> got;
        // The record stays alive through the loop because the range is a member of the temporary
        // itself. Passing it through a function that returns a reference would lose that.
        for (const REN_curved_pavement_t& p : build().curved_pavements)
            got.push_back(p.level);
        EXPECT_EQ(got, c.levels);
    }
}

// [SECTION] The record

TEST_F(Build, HostileRowsAreLeftOutOrGetNoTiles)
{
    TempDir dir;
    // The log is opened before the build so that its messages land in this file, and closed before
    // the file is read so that they have been written out.
    xer.open(dir.path() + "Log.txt");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    runway(30, 3000, rwy_surface_asphalt, 2, 2);                // 0: kept
    runway(0, 3000, rwy_surface_asphalt, 2, 2);                 // 1: no width
    runway(nan, 3000, rwy_surface_asphalt, 2, 2);               // 2: width NaN
    // The product overflows to infinity, so this covers a position that is infinite, beside the
    // NaN ones further down.
    runway(30, 3000, rwy_surface_asphalt).lat0 = 1e300 * 1e300; // 3: left out
    runway(0.01f, 3000, rwy_surface_asphalt, 5, 5);             // 4: 300000 widths long
    runway(30, 0, rwy_surface_asphalt, 2, 2);                   // 5: its ends coincide
    vec_apt[0].old_taxis.emplace_back();
    vec_apt[0].old_taxis[0].lat = nan; // left out
    vec_apt[0].new_taxis.push_back(new_pavement(rwy_surface_asphalt, {1 << 9, 1 << 9, 1}));
    // Index 2 is the latitude of the second node. One bad node in the middle is enough to drop the
    // pavement along with the line its flags ask for.
    vec_apt[0].new_taxis[0].coords[2] = -nan; // left out with its line
    const REN_airport_t a = build();
    xer.close();
    // Six rows less the one with the infinite latitude leaves five. A bad size keeps its row in
    // the record, without tiles; a bad position removes it.
    ASSERT_EQ(a.runways.size(), 5u);
    EXPECT_TRUE(a.runways[0].tiles.empty());               // 5
    EXPECT_LE(a.runways[1].tiles.size(), 4096u + 2 * 40u); // 4: the fill held to the limit
    EXPECT_GE(a.runways[1].tiles.size(), 4096u);
    EXPECT_TRUE(a.runways[2].tiles.empty()); // 2
    EXPECT_TRUE(a.runways[3].tiles.empty()); // 1
    EXPECT_FALSE(a.runways[4].tiles.empty());
    for (int i : {0, 2, 3})
        EXPECT_EQ(a.runways[i].level, 0); // no tiles: over nothing
    EXPECT_TRUE(a.pavements.empty());
    EXPECT_TRUE(a.curved_pavements.empty());
    EXPECT_TRUE(a.line_paint.empty());
    const std::string log = TempDir::read(dir.path() + "Log.txt");
    EXPECT_NE(log.find("Airport KTST: a runway, taxiway or pavement with a position that is not "
                       "a number is left out."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Airport KTST: a runway without a usable width or length gets no surface."),
              std::string::npos);
}

// The file's width (and an old record's length) decides, not the width
// measured from the corners: a width below 0 would build the runway mirrored.
TEST_F(Build, ARunwayWhoseFileSizeIsNotAboveZeroGetsNoSurfaceLoggedOnce)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    runway(-30, 3000, rwy_surface_asphalt, 2, 2);
    runway(-0.01f, 3000, rwy_surface_asphalt, 2, 2);
    // Records of centre, heading and length (rows 10 and 102).
    for (const float length : {-900.0f, 0.0f}) {
        vec_rwy_struct& r = runway(30, 3000, rwy_surface_asphalt);
        // The tenth argument is 1 here and 0 in runway(); it marks the row as one given by centre,
        // heading and length. Encoding again writes the flags anew, so the surface and markings
        // are repeated.
        r.encode(rwy_surface_asphalt, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0,
                 0);
        // The width is a good 30 m in both passes, so the length by itself must make the row
        // unusable.
        r.set_old(centre_lat, centre_lon, 90, length);
    }
    runway(0.01f, 3000, rwy_surface_asphalt, 2, 2); // kept: the least width above 0
    const REN_airport_t a = build();
    xer.close();
    // Built last to first, the good row comes out at index 0 and the four unusable ones follow.
    ASSERT_EQ(a.runways.size(), 5u);
    EXPECT_FALSE(a.runways[0].tiles.empty());
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(a.runways[i].tiles.empty()) << i;
        EXPECT_FALSE(APT_runway_size_usable(a.runways[i])) << i;
    }
    EXPECT_TRUE(APT_runway_size_usable(a.runways[0]));
    const std::string log = TempDir::read(dir.path() + "Log.txt");
    const std::string line = "Airport KTST: a runway without a usable width or length gets no "
                             "surface.";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    // The second search starts one character past the first hit. Four rows are unusable, yet the
    // message may appear once for the airport.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
}

TEST_F(Build, CodesPastTheTablesBuildNothing)
{
    vec_rwy_struct& r = runway(30, 3000, rwy_surface_asphalt, 3, 3);
    // Setting all the bits of the field gives 15 whatever surface was there before, a code
    // encode() is not asked for elsewhere in these tests.
    r.common_flags |= rwy_surface_mask;                         // surface 15
    r.end_flags[0] |= rwy_markings_mask << rwy_markings_offset; // markings 7
    r.disp_thr[1] = 1e30f;
    vec_old_taxi_struct t;
    t.lat = centre_lat;
    t.lon = centre_lon;
    t.len_mtr = 100;
    t.wid_mtr = 20;
    // The flags are written directly, not through encode(), to give the taxiway a surface code
    // outside the known ones.
    t.flags = 13;
    vec_apt[0].old_taxis.push_back(t);
    vec_apt[0].new_taxis.push_back(new_pavement(42, {0, 0, 3}));
    const REN_airport_t a = build();
    // At 3000 m the runway is long enough to count as large if it were paved, and markings 7 are
    // above the precision ones, but neither may count with these codes.
    EXPECT_EQ(a.large_airport, 0);
    ASSERT_EQ(a.runways.size(), 1u);
    EXPECT_EQ(a.runways[0].surface, 0);
    EXPECT_TRUE(a.runways[0].tiles.empty());
    // An old taxiway with an unknown surface is kept with texture 0, while a new pavement with one
    // makes no shape.
    ASSERT_EQ(a.pavements.size(), 1u);
    EXPECT_EQ(a.pavements[0].texture, 0);
    EXPECT_EQ(a.pavements[0].surface, 0);
    EXPECT_TRUE(a.curved_pavements.empty());
}

TEST_F(Build, ARebuildStartsAfreshAndACopyIsDeep)
{
    runway(45, 3000, rwy_surface_concrete, 4, 4);
    vec_apt[0].old_taxis.emplace_back();
    vec_apt[0].old_taxis[0].lat = centre_lat;
    vec_apt[0].old_taxis[0].lon = centre_lon;
    vec_apt[0].old_taxis[0].len_mtr = 100;
    vec_apt[0].old_taxis[0].wid_mtr = 20;
    vec_apt[0].new_taxis.push_back(new_pavement(rwy_surface_asphalt, {1 << 3, 1 << 9, 3}));
    vec_apt[0].ele_mtr = 120;
    REN_airport_t a;
    REN_build_airport(0, a, flatten_follow, &ref);
    EXPECT_EQ(a.elevation, 120);
    EXPECT_EQ(a.apt_index, 0);
    const std::vector<uint64_t> first = record_fields(a);
    // The same record is filled a second time without being cleared by the caller. If the builder
    // added to the old contents, the fields would differ and the single painted line would be
    // there twice.
    REN_build_airport(0, a, flatten_follow, &ref);
    EXPECT_EQ(record_fields(a), first);
    EXPECT_EQ(a.line_paint.size(), 1u);

    REN_airport_t copy = a;
    copy.runways.clear();
    // This reaches a vector inside a vector inside the copy, so a copy that shared its inner lists
    // with the original would change the fields compared next.
    copy.light_strings[0].chains[0].clear();
    EXPECT_EQ(record_fields(a), first);
}

} // namespace
