/*
 * Tests the aircraft record and its flight state: which engines, props, wings and bodies exist,
 * the defaults filled in, the points computed on foils and doors, and what clearing keeps. The
 * existence queries join two records, the design in veh[0] and the failure states in flt[0],
 * reached through flt_ptr, so tests set both sides before asking. The aircraft is not rebuilt
 * between the rows of a table, so the loops set the fields a query depends on again for each row.
 */
#include "aircraft/veh_record.h"

#include "veh_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using VehRecord = VehTest;

// [SECTION] Which parts exist

struct engn_case {
    const char* name;
    int engn_count;
    int type;   // of engine 2
    int status; // of engine 2
    int search;
    int expect;
};

TEST_F(VehRecord, EngineSearchTypes)
{
    // Engine 2 is the third, so a count of 3 includes it and 2 does not. The failure state comes
    // before the search type: the last row passes the unknown type 9 and gets a plain 0, because
    // the engine is gone.
    const engn_case cases[] = {
        {"no engines", 0, 0, 0, veh_engn_any, 0},
        {"within the count", 3, 0, 0, veh_engn_any, 1},
        {"at the count", 2, 0, 0, veh_engn_any, 0},
        {"gone within the count", 3, 0, fail_stat_gone, veh_engn_any, 0},
        {"status 5 is not gone", 3, 0, 5, veh_engn_any, 1},
        {"type 8 drives a prop", 3, 8, 0, veh_engn_prop, 1},
        {"type 3 drives a prop", 3, 3, 0, veh_engn_prop, 1},
        {"type 4 drives none", 3, 4, 0, veh_engn_prop, 0},
        {"type 1 reciprocating", 3, 1, 0, veh_engn_recip, 1},
        {"type 2 not reciprocating", 3, 2, 0, veh_engn_recip, 0},
        {"type 5 a jet", 3, 5, 0, veh_engn_jet, 1},
        {"type 6 not a jet", 3, 6, 0, veh_engn_jet, 0},
        {"type 7 a rocket", 3, 7, 0, veh_engn_rocket, 1},
        {"type 5 not a rocket", 3, 5, 0, veh_engn_rocket, 0},
        {"rocket beyond the count", 2, 7, 0, veh_engn_rocket, 0},
        {"unknown search type when gone", 3, 0, fail_stat_gone, 9, 0},
    };
    for (const engn_case& c : cases) {
        v().engn_count = c.engn_count;
        v().engn[2].type = c.type;
        f().fail_stat[2] = c.status;
        EXPECT_EQ(v().has_this_engn(2, c.search), c.expect) << c.name;
    }
}

struct thru_case {
    const char* name;
    int engn_count, prop_count;
    int type, prop_type; // of engine record 3
    int status;
    int hide_flag;
    float hide_deg;
    int search;
    int expect;
};

TEST_F(VehRecord, PropSearchTypes)
{
    // Index 3 needs a count of 4. For veh_thru_driven the engine type decides within the engine
    // count, so type 2 gives 1 and type 4 gives 0; past that count the prop type decides, so even
    // type 4 gives 1. With the flag set, a prop is hidden from 90 upward. Gone or hidden props
    // answer 0 before the search type is looked at.
    const thru_case cases[] = {
        {"counted prop", 4, 4, 1, 0, 0, 0, 0, veh_thru_prop, 1},
        {"prop at the count", 4, 3, 1, 0, 0, 0, 0, veh_thru_prop, 0},
        {"prop of an engine that drives it", 4, 4, 2, 0, 0, 0, 0, veh_thru_driven, 1},
        {"prop of a jet", 4, 4, 4, 0, 0, 0, 0, veh_thru_driven, 0},
        {"prop beyond the engines", 2, 4, 4, 1, 0, 0, 0, veh_thru_driven, 1},
        {"no prop beyond the engines", 2, 4, 1, prop_type_none, 0, 0, 0, veh_thru_driven, 0},
        {"beyond both counts", 2, 3, 1, 1, 0, 0, 0, veh_thru_driven, 0},
        {"engine gone", 4, 4, 1, 0, fail_stat_gone, 0, 0, veh_thru_prop, 0},
        {"hidden at 90", 4, 4, 1, 0, 0, 1, 90.0f, veh_thru_prop, 0},
        {"shown at 89.9", 4, 4, 1, 0, 0, 1, 89.9f, veh_thru_prop, 1},
        {"90 without the hide flag", 4, 4, 1, 0, 0, 0, 90.0f, veh_thru_prop, 1},
        {"unknown search type when hidden", 4, 4, 1, 0, 0, 1, 95.0f, 2, 0},
        {"unknown search type when gone", 4, 4, 1, 0, fail_stat_gone, 0, 0, 2, 0},
    };
    for (const thru_case& c : cases) {
        v().engn_count = c.engn_count;
        v().prop_count = c.prop_count;
        v().engn[3].type = c.type;
        v().engn[3].prop_type = c.prop_type;
        f().fail_stat[3] = c.status;
        v().prop_hide_flag = c.hide_flag;
        f().engn[3].prop_hide_deg = c.hide_deg;
        EXPECT_EQ(v().has_this_thru(3, c.search), c.expect) << c.name;
    }
}

