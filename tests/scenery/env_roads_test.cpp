// ENV objects and road segments: placements by type, heading and cell, the
// seed of library choices, junctions, draping and find_local_y.
#include "env_load_fixture.h"

#include "assets/obj_model.h"
#include "platform/install.h"
#include "test_support.h"

#include <algorithm>
#include <cmath>

namespace
{

const char* const tiny_obj = "A\n800\nOBJ\n\nPOINT_COUNTS 1 0 0 0\nVT 0 0 0 0 1 0 0 0\n";

// A tile whose ground rises 3 m per column and 2 m per row.
ENV_ComposeTile sloped(const ENV_ComposeTile& base)
{
    ENV_ComposeTile t = base;
    t.elevation.resize((size_t)(cols * rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            t.elevation[(size_t)vertex(i, j)] = 3 * i + 2 * j;
    return t;
}

ENV_tile parsed(const ENV_ComposeTile& c)
{
    const std::string bytes = ENV_ComposeBytes(c);
    ENV_tile t;
    std::string problem;
    EXPECT_EQ(
        ENV_parse((const unsigned char*)bytes.data(), bytes.size(), 34, -118, 0, &t, &problem),
        env_parsed)
        << problem;
    return t;
}

} // namespace

class EnvRoadsTest : public EnvLoadTest
{
  protected:
    void SetUp() override
    {
        EnvLoadTest::SetUp();
        const char* names[] = {"small_a", "small_b", "big1", "big2", "tower"};
        for (const char* n : names)
            dir.write(std::string(test_package) + n + ".obj", tiny_obj);
        const std::string lib = "A\n800\nLIBRARY\n"
                                "EXPORT_RATIO 1 lib/legacy/small_building.obj small_a.obj\n"
                                "EXPORT_RATIO 1 lib/legacy/small_building.obj small_b.obj\n"
                                "EXPORT lib/legacy/big_building1.obj big1.obj\n"
                                "EXPORT lib/legacy/big_building2.obj big2.obj\n"
                                "EXPORT lib/legacy/radio_tower.obj tower.obj\n";
        DSF_ReadLibrary(1, std::string(test_package) + "library.txt",
                        (const unsigned char*)lib.data(), lib.size());
        kept_.save(randrat[0], randrat[1]);
        randrat[0] = 0.1f; // seed 0 takes the first variant, seed 1 the second
        randrat[1] = 0.9f;
    }
    void TearDown() override
    {
        kept_.restore();
        EnvLoadTest::TearDown();
    }
    std::string model_at(int bin, size_t k)
    {
        if (k >= deg->object_bins[bin].size()) return "none";
        const std::string p = obj_get_path(deg->object_bins[bin][k].object);
        return p.substr(p.rfind('/') + 1);
    }
    state_guard kept_;
};

TEST_F(EnvRoadsTest, ObjectsByTypeHeadingAndCell)
{
    ENV_ComposeTile t = tile();
    // The reference point is at -117.5: at the west edge the heading turns
    // by 0.5 x sin(34) degrees, about 0.28, which takes 149.8 over 150.
    t.objects = {{2, 34.6f, -117.6f, 90},
                 {2, 34.6f, -117.6f, 220},
                 {2, 34.6f, -118, 149.8f},
                 {3, 35, -117, 0},
                 {5, 34.6f, -117.6f, 0},
                 {7, 34.6f, -117.6f, 0},
                 {8, 34.6f, -117.6f, 0, "../../../../etc/passwd"}};
    ASSERT_EQ(load_env(t), 2);
    const int mid = deg->bin_index(-117.6, 34.6);
    EXPECT_EQ(model_at(mid, 0), "small_a.obj");
    EXPECT_EQ(model_at(mid, 1), "big2.obj");
    EXPECT_EQ(deg->object_bins[mid].size(), 2u); // no smoke stack exported, type 7 none
    const int west = deg->bin_index(-118, 34.6);
    EXPECT_EQ(model_at(west, 0), "big1.obj");
    EXPECT_NEAR(deg->object_bins[west][0].heading, 149.8f + 0.5f * std::sin(34.6 * M_PI / 180),
                1e-3);
    EXPECT_EQ(model_at(3 * 4 + 0, 0), "tower.obj"); // the north-east corner: column 3, row 0
}

TEST_F(EnvRoadsTest, AnExcludedObjectTakesNoSeed)
{
    deg->exclusions[excl_obj] = {-118, 34, -117.9f, 34.1f};
    ENV_ComposeTile t = tile();
    t.objects = {
        {8, 34.05f, -117.95f, 0, "barn"}, {2, 34.6f, -117.6f, 90}, {2, 34.6f, -117.6f, 90}};
    ASSERT_EQ(load_env(t), 2);
    const int mid = deg->bin_index(-117.6, 34.6);
    EXPECT_EQ(model_at(mid, 0), "small_a.obj"); // seed 0
    EXPECT_EQ(model_at(mid, 1), "small_b.obj"); // seed 1
    EXPECT_EQ(model_at(deg->bin_index(-117.95, 34.05), 0), "none");
}

TEST_F(EnvRoadsTest, JunctionsAndDraping)
{
    ASSERT_EQ(load_env(tile()), 2);
    deg.reset(new REN_degree);
    deg->lat = 34;
    deg->lon = -118;
    const int C = 50007500;
    // Row 101's line of vertices, and a column well inside a cell.
    const float line = 34.0f + 5049.0f / 9999.0f;
    const float lon = -118.0f + 4999.0f / 9999.0f + 0.002f;
    const float metre = 1.0f / 111000.0f;
    ENV_ComposeTile c = tile();
    c.lists.resize(6);
    c.lists[0] = {{50007400}, {C}};
    c.lists[2] = {{C}, {50017500}};
    c.lists[3] = {{20002000}, {-20002150}, {20002150}, {-20002225}};
    c.lists[4] = {{0, 34.5f, -117.25f, 'x'},          {0, 34.6f, -117.25f, 'e'},
                  {0, line - 50 * metre, lon, 'x'},   {0, line + 0.001f, lon, 'e'},
                  {0, line - 0.5f * metre, lon, 'x'}, {0, line + 0.001f, lon, 'e'},
                  {0, line - 50 * metre, lon, 'x'},   {0, line + 0.5f * metre, lon, 'e'}};
    c.lists[5] = {{C}, {50007600}};
    ENV_read_segments(parsed(c), deg.get());
    const std::vector<RoadChain_t*>& chains = deg->roads.chain_set;
    ASSERT_EQ(chains.size(), 8u);
    // One junction for C in lists 0 and 2; list 5 adds nothing.
    EXPECT_EQ(chains[0]->end, chains[1]->start);
    EXPECT_EQ(last_node_id, 14); // the last float point's
    // List 3: about 1380 m gives two shape points, 690 m none.
    EXPECT_EQ(chains[2]->shape_points.size(), 6u);
    EXPECT_EQ(chains[3]->shape_points.size(), 0u);
    const float* a = chains[2]->get_nth_pt(0);
    const float* b = chains[2]->get_nth_pt(3);
    EXPECT_NEAR(chains[2]->shape_points[0], a[0] + (b[0] - a[0]) / 3, 0.5);
    // Float points: a separate junction from any integer point; a row edge
    // crossed 50 m from the start gives a shape point, 0.5 m from the start
    // or from the end none.
    EXPECT_NE(chains[4]->start, chains[0]->end);
    EXPECT_EQ(chains[5]->shape_points.size(), 3u);
    EXPECT_EQ(chains[6]->shape_points.size(), 0u);
    EXPECT_EQ(chains[7]->shape_points.size(), 0u);
}

TEST_F(EnvRoadsTest, FindLocalYWalksFromAFarHint)
{
    ASSERT_EQ(load_env(sloped(tile())), 2);
    const float* v = plane_xyz7[env_index(120, 150)];
    const float* ne = plane_xyz7[env_index(121, 151)];
    const float x = v[0] + (ne[0] - v[0]) * 0.3f, z = v[2] + (ne[2] - v[2]) * 0.6f;
    int ni = 120, nj = 150;
    const float near_y = find_local_y(x, z, &ni, &nj);
    int fi = 0, fj = 0;
    EXPECT_FLOAT_EQ(find_local_y(x, z, &fi, &fj), near_y);
    EXPECT_EQ(fi, 120);
    EXPECT_EQ(fj, 150);
    const float* nw = plane_xyz7[env_index(120, 151)];
    const float* se = plane_xyz7[env_index(121, 150)];
    EXPECT_GE(near_y, std::min({v[1], nw[1], ne[1], se[1]}));
    EXPECT_LE(near_y, std::max({v[1], nw[1], ne[1], se[1]}));
    // A little west of the west edge: found in the first column.
    const float* w = plane_xyz7[env_index(0, 80)];
    int wi = 140, wj = 20;
    find_local_y(w[0] - 5, w[2] - 30, &wi, &wj);
    EXPECT_EQ(wi, 0);
    EXPECT_EQ(wj, 80);
}

// A custom package's file in the place of the install's road network that
// is no road file: reported against the package, and the install's own
// network is used; the program goes on.
TEST_F(EnvRoadsTest, AnUnreadableRoadNetworkOfAPackageFallsBackOnTheInstalledOne)
{
    dir.write("Resources/lib/legacy/roads.net",
              "A\n800\nROADS\n\nTEXTURE 0 road.png\nROAD_TYPE 7 12 30 0 1 1 1\n");
    write_png("Resources/lib/legacy/road.png");
    dir.write(std::string(test_package) + "junk.net", "A\n800\nOBJ\n");
    const std::string lib = "A\n800\nLIBRARY\nEXPORT lib/legacy/roads.net junk.net\n";
    DSF_ReadLibrary(1, std::string(test_package) + "library.txt", (const unsigned char*)lib.data(),
                    lib.size());
    const size_t before = log().size();
    ENV_finish_roads(deg.get(), 34, -118);
    EXPECT_EQ(deg->road_defs.road_types.count(7), 1u);
    EXPECT_NE(log().find("***Error with scenery file \"" + std::string(test_package) + "junk.net",
                         before),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("Could not load network def! lib/legacy/roads.net; the installed "
                         "Resources/lib/legacy/roads.net is used.",
                         before),
              std::string::npos)
        << log();
    ASSERT_FALSE(alerts().empty());
    EXPECT_NE(alerts().back().find(test_package), std::string::npos) << alerts().back();
}
