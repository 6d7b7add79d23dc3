#include "assets/facade_build.h"

#include "assets/receivers.h"
#include "foundation/alert.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

// [SECTION] Roof tessellation state

// The tessellator's callbacks fill these; one set for the whole program.
static REN_extrude_patch* gExtrudeTessFunc = nullptr;
static int gExtrudeSurf = 0;
static float gExtrudeTessLODNear = 0, gExtrudeTessLODFar = 0;
static int gExtrudeMode = 0;
static int gExtrudePtCount = 0;
static float gExtrudeXYZ[kFacadeMaxRoofPts * 3];
static float gExtrudeNRM[kFacadeMaxRoofPts * 3];
static float gExtrudeST[kFacadeMaxRoofPts * 2];
// Roof texture: (S1, T1) at the roof's minimum x and z, spanning (S2, T2)
// across the extent (X2, Z2) of the roof points from (X1, Z1).
static float gExtrudeTessS1 = 0, gExtrudeTessT1 = 0;
static float gExtrudeTessS2 = 0, gExtrudeTessT2 = 0;
static float gExtrudeX1 = 0, gExtrudeZ1 = 0;
static float gExtrudeX2 = 0, gExtrudeZ2 = 0;

// The roof's points: positions, normals and texture coordinates, and the
// same positions as doubles for the tessellator.
static float gRoofXYZ[kFacadeMaxRoofPts * 3];
static float gRoofNRM[kFacadeMaxRoofPts * 3];
static float gRoofST[kFacadeMaxRoofPts * 2];
static double gRoofCoords[kFacadeMaxRoofPts * 3];
// Points the tessellator makes where an outline touches itself; they live
// until the tessellation ends.
static std::deque<std::array<float, 3>> gExtrudeCombined;

void ExtrudeTessBegin(unsigned int gl_type)
{
    switch (gl_type) {
    case GL_TRIANGLES:
        gExtrudeMode = REN_patch_triangles;
        break;
    case GL_TRIANGLE_STRIP:
        gExtrudeMode = REN_patch_tri_strip;
        break;
    case GL_TRIANGLE_FAN:
        gExtrudeMode = REN_patch_tri_fan;
        break;
    case GL_QUADS:
        gExtrudeMode = REN_patch_quads;
        break;
    case GL_QUAD_STRIP:
        gExtrudeMode = REN_patch_quad_strip;
        break;
    default:
        break;
    }
    gExtrudePtCount = 0;
}

void ExtrudeTessVertex(float* xyz)
{
    // A full buffer has raised its alert already; nothing is written past it.
    if (gExtrudePtCount >= kFacadeMaxRoofPts) return;
    int i = gExtrudePtCount;
    gExtrudeXYZ[i * 3 + 0] = xyz[0];
    gExtrudeXYZ[i * 3 + 1] = xyz[1];
    gExtrudeXYZ[i * 3 + 2] = xyz[2];
    gExtrudeNRM[i * 3 + 0] = 0.0f;
    gExtrudeNRM[i * 3 + 1] = 1.0f;
    gExtrudeNRM[i * 3 + 2] = 0.0f;
    gExtrudeST[i * 2 + 0] = gExtrudeTessS1 + (xyz[0] - gExtrudeX1) * gExtrudeTessS2 / gExtrudeX2;
    gExtrudeST[i * 2 + 1] = gExtrudeTessT1 + (xyz[2] - gExtrudeZ1) * gExtrudeTessT2 / gExtrudeZ2;
    ++gExtrudePtCount;
    if (gExtrudePtCount > kFacadeMaxRoofPts - 1)
        MACIBM_alert(0, "Ran out of facade points.", "", "", "", ALERT_fatal);
}

void ExtrudeTessEnd()
{
    gExtrudeTessFunc->extrude_patch(gExtrudeMode, gExtrudePtCount, gExtrudeXYZ, gExtrudeNRM,
                                    nullptr, gExtrudeST, nullptr, gExtrudeSurf, gExtrudeTessLODNear,
                                    gExtrudeTessLODFar);
}

static void GLAPIENTRY tess_begin(GLenum type)
{
    ExtrudeTessBegin(type);
}