TEST_F(VehRecord, PartsWingsAndBodies)
{
    // With the flags set throughout, a 0 in the table comes from a count, an engine type or a
    // failure state.
    for (int i = 0; i < veh_part_max; i++)
        v().part[i].exists = 1;
    v().engn_count = 2;
    v().prop_count = 2;
    v().engn[1].type = 4; // a jet: its prop is not turned
    f().fail_stat[fail_stat_wing + 30] = fail_stat_gone;
    f().fail_stat[fail_stat_wing + 12] = fail_stat_gone;
    f().fail_stat[fail_stat_foil + 52] = fail_stat_gone;
    // Part 78 follows engine 1 and so becomes 0, while 77 follows engine 0 and stays 1.
    f().fail_stat[1] = fail_stat_gone; // engine 1 gone: so is its prop body
    struct {
        int part;
        int expect;
    } cases[] = {
        {0, 1},  {1, 0},  {2, 0},  // props by their engines
        {8, 1},  {12, 0}, {29, 1}, // wings by their status
        {30, 0}, {40, 0},          // 30 and 40 share an entry
        {41, 1}, {52, 0}, {55, 1}, {56, 1}, {77, 1}, {78, 0}, {85, 1}, {94, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v().has_this_part(c.part), c.expect) << c.part;
    EXPECT_EQ(v().has_this_wing(30), 0);
    EXPECT_EQ(v().has_this_wing(60), 1); // beyond the wings: the part's flag
    EXPECT_EQ(v().has_this_body(78), 0);
    v().part[56].exists = 0;
    EXPECT_EQ(v().has_this_body(56), 0);
}

TEST_F(VehRecord, FadecQueries)
{
    // No row has both queries answer yes. The fadec flag moves a prop engine to the helicopter
    // side, a jet stays on the plane side even with both flags set, and an engine past the count
    // gets neither.
    struct {
        const char* name;
        int type, fadec_flag, helo_prop, engn_count;
        bool helo;
        int plane;
    } cases[] = {
        {"prop, no flags", 1, 0, 0, 2, false, 1}, {"prop, fadec flag", 1, 1, 0, 2, true, 0},
        {"rotor engine", 3, 0, 1, 2, true, 0},    {"jet with fadec flag", 4, 1, 1, 2, false, 1},
        {"no engine", 1, 1, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        v().engn[1].type = c.type;
        v().fadec_flag = c.fadec_flag;
        v().helo_prop = c.helo_prop;
        v().engn_count = c.engn_count;
        EXPECT_EQ(v().eng_has_helo_fadec(1), c.helo) << c.name;
        EXPECT_EQ(v().eng_has_plane_fadec(1), c.plane) << c.name;
    }
    v().engn_count = 2;
    v().engn[1].type = 1;
    f().fail_stat[1] = fail_stat_gone;
    EXPECT_EQ(v().eng_has_plane_fadec(1), 0);
}

using VehRecordDeath = VehTest;

// EXPECT_EXIT runs its statement in a child process and matches the text against the child's
// standard error, so the test itself lives on after the fatal alert.
TEST_F(VehRecordDeath, BadSearchTypesAreFatal)
{
    // In this style the child starts the test program anew and runs this test from the beginning,
    // SetUp included.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ogl_inited = 0; // the alert goes to standard error
    EXPECT_EXIT(v().has_this_part(95), testing::ExitedWithCode(1),
                "Bad has_this_part search type!");
    // Engine 0 is not gone, so the search type does get looked at, unlike in the last row of
    // EngineSearchTypes.
    EXPECT_EXIT(v().has_this_engn(0, 5), testing::ExitedWithCode(1),
                "Bad has_this_engn search type!");
    EXPECT_EXIT(v().has_this_thru(0, 4), testing::ExitedWithCode(1),
                "Bad has_this_thru search type!");
}

// [SECTION] Defaults

TEST_F(VehRecord, FuelConsumptionDefaults)
{
    struct {
        int set_type;
        float prop, prop_min, jet, jet_min, rocket;
    } rows[] = {
        {0, 0.44f, 0.25f, 0, 0, 0}, {1, 0.4f, 0.25f, 0, 0, 0}, {2, 0.7f, 0.25f, 0, 0, 0},
        {8, 0.6f, 0.25f, 0, 0, 0},  {4, 0, 0, 0.85f, 0.1f, 0}, {5, 0, 0, 0.55f, 0.1f, 0},
        {6, 0, 0, 0, 0, 9.97f},     {7, 0, 0, 0, 0, 13.5f},    {3, 0, 0, 0, 0, 0},
        {9, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        // Clearing keeps the values of the row before out of this one, so that the groups a type
        // does not fill are seen at zero.
        v().clear_veh();
        v().set_base_sfc(r.set_type);
        EXPECT_EQ(v().sfc_prop_a, r.prop) << r.set_type;
        EXPECT_EQ(v().sfc_prop_b, r.prop) << r.set_type;
        EXPECT_EQ(v().sfc_prop_c, r.prop) << r.set_type;
        EXPECT_EQ(v().sfc_prop_d, r.prop) << r.set_type;
        EXPECT_EQ(v().sfc_prop_min, r.prop_min) << r.set_type;
        EXPECT_EQ(v().sfc_jet_a, r.jet) << r.set_type;
        EXPECT_EQ(v().sfc_jet_d, r.jet) << r.set_type;
        EXPECT_EQ(v().sfc_jet_min, r.jet_min) << r.set_type;
        EXPECT_EQ(v().sfc_rocket, r.rocket) << r.set_type;
        // Each engine type after the defaults of each type.
        for (int t = 0; t <= 8; t++) {
            v().engn[0].type = t;
            // Tells whether the defaults just set cover the group that engine type t reads. After
            // set type 4 the jet value is 0.85, so engine type 5 has what it needs and zero_sfc
            // gives 0, while engine type 1 finds prop values of 0 and gives 1. Type 3 needs no
            // fuel consumption and counts as covered.
            const bool own_group = (t <= 2 || t == 8)   ? r.prop > 0
                                   : (t == 4 || t == 5) ? r.jet > 0
                                   : (t == 6 || t == 7) ? r.rocket > 0
                                                        : true;
            EXPECT_EQ(v().zero_sfc(0), own_group ? 0 : 1) << r.set_type << " engine type " << t;
        }
    }
    // Set values over the prop block: one zero is enough.
    v().clear_veh();
    v().set_base_sfc(0);
    v().engn[0].type = 0;
    v().sfc_prop_c = 0.0f;
    EXPECT_EQ(v().zero_sfc(0), 1);
    v().set_base_sfc(3); // a rotor's engine needs none: its defaults are zero
    // This held 0.44 from the call with type 0, so type 3 must write zeros, not just leave the
    // fields alone.
    EXPECT_EQ(v().sfc_prop_a, 0.0f);
    EXPECT_EQ(v().sfc_prop_min, 0.0f);
}

TEST_F(VehRecord, AutopilotDefaultsFromWeight)
{
    // The weight is in kilograms and the factors work on pounds. Taking kgstolbs as about 2.2,
    // 100000 kg is 220000 lb: the first factor is 1 - 0.264 = 0.736, so big is about 22.1, and g
    // is 1 + 3.96 = 4.96. At 300000 kg the first factor would fall to about 0.21 and is held at
    // 0.4, giving 30 * 0.4 = 12, while g would reach about 12.9 and is held at 10.
    struct {
        float weight;
        float big, g;
    } rows[] = {
        {0.0f, 30.0f, 1.0f},
        {100000.0f, 30.0f * (1.0f - 0.0000012f * 100000.0f * kgstolbs),
         1.0f + 0.000018f * 100000.0f * kgstolbs},
        {300000.0f, 12.0f, 10.0f}, // f below 0.4, g capped
    };
    for (const auto& r : rows) {
        v().weight_max = r.weight;
        v().ap_9 = 7.0f;
        v().set_cus_auto();
        EXPECT_FLOAT_EQ(v().ap_5, r.big) << r.weight;
        EXPECT_FLOAT_EQ(v().ap_12, r.big) << r.weight;
        EXPECT_FLOAT_EQ(v().ap_4, 0.2f * r.g) << r.weight;
        EXPECT_FLOAT_EQ(v().ap_11, 0.1f * r.g) << r.weight;
        EXPECT_EQ(v().ap_9, 7.0f);
        EXPECT_FLOAT_EQ(v().ap_0, 0.1f);
        EXPECT_FLOAT_EQ(v().ap_8, 8.0f);
        EXPECT_FLOAT_EQ(v().ap_14, 0.2f);
    }
    v().set_cus_fadec();
    EXPECT_FLOAT_EQ(v().fadec_a, 0.004f);
    EXPECT_FLOAT_EQ(v().fadec_c, 0.01f);
}

TEST_F(VehRecord, TextureDefaultsOfParts)
{
    // Pixels: s over 1024, t over 1024 or (st_page 1) over 256.
    struct {
        // A low value may exceed its high one: part 3 with alt 1 runs from 16 down to 0 in s.
        int part, alt, page;
        float s_lo, s_hi, t_lo, t_hi;     // first face
        float s_lo2, s_hi2, t_lo2, t_hi2; // second face
    } rows[] = {
        {3, 0, 0, 0, 16, 262, 390, 0, 16, 262, 390},
        {3, 1, 0, 16, 0, 262, 389, 16, 0, 262, 389},
        {9, 0, 0, 774, 1024, 0, 393, 774, 1024, 0, 393},
        {13, 0, 0, 522, 646, 305, 520, 522, 646, 305, 520},
        {14, 1, 0, 648, 772, 262, 393, 648, 772, 262, 393},
        {19, 0, 0, 18, 268, 261, 520, 270, 520, 261, 520},
        {22, 0, 1, 255, 384, 129, 256, 255, 384, 129, 256},
        {39, 0, 1, 895, 1024, 129, 256, 895, 1024, 129, 256},
        {47, 0, 0, 774, 1024, 458, 520, 774, 1024, 458, 520},
        {56, 0, 0, 0, 772, 774, 1024, 0, 772, 522, 772},
        {58, 0, 1, 127, 256, 0, 127, 127, 256, 0, 127},
        {58, 1, 0, 522, 772, 395, 520, 522, 772, 395, 520},
        {59, 1, 1, 255, 384, 0, 127, 255, 384, 0, 127},
        {80, 0, 0, 774, 1024, 900, 1024, 774, 1024, 774, 898},
        {94, 0, 0, 648, 772, 261, 303, 648, 772, 261, 303},
    };
    for (const auto& r : rows) {
        v().set_base_st(r.alt);
        const veh_part_class& p = v().part[r.part];
        // The page changes the scale of t but not of s. Part 22 on page 1 expects s from 255 /
        // 1024 and t from 129 / 256, about 0.504. Part 58 changes page with alt: page 1 for 0,
        // page 0 for 1.
        const float d = r.page ? 256.0f : 1024.0f;
        EXPECT_EQ(p.st_page, r.page) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_s_lo[0], r.s_lo / 1024) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_s_hi[0], r.s_hi / 1024) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_t_lo[0], r.t_lo / d) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_t_hi[0], r.t_hi / d) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_s_lo[1], r.s_lo2 / 1024) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_s_hi[1], r.s_hi2 / 1024) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_t_lo[1], r.t_lo2 / d) << r.part << " alt " << r.alt;
        EXPECT_FLOAT_EQ(p.tex_t_hi[1], r.t_hi2 / d) << r.part << " alt " << r.alt;
    }
}

