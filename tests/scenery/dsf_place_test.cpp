// The tile loader's placements: objects and polygons filed into the
// degree's cells with variants by the random table, earlier files'
// exclusions, road segments into the degree's network (two files in one
// degree), and files that fail taking out only their own part.
#include "scenery/dsf_load.h"

#include "airports/apt_records.h"
#include "assets/facade_build.h"
#include "assets/obj_model.h"
#include "platform/install.h"
#include "scenery/airport_flatten.h"

#include "dsf_load_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Stand-ins for loaded models: the loader only files their addresses.
obj_mod_struct* model(int i)
{
    static char slots[4];
    return reinterpret_cast<obj_mod_struct*>(&slots[i]);
}

// A load state of the second pass over the fixture's degree, with the
// random table entries a test sets put back afterwards.
class DsfPlaceTest : public DsfLoadTest
{
  protected:
    void SetUp() override
    {
        DsfLoadTest::SetUp();
        kept_.save(randrat);
        s.degree = deg.get();
        DSF_CleanLoadState(&s);
        s.pass = 1;
        s.file = "Custom Scenery/Test/Earth nav data/+30-120/+34-118.dsf";
    }
    void TearDown() override
    {
        kept_.restore();
        DsfLoadTest::TearDown();
    }
    // Polygon definition i of the given kind with variants [first, end) of
    // the degree's list of that kind (which gets end entries).
    void add_poly_def(int kind, int first, int end)
    {
        s.polygon_kinds.push_back(kind);
        weighted_list<int> variants;
        for (int i = first; i < end; ++i)
            variants.add(i, 1);
        s.polygon_variants.push_back(variants);
        const size_t n = (size_t)end;
        auto grow = [n](auto& defs) {
            if (defs.size() < n) defs.resize(n);
        };
        switch (kind) {
        case dsf_poly_facade:
            return grow(deg->facade_defs);
        case dsf_poly_forest:
            return grow(deg->forest_defs);
        case dsf_poly_beach:
            return grow(deg->beach_defs);
        case dsf_poly_string:
            return grow(deg->string_defs);
        case dsf_poly_paint:
            return grow(deg->paint_defs);
        default:
            return grow(deg->draped_defs);
        }
    }
    // One polygon of windings of depth values per point.
    void polygon(unsigned def, int param, int depth, std::vector<std::vector<double>> windings)
    {
        DSF_BeginPolygon(def, (unsigned short)param, depth, &s);
        for (std::vector<double>& w : windings) {
            DSF_BeginPolygonWinding(&s);
            for (size_t i = 0; i + (size_t)depth <= w.size(); i += (size_t)depth)
                DSF_AddPolygonPoint(&w[i], &s);
            DSF_EndPolygonWinding(&s);
        }
        DSF_EndPolygon(&s);
    }
    static std::vector<float> local(double lon, double lat, double ele = 0.0)
    {
        double p[3];
        DSF_LonLatToLocal(lon, lat, ele, p);
        return {(float)p[0], (float)p[1], (float)p[2]};
    }
    size_t objects_filed() const
    {
        size_t n = 0;
        for (const auto& b : deg->object_bins)
            n += b.size();
        return n;
    }

    DSF_LoadState s;
    state_guard kept_;
};

DSF_ComposeChain chain(std::vector<double> points)
{
    DSF_ComposeChain c;
    c.points = std::move(points);
    return c;
}

const std::vector<RoadChain_t>& chains_of(const REN_degree& d)
{
    return d.roads.bucket_chains[0][0];
}

} // namespace

