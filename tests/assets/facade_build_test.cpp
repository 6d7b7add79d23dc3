#include "assets/facade_build.h"

#include "recording_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace
{

typedef std::vector<std::pair<float, float>> Spans;

FacadeWall_t make_wall(double x_scale, double y_scale, const Spans& left, const Spans& center,
                       const Spans& right, const Spans& bottom, const Spans& middle,
                       const Spans& top, double min_w = 0, double max_w = 1000)
{
    FacadeWall_t w;
    w.min_width = min_w;
    w.max_width = max_w;
    w.x_scale = x_scale;
    w.y_scale = y_scale;
    for (const Spans* s : {&left, &center, &right})
        w.s_panels.insert(w.s_panels.end(), s->begin(), s->end());
    w.left = (int)left.size();
    w.center = (int)center.size();
    w.right = (int)right.size();
    for (const Spans* s : {&bottom, &middle, &top})
        w.t_floors.insert(w.t_floors.end(), s->begin(), s->end());
    w.bottom = (int)bottom.size();
    w.middle = (int)middle.size();
    w.top = (int)top.size();
    return w;
}

// Left 1, centre 2, right 1 panels across the texture; bottom, middle and top
// floors a quarter each, 4 m per texture unit of height.
FacadeWall_t grid_wall()
{
    return make_wall(4, 4, {{0, 0.25f}}, {{0.25f, 0.5f}, {0.5f, 0.75f}}, {{0.75f, 1}}, {{0, 0.25f}},
                     {{0.25f, 0.5f}}, {{0.5f, 0.75f}});
}

Polygon3 regular(int sides, double radius, double y = 0)
{
    // Clockwise in x-z, which is counter-clockwise seen from above (y up,
    // z south): the walls' left, and the inset, point inwards.
    Polygon3 p;
    for (int i = 0; i < sides; ++i) {
        double a = -2 * PI * i / sides;
        p.push_back(Point3(radius * std::cos(a), y, radius * std::sin(a)));
    }
    return p;
}

// Triangles of a primitive of type 0, 1 or 2, as vertex indices.
std::vector<std::array<int, 3>> triangles_of(const RecordedPatch& p)
{
    std::vector<std::array<int, 3>> t;
    for (int i = 2; i < p.count; ++i) {
        if (p.type == REN_patch_triangles && i % 3 == 2) t.push_back({i - 2, i - 1, i});
        if (p.type == REN_patch_tri_strip) t.push_back({i - 2, i - 1, i});
        if (p.type == REN_patch_tri_fan) t.push_back({0, i - 1, i});
    }
    return t;
}

double plan_area(const RecordedPatch& p)
{
    double area = 0;
    for (const auto& t : triangles_of(p))
        area += std::fabs((p.x(t[1]) - p.x(t[0])) * (p.z(t[2]) - p.z(t[0])) -
                          (p.z(t[1]) - p.z(t[0])) * (p.x(t[2]) - p.x(t[0]))) /
                2;
    return area;
}

double polygon_area(const Polygon3& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point3& u = p[i];
        const Point3& v = p[(i + 1) % p.size()];
        a += u.x * v.z - v.x * u.z;
    }
    return std::fabs(a) / 2;
}

const Vector3 kUp(0, 1, 0);

} // namespace

