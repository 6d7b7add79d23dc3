/*
 * Checks polygon insets and clipping, segment crossings, bounding spheres, curves and quad strips
 * against results worked out by hand. The tests share no changing state, only a constant up axis
 * and two comparison helpers, so they can run in any order. Many inputs lie in the x-z plane with
 * y up and use round figures, so expected corners can be followed on paper. Within a test the same
 * output vector is passed to several calls, and the size checks rely on each call replacing the
 * old contents.
 */
#include "assets/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

void expect_point(const Point3& got, const Point3& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// ASSERT_EQ leaves only this helper when the sizes differ. That keeps the loop from reading past
// the shorter polygon, but the calling test carries on after the failure.
void expect_points(const Polygon3& got, const Polygon3& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        expect_point(got[i], want[i]);
    }
}

const Vector3 kUpAxis(0, 1, 0);

} // namespace

TEST(Geometry, InsetSquareMovesEachSideTowardsItsLeft)
{
    // The first side runs along +x. Up cross x is (0,1,0) × (1,0,0) = (0,0,−1), which points away
    // from the interior at z 0 to 10, so a positive distance enlarges this winding and shrinks the
    // reversed one.
    Polygon3 square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    Polygon3 reversed(square.rbegin(), square.rend());
    struct Case {
        const Polygon3& in;
        double distance;
        Polygon3 want;
    } cases[] = {
        // For this winding up x direction points outwards.
        {square, 1, {{-1, 0, -1}, {11, 0, -1}, {11, 0, 11}, {-1, 0, 11}}},
        {square, -1, {{1, 0, 1}, {9, 0, 1}, {9, 0, 9}, {1, 0, 9}}},
        {reversed, 1, {{1, 0, 9}, {9, 0, 9}, {9, 0, 1}, {1, 0, 1}}},
        {reversed, -1, {{-1, 0, 11}, {11, 0, 11}, {11, 0, -1}, {-1, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        double d[4] = {c.distance, c.distance, c.distance, c.distance};
        Polygon3 out;
        std::vector<Segment3> tops;
        InsetPolygon(c.in, d, 1.0, true, kUpAxis, out, &tops);
        expect_points(out, c.want);
        ASSERT_EQ(tops.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            expect_point(tops[i].p1, c.want[i]);
            expect_point(tops[i].p2, c.want[(i + 1) % 4]);
        }
        // The plane version agrees, and null distances mean the factor alone.
        Polygon2 flat, flat_out;
        for (const Point3& p : c.in)
            flat.push_back(Point2(p.x, p.z));
        InsetPolygon(flat, nullptr, -c.distance, true, flat_out, nullptr, nullptr);
        ASSERT_EQ(flat_out.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // Seen in the x-z plane the left side is mirrored, hence the sign.
            EXPECT_NEAR(flat_out[i].x, c.want[i].x, 1e-9);
            EXPECT_NEAR(flat_out[i].y, c.want[i].z, 1e-9);
        }
    }
}

TEST(Geometry, InsetDropsCollinearCornersButKeepsEverySideTop)
{
    // The corner at (5,0,0) lies inside a straight side. It vanishes from out, yet the two sides
    // that meet there still report their own tops, joined at (5,0,1), so tops keeps the indices of
    // the input sides.
    Polygon3 ring = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    Polygon3 out;
    std::vector<Segment3> tops;
    InsetPolygon(ring, nullptr, -1.0, true, kUpAxis, out, &tops);
    expect_points(out, {{1, 0, 1}, {9, 0, 1}, {9, 0, 9}, {1, 0, 9}});
    ASSERT_EQ(tops.size(), 5u);
    expect_point(tops[0].p1, {1, 0, 1});
    expect_point(tops[0].p2, {5, 0, 1});
    expect_point(tops[1].p1, {5, 0, 1});
    expect_point(tops[1].p2, {9, 0, 1});

    // Slanted collinear points too: their corner is no quotient of rounding noise.
    Polygon3 slanted = {{0, 0, 0}, {9.9, 0, 13.2}, {19.8, 0, 26.4}, {-6.6, 0, 46.2}};
    InsetPolygon(slanted, nullptr, -1.0, true, kUpAxis, out, &tops);
    EXPECT_EQ(out.size(), 3u);
    // The side's direction is (9.9, 13.2) / 16.5 = (0.6, 0.8) in x and z. Up cross that is (0.8,
    // 0, −0.6), and the factor −1 flips it to the offset expected here.
    expect_point(tops[0].p2, slanted[1] + Vector3(-0.8, 0, 0.6));

    // A chain ends square to its first and last sides.
    Polygon3 chain = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    // With the closed flag false there is no side from the last point back to the first. Each end
    // point moves at right angles to its one side: (0,0,0) to (0,0,1) and (10,0,10) to (9,0,10).
    InsetPolygon(chain, nullptr, -1.0, false, kUpAxis, out, &tops);
    expect_points(out, {{0, 0, 1}, {9, 0, 1}, {9, 0, 10}});
    expect_point(tops[1].p1, {9, 0, 1});
    expect_point(tops[1].p2, {9, 0, 10});
}

TEST(Geometry, InsetCapsAnOutlineThatTurnsBack)
{
    // A spike out and back: the tip gets a square cap of two points.
    Polygon2 spike = {{0, 0}, {10, 0}};
    Polygon2 out;
    std::vector<int> calls;
    auto note = [](int j, void* data) { static_cast<std::vector<int>*>(data)->push_back(j); };
    InsetPolygon(spike, nullptr, 1.0, true, out, note, &calls);
    ASSERT_EQ(out.size(), 4u);
    // The spike has only corners 0 and 1, so the 2 can't be an input corner; it matches the place
    // in out where the second cap begins.
    EXPECT_EQ(calls, (std::vector<int>{0, 2}));
    EXPECT_NEAR(out[0].x, -1, 1e-12);
    EXPECT_NEAR(out[0].y, -1, 1e-12);
    EXPECT_NEAR(out[1].x, -1, 1e-12);
    EXPECT_NEAR(out[1].y, 1, 1e-12);
    EXPECT_NEAR(out[2].x, 11, 1e-12);
    EXPECT_NEAR(out[2].y, 1, 1e-12);
}

TEST(Geometry, SegmentIntersection)
{
    struct Case {
        Segment2 a, b;
        bool hit;
        Point2 at;
    } cases[] = {
        {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, true, {10, 0}}, // shared end
        {{{0, 0}, {10, 5}}, {{3, 7}, {0, 0}}, true, {0, 0}},     // shared start
        {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}, false, {}},       // itself reversed
        {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}, false, {}},       // itself
        {{{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, false, {}},       // overlapping, collinear
        {{{0, 0}, {10, 10}}, {{2, 2}, {12, 12}}, false, {}},     // overlapping, slanted
        {{{0, 0}, {10, 0}}, {{4, -3}, {4, 3}}, true, {4, 0}},    // axis-aligned cross
        {{{0, 0}, {10, 0}}, {{2, -2}, {6, 2}}, true, {4, 0}},    // slanted over horizontal
        {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true, {5, 5}},  // general cross
        {{{0, 0}, {10, 0}}, {{10, -1}, {10, 1}}, true, {10, 0}}, // touching the end
        {{{0, 0}, {10, 0}}, {{11, -1}, {11, 1}}, false, {}},     // beyond the end
        {{{0, 0}, {10, 10}}, {{6, 0}, {10, 3}}, false, {}},      // lines cross outside
    };
    // In the last case the second line is y = 0.75 (x − 6), which meets y = x at (−18, −18),
    // outside both segments. Collinear segments that overlap have no single crossing point and
    // count as a miss.
    for (const Case& c : cases) {
        Point2 at(-99, -99);
        bool hit = c.a.intersect(c.b, at);
        EXPECT_EQ(hit, c.hit) << c.b.p1.x << "," << c.b.p1.y;
        if (hit && c.hit) {
            EXPECT_NEAR(at.x, c.at.x, 1e-12);
            EXPECT_NEAR(at.y, c.at.y, 1e-12);
        }
    }
}

TEST(Geometry, SphereMerging)
{
    // The second argument is the squared radius: big has radius 10 and contains small.
    Sphere3 big({0, 0, 0}, 100), small({1, 0, 0}, 1), empty;

    Sphere3 io = small;
    ExtendBoundingSphereToSphere(big, io);
    expect_point(io.c, big.c);
    EXPECT_EQ(io.r2, big.r2);

    io = big;
    ExtendBoundingSphereToSphere(small, io);
    expect_point(io.c, big.c);
    EXPECT_EQ(io.r2, big.r2);

    io = empty;
    ExtendBoundingSphereToSphere(small, io);
    EXPECT_EQ(io.r2, small.r2);
    ExtendBoundingSphereToSphere(empty, io);
    EXPECT_EQ(io.r2, small.r2);

    // Two apart: the result just spans both far sides.
    io = Sphere3({0, 0, 0}, 1);
    // Radii 1 and 2 span x from −1 to 12, which gives the centre 5.5 and the radius 6.5.
    ExtendBoundingSphereToSphere(Sphere3({10, 0, 0}, 4), io);
    expect_point(io.c, {5.5, 0, 0});
    EXPECT_NEAR(io.r2, 6.5 * 6.5, 1e-9);

    // A point outside grows the sphere; one inside leaves it alone.
    Sphere3 s({0, 0, 0}, 4);
    ExtendBoundingSphereToPt({1, 0, 0}, s);
    EXPECT_EQ(s.r2, 4);
    ExtendBoundingSphereToPt({6, 0, 0}, s);
    expect_point(s.c, {2, 0, 0});
    EXPECT_NEAR(s.r2, 16, 1e-9);

    std::vector<Point3> cloud = {{3, 1, 2}, {-4, 0, 1}, {0, 7, -2}, {2, -5, 3}, {1, 1, 1}};
    Sphere3 all;
    FastBoundingSphere(cloud, all);
    for (const Point3& p : cloud)
        EXPECT_LE(squared_distance(p, all.c), all.r2 + 1e-9);
}

TEST(Geometry, BezierCurve)
{
    Point3 a(0, 0, 0), b(3, 0, 0), c1(0, 3, 0), c2(3, 3, 0);
    std::vector<Point3> out;

    BezierCurve(a, b, false, false, c1, c2, 10, 0, 0, out);
    expect_points(out, {a, b});

    // Control points on the line make a straight piece.
    BezierCurve(a, b, true, true, {1, 0, 0}, {2, 0, 0}, 10, 0, 0, out);
    expect_points(out, {a, b});

    BezierCurve(a, b, true, true, c1, c2, 4, 0, 0, out);
    ASSERT_EQ(out.size(), 5u);
    expect_point(out[2], {1.5, 2.25, 0}); // t = 0.5: 3/8 c1 + 3/8 c2
    expect_point(out[1], {0.46875, 1.6875, 0});

    // Points within the skip distances of the ends are left out.
    BezierCurve(a, b, true, true, c1, c2, 4, 2.0, -2.0, out);
    // The points at t = 0.25 and 0.75 are about 1.75 from their nearer end, under the limit of 2,
    // while the middle one is about 2.7 from both.
    expect_points(out, {a, {1.5, 2.25, 0}, b});
}

TEST(Geometry, ReducePolygon)
{
    // A point on a long straight side goes; the corners stay.
    Polygon2 p = {{0, 0}, {50, 0.001}, {100, 0}, {100, 100}, {0, 100}};
    ReducePolygon(p, 0.01, 0.99, 10, 0.5);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].x, 100);

    // A point too close to its neighbour goes.
    Polygon2 q = {{0, 0}, {0.1, 0}, {10, 0}, {10, 10}};
    ReducePolygon(q, 0, 1, 1e9, 0.5);
    EXPECT_EQ(q.size(), 3u);

    // Never fewer than three points, however eager the limits.
    Polygon2 r = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Neighbours are 1 apart, far below the limit of 100, so the minimum count is what stops the
    // reduction.
    ReducePolygon(r, 1e9, -2, 0, 100);
    EXPECT_EQ(r.size(), 3u);
}

TEST(Geometry, QuadStripsAlongChains)
{
    std::vector<Point3> chain = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    std::vector<Vector3> ups(3, kUpAxis);
    std::vector<double> widths(3, 4.0);
    std::vector<Point3> strip;
    ChainToQuadStrip(chain, ups, widths, strip);
    ASSERT_EQ(strip.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        // A chain point yields two strip points, half the width to either side: 4.0 becomes z =
        // ±2, the +z one first for a chain along +x.
        expect_point(strip[2 * i], {5.0 * i, 0, 2});
        expect_point(strip[2 * i + 1], {5.0 * i, 0, -2});
    }

    // A right-angle corner is mitred.
    ChainToQuadStrip({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, ups, widths, strip);
    ASSERT_EQ(strip.size(), 6u);
    expect_point(strip[2], {8, 0, 2});
    expect_point(strip[3], {12, 0, -2});

    // Cutting 3 m off the front of the straight strip.
    ChainToQuadStrip(chain, ups, widths, strip);
    std::vector<Point3> removed;
    RemoveFromQuadStripFront(strip, 3.0, removed, false);
    expect_points(removed, {{0, 0, 2}, {0, 0, -2}, {3, 0, 2}, {3, 0, -2}});
    expect_points(strip, {{3, 0, 2}, {3, 0, -2}, {5, 0, 2}, {5, 0, -2}, {10, 0, 2}, {10, 0, -2}});

    RemoveFromQuadStripBack(strip, 1.0, removed, false);
    // The piece from the back is listed from the far end inwards with each pair swapped, which
    // keeps its triangles facing the same way as in the strip.
    expect_points(removed, {{10, 0, -2}, {10, 0, 2}, {9, 0, -2}, {9, 0, 2}});
    expect_point(strip.back(), {9, 0, -2});
}

TEST(Geometry, ClippingInsetLimitAndAngles)
{
    Polygon3 square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    Polygon3 half;
    ClipToHalfPlane3(square, Plane3({1, 0, 0}, 4), half);
    expect_points(half, {{0, 0, 0}, {4, 0, 0}, {4, 10, 0}, {0, 10, 0}});
    EXPECT_TRUE(PointInPolygon3(square, {5, 5, 0}));
    EXPECT_TRUE(PointInPolygon3(square, {10, 5, 0}));
    EXPECT_FALSE(PointInPolygon3(square, {11, 5, 0}));

    Polygon2 ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_NEAR(CalcMaxInset(ccw, nullptr, true), 5.0, 1e-9);

    EXPECT_TRUE(Is_CCW_Between({1, 0}, {1, 1}, {0, 1}));
    EXPECT_FALSE(Is_CCW_Between({1, 0}, {1, -1}, {0, 1}));
    // This turns counter-clockwise from 135° to 315°; the middle vector is at 225°, the same angle
    // as −135°.
    EXPECT_TRUE(Is_CCW_Between({-1, 1}, {-1, -1}, {1, -1})); // across the ±180° seam

    Point3 at;
    // The lines are crossed as seen from above: x = 0 and z = 0 come from them, while y is the
    // junction's 7. Their own heights, 0 and 2, play no part. Parallel lines, as in the next
    // check, give false.
    ASSERT_TRUE(IntersectLinesAroundJunction(Line3({0, 0, 0}, {1, 0, 0}),
                                             Line3({0, 2, 5}, {0, 0, 1}), {7, 7, 7}, at));
    expect_point(at, {0, 7, 0});
    EXPECT_FALSE(IntersectLinesAroundJunction(Line3({0, 0, 0}, {1, 0, 0}),
                                              Line3({0, 1, 0}, {2, 0, 0}), {0, 0, 0}, at));
}