TEST_F(DsfPlaceTest, ObjectsGoToTheCellOfTheirPoint)
{
    s.object_variants = {{model(0)}};
    // Column from the west edge, row from the north edge, clamped to 0 .. 3.
    const struct {
        double lon, lat;
        int bin;
    } cases[] = {
        {-118 + 0.1, 34 + 0.9, 0 * 4 + 0},   {-118 + 1.0, 34.0, 3 * 4 + 3},
        {-118 + 0.3, 34 + 0.6, 1 * 4 + 1},   {-118 + 0.76, 34 + 0.24, 3 * 4 + 3},
        {-118 - 0.5, 34 + 1.5, 0 * 4 + 0},   {-118 + 0.5, 34 + 0.5, 2 * 4 + 2},
        {-118 + 0.25, 34 + 0.75, 1 * 4 + 1}, {NAN, NAN, 0},
    };
    for (const auto& c : cases) {
        for (auto& b : deg->object_bins)
            b.clear();
        double v[3] = {c.lon, c.lat, 45.5};
        DSF_AddObject(0, v, &s);
        SCOPED_TRACE(testing::Message() << c.lon << ", " << c.lat);
        ASSERT_EQ(deg->object_bins[c.bin].size(), 1u);
        const object_placment& p = deg->object_bins[c.bin][0];
        EXPECT_EQ(p.object, model(0));
        EXPECT_EQ(p.heading, 45.5f);
        if (!std::isnan(c.lon)) {
            EXPECT_EQ(p.lon, c.lon);
            EXPECT_EQ(p.lat, c.lat);
        }
    }
    EXPECT_EQ(s.object_counter, 8);
}

TEST_F(DsfPlaceTest, VariantsFollowTheRandomTableAtTheSequenceNumber)
{
    s.object_variants = {{model(0)}, {model(1), model(2)}};
    randrat[1] = 0.1f;
    randrat[2] = 0.6f;
    randrat[3] = 0.49f;
    randrat[4] = 0.999f;
    // Object 1 is of the one-variant definition; objects 2 to 4 of the other.
    const unsigned defs[] = {0, 1, 1, 1};
    for (unsigned d : defs) {
        double v[3] = {-117.9, 34.9, 0};
        DSF_AddObject(d, v, &s);
    }
    const std::vector<object_placment>& bin = deg->object_bins[0];
    ASSERT_EQ(bin.size(), 4u);
    EXPECT_EQ(bin[0].object, model(0));
    EXPECT_EQ(bin[1].object, model(2)); // 2 x 0.6
    EXPECT_EQ(bin[2].object, model(1)); // 2 x 0.49
    EXPECT_EQ(bin[3].object, model(2)); // 2 x 0.999
    // The seed wraps at the table's size: object 10001 reads entry 1.
    s.object_counter = 10000;
    double v[3] = {-117.9, 34.9, 0};
    DSF_AddObject(1, v, &s);
    EXPECT_EQ(bin.back().object, model(1));

    // Polygons count on their own: polygon 2's variant reads entry 2.
    add_poly_def(dsf_poly_draped, 1, 4);
    randrat[1] = 0.0f;
    polygon(0, 0, 2, {{-117.9, 34.9}});
    polygon(0, 0, 2, {{-117.9, 34.9}});
    ASSERT_EQ(deg->draped_bins[0].size(), 2u);
    EXPECT_EQ(deg->draped_bins[0][0].def_index, 1);     // 1 + trunc(3 x 0)
    EXPECT_EQ(deg->draped_bins[0][1].def_index, 1 + 1); // 1 + trunc(3 x 0.6)
}

