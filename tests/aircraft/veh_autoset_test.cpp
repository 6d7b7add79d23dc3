/*
 * Checks autoset_veh, which derives the dependent values of a vehicle record from the values set
 * in it, and set_afl_path, which shortens airfoil paths. A test fills fields of the fixture's
 * record v(), calls autoset_veh(0) and compares what was derived. Several call it again on the
 * same record, because some values must survive a second pass and others are worked out from what
 * the first one stored. Expected numbers are mostly written as the formula that yields them.
 */
#include "aircraft/veh_autoset.h"

#include "aircraft/veh_record.h"

#include "veh_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using VehAutoset = VehTest;

TEST_F(VehAutoset, AirfoilPathsKeepTheirLastComponent)
{
    // A separator in the last position doesn't start a component, so "a:" and "dir/" stay whole,
    // and "/:" is cut after the slash to ":". A text of a single character becomes empty.
    struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"", ""},
        {"a", ""},
        {"a:", "a:"},
        {"A:B:c.afl", "c.afl"},
        {"Airfoils:wing.afl", "wing.afl"},
        {":wing.afl", "wing.afl"},
        {"dir/", "dir/"},
        {"x\\y/z.afl", "z.afl"},
        {"/:", ":"},
        {"ab", "ab"},
    };
    for (const auto& r : rows) {
        char field[veh_name_size] = {};
        strcpy(field, r.in);
        set_afl_path(field);
        EXPECT_STREQ(field, r.out) << r.in;
    }
    // A field that fills its bytes loses its last one and reads no further.
    char full[veh_name_size + 4];
    memset(full, 'q', sizeof full);
    full[3] = ':';
    set_afl_path(full, veh_name_size);
    // The terminator goes into the field's last byte, leaving veh_name_size - 1 characters;
    // cutting the four up to the colon leaves veh_name_size - 5. The q behind the field shows that
    // nothing was written there.
    EXPECT_EQ(strlen(full), (size_t)veh_name_size - 5);
    EXPECT_EQ(full[veh_name_size], 'q');
}

