// Road networks built into segment strips, wires and roadside objects: the
// edges of straight roads, bends and junctions, the strips' texture
// coordinates, wire sag, object spacing and headings, the texture passes,
// and the cars a chain carries.
#include "assets/road_extrude.h"

#include "assets/obj_model.h"
#include "assets/road_data.h"
#include "foundation/globals.h"
#include "recording_receiver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Models are only compared by address here.
obj_mod_struct road_lamp, road_post;

const float eps = 1e-3f;

// Slots 11 and 12 for texture numbers 0 and 1, the power lines for 2.
RoadDef_t one_type_def(float width = 10, float length = 30)
{
    RoadDef_t d;
    d.textures = {11, 12, road_power_line_slot};
    RoadDef_t::RoadType& t = d.road_types[0];
    t.texture = 0;
    t.width = width;
    t.length = length;
    RoadDef_t::SegPart seg;
    seg.lat1 = 0;
    seg.lat2 = 1;
    seg.s1 = 0.25f;
    seg.s2 = 0.75f;
    seg.lod_near = 0;
    seg.lod_far = 2000;
    t.segments.push_back(seg);
    return d;
}

struct pt {
    float x, z;
};

// Adds a chain of road type 0 (or type) through the given points; the ends
// are the junctions start_id and end_id.
void add_chain(RoadData& net, int start_id, int end_id, std::vector<pt> points, int type = 0)
{
    const float a[3] = {points.front().x, 0, points.front().z};
    const float b[3] = {points.back().x, 0, points.back().z};
    RoadChain_t* c = net.AddSimpleSegment(type, start_id, end_id, a, b, false);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const float p[3] = {points[i].x, 0, points[i].z};
        net.AddShapePoint(c, 1, p);
    }
}

// Buckets the added chains, unmerged, into the one bucket.
void finish(RoadData& net)
{
    net.ProcessChains(false, 0, 0, 0, 0);
}

// The one quad strip of a chain's single segment.
RecordedPatch strip_of(RoadData& net, const RoadDef_t& def, size_t chain_index)
{
    RecordingReceiver r;
    net.ExtrudeArea(0, def, 0, 0, &r, nullptr);
    std::vector<RecordedPatch> strips = r.primitives();
    EXPECT_GT(strips.size(), chain_index);
    return strips.size() > chain_index ? strips[chain_index] : RecordedPatch();
}

void expect_point(const RecordedPatch& p, int v, float x, float y, float z)
{
    EXPECT_NEAR(p.x(v), x, eps) << "vertex " << v;
    EXPECT_NEAR(p.y(v), y, eps) << "vertex " << v;
    EXPECT_NEAR(p.z(v), z, eps) << "vertex " << v;
}

class RoadExtrude : public testing::Test
{
  protected:
    void SetUp() override { xer.open(dir.path() + "Log.txt"); }
    void TearDown() override { xer.close(); }
    std::string log()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    TempDir dir;
};

TEST_F(RoadExtrude, StraightChainIsOneSquareStripWithTextureAlongIt)
{
    struct Case {
        int require_even;
        float t0, t1;
    } cases[] = {{0, 0, 200.0f / 30.0f}, {1, 1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.require_even);
        RoadDef_t def = one_type_def();
        def.road_types[0].require_even = c.require_even;
        def.road_types[0].segments[0].height1 = 0.5f;
        def.road_types[0].segments[0].surface = 3;
        RoadData net;
        add_chain(net, 1, 2, {{-100, 0}, {100, 0}});
        finish(net);
        RecordingReceiver r;
        net.ExtrudeArea(0, def, 0, 0, &r, nullptr);
        ASSERT_EQ(r.calls.size(), 3u);
        EXPECT_EQ(r.calls[0].type, REN_patch_begin_state);
        EXPECT_EQ(r.calls[0].count, REN_list_quads);
        EXPECT_EQ(r.calls[0].lod_far, -1);
        EXPECT_EQ(r.calls[2].type, REN_patch_reset);
        const RecordedPatch& p = r.calls[1];
        EXPECT_EQ(p.type, REN_patch_quad_strip);
        ASSERT_EQ(p.count, 4);
        EXPECT_FALSE(p.has_rgba);
        EXPECT_FALSE(p.has_st2);
        EXPECT_EQ(p.surface, 3);
        EXPECT_EQ(p.lod_far, 2000);
        expect_point(p, 0, -100, 0.5f, 5);
        expect_point(p, 1, -100, 0, -5);
        expect_point(p, 2, 100, 0.5f, 5);
        expect_point(p, 3, 100, 0, -5);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(p.normals[3 * v + 1], 1);
            EXPECT_EQ(p.s(v), v % 2 ? 0.75f : 0.25f);
        }
        EXPECT_EQ(p.t(0), c.t0);
        EXPECT_EQ(p.t(1), c.t0);
        EXPECT_EQ(p.t(2), c.t1);
        EXPECT_EQ(p.t(3), c.t1);
    }
}