TEST_F(VehRecord, TextureDefaultsOfTheOtherRecords)
{
    // Set before the defaults are filled in, to see that they pass over weapon 24.
    v().wpn[24].st.s_hi[0] = 0.75f;
    for (int alt : {0, 1}) {
        v().set_base_st(alt);
        const veh_st_rect& m = v().st_misc;
        const float s0 = alt ? 0 : 522, s1 = alt ? 10 : 564, t0 = alt ? 0 : 261,
                    t1 = alt ? 10 : 303;
        const float s2 = alt ? 0 : 566, s3 = alt ? 10 : 646, t2 = alt ? 40 : 261,
                    t3 = alt ? 80 : 303;
        EXPECT_FLOAT_EQ(m.s_lo[0] * 1024, s0);
        EXPECT_FLOAT_EQ(m.s_hi[0] * 1024, s1);
        EXPECT_FLOAT_EQ(m.t_lo[0] * 1024, t0);
        EXPECT_FLOAT_EQ(m.t_hi[0] * 1024, t1);
        EXPECT_FLOAT_EQ(m.s_lo[1] * 1024, s2);
        EXPECT_FLOAT_EQ(m.s_hi[1] * 1024, s3);
        EXPECT_FLOAT_EQ(m.t_lo[1] * 1024, t2);
        EXPECT_FLOAT_EQ(m.t_hi[1] * 1024, t3);
    }
    EXPECT_FLOAT_EQ(v().st_gear_s_hi[9] * 1024, 16);
    EXPECT_FLOAT_EQ(v().st_gear_t_lo[9] * 1024, 132);
    EXPECT_FLOAT_EQ(v().st_gear_t_hi[0] * 1024, 259);
    EXPECT_FLOAT_EQ(v().door[19].st.t_lo[1] * 1024, 393);
    EXPECT_FLOAT_EQ(v().door[19].st.t_hi[1] * 1024, 520);
    EXPECT_FLOAT_EQ(v().door2[3].st.t_hi[0] * 1024, 129);
    EXPECT_FLOAT_EQ(v().door2[3].st.s_hi[1] * 1024, 16);
    EXPECT_FLOAT_EQ(v().wpn[23].st.s_hi[1], 0.5078125f);
    EXPECT_FLOAT_EQ(v().wpn[23].st.t_lo[0], 0.5f);
    EXPECT_FLOAT_EQ(v().wpn[23].st.t_hi[1], 0.5f);
    EXPECT_FLOAT_EQ(v().wpn[24].st.s_hi[0], 0.75f); // the last weapon keeps its own
    EXPECT_FLOAT_EQ(v().wpn[24].st.t_hi[0], 0.0f);
}

