// The runway record's packed flag words: what encode stores and what the
// accessors read back.

#include "airports/apt_records.h"

#include <gtest/gtest.h>

namespace
{

// A paved runway with every other input 0 but the ones a case sets.
struct encode_args {
    int surface = rwy_surface_asphalt, shoulder = 0;
    float roughness = 0.0f;
    int edge = 0, rcls = 0, dis = 0, signs = 0, sealane = 0, helipad = 0, old = 0;
    int gls0 = 0, gls1 = 0;
    float slope0 = 0.0f, slope1 = 0.0f;
    int app0 = 0, app1 = 0, mark0 = 0, mark1 = 0, tdzl0 = 0, tdzl1 = 0, reil0 = 0, reil1 = 0;
};

// Encode takes its inputs by position and most of them are ints, so two swapped arguments would
// still compile. The named members of encode_args are put in that order here.
vec_rwy_struct encoded(const encode_args& a)
{
    vec_rwy_struct r;
    r.encode(a.surface, a.shoulder, a.roughness, a.edge, a.rcls, a.dis, a.signs, a.sealane,
             a.helipad, a.old, a.gls0, a.gls1, a.slope0, a.slope1, a.app0, a.app1, a.mark0, a.mark1,
             a.tdzl0, a.tdzl1, a.reil0, a.reil1);
    return r;
}

TEST(RunwayFlags, FixedPointFieldsTruncateAndClamp)
{
    // Roughness is scaled by 4095 and cut to a whole number: 0.5 gives 2047.5, stored as 2047.
    // Inputs below 0 store 0, and inputs above 1 store the full 4095.
    struct {
        float roughness;
        unsigned stored;
    } rough[] = {{1.0f, 4095}, {0.5f, 2047}, {-0.25f, 0}, {2.0f, 4095}};
    for (const auto& c : rough) {
        encode_args a;
        a.roughness = c.roughness;
        const vec_rwy_struct r = encoded(a);
        EXPECT_EQ((r.common_flags >> 6) & 4095u, c.stored) << c.roughness;
        EXPECT_FLOAT_EQ(r.get_roughness(), c.stored / 4095.0f) << c.roughness;
    }
    // A slope is stored as a share of 30: 3 / 30 * 4095 is 409.5, cut to 409, which reads back as
    // about 2.996. From 30 up the field is full, and a negative slope stores 0.
    struct {
        float slope;
        unsigned stored;
    } slopes[] = {{3.0f, 409}, {30.0f, 4095}, {45.0f, 4095}, {-3.0f, 0}};
    for (const auto& c : slopes) {
        encode_args a;
        a.slope1 = c.slope;
        const vec_rwy_struct r = encoded(a);
        EXPECT_EQ((r.end_flags[1] >> 3) & 4095u, c.stored) << c.slope;
        EXPECT_FLOAT_EQ(r.get_gls_slope(1), c.stored / 4095.0f * 30.0f) << c.slope;
        // The inputs for end 0 are all 0, so a bit set here would be end 1's slope in the wrong
        // word.
        EXPECT_EQ(r.end_flags[0], 0u);
    }
}

TEST(RunwayFlags, EveryFieldReadsBackFromItsOwnBits)
{
    // The per-end fields checked below differ between the two ends, so an accessor that reads the
    // wrong end fails.
    encode_args a;
    a.surface = rwy_surface_concrete;
    a.shoulder = 2;
    a.edge = 1;
    a.dis = 1;
    a.signs = 1;
    a.old = 1;
    a.gls0 = 5;
    a.gls1 = 7;
    a.app0 = 13;
    a.app1 = 8;
    a.mark0 = 5;
    a.mark1 = 3;
    a.tdzl1 = 1;
    a.reil0 = 2;
    a.reil1 = 1;
    const vec_rwy_struct r = encoded(a);
    EXPECT_EQ(r.get_surface(), 2);
    EXPECT_EQ(r.get_shoulder(), 2);
    EXPECT_EQ(r.get_edge(), 1);
    EXPECT_EQ(r.get_rcls(), 0);
    EXPECT_EQ(r.get_dis_remaining(), 1);
    EXPECT_EQ(r.get_end_signs(), 1);
    EXPECT_EQ(r.is_old(), 1);
    EXPECT_EQ(r.is_sealane() + r.is_helipad(), 0);
    EXPECT_EQ(r.get_gls(0), 5);
    EXPECT_EQ(r.get_gls(1), 7);
    EXPECT_EQ(r.get_gls(2), 5); // any end but 1 is end 0
    EXPECT_EQ(r.get_app(0), 13);
    EXPECT_EQ(r.get_app(1), 8);
    EXPECT_EQ(r.get_markings(0), 5);
    EXPECT_EQ(r.get_markings(1), 3);
    EXPECT_EQ(r.get_tdzl(0), 0);
    EXPECT_EQ(r.get_tdzl(1), 1);
    EXPECT_EQ(r.get_reil(0), 2);
    EXPECT_EQ(r.get_reil(1), 1);
    // The fields fill bits 0 to 25 of the common word and 0 to 24 of each end word; a bit above
    // those means a field was shifted too far.
    EXPECT_EQ(r.common_flags >> 26, 0u);
    EXPECT_EQ(r.end_flags[0] >> 25, 0u);
    EXPECT_EQ(r.end_flags[1] >> 25, 0u);
}

TEST(RunwayFlags, OutOfRangeInputsAreMaskedToTheirField)
{
    encode_args a;
    // 5 is 4 + 1, and the 4 has to be dropped, leaving 1. A neighbouring field is checked too,
    // since the lost bit must not spill into it.
    a.edge = 5;
    a.surface = 17; // 1 in its four bits
    const vec_rwy_struct r = encoded(a);
    EXPECT_EQ(r.get_edge(), 1);
    EXPECT_EQ(r.get_rcls(), 0);
    EXPECT_EQ(r.get_surface(), 1);
    EXPECT_EQ(r.get_shoulder(), 0);
}

TEST(RunwayFlags, UnpavedSurfaceLosesMarkingsAndDistances)
{
    for (int surface : {rwy_surface_grass, rwy_surface_asphalt}) {
        vec_rwy_struct r;
        // Encode changes these distances in the record itself, so they must be set before the
        // call; encoded() leaves no chance to do that.
        r.disp_thr[0] = 100.0f;
        r.disp_thr[1] = 20.0f;
        r.blast_pad[0] = 30.0f;
        r.blast_pad[1] = 40.0f;
        r.width = 45.0f;
        r.encode(surface, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 2, 2, 0, 0, 0, 0);
        const bool paved = surface == rwy_surface_asphalt;
        EXPECT_EQ(r.get_markings(0), paved ? 2 : 0);
        EXPECT_EQ(r.get_markings(1), paved ? 2 : 0);
        EXPECT_EQ(r.disp_thr[0], paved ? 100.0f : 0.0f);
        EXPECT_EQ(r.disp_thr[1], paved ? 20.0f : 0.0f);
        EXPECT_EQ(r.blast_pad[0], paved ? 30.0f : 0.0f);
        EXPECT_EQ(r.blast_pad[1], paved ? 40.0f : 0.0f);
        EXPECT_EQ(r.width, 45.0f);
    }
}

TEST(RunwayFlags, SeaLanesHelipadsAndWater)
{
    encode_args sea;
    sea.surface = rwy_surface_water;
    sea.sealane = 1;
    // A sea lane reads this one input back as its buoys: get_buoy and get_rcls both return 1.
    sea.rcls = 1;
    const vec_rwy_struct lane = encoded(sea);
    EXPECT_EQ(lane.get_buoy(), 1);
    EXPECT_EQ(lane.get_rcls(), 1);
    EXPECT_EQ(lane.no_geo(), 1);
    EXPECT_EQ(lane.is_runway(), 0);

    encode_args water;
    // Water without the sealane flag still counts as a runway, though no_geo is set from the
    // surface alone.
    water.surface = rwy_surface_water;
    EXPECT_EQ(encoded(water).no_geo(), 1);
    EXPECT_EQ(encoded(water).is_runway(), 1);
    EXPECT_EQ(encoded(encode_args()).no_geo(), 0);

    encode_args heli;
    heli.helipad = 1;
    EXPECT_EQ(encoded(heli).is_runway(), 0);
    EXPECT_EQ(encoded(heli).is_helipad(), 1);
}

TEST(OldTaxiwayFlags, SurfaceRoughnessAndBlueLights)
{
    vec_old_taxi_struct t;
    t.encode(rwy_surface_concrete, 0.5f, 3);
    EXPECT_EQ(t.get_surface(), 2);
    EXPECT_FLOAT_EQ(t.get_roughness(), 2047 / 4095.0f);
    EXPECT_EQ(t.has_blue_lights(), 1);
    // Encoding again into the same record has to replace the old values: roughness 7 clamps to 1,
    // and the blue light flag goes from 1 back to 0.
    t.encode(rwy_surface_grass, 7.0f, 0);
    EXPECT_FLOAT_EQ(t.get_roughness(), 1.0f);
    EXPECT_EQ(t.has_blue_lights(), 0);
}

TEST(RunwayRecord, OldRecordKeepsHeadingAndLengthInEndOnesLatitude)
{
    vec_rwy_struct r;
    // These values are exact in binary, so the checks can ask for equality without a tolerance.
    r.set_old(34.5, -118.25, 123.5f, 2500.0f);
    EXPECT_EQ(r.lat0, 34.5);
    EXPECT_EQ(r.lon0, -118.25);
    EXPECT_EQ(r.old_psi(), 123.5f);
    EXPECT_EQ(r.old_len(), 2500.0f);
}

} // namespace