static void GLAPIENTRY tess_vertex(void* data)
{
    ExtrudeTessVertex(static_cast<float*>(data));
}

static void GLAPIENTRY tess_end()
{
    ExtrudeTessEnd();
}

static void GLAPIENTRY tess_combine(GLdouble coords[3], void* /*neighbours*/[4],
                                    GLfloat /*weights*/[4], void** out)
{
    gExtrudeCombined.push_back({(float)coords[0], (float)coords[1], (float)coords[2]});
    *out = gExtrudeCombined.back().data();
}

// Tessellates the roof held in gRoof* (n points) into the receiver.
static void tessellate_roof(int n, const FacadeLOD_t& lod, int surface, REN_extrude_patch* out)
{
    size_t c = std::min(lod.roof_s.size(), lod.roof_t.size());
    gExtrudeSurf = surface;
    gExtrudeTessFunc = out;
    gExtrudeTessLODNear = lod.near_dist;
    gExtrudeTessLODFar = lod.far_dist;
    // The first ROOF pair is the texture at the roof's minimum corner, the
    // third the one at its maximum corner.
    gExtrudeTessS1 = (float)lod.roof_s[0];
    gExtrudeTessT1 = (float)lod.roof_t[0];
    gExtrudeTessS2 = (float)(lod.roof_s[2 % c] - lod.roof_s[0]);
    gExtrudeTessT2 = (float)(lod.roof_t[2 % c] - lod.roof_t[0]);

    float x_min = gRoofXYZ[0], x_max = gRoofXYZ[0];
    float z_min = gRoofXYZ[2], z_max = gRoofXYZ[2];
    for (int i = 1; i < n; ++i) {
        x_min = std::min(x_min, gRoofXYZ[i * 3]);
        x_max = std::max(x_max, gRoofXYZ[i * 3]);
        z_min = std::min(z_min, gRoofXYZ[i * 3 + 2]);
        z_max = std::max(z_max, gRoofXYZ[i * 3 + 2]);
    }
    gExtrudeX1 = x_min;
    gExtrudeZ1 = z_min;
    gExtrudeX2 = x_max - x_min;
    gExtrudeZ2 = z_max - z_min;
    // A roof of no extent along x or z has no area to cover, and no texture
    // mapping either: it is built as no roof.
    if (gExtrudeX2 == 0.0f || gExtrudeZ2 == 0.0f) return;

    for (int i = 0; i < n * 3; ++i)
        gRoofCoords[i] = gRoofXYZ[i];

    GLUtesselator* tess = gluNewTess();
    if (!tess) return;
    gluTessCallback(tess, GLU_TESS_BEGIN, (_GLUfuncptr)tess_begin);
    gluTessCallback(tess, GLU_TESS_VERTEX, (_GLUfuncptr)tess_vertex);
    gluTessCallback(tess, GLU_TESS_END, (_GLUfuncptr)tess_end);
    gluTessCallback(tess, GLU_TESS_COMBINE, (_GLUfuncptr)tess_combine);
    gluTessBeginPolygon(tess, nullptr);
    gluTessBeginContour(tess);
    for (int i = 0; i < n; ++i)
        gluTessVertex(tess, &gRoofCoords[i * 3], &gRoofXYZ[i * 3]);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    gExtrudeCombined.clear();
}

// [SECTION] Sizing rules

int PanelsForLength(const FacadeWall_t& wall, double length)
{
    if (wall.s_panels.empty()) return 1;
    double sum = 0.0;
    for (const auto& p : wall.s_panels)
        sum += (p.second - p.first) * wall.x_scale;
    double average = sum / (double)wall.s_panels.size();
    if (average == 0.0) return 1;
    double panels = length / average + 0.5;
    // The count comes from file data and the footprint: never past the cap.
    if (!(panels < (double)kFacadeMaxPanels)) return panels > 0 ? kFacadeMaxPanels : 1;
    return std::max(1, (int)panels);
}