// The library's variants of a definition by weight: each file read once, the
// draw over the sum of the weights picking as a list of copies would.
TEST_F(DsfPlaceTest, LibraryVariantsAreReadOnceAndPickedByWeight)
{
    const std::string pkg = test_package;
    const std::string fac = TempDir::read(testdata_path("facade/bare.fac"));
    dir.write(pkg + "fac/a.fac", fac);
    dir.write(pkg + "fac/b.fac", fac);
    const std::string obj = "A\n800\nOBJ\n\nPOINT_COUNTS 1 0 0 0\nVT 0 0 0 0 1 0 0 0\n";
    dir.write(pkg + "obj/a.obj", obj);
    dir.write(pkg + "obj/b.obj", obj);
    const std::string lib = "A\n800\nLIBRARY\nEXPORT_RATIO 1 lib/x.fac fac/a.fac\n"
                            "EXPORT_RATIO 3 lib/x.fac fac/b.fac\n"
                            "EXPORT_RATIO 1 lib/x.obj obj/a.obj\n"
                            "EXPORT_RATIO 3 lib/x.obj obj/b.obj\n";
    DSF_ReadLibrary(1, pkg + "library.txt", (const unsigned char*)lib.data(), lib.size());

    DSF_ComposeTile t;
    t.objects = {"lib/x.obj"};
    t.polygons = {"lib/x.fac"};
    DSF_ComposePolygon square;
    square.parameter = 12;
    square.windings = {{-117.9, 34.9, -117.89, 34.9, -117.89, 34.89, -117.9, 34.89}};
    // Placements 1 to 4 of each kind draw 0, 1, 2 and 3 of the sum 4.
    const float draws[] = {0.0f, 0.25f, 0.5f, 0.99f};
    for (int i = 0; i < 4; ++i) {
        randrat[i + 1] = draws[i];
        t.placed.push_back({0, -117.9, 34.9, 0});
        t.polys.push_back(square);
    }
    ASSERT_EQ(load(t), 2);
    DSF_ClearLibrary();
    EXPECT_EQ(deg->facade_defs.size(), 2u);
    const obj_mod_struct* a = build_obs(pkg + "obj/a.obj", 0, 0, 0);
    const obj_mod_struct* b = build_obs(pkg + "obj/b.obj", 0, 0, 0);
    ASSERT_NE(a, nullptr);
    const std::vector<object_placment>& objects = deg->object_bins[0];
    const std::vector<facade_placement>& facades = deg->facade_bins[0];
    ASSERT_EQ(objects.size(), 4u);
    ASSERT_EQ(facades.size(), 4u);
    const obj_mod_struct* want_obj[] = {a, b, b, b};
    const int want_fac[] = {0, 1, 1, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(objects[i].object, want_obj[i]) << i;
        EXPECT_EQ(facades[i].def_index, want_fac[i]) << i;
    }
}

TEST_F(DsfPlaceTest, FirstPassFilesNothing)
{
    s.pass = 0;
    s.object_variants = {{model(0)}};
    add_poly_def(dsf_poly_facade, 0, 1);
    double v[3] = {-117.9, 34.9, 0};
    DSF_AddObject(0, v, &s);
    polygon(0, 10, 2, {{-117.9, 34.9, -117.8, 34.9}});
    EXPECT_EQ(objects_filed(), 0u);
    EXPECT_TRUE(deg->facade_bins[0].empty());
}