TEST_F(RoadExtrude, BendsAreMitredOrSmoothed)
{
    // A chain along +x bending at (100, 0) by the given angle; the edge
    // points of the bend lie at the given number of half widths from it.
    struct Case {
        float degrees;
        float reach;
    } cases[] = {{90, std::sqrt(2.0f)}, {20, 1}, {-90, std::sqrt(2.0f)}, {120, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const float r = c.degrees * 3.14159265f / 180;
        RoadData net;
        add_chain(net, 1, 2, {{0, 0}, {100, 0}, {100 + 100 * std::cos(r), 100 * std::sin(r)}});
        finish(net);
        const RecordedPatch p = strip_of(net, one_type_def(), 0);
        ASSERT_EQ(p.count, 6);
        for (int v : {2, 3})
            EXPECT_NEAR(std::hypot(p.x(v) - 100, p.z(v)), 5 * c.reach, eps) << v;
    }
    // The right angle by hand: the first edges (z = 5, then x = 95) meet at
    // (95, 5), the second ones at (105, -5).
    RoadData net;
    add_chain(net, 1, 2, {{0, 0}, {100, 0}, {100, 100}});
    finish(net);
    const RecordedPatch p = strip_of(net, one_type_def(), 0);
    expect_point(p, 2, 95, 0, 5);
    expect_point(p, 3, 105, 0, -5);
    EXPECT_EQ(log().find("Warning: dot is"), std::string::npos);
}

TEST_F(RoadExtrude, HairpinMitreIsCutAndLogged)
{
    RoadData net;
    add_chain(net, 1, 2, {{0, 0}, {100, 0}, {0, 1}});
    finish(net);
    const RecordedPatch p = strip_of(net, one_type_def(), 0);
    ASSERT_EQ(p.count, 6);
    for (int v : {2, 3}) {
        EXPECT_NEAR(std::hypot(p.x(v) - 100, p.z(v)), 5 * road_max_mitre, eps) << v;
        // On the bisector, one before the bend and one beyond it.
        EXPECT_LT(std::fabs(p.z(v)), 1) << v;
    }
    EXPECT_NE(log().find("Warning: dot is -0.99995 n = 1 of 2\n"), std::string::npos) << log();
}

TEST_F(RoadExtrude, StraightBackUsesTheArrivingPiece)
{
    // X comes up +z, turns to +x and meets Y at junction 2, which goes
    // straight back: inside X the bend is mitred; at its last point the
    // edges lie square to the piece before (+z), at Y's first square to
    // X's last piece (+x).
    RoadData net;
    add_chain(net, 1, 2, {{0, -100}, {0, 0}, {100, 0}});
    add_chain(net, 2, 3, {{100, 0}, {50, 0}});
    finish(net);
    RecordingReceiver r;
    net.ExtrudeArea(0, one_type_def(), 0, 0, &r, nullptr);
    const std::vector<RecordedPatch> strips = r.primitives();
    ASSERT_EQ(strips.size(), 2u);
    expect_point(strips[0], 4, 95, 0, 0);
    expect_point(strips[0], 5, 105, 0, 0);
    expect_point(strips[1], 0, 100, 0, 5);
    expect_point(strips[1], 1, 100, 0, -5);
}

TEST_F(RoadExtrude, ChainEndsAreCutToFitAtJunctions)
{
    // Junction 9 at the origin; A comes from -x, B leaves to +x, C to +z,
    // D comes from -z. first/second: the chain's edge points at junction 9.
    struct End {
        size_t chain;
        int vertex;
        pt first, second;
    };
    struct Case {
        const char* name;
        int chains;
        std::vector<End> ends;
    } cases[] = {
        // Two chains only: both end on the same mitre.
        {"two", 2, {{0, 2, {-5, 5}, {5, -5}}, {1, 0, {-5, 5}, {5, -5}}}},
        // T: A and B run straight through; C continues B and is cut on
        // the diagonal that meets B's first edge.
        {"T", 3, {{0, 2, {0, 5}, {0, -5}}, {2, 0, {0, 5}, {0, -5}}, {1, 0, {-5, -5}, {5, 5}}}},
        // Four ways: every end square.
        {"four",
         4,
         {{0, 2, {0, 5}, {0, -5}},
          {2, 0, {0, 5}, {0, -5}},
          {1, 0, {-5, 0}, {5, 0}},
          {3, 2, {-5, 0}, {5, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadData net;
        // Bucket order: A, C, B, D.
        add_chain(net, 1, 9, {{-100, 0}, {0, 0}});
        if (c.chains == 2) {
            add_chain(net, 9, 3, {{0, 0}, {0, 100}});
        } else {
            add_chain(net, 9, 3, {{0, 0}, {0, 100}});
            add_chain(net, 9, 2, {{0, 0}, {100, 0}});
        }
        if (c.chains == 4) add_chain(net, 4, 9, {{0, -100}, {0, 0}});
        finish(net);
        RecordingReceiver r;
        net.ExtrudeArea(0, one_type_def(), 0, 0, &r, nullptr);
        const std::vector<RecordedPatch> strips = r.primitives();
        ASSERT_EQ(strips.size(), (size_t)c.chains);
        for (const End& e : c.ends) {
            SCOPED_TRACE(e.chain);
            expect_point(strips[e.chain], e.vertex, e.first.x, 0, e.first.z);
            expect_point(strips[e.chain], e.vertex + 1, e.second.x, 0, e.second.z);
        }
    }
}

TEST_F(RoadExtrude, WiresHangFromTheirHeightAndSag)
{
    struct Case {
        float droop;
        float at_ends, at_middle;
    } cases[] = {{0.25f, 8, 6}, {0, 8, 8}, {-0.25f, 6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.droop);
        RoadDef_t def = one_type_def();
        RoadDef_t::WireSpec w;
        w.lat = 0.5f;
        w.height = 8;
        w.droop = c.droop;
        w.lod_far = 3000;
        def.road_types[0].wires.push_back(w);
        def.road_types[0].has_wires = 1;
        RoadData net;
        add_chain(net, 1, 2, {{0, 0}, {100, 0}, {100, 100}});
        finish(net);
        RecordingReceiver r;
        net.ExtrudeArea(2, def, 0, 0, &r, nullptr);
        ASSERT_EQ(r.calls.size(), 3u);
        EXPECT_EQ(r.calls[0].type, REN_patch_begin_state);
        EXPECT_EQ(r.calls[0].count, REN_list_lines);
        EXPECT_EQ(r.calls[2].type, REN_patch_reset);
        EXPECT_EQ(r.calls[2].lod_far, 0);
        const RecordedPatch& p = r.calls[1];
        EXPECT_EQ(p.type, REN_patch_line_strip);
        ASSERT_EQ(p.count, 101);
        EXPECT_FALSE(p.has_normals);
        EXPECT_EQ(p.lod_far, 3000);
        for (int v : {0, 50, 100})
            EXPECT_NEAR(p.y(v), c.at_ends, eps) << v;
        for (int v : {25, 75})
            EXPECT_NEAR(p.y(v), c.at_middle, eps) << v;
        expect_point(p, 25, 50, c.at_middle, 0);
        expect_point(p, 75, 100, c.at_middle, 50);
    }
}

TEST_F(RoadExtrude, ObjectsStandAtTheirSpacingWithTheirHeadings)
{
    struct Want {
        float x, z, heading;
    };
    struct Case {
        const char* name;
        std::vector<pt> chain;
        int require_even;
        RoadDef_t::ObjSpec spec;
        std::vector<Want> want;
    };
    auto spec = [](float lat, float spacing, float offset, float rotation) {
        RoadDef_t::ObjSpec o;
        o.lat = lat;
        o.spacing = spacing;
        o.offset = offset;
        o.rotation = rotation;
        o.model = &road_lamp;
        return o;
    };
    const std::vector<pt> three_pieces = {{0, 0}, {80, 0}, {160, 0}, {240, 0}};
    const std::vector<Case> cases = {
        {"spacing runs on", three_pieces, 0, spec(0.5f, 100, 50, 0), {{50, 0, 90}, {150, 0, 90}}},
        {"stretched per piece",
         three_pieces,
         1,
         spec(0.5f, 100, 50, 0),
         {{400.0f / 9, 0, 90}, {80 + 400.0f / 9, 0, 90}, {160 + 400.0f / 9, 0, 90}}},
        {"first side",
         {{0, 0}, {100, 0}},
         0,
         spec(0, 25, 0, 0),
         {{0, 5, 90}, {25, 5, 90}, {50, 5, 90}, {75, 5, 90}}},
        {"second side turned",
         {{0, 0}, {100, 0}},
         0,
         spec(1, 25, 0, 180),
         {{0, -5, 270}, {25, -5, 270}, {50, -5, 270}, {75, -5, 270}}},
        {"one on every point",
         {{0, 0}, {100, 0}, {100, 100}, {200, 100}},
         0,
         spec(0.5f, 0, 0, 0),
         // The last piece places its end first.
         {{0, 0, 90}, {100, 0, 135}, {200, 100, 90}, {100, 100, 135}}},
        {"mid-piece",
         {{0, 0}, {100, 0}, {100, 100}},
         0,
         spec(0.5f, 0, 0.5f, 0),
         {{50, 0, 90}, {100, 50, 180}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadDef_t def = one_type_def();
        def.road_types[0].require_even = c.require_even;
        def.road_types[0].objects.push_back(c.spec);
        RoadData net;
        add_chain(net, 1, 2, c.chain);
        finish(net);
        RecordingReceiver r;
        RecordingPlacer placer;
        net.ExtrudeArea(0, def, 0, 0, &r, &placer);
        ASSERT_EQ(placer.placed.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            SCOPED_TRACE(i);
            const Placed& p = placer.placed[i];
            EXPECT_NEAR(p.x, c.want[i].x, eps);
            EXPECT_NEAR(p.z, c.want[i].z, eps);
            EXPECT_NEAR(p.heading, c.want[i].heading, eps);
            EXPECT_EQ(p.y, 0);
            EXPECT_EQ(p.tag, 0);
            EXPECT_EQ(p.obj, &road_lamp);
        }
    }
}

TEST_F(RoadExtrude, ObjectsPerChainAreCapped)
{
    RoadDef_t def = one_type_def();
    RoadDef_t::ObjSpec o;
    o.spacing = 1e-4f; // one the reader refuses; a definition made in code may have it
    o.model = &road_post;
    def.road_types[0].objects = {o, o};
    RoadData net;
    add_chain(net, 1, 2, {{0, 0}, {100, 0}});
    finish(net);
    RecordingReceiver r;
    RecordingPlacer placer;
    net.ExtrudeArea(0, def, 0, 0, &r, &placer);
    EXPECT_EQ(placer.placed.size(), (size_t)road_max_objects_per_chain);
    const std::string shown = log();
    const std::string line = "Warning: a road chain of type 0 asks for more than 100000 objects";
    EXPECT_NE(shown.find(line), std::string::npos) << shown;
    EXPECT_EQ(shown.find(line), shown.rfind(line)) << "logged once";
}

TEST_F(RoadExtrude, ChainsWithoutLengthBuildNothing)
{
    RoadDef_t def = one_type_def();
    RoadDef_t::WireSpec w;
    w.height = 8;
    w.droop = 0.5f;
    def.road_types[0].wires.push_back(w);
    def.road_types[0].has_wires = 1;
    RoadDef_t::ObjSpec spaced, each;
    spaced.spacing = 10;
    spaced.model = &road_lamp;
    each.model = &road_post;
    each.offset = 0.5f;
    def.road_types[0].objects = {spaced, each};
    for (int pass : {0, 2}) {
        SCOPED_TRACE(pass);
        RoadData net;
        add_chain(net, 1, 2, {{5, 5}, {5, 5}});
        add_chain(net, 3, 4, {{7, 7}, {7, 7}, {7, 7}, {7, 7}});
        finish(net);
        RecordingReceiver r;
        RecordingPlacer placer;
        net.ExtrudeArea(pass, def, 0, 0, &r, &placer);
        EXPECT_TRUE(r.calls.empty());
        EXPECT_TRUE(placer.placed.empty());
    }
    // Coinciding points inside a chain with length: everything finite, the
    // empty piece's objects turned 180 degrees like any zero direction.
    RoadData net;
    add_chain(net, 1, 2, {{0, 0}, {50, 0}, {50, 0}, {100, 0}});
    finish(net);
    for (int pass : {0, 2}) {
        SCOPED_TRACE(pass);
        RecordingReceiver r;
        RecordingPlacer placer;
        net.ExtrudeArea(pass, def, 0, 0, &r, &placer);
        EXPECT_EQ(r.primitives().size(), 1u);
        for (const RecordedPatch& p : r.primitives()) {
            for (float v : p.xyz)
                EXPECT_TRUE(std::isfinite(v));
            for (float v : p.st)
                EXPECT_TRUE(std::isfinite(v));
        }
        if (pass != 0) continue;
        // Spaced: 0, 10, .. 90; one at the middle of each of three pieces.
        ASSERT_EQ(placer.placed.size(), 13u);
        for (const Placed& p : placer.placed)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.heading));
        EXPECT_EQ(placer.placed[11].obj, &road_post);
        EXPECT_EQ(placer.placed[11].x, 50);
        EXPECT_NEAR(placer.placed[11].heading, 180, eps);
    }
}

TEST_F(RoadExtrude, EachPassEmitsOnlyItsTexturesGeometry)
{
    RoadDef_t def = one_type_def();
    def.textures.push_back(13); // texture 3: no road type uses it
    RoadDef_t::RoadType& wired = def.road_types[0];
    RoadDef_t::WireSpec w;
    w.height = 8;
    wired.wires.push_back(w);
    wired.has_wires = 1;
    RoadDef_t::ObjSpec o;
    o.model = &road_lamp;
    wired.objects.push_back(o);
    RoadDef_t::RoadType& other = def.road_types[1];
    other = def.road_types[0];
    other.texture = 1;
    other.wires.clear();
    other.has_wires = 0;
    other.segments[0].s1 = 0.5f;
    other.objects[0].model = &road_post;

    RoadData net;
    add_chain(net, 1, 2, {{0, 0}, {100, 0}}, 0);
    add_chain(net, 3, 4, {{0, 50}, {100, 50}}, 1);
    add_chain(net, 5, 6, {{0, 90}, {100, 90}}, 7); // a type the definition lacks
    finish(net);

    struct Case {
        int pass;
        std::vector<int> types; // of the calls
        float s1;               // of the strip
        obj_mod_struct* placed; // null: no objects
    } cases[] = {
        {0, {8, 4, 9}, 0.25f, &road_lamp},
        {1, {8, 4, 9}, 0.5f, &road_post},
        {2, {8, 6, 9}, 0, nullptr},
        {3, {}, 0, nullptr},
        {4, {}, 0, nullptr},
        {-1, {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        RecordingReceiver r;
        RecordingPlacer placer;
        net.ExtrudeArea(c.pass, def, 0, 0, &r, &placer);
        std::vector<int> types;
        for (const RecordedPatch& p : r.calls)
            types.push_back(p.type);
        EXPECT_EQ(types, c.types);
        if (!types.empty() && types[1] == REN_patch_quad_strip) {
            EXPECT_EQ(r.calls[1].s(0), c.s1);
        }
        if (c.placed) {
            ASSERT_EQ(placer.placed.size(), 2u);
            EXPECT_EQ(placer.placed[0].obj, c.placed);
        } else {
            EXPECT_TRUE(placer.placed.empty());
        }
    }
    // A bucket the network lacks.
    RecordingReceiver r;
    net.ExtrudeArea(0, def, 1, 0, &r, nullptr);
    EXPECT_TRUE(r.calls.empty());
}

TEST(RoadCapacity, LengthTimesDensity)
{
    RoadDef_t def;
    RoadDef_t::CarSpec a, b;
    a.density = 0.4f;
    b.density = 0.1f;
    def.road_types[0].cars = {a, b};
    RoadData net;
    add_chain(net, 1, 2, {{0, 0}, {300, 0}, {300, 200}});
    add_chain(net, 3, 4, {{0, 0}, {10, 0}}, 6);
    finish(net);
    RoadChain_t* chain = &net.bucket_chains[0][0][0];
    EXPECT_FLOAT_EQ(CalcCapacity(chain, a), 2.0f);
    EXPECT_FLOAT_EQ(CalcCapacity(chain, def), 2.5f);
    EXPECT_EQ(CalcCapacity(&net.bucket_chains[0][0][1], def), 0);
    EXPECT_EQ(def.road_types.count(6), 1u);
    EXPECT_TRUE(def.road_types[6].cars.empty());
}

} // namespace
