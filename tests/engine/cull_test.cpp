// The culling tree and the bucket trees: where items are filed, how the
// spheres grow, and the walks over the nodes.

#include "engine/cull.h"

#include "engine/atmosphere.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Counts the calls and the items each call saw.
std::vector<int> g_chains;
// Gets the first item of one node's chain and records its length, so g_chains lists the visited
// nodes in the order of the walk.
void note_chain(REN_bucket_item* first)
{
    int n = 0;
    for (; first; first = first->next)
        ++n;
    g_chains.push_back(n);
}
// The same for iterate_all, which passes a pointer of the caller's through: here the int that
// counts the calls.
void note_chain_ref(REN_bucket_item* first, void* ref)
{
    ++*static_cast<int*>(ref);
    note_chain(first);
}

// Depth 7 over a 100 km square box.
struct Tree {
    UTL_lazy_mempool pool;
    REN_cull cull{&pool};
    // Destroying the buckets walks all filed items. Tests whose items are declared after the tree,
    // and so die before it, set root to null at the end to keep that walk off dead items.
    REN_buckets buckets{&pool, note_chain};
    explicit Tree(int depth = 7) { cull.reset(depth, 0, -100, 0, 100000, 100, 100000); }
};

} // namespace

TEST(Cull, LevelAndCellOfASphere)
{
    // A cell at level n is 100 km / 2^n wide, and a sphere goes to the deepest level whose cells
    // are at least as wide as its radius. Radius 5000 fits cells of 6250 m at level 4 but not the
    // 3125 m of level 5. The centre then picks the cell: 50000 / 6250 is 8, and 10000 / 6250 is 1
    // after rounding down.
    struct {
        double x, z, r;
        int level, ix, iz;
    } cases[] = {
        {1000, 2000, 50, 7, 1, 2},          // cells of 781.25 m
        {50000, 10000, 5000, 4, 8, 1},      // cells of 6250 m
        {50000, 50000, 60000, 0, 0, 0},     // the root
        {-500, 120000, 50, 7, 0, 127},      // centre outside: border cell
        {99999, 0, 0, 7, 127, 0},           // radius 0: the deepest level
        {30000, 30000, 25000, 2, 1, 1},     // 25 km: cells of 25 km
        {30000, 30000, 25000.001, 1, 0, 0}, // a hair more: one level up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z << " " << c.r);
        Tree t;
        REN_bucket_item item{};
        double s[4] = {c.x, 0, c.z, c.r};
        REN_bucket_node* node = t.cull.insert(s, 100, &item, &t.buckets);
        // Asking for the expected level and cell returns the node already there, so equal pointers
        // prove where the item went.
        EXPECT_EQ(node, t.buckets.find_make_bucket(c.level, c.ix, c.iz));
        EXPECT_EQ(node->items, &item);
        t.buckets.root = nullptr; // the item lives on the stack
    }
}

TEST(Cull, DepthZeroFilesAtTheRoot)
{
    Tree t(0);
    REN_bucket_item a{}, b{};
    double s1[4] = {10, 0, 10, 1}, s2[4] = {90000, 0, 90000, 0};
    EXPECT_EQ(t.cull.insert(s1, 1, &a, &t.buckets), t.buckets.root);
    EXPECT_EQ(t.cull.insert(s2, 1, &b, &t.buckets), t.buckets.root);
    // A new item goes to the head of the chain, so the latest insert comes first.
    EXPECT_EQ(t.buckets.root->items, &b);
    EXPECT_EQ(b.next, &a);
    t.buckets.root = nullptr;
}

TEST(Cull, SpheresGrowAlongThePath)
{
    Tree t;
    REN_bucket_item a{}, b{}, c{};
    double s0[4] = {1000, 0, 1000, 0};
    t.cull.insert(s0, 1, &a, &t.buckets);
    // Radius 0 changes no sphere: every node on the path stays empty.
    for (REN_cull_node* n = t.cull.root; n; n = n->child[0])
        EXPECT_EQ(n->sphere[3], 0.0);
    // A sphere of radius 0 counts as empty, so the first real one is taken over as it is.
    double s1[4] = {1000, 0, 1000, 10};
    t.cull.insert(s1, 1, &b, &t.buckets);
    EXPECT_DOUBLE_EQ(t.cull.root->sphere[3], 10.0);
    // The centres are 100 m apart, so the smallest sphere around both has radius (100 + 10 + 10) /
    // 2 = 60 and its centre halfway, at 1050.
    double s2[4] = {1100, 0, 1000, 10};
    t.cull.insert(s2, 1, &c, &t.buckets);
    EXPECT_NEAR(t.cull.root->sphere[0], 1050.0, 1e-3);
    EXPECT_NEAR(t.cull.root->sphere[3], 60.0, 1e-3);
    t.buckets.root = nullptr;
}

