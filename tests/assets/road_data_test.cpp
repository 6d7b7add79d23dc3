#include "assets/road_data.h"

#include "assets/geometry.h"
#include "assets/road_def.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Ground points by name: junction id i lies at pts[i].
const float pts[][3] = {{0, 0, 0}, {0, 0, 0}, {10, 1, 0}, {20, 2, 0}, {30, 3, 0}, {10, 0, 10}};

std::vector<float> xyz(const float* p)
{
    return {p[0], p[1], p[2]};
}

// The junction ids along a chain with its shape points, as "id (x y z) ... id".
std::string describe(const RoadChain_t& c)
{
    std::string s = std::to_string(c.start->id);
    for (size_t i = 0; i < c.shape_points.size(); i += 3)
        s += " (" + std::to_string((int)c.shape_points[i]) + " " +
             std::to_string((int)c.shape_points[i + 1]) + " " +
             std::to_string((int)c.shape_points[i + 2]) + ")";
    return s + " " + std::to_string(c.end->id);
}

// Every junction's chains point at chains of the bucket, which end there.
void expect_consistent(const RoadData& net)
{
    const auto& bucket = net.bucket_chains[0][0];
    for (const RoadJunction_t* j : net.junction_set)
        for (const RoadChain_t* c : j->chains) {
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c >= bucket.data() && c < bucket.data() + bucket.size());
            EXPECT_TRUE(c->start == j || c->end == j);
        }
}

} // namespace

TEST(RoadData, StraightSegmentsMergeIntoOneChainKeepingTheirPoints)
{
    RoadData net;
    // P(1) -> Q(2), R(3) -> Q(2) (against the others), R(3) -> S(4), one
    // shape point on the last.
    net.AddSimpleSegment(0, 1, 2, pts[1], pts[2], false);
    net.AddSimpleSegment(0, 3, 2, pts[3], pts[2], false);
    RoadChain_t* last = net.AddSimpleSegment(0, 3, 4, pts[3], pts[4], false);
    const float mid[3] = {25, 9, 1};
    net.AddShapePoint(last, 1, mid);
    net.ProcessChains(true, -200, 200, -200, 200);

    ASSERT_EQ(net.bucket_chains[0][0].size(), 1u);
    const RoadChain_t& c = net.bucket_chains[0][0][0];
    // Junctions are visited by id: Q merges P->Q with Q->R, then R merges
    // that with R->S, turned to run from S, the points in order along it.
    EXPECT_EQ(describe(c), "4 (25 9 1) (20 2 0) (10 1 0) 1");
    // Q and R are gone; P and S each hold the one chain.
    ASSERT_EQ(net.junction_set.size(), 2u);
    for (const RoadJunction_t* j : net.junction_set) {
        EXPECT_TRUE(j->id == 1 || j->id == 4);
        EXPECT_EQ(j->chains, std::vector<RoadChain_t*>{const_cast<RoadChain_t*>(&c)});
    }
    EXPECT_TRUE(net.chain_set.empty());
    EXPECT_TRUE(net.junctions_by_id.empty());
    net.Clear();
}