// [SECTION] Geometry

TEST_F(VehRecord, PointsOnAPropFoil)
{
    veh_wing_class& w = v().wing[2];
    w.piece_len = 2.0f;
    // Station n is turned by 10 * n degrees and sits at (100 + n, 200 + n, 300 + n), so a result
    // shows which station was used.
    for (int n = 0; n < 10; n++) {
        v().engn[2].piece_angle[n] = 10.0f * n;
        w.sta_x[n] = 100.0f + n;
        w.sta_y[n] = 200.0f + n;
        w.sta_z[n] = 300.0f + n;
    }
    // n is the station chosen and r the distance left over, in pieces. The station is held to 0 to
    // 9 but r is not: 12.5 gives station 9 and r = 3.5, a length of 7 turned by 90 degrees, so x
    // is 109 and z is 309 + 7 = 316. For -0.5 the station is 0 and x is 100 - 1 = 99.
    struct {
        float pos;
        int n;
        float r;
    } rows[] = {{12.5f, 9, 3.5f}, {-0.5f, 0, -0.5f}, {3.25f, 3, 0.25f}, {9.0f, 9, 0.0f}};
    for (const auto& c : rows) {
        const float a = 10.0f * c.n * degtorad;
        EXPECT_FLOAT_EQ(v().get_foil_loc(2, c.pos, 'X'), c.r * 2.0f * cosf(a) + 100 + c.n) << c.pos;
        EXPECT_FLOAT_EQ(v().get_foil_loc(2, c.pos, 'Y'), 200.0f + c.n) << c.pos;
        EXPECT_FLOAT_EQ(v().get_foil_loc(2, c.pos, 'z'), c.r * 2.0f * sinf(a) + 300 + c.n) << c.pos;
    }
    // Not a number and huge positions stay on the foil.
    EXPECT_FLOAT_EQ(v().get_foil_loc(2, NAN, 'Y'), 200.0f);
    // y is the station's own value with no share of r, so it tells the station: NaN ends at 0 and
    // 1e30 at 9.
    EXPECT_FLOAT_EQ(v().get_foil_loc(2, 1e30f, 'Y'), 209.0f);
}