TEST_F(VehAutoset, PartPresence)
{
    for (int i = 0; i < veh_part_max; i++)
        v().part[i].exists = 1;
    for (int w = 0; w < veh_wing_max; w++)
        v().wing[w].semilen = 1.0f;
    // A wing has to be longer than 0.05 to count: at exactly 0.05f parts 12 and 41 lose their
    // flag, at 0.0501f part 13 keeps it.
    v().wing[12].semilen = 0.05f;
    v().wing[13].semilen = 0.0501f;
    v().wing[41].semilen = 0.05f;
    v().engn_count = 2;
    v().prop_count = 2;
    v().autoset_veh(0);
    // With two engines and two props, the parts that go with them keep their first two places: 48
    // and 49 stay while 50 and 55 go, 77 and 78 stay while 79 and 84 go.
    struct {
        int part, exists;
    } rows[] = {
        {0, 0},  {7, 0},  {8, 1},  {12, 0}, {13, 1}, {39, 1}, {40, 1}, {41, 0},
        {42, 0}, {47, 0}, {48, 1}, {49, 1}, {50, 0}, {55, 0}, {56, 1}, {76, 1},
        {77, 1}, {78, 1}, {79, 0}, {84, 0}, {85, 1}, {94, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(v().part[r.part].exists, r.exists) << r.part;
    // A part once absent stays absent.
    v().part[40].exists = 0;
    v().autoset_veh(0);
    EXPECT_EQ(v().part[40].exists, 0);
}

// The odd wing of a pair is the source and the even one before it the copy: wing 11 is set up
// here, and wing 10 must come out as its mirror image.
TEST_F(VehAutoset, PairedWingsAreMirrored)
{
    v().wing[10].semilen = 1.0f; // present before the copy
    veh_wing_class& right = v().wing[11];
    right.semilen = 6.0f;
    right.chord_root = 1.5f;
    right.piece_count = 3;
    right.dihedral = 4.0f;
    right.piece_v3[2] = 7.0f;
    right.surf_5.on[1] = 1;
    strcpy(right.afl_name[2], "Airfoils:root.afl");
    // Filled by position, with exists, x, y and z in front, so a member added to or moved within
    // veh_part_class shifts these values.
    v().part[11] = {1, 1.25f, 0.5f, -0.75f, 9, 1, {0.1f, 0.2f}, {}, {}, {}, 3, 4, {}};
    v().foil_station_z[11][3] = 0.3f;
    v().foil_chord_ratio[11][3] = 0.7f;
    v().afl[11].afl_b = 2.0f;
    v().autoset_veh(0);
    const veh_wing_class& left = v().wing[10];
    // Mirroring changes the sign of x alone; y and z are taken over as they are.
    EXPECT_EQ(v().part[10].x, -1.25f);
    EXPECT_EQ(v().part[10].y, 0.5f);
    EXPECT_EQ(v().part[10].z, -0.75f);
    EXPECT_EQ(v().part[10].st_page, 1);
    EXPECT_EQ(v().part[10].tex_s_lo[1], 0.2f);
    EXPECT_EQ(left.semilen, 6.0f);
    EXPECT_EQ(left.piece_count, 3);
    EXPECT_EQ(left.dihedral, 4.0f);
    EXPECT_EQ(left.piece_v3[2], 7.0f);
    EXPECT_EQ(left.surf_5.on[1], 1);
    // The source name was "Airfoils:root.afl", so the copy has also been through the shortening of
    // paths.
    EXPECT_STREQ(left.afl_name[2], "root.afl");
    EXPECT_EQ(v().foil_station_z[10][3], 0.3f);
    EXPECT_EQ(v().foil_chord_ratio[10][3], 0.7f);
    EXPECT_EQ(v().afl[10].afl_b, 2.0f);
    // The test sets no side itself: for this pair it follows from the wing's number.
    EXPECT_EQ(left.is_left, 1);
    EXPECT_EQ(left.side, -1.0f);
    EXPECT_EQ(v().wing[11].side, 1.0f);
}

// Prop k at x_k with its foils: foil 40 + k follows prop k as foil 40
// follows prop 0, mirrored across the centre line.
TEST_F(VehAutoset, PerPropFoilsFollowTheirProps)
{
    v().engn_count = 4;
    v().prop_count = 4;
    // One prop right of the centre line, one on it, one further out and one on the left, so both
    // signs and the zero case occur.
    const float prop_x[4] = {2.0f, 0.0f, 5.0f, -2.0f};
    for (int k = 0; k < 4; k++) {
        v().engn[k].type = 1;
        v().part[k].x = prop_x[k];
        v().part[k].y = 1.0f + k;
        v().part[k].z = -1.0f;
        v().part[veh_part_foil_a + k].exists = 1;
        v().wing[veh_part_foil_a + k].semilen = 0.8f;
        v().part[veh_part_prop_body + k].exists = 1;
    }
    // Only foil 40 is given a place. It lies 0.5 from prop 0 along each axis: prop (2, 1, -1),
    // foil (2.5, 1.5, -0.5). The other foils get the same offset from their own props.
    v().part[40].x = 2.5f;
    v().part[40].y = 1.5f;
    v().part[40].z = -0.5f;
    v().part[40].tex_s_lo[0] = 0.9f;
    v().wing[40].chord_root = 0.3f;
    v().autoset_veh(0);
    // Prop 2 stands at (5, 3, -1), so foil 42 comes to (5.5, 3.5, -0.5). For a prop at negative x
    // the x offset changes sign, while those of y and z don't.
    struct {
        int foil;
        float x, y, z;
    } rows[] = {
        {40, 2.5f, 1.5f, -0.5f},
        {41, 0.5f, 2.5f, -0.5f}, // a prop at 0 is on the positive side
        {42, 5.5f, 3.5f, -0.5f},
        {43, -2.5f, 4.5f, -0.5f}, // -(2.5 - 2) - 2
    };
    for (const auto& r : rows) {
        EXPECT_FLOAT_EQ(v().part[r.foil].x, r.x) << r.foil;
        EXPECT_FLOAT_EQ(v().part[r.foil].y, r.y) << r.foil;
        EXPECT_FLOAT_EQ(v().part[r.foil].z, r.z) << r.foil;
    }
    // The chord was set on foil 40 alone, so the blade's shape is copied along with the position.
    EXPECT_EQ(v().wing[43].chord_root, 0.3f);
    EXPECT_EQ(v().wing[43].is_left, 1);
    EXPECT_EQ(v().wing[42].is_left, 0);
    EXPECT_EQ(v().part[43].tex_s_lo[0], 0.0f); // the foils keep their own texture place
    // An absent foil keeps the copied, mirrored position of foil 40.
    EXPECT_FLOAT_EQ(v().part[44].x, 2.5f);
    EXPECT_FLOAT_EQ(v().part[47].y, 1.5f);
    // The prop bodies were given no position; they take x and y from their props.
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(v().part[veh_part_prop_body + k].x, prop_x[k]) << k;
        EXPECT_EQ(v().part[veh_part_prop_body + k].y, 1.0f + k) << k;
    }
}

// The stations are worked out before the piece length is stored, so a changed length shows in them
// one pass later. The first call still uses 0 and stores 2.0 / 2 = 1, which the second call uses.
TEST_F(VehAutoset, PropStationsUseTheStoredPieceLength)
{
    v().engn_count = 1;
    v().prop_count = 1;
    v().engn[0].type = 1;
    veh_wing_class& blade = v().wing[0];
    blade.semilen = 2.0f;
    blade.piece_count = 2;
    blade.chord_root = 0.4f;
    blade.chord_tip = 0.2f;
    v().engn[0].piece_angle[0] = 90.0f;
    v().engn[0].piece_angle[1] = 0.0f;
    v().foil_station_z[0][2] = 0.5f;
    v().autoset_veh(0);
    EXPECT_EQ(blade.sta_x[2], 0.0f); // the piece length was 0
    EXPECT_FLOAT_EQ(blade.sta_z[2], 0.15f);
    EXPECT_EQ(blade.piece_len, 1.0f);
    v().autoset_veh(0);
    // Piece 0 is turned by 90 degrees and adds its length of 1 to z, none to x; piece 1 at 0
    // degrees adds its length to x. The cosine of 90 degrees is not exactly 0 in floats, hence the
    // tolerance.
    EXPECT_NEAR(blade.sta_x[2], 1.0f, 1e-6f);
    EXPECT_NEAR(blade.sta_z[2], 1.15f, 1e-6f);
    EXPECT_NEAR(blade.sta_x[1], 0.0f, 1e-6f);
    EXPECT_EQ(blade.sta_y[2], 0.0f);
    // Station 1.5 lies halfway between x = 0 at station 1 and x = 1 at station 2.
    EXPECT_NEAR(v().get_foil_loc(0, 1.5f, 'X'), 0.5f, 1e-6f);
}

TEST_F(VehAutoset, LandingGear)
{
    // Magnitude counts, so -5 beats 3 and ties with 5. Gear 3, of type 1, and gear 4, with
    // kind_flag 0, lie further out at 9 and 8 but are passed over.
    const float att_z[] = {3.0f, -5.0f, 5.0f, 9.0f, 8.0f};
    const int type[] = {2, 3, 2, 1, 4};
    const int kind[] = {1, 1, 1, 1, 0};
    for (int g = 0; g < 5; g++) {
        v().gear[g].type = type[g];
        v().gear[g].kind_flag = kind[g];
        v().gear[g].att_z = att_z[g];
    }
    veh_gear_class& g6 = v().gear[6];
    g6.leg_len = 2.0f;
    g6.leg_sub = 0.5f;
    g6.leg_ratio = 0.3f;
    g6.ang_src_a = 30.0f;
    g6.ang_src_b = 10.0f;
    g6.att_x = 1.0f;
    g6.att_y = -0.5f;
    g6.y_off = 0.25f;
    g6.att_z = 4.0f;
    v().autoset_veh(0);
    EXPECT_EQ(v().has_gear, 1);
    EXPECT_EQ(v().gear_main_idx, 1); // 3, 5, 5: the first of the largest
    EXPECT_EQ(g6.ang_a, 30.0f);
    EXPECT_EQ(g6.leg_ratio, 1.0f);
    // The first angle leans the leg sideways and the second lengthwise. With a leg of 2 the body
    // comes to about x = 1.985 and z = 3.653.
    const float a = 30.0f * degtorad, b = 10.0f * degtorad;
    const veh_part_class& body = v().part[veh_part_gear_body + 6];
    EXPECT_FLOAT_EQ(body.x, 2.0f * sinf(a) * cosf(b) + 1.0f);
    EXPECT_FLOAT_EQ(body.y, -0.25f - 2.0f * cosf(a) * cosf(b));
    EXPECT_FLOAT_EQ(body.z, 4.0f - 2.0f * sinf(b));

    // The other gear values stay in place, so a type of 0 throughout is enough to clear has_gear
    // and put the main index back to 0.
    for (veh_gear_class& g : v().gear)
        g.type = 0;
    v().autoset_veh(0);
    EXPECT_EQ(v().has_gear, 0);
    EXPECT_EQ(v().gear_main_idx, 0);
}

TEST_F(VehAutoset, PropSummary)
{
    v().engn_count = 6;
    v().prop_count = 6;
    for (int e = 0; e < 6; e++)
        v().engn[e].type = 2;
    v().engn[1].prop_type = prop_type_helo;
    v().engn[4].prop_type = prop_type_helo;
    v().engn[2].prop_type = prop_type_other;
    v().engn[5].prop_type = prop_type_helo;
    f().fail_stat[5] = fail_stat_gone; // a rotor gone counts for nothing
    v().autoset_veh(0);
    EXPECT_EQ(v().helo_prop, 1);
    // Engines 1, 4 and 5 have rotors. With 5 gone, the index ends on 4, the last one left.
    EXPECT_EQ(v().helo_prop_idx, 4);
    EXPECT_EQ(v().has_prop5, 1);
}

TEST_F(VehAutoset, WingShapes)
{
    const int w = 22;
    veh_wing_class& wg = v().wing[w];
    wg.semilen = 4.0f;
    wg.piece_count = 2;
    wg.chord_root = 2.0f;
    wg.chord_tip = 1.0f;
    wg.is_left = 1;
    // A leftover value that the pass must replace, as no piece carries surface 3.
    wg.surf_3.start = 4.0f;
    wg.surf_1.on[0] = 1;
    wg.surf_1.on[1] = 1;
    wg.surf_1.on[5] = 1; // beyond the pieces
    // Too small a ratio to keep, as is the 0 at station 0; both become 1. The 0 at station 3
    // stays, because two pieces have just the stations 0, 1 and 2.
    v().foil_chord_ratio[w][1] = 0.0005f;
    v().foil_chord_ratio[w][2] = 0.5f;
    v().foil_chord_ratio[w][3] = 0.0f; // beyond the stations
    v().autoset_veh(0);
    EXPECT_EQ(wg.piece_len, 2.0f);
    EXPECT_EQ(wg.is_left, 1); // further wings keep their side
    EXPECT_EQ(wg.side, -1.0f);
    EXPECT_EQ(v().foil_chord_ratio[w][0], 1.0f);
    EXPECT_EQ(v().foil_chord_ratio[w][1], 1.0f);
    EXPECT_EQ(v().foil_chord_ratio[w][2], 0.5f);
    EXPECT_EQ(v().foil_chord_ratio[w][3], 0.0f);
    EXPECT_EQ(wg.surf_1.start, 0.0f);
    // The end is one past the last piece that carries the surface; the flag on piece 5 doesn't
    // stretch it.
    EXPECT_EQ(wg.surf_1.end, 2.0f);
    // A surface on no piece gets a start above its end, which makes the span empty.
    EXPECT_EQ(wg.surf_3.start, 10.0f);
    EXPECT_EQ(wg.surf_3.end, 0.0f);
    // Chords 2, 1.5 and 0.5 at the stations.
    EXPECT_FLOAT_EQ(wg.piece_area[0], 3.5f * 0.5f * 4.0f / 2.0f);
    // The area is the mean of the two end chords times the piece length: (1.5 + 0.5) / 2 * 2 = 2
    // here, and 3.5 for piece 0.
    EXPECT_FLOAT_EQ(wg.piece_area[1], 2.0f * 0.5f * 4.0f / 2.0f);
    // The mean chord of a tapered piece with end chords a and b is 2/3 (a + b - ab / (a + b)). For
    // 2 and 1.5 that gives about 1.762, for 1.5 and 0.5 about 1.083.
    EXPECT_FLOAT_EQ(wg.piece_mac[0], 2.0f * (3.5f - 3.0f / 3.5f) / 3.0f);
    EXPECT_FLOAT_EQ(wg.piece_mac[1], 2.0f * (2.0f - 0.75f / 2.0f) / 3.0f);
    EXPECT_EQ(v().part[w].mesh_n_a, 4);
    EXPECT_EQ(v().part[w].mesh_n_b, 14);

    // Surface 1 on pieces 1 and 2 of four.
    veh_wing_class& w4 = v().wing[25];
    w4.semilen = 4.0f;
    w4.piece_count = 4;
    w4.chord_root = w4.chord_tip = 1.0f;
    w4.dihedral = 60.0f;
    w4.surf_1.on[1] = w4.surf_1.on[2] = 1;
    v().autoset_veh(0);
    EXPECT_EQ(w4.surf_1.start, 1.0f);
    EXPECT_EQ(w4.surf_1.end, 3.0f);
    // Dihedral shrinks the area by its cosine: a flat piece would have 1, at 60 degrees it has
    // 0.5.
    EXPECT_FLOAT_EQ(w4.piece_area[3], 2.0f * 0.5f * 4.0f * cosf(60.0f * degtorad) / 4.0f);

    // Without pieces: no piece geometry and a piece length of 0.
    veh_wing_class& none = v().wing[26];
    none.semilen = 3.0f;
    // Still 5 after the call, so a wing without pieces keeps whatever area was stored, and no
    // length is divided by a count of 0.
    none.piece_area[0] = 5.0f;
    v().autoset_veh(0);
    EXPECT_EQ(none.piece_len, 0.0f);
    EXPECT_EQ(none.piece_area[0], 5.0f);
    EXPECT_EQ(none.piece_mac[0], 0.0f);
}

TEST_F(VehAutoset, ChordRatiosOfMagnitudeBelowAThousandthBecomeOne)
{
    const int w = 23;
    veh_wing_class& wg = v().wing[w];
    wg.semilen = 4.0f;
    wg.piece_count = 4;
    wg.chord_root = wg.chord_tip = 1.0f;
    // The nearest float under 0.001f, which pins the limit down: 0.001f itself is kept and this
    // one is replaced. The negative pair shows that the sign plays no part.
    const float below = std::nextafter(0.001f, 0.0f);
    const float in[5] = {0.001f, below, -0.001f, -below, 0.5f};
    const float out[5] = {0.001f, 1.0f, -0.001f, 1.0f, 0.5f};
    for (int j = 0; j < 5; ++j)
        v().foil_chord_ratio[w][j] = in[j];
    v().autoset_veh(0);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(v().foil_chord_ratio[w][j], out[j]) << j;
}

TEST_F(VehAutoset, SurfaceFlags)
{
    struct {
        const char* name;
        // A lambda without captures converts to a plain function pointer, so a row works just on
        // the record handed to it.
        void (*set)(veh_class&);
        int a, b, c, d;
    } rows[] = {
        {"nothing", [](veh_class&) {}, 0, 0, 0, 0},
        {"surface 9", [](veh_class& v) { v.wing[20].surf_9.on[1] = 1; }, 1, 0, 0, 0},
        {"surface 1 without its gate", [](veh_class& v) { v.wing[20].surf_1.on[0] = 1; }, 0, 0, 0,
         0},
        {"surface 2 with its gate",
         [](veh_class& v) {
             v.wing[20].surf_2.on[0] = 1;
             v.surf_gate_b = 0.02f;
         },
         1, 0, 0, 0},
        {"surface on an absent wing", [](veh_class& v) { v.wing[21].surf_9.on[0] = 1; }, 0, 0, 0,
         0},
        {"flag beyond the pieces", [](veh_class& v) { v.wing[20].surf_flags_x[2] = 1; }, 0, 0, 0,
         0},
        {"per-piece flag", [](veh_class& v) { v.wing[20].surf_flags_x[1] = 1; }, 0, 1, 0, 0},
        {"surface 11", [](veh_class& v) { v.wing[20].surf_11.on[0] = 1; }, 0, 0, 1, 0},
        {"second-list door", [](veh_class& v) { v.door2[3].present = 1; }, 0, 0, 1, 0},
        {"first-list door", [](veh_class& v) { v.door[3].present = 1; }, 0, 0, 0, 0},
        {"wing 16 value",
         [](veh_class& v) {
             v.wing[17].semilen = 2.0f;
             v.wing[17].piece_count = 2;
             v.wing[17].piece_v8[1] = 0.5f;
         },
         0, 0, 0, 1},
    };
    for (const auto& r : rows) {
        v().clear_veh();
        v().wing[20].semilen = 3.0f;
        v().wing[20].piece_count = 2;
        // The flags start at 1, so an expected 0 has to be written by autoset_veh and can't be
        // left over from the clearing.
        v().has_surf_a = v().has_surf_b = v().has_surf_c = v().has_surf_d = 1;
        r.set(v());
        v().autoset_veh(0);
        EXPECT_EQ(v().has_surf_a, r.a) << r.name;
        EXPECT_EQ(v().has_surf_b, r.b) << r.name;
        EXPECT_EQ(v().has_surf_c, r.c) << r.name;
        EXPECT_EQ(v().has_surf_d, r.d) << r.name;
    }
    // Ahead of the centre of gravity: root chord x (0.25 cg_frac + 0.25) + z < cg_z.
    v().clear_veh();
    v().wing[20].semilen = 3.0f;
    v().wing[20].piece_count = 1;
    v().wing[20].chord_root = 2.0f;
    v().wing[20].cg_frac = 1.0f;
    v().part[20].z = -1.0f;
    // The left side is 2 * (0.25 * 1 + 0.25) - 1 = 0. That is below 0.01, but not below the 0
    // tried next, so equality doesn't count as ahead.
    v().cg_z = 0.01f;
    v().autoset_veh(0);
    EXPECT_TRUE(v().wing[20].ahead_of_cg);
    v().cg_z = 0.0f;
    v().autoset_veh(0);
    EXPECT_FALSE(v().wing[20].ahead_of_cg);
}

TEST_F(VehAutoset, JetsDropTheAuxOfTheirPropBodies)
{
    for (int e = 0; e < 8; e++) {
        // Odd engines are jets, even ones are not. Bodies 1, 3 and 5 lose their value, while body
        // 7 keeps its 9 although its engine is of type 4 too.
        v().engn[e].type = e % 2 ? 4 : 1;
        v().part[veh_part_prop_body + e].part_aux = 9;
    }
    v().autoset_veh(0);
    for (int e = 0; e < 8; e++)
        EXPECT_EQ(v().part[veh_part_prop_body + e].part_aux, e % 2 && e < 7 ? 0 : 9) << e;
}

TEST_F(VehAutoset, Levers)
{
    // -9 marks a place the pass must not write. With a lever per engine, prop i goes to engine i
    // but no further than the last one: five props on three engines give 0, 1, 2, 2, 2. Without
    // engines that last index is -1.
    struct {
        const char* name;
        int engines, props, request;
        int count;
        int prop_engn[8];
        int lever[3];
        int flag;
    } rows[] = {
        {"a lever per engine", 3, 5, 0, 3, {0, 1, 2, 2, 2, -9, -9, -9}, {0, 1, 2}, 0},
        {"one lever", 3, 5, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, 1},
        {"no engines", 0, 8, 0, 0, {-1, -1, -1, -1, -1, -1, -1, -1}, {-9, -9, -9}, -9},
        {"done already", 3, 5, -1, -9, {-9, -9, -9, -9, -9, -9, -9, -9}, {-9, -9, -9}, -9},
    };
    for (const auto& r : rows) {
        v().engn_count = r.engines;
        v().prop_count = r.props;
        v().lever_map_req = r.request;
        v().lever_count = -9;
        for (int i = 0; i < 8; i++)
            v().prop_engn[i] = v().engn_lever[i] = v().engn_lever_flag[i] = -9;
        v().autoset_veh(0);
        // A request is used up by the call. Finding -1 there, a later call leaves the levers
        // alone, as the last row shows.
        EXPECT_EQ(v().lever_map_req, -1) << r.name;
        EXPECT_EQ(v().lever_count, r.count) << r.name;
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(v().prop_engn[i], r.prop_engn[i]) << r.name << i;
        for (int e = 0; e < 3; e++) {
            EXPECT_EQ(v().engn_lever[e], r.lever[e]) << r.name << e;
            EXPECT_EQ(v().engn_lever_flag[e], r.flag) << r.name << e;
        }
    }
}

TEST_F(VehAutoset, GaugesAndLimits)
{
    v().engn[0].type = 1;
    v().engn_count = 1;
    v().mp_max = 30.0f;
    v().engn_power = 300.0f;
    v().set_base_sfc(1);
    // A different round number for each limit, so a gauge built from the wrong one would show.
    for (int k = 0; k < 6; k++)
        v().engn_limit[k] = 100.0f * (k + 1);
    v().limit_on[0] = v().limit_on[17] = v().limit_on[8] = 1;
    v().limit_val[0] = 50.0f; // above the gauge: kept
    v().autoset_veh(0);
    // Full flow is 0.4 * 300 / 6 = 20, so gauge_4 is expected at 3, 15 and 20.
    const float ff = 0.4f * 300.0f / 6.0f;
    EXPECT_FLOAT_EQ(v().gauge_1.lo, 15.0f);
    EXPECT_FLOAT_EQ(v().gauge_1.hi, 30.0f);
    EXPECT_FLOAT_EQ(v().gauge_4.lo, 0.15f * ff);
    EXPECT_FLOAT_EQ(v().gauge_4.mid, 0.75f * ff);
    EXPECT_FLOAT_EQ(v().gauge_4.hi, ff);
    EXPECT_FLOAT_EQ(v().gauge_5.mid, 80.0f);
    EXPECT_FLOAT_EQ(v().gauge_6.hi, 200.0f);
    EXPECT_FLOAT_EQ(v().gauge_7.lo, 120.0f);
    EXPECT_FLOAT_EQ(v().gauge_8.mid, 500.0f);
    EXPECT_FLOAT_EQ(v().gauge_9.hi, 400.0f);
    EXPECT_FLOAT_EQ(v().gauge_10.lo, 240.0f);
    EXPECT_FLOAT_EQ(v().gauge_11.hi, 60.0f);
    EXPECT_FLOAT_EQ(v().gauge_13.lo, 19.2f);
    EXPECT_FLOAT_EQ(v().gauge_14.mid, 4.8f);
    EXPECT_FLOAT_EQ(v().gauge_16.hi, 100.0f);
    EXPECT_EQ(v().gauge_16.lo, 0.0f);
    EXPECT_EQ(v().gauge_2.hi, 0.0f);
    // A limit switched on is lifted to its gauge when it lies below and kept when above: 50 stays,
    // while limit 17 goes from 0 to 60, the top of gauge_11.
    EXPECT_FLOAT_EQ(v().limit_val[0], 50.0f);
    EXPECT_FLOAT_EQ(v().limit_val[8], 500.0f);
    EXPECT_FLOAT_EQ(v().limit_val[17], 60.0f);
    EXPECT_EQ(v().limit_val[4], 0.0f); // not switched on
}

TEST_F(VehAutoset, GaugesWithAValueSetAreLeftAlone)
{
    v().mp_max = 30.0f;
    v().gauge_6.lo = 1.0f;
    v().gauge_6.hi = 70.0f;
    v().limit_on[5] = 1;
    v().limit_val[5] = 10.0f;
    v().limit_on[18] = 1;
    v().autoset_veh(0);
    // With gauge_6 already set, gauge_1 is not filled from mp_max. The scale of gauge_13 still
    // gets its default, and limit 5 still rises from 10 to the 70 of gauge_6.
    EXPECT_EQ(v().gauge_1.hi, 0.0f);
    EXPECT_EQ(v().gauge_6.hi, 70.0f);
    EXPECT_EQ(v().gauge_13.hi, 0.0f);
    EXPECT_EQ(v().gauge_13.scale, 24.0f);
    EXPECT_EQ(v().limit_val[5], 70.0f);
    EXPECT_EQ(v().limit_val[18], 0.0f);
}

TEST_F(VehAutoset, FuelConsumptionFilledWhereZero)
{
    // The zeros in a row are checked as well: an engine type fills the consumption of its own kind
    // and leaves the other kinds at 0.
    struct {
        int type;
        float rocket, prop, jet, prop_alt, jet_alt, full_flow;
    } rows[] = {
        {7, 13.5f, 0, 0, 0, 0, 0.0f}, // the prop rule: power is 0
        {6, 9.97f, 0, 0, 0, 0, 9.97f * 200.0f},
        {5, 0, 0, 0.55f, 0, 35000.0f, 0.55f * 1000.0f},
        {0, 0, 0.44f, 0, 10000.0f, 0, 0.44f * 50.0f / 6.0f},
        {2, 0, 0.7f, 0, 10000.0f, 0, 0.7f * 50.0f},
    };
    for (const auto& r : rows) {
        v().clear_veh();
        v().engn_count = 1;
        v().engn[0].type = r.type;
        v().rocket_thrust[1] = 200.0f;
        v().jet_thrust = 1000.0f;
        // With no power, type 7 must come out at a flow of 0. The rocket rule would give 13.5 *
        // 200 = 2700 instead.
        v().engn_power = r.type == 7 ? 0.0f : 50.0f;
        v().autoset_veh(0);
        EXPECT_FLOAT_EQ(v().sfc_rocket, r.rocket) << r.type;
        EXPECT_FLOAT_EQ(v().sfc_prop_d, r.prop) << r.type;
        EXPECT_FLOAT_EQ(v().sfc_jet_a, r.jet) << r.type;
        EXPECT_EQ(v().sfc_prop_alt_hi, r.prop_alt) << r.type;
        EXPECT_EQ(v().sfc_jet_alt_hi, r.jet_alt) << r.type;
        EXPECT_FLOAT_EQ(v().gauge_4.hi, r.full_flow) << r.type;
    }
    // A type-7 engine's full flow follows the prop rule.
    v().clear_veh();
    v().engn_count = 1;
    v().engn[0].type = 7;
    v().sfc_prop_d = 0.5f;
    v().engn_power = 80.0f;
    v().rocket_thrust[1] = 200.0f;
    v().autoset_veh(0);
    // 0.5 * 80 = 40: power times consumption, with the thrust of 200 playing no part.
    EXPECT_FLOAT_EQ(v().gauge_4.hi, 40.0f);
    // A set value is kept.
    v().clear_veh();
    v().engn_count = 1;
    v().engn[0].type = 4;
    v().sfc_jet_a = v().sfc_jet_b = v().sfc_jet_c = v().sfc_jet_d = 0.6f;
    v().autoset_veh(0);
    EXPECT_EQ(v().sfc_jet_a, 0.6f);
    // Consumption that is already set also keeps the altitude that goes with it from being filled.
    EXPECT_EQ(v().sfc_jet_alt_hi, 0.0f);
}

TEST_F(VehAutoset, DefaultsForValuesLeftAtZero)
{
    // The sources get values of their own, so the results below can be traced back to them.
    v().aux_src_a = 3.0f;
    v().aux_src_b = 4.0f;
    v().aux_src_c = 9.0f;
    v().ref_value_a = 5.0f;
    for (int k = 0; k < 9; k++)
        v().src_block[k] = k + 1.0f;
    v().floor_b = 2.0f;
    v().col_b[1] = 0.5f;
    v().weight_max = 0.0f;
    v().cus_fadec = 1;
    v().fadec_a = 0.7f;
    v().opt_val_a = 5;
    v().opt_aux = 6;
    v().autoset_veh(0);
    EXPECT_EQ(v().floor_a, 1.0f);
    EXPECT_EQ(v().floor_b, 2.0f);
    EXPECT_EQ(v().pair_set, 1);
    EXPECT_EQ(v().pair_a, 3.0f);
    EXPECT_EQ(v().pair_b, 4.0f);
    EXPECT_EQ(v().st_gear_set, 1);
    EXPECT_FLOAT_EQ(v().st_gear_t_lo[4], 132.0f / 1024);
    EXPECT_EQ(v().ref_value_b, 5.0f);
    const float trim[9] = {0, 1, 0, 1, 1, 0, 1, 0, 0};
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(v().trim_block[k], trim[k]) << k;
    EXPECT_FLOAT_EQ(v().engn_min_ratio, 0.01f);
    EXPECT_EQ(v().def_ten, 10.0f);
    // The nine sources fill three groups of five places: the first value twice, a 0, then the
    // second and third, as in 4 4 0 5 6. The first group opens with 9 in place of the doubled 1.
    const float aux[15] = {9, 1, 0, 2, 3, 4, 4, 0, 5, 6, 7, 7, 0, 8, 9};
    for (int k = 0; k < 15; k++)
        EXPECT_EQ(v().aux_block[k], aux[k]) << k;
    EXPECT_EQ(v().trim_c, 3.0f);
    EXPECT_EQ(v().col_a[0], 0.8f);
    EXPECT_EQ(v().col_a[2], 0.2f);
    EXPECT_EQ(v().col_b[0], 0.0f);
    EXPECT_EQ(v().col_b[1], 0.5f);
    EXPECT_EQ(v().unit_set, 1);
    EXPECT_EQ(v().unit_block[5], 1.0f);
    EXPECT_FLOAT_EQ(v().ap_5, 30.0f); // the autopilot, from the weight
    EXPECT_EQ(v().fadec_a, 0.7f);     // the designer's own FADEC values
    EXPECT_EQ(v().opt_val_a, 0);      // no option on: their values go
    EXPECT_EQ(v().opt_aux, 0);
    EXPECT_EQ(v().opt_ratio, 1.0f);

    // Set once, values stay; an option on keeps its values.
    v().pair_a = 7.0f;
    // The source values are unchanged, so a second filling would bring back 9 here, and 3 in
    // pair_a.
    v().aux_block[0] = 1.5f;
    v().engn_count = 2;
    // An option on the second engine is enough to keep opt_val_b, but the ratio waits until the
    // first engine has it too.
    v().opt_d_on[1] = 1;
    v().opt_d_ratio = 2.5f;
    v().opt_val_b = 4;
    v().autoset_veh(0);
    EXPECT_EQ(v().pair_a, 7.0f);
    EXPECT_EQ(v().aux_block[0], 1.5f);
    EXPECT_EQ(v().opt_val_b, 4);
    EXPECT_EQ(v().opt_ratio, 1.0f); // only the first engine's option raises the ratio
    v().opt_d_on[0] = 1;
    v().autoset_veh(0);
    EXPECT_EQ(v().opt_ratio, 2.5f);
}

TEST_F(VehAutoset, TextsAreTerminated)
{
    memset(v().tail_num, 'N', sizeof v().tail_num);
    memset(v().text_a, 'a', sizeof v().text_a);
    v().autoset_veh(0);
    // The fields were filled to their last byte, so these lengths show that this byte became the
    // terminator. Without it strlen would run on past the field.
    EXPECT_EQ(strlen(v().tail_num), 39u);
    EXPECT_EQ(strlen(v().text_a), 499u);
}

TEST_F(VehAutoset, HostileCountsStayInTheArrays)
{
    // The lowest int is written as a subtraction because 2147483648 doesn't fit an int, so its
    // negation would not have type int.
    for (int count : {-1, 1000, 2147483647, -2147483647 - 1}) {
        v().clear_veh();
        make_twin(v());
        v().engn_count = v().prop_count = v().tank_count = count;
        for (veh_wing_class& w : v().wing)
            w.piece_count = count;
        // Parts present and wings long enough make the loops over pieces run with the bad count
        // instead of skipping the wing.
        for (int i = 0; i < veh_part_max; i++)
            v().part[i].exists = 1;
        for (veh_wing_class& w : v().wing)
            w.semilen = 1.0f;
        v().autoset_veh(0);
        v().check_veh(0);
        // The result is not looked at; the call is there to run with the bad counts, like
        // copy_foil below.
        for (int i = 0; i < veh_part_max; i++)
            v().has_this_part(i);
        v().copy_foil(9, 30, 0);
        EXPECT_GE(v().lever_count, 0) << count;
        EXPECT_LE(v().lever_count, veh_engn_max) << count;
        EXPECT_LE(v().part[8].mesh_n_a, 2 * veh_piece_max) << count;
    }
}

TEST_F(VehAutoset, TheTwinOfOursIsCompleted)
{
    make_twin(v());
    v().autoset_veh(0);
    EXPECT_EQ(v().part[8].x, -0.6f);
    EXPECT_EQ(v().wing[8].chord_root, 1.6f);
    EXPECT_EQ(v().part[77].x, -2.0f);
    EXPECT_EQ(v().gear_main_idx, 0);
    EXPECT_EQ(v().lever_count, 2);
    EXPECT_FLOAT_EQ(v().wing[9].piece_len, 1.1f);
    // The check comes after the completion, so it judges the derived values too, and a well-formed
    // twin must raise no alert.
    v().check_veh(0);
    EXPECT_TRUE(veh_alerts.empty());
}

} // namespace
