/*
 * Checks how extrude_forest fills polygons with trees on a grid and sends them as quads to a
 * receiver. The helpers build the polygons, tree types and forest settings; a RecordingReceiver
 * keeps the calls, and the tests compare them and the returned count with values worked out by
 * hand. That count is of grid points taken, which can be more than the trees drawn. The builder
 * draws from rand(), so tests that depend on chance seed it first. The terrain test also sets a
 * global height hook, which it has to clear again.
 */
#include "assets/forest_build.h"

#include "assets/receivers.h"
#include "foundation/globals.h"
#include "recording_receiver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{

// Each inner list is one closed ring of x, y, z triples. A ring inside another cuts a hole.
typedef std::vector<std::vector<float>> Windings;

std::vector<float> rect(float x0, float z0, float x1, float z1)
{
    return {x0, 0, z0, x1, 0, z0, x1, 0, z1, x0, 0, z1};
}

// Equal least and greatest heights make every tree 10 high whatever rand() gives, and 100 percent
// leaves no grid point bare.
tree_info_struct tree(int quads, float percent = 100)
{
    tree_info_struct t;
    t.s1 = 0.25f;
    t.s2 = 0.5f;
    t.t1 = 0.125f;
    t.t2 = 0.75f;
    t.sc = 0; // the first vertex of every quad stands on the trunk
    t.aspect = 0.5f;
    t.min_h = 10;
    t.max_h = 10;
    t.quads = quads;
    t.percent = percent;
    return t;
}

// One layer of one tree type, a 10 m grid, no jitter.
forest_info_struct forest_of(const tree_info_struct& t, int layers = 1)
{
    forest_info_struct f;
    f.spacing_x = 10;
    f.spacing_z = 10;
    f.lod = 5000;
    f.layers.resize((size_t)layers);
    for (tree_layer_struct& l : f.layers)
        l.trees.push_back(t);
    return f;
}

// The trunks of the trees emitted: the first vertex of each quads primitive.
std::vector<std::pair<float, float>> trunks(const RecordingReceiver& rec)
{
    // Holds only while sc is 0. With another value the first vertex lies to the side of the trunk.
    std::vector<std::pair<float, float>> out;
    for (const RecordedPatch& p : rec.primitives())
        out.push_back({p.x(0), p.z(0)});
    return out;
}

// Bounds of this size clip nothing. The tests also compare x_min with it to tell whether a case is
// clipped.
const float big = 1e9f;

} // namespace

