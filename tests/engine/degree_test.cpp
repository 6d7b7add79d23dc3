// The degree tile: its sorted layer list, the placement bins, and a whole
// tile of layers, patches and triangles built and freed.

#include "engine/degree.h"

#include "engine/atmosphere.h"
#include "engine/graphstate.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Global to the program, so it carries over from test to test; each test that reads it sets it to
// zero just before the step it measures.
int g_deleted = 0;

// A state that can be told apart by one number: two made with the same day match, two with
// different days do not. Its destructor is the evidence for who owned the state and when it was
// let go.
class CountedState : public REN_graphstate_object
{
  public:
    explicit CountedState(int day) { set_for_object(day, 0); }
    ~CountedState() override { ++g_deleted; }
};

// Walks the list from its head, so the vector shows list order, with a number repeated for each
// layer that has it.
std::vector<int> numbers(const REN_degree& d)
{
    std::vector<int> out;
    for (REN_layer* l = d.layers; l; l = l->next)
        out.push_back(l->number);
    return out;
}

// Gives the layers themselves in list order, for tests where several layers share a number and the
// number alone can't say which is which.
std::vector<REN_layer*> list_of(const REN_degree& d)
{
    std::vector<REN_layer*> out;
    for (REN_layer* l = d.layers; l; l = l->next)
        out.push_back(l);
    return out;
}

} // namespace