int FindFloorsForHeight(const FacadeObj_t& fac, float height)
{
    if (fac.lods.empty() || fac.lods[0].walls.empty()) return 0;
    const FacadeWall_t& wall = fac.lods[0].walls[0];
    // No height per texture unit: as a wall of no floors.
    if (wall.y_scale == 0.0) return 0;
    float h = (float)(height / wall.y_scale);

    int n = (int)wall.t_floors.size();
    int top_first = std::max(0, n - wall.top);
    float bottom_h = 0, top_h = 0, middle_h = 0;
    int middle_n = 0;
    for (int i = 0; i < n; ++i) {
        float span = wall.t_floors[i].second - wall.t_floors[i].first;
        if (i < wall.bottom)
            bottom_h += span;
        else if (i >= top_first)
            top_h += span;
        else {
            middle_h += span;
            ++middle_n;
        }
    }
    if (h < bottom_h) return wall.bottom;
    if (h < bottom_h + top_h) return wall.bottom + wall.top;
    // Middle floors of no height add no floors.
    if (!(middle_h > 0.0f)) return wall.bottom + wall.top;
    float extra = (float)middle_n * (h - bottom_h - top_h) / middle_h;
    int limit = kFacadeMaxFloors - wall.bottom - wall.top;
    if (!(extra < (float)limit)) return std::max(kFacadeMaxFloors, wall.bottom + wall.top);
    return wall.bottom + wall.top + (int)extra;
}

// [SECTION] Walls

static Point3 raised(const Point3& p, const Vector3& up, double h)
{
    return p + up * h;
}

void BuildOnePanel(const FacadeWall_t& wall, const Segment3& bottom, const Segment3& top,
                   const Vector3& up, int first_panel, int first_floor, int panel_end,
                   int floor_end, double start_frac, double lower, double end_frac, double upper,
                   bool top_on_top, REN_extrude_patch* out, int surface, double lod_near,
                   double lod_far)
{
    const Segment3& upper_seg = top_on_top ? top : bottom;
    double lo = lower * wall.y_scale, hi = upper * wall.y_scale;
    Point3 q[4] = {
        raised(point_at_fraction(bottom.p1, bottom.p2, start_frac), up, lo),
        raised(point_at_fraction(upper_seg.p1, upper_seg.p2, start_frac), up, hi),
        raised(point_at_fraction(upper_seg.p1, upper_seg.p2, end_frac), up, hi),
        raised(point_at_fraction(bottom.p1, bottom.p2, end_frac), up, lo),
    };
    float s1 = wall.s_panels[first_panel].first, s2 = wall.s_panels[panel_end - 1].second;
    float t1 = wall.t_floors[first_floor].first, t2 = wall.t_floors[floor_end - 1].second;
    float xyz[12], nrm[12];
    float st[8] = {s1, t1, s1, t2, s2, t2, s2, t1};
    for (int i = 0; i < 4; ++i) {
        xyz[i * 3 + 0] = (float)q[i].x;
        xyz[i * 3 + 1] = (float)q[i].y;
        xyz[i * 3 + 2] = (float)q[i].z;
        nrm[i * 3 + 0] = 0.0f;
        nrm[i * 3 + 1] = 1.0f;
        nrm[i * 3 + 2] = 0.0f;
    }
    out->extrude_patch(REN_patch_tri_fan, 4, xyz, nrm, nullptr, st, nullptr, surface,
                       (float)lod_near, (float)lod_far);
}

// Splits a count of floors (panels) into a lower run, a repeated run and an
// upper run, given lo, mid, hi entries of each kind. The lower run takes the
// lower entries and half of what the count has beyond the ends.
static void split_count(int count, int lo, int mid, int hi, int& lower, int& repeat, int& upper)
{
    if (count == lo + mid + hi) {
        lower = count;
        repeat = 0;
        upper = 0;
        return;
    }
    repeat = std::max(0, count - (lo + 2 * mid + hi));
    lower = std::max(0, lo + (count - repeat - lo - hi) / 2);
    upper = std::max(0, count - repeat - lower);
    if (mid == 0) repeat = 0;
}

// A run of consecutive entries drawn as one block: positions [pos0, pos1)
// in the wall's position list, entries [entry0, entry1) of the span list.
struct block_run {
    int pos0, pos1, entry0, entry1;
};