TEST(ForestBuild, TreesPerGrid)
{
    // Rows start at the lowest z and stop at the last edge's end; the columns
    // of a run [a, b) include b.
    struct Case {
        // For the plain square the rows are z 0 to 90 and the columns x 0 to 100, so 10 * 11 =
        // 110. Layers add up, and the clipped case leaves 4 rows of 4.
        const char* what;
        Windings polygons;
        float x_min, z_min, x_max, z_max;
        int layers;
        int trees;
    } cases[] = {
        {"square, 10 rows of 11", {rect(0, 0, 100, 100)}, -big, -big, big, big, 1, 110},
        {"two layers", {rect(0, 0, 100, 100)}, -big, -big, big, big, 2, 220},
        {"clipped to x 25..55, z 30..60", {rect(0, 0, 100, 100)}, 25, 30, 55, 60, 1, 16},
        {"outside the z bounds", {rect(0, 0, 100, 100)}, -big, 200, big, 300, 1, 0},
        // Rows 30 to 60 keep only x 0..30 and 70..100: 3 * 11 + 4 * 8 + 3 * 11.
        {"hole", {rect(0, 0, 100, 100), rect(30, 30, 70, 70)}, -big, -big, big, big, 1, 98},
        {"no polygons", {}, -big, -big, big, big, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingReceiver rec;
        int n = extrude_forest(forest_of(tree(1), c.layers), c.polygons, 1, c.x_min, c.z_min,
                               c.x_max, c.z_max, &rec);
        EXPECT_EQ(n, c.trees);
        EXPECT_EQ((int)rec.primitives().size(), c.trees);
        // A clipped run need not begin on a multiple of 10, so the positions are checked only for
        // the cases without an x bound.
        if (c.x_min != -big) continue;
        for (auto t : trunks(rec)) {
            // Strictly inside: trees on the hole's edge, at 30 or 70, are allowed, since runs
            // include both ends.
            bool in_hole = t.first > 30 && t.first < 70 && t.second > 30 && t.second < 70;
            EXPECT_FALSE(c.polygons.size() > 1 && in_hole) << t.first << ", " << t.second;
            EXPECT_EQ(std::fmod(t.first, 10.0f), 0);
            EXPECT_EQ(std::fmod(t.second, 10.0f), 0);
        }
    }
}

TEST(ForestBuild, GridTooFineStopsAtTheBound)
{
    // A layer without tree types: every grid point passes the density test
    // and nothing is emitted, so the count is the points tried.
    struct Case {
        // In the square of 100, a column spacing of 0.0005 gives about 200,000 points a row, and a
        // row spacing of 0.00001 about ten million rows. Without layers there is nothing to try,
        // so even the finest grid doesn't stop.
        const char* what;
        float spacing_x, spacing_z;
        int layers;
        float x_min; // beyond 100: rows without a single grid point
        bool stops;
    } cases[] = {
        {"columns", 0.0005f, 10, 1, -big, true},
        {"rows", 1000, 0.00001f, 1, -big, true},
        {"rows without points", 1, 0.00001f, 1, 200, true},
        {"two layers", 0.001f, 10, 2, -big, true},
        {"no layers", 0.001f, 0.00001f, 0, -big, false},
        {"a real forest", 1, 1, 1, -big, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and log for each case, so that a message from an earlier case can't be
        // found in this one.
        TempDir dir;
        xer.open(dir.path() + "Log.txt");
        forest_info_struct f;
        f.spacing_x = c.spacing_x;
        f.spacing_z = c.spacing_z;
        f.layers.resize((size_t)c.layers);
        RecordingReceiver rec;
        const int n = extrude_forest(f, {rect(0, 0, 100, 100)}, 1, c.x_min, -big, big, big, &rec);
        // Closed before the log is read, so that the message has reached the file.
        xer.close();
        const bool logged =
            TempDir::read(dir.path() + "Log.txt").find("stopped after") != std::string::npos;
        EXPECT_EQ(logged, c.stops);
        // Each layer's try counts.
        EXPECT_LE(n, kForestMostSteps);
        // Rows use up steps as well as points, which the case without points shows, so n may stay
        // well below the bound. A third is the least accepted.
        if (c.stops && c.x_min < 0) {
            EXPECT_GT(n, kForestMostSteps / 3);
        }
        if (c.what == std::string("a real forest")) {
            // Rows z 0 to 99 and columns x 0 to 100.
            EXPECT_EQ(n, 100 * 101);
        }
    }
}

TEST(ForestBuild, NegativeXRunsAreTruncatedTowardZero)
{
    // The run starts at -25.5, which gives -24: trees at -24, -14 and -4.
    RecordingReceiver rec;
    EXPECT_EQ(
        extrude_forest(forest_of(tree(1)), {rect(-25.5f, 0, 4, 10)}, 1, -big, -big, big, big, &rec),
        3);
    // The next tree would stand at 6, beyond the run's end at 4, and z 10 is the end of the last
    // edge and gets no row. The trees come in order of rising x.
    std::vector<std::pair<float, float>> want = {{-24, 0}, {-14, 0}, {-4, 0}};
    EXPECT_EQ(trunks(rec), want);
}

TEST(ForestBuild, QuadsPerTreeType)
{
    for (int quads : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(quads);
        RecordingReceiver rec;
        ASSERT_EQ(extrude_forest(forest_of(tree(quads)), {rect(0, 0, 1, 1)}, 1, -big, -big, big,
                                 big, &rec),
                  1);
        // With 0 or 5 quads the point still counts as 1, but only the opening state and the
        // closing reset are sent.
        bool drawn = quads >= 1 && quads <= 4;
        ASSERT_EQ(rec.calls.size(), drawn ? 3u : 2u);
        EXPECT_EQ(rec.calls.front().type, REN_patch_begin_state);
        EXPECT_EQ(rec.calls.front().count, REN_list_quads);
        EXPECT_EQ(rec.calls.back().type, REN_patch_reset);
        EXPECT_EQ(rec.calls.back().count, 0);
        if (!drawn) continue;
        const RecordedPatch& p = rec.calls[1];
        EXPECT_EQ(p.type, REN_patch_quads);
        EXPECT_EQ(p.count, 4 * quads);
        // The quads spread evenly over half a turn.
        for (int q = 1; q < quads; ++q) {
            // Vertices 0 and 3 are the two feet of a quad, so the line between them gives its
            // direction on the ground. Quad q starts at vertex 4 * q.
            double a0 = std::atan2(p.z(3) - p.z(0), p.x(3) - p.x(0));
            double aq = std::atan2(p.z(4 * q + 3) - p.z(4 * q), p.x(4 * q + 3) - p.x(4 * q));
            // Taken modulo half a turn, because a quad pointing the other way lies in the same
            // plane. With 3 quads, quad 1 should be 60 degrees from quad 0.
            EXPECT_NEAR(std::remainder(aq - a0 - q * M_PI / quads, M_PI), 0, 1e-5) << q;
        }
    }
}

TEST(ForestBuild, OneTreesVerticesAndTextureCoordinates)
{
    tree_info_struct t = tree(1);
    t.min_h = 10;
    t.max_h = 20;
    t.sc = 0.25f;
    forest_info_struct f = forest_of(t);

    // The draws, in the builder's order: density, jitter, slope, type,
    // height, turn.
    srand(31);
    // Skips the density, jitter, slope and type draws. If the builder drew in another order or
    // number, the height and turn below would no longer match.
    for (int i = 0; i < 4; ++i)
        (void)rand();
    // The factor brings rand() into 0 to 1, and so the height into 10 to 20. The turn is one of 12
    // steps of 15 degrees, 0 to 165.
    double h = rand() * (1.0 / 2147483648.0) * 10 + 10;
    int k = rand() % 12;
    // The width is the height times the aspect, and sc splits it at the trunk. A height of 16
    // gives a width of 8, with 2 on the left and 6 on the right.
    double w = h * 0.5, l = w * 0.25, r = w - l;
    double c = std::cos(k * 15 * M_PI / 180), s = std::sin(k * 15 * M_PI / 180);

    // The same seed again, so the builder gets the draws just replayed. Nothing may call rand()
    // between here and extrude_forest.
    srand(31);
    RecordingReceiver rec;
    ASSERT_EQ(extrude_forest(f, {rect(0, 0, 1, 1)}, 1, -big, -big, big, big, &rec), 1);
    ASSERT_EQ(rec.primitives().size(), 1u);
    const RecordedPatch p = rec.primitives()[0];
    // Left foot, left top, right top, right foot, each as x, y, z, s, t.
    const double want[4][5] = {{-l * c, 0, -l * s, 0.25, 0.125},
                               {-l * c, h, -l * s, 0.25, 0.75},
                               {r * c, h, r * s, 0.5, 0.75},
                               {r * c, 0, r * s, 0.5, 0.125}};
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(p.x(v), want[v][0], 1e-4);
        EXPECT_NEAR(p.y(v), want[v][1], 1e-4);
        EXPECT_NEAR(p.z(v), want[v][2], 1e-4);
        EXPECT_EQ(p.s(v), (float)want[v][3]);
        EXPECT_EQ(p.t(v), (float)want[v][4]);
        EXPECT_EQ(p.normals[v * 3], 0);
        EXPECT_EQ(p.normals[v * 3 + 1], 1);
        EXPECT_EQ(p.normals[v * 3 + 2], 0);
    }
    EXPECT_FALSE(p.has_rgba);
    EXPECT_FALSE(p.has_st2);
    EXPECT_EQ(p.surface, 0);
    EXPECT_EQ(p.lod_near, 0);
    EXPECT_EQ(p.lod_far, 5000);
}

TEST(ForestBuild, DensityRowsTypesAndJitter)
{
    const Windings square = {rect(0, 0, 100, 100)};
    // Seeded once for all the blocks, which use up one sequence in turn. A block added or moved
    // changes the draws of those after it.
    srand(5);
    {
        RecordingReceiver rec;
        EXPECT_EQ(extrude_forest(forest_of(tree(1)), square, 0, -big, -big, big, big, &rec), 0);
        // A density of 0 sends nothing, not even the opening state and the reset.
        EXPECT_TRUE(rec.calls.empty());
    }
    {
        // A positive random_z: rows 2.5 m apart, a quarter of the points taken.
        forest_info_struct f = forest_of(tree(1));
        f.random_z = 0.5f;
        RecordingReceiver rec;
        int n = extrude_forest(f, square, 1, -big, -big, big, big, &rec);
        // 40 rows of 11 columns are 440 points, a quarter of them 110; the margin of 40 allows for
        // chance.
        EXPECT_GT(n, 440 / 4 - 40);
        EXPECT_LT(n, 440 / 4 + 40);
        std::set<float> rows;
        for (auto t : trunks(rec))
            rows.insert(t.second);
        EXPECT_GT(rows.size(), 20u);
        for (float z : rows)
            EXPECT_EQ(std::fmod(z, 2.5f), 0) << z;
    }
    {
        // Percentages adding up to 60 leave the rest of the points bare.
        tree_info_struct a = tree(1, 20), b = tree(2, 40);
        forest_info_struct f = forest_of(a);
        f.layers[0].trees.push_back(b);
        RecordingReceiver rec;
        int n = extrude_forest(f, square, 1, -big, -big, big, big, &rec);
        // Bare points are counted too, so this is still the whole grid.
        EXPECT_EQ(n, 110);
        // The types are told apart by their vertices, 4 for one quad and 8 for two. About 22 and
        // 44 are expected out of 110.
        int ones = 0, twos = 0;
        for (const RecordedPatch& p : rec.primitives())
            (p.count == 4 ? ones : twos)++;
        EXPECT_GT(ones, 10);
        EXPECT_GT(twos, 30);
        EXPECT_LT(ones + twos, 90);
    }
    {
        // A large jitter never leaves the row's run.
        forest_info_struct f = forest_of(tree(1));
        f.random_x = 1000;
        RecordingReceiver rec;
        EXPECT_EQ(extrude_forest(f, square, 1, -big, -big, big, big, &rec), 110);
        std::set<float> xs;
        for (auto t : trunks(rec)) {
            EXPECT_GE(t.first, 0);
            EXPECT_LE(t.first, 100);
            xs.insert(t.first);
        }
        // The set holds each value once, so a sum of 2 means that trees were held at both ends of
        // the run.
        EXPECT_EQ(xs.count(0.0f) + xs.count(100.0f), 2u);
    }
    {
        // A spacing that is not positive builds nothing instead of no end.
        forest_info_struct f = forest_of(tree(1));
        f.spacing_z = 0;
        RecordingReceiver rec;
        EXPECT_EQ(extrude_forest(f, square, 1, -big, -big, big, big, &rec), 0);
    }
}

namespace
{
// The hook is a plain function without a context argument, so the test passes the normal in, and
// gets the slot back, through these globals.
float ground_normal[3];
int ground_slot;
float ground(float x, float z, int slot, float* point, float* normal)
{
    ground_slot = slot;
    point[0] = x;
    point[1] = 50;
    point[2] = z;
    for (int i = 0; i < 3; ++i)
        normal[i] = ground_normal[i];
    return 50;
}
} // namespace

TEST(ForestBuild, TreesStandOnTheTerrainAndNotOnCliffs)
{
    REN_terrain_height_hook = ground;
    struct Case {
        float normal[3];
        int trees;
    } cases[] = {{{0, 1, 0}, 110}, {{1, 0, 0}, 0}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            ground_normal[i] = c.normal[i];
        RecordingReceiver rec;
        // The count stays 110 on the cliff as well, where the level normal means a vertical face.
        // Only the primitives show that no tree was drawn.
        EXPECT_EQ(extrude_forest(forest_of(tree(1)), {rect(0, 0, 100, 100)}, 1, -big, -big, big,
                                 big, &rec),
                  110);
        EXPECT_EQ((int)rec.primitives().size(), c.trees);
        EXPECT_EQ(ground_slot, 21);
        for (const RecordedPatch& p : rec.primitives())
            EXPECT_EQ(p.y(0), 50);
    }
    // The hook is global, and left set it would put later forests at height 50. The checks above
    // are all EXPECT, which don't return early, so this line is reached even when one fails.
    REN_terrain_height_hook = nullptr;
}
