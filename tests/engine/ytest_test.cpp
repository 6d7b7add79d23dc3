// The height-test triangle tree: where triangles are filed, the counters,
// the lookup under a point, turning and the statistics in the log.

#include "engine/ytest.h"

#include "engine/atmosphere.h"
#include "foundation/globals.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{

// A positively wound triangle over [x0, x1] x [z0, z1] of the x-z plane.
std::vector<float> ytri(float x0, float z0, float x1, float z1, float y = 0)
{
    // Nine floats, x y z per corner, with the right angle at (x0, z0). The triangle covers just
    // the half of the rectangle on that side of the line from (x1, z0) to (x0, z1), which matters
    // for the lookups under a point.
    return {x0, y, z0, x1, y, z0, x0, y, z1};
}

// The cells of a level that hold t, found without making nodes.
std::set<std::pair<int, int>> cells_holding(const REN_ytest_buckets& b, int level,
                                            const REN_ytest_tri* t)
{
    // A set hides a triangle filed twice in one cell, so FilingLevelAndCells also compares
    // rep_count with the size of the set.
    std::set<std::pair<int, int>> out;
    struct Walk {
        static void go(const REN_ytest_node* n, int l, int i, int j, int level,
                       const REN_ytest_tri* t, std::set<std::pair<int, int>>& out)
        {
            // Children that were never made are null and end the walk there.
            if (!n) return;
            if (l == level)
                for (const REN_ytest_tri_block* blk = n->blocks; blk; blk = blk->next)
                    for (const REN_ytest_tri* s : blk->slots)
                        if (s == t) out.insert({i, j});
            // Bit 0 of the child index steps along x and bit 1 along z, so child 3 of cell (2, 3)
            // is cell (5, 7) one level down.
            if (l < level)
                for (int c = 0; c < 4; ++c)
                    go(n->children[c], l + 1, 2 * i + (c & 1), 2 * j + (c >> 1), level, t, out);
        }
    };
    Walk::go(b.nodes, 0, 0, 0, level, t, out);
    return out;
}

int levels_holding_anything(const REN_ytest_buckets& b)
{
    int n = 0;
    for (int l = 0; l < b.depth; ++l)
        n += b.level_reps[l] != 0;
    return n;
}

std::vector<REN_ytest_tri*> found_at(const REN_ytest_buckets& b, float x, float z)
{
    std::vector<REN_ytest_tri*> out;
    b.for_tris_at(
        x, z,
        [](REN_ytest_tri* t, void* ref) {
            // Returning 0 lets the lookup go on to the next triangle, so out collects every hit in
            // the order visited.
            static_cast<std::vector<REN_ytest_tri*>*>(ref)->push_back(t);
            return 0;
        },
        &out);
    return out;
}

// Box 0 .. 512 m on x and z, depth 10: 512 cells of 1 m on the finest level.
struct BucketTree {
    // The pool must stand before b: members are built in this order and destroyed in reverse, and
    // b holds a pointer to the pool.
    UTL_lazy_mempool pool;
    REN_ytest_buckets b{&pool};
    explicit BucketTree(int depth = 10) { b.reset(depth, 0, -10, 0, 512, 10, 512); }
};

} // namespace

TEST(YTest, FilingLevelAndCells)
{
    // The expected level is the finest on which two cells, counted from the one with the low
    // corner, reach the far edge on both axes. From 5.2, cells of 1 m reach 7, so 7.0 stays on
    // level 9, while 7.001 needs the 2 m cells of level 8, which reach 8. From -3.5, the 2 m cells
    // reach just 0, so an end at 0.5 needs the 4 m cells of level 7.
    struct {
        float x0, z0, x1, z1;
        int level;
        std::set<std::pair<int, int>> cells;
    } cases[] = {
        {5.2f, 7.2f, 5.8f, 7.8f, 9, {{5, 7}, {5, 8}, {6, 7}, {6, 8}}},
        {511.2f, 7.2f, 511.8f, 7.8f, 9, {{511, 7}, {511, 8}}},           // the last column
        {0, 0, 512, 512, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},           // the whole box
        {5.2f, 7.2f, 7.0f, 7.8f, 9, {{5, 7}, {5, 8}, {6, 7}, {6, 8}}},   // ends on a line
        {5.2f, 7.2f, 7.001f, 7.8f, 8, {{2, 3}, {2, 4}, {3, 3}, {3, 4}}}, // a hair beyond
        {-3.5f, 7.2f, 0.5f, 7.8f, 7, {{0, 1}, {0, 2}}}, // below min_x: cells inside only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " " << c.z0 << " " << c.x1 << " " << c.z1);
        BucketTree t;
        std::vector<float> p = ytri(c.x0, c.z0, c.x1, c.z1);
        t.b.add_tri(p.data(), 4, 5);
        EXPECT_EQ(t.b.tri_count, 1);
        EXPECT_EQ(t.b.rep_count, (int)c.cells.size());
        EXPECT_EQ(t.b.level_reps[c.level], (int)c.cells.size());
        EXPECT_EQ(levels_holding_anything(t.b), 1);
        // A new triangle goes to the head of the tris list, so tris is the one just added.
        EXPECT_EQ(cells_holding(t.b, c.level, t.b.tris), c.cells);
        EXPECT_EQ(t.b.nodes->blocks, nullptr); // the root holds none
        // The surface sits in the low 16 bits and the layer above it: 4 and 5 give 327684.
        EXPECT_EQ(t.b.tris->surf_layer, 4u | (5u << 16));
    }
}