// The blocks of a lower run, the repetitions of the middle entries and an
// upper run of `count` entries.
static void block_runs(int lower, int repeat, int upper, int lo, int mid, int count,
                       std::vector<block_run>& runs)
{
    runs.clear();
    if (lower) runs.push_back({0, lower, 0, lower});
    for (int k0 = 0; k0 < repeat; k0 += mid) {
        int k1 = std::min(k0 + mid, repeat);
        runs.push_back({lower + k0, lower + k1, lo, lo + (k1 - k0)});
    }
    if (upper) runs.push_back({lower + repeat, lower + repeat + upper, count - upper, count});
}

double BuildOneFacade(const FacadeWall_t& wall, const Segment3& bottom, const Segment3& top,
                      int floors, int panels, const Vector3& up, bool inset_top, int surface,
                      double lod_near, double lod_far, REN_extrude_patch* out)
{
    int n_s = (int)wall.s_panels.size(), n_t = (int)wall.t_floors.size();
    // A wall type whose counts don't describe its lists builds nothing.
    if (wall.left < 0 || wall.center < 0 || wall.right < 0 || wall.bottom < 0 || wall.middle < 0 ||
        wall.top < 0 || wall.left + wall.center + wall.right != n_s ||
        wall.bottom + wall.middle + wall.top != n_t)
        return 0.0;
    if (floors <= 0 || n_t == 0) return 0.0;
    floors = std::min(floors, kFacadeMaxFloors);
    panels = std::min(panels, kFacadeMaxPanels);

    int inset = inset_top ? 1 : 0;
    int F = floors - inset;
    int L, R, U, Ls, Rs, Us;
    split_count(F, wall.bottom, wall.middle, wall.top, L, R, U);
    split_count(panels, wall.left, wall.center, wall.right, Ls, Rs, Us);
    // The upper floors end below the inset floor; a wall type with too few
    // floors under its top one gets fewer upper floors.
    U = std::min(U, n_t - inset);

    std::vector<double> hpos(1, 0.0), vpos(1, 0.0);
    auto add_panel = [&](int e) {
        hpos.push_back(hpos.back() + (wall.s_panels[e].second - wall.s_panels[e].first));
    };
    auto add_floor = [&](int e) {
        vpos.push_back(vpos.back() + (wall.t_floors[e].second - wall.t_floors[e].first));
    };
    for (int k = 0; k < Ls; ++k)
        add_panel(k);
    for (int k = 0; k < Rs; ++k)
        add_panel(wall.left + k % wall.center);
    for (int k = 0; k < Us; ++k)
        add_panel(n_s - Us + k);
    double width = hpos.back();
    if (width == 0.0) return 0.0;
    // Fractions along the edge: the panels stretch to fill it.
    for (double& h : hpos)
        h /= width;
    hpos.back() = 1.0;

    for (int k = 0; k < L; ++k)
        add_floor(k);
    for (int k = 0; k < R; ++k)
        add_floor(wall.bottom + k % wall.middle);
    for (int k = 0; k < U; ++k)
        add_floor(n_t - U - inset + k);
    if (inset) add_floor(n_t - 1);

    std::vector<block_run> cols, rows;
    block_runs(Ls, Rs, Us, wall.left, wall.center, n_s, cols);
    block_runs(L, R, U, wall.bottom, wall.middle, n_t - inset, rows);
    if (inset) rows.push_back({L + R + U, L + R + U + 1, n_t - 1, n_t});

    for (size_t r = 0; r < rows.size(); ++r) {
        bool leaning = inset && r + 1 == rows.size();
        for (const block_run& c : cols)
            BuildOnePanel(wall, bottom, top, up, c.entry0, rows[r].entry0, c.entry1, rows[r].entry1,
                          hpos[c.pos0], vpos[rows[r].pos0], hpos[c.pos1], vpos[rows[r].pos1],
                          leaning, out, surface, lod_near, lod_far);
    }
    return vpos.back() * wall.y_scale;
}

// [SECTION] Levels and roofs