TEST_F(DsfPlaceTest, PolygonsByKind)
{
    add_poly_def(dsf_poly_facade, 0, 1);
    add_poly_def(dsf_poly_forest, 0, 1);
    add_poly_def(dsf_poly_beach, 0, 1);
    add_poly_def(dsf_poly_string, 0, 1);
    add_poly_def(dsf_poly_paint, 0, 1);
    add_poly_def(dsf_poly_draped, 0, 1);
    // A facade of one wall type whose floors are 10 m each.
    FacadeWall_t wall;
    wall.y_scale = 1.0;
    wall.t_floors = {{0.0f, 10.0f}};
    wall.bottom = 0;
    wall.top = 0;
    deg->facade_defs[0].lods.resize(1);
    deg->facade_defs[0].lods[0].walls = {wall};
    ASSERT_NE(FindFloorsForHeight(deg->facade_defs[0], 30.0f),
              FindFloorsForHeight(deg->facade_defs[0], 0.0f));

    // A facade of two windings: one list of points, filed by its first
    // point (the south-east cell), at elevation 0.
    polygon(0, 30, 2, {{-117.1, 34.1, -117.05, 34.1}, {-117.05, 34.05}});
    ASSERT_EQ(deg->facade_bins[3 * 4 + 3].size(), 1u);
    const facade_placement& f = deg->facade_bins[15][0];
    EXPECT_EQ(f.floors, FindFloorsForHeight(deg->facade_defs[0], 30.0f));
    std::vector<float> want = local(-117.1, 34.1);
    for (const auto& q : {local(-117.05, 34.1), local(-117.05, 34.05)})
        want.insert(want.end(), q.begin(), q.end());
    EXPECT_EQ(f.points, want);

    // A forest of two windings, in the one forest list, density from the
    // parameter.
    polygon(1, 51, 2, {{-117.9, 34.9, -117.8, 34.9}, {-117.85, 34.85}});
    ASSERT_EQ(deg->forests.size(), 1u);
    EXPECT_EQ(deg->forests[0].density, 51.0f / 255.0f);
    ASSERT_EQ(deg->forests[0].polygons.size(), 2u);
    EXPECT_EQ(deg->forests[0].polygons[0].size(), 6u);
    EXPECT_EQ(deg->forests[0].polygons[1], local(-117.85, 34.85));

    // A beach: its points at their own elevation, the normal's y from the
    // other two (negative when they are longer than 1), the subtype.
    polygon(2, 1, 6, {{-117.9, 34.9, 12.0, 0.6, 0.0, 3.7, -117.8, 34.9, 0.0, 1.0, 1.0, 2.0}});
    ASSERT_EQ(deg->beach_bins[0].size(), 1u);
    const beach_placement& b = deg->beach_bins[0][0];
    EXPECT_EQ(b.closed, 1);
    ASSERT_EQ(b.points.size(), 2u);
    EXPECT_EQ((float)b.points[0].y, local(-117.9, 34.9, 12.0)[1]);
    EXPECT_FLOAT_EQ((float)b.normals[0].y, 0.8f);
    EXPECT_FLOAT_EQ((float)b.normals[1].y, -1.0f);
    EXPECT_EQ((float)b.normals[0].x, 0.6f);
    EXPECT_EQ(b.codes, (std::vector<int>{3, 2}));

    // Paths: depth 4 adds each point's control point, depth 2 only the
    // point; each kind goes to its own lists.
    polygon(3, 7, 4, {{-117.9, 34.9, -117.89, 34.91, -117.8, 34.9, -117.79, 34.91}});
    polygon(4, 1, 2, {{-117.9, 34.9, -117.8, 34.9}});
    polygon(5, 90, 2, {{-117.9, 34.9, -117.8, 34.9, -117.8, 34.8}, {-117.85, 34.85}});
    ASSERT_EQ(deg->string_bins[0].size(), 1u);
    const REN_bezier_placement& str = deg->string_bins[0][0];
    EXPECT_EQ(str.curve, 1);
    EXPECT_EQ(str.param, 7.0f);
    ASSERT_EQ(str.chains.size(), 1u);
    EXPECT_EQ(str.chains[0].size(), 12u);
    EXPECT_EQ(std::vector<float>(str.chains[0].begin() + 3, str.chains[0].begin() + 6),
              local(-117.89, 34.91));
    ASSERT_EQ(deg->paint_bins[0].size(), 1u);
    EXPECT_EQ(deg->paint_bins[0][0].curve, 0);
    EXPECT_EQ(deg->paint_bins[0][0].chains[0].size(), 6u);
    ASSERT_EQ(deg->draped_bins[0].size(), 1u);
    EXPECT_EQ(deg->draped_bins[0][0].chains.size(), 2u);
    EXPECT_EQ(deg->draped_bins[0][0].chains[0].size(), 9u);
    EXPECT_EQ(s.failed, 0);
}