TEST_F(VehRecord, PointsOnAWing)
{
    const int w = 12;
    veh_wing_class& wg = v().wing[w];
    wg.piece_len = 0.5f;
    wg.semilen = 4.0f;
    wg.tip_scale = 0.25f;
    wg.side = -1.0f;
    wg.chord_root = 3.0f;
    wg.chord_tip = 1.0f;
    v().part[w] = {1, 10.0f, 20.0f, 30.0f, 0, 0, {}, {}, {}, {}, 0, 0, {}};
    f().wing[w] = {0.5f, 0.8f, 0.6f, 2.0f}; // dir_y, dir_x, dir_z, span_f
    for (int m = 0; m < 11; m++)
        v().foil_station_z[w][m] = 0.01f * m;
    // m is the station, rounded from pos and held to 0 to 10: 2.5 gives 3, 2.49 gives 2, -3 gives
    // 0 and 14 gives 10. The distance along the span is not held.
    struct {
        float pos;
        int tip;
        int m;
    } rows[] = {{2.0f, 0, 2},  {2.5f, 0, 3},   {2.49f, 0, 2}, {-0.4f, 0, 0},
                {-3.0f, 0, 0}, {14.0f, 0, 10}, {6.0f, 1, 6}};
    for (const auto& c : rows) {
        wg.tip_mode = c.tip;
        // This is pos times piece_len, less semilen * tip_scale = 4 * 0.25 = 1 in tip mode. For
        // pos 2.5, s is 1.25, so x = 10 - 1.25 * 2 * 0.8 = 8, y = 20 + 1.25 * 2 * 0.5 = 21.25 and
        // z = 30 + 0.03 * 2 + 1.25 * 0.6 = 30.81. The side of -1 turns x alone.
        const float s = c.pos * 0.5f - (c.tip ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(v().get_foil_loc(w, c.pos, 'X'), s * 2.0f * 0.8f * -1.0f + 10.0f) << c.pos;
        EXPECT_FLOAT_EQ(v().get_foil_loc(w, c.pos, 'Y'), s * 2.0f * 0.5f + 20.0f) << c.pos;
        EXPECT_FLOAT_EQ(v().get_foil_loc(w, c.pos, 'Z'), 0.01f * c.m * 2.0f + s * 0.6f + 30.0f)
            << c.pos;
    }
}

TEST_F(VehRecord, DoorGeometry)
{
    veh_door_class& d = v().door[0];
    float p[3] = {1.0f, 2.0f, 3.0f};
    // An old value, to show that a door with its four corners in one point sets the area to 0 and
    // does not leave it.
    d.area = 5.0f;
    d.set_door_geo(p, p, p, p);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(d.grid[i][j][k], p[k]);
    EXPECT_EQ(d.area, 0.0f);

    // A unit square: a to d and b to c are its sides along x.
    float a[3] = {0, 0, 0}, b[3] = {0, 1, 0}, c[3] = {1, 1, 0}, e[3] = {1, 0, 0};
    d.set_door_geo(a, b, c, e);
    EXPECT_NEAR(d.area, 1.0f, 1e-5f);
    // The first index goes from a towards d and the second from a towards b, in thirds, so [1][2]
    // is a third along x and two thirds along y.
    EXPECT_FLOAT_EQ(d.grid[1][2][0], 1.0f / 3);
    EXPECT_FLOAT_EQ(d.grid[1][2][1], 2.0f / 3);
    EXPECT_FLOAT_EQ(d.grid[3][3][0], 1.0f);
    EXPECT_FLOAT_EQ(d.grid[3][3][1], 1.0f);
    // A 2 x 3 rectangle standing in z keeps its area in the first two coordinates.
    float a2[3] = {0, 0, 0}, b2[3] = {0, 3, 5}, c2[3] = {2, 3, 5}, d2[3] = {2, 0, 0};
    d.set_door_geo(a2, b2, c2, d2);
    // The slanted face itself would measure 2 * sqrt(3 * 3 + 5 * 5), about 11.7; the 6 is 2 * 3,
    // the area without z.
    EXPECT_NEAR(d.area, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(d.grid[0][3][2], 5.0f);
}

// [SECTION] Clearing

TEST_F(VehRecord, ClearingTheDefinition)
{
    v().engn_count = 4;
    v().tail_num[0] = 'N';
    v().foil_station_z[55][10] = 1.0f;
    v().lever_count = 3;
    // keep_word, flt_ptr and tail_str_a must come through clear_veh, unlike tail_word_a and
    // tail_word_b.
    v().keep_word = 77;
    v().tail_word_a = 5;
    v().tail_word_b = 6;
    v().tail_str_a = "kept";
    v().engn.resize(3);
    v().wing[4].semilen = 2.0f;
    v().wpn[3].data.assign(4, 1.0f);
    v().clear_veh();
    EXPECT_EQ(v().engn_count, 0);
    EXPECT_EQ(v().tail_num[0], 0);
    EXPECT_EQ(v().foil_station_z[55][10], 0.0f);
    EXPECT_EQ(v().lever_count, 0);
    EXPECT_EQ(v().keep_word, 77);
    EXPECT_EQ(v().flt_ptr, &f());
    EXPECT_EQ(v().tail_word_a, 0);
    EXPECT_EQ(v().tail_word_b, 0);
    EXPECT_EQ(v().tail_str_a, "kept");
    const size_t counts[] = {v().engn.size(), v().wing.size(),  v().part.size(), v().gear.size(),
                             v().door.size(), v().door2.size(), v().att.size(),  v().att2.size(),
                             v().afl.size(),  v().wpn.size(),   v().obj.size()};
    const size_t expect[] = {8, 56, 95, 10, 20, 4, 24, 24, 56, 25, 24};
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(counts[i], expect[i]) << "list " << i;
    EXPECT_EQ(v().wing[4].semilen, 0.0f);
    EXPECT_TRUE(v().wpn[3].data.empty());
    // Nothing is compared afterwards: the call just has to return on a freshly cleared record.
    v().IO_coc(1);
}

TEST_F(VehRecord, ClearingTheFlightState)
{
    f().phi = 30.0f;
    f().psi = 90.0f;
    f().fail_stat[5] = 6;
    f().local_x = 12.0;
    f().keep_a = 3;
    f().wing.clear();
    f().engn[7].prop_hide_deg = 45.0f;
    f().clear_flt();
    // A cleared attitude is (1, 0, 0, 0), the quaternion of no rotation, which agrees with phi at
    // 0; four zeros would not describe an attitude.
    EXPECT_EQ(f().q[0], 1.0f);
    EXPECT_EQ(f().q[1], 0.0f);
    EXPECT_EQ(f().q[2], 0.0f);
    EXPECT_EQ(f().q[3], 0.0f);
    EXPECT_EQ(f().phi, 0.0f);
    EXPECT_EQ(f().fail_stat[5], 0);
    EXPECT_EQ(f().local_x, 0.0);
    EXPECT_EQ(f().keep_a, 3);
    EXPECT_EQ(f().engn.size(), 8u);
    EXPECT_EQ(f().wing.size(), 56u);
    EXPECT_EQ(f().gear.size(), 10u);
    EXPECT_EQ(f().part.size(), 95u);
    // The engine list had its full length before, so clearing must reset its entries too, not just
    // correct the size.
    EXPECT_EQ(f().engn[7].prop_hide_deg, 0.0f);
}

TEST_F(VehRecord, ARecordWithoutFlightStateHasNothingGone)
{
    // Without a flight state there is no failure state and no hide angle to read, so the queries
    // go by the design alone, even with the hide flag set.
    v().flt_ptr = nullptr;
    v().engn_count = 1;
    v().prop_count = 1;
    v().prop_hide_flag = 1;
    v().part[30].exists = 1;
    EXPECT_EQ(v().has_this_engn(0, veh_engn_any), 1);
    EXPECT_EQ(v().has_this_thru(0, veh_thru_prop), 1);
    EXPECT_EQ(v().has_this_wing(30), 1);
    v().part[12].x = 4.0f;
    // No lengths were entered for wing 12, so what remains is the x of its part.
    EXPECT_EQ(v().get_foil_loc(12, 1.0f, 'X'), 4.0f);
}

TEST_F(VehRecord, TheFirstFlightStateIsTheViewer)
{
    flt.resize(2);
    flt[0].local_x = 1.5;
    flt[0].local_y = -2.0;
    flt[0].local_z = 1e7;
    flt[1].local_x = 9.0;
    double xyz[3] = {};
    EXPECT_EQ(VEH_viewer(xyz), 1);
    EXPECT_EQ(xyz[0], 1.5);
    EXPECT_EQ(xyz[1], -2.0);
    EXPECT_EQ(xyz[2], 1e7);
    flt.clear();
    xyz[0] = 4.0;
    // With no flight state the answer is 0 and xyz must be left as it was, so the 4.0 put in
    // beforehand is still there.
    EXPECT_EQ(VEH_viewer(xyz), 0);
    EXPECT_EQ(xyz[0], 4.0);
}

} // namespace