TEST(Degree, FirstLayerOfAnEmptyTile)
{
    REN_degree d;
    EXPECT_EQ(d.layers, nullptr);
    EXPECT_EQ(d.is_marked_for_death(), 0);
    EXPECT_EQ(d.car_target, 0);
    for (REN_degree* n : d.neighbours)
        EXPECT_EQ(n, nullptr);
    // The serial counter is global, so the expected serials are counted from its value here and
    // not from zero.
    const int serial = REN_layer_serial;
    CountedState* s = new CountedState(12);
    // Starts at -1 so that the 1 expected below must have been written by the call.
    int created = -1;
    REN_layer* l = d.UTIL_find_build_layer(5, s, &created, 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(d.layers, l);
    EXPECT_EQ(l->number, 5);
    EXPECT_EQ(l->state, s);
    EXPECT_EQ(l->serial, serial);
    EXPECT_EQ(l->patches.pool, &d.pool);
    // Both the state and the created flag may be null; the layer is still made and takes the next
    // serial.
    REN_layer* m = d.UTIL_find_build_layer(6, nullptr, nullptr, 0);
    EXPECT_EQ(m->serial, serial + 1);
    EXPECT_EQ(REN_layer_serial, serial + 2);
}

TEST(Degree, NewLayersGoInNumberOrder)
{
    struct {
        int number;
        std::vector<int> after;
    } cases[] = {
        {30, {5, 25, 30, 1950}},
        {1, {1, 5, 25, 1950}},
        {3000, {5, 25, 1950, 3000}},
        {25, {5, 25, 25, 1950}}, // behind the existing 25 (states differ)
    };
    for (const auto& c : cases) {
        REN_degree d;
        for (int n : {5, 25, 1950})
            d.UTIL_find_build_layer(n, new CountedState(n), nullptr, 0);
        int created = 0;
        // Day 7 differs from the days 5, 25 and 1950 already in the tile, so even number 25 finds
        // no match and a new layer must be made.
        REN_layer* l = d.UTIL_find_build_layer(c.number, new CountedState(7), &created, 0);
        EXPECT_EQ(created, 1);
        EXPECT_EQ(numbers(d), c.after) << c.number;
        std::vector<REN_layer*> layers = list_of(d);
        int pos = 0;
        // The search goes by pointer, as in the last case two layers carry number 25 and only one
        // of them is new.
        while (layers[(size_t)pos] != l)
            ++pos;
        EXPECT_EQ(c.after[(size_t)pos], c.number);
        if (c.number == 25) {
            EXPECT_EQ(pos, 2);
        }
    }
}

// The tile takes ownership of the state it is handed. On a match the existing layer keeps its own
// state and the one passed in is deleted, so a caller must not use its pointer after the call.
TEST(Degree, MatchingStatesShareALayer)
{
    REN_degree d;
    g_deleted = 0;
    int created = 0;
    REN_layer* a = d.UTIL_find_build_layer(1950, new CountedState(12), &created, 0);
    REN_layer* b = d.UTIL_find_build_layer(1950, new CountedState(12), &created, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(g_deleted, 1); // the second state
    REN_layer* c = d.UTIL_find_build_layer(1950, new CountedState(13), &created, 0);
    EXPECT_NE(c, a);
    EXPECT_EQ(created, 1);
    // The layer with day 13 goes directly behind the one with day 12: within a number, layers
    // stand in the order they were made.
    EXPECT_EQ(a->next, c);
    // A state of another number never matches across numbers.
    REN_layer* e = d.UTIL_find_build_layer(1940, new CountedState(12), &created, 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(d.layers, e);
    // force_new: a new layer after every layer of the same number.
    REN_layer* f = d.UTIL_find_build_layer(1950, new CountedState(12), &created, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(c->next, f);
    EXPECT_EQ(f->next, nullptr);
    // Still 1: the forced layer took its state over although the first layer of 1950 has a
    // matching one, so nothing was merged and nothing deleted.
    EXPECT_EQ(g_deleted, 1);
    // Null state: the first layer of the number, whatever its state.
    EXPECT_EQ(d.UTIL_find_build_layer(1950, nullptr, &created, 0), a);
    EXPECT_EQ(created, 0);
    REN_layer* g = d.UTIL_find_build_layer(60, nullptr, &created, 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(g->state, nullptr);
    // The three layers of 1950 are those with days 12 and 13 and the forced one; 60 and 1940 were
    // made later but sort ahead of them by number.
    EXPECT_EQ(numbers(d), (std::vector<int>{60, 1940, 1950, 1950, 1950}));
    // A layer without a state is never asked to match.
    EXPECT_NE(d.UTIL_find_build_layer(60, new CountedState(1), &created, 0), g);
    EXPECT_EQ(created, 1);
}

TEST(Degree, KillLayer)
{
    struct {
        int victim; // index in the list; -1 a foreign layer
        std::vector<int> after;
    } cases[] = {
        {0, {25, 1950}},
        {1, {5, 1950}},
        {2, {5, 25}},
        {-1, {5, 25, 1950}},
    };
    for (const auto& c : cases) {
        REN_degree d;
        for (int n : {5, 25, 1950})
            d.UTIL_find_build_layer(n, new CountedState(n), nullptr, 0);
        // A second tile supplies a layer that is not in the first one's list. Passing it to
        // kill_layer must delete nothing and leave both lists as they were.
        REN_degree other;
        REN_layer* foreign = other.UTIL_find_build_layer(5, new CountedState(5), nullptr, 0);
        // Reset inside the loop, after building, because the tiles of the previous case deleted
        // their states when they went out of scope.
        g_deleted = 0;
        d.kill_layer(c.victim < 0 ? foreign : list_of(d)[(size_t)c.victim]);
        EXPECT_EQ(numbers(d), c.after) << c.victim;
        EXPECT_EQ(g_deleted, c.victim < 0 ? 0 : 1);
        EXPECT_EQ(other.layers, foreign);
    }
    // Killing the layers of an empty tile is allowed, and the tile can be filled again afterwards.
    REN_degree d;
    d.kill_layers();
    EXPECT_EQ(d.layers, nullptr);
    for (int n : {5, 25, 1950})
        d.UTIL_find_build_layer(n, new CountedState(n), nullptr, 0);
    g_deleted = 0;
    d.kill_layers();
    EXPECT_EQ(d.layers, nullptr);
    EXPECT_EQ(g_deleted, 3);
}

// The tile is cut into 4 x 4 bins numbered ix * 4 + iz, with ix counted from the west edge and iz
// from the north. For longitude -118 + 0.25 and latitude 35 - 0.25 both offsets are 0.25 * 4 = 1,
// giving bin 5. The south-east corner would give 4 and 4, which are clamped to 3 and 3, bin 15.
TEST(Degree, PlacementBins)
{
    REN_degree d;
    d.lon = -118;
    d.lat = 34;
    struct {
        double lon, lat;
        int bin;
    } cases[] = {
        {-118 + 0.999, 34 + 0.001, 15}, // ix 3, iz 3
        {-118, 35, 0},                  // the north-west corner
        {-118 + 0.25, 35 - 0.25, 5},    // ix 1, iz 1
        {-118 + 0.1, 34.6, 1},          // ix 0, iz 1
        {-119, 36, 0},                  // outside: clamped
        {-117, 34, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.bin_index(c.lon, c.lat), c.bin) << c.lon << " " << c.lat;
}

// The mark can be taken back: a tile set for death with 1 is an ordinary one again after 0.
TEST(Degree, DeathMark)
{
    REN_degree d;
    d.set_for_death(1);
    EXPECT_EQ(d.is_marked_for_death(), 1);
    d.set_for_death(0);
    EXPECT_EQ(d.is_marked_for_death(), 0);
}

TEST(Degree, WholeTileTurnsItsPlacementsAndEdges)
{
    // set_to_planet overwrites the global atmosphere, so the guard takes its value first.
    state_guard keep(atmo);
    atmo.set_to_planet(0);
    REN_degree d;
    d.cull.reset(7, -1000, 0, -1000, 1000, 100, 1000);
    d.terrain_tree.reset(10, -1000, -10, -1000, 1000, 10, 1000);
    d.hard_tree.reset(10, -1000, -10, -1000, 1000, 10, 1000);
    float t[9] = {10, 5, 0, 20, 5, 0, 10, 5, 10};
    d.terrain_tree.add_tri(t, 4, 5);
    d.facade_bins[6].push_back({0, 2, {10, 5, 0}});
    beach_placement b{};
    b.points.push_back(Point3(10, 5, 0));
    b.normals.push_back(Point3(1, 0, 0));
    d.beach_bins[3].push_back(b);
    d.forests.push_back({0, 1.0f, {{0, 5, 10}}});
    d.edges[2][0.5f] = {{10, 5, 0}, {1, 0, 0}};
    // The chain runs from (10, 5, 0) to (0, 5, 10) by way of a corner at (10, 5, 10), so start,
    // end and shape point each need their own turn.
    const float from[3] = {10, 5, 0}, to[3] = {0, 5, 10}, shape[3] = {10, 5, 10};
    RoadChain_t* chain = d.roads.AddSimpleSegment(1, 1, 2, from, to, false);
    d.roads.AddShapePoint(chain, 1, shape);
    REN_bezier_placement str;
    str.chains = {{10, 5, 0}};
    d.string_bins[0].push_back(str);
    // A quaternion holds half the angle, so the cosine and sine of 45 degrees make a quarter turn.
    // It takes x to z and z to -x: (10, 5, 0) ends near z = 10 and (0, 5, 10) near x = -10.
    const double q[4] = {std::cos(M_PI / 4), 0, 0, std::sin(M_PI / 4)};
    d.rotate_whole_degree(nullptr, const_cast<double*>(q));
    EXPECT_NEAR(d.facade_bins[6][0].points[2], 10, 1);
    EXPECT_NEAR(d.beach_bins[3][0].points[0].z, 10, 1);
    // Normals are directions and keep their length: (1, 0, 0) becomes (0, 0, 1), hence the much
    // tighter tolerance than for the points.
    EXPECT_NEAR(d.beach_bins[3][0].normals[0].z, 1, 1e-6);
    EXPECT_NEAR(d.forests[0].polygons[0][0], -10, 1);
    EXPECT_NEAR(d.edges[2][0.5f].point[2], 10, 1);
    EXPECT_NEAR(d.edges[2][0.5f].normal[2], 1, 1e-6);
    EXPECT_NEAR(d.terrain_tree.tris->pts[2], 10, 1);
    EXPECT_NEAR(chain->start->z, 10, 1);
    EXPECT_NEAR(chain->end->x, -10, 1);
    EXPECT_NEAR(chain->shape_points[0], -10, 1);
    EXPECT_NEAR(chain->shape_points[2], 10, 1);
    EXPECT_EQ(d.string_bins[0][0].chains[0][0], 10); // object strings stay
}

// A tile of thousands of layers, patches and triangles, all freed with it.
TEST(Degree, ABigTileIsBuiltAndFreed)
{
    g_deleted = 0;
    // Counts the global list of groups before the tile exists, so that groups left by other tests
    // don't disturb the comparison at the end.
    const int groups_before = [] {
        int n = 0;
        for (xdl_group* g = all_xdl_groups; g; g = g->next)
            ++n;
        return n;
    }();
    {
        REN_degree d;
        d.cull.reset(7, 0, -100, 0, 100000, 100, 100000);
        d.terrain_tree.reset(10, 0, -100, 0, 100000, 100, 100000);
        d.hard_tree.reset(10, 0, -100, 0, 100000, 100, 100000);
        xdl_group* g = xdl_allocate_group(xdl_store_memory);
        std::vector<xdl*> lists;
        // A fixed seed with its own generator places the triangles identically on each run,
        // without touching the state of rand.
        unsigned seed = 1;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (float)((seed >> 8) % 100000);
        };
        // Indices i and i + 2001 share a layer number but have days 501 apart: 0 and 2001 both ask
        // for number 0, with days 0 and 501. So the list also gets neighbours of equal number.
        for (int i = 0; i < 3000; ++i) {
            REN_layer* l =
                d.UTIL_find_build_layer(i % 2001, new CountedState(i % 1500), nullptr, 0);
            xdl* list = xdl_allocate(g, GL_TRIANGLES, 0, 0, 0, 0);
            float x = next(), z = next();
            float tri[9] = {x, 0, z, x + 30, 0, z, x, 0, z + 30};
            xdl_add_command(list, GL_TRIANGLES, 3, tri, nullptr, nullptr, nullptr, nullptr);
            xdl_finish(list);
            lists.push_back(list);
            scene_patch_struct* p = new scene_patch_struct(list);
            // The last value is 25 plus (i % 7) * 1000, thus from 25 to 6025, which spreads the
            // patches over very different sizes.
            double s[4] = {x, 0, z, 25.0 + i % 7 * 1000};
            d.cull.insert(s, i % 3 ? 1e6 : -1, p, &l->patches);
            d.terrain_tree.add_tri(tri, 4, 5);
            d.hard_tree.add_tri(tri, 12, l->number);
        }
        xdl_finalize_group(g);
        int layers = 0;
        for (REN_layer* l = d.layers; l; l = l->next) {
            ++layers;
            if (l->next) {
                EXPECT_LE(l->number, l->next->number);
            }
        }
        // A state that found a match was deleted at once and made no layer, so layers and
        // deletions together must account for all 3000 states.
        EXPECT_EQ(layers, 3000 - g_deleted);
        EXPECT_EQ(d.terrain_tree.tri_count, 3000);
    }
    int after = 0;
    for (xdl_group* g = all_xdl_groups; g; g = g->next)
        ++after;
    // The test itself destroys neither the lists nor their group; the count returns to its start
    // because they go with the tile's patches.
    EXPECT_EQ(after, groups_before);
    EXPECT_EQ(g_deleted, 3000);
}