TEST_F(DsfPlaceTest, EarlierExclusionsDropPolygonsButNotObjects)
{
    s.object_variants = {{model(0)}};
    add_poly_def(dsf_poly_facade, 0, 1);
    add_poly_def(dsf_poly_draped, 0, 1);
    add_poly_def(dsf_poly_forest, 0, 1);
    // Rectangles an overlay loaded before this file left in the degree.
    const std::vector<float> box = {-117.6f, 34.4f, -117.4f, 34.6f};
    deg->exclusions[excl_obj] = box;
    deg->exclusions[excl_fac] = box;
    deg->exclusions[excl_pol] = box;

    double v[3] = {-117.5, 34.5, 0};
    DSF_AddObject(0, v, &s);
    EXPECT_EQ(objects_filed(), 1u);

    // The facade's third point lies in the box: the whole polygon goes, and
    // the facade list holds only one outside it.
    polygon(0, 0, 2, {{-117.9, 34.5, -117.8, 34.5, -117.5, 34.5, -117.9, 34.6}});
    polygon(0, 0, 2, {{-117.9, 34.5, -117.8, 34.5}});
    size_t facades = 0;
    for (const auto& bin : deg->facade_bins)
        facades += bin.size();
    EXPECT_EQ(facades, 1u);
    // The rectangle's edge counts as inside; a draped polygon touching it
    // goes; one of another kind (no forest rectangle) stays.
    polygon(1, 0, 2, {{-117.4, 34.6}});
    size_t draped = 0;
    for (const auto& bin : deg->draped_bins)
        draped += bin.size();
    EXPECT_EQ(draped, 0u);
    polygon(2, 0, 2, {{-117.5, 34.5}});
    EXPECT_EQ(deg->forests.size(), 1u);
    // The file's own rectangles do not count.
    s.exclusions[excl_for] = box;
    polygon(2, 0, 2, {{-117.5, 34.5}});
    EXPECT_EQ(deg->forests.size(), 2u);
}