void BuildFacadeObjLOD(int lod_index, const FacadeObj_t& fac, const Polygon3& pts, int floors,
                       const Vector3& up, int roof_surface, int wall_surface,
                       REN_extrude_patch* out)
{
    const FacadeLOD_t& lod = fac.lods[lod_index];
    int n = (int)pts.size();
    if (n == 0) return;
    bool ring = fac.ring != 0;

    // The inset outline can drop a corner (collinear sides) or add one (a cap
    // where the footprint turns back), so walls take their top segments side
    // by side from the inset, and the roof takes the outline as it comes.
    Polygon3 outline;
    std::vector<Segment3> tops;
    double roof_height = 0.0;
    if (!lod.walls.empty()) {
        std::vector<double> length(n);
        std::vector<int> type(n), panels(n);
        bool sloped = false;
        for (int k = 0; k < n; ++k) {
            length[k] = std::sqrt(squared_distance(pts[k], pts[(k + 1) % n]));
            type[k] = 0;
            for (size_t w = 0; w < lod.walls.size(); ++w)
                if (lod.walls[w].min_width <= length[k] && length[k] < lod.walls[w].max_width) {
                    type[k] = (int)w;
                    break;
                }
            panels[k] = PanelsForLength(lod.walls[type[k]], length[k]);
            if (lod.walls[type[k]].roof_slope > 0.0) sloped = true;
        }
        bool inset = floors >= 1 && sloped;
        if (inset) {
            std::vector<double> d(n);
            for (int k = 0; k < n; ++k) {
                const FacadeWall_t& w = lod.walls[type[k]];
                double last =
                    w.t_floors.empty() ? 0.0 : w.t_floors.back().second - w.t_floors.back().first;
                d[k] = std::tan(w.roof_slope * PI / 180.0) * last * w.y_scale;
            }
            InsetPolygon(pts, d.data(), 1.0, ring, up, outline, &tops);
        } else {
            outline = pts;
            for (int k = 0; k < n; ++k)
                tops.push_back(Segment3(pts[k], pts[(k + 1) % n]));
        }
        int walls = ring ? n : n - 1;
        for (int k = 0; k < walls; ++k)
            roof_height = BuildOneFacade(
                lod.walls[type[k]], Segment3(pts[k], pts[(k + 1) % n]), tops[k], floors, panels[k],
                up, inset, lod_index == 0 ? wall_surface : 0, lod.near_dist, lod.far_dist, out);
    } else {
        outline = pts;
    }

    size_t pairs = std::min(lod.roof_s.size(), lod.roof_t.size());
    int rn = (int)outline.size();
    if (!ring || pairs == 0 || rn < 3) return;
    if (rn > kFacadeMaxRoofPts) {
        MACIBM_alert(0, "Too many pts in roof polygon", "", "", "", ALERT_fatal);
        return;
    }
    // Roof points run the outline backwards, at the walls' height.
    for (int i = 0; i < rn; ++i) {
        Point3 p = raised(outline[rn - 1 - i], up, roof_height);
        gRoofXYZ[i * 3 + 0] = (float)p.x;
        gRoofXYZ[i * 3 + 1] = (float)p.y;
        gRoofXYZ[i * 3 + 2] = (float)p.z;
        gRoofNRM[i * 3 + 0] = 0.0f;
        gRoofNRM[i * 3 + 1] = 1.0f;
        gRoofNRM[i * 3 + 2] = 0.0f;
        gRoofST[i * 2 + 0] = (float)lod.roof_s[i % pairs];
        gRoofST[i * 2 + 1] = (float)lod.roof_t[i % pairs];
    }
    int surface = lod_index == 0 ? roof_surface : 0;
    if (rn == 3 || rn == 4)
        out->extrude_patch(rn == 3 ? REN_patch_triangles : REN_patch_tri_fan, rn, gRoofXYZ,
                           gRoofNRM, nullptr, gRoofST, nullptr, surface, lod.near_dist,
                           lod.far_dist);
    else
        tessellate_roof(rn, lod, surface, out);
}

void BuildFacadeObj(const FacadeObj_t& fac, const Polygon3& footprint, int floors,
                    const Vector3& up, REN_extrude_patch* out)
{
    out->extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr,
                       nullptr, nullptr, 0, 0, 0);
    for (int i = 0; i < (int)fac.lods.size(); ++i)
        BuildFacadeObjLOD(i, fac, footprint, floors, up, fac.hard_roof, fac.hard_wall, out);
    out->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
}