TEST(Cull, GrowSphere)
{
    // The last case in numbers: the centres are 5 apart, so the radius is (5 + 2 + 1) / 2 = 4. The
    // centre moves 4 - 2 = 2 from a towards b, along (0, 0.6, 0.8), to (0, 1.2, 1.6).
    struct {
        double a[4], b[4], want[4];
    } cases[] = {
        {{1, 2, 3, 4}, {9, 9, 9, 0}, {1, 2, 3, 4}},     // b empty
        {{1, 2, 3, 0}, {5, 6, 7, 2}, {5, 6, 7, 2}},     // a empty
        {{0, 0, 0, 10}, {1, 0, 0, 2}, {0, 0, 0, 10}},   // b inside a
        {{1, 0, 0, 2}, {0, 0, 0, 10}, {0, 0, 0, 10}},   // a inside b
        {{0, 0, 0, 1}, {10, 0, 0, 1}, {5, 0, 0, 6}},    // apart
        {{0, 0, 0, 5}, {0, 0, 0, 5}, {0, 0, 0, 5}},     // the same
        {{0, 0, 0, 2}, {0, 3, 4, 1}, {0, 1.2, 1.6, 4}}, // overlapping
    };
    // Not const, because grow_sphere writes the result into its first argument.
    for (auto& c : cases) {
        grow_sphere(c.a, c.b);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.a[i], c.want[i], 1e-5) << i;
    }
}

TEST(Cull, FarDistanceStaysUnlimited)
{
    Tree t;
    std::vector<REN_bucket_item> items(5);
    // The tree keeps the largest value so far, but -1 stands for no limit and has to win over any
    // number. A plain maximum would return to 400 at the fourth item.
    const double far2[] = {100, 50, -1, 400, 10};
    const double want[] = {100, 100, -1, -1, -1};
    for (int i = 0; i < 5; ++i) {
        double s[4] = {500.0 * i, 0, 500, 10};
        t.cull.insert(s, far2[i], &items[(size_t)i], &t.buckets);
        EXPECT_EQ(t.buckets.max_far2, want[i]) << i;
    }
    t.buckets.root = nullptr;
}