TEST_F(DsfPlaceTest, BadPolygonsFailTheFile)
{
    // Too few values for the kind, a path with half a control point, a
    // definition the file never declared.
    const struct {
        int kind;
        int depth;
        unsigned def;
        const char* message;
    } cases[] = {
        {dsf_poly_facade, 1, 0, "ERROR: facade polygons need at least two coordinates"},
        {dsf_poly_forest, 1, 0, "ERROR: forest polygons need at least two coordinates"},
        {dsf_poly_beach, 5, 0, "ERROR: beach polygons need at least six coordinates"},
        {dsf_poly_draped, 3, 0, "control point"},
        {dsf_poly_string, 1, 0, "control point"},
        {dsf_poly_paint, 2, 1, "DSF polygon definition 1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        s = DSF_LoadState();
        s.degree = deg.get();
        s.pass = 1;
        s.file = "Custom Scenery/Test/x.dsf";
        add_poly_def(c.kind, 0, 1);
        std::vector<double> point = {-117.9, 34.9, 0, 0, 0, 0};
        point.resize((size_t)c.depth);
        polygon(c.def, 0, c.depth, {point});
        EXPECT_EQ(s.failed, 1);
        EXPECT_NE(log().find(c.message), std::string::npos);
        EXPECT_EQ(s.cur_facade, nullptr);
        EXPECT_EQ(s.cur_beach, nullptr);
        EXPECT_EQ(s.cur_forest, nullptr);
        EXPECT_EQ(s.cur_bezier, nullptr);
    }
    EXPECT_TRUE(deg->forests.empty());
    for (int i = 0; i < deg_bins; ++i) {
        EXPECT_TRUE(deg->facade_bins[i].empty());
        EXPECT_TRUE(deg->beach_bins[i].empty());
        EXPECT_TRUE(deg->string_bins[i].empty());
        EXPECT_TRUE(deg->draped_bins[i].empty());
    }
    // An object of a definition never declared fails the file too.
    s = DSF_LoadState();
    s.degree = deg.get();
    s.pass = 1;
    double v[3] = {-117.5, 34.5, 0};
    DSF_AddObject(0, v, &s);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(objects_filed(), 0u);
}

TEST_F(DsfPlaceTest, ExclusionZoneIncludesItsEdges)
{
    const std::vector<float> zones = {0, 0, 1, 1, 5, 5, 6, 6, 9}; // a stray ninth value
    const struct {
        float lon, lat;
        int in;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {0.5f, 1.0001f, 0}, {5.5f, 6, 1}, {9, 9, 0}, {3, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(EXCLUSION_ZONE(zones, c.lon, c.lat), c.in) << c.lon << ", " << c.lat;
    EXPECT_EQ(EXCLUSION_ZONE({}, 0, 0), 0);
}

TEST_F(DsfPlaceTest, SegmentsBecomeChainsOfTheNetwork)
{
    DSF_ComposeTile t;
    // Junctions 1 - 2 with two shape points, 2 - 3 without, and one whose
    // start lies in the file's own network rectangle (which does not count).
    t.props = {{"sim/exclude_net", "-117.3/34.1/-117.1/34.3"}};
    t.chains = {chain({-117.9, 34.9, 10, 1, -117.8, 34.85, 11, 0, -117.7, 34.8, 12, 0, -117.6, 34.7,
                       13, 2}),
                chain({-117.6, 34.7, 13, 2, -117.5, 34.6, 14, 3}),
                chain({-117.2, 34.2, 0, 4, -117.15, 34.15, 0, 5})};
    t.chains[0].subtype = 3;
    ASSERT_EQ(load(t), 2);
    const std::vector<RoadChain_t>& chains = chains_of(*deg);
    ASSERT_EQ(chains.size(), 3u);
    ASSERT_EQ(deg->roads.junctions_by_id.size(), 6u);
    const RoadChain_t& c = chains[0];
    EXPECT_EQ(c.type, 3);
    EXPECT_EQ(c.start, deg->roads.junctions_by_id[1]);
    EXPECT_EQ(c.end, deg->roads.junctions_by_id[2]);
    EXPECT_EQ(c.shape_points.size(), 6u);
    EXPECT_TRUE(chains[1].shape_points.empty());
    EXPECT_EQ(chains[1].start, deg->roads.junctions_by_id[2]);
    const std::vector<float> at = local(-117.9, 34.9, 10);
    EXPECT_NEAR(c.start->x, at[0], 1.0f);
    EXPECT_NEAR(c.start->y, at[1], 1.0f);
    EXPECT_NEAR(c.start->z, at[2], 1.0f);
    EXPECT_EQ(deg->roads.junctions_by_id[2]->chains.size(), 2u);
}

TEST_F(DsfPlaceTest, OverlayExclusionsDropSegmentsOfTheFileAfterIt)
{
    // The overlay (loaded first) excludes networks around (-117.5, 34.5).
    DSF_ComposeTile over;
    over.props = {{"sim/overlay", "1"}, {"sim/exclude_net", "-117.6/34.4/-117.4/34.6"}};
    ASSERT_EQ(load(over, test_overlay_package), 3);
    // The base file: a segment starting, bending or ending in the rectangle
    // adds no chain and is not counted; the fourth stays.
    DSF_ComposeTile base;
    base.chains = {chain({-117.5, 34.5, 0, 1, -117.9, 34.9, 0, 2}),
                   chain({-117.9, 34.9, 0, 2, -117.5, 34.5, 0, 0, -117.1, 34.1, 0, 3}),
                   chain({-117.9, 34.9, 0, 2, -117.45, 34.55, 0, 4}),
                   chain({-117.9, 34.9, 0, 2, -117.1, 34.1, 0, 3})};
    ASSERT_EQ(load(base), 2);
    const std::vector<RoadChain_t>& chains = chains_of(*deg);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].start, deg->roads.junctions_by_id[2]);
    EXPECT_EQ(chains[0].end, deg->roads.junctions_by_id[3]);
    EXPECT_TRUE(chains[0].shape_points.empty());
}

TEST_F(DsfPlaceTest, TwoFilesNetworksFollowOneAnother)
{
    DSF_ComposeTile over;
    over.props = {{"sim/overlay", "1"}};
    over.chains = {chain({-117.9, 34.9, 0, 1, -117.8, 34.9, 0, 2}),
                   chain({-117.8, 34.9, 0, 2, -117.8, 34.8, 0, 1})};
    ASSERT_EQ(load(over, test_overlay_package), 3);
    const RoadJunction_t* j2 = deg->roads.junctions_by_id[2];
    // The base file numbers its junctions from 1 again: they become 3 and
    // on, its chains the slots after the overlay's.
    DSF_ComposeTile base;
    base.chains = {chain({-117.2, 34.2, 0, 1, -117.1, 34.1, 0, 3})};
    ASSERT_EQ(load(base), 2);
    const std::vector<RoadChain_t>& chains = chains_of(*deg);
    ASSERT_EQ(chains.size(), 3u);
    ASSERT_EQ(deg->roads.junctions_by_id.size(), 6u);
    EXPECT_EQ(deg->roads.junctions_by_id[2], j2);
    EXPECT_EQ(chains[2].start, deg->roads.junctions_by_id[3]);
    EXPECT_EQ(chains[2].end, deg->roads.junctions_by_id[5]);
    EXPECT_EQ(deg->roads.junctions_by_id[4]->chains.size(), 0u);
    // The overlay's junctions still point at its chains where they now lie.
    ASSERT_EQ(j2->chains.size(), 2u);
    EXPECT_EQ(j2->chains[0], &chains[0]);
    EXPECT_EQ(j2->chains[1], &chains[1]);
    EXPECT_EQ(chains[1].end, deg->roads.junctions_by_id[1]);
}

TEST_F(DsfPlaceTest, HostileTilesFailAndKeepTheEarlierOverlay)
{
    DSF_ComposeTile over;
    over.props = {{"sim/overlay", "1"}, {"sim/exclude_obj", "0/0/1/1"}};
    over.chains = {chain({-117.9, 34.9, 0, 1, -117.8, 34.9, 0, 2})};
    ASSERT_EQ(load(over, test_overlay_package), 3);
    const std::vector<float> exclusions = deg->exclusions[excl_obj];

    DSF_ComposeTile huge_id; // a junction id the network cannot hold
    huge_id.chains = {chain({-117.2, 34.2, 0, 1, -117.1, 34.1, 0, 4294967295.0})};
    DSF_ComposeTile many_ids; // an id past the limit, in range of a uint32
    many_ids.chains = {chain({-117.2, 34.2, 0, 1, -117.1, 34.1, 0, 300000000.0})};
    // Good segments, then an object of a definition it never declared: the
    // file fails in its second pass, after its chains were filed.
    DSF_ComposeTile late;
    late.chains = {chain({-117.2, 34.2, 0, 1, -117.1, 34.1, 0, 2}),
                   chain({-117.1, 34.1, 0, 2, -117.0, 34.0, 0, 3})};
    late.placed = {{5, -117.5, 34.5, 0}};
    DSF_ComposeTile bad_poly; // a polygon of a definition it never declared
    bad_poly.chains = late.chains;
    bad_poly.polys.resize(1);
    bad_poly.polys[0].def = 3;
    bad_poly.polys[0].windings = {{-117.5, 34.5, -117.4, 34.5}};
    for (const DSF_ComposeTile* t : {&huge_id, &many_ids, &late, &bad_poly}) {
        EXPECT_EQ(load(*t), 1);
        ASSERT_EQ(chains_of(*deg).size(), 1u);
        ASSERT_EQ(deg->roads.junctions_by_id.size(), 3u);
        EXPECT_EQ(deg->roads.junctions_by_id[1]->chains.size(), 1u);
        EXPECT_EQ(deg->roads.junctions_by_id[2]->chains[0], &chains_of(*deg)[0]);
        EXPECT_EQ(deg->exclusions[excl_obj], exclusions);
        EXPECT_EQ(objects_filed(), 0u);
    }
    EXPECT_NE(log().find("junction id"), std::string::npos);
    // The degree still takes a good file after them.
    DSF_ComposeTile good;
    good.chains = {chain({-117.2, 34.2, 0, 1, -117.1, 34.1, 0, 2})};
    EXPECT_EQ(load(good), 2);
    EXPECT_EQ(chains_of(*deg).size(), 2u);
    EXPECT_EQ(deg->roads.junctions_by_id.size(), 5u);
}

TEST_F(DsfPlaceTest, TerrainOnAnAirportLiesLevelAtItsElevation)
{
    // An airport of 300 m whose pavement surrounds the tile's south-west
    // corner; the patch's other corners lie far outside its box.
    state_guard airports;
    airports.set_aside(vec_apt, apt_lcl_to_wrl);
    vec_apt.resize(1);
    vec_apt[0].kind = 1;
    vec_apt[0].ele_mtr = 300.0f;
    vec_new_taxi_struct p;
    p.surface = 1;
    p.coords = {33.99, -118.01, 34.01, -118.01, 34.01, -117.99, 33.99, -117.99};
    p.node_flags = {0, 0, 0, apt_node_end};
    vec_apt[0].new_taxis = {p};
    apt_lcl_to_wrl = {0};
    handle_airport(nullptr, flatten_setup, nullptr);

    DSF_ComposeTile t;
    t.terrain = {"water"};
    t.patches = {whole_tile_patch(0, 1)};
    const int result = load(t);
    handle_airport(nullptr, flatten_clear, nullptr);
    airports.restore();
    ASSERT_EQ(result, 2);
    for (REN_layer* l : layers())
        xdl_finalize_group(l->group);

    // The corner on the south edge, recorded after flattening; the south-east
    // corner keeps its own height and normal.
    ASSERT_EQ(deg->edges[6].count(-118.0f), 1u);
    const REN_degree::edge_pt& on = deg->edges[6][-118.0f];
    EXPECT_NEAR(on.point[1], local(-118, 34, 300)[1], 0.5f); // not 300 m off
    EXPECT_EQ(on.normal[0], 0.0f);
    EXPECT_EQ(on.normal[1], 1.0f);
    EXPECT_EQ(on.normal[2], 0.0f);
    ASSERT_EQ(deg->edges[6].count(-117.0f), 1u);
    EXPECT_NEAR(deg->edges[6][-117.0f].point[1], local(-117, 34, 0)[1], 0.05f);
}

// A whole tile: an overlay's facade rectangle drops the base tile's facade
// that touches it and keeps the other, filed by its definition's place in
// the degree's list after the overlay's own facade.
TEST_F(DsfPlaceTest, FacadesOfTwoTilesThroughTheirDefinitions)
{
    const std::string fac = TempDir::read(testdata_path("facade/bare.fac"));
    dir.write(std::string(test_overlay_package) + "fac/bare.fac", fac);
    dir.write(std::string(test_package) + "fac/bare.fac", fac);
    DSF_ComposePolygon square;
    square.parameter = 12;
    square.windings = {{-117.9, 34.9, -117.89, 34.9, -117.89, 34.89, -117.9, 34.89}};

    DSF_ComposeTile over;
    over.props = {{"sim/overlay", "1"}, {"sim/exclude_fac", "-117.6/34.4/-117.4/34.6"}};
    over.polygons = {"fac/bare.fac"};
    over.polys = {square};
    ASSERT_EQ(load(over, test_overlay_package), 3);
    ASSERT_EQ(deg->facade_defs.size(), 1u);

    DSF_ComposeTile base;
    base.polygons = {"fac/bare.fac"};
    DSF_ComposePolygon touching = square;
    touching.windings[0][4] = -117.5; // the third point lies in the rectangle
    touching.windings[0][5] = 34.5;
    DSF_ComposePolygon east = square;
    for (size_t i = 0; i < east.windings[0].size(); i += 2)
        east.windings[0][i] += 0.8;
    base.polys = {touching, east};
    ASSERT_EQ(load(base), 2);
    ASSERT_EQ(deg->facade_defs.size(), 2u);
    ASSERT_EQ(deg->facade_bins[0].size(), 1u); // the overlay's, north-west
    EXPECT_EQ(deg->facade_bins[0][0].def_index, 0);
    size_t total = 0;
    for (const auto& bin : deg->facade_bins)
        total += bin.size();
    EXPECT_EQ(total, 2u);
    ASSERT_EQ(deg->facade_bins[3 * 4 + 0].size(), 1u); // the base's, north-east
    const facade_placement& f = deg->facade_bins[12][0];
    EXPECT_EQ(f.def_index, 1);
    EXPECT_EQ(f.floors, FindFloorsForHeight(deg->facade_defs[1], 12.0f));
    ASSERT_EQ(f.points.size(), 12u);
    const std::vector<float> first = local(-117.1, 34.9);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(f.points[(size_t)k], first[(size_t)k], 1.0f);
}
