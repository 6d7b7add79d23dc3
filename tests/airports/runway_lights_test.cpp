// The lights of a runway: edge stations with their colours, centre-line
// lights, threshold and end rows, REIL, ODALS strobes, touchdown zones and
// the glide-slope units, placed through an airport's lights.

#include "airports/apt_lights.h"

#include "airports/apt_light_place.h"

#include "light_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace
{

// The settings of one runway record.
struct rwy_flags {
    // Arrays of two are indexed by runway end, 0 being the south end at +z. Every field starts at
    // zero, so a test sets just the equipment it is about and the other lights stay out of its
    // way.
    int edge = 0, rcls = 0;
    int gls[2] = {0, 0};
    float slope[2] = {0, 0};
    int app[2] = {0, 0}, markings[2] = {0, 0}, tdzl[2] = {0, 0}, reil[2] = {0, 0};
};

// Fixture with one airport record and one runway centred on the origin. A test calls runway() or
// edge_lit() first and run() after it, because d0() and across() turn positions into runway
// distances with the length and width remembered from the last runway built.
class RunwayLightsTest : public LightTest
{
  protected:
    // The base set-up runs first, since the terrain and the airport list filled here are the
    // fixture's own state. The single airport record is the one apt_index 0 points at, and its
    // code "KTST" is also the start of the antenna's name in the glide-slope test.
    void SetUp() override
    {
        LightTest::SetUp();
        terrain.bands({{-4096, 4096, 0}});
        vec_apt.resize(1);
        std::strcpy(vec_apt[0].icao, "KTST");
        airport.apt_index = 0;
    }
    // One paved runway of width w and length l along z, end 0 south.
    void runway(const rwy_flags& f, float w, float l, float disp0 = 0, float disp1 = 0)
    {
        // The arguments are positional: the zeros are fields no test here uses, and each pair
        // after them is end 0, then end 1.
        rwy.encode(1, 0, 0, f.edge, f.rcls, 0, 0, 0, 0, 0, f.gls[0], f.gls[1], f.slope[0],
                   f.slope[1], f.app[0], f.app[1], f.markings[0], f.markings[1], f.tdzl[0],
                   f.tdzl[1], f.reil[0], f.reil[1]);
        rwy.disp_thr[0] = disp0;
        rwy.disp_thr[1] = disp1;
        std::strcpy(rwy.name[0], "36");
        std::strcpy(rwy.name[1], "18");
        // Assigning a fresh list also drops any runway a test pushed before. The runway keeps a
        // pointer to rwy, so the record is a member that outlives this call rather than a local.
        airport.runways = {straight_runway(&rwy, w, l)};
        len = l;
        wid = w;
    }
    // An edge-lit runway 30 m wide with the ends' markings.
    void edge_lit(int markings0, int markings1, float l, float disp0 = 0, float disp1 = 0)
    {
        // All other flags stay zero, so the two markings values alone decide whether an end has a
        // caution zone.
        rwy_flags f;
        f.edge = 1;
        f.markings[0] = markings0;
        f.markings[1] = markings1;
        runway(f, 30, l, disp0, disp1);
    }
    // Extrudes the whole airport again and returns the lights whose model number passes keep. The
    // order of placement is preserved, and the tests rely on it when they index into the result.
    std::vector<Placed> run(std::function<bool(int)> keep)
    {
        // Without this a second run in the same test would still hold the lights of the first.
        placer.placed.clear();
        REN_extrude_airport_lights(airport, &placer, &terrain.tree, &built.tree, flatten_follow);
        std::vector<Placed> out;
        for (const Placed& p : placer.placed)
            if (keep(index_of(p))) out.push_back(p);
        return out;
    }
    // Distance from end 0 along the runway, and across from its left edge.
    float d0(const Placed& p) const { return len / 2 - p.z; }
    // End 0 looks along -z, so its left edge is at x = -wid / 2. Negative values, and values above
    // wid, are off the pavement: -34 on a 30 m runway is x = -49.
    float across(const Placed& p) const { return p.x + wid / 2; }

    vec_rwy_struct rwy;
    REN_airport_t airport;
    float len = 0, wid = 0;
};

bool is_edge(int m)
{
    // The range covers the whole MIRL family, from MIRL_ww at 2 on, including the inset variants
    // that a large airport places on pavement.
    return m >= 2 && m <= 13;
}

TEST_F(RunwayLightsTest, EdgeStationsEvery200FeetOutsideBothEdges)
{
    rwy_flags f;
    f.edge = 1;
    runway(f, 30, 1000);
    std::vector<Placed> lights = run(is_edge);
    // 1000 / 60.96 is 16.4, so 16 stations fit, the first one spacing from end 0. Each gives a
    // left light and then a right one, so station n has the indices 2n - 2 and 2n - 1.
    ASSERT_EQ(lights.size(), 32u);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(d0(lights[2 * i]), 60.96f * (i + 1), 1e-2);
        // The lights stand 10 ft (3.048 m) outside the pavement edge.
        EXPECT_NEAR(lights[2 * i].x, -15 - 3.048f, 1e-3);
        EXPECT_NEAR(lights[2 * i + 1].x, 15 + 3.048f, 1e-3);
        EXPECT_EQ(index_of(lights[2 * i]), MIRL_ww);
        EXPECT_EQ(lights[2 * i].heading, 0);
    }

    // At a small airport the lights on another runway are left out and those
    // on pavement dropped; at a large one those on pavement are inset.
    airport.runways.push_back(straight_runway(nullptr, 100, 20, 0, 500 - 121.92f));
    // The rectangle spans d0 230 to 250 and x -30 to 30, so it takes in both lights of station 4
    // at 243.84 m and no others. The crossing runway above does the same to station 2 at 121.92 m.
    built.rect(-30, 500 - 250, 30, 500 - 230, 0.5f, 3, 100); // station 4
    lights = run(is_edge);
    // Two stations of two lights each are gone: 32 - 4 = 28.
    EXPECT_EQ(lights.size(), 28u);
    for (const Placed& p : lights)
        EXPECT_TRUE(std::fabs(d0(p) - 121.92f) > 1 && std::fabs(d0(p) - 243.84f) > 1);
    // The same layout now keeps all 32 lights. Index 6 is the left light of station 4, which takes
    // the inset model and rises to the 0.5 given to the rectangle.
    airport.large_airport = 1;
    lights = run(is_edge);
    ASSERT_EQ(lights.size(), 32u);
    EXPECT_EQ(index_of(lights[6]), MIRL_ww_inset);
    EXPECT_EQ(lights[6].y, 0.5f);
}