TEST(Cull, Remove)
{
    Tree t;
    REN_bucket_item a{}, b{}, c{}, stranger{};
    double s[4] = {1000, 0, 1000, 10};
    REN_bucket_node* node = t.cull.insert(s, 1, &a, &t.buckets);
    t.cull.insert(s, 1, &b, &t.buckets);
    EXPECT_EQ(t.cull.insert(s, 1, &c, &t.buckets), node);
    // Taken before the removals: a sphere that has grown stays as it is when items leave, so it
    // may be larger than its contents need.
    const double radius = t.cull.root->sphere[3];
    // An item that is not in the chain is ignored and the chain stays c, b, a.
    t.cull.remove(node, &stranger, &t.buckets);
    EXPECT_EQ(node->items, &c);
    t.cull.remove(node, &c, &t.buckets); // the head: the second becomes the head
    EXPECT_EQ(node->items, &b);
    // Takes the last item, so b must end the chain afterwards.
    t.cull.remove(node, &a, &t.buckets);
    EXPECT_EQ(node->items, &b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(t.cull.root->sphere[3], radius);
    t.buckets.root = nullptr;
}

TEST(Cull, WalksCallOncePerNonEmptyNode)
{
    g_chains.clear();
    {
        std::vector<REN_bucket_item> items(6); // outlives the tree's destroy walk
        UTL_lazy_mempool pool;
        REN_cull cull(&pool);
        cull.reset(7, 0, -100, 0, 100000, 100, 100000);
        REN_buckets buckets(&pool, note_chain);
        // Three items share one deepest cell, one lies in the eastern half, and two are too large
        // for any level but the root. They go in as 3, 1, 2 while the walk must report 2, 3, 1, so
        // the order comes from the tree and not from the inserts. The empty nodes on the way down
        // get no call.
        const double spheres[6][4] = {{1000, 0, 1000, 10},    {1000, 0, 1000, 10},
                                      {1000, 0, 1000, 10},    {90000, 0, 1000, 10},
                                      {50000, 0, 50000, 6e4}, {50000, 0, 50000, 6e4}};
        for (int i = 0; i < 6; ++i)
            cull.insert(const_cast<double*>(spheres[i]), 1, &items[(size_t)i], &buckets);
        int calls = 0;
        buckets.iterate_all(note_chain_ref, &calls);
        EXPECT_EQ(calls, 3);
        // Pre-order: the root first, then child 0's cell, then child 1's.
        EXPECT_EQ(g_chains, (std::vector<int>{2, 3, 1}));
        // Cleared so that the check after the block sees only what the destructor reports.
        g_chains.clear();
    } // the destroy walk
    EXPECT_EQ(g_chains, (std::vector<int>{2, 3, 1}));
}

TEST(Cull, IdentityTurnKeepsEverything)
{
    // The planet is global state: it is set here so the result does not depend on earlier tests,
    // and put back when the guard goes out of scope.
    state_guard keep(atmo);
    atmo.set_to_planet(0);
    Tree t;
    REN_bucket_item a{};
    double s[4] = {1000, 20, 3000, 10};
    t.cull.insert(s, 1, &a, &t.buckets);
    // The identity quaternion, with the scalar part first.
    double q[4] = {1, 0, 0, 0};
    t.cull.rotate(nullptr, q);
    for (REN_cull_node* n = t.cull.root; n; n = n->child[0]) {
        // Nodes without a sphere have no meaningful centre to compare.
        if (n->sphere[3] == 0) continue;
        EXPECT_NEAR(n->sphere[0], 1000, 1);
        EXPECT_NEAR(n->sphere[1], 20, 1);
        EXPECT_NEAR(n->sphere[2], 3000, 1);
    }
    // The box is turned along with the spheres, so its limits have to come back unchanged too,
    // within a metre.
    EXPECT_NEAR(t.cull.x_max, 100000, 1);
    EXPECT_NEAR(t.cull.y_min, -100, 1);
    t.buckets.root = nullptr;
}

TEST(Cull, ResetOfAFreshTreeIsAccepted)
{
    UTL_lazy_mempool pool;
    REN_cull cull(&pool);
    cull.reset(7, 0, 0, 0, 10, 10, 10);
    // Without an insert there are no nodes yet that depend on the old depth and box, so a second
    // reset simply replaces both.
    cull.reset(3, 0, 0, 0, 20, 10, 20);
    EXPECT_EQ(cull.depth, 3);
    EXPECT_EQ(cull.x_max, 20);
}

namespace
{
// Called inside EXPECT_EXIT and so run in a child process, where the failed check can end the
// program without ending the tests.
void reset_after_insert()
{
    Tree t;
    REN_bucket_item a{};
    double s[4] = {10, 0, 10, 1};
    t.cull.insert(s, 1, &a, &t.buckets);
    t.cull.reset(7, 0, 0, 0, 1, 1, 1);
}
} // namespace

TEST(CullDeathTest, ResetAfterAnInsertIsFatal)
{
    // The text is a pattern looked for in the child's error output, so the exit must come from
    // this check and not from another one.
    EXPECT_EXIT(reset_after_insert(), testing::ExitedWithCode(1), "spheres==NULL");
}

namespace
{
void reset_too_deep()
{
    UTL_lazy_mempool pool;
    REN_cull cull(&pool);
    cull.reset(31, 0, 0, 0, 10, 10, 10); // the deepest a walk's stack holds
    cull.reset(32, 0, 0, 0, 10, 10, 10);
}
} // namespace

TEST(CullDeathTest, ResetDeeperThan31IsFatal)
{
    EXPECT_EXIT(reset_too_deep(), testing::ExitedWithCode(1), "depth<=31");
}