// Triangles filed one after another into one tree each land in their own
// level's cells, also where a cell of another level has the same numbers.
TEST(YTest, OneTreeFilesEachTriangleAtItsOwnLevel)
{
    struct {
        float x0, z0, x1, z1;
        int level;
        std::set<std::pair<int, int>> cells;
    } cases[] = {
        {-3.5f, 7.2f, 0.5f, 7.8f, 7, {{0, 1}, {0, 2}}},
        {0, 0, 512, 512, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {0.2f, 0.2f, 0.8f, 0.8f, 9, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {0.2f, 0.2f, 255.0f, 255.0f, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    };
    BucketTree t;
    std::vector<const REN_ytest_tri*> filed;
    for (const auto& c : cases) {
        std::vector<float> p = ytri(c.x0, c.z0, c.x1, c.z1);
        t.b.add_tri(p.data(), 4, 5);
        filed.push_back(t.b.tris);
    }
    // Checked after all the filings, so a later triangle that disturbed an earlier one would show.
    for (size_t k = 0; k < filed.size(); ++k)
        EXPECT_EQ(cells_holding(t.b, cases[k].level, filed[k]), cases[k].cells) << "case " << k;
}

// A tile holds millions of triangles: their records, blocks and nodes take
// no more of the pools than their own size, to the pointer.
TEST(YTest, RecordsTakeTheirOwnSizeOfThePools)
{
    // Rounds a size up to the next multiple of the pool's packed alignment; with an alignment of
    // 8, 20 bytes would count as 24.
    auto packed = [](size_t n) {
        const size_t p = UTL_lazy_mempool::packed_align;
        return (n + p - 1) / p * p;
    };
    BucketTree t;
    // The steps of 40 m keep the six apart, so each opens a first block in four cells of its own:
    // 24 blocks.
    for (int k = 0; k < 6; ++k) {
        std::vector<float> p = ytri(5.2f + 40 * k, 7.2f, 5.8f + 40 * k, 7.8f);
        t.b.add_tri(p.data(), 4, 5);
    }
    std::vector<float> p = ytri(5.2f, 7.2f, 5.8f, 7.8f); // a fifth in the same cells
    for (int k = 0; k < 4; ++k)
        t.b.add_tri(p.data(), 4, 5);
    // A block holds four triangles, so the fifth in each of the first four cells starts a second
    // block there: 24 + 4 = 28.
    EXPECT_EQ(t.b.item_count, 6 * 4 + 4);
    // The pool handed to the tree takes just the triangle records, 6 + 4 of them; nodes and blocks
    // are counted in node_pool.
    EXPECT_EQ(t.pool.allocated, 10 * packed(sizeof(REN_ytest_tri)));
    EXPECT_EQ(t.b.node_pool->allocated,
              (size_t)t.b.node_count * packed(sizeof(REN_ytest_node)) +
                  (size_t)t.b.item_count * packed(sizeof(REN_ytest_tri_block)));
}

TEST(YTest, PastTheBoxListedNotFiled)
{
    BucketTree t;
    std::vector<float> p = ytri(500, 10, 513, 11);
    t.b.add_tri(p.data(), 1, 5);
    EXPECT_EQ(t.b.tri_count, 1);
    EXPECT_EQ(t.b.rep_count, 0);
    EXPECT_EQ(t.b.nodes, nullptr);
    EXPECT_NE(t.b.tris, nullptr);
    // The point lies inside the triangle, yet the lookup goes through the cells and so misses one
    // that is merely listed.
    EXPECT_TRUE(found_at(t.b, 501, 10.2f).empty());
    t.b.reset(10, 0, 0, 0, 1024, 1, 1024); // only listed: reset is accepted
    EXPECT_EQ(t.b.max_x, 1024);
}

TEST(YTest, FiveTrianglesInTwoBlocksAndTheirLookupOrder)
{
    BucketTree t;
    std::vector<REN_ytest_tri*> made;
    for (int k = 0; k < 5; ++k) {
        std::vector<float> p = ytri(5.1f, 7.1f, 5.9f, 7.9f, (float)k);
        t.b.add_tri(p.data(), k, 5);
        made.push_back(t.b.tris);
    }
    REN_ytest_node* cell = t.b.find_make_node(9, 5, 7);
    ASSERT_NE(cell->blocks, nullptr);
    ASSERT_NE(cell->blocks->next, nullptr);
    EXPECT_EQ(cell->blocks->next->next, nullptr);
    EXPECT_EQ(t.b.item_count, 8); // two blocks in each of the four cells
    // The newest block comes first in a cell's chain, and slots are read in filing order: the
    // fifth triangle, alone in its block, precedes the first four.
    const std::vector<REN_ytest_tri*> want = {made[4], made[0], made[1], made[2], made[3]};
    EXPECT_EQ(found_at(t.b, 5.2f, 7.2f), want);
    // This point is in cell (5, 7) too, so the triangles are reached there and it is the test
    // against their edges that rejects them.
    EXPECT_TRUE(found_at(t.b, 5.8f, 7.8f).empty()); // past the hypotenuse
    EXPECT_TRUE(found_at(t.b, -1, 7.2f).empty());
}

TEST(YTest, Spans)
{
    BucketTree t;
    // An empty span, even of null pointers, adds nothing and makes no root node.
    t.b.add_tris(nullptr, nullptr, 1, 5);
    EXPECT_EQ(t.b.tri_count, 0);
    EXPECT_EQ(t.b.nodes, nullptr);
    std::vector<float> span;
    for (int k = 0; k < 3; ++k) {
        std::vector<float> p = ytri(10.0f * k + 1, 1, 10.0f * k + 2, 2);
        span.insert(span.end(), p.begin(), p.end());
    }
    int surfs[3] = {7, 8, 9};
    t.b.add_tris_with_surf(span.data(), span.data() + span.size(), surfs, 60);
    EXPECT_EQ(t.b.tri_count, 3);
    // The list runs from newest to oldest, so the surfaces are compared from the last one back.
    int k = 2;
    for (REN_ytest_tri* r = t.b.tris; r; r = r->next, --k)
        EXPECT_EQ(r->surf_layer, (uint32_t)surfs[k] | (60u << 16));
    t.b.add_tris(span.data(), span.data() + span.size(), 3, 5);
    EXPECT_EQ(t.b.tri_count, 6);
    EXPECT_EQ(t.b.tris->surf_layer, 3u | (5u << 16));
}

TEST(YTest, IdentityTurnRebuildsTheIndex)
{
    state_guard keep(atmo);
    atmo.set_to_planet(0);
    BucketTree t;
    std::vector<float> p = ytri(5.2f, 7.2f, 5.8f, 7.8f, 3);
    t.b.add_tri(p.data(), 1, 5);
    // The scalar part comes first, so this quaternion turns nothing.
    double q[4] = {1, 0, 0, 0};
    t.b.rotate(nullptr, q, nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t.b.tris->pts[i], p[(size_t)i], 1.0f) << i;
    EXPECT_NEAR(t.b.max_x, 512, 1);
    EXPECT_EQ(t.b.tri_count, 1);
    // The turn files the triangle again without clearing these counters: 4 from before plus 4 new
    // ones make 8, while tri_count stays 1.
    EXPECT_EQ(t.b.rep_count, 8);
    EXPECT_EQ(t.b.level_reps[9], 8);
    EXPECT_EQ(found_at(t.b, 5.3f, 7.3f).size(), 1u);

    UTL_lazy_mempool pool;
    REN_ytest_buckets wide(&pool);
    // This tree stays empty; as the third argument of rotate it just supplies the bounds of the
    // new box.
    wide.reset(10, -100, 0, 50, 600, 1, 700);
    t.b.rotate(nullptr, q, &wide);
    EXPECT_NEAR(t.b.min_x, -100, 1);
    EXPECT_NEAR(t.b.max_x, 600, 1);
    EXPECT_NEAR(t.b.min_z, 0, 1);
    EXPECT_NEAR(t.b.max_z, 700, 1);
}

TEST(YTest, Dump)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    // Depth 2 leaves levels 0 and 1, with 256 m cells on the latter. The small triangle goes into
    // all four of them, which gives 1 + 4 nodes, 4 reps and 4 blocks.
    BucketTree t(2);
    std::vector<float> p = ytri(10, 10, 20, 20);
    t.b.add_tri(p.data(), 1, 5);
    t.b.dump();
    // The log is closed before it is read back, so that buffered text has reached the file.
    xer.close();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt"),
              "0: 0 tris\n1: 4 tris\nNODES: 5\nTRIS : 1\nREPS : 4\nITEMS: 4\n");
}

namespace
{
void reset_after_filing()
{
    BucketTree t;
    std::vector<float> p = ytri(1, 1, 2, 2);
    t.b.add_tri(p.data(), 1, 5);
    // Filing has made nodes, and reset demands that there are none; a tree with triangles merely
    // listed passes, as in PastTheBoxListedNotFiled.
    t.b.reset(10, 0, 0, 0, 1, 1, 1);
}
} // namespace

TEST(YTestDeathTest, ResetAfterFilingIsFatal)
{
    // The call runs in a child process, so its exit with code 1 does not end the test program; the
    // text is matched against the child's standard error.
    EXPECT_EXIT(reset_after_filing(), testing::ExitedWithCode(1), "nodes==NULL");
}