TEST(FacadeBuild, PanelsForLength)
{
    FacadeWall_t w = make_wall(16, 1, {}, {{0, 0.25f}}, {}, {}, {}, {}); // 4 m panels
    struct Case {
        double length;
        int panels;
    } cases[] = {{10, 3}, {9, 2}, {1, 1}, {0, 1}, {100, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(PanelsForLength(w, c.length), c.panels) << c.length;

    EXPECT_EQ(PanelsForLength(FacadeWall_t(), 50), 1); // no panels
    EXPECT_EQ(PanelsForLength(make_wall(16, 1, {}, {{0.5f, 0.5f}}, {}, {}, {}, {}), 50), 1);
}

TEST(FacadeBuild, FindFloorsForHeight)
{
    // One bottom, one middle, one top floor, each 0.25 units, 3 m high.
    FacadeObj_t fac;
    fac.lods.resize(1);
    fac.lods[0].walls.push_back(
        make_wall(1, 12, {{0, 1}}, {}, {}, {{0, 0.25f}}, {{0.25f, 0.5f}}, {{0.5f, 0.75f}}));
    struct Case {
        float height;
        int floors;
    } cases[] = {{2, 1}, {5, 2}, {30, 10}, {-4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindFloorsForHeight(fac, c.height), c.floors);

    // Guards: no height per unit, no middle floors, no floors at all.
    FacadeObj_t flat = fac;
    flat.lods[0].walls[0].y_scale = 0;
    EXPECT_EQ(FindFloorsForHeight(flat, 30), 0);
    FacadeObj_t ends = fac;
    ends.lods[0].walls[0] = make_wall(1, 12, {{0, 1}}, {}, {}, {{0, 0.25f}}, {}, {{0.5f, 0.75f}});
    EXPECT_EQ(FindFloorsForHeight(ends, 300), 2);
    FacadeObj_t bare = fac;
    bare.lods[0].walls[0] = make_wall(1, 12, {{0, 1}}, {}, {}, {}, {}, {});
    EXPECT_EQ(FindFloorsForHeight(bare, 300), 0);
    EXPECT_EQ(FindFloorsForHeight(FacadeObj_t(), 30), 0);
}

// A receiver that only counts what it is given.
class CountingReceiver : public REN_extrude_patch
{
  public:
    size_t calls = 0;
    void extrude_patch(int, int, float*, float*, float*, float*, float*, int, float, float) override
    {
        ++calls;
    }
};

// "SCALE 0.000001 14" asks for billions of panels on a 20 m wall: the work a
// wall builds stays under the caps however the counts come.
TEST(FacadeBuild, AWallNeverBuildsPastTheCaps)
{
    FacadeWall_t tiny = make_wall(0.000001, 0.000001, {}, {{0, 0.25f}}, {}, {}, {{0, 0.25f}}, {});
    EXPECT_EQ(PanelsForLength(tiny, 20), kFacadeMaxPanels);
    EXPECT_EQ(PanelsForLength(tiny, 1e300), kFacadeMaxPanels);
    FacadeObj_t fac;
    fac.lods.resize(1);
    fac.lods[0].walls.push_back(tiny);
    EXPECT_EQ(FindFloorsForHeight(fac, 30), kFacadeMaxFloors);

    // grid_wall repeats its two centre panels and its one middle floor.
    Segment3 edge(Point3(0, 0, 0), Point3(9, 0, 0));
    const struct {
        int floors, panels;
        size_t most; // rows x columns at the caps
    } cases[] = {
        {INT_MAX, 4, (size_t)(kFacadeMaxFloors + 2)},
        {6, INT_MAX, 4 * (size_t)(kFacadeMaxPanels / 2 + 2)},
        {INT_MAX, INT_MAX, (size_t)(kFacadeMaxFloors + 2) * (kFacadeMaxPanels / 2 + 2)},
    };
    for (const auto& c : cases) {
        CountingReceiver rec;
        BuildOneFacade(grid_wall(), edge, edge, c.floors, c.panels, kUp, false, 0, 0, -1, &rec);
        EXPECT_GT(rec.calls, 0u);
        EXPECT_LE(rec.calls, c.most) << c.floors << " " << c.panels;
    }
}

TEST(FacadeBuild, OneStretchedQuadPerBlock)
{
    // Panel counts 4, 5 and 9 give 1, 2 and 4 columns; 6 floors give rows
    // lower (bottom, middle), two repeated middles, upper (middle, top).
    struct Column {
        float s1, s2;
        double x0, x1; // metres along a 9 m wall
    };
    struct Case {
        int panels;
        std::vector<Column> cols;
    } cases[] = {
        {4, {{0, 1, 0, 9}}},
        {5, {{0, 0.5f, 0, 9 * 0.5 / 1.25}, {0.25f, 1, 9 * 0.5 / 1.25, 9}}},
        {9, {{0, 0.75f, 0, 3}, {0.25f, 0.75f, 3, 5}, {0.25f, 0.5f, 5, 6}, {0.25f, 1, 6, 9}}},
    };
    struct Row {
        float t1, t2;
        double y0, y1;
    } rows[] = {{0, 0.5f, 0, 2}, {0.25f, 0.5f, 2, 3}, {0.25f, 0.5f, 3, 4}, {0.25f, 0.75f, 4, 6}};

    Segment3 edge(Point3(0, 0, 0), Point3(9, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panels);
        RecordingReceiver rec;
        double height =
            BuildOneFacade(grid_wall(), edge, edge, 6, c.panels, kUp, false, 7, 10, 500, &rec);
        EXPECT_DOUBLE_EQ(height, 6.0);
        ASSERT_EQ(rec.calls.size(), 4 * c.cols.size());
        for (size_t r = 0; r < 4; ++r)
            for (size_t k = 0; k < c.cols.size(); ++k) {
                const RecordedPatch& q = rec.calls[r * c.cols.size() + k];
                const Column& col = c.cols[k];
                const Row& row = rows[r];
                ASSERT_EQ(q.type, REN_patch_tri_fan);
                ASSERT_EQ(q.count, 4);
                EXPECT_FALSE(q.has_rgba || q.has_st2);
                EXPECT_EQ(q.surface, 7);
                EXPECT_EQ(q.lod_near, 10);
                EXPECT_EQ(q.lod_far, 500);
                // Q1 start-lower, Q2 start-upper, Q3 end-upper, Q4 end-lower.
                double xs[4] = {col.x0, col.x0, col.x1, col.x1};
                double ys[4] = {row.y0, row.y1, row.y1, row.y0};
                float ss[4] = {col.s1, col.s1, col.s2, col.s2};
                float ts[4] = {row.t1, row.t2, row.t2, row.t1};
                for (int v = 0; v < 4; ++v) {
                    EXPECT_NEAR(q.x(v), xs[v], 1e-5) << r << "," << k << "," << v;
                    EXPECT_NEAR(q.y(v), ys[v], 1e-5) << r << "," << k << "," << v;
                    EXPECT_EQ(q.z(v), 0);
                    EXPECT_EQ(q.s(v), ss[v]);
                    EXPECT_EQ(q.t(v), ts[v]);
                    EXPECT_EQ(q.normals[v * 3 + 1], 1.0f);
                }
            }
    }

    // No floors, no panel width: nothing, height 0.
    RecordingReceiver rec;
    EXPECT_EQ(BuildOneFacade(grid_wall(), edge, edge, 0, 4, kUp, false, 0, 0, -1, &rec), 0);
    FacadeWall_t thin = grid_wall();
    for (auto& p : thin.s_panels)
        p.second = p.first;
    EXPECT_EQ(BuildOneFacade(thin, edge, edge, 3, 4, kUp, false, 0, 0, -1, &rec), 0);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(FacadeBuild, SlopedTopFloorLeansOntoTheInsetOutline)
{
    // A 45° slope over a last floor 0.25 units (5 m) high insets by 5 m.
    FacadeObj_t fac;
    fac.ring = 1;
    fac.lods.resize(1);
    fac.lods[0].far_dist = -1;
    FacadeWall_t w = make_wall(20, 20, {}, {{0, 1}}, {}, {{0, 0.25f}}, {}, {{0.25f, 0.5f}});
    w.roof_slope = 45;
    fac.lods[0].walls.push_back(w);
    fac.lods[0].roof_s = {0, 1, 1, 0};
    fac.lods[0].roof_t = {0, 0, 1, 1};

    // Counter-clockwise seen from above.
    Polygon3 square = {{0, 0, 20}, {20, 0, 20}, {20, 0, 0}, {0, 0, 0}};
    RecordingReceiver rec;
    BuildFacadeObj(fac, square, 2, kUp, &rec);
    std::vector<RecordedPatch> prims = rec.primitives();
    ASSERT_EQ(prims.size(), 4u * 2 + 1);

    // Wall 0: the lower floor upright 0..5 m, the top floor from the
    // footprint at 5 m to the inset outline at 10 m.
    const RecordedPatch& lower = prims[0];
    EXPECT_NEAR(lower.y(1), 5, 1e-5);
    EXPECT_NEAR(lower.z(1), 20, 1e-5);
    const RecordedPatch& top = prims[1];
    float want[4][3] = {{0, 5, 20}, {5, 10, 15}, {15, 10, 15}, {20, 5, 20}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(top.x(v), want[v][0], 1e-5) << v;
        EXPECT_NEAR(top.y(v), want[v][1], 1e-5) << v;
        EXPECT_NEAR(top.z(v), want[v][2], 1e-5) << v;
    }
    EXPECT_EQ(top.t(0), 0.25f);
    EXPECT_EQ(top.t(1), 0.5f);

    // The roof sits on the inset outline at the walls' height, points in
    // reverse order, ROOF pairs in turn.
    const RecordedPatch& roof = prims.back();
    ASSERT_EQ(roof.type, REN_patch_tri_fan);
    ASSERT_EQ(roof.count, 4);
    float corners[4][2] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(roof.x(v), corners[v][0], 1e-5);
        EXPECT_NEAR(roof.y(v), 10, 1e-5);
        EXPECT_NEAR(roof.z(v), corners[v][1], 1e-5);
        EXPECT_EQ(roof.s(v), (float)fac.lods[0].roof_s[v]);
        EXPECT_EQ(roof.t(v), (float)fac.lods[0].roof_t[v]);
    }

    // No floors: no inset, no walls, the roof at the footprint's height.
    RecordingReceiver flat;
    BuildFacadeObj(fac, square, 0, kUp, &flat);
    prims = flat.primitives();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].y(0), 0);
    EXPECT_EQ(prims[0].x(0), 0);
    EXPECT_EQ(prims[0].z(0), 0);
}

TEST(FacadeBuild, FootprintsOfFourFiveAndNineSidesAtEveryLevel)
{
    FacadeObj_t fac;
    fac.ring = 1;
    fac.hard_roof = 3;
    fac.hard_wall = 2;
    float dist[3][2] = {{0, 1000}, {1000, 4000}, {4000, -1}};
    for (auto& d : dist) {
        FacadeLOD_t lod;
        lod.near_dist = d[0];
        lod.far_dist = d[1];
        lod.walls.push_back(grid_wall());
        lod.roof_s = {0.1, 0.9, 0.9};
        lod.roof_t = {0.2, 0.2, 0.8};
        fac.lods.push_back(lod);
    }
    fac.lods[2].walls[0] = make_wall(4, 4, {}, {{0, 1}}, {}, {}, {{0, 1}}, {});

    for (int sides : {4, 5, 9}) {
        SCOPED_TRACE(sides);
        Polygon3 foot = regular(sides, 15);
        RecordingReceiver rec;
        BuildFacadeObj(fac, foot, 3, kUp, &rec);

        ASSERT_GE(rec.calls.size(), 2u);
        EXPECT_EQ(rec.calls.front().type, REN_patch_begin_state);
        EXPECT_EQ(rec.calls.front().count, REN_list_triangles);
        EXPECT_FALSE(rec.calls.front().has_xyz);
        EXPECT_EQ(rec.calls.back().type, REN_patch_reset);
        EXPECT_EQ(rec.calls.back().count, 0);

        std::vector<RecordedPatch> prims = rec.primitives();
        size_t at = 0;
        for (int l = 0; l < 3; ++l) {
            SCOPED_TRACE(l);
            // Walls: the same number of blocks on every edge, then the roof.
            size_t walls_end = at;
            while (walls_end < prims.size() && prims[walls_end].count == 4 &&
                   prims[walls_end].type == REN_patch_tri_fan &&
                   prims[walls_end].y(0) != prims[walls_end].y(1))
                ++walls_end;
            size_t wall_quads = walls_end - at;
            EXPECT_EQ(wall_quads % sides, 0u);
            EXPECT_GE(wall_quads, (size_t)sides);
            double roof_area = 0;
            for (size_t i = at; i < walls_end; ++i) {
                EXPECT_EQ(prims[i].surface, l == 0 ? 2 : 0);
                EXPECT_EQ(prims[i].lod_near, dist[l][0]);
                EXPECT_EQ(prims[i].lod_far, dist[l][1]);
            }
            at = walls_end;
            float roof_y = prims[at].y(0);
            EXPECT_NEAR(roof_y, l == 2 ? 12 : 3, 1e-5); // three floors of 1 m, or 4 m
            while (at < prims.size() && prims[at].lod_near == dist[l][0] &&
                   prims[at].y(0) == roof_y && prims[at].y(1) == roof_y) {
                const RecordedPatch& r = prims[at];
                EXPECT_EQ(r.surface, l == 0 ? 3 : 0);
                EXPECT_EQ(r.lod_far, dist[l][1]);
                roof_area += plan_area(r);
                if (sides > 4) {
                    // Tessellated: texture from the plan position, the first
                    // ROOF pair at the minimum corner, the third at the maximum.
                    double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
                    for (const Point3& p : foot) {
                        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
                    }
                    for (int v = 0; v < r.count; ++v) {
                        EXPECT_NEAR(r.s(v), 0.1 + (r.x(v) - x0) * 0.8 / (x1 - x0), 1e-5);
                        EXPECT_NEAR(r.t(v), 0.2 + (r.z(v) - z0) * 0.6 / (z1 - z0), 1e-5);
                    }
                }
                ++at;
            }
            EXPECT_NEAR(roof_area, polygon_area(foot), 1e-3);
        }
        EXPECT_EQ(at, prims.size());
    }
}

TEST(FacadeBuild, FourPointRoofCyclesTheRoofPairsInReverse)
{
    FacadeObj_t fac;
    fac.ring = 1;
    fac.lods.resize(1);
    fac.lods[0].roof_s = {0.5, 0.75};
    fac.lods[0].roof_t = {0.25, 1};
    Polygon3 quad = {{0, 2, 0}, {4, 2, 0}, {4, 2, 4}, {0, 2, 4}};
    RecordingReceiver rec;
    BuildFacadeObj(fac, quad, 5, kUp, &rec); // no wall types: a roof at height 0
    std::vector<RecordedPatch> prims = rec.primitives();
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].type, REN_patch_tri_fan);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(prims[0].x(v), quad[3 - v].x);
        EXPECT_EQ(prims[0].y(v), 2);
        EXPECT_EQ(prims[0].z(v), quad[3 - v].z);
        EXPECT_EQ(prims[0].s(v), v % 2 ? 0.75f : 0.5f);
        EXPECT_EQ(prims[0].t(v), v % 2 ? 1.0f : 0.25f);
    }

    // Three points: a triangle list.
    quad.pop_back();
    rec.calls.clear();
    BuildFacadeObj(fac, quad, 5, kUp, &rec);
    prims = rec.primitives();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, REN_patch_triangles);
    EXPECT_EQ(prims[0].count, 3);
}