TEST(RoadData, WhatIsNotMerged)
{
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> segments; // type, start, end
        size_t chains;
    } cases[] = {
        {"two types", {{0, 1, 2}, {1, 2, 3}}, 2},
        {"three meet", {{0, 1, 2}, {0, 2, 3}, {0, 2, 5}}, 3},
        {"ring of one type", {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}, 1},
        {"loop at a junction", {{0, 1, 1}, {0, 1, 2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadData net;
        for (const auto& s : c.segments)
            net.AddSimpleSegment(s[0], s[1], s[2], pts[s[1]], pts[s[2]], false);
        net.ProcessChains(true, 0, 100, 0, 100);
        EXPECT_EQ(net.bucket_chains[0][0].size(), c.chains);
        EXPECT_FALSE(net.junction_set.empty());
        expect_consistent(net);
        if (std::string(c.what) == "ring of one type") {
            // The ring closes on one junction, listed twice there.
            const RoadChain_t& ring = net.bucket_chains[0][0][0];
            EXPECT_EQ(ring.start, ring.end);
            EXPECT_EQ(ring.shape_points.size(), 6u);
            EXPECT_EQ(ring.start->chains.size(), 2u);
        }
    }
}

TEST(RoadData, ReuseAndFirstLocations)
{
    RoadData net;
    RoadChain_t* a = net.AddSimpleSegment(3, 1, 2, pts[1], pts[2], true);
    const float elsewhere[3] = {99, 99, 99};
    // Given again the other way round: the same chain, whatever its type.
    EXPECT_EQ(net.AddSimpleSegment(4, 2, 1, elsewhere, elsewhere, true), a);
    EXPECT_EQ(net.chain_set.size(), 1u);
    // Without reuse a second chain; junction 2 keeps its first location.
    RoadChain_t* b = net.AddSimpleSegment(3, 2, 1, elsewhere, elsewhere, false);
    EXPECT_NE(b, a);
    EXPECT_EQ(xyz(b->get_nth_pt(0)), xyz(pts[2]));
    EXPECT_EQ(net.junctions_by_id.size(), 3u);
    EXPECT_EQ(net.AddSimpleSegment(0, -1, 2, pts[1], pts[2], false), nullptr);
    net.ProcessChains(false, 0, 0, 0, 0); // an empty rectangle: all in bucket (0, 0)
    EXPECT_EQ(net.bucket_chains[0][0].size(), 2u);
    expect_consistent(net);
}

TEST(RoadData, PreallocatedAndIncrementalGiveTheSameNetwork)
{
    struct seg {
        int type, start, end;
        std::vector<float> shape;
    } segs[] = {{1, 1, 2, {5, 0, 0}}, {1, 2, 3, {}}, {2, 3, 5, {15, 0, 5, 12, 0, 8}}};

    RoadData pre;
    pre.Preallocate(5, {{3}});
    ASSERT_EQ(pre.junctions_by_id.size(), 6u);
    EXPECT_EQ(pre.junctions_by_id[0], nullptr);
    for (int i = 0; i < 3; ++i) {
        const seg& s = segs[i];
        RoadChain_t* c =
            pre.AddSimpleSegmentDirect(0, 0, i, s.type, s.start, s.end, pts[s.start], pts[s.end]);
        ASSERT_EQ(c, &pre.bucket_chains[0][0][(size_t)i]);
        std::vector<float> v = s.shape;
        pre.AddShapePointVectorAndClear(c, v);
        EXPECT_TRUE(v.empty());
    }
    // Ids and slots outside the network are refused, nothing changed.
    EXPECT_EQ(pre.AddSimpleSegmentDirect(0, 0, 3, 1, 1, 2, pts[1], pts[2]), nullptr);
    EXPECT_EQ(pre.AddSimpleSegmentDirect(0, 0, 0, 1, 0, 2, pts[1], pts[2]), nullptr);
    EXPECT_EQ(pre.AddSimpleSegmentDirect(0, 0, 0, 1, 1, 6, pts[1], pts[2]), nullptr);
    EXPECT_EQ(pre.AddSimpleSegmentDirect(1, 0, 0, 1, 1, 2, pts[1], pts[2]), nullptr);
    pre.ProcessChainsPreallocated();

    RoadData inc;
    for (const seg& s : segs) {
        RoadChain_t* c =
            inc.AddSimpleSegment(s.type, s.start, s.end, pts[s.start], pts[s.end], false);
        inc.AddShapePoint(c, (int)s.shape.size() / 3, s.shape.data());
    }
    inc.ProcessChains(false, -200, 200, -200, 200);

    ASSERT_EQ(pre.bucket_chains[0][0].size(), inc.bucket_chains[0][0].size());
    for (size_t i = 0; i < 3; ++i) {
        const RoadChain_t &p = pre.bucket_chains[0][0][i], &q = inc.bucket_chains[0][0][i];
        EXPECT_EQ(p.type, q.type);
        EXPECT_EQ(p.start->id, q.start->id);
        EXPECT_EQ(p.end->id, q.end->id);
        EXPECT_EQ(xyz(&p.start->x), xyz(&q.start->x));
        EXPECT_EQ(p.shape_points, q.shape_points);
        EXPECT_EQ(p.start->chains.size(), q.start->chains.size());
    }
    // Junction 4 has no segment: present, with no chains, in the preallocated one only.
    EXPECT_TRUE(pre.junctions_by_id[4]->chains.empty());
    pre.Clear();
    EXPECT_TRUE(pre.junctions_by_id.empty());
    EXPECT_TRUE(pre.bucket_chains[0][0].empty());
}

// A second part behind the first: the first part's links survive the move
// of the slots, and taking the second part back leaves the first whole.
TEST(RoadData, GrowAndTruncateAPreallocatedNetwork)
{
    RoadData net;
    net.GrowPreallocated(2, 0, 0, 1); // on an empty network: as Preallocate(2, {{1}})
    ASSERT_EQ(net.junctions_by_id.size(), 3u);
    RoadChain_t* first = net.AddSimpleSegmentDirect(0, 0, 0, 1, 1, 2, pts[1], pts[2]);
    ASSERT_NE(first, nullptr);
    net.GrowPreallocated(3, 0, 0, 2);
    ASSERT_EQ(net.junctions_by_id.size(), 6u);
    EXPECT_EQ(net.junctions_by_id[5]->id, 5);
    std::vector<RoadChain_t>& slots = net.bucket_chains[0][0];
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(net.junctions_by_id[1]->chains[0], &slots[0]);
    EXPECT_EQ(net.junctions_by_id[2]->chains[0], &slots[0]);
    ASSERT_NE(net.AddSimpleSegmentDirect(0, 0, 1, 2, 3, 5, pts[3], pts[5]), nullptr);
    ASSERT_NE(net.AddSimpleSegmentDirect(0, 0, 2, 2, 5, 2, pts[5], pts[2]), nullptr);
    EXPECT_EQ(net.junctions_by_id[2]->chains.size(), 2u);

    net.TruncatePreallocated(2, 0, 0, 1);
    ASSERT_EQ(net.junctions_by_id.size(), 3u);
    ASSERT_EQ(slots.size(), 1u);
    // A link of a kept junction to a removed chain goes with it.
    EXPECT_EQ(net.junctions_by_id[2]->chains, (std::vector<RoadChain_t*>{&slots[0]}));
    EXPECT_EQ(slots[0].start, net.junctions_by_id[1]);
    // A bucket the network lacks changes no slots.
    net.GrowPreallocated(1, 2, 0, 5);
    EXPECT_EQ(net.junctions_by_id.size(), 4u);
    EXPECT_EQ(slots.size(), 1u);
}

TEST(RoadData, AChainRemovedWhileBucketedIsDroppedWithAWarning)
{
    RoadData net;
    RoadChain_t* a = net.AddSimpleSegment(0, 1, 2, pts[1], pts[2], false);
    RoadChain_t* b = net.AddSimpleSegment(0, 2, 3, pts[2], pts[3], false);
    // b leaves the network's list but its junctions still name it.
    net.chain_set.erase(std::find(net.chain_set.begin(), net.chain_set.end(), b));
    testing::internal::CaptureStderr();
    net.BucketAll(0, 100, 0, 100);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Topology error in chains"), std::string::npos) << shown;
    delete b;
    ASSERT_EQ(net.bucket_chains[0][0].size(), 1u);
    const RoadChain_t* copy = &net.bucket_chains[0][0][0];
    EXPECT_EQ(net.junctions_by_id[1]->chains,
              std::vector<RoadChain_t*>{const_cast<RoadChain_t*>(copy)});
    EXPECT_EQ(net.junctions_by_id[2]->chains,
              std::vector<RoadChain_t*>{const_cast<RoadChain_t*>(copy)});
    EXPECT_TRUE(net.junctions_by_id[3]->chains.empty());
    // The list still owns a; the copy is a value.
    EXPECT_EQ(net.chain_set, std::vector<RoadChain_t*>{a});
    net.Clear();
}

TEST(RoadData, PointsDirectionsAndHeadings)
{
    RoadJunction_t s, e;
    e.x = 10;
    RoadChain_t c;
    c.start = &s;
    c.end = &e;
    EXPECT_EQ(c.get_nth_pt(0), &s.x);
    EXPECT_EQ(c.get_nth_pt(1), &e.x);
    EXPECT_EQ(c.get_nth_pt(7), &e.x);
    float d[3];
    c.get_dir_for_vert(&s, d);
    EXPECT_EQ(xyz(d), (std::vector<float>{-10, 0, 0}));
    c.get_dir_for_vert(&e, d);
    EXPECT_EQ(xyz(d), (std::vector<float>{10, 0, 0}));
    c.shape_points = {1, 2, 3, 4, 5, 6};
    c.get_nth_dir(1, d);
    EXPECT_EQ(xyz(d), (std::vector<float>{3, 3, 3}));
    EXPECT_FLOAT_EQ(c.get_heading(&e, false), std::atan2(4.0f - 10, 6.0f));
    c.reverse();
    EXPECT_EQ(c.start, &e);
    EXPECT_EQ(c.shape_points, (std::vector<float>{4, 5, 6, 1, 2, 3}));

    EXPECT_FLOAT_EQ(heading_from_one_dir(Vector2(0, -1)), 0);
    EXPECT_FLOAT_EQ(heading_from_one_dir(Vector2(1, 0)), 90);
    EXPECT_FLOAT_EQ(heading_from_one_dir(Vector2(0, 0)), 180);
    EXPECT_FLOAT_EQ(heading_from_two_dirs(Vector2(1, 0), Vector2(0, -1)), 45);
}

TEST(RoadData, BestContinuingChain)
{
    RoadDef_t def;
    def.textures = {30, 30, 31};
    def.road_types[1].texture = 0;
    def.road_types[2].texture = 1; // same slot as type 1
    def.road_types[3].texture = 2;
    // g arrives at J from the west. k_turn (type 1) turns off at about 100
    // degrees; k_straight (type 2, the same slot) and k_other (type 3) go on
    // east.
    RoadJunction_t j, w, east, turn;
    w.x = -10;
    east.x = 10;
    turn.x = -2;
    turn.z = 10;
    RoadChain_t g{1, &w, &j, {}};
    RoadChain_t k_straight{2, &east, &j, {}};
    RoadChain_t k_turn{1, &j, &turn, {}};
    RoadChain_t k_other{3, &j, &east, {}};
    j.chains = {&g, &k_turn, &k_straight, &k_other};
    float out[3];
    j.get_best_dir_for_type(&g, out, def);
    float want[3];
    k_straight.get_dir_for_vert(&j, want);
    EXPECT_EQ(xyz(out), xyz(want));

    // A chain of g's own type scoring 0 or more wins in the first pass.
    RoadJunction_t side;
    side.z = -10;
    RoadChain_t k_side{1, &side, &j, {}};
    j.chains = {&g, &k_straight, &k_side};
    j.get_best_dir_for_type(&g, out, def);
    k_side.get_dir_for_vert(&j, want);
    EXPECT_EQ(xyz(out), xyz(want));

    // Nothing within a right angle: zero.
    j.chains = {&g, &k_turn};
    j.get_best_dir_for_type(&g, out, def);
    EXPECT_EQ(xyz(out), (std::vector<float>{0, 0, 0}));
}

TEST(RoadData, SortClockwiseOrdersByLeavingHeading)
{
    RoadJunction_t j, n, e, s;
    n.z = -10;
    e.x = 10;
    s.z = 10;
    RoadChain_t to_n{0, &j, &n, {}}, to_e{0, &e, &j, {}}, to_s{0, &j, &s, {}};
    j.chains = {&to_n, &to_e, &to_s};
    j.sort_clockwise();
    // atan2(dx, dz): north pi, east pi/2, south 0.
    EXPECT_EQ(j.chains, (std::vector<RoadChain_t*>{&to_s, &to_e, &to_n}));
}