TEST_F(RunwayLightsTest, EdgeColoursOfCautionZonesAndDisplacedThresholds)
{
    // A stretch of runway, measured from end 0, whose stations must have this model and heading on
    // both edges.
    struct zone {
        float from, to; // d0
        int model;
        float heading;
    };
    // Worked example: with markings 4 at end 0, landings from there have their caution zone in the
    // last 609.6 m, so on 3000 m it starts at 2390.4 and is not turned. End 1's zone mirrors it at
    // 0 to 609.6, turned by 180. In the third case end 1's zone is cut at the middle, 500 m, and
    // its first 300 m lie before the displaced threshold, where red with yellow replaces it.
    const struct {
        const char* name;
        float length, disp0, disp1;
        int markings0, markings1;
        std::vector<zone> zones; // MIRL_ww heading 0 elsewhere
    } cases[] = {
        {"caution zone of end 0's landings", 3000, 0, 0, 4, 0, {{2390.4f, 3000, MIRL_yw, 0}}},
        {"both caution zones",
         3000,
         0,
         0,
         4,
         4,
         {{2390.4f, 3000, MIRL_yw, 0}, {0, 609.6f, MIRL_yw, 180}}},
        {"displaced threshold inside the caution zone",
         1000,
         300,
         0,
         0,
         2,
         {{0, 300, MIRL_ry, 0}, {300, 500, MIRL_yw, 180}}},
        {"displaced threshold", 1000, 300, 0, 0, 0, {{0, 300, MIRL_rw, 0}}},
        {"displaced threshold of end 1", 1000, 0, 200, 0, 0, {{800, 1000, MIRL_rw, 180}}},
        {"short caution zones stop at the middle",
         1000,
         0,
         0,
         2,
         2,
         {{0, 500, MIRL_yw, 180}, {500, 1000, MIRL_yw, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edge_lit(c.markings0, c.markings1, c.length, c.disp0, c.disp1);
        const std::vector<Placed> lights = run(is_edge);
        // This counts the stations strictly between the ends: 3000 m gives ceil(48.2) = 49 and
        // 1000 m gives ceil(15.4) = 16. A length of whole spacings would not count the station on
        // end 1.
        ASSERT_EQ(lights.size(), 2 * (size_t)std::ceil(c.length / 60.96f - 1));
        for (const Placed& p : lights) {
            // In this table just station 10, at 609.6 m, meets a border, in the case with both
            // zones. TheCautionZoneEndsShortOf2000Feet settles which side it belongs to.
            bool on_border = false; // a station on a zone's border may fall either way
            for (const zone& z : c.zones)
                on_border |= std::fabs(d0(p) - z.from) < 0.01f || std::fabs(d0(p) - z.to) < 0.01f;
            if (on_border) continue;
            int model = MIRL_ww;
            float heading = 0;
            // The zones of a case do not overlap, so their order has no effect. The comma makes
            // one statement of both assignments, so the if guards the heading as well as the
            // model.
            for (const zone& z : c.zones)
                if (d0(p) > z.from && d0(p) < z.to) model = z.model, heading = z.heading;
            EXPECT_EQ(index_of(p), model) << d0(p);
            EXPECT_EQ(p.heading, heading) << d0(p);
        }
    }
}

TEST_F(RunwayLightsTest, NoStationStandsAtTheFarEnd)
{
    // Lengths of whole edge spacings: the accumulated fraction reaches 1
    // exactly there, and no station stands on end 1.
    for (int spacings : {2, 4}) {
        SCOPED_TRACE(spacings);
        edge_lit(0, 0, spacings * 60.96f);
        const std::vector<Placed> lights = run(is_edge);
        // Two spacings leave one station and four leave three. Both counts are powers of two, so
        // the steps of 1/2 and 1/4 add up to 1 without rounding, which is the case a loose end
        // test would get wrong.
        ASSERT_EQ(lights.size(), 2u * (size_t)(spacings - 1));
        for (const Placed& p : lights)
            EXPECT_LT(d0(p), len - 1);
    }
}

TEST_F(RunwayLightsTest, TheCautionZoneEndsShortOf2000Feet)
{
    // 1950.72 m is 32 spacings: station 22 stands exactly 2000 ft from end
    // 1 and station 10 exactly 2000 ft from end 0, both outside the zones;
    // the next ones in are inside.
    const struct {
        int markings0, markings1;
        int inside, outside; // stations counted from 1 at end 0
        float heading;
    } cases[] = {{4, 0, 23, 22, 0}, {0, 4, 9, 10, 180}};
    // The stations are at multiples of 60.96 m: 22 at 1341.12, which is 1950.72 - 609.6, and 10 at
    // 609.6. A strict comparison leaves both white.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markings0);
        edge_lit(c.markings0, c.markings1, 32 * 60.96f);
        const std::vector<Placed> lights = run(is_edge);
        ASSERT_EQ(lights.size(), 2u * 31);
        for (int side = 0; side < 2; ++side) {
            // Stations count from 1 but the list from 0 with two lights each, so station 23 is at
            // indices 44 and 45.
            const Placed& in = lights[(size_t)(2 * (c.inside - 1) + side)];
            const Placed& out = lights[(size_t)(2 * (c.outside - 1) + side)];
            EXPECT_NEAR(d0(in), c.inside * 60.96f, 0.01f);
            EXPECT_EQ(index_of(in), MIRL_yw);
            EXPECT_EQ(in.heading, c.heading);
            EXPECT_NEAR(d0(out), c.outside * 60.96f, 0.01f);
            EXPECT_EQ(index_of(out), MIRL_ww);
            EXPECT_EQ(out.heading, 0);
        }
    }
}

TEST_F(RunwayLightsTest, CentreLineColours)
{
    rwy_flags f;
    f.rcls = 1;
    runway(f, 30, 3000, 0, 0);
    auto is_rcls = [](int m) { return m >= RCLS_ww && m <= RCLS_rr; };
    std::vector<Placed> lights = run(is_rcls);
    // A light stands every 50 ft (15.24 m) and 3000 / 15.24 is 196.9, so 196 fit. There is one per
    // station, not a pair as along the edges.
    ASSERT_EQ(lights.size(), 196u);
    // Light k is 15.24 * (k + 1) m from end 0. Up to 1000 ft from an end all are red in one
    // direction; from there to 3000 ft the odd k are red and the even ones white; the middle is
    // white both ways. So 20 and 21 differ near end 0, as do 150 and 151 near end 1, where the
    // heading is 0 instead of 180.
    const struct {
        int k, model;
        float heading;
    } cases[] = {
        {0, RCLS_rw, 180},  {18, RCLS_rw, 180}, {20, RCLS_ww, 0},
        {21, RCLS_rw, 180}, {100, RCLS_ww, 0},  {150, RCLS_ww, 0},
        {151, RCLS_rw, 0},  {180, RCLS_rw, 0},  {195, RCLS_rw, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(index_of(lights[c.k]), c.model);
        EXPECT_EQ(lights[c.k].heading, c.heading);
        EXPECT_NEAR(d0(lights[c.k]), 15.24f * (c.k + 1), 0.02);
        EXPECT_NEAR(lights[c.k].x, 0.5f, 1e-3);
    }
    // Short: the middle lies within 1000 ft of both ends; a displaced
    // threshold turns its stretch red.
    runway(f, 30, 500, 100, 0);
    lights = run(is_rcls);
    ASSERT_EQ(lights.size(), 32u);
    // k = 24 is 381 m from end 0, beyond 304.8 m, so it alternates there and is white as an even
    // light, while it is 119 m from end 1 and red the other way: RCLS_rw. k = 25 is odd and so red
    // both ways. k = 2 is even and far from end 1, and is red both ways because it lies before the
    // displaced threshold at 100 m.
    const struct {
        int k, model;
        float heading;
    } short_cases[] = {{2, RCLS_rr, 0}, {15, RCLS_rr, 0}, {24, RCLS_rw, 0}, {25, RCLS_rr, 0}};
    for (const auto& c : short_cases) {
        EXPECT_EQ(index_of(lights[c.k]), c.model) << c.k;
        EXPECT_EQ(lights[c.k].heading, c.heading) << c.k;
    }
}

TEST_F(RunwayLightsTest, ThresholdAndEndRows)
{
    // The row has N = 14 gaps for a width of 45 m, as 45 / 3.048 is 14.8, so 0 and 14 are on the
    // edges while negative i and those above 14 stand outside the pavement. A displaced threshold
    // keeps its green lights off the pavement, and the red row goes to the runway's end.
    const struct {
        const char* name;
        int markings, app, large;
        float disp;
        std::vector<int> thr; // i of the threshold row
        int thr_model;
        std::vector<int> end; // i of the end row
    } cases[] = {
        {"visual", 1, 0, 0, 0, {-1, 0, 1, 13, 14, 15}, thr_gr, {}},
        {"precision", 3, 0, 1, 0, {-1, 0, 1, 2, 12, 13, 14, 15}, thr_gr_hi, {}},
        {"no markings", 0, 0, 0, 0, {}, thr_gr, {}},
        {"approach lights",
         0,
         7,
         0,
         0,
         {-4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         thr_gr,
         {}},
        {"displaced",
         2,
         0,
         0,
         300,
         {-4, -3, -2, -1, 15, 16, 17, 18},
         thr_g,
         {0, 1, 2, 3, 11, 12, 13, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rwy_flags f;
        f.markings[0] = c.markings;
        f.app[0] = c.app;
        airport.large_airport = c.large;
        runway(f, 45, 2000, c.disp, 0);
        // The runway is centred on z = 0 and the displacement of 300 m stays in end 0's half of
        // 1000 m, so the sign of z is enough to tell the ends apart.
        auto at_end0 = [&](const Placed& p) { return p.z > 0; };
        // Pass 0 checks the threshold row and pass 1 the red end row. An empty list requires that
        // end to have no light of that model.
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<int>& want = pass ? c.end : c.thr;
            const int model = pass ? thr_rr : c.thr_model;
            std::vector<Placed> lights = run([&](int m) { return m == model; });
            std::vector<Placed> mine;
            for (const Placed& p : lights)
                if (at_end0(p)) mine.push_back(p);
            ASSERT_EQ(mine.size(), want.size()) << pass;
            for (size_t k = 0; k < want.size(); ++k) {
                EXPECT_NEAR(across(mine[k]), want[k] * 45.0f / 14, 1e-3);
                // Both rows stand 1 m on the approach side of their line: the displaced threshold
                // row at d0 = 299, the end row at -1, just off the pavement.
                EXPECT_NEAR(d0(mine[k]), pass ? -1 : c.disp - 1, 1e-3);
                EXPECT_EQ(mine[k].heading, 0);
            }
        }
    }
    // End 1 has its own frame: its row from its left edge, turned.
    rwy_flags f;
    f.markings[1] = 1;
    airport.large_airport = 0;
    runway(f, 45, 2000);
    std::vector<Placed> lights = run([](int m) { return m == thr_gr; });
    ASSERT_EQ(lights.size(), 6u);
    // End 1's left edge is on the +x side, so i = -1, the first light of its row, is one gap
    // beyond +22.5.
    EXPECT_NEAR(lights[0].x, 22.5f + 45.0f / 14, 1e-3);
    EXPECT_NEAR(lights[0].z, -1001, 1e-3);
    EXPECT_EQ(lights[0].heading, 180);
}

TEST_F(RunwayLightsTest, ReilStrobesAndTouchdownZones)
{
    rwy_flags f;
    f.reil[0] = 1;
    f.reil[1] = 2;
    f.app[1] = 12; // ODALS
    runway(f, 30, 3000, 100, 0);
    std::vector<Placed> lights =
        run([](int m) { return m >= REIL_strobe_uni && m <= ODAL_rabbit; });
    std::vector<Placed> strobes;
    // ODALS places other ODAL_rabbit lights too; just those with tag 605 are kept, the pair
    // expected beside the threshold at the same spots as end 1's REIL.
    for (const Placed& p : lights)
        if (index_of(p) != ODAL_rabbit || p.tag == 605) strobes.push_back(p);
    ASSERT_EQ(strobes.size(), 6u);
    // Each pair is 40 ft (12.192 m) outside the edges and 1 m before the threshold. End 0's is
    // displaced by 100 m, so its strobes are at d0 = 99, z = 1500 - 99. End 1 lists +x first
    // because that is its left.
    const struct {
        int model;
        float x, z, heading;
    } want[] = {
        {REIL_strobe_omni, -15 - 12.192f, 1500 - 99, 0},
        {REIL_strobe_omni, 15 + 12.192f, 1500 - 99, 0},
        {REIL_strobe_uni, 15 + 12.192f, -1501, 180},
        {REIL_strobe_uni, -15 - 12.192f, -1501, 180},
        {ODAL_rabbit, 15 + 12.192f, -1501, 180},
        {ODAL_rabbit, -15 - 12.192f, -1501, 180},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index_of(strobes[i]), want[i].model);
        EXPECT_NEAR(strobes[i].x, want[i].x, 1e-3);
        EXPECT_NEAR(strobes[i].z, want[i].z, 1e-2);
        EXPECT_EQ(strobes[i].heading, want[i].heading);
    }

    // Touchdown zones: 30 rows from 100 ft past the threshold, offsets by
    // approach kind.
    for (int app : {0, 3, 4, 5}) {
        SCOPED_TRACE(app);
        rwy_flags t;
        t.tdzl[0] = 1;
        t.app[0] = app;
        runway(t, 30, 3000, 100, 0);
        lights = run([](int m) { return m == TDZL; });
        ASSERT_EQ(lights.size(), 180u);
        // Kinds 3 and 4 use the wider CALVERT offsets; 0 and 5 on either side of them must not.
        const bool calvert = app == 3 || app == 4;
        // The lights come one offset at a time, 30 rows each, so index 30 starts the second line
        // from the left and 179 ends the last one on the right. Six lines of 30 make the 180.
        EXPECT_NEAR(lights[0].x, calvert ? -14.024f : -13.2468f, 1e-3);
        EXPECT_NEAR(lights[30].x, calvert ? -12.5f : -12.4968f, 1e-3);
        EXPECT_NEAR(lights[179].x, calvert ? 14.024f : 13.2468f, 1e-3);
        EXPECT_NEAR(d0(lights[0]), 100 + 30.48f, 1e-2);
        EXPECT_NEAR(d0(lights[29]), 100 + 914.4f, 1e-2);
    }
}

TEST_F(RunwayLightsTest, GlideSlopeUnitsAtTheAimPointOrAbreastOfTheAntenna)
{
    // PAPI units are tagged with the slope -0.5, -0.2, +0.2 and +0.5 degrees from the outermost
    // inward. VASI has just the two outer angles, the lower one on the near bar and the higher on
    // the far bar. The steep kind centres its angles on 20 although the record's slope is 3.
    const struct {
        const char* name;
        int kind;
        std::vector<std::vector<float>> units; // across from the left edge, d0 past the aim, tag
    } cases[] = {
        {"VASI", 1, {{-20, -75, 2.5f}, {-18, -75, 2.5f}, {-20, 75, 3.5f}, {-18, 75, 3.5f}}},
        {"PAPI", 2, {{-34, 0, 2.5f}, {-26, 0, 2.8f}, {-18, 0, 3.2f}, {-10, 0, 3.5f}}},
        {"steep", 5, {{-34, 0, 19.5f}, {-26, 0, 19.8f}, {-18, 0, 20.2f}, {-10, 0, 20.5f}}},
        {"other kinds", 3, {}},
    };
    // A glide slope of this runway's end 0, 300 m past it and 100 m aside.
    vec_nav.resize(8);
    vec_nav[7].type = 6;
    vec_nav[7].shown = 1;
    vec_nav[7].name = "KTST 36 GS";
    const double R = 6378145.0;
    // Turns local metres back into degrees on a sphere of radius R about the origin. End 0 is at z
    // = 1000, so 300 m along is z = 700, which lies south and gives a negative latitude; x = -100
    // gives the longitude.
    vec_nav[7].lat = (float)(std::asin(-(1000.0 - 300) / R) / M_PI * 180);
    vec_nav[7].lon = (float)(std::asin(-100 / R) / M_PI * 180);
    // Pass 0 has a shown antenna but no approach lights, pass 1 has both, and pass 2 has the
    // lights but a hidden antenna. Only pass 1 may move the units.
    for (int antenna = 0; antenna < 3; ++antenna) {
        vec_nav[7].shown = antenna == 2 ? 0 : 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " antenna " + std::to_string(antenna));
            rwy_flags f;
            f.gls[0] = c.kind;
            f.slope[0] = 3;
            f.app[1] = antenna ? 7 : 0; // antennas are looked for only with approach lights
            runway(f, 30, 2000, 50, 0);
            const std::vector<Placed> units = run([](int m) { return m == PAPI; });
            ASSERT_EQ(units.size(), c.units.size());
            // Without a usable antenna the aim point is 200 m past the threshold, here 50 + 200 =
            // 250. The antenna's 300 is measured from the runway's end, so the displacement is not
            // added to it.
            const float aim = antenna == 1 ? 300 : 250;
            for (size_t i = 0; i < units.size(); ++i) {
                EXPECT_NEAR(across(units[i]), c.units[i][0], 1e-2);
                EXPECT_NEAR(d0(units[i]), aim + c.units[i][1], 0.05);
                EXPECT_NEAR(units[i].tag, c.units[i][2], 0.005); // 3 degrees as stored
            }
        }
    }
}

} // namespace