TEST(FacadeBuild, ChainsWallTypesAndDegenerateInput)
{
    FacadeObj_t fac;
    fac.ring = 0;
    fac.lods.resize(1);
    // Wall types told apart by their texture: a 10 m edge takes the second.
    fac.lods[0].walls.push_back(make_wall(1000, 4, {}, {{0, 0.1f}}, {}, {}, {{0, 1}}, {}, 0, 10));
    fac.lods[0].walls.push_back(
        make_wall(1000, 4, {}, {{0.2f, 0.3f}}, {}, {}, {{0, 1}}, {}, 10, 20));
    fac.lods[0].roof_s = {0};
    fac.lods[0].roof_t = {0};
    Polygon3 chain = {{0, 0, 0}, {10, 0, 0}, {10, 0, 9.99}, {30, 0, 9.99}};

    RecordingReceiver rec;
    BuildFacadeObj(fac, chain, 1, kUp, &rec);
    std::vector<RecordedPatch> prims = rec.primitives();
    ASSERT_EQ(prims.size(), 3u); // three walls, no roof
    EXPECT_EQ(prims[0].s(0), 0.2f);
    EXPECT_EQ(prims[1].s(0), 0.0f);
    EXPECT_EQ(prims[2].s(0), 0.0f); // 20 m fits no type: the first

    // A sloped wall type without bottom floors, beside one without floors,
    // on a ring: no entry outside the lists is read, and the bare walls
    // build nothing.
    fac.ring = 1;
    FacadeWall_t sloped =
        make_wall(4, 4, {}, {{0, 0.5f}}, {}, {}, {{0, 0.25f}}, {{0.25f, 0.5f}}, 8, 10.5);
    sloped.roof_slope = 30;
    fac.lods[0].walls = {sloped, make_wall(4, 4, {}, {{0, 0.5f}}, {}, {}, {}, {}, 0, 8)};
    Polygon3 box = {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}, {-5, 0, 5}};
    struct Case {
        int floors;
        float height;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {7, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floors);
        rec.calls.clear();
        BuildFacadeObj(fac, box, c.floors, kUp, &rec);
        float top = 0;
        int quads = 0;
        for (const RecordedPatch& p : rec.primitives())
            if (p.y(0) != p.y(1)) {
                ++quads;
                for (int v = 0; v < p.count; ++v)
                    top = std::max(top, p.y(v));
            }
        EXPECT_EQ(quads % 3, 0); // only the three sloped walls build
        EXPECT_NEAR(top, c.height, 1e-5);
    }

    // Empty footprint, a lone point, and a flat roof with no extent.
    rec.calls.clear();
    BuildFacadeObj(fac, Polygon3(), 3, kUp, &rec);
    BuildFacadeObj(fac, Polygon3(1, Point3(1, 2, 3)), 3, kUp, &rec);
    fac.lods[0].walls.clear();
    BuildFacadeObj(fac, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 3, kUp, &rec);
    EXPECT_TRUE(rec.primitives().empty());
}

TEST(FacadeBuild, SelfCrossingRoofIsTessellatedThroughNewPoints)
{
    FacadeObj_t fac;
    fac.ring = 1;
    fac.lods.resize(1);
    fac.lods[0].roof_s = {0, 1, 1};
    fac.lods[0].roof_t = {0, 0, 1};
    // A five-pointed star drawn in one line: its sides cross five times.
    Polygon3 star;
    for (int i = 0; i < 5; ++i) {
        double a = 2 * PI * (i * 2 % 5) / 5;
        star.push_back(Point3(10 * std::cos(a), 0, 10 * std::sin(a)));
    }
    RecordingReceiver rec;
    BuildFacadeObj(fac, star, 0, kUp, &rec);
    double area = 0;
    int made = 0;
    for (const RecordedPatch& p : rec.primitives()) {
        area += plan_area(p);
        for (int v = 0; v < p.count; ++v) {
            bool given = false;
            for (const Point3& s : star)
                given |= std::fabs(p.x(v) - s.x) < 1e-4 && std::fabs(p.z(v) - s.z) < 1e-4;
            made += !given;
        }
    }
    EXPECT_GT(made, 0);
    EXPECT_GT(area, 10.0);
}

TEST(FacadeBuildDeathTest, RoofOfMoreThan512PointsIsFatal)
{
    FacadeObj_t fac;
    fac.ring = 1;
    fac.lods.resize(1);
    fac.lods[0].roof_s = {0};
    fac.lods[0].roof_t = {0};
    RecordingReceiver rec;
    BuildFacadeObj(fac, regular(512, 100), 0, kUp, &rec); // the most that fits
    EXPECT_FALSE(rec.primitives().empty());
    EXPECT_EXIT(BuildFacadeObj(fac, regular(513, 100), 0, kUp, &rec), testing::ExitedWithCode(1),
                "Too many pts in roof polygon");
}
