/*
 * Lays painted lines and filled polygons over a terrain mesh and hands the result to a patch
 * receiver. Curved segments are first broken into points by recursive halving; lines then go piece
 * by piece through a split hook and become mitred quads, while polygons go through the GLU
 * tessellator and another split hook and become triangles. The tessellator's callbacks share one
 * file-wide state, which has to be filled before a polygon begins and kept until it ends. Each
 * builder brackets its geometry between a begin-state and a reset patch. A separate checker sums
 * the signed area of a point sequence.
 */
#include "assets/paint_drape.h"

#include "assets/receivers.h"
#include "foundation/globals.h"
#include "foundation/stats.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

// The hooks are tested before each call. Without a split hook the matching paint produces no
// geometry; without the sea level hook a corner keeps its terrain height.
REN_drape_service REN_drape_hooks;

// These are read afresh for each curved segment, so a change takes effect on the next one built.
// The two errors are distances in the unit of the placement's coordinates.
static UTL_stat stat_recurse_depth("airport/recurse_depth", UTL_stat_tunable, 8.0f);
static UTL_stat stat_max_error("airport/max_error", UTL_stat_tunable, 1.0f);
static UTL_stat stat_min_error("airport/min_error", UTL_stat_tunable, 0.3f);

static const int paint_terrain_checker = 21; // the builders' slot of terrain-height queries

int paint_recurse_depth()
{
    float d = stat_recurse_depth.value;
    // Written as a negated test so that a value that is not a number also ends at the limit,
    // before the cast to int could see it.
    if (!(d < (float)paint_max_recurse_depth)) return paint_max_recurse_depth;
    if (d < 0) return 0; // no deeper than the middle point, as any depth up to 1
    return (int)d;
}

float paint_max_error()
{
    return stat_max_error.value;
}
float paint_min_error()
{
    return stat_min_error.value;
}

// A unit vector; one along an axis comes out as exactly +-1, a zero one stays.
static void unit2(float& x, float& z)
{
    if (x == 0 && z == 0) return;
    // The axis cases avoid the square root, so two pieces running the same way along an axis have
    // a dot product of exactly 1 in joint.
    if (x == 0) {
        z = z > 0 ? 1.0f : -1.0f;
        return;
    }
    if (z == 0) {
        x = x > 0 ? 1.0f : -1.0f;
        return;
    }
    float len = sqrtf(x * x + z * z);
    x /= len;
    z /= len;
}

// [SECTION] Curves

static void bezier_at(const float* xs, const float* zs, float t, float& x, float& z)
{
    if (t == 0) {
        x = xs[0];
        z = zs[0];
        return;
    }
    if (t == 1) {
        x = xs[3];
        z = zs[3];
        return;
    }
    float u = 1 - t;
    // The four weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so controls 0, 0, 8, 8
    // give 4.
    float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    x = b0 * xs[0] + b1 * xs[1] + b2 * xs[2] + b3 * xs[3];
    z = b0 * zs[0] + b1 * zs[1] + b2 * zs[2] + b3 * zs[3];
}

// Adds the points needed strictly between the ends of the interval t - h to t + h, in order of t;
// the caller supplies the ends. The errors come in squared. A middle point close enough to its
// chord ends the search there, without testing its halves.
void InterpCurve(const float* xs, const float* zs, int depth, int max_depth, float t,
                 float max_err2, float min_err2, std::vector<float>& out)
{
    // Half the interval's width: at depth 1, t = 0.5 and h = 0.5 cover the whole curve, and the
    // two calls at depth 2 get t = 0.25 and 0.75 with h = 0.25. The shift needs a depth below the
    // bits of an unsigned int, which the capped max_depth has to ensure.
    float h = 1.0f / (float)(1u << depth);
    float mx, mz, lx, lz, rx, rz;
    bezier_at(xs, zs, t, mx, mz);
    bezier_at(xs, zs, t - h, lx, lz);
    bezier_at(xs, zs, t + h, rx, rz);
    // A middle that falls on an end would only add a piece of no length.
    if ((mx == lx && mz == lz) || (mx == rx && mz == rz)) return;

    double cx = (double)rx - lx, cz = (double)rz - lz;
    double len2 = cx * cx + cz * cz;
    // The cross product squared over the chord squared is the squared distance from the chord's
    // line: ends (0, 0) and (8, 0) with middle (4, 3) give 24 * 24 / 64 = 9.
    double cr = cx * ((double)mz - lz) - cz * ((double)mx - lx);
    // Ends that meet leave no chord: the point's distance from them counts.
    float e = len2 > 0 ? (float)(cr * cr / len2)
                       : (float)(((double)mx - lx) * ((double)mx - lx) +
                                 ((double)mz - lz) * ((double)mz - lz));
    // Between the two limits the bend decides: if the direction turns by more than about 5 degrees
    // (cosine below 0.996) at the middle, the point is raised to the limit and kept.
    if (min_err2 < e && e < max_err2) {
        float ux = mx - lx, uz = mz - lz, vx = rx - mx, vz = rz - mz;
        unit2(ux, uz);
        unit2(vx, vz);
        if (ux * vx + uz * vz < 0.996f) e = max_err2;
    }
    if (!(e >= max_err2)) return; // a point that is not a number is not kept
    // The earlier half goes in before the middle point and the later half after it, which keeps
    // the output sorted along the curve. Up to depth 3 that makes at most 7 points.
    if (depth < max_depth)
        InterpCurve(xs, zs, depth + 1, max_depth, t - h * 0.5f, max_err2, min_err2, out);
    out.push_back(mx);
    // The height is a placeholder: line paint passes on just x and z, and polygon corners get
    // theirs in push_tri_coef.
    out.push_back(0);
    out.push_back(mz);
    if (depth < max_depth)
        InterpCurve(xs, zs, depth + 1, max_depth, t + h * 0.5f, max_err2, min_err2, out);
}

// The control points of the curved segment from point a to point b (six
// floats each: x y z cx cy cz).
static void curve_controls(const float* a, const float* b, float* xs, float* zs)
{
    xs[0] = a[0];
    zs[0] = a[2];
    xs[1] = a[3];
    zs[1] = a[5];
    // b's handle leads out of b, so the incoming one is its mirror image and the path runs through
    // b without a kink.
    xs[2] = 2 * b[0] - b[3];
    zs[2] = 2 * b[2] - b[5];
    xs[3] = b[0];
    zs[3] = b[2];
}

// Appends interior points only: callers put a in first, and add b themselves where they need it.
static void curve_points(const float* a, const float* b, std::vector<float>& out)
{
    float xs[4], zs[4];
    curve_controls(a, b, xs, zs);
    float mx = paint_max_error(), mn = paint_min_error();
    InterpCurve(xs, zs, 1, paint_recurse_depth(), 0.5f, mx * mx, mn * mn, out);
}

// [SECTION] Line paint

// The side direction and mitre factor of a joint between a piece of unit
// direction u and its neighbour of unit direction w.
static void joint(float ux, float uz, float wx, float wz, bool meets, float* side, float& m)
{
    float dot = ux * wx + uz * wz;
    // A piece that folds straight back is treated as unjoined: the two directions would cancel,
    // and the factor that emit_line divides by would be 0.
    if (meets && dot > -1.0f) {
        // Rounding can lift the dot product of unit vectors just above 1, where acosf gives no
        // number.
        if (dot > 1.0f) dot = 1.0f;
        float bx = ux + wx, bz = uz + wz;
        unit2(bx, bz);
        side[0] = -bz;
        side[1] = bx;
        // Cosine of half the turn. For u = (1, 0) and w = (0, 1) it is about 0.707 and the side is
        // (-0.707, 0.707), so a width of 1 reaches (-1, 1), where the two edges meet.
        m = cosf(acosf(dot) * 0.5f);
        return;
    }
    side[0] = -uz;
    side[1] = ux;
    m = 1.0f;
}

// Each piece is six floats, the x y z of its start and of its end, and becomes one quad. Widths
// are signed distances along the side direction, so the left one is negative when it lies left of
// the centre.
void emit_line(const std::vector<float>& pieces, float left_s, float right_s, float scale_y,
               float left_w, float right_w, float lod, REN_extrude_patch* receiver)
{
    const int n = (int)(pieces.size() / 6);
    if (n == 0) return;
    std::vector<float> dir(2 * n);
    for (int i = 0; i < n; ++i) {
        const float* p = &pieces[6 * i];
        dir[2 * i] = p[3] - p[0];
        dir[2 * i + 1] = p[5] - p[2];
        unit2(dir[2 * i], dir[2 * i + 1]);
    }
    std::vector<float> xyz(12 * n), normals(12 * n), st(8 * n);
    float t0 = 0;
    for (int i = 0; i < n; ++i) {
        const float* p = &pieces[6 * i];
        // Neighbours wrap round, so a closed line mitres its last piece with its first. On an open
        // line those ends normally differ and are cut square.
        const int prev = (i + n - 1) % n, next = (i + 1) % n;
        const float* pp = &pieces[6 * prev];
        const float* np = &pieces[6 * next];
        // The match is exact and includes height, so neighbouring pieces must carry identical
        // values at their shared point to be mitred.
        bool meets_prev = pp[3] == p[0] && pp[4] == p[1] && pp[5] == p[2];
        bool meets_next = p[3] == np[0] && p[4] == np[1] && p[5] == np[2];
        float ss[2], se[2], ms, me;
        const float ux = dir[2 * i], uz = dir[2 * i + 1];
        joint(ux, uz, dir[2 * prev], dir[2 * prev + 1], meets_prev, ss, ms);
        joint(ux, uz, dir[2 * next], dir[2 * next + 1], meets_next, se, me);

        const float* ends[4] = {p, p, p + 3, p + 3};
        // Corners run start right, start left, end left, end right; s_of and t_of below must keep
        // the same order.
        const float widths[4] = {right_w, left_w, left_w, right_w};
        for (int k = 0; k < 4; ++k) {
            const float* side = k < 2 ? ss : se;
            float m = k < 2 ? ms : me;
            float* v = &xyz[12 * i + 3 * k];
            v[0] = ends[k][0] + widths[k] * side[0] / m;
            v[1] = ends[k][1];
            v[2] = ends[k][2] + widths[k] * side[1] / m;
            float* nv = &normals[12 * i + 3 * k];
            nv[0] = 0;
            nv[1] = 1;
            nv[2] = 0;
        }
        float dx = p[3] - p[0], dz = p[5] - p[2];
        // The texture runs on along the ground length from piece to piece: with scale_y 10,
        // lengths 5 and 15 give t = 0, 0.5 and 2. It starts again at 0 in each call.
        float t1 = t0 + sqrtf(dx * dx + dz * dz) / scale_y;
        const float s_of[4] = {right_s, left_s, left_s, right_s};
        const float t_of[4] = {t0, t0, t1, t1};
        for (int k = 0; k < 4; ++k) {
            st[8 * i + 2 * k] = s_of[k];
            st[8 * i + 2 * k + 1] = t_of[k];
        }
        t0 = t1;
    }
    receiver->extrude_patch(REN_patch_quads, 4 * n, xyz.data(), normals.data(), nullptr, st.data(),
                            nullptr, 0, 0, lod);
}

static void drape_segment(REN_ytest_buckets* tree, float x0, float z0, float x1, float z1,
                          float* sea_level, std::vector<float>& pieces)
{
    if (x0 == x1 && z0 == z1) return; // a segment of no length paints nothing
    if (!REN_drape_hooks.line_split) return;
    float seg[4] = {x0, z0, x1, z1};
    // pieces is cleared once per chain, so the hook has to append to it or earlier segments would
    // be lost.
    REN_drape_hooks.line_split(tree, seg, pieces, sea_level);
}

void REN_build_line_paint(const REN_line_paint_def* def, REN_bezier_placement* placement,
                          REN_extrude_patch* receiver, REN_ytest_buckets* tree, int layer,
                          float* sea_level)
{
    // A layer missing from any of the three lists paints nothing, and the receiver is not called.
    if (layer < 0 || layer >= (int)def->s_left.size() || layer >= (int)def->s_centre.size() ||
        layer >= (int)def->s_right.size())
        return;
    // Closed when the parameter truncates to a whole number other than 0;
    // compared as a float, so that no value is out of an int's range.
    const bool closed = fabsf(placement->param) >= 1.0f;
    const int stride = placement->curve ? 6 : 3;
    const float left = def->s_left[layer], centre = def->s_centre[layer],
                right = def->s_right[layer];
    bool emitted = false;
    std::vector<float> pieces, curve;
    for (const std::vector<float>& chain : placement->chains) {
        const int n = (int)(chain.size() / stride);
        // Four points make three segments when open and four when closed, the last running from
        // point 3 back to point 0.
        const int segs = closed ? n : n - 1;
        pieces.clear();
        for (int i = 0; i < segs; ++i) {
            const float* a = &chain[stride * i];
            const float* b = &chain[stride * ((i + 1) % n)];
            if (!placement->curve) {
                drape_segment(tree, a[0], a[2], b[0], b[2], sea_level, pieces);
                continue;
            }
            curve.assign({a[0], 0, a[2]});
            curve_points(a, b, curve);
            // The end is copied from b unchanged, so the next segment starts from the same x and z
            // and the joint can match.
            curve.insert(curve.end(), {b[0], 0, b[2]});
            for (size_t k = 0; k + 5 < curve.size(); k += 3)
                drape_segment(tree, curve[k], curve[k + 2], curve[k + 3], curve[k + 5], sea_level,
                              pieces);
        }
        if (pieces.empty()) continue;
        // The state is opened by the first chain that has pieces, so a placement that yields none
        // sends nothing, and the reset below stays paired with it.
        if (!emitted)
            receiver->extrude_patch(REN_patch_begin_state, REN_list_quads, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, 0, 0, -1);
        emitted = true;
        // With scale_x 2 and s values 0.25, 0.5 and 0.75 the edges lie at -0.5 and 0.5 from the
        // path.
        emit_line(pieces, left, right, def->scale_y, def->scale_x * (left - centre),
                  def->scale_x * (right - centre), def->lod, receiver);
    }
    if (emitted)
        receiver->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                0, -1);
}

// [SECTION] Draped polygons

void push_tri_coef(float* c0, float* c1, float* c2, const float* s_row, const float* t_row,
                   REN_extrude_patch* receiver, REN_ytest_buckets* tree, float* sea_level,
                   int surface)
{
    float* corners[3] = {c0, c1, c2};
    for (float* c : corners) {
        float pt[3], nrm[3];
        // The height is written into the caller's own point, then raised to sea level if that is
        // higher. The split below takes just x and z.
        c[1] = REN_ret_ter_y_hs(c[0], c[2], paint_terrain_checker, pt, nrm);
        if (sea_level && REN_drape_hooks.sea_level_y) {
            float f = REN_drape_hooks.sea_level_y(*sea_level, c[0], c[2]);
            if (f > c[1]) c[1] = f;
        }
    }
    if (!REN_drape_hooks.tri_split) return;
    // The corners go to the hook in reverse order, c2 first.
    float tri[6] = {c2[0], c2[2], c1[0], c1[2], c0[0], c0[2]};
    std::vector<float> xyz;
    REN_drape_hooks.tri_split(tree, tri, xyz, sea_level);
    const int n = (int)(xyz.size() / 3);
    if (n == 0) return;
    std::vector<float> normals(3 * n), st;
    // The vector starts zeroed, so setting y alone makes each normal point straight up.
    for (int i = 0; i < n; ++i)
        normals[3 * i + 1] = 1;
    if (s_row && t_row) {
        st.resize(2 * n);
        for (int i = 0; i < n; ++i) {
            const float* v = &xyz[3 * i];
            // Each row is a plane equation applied to (x, y, z, 1). Texture coordinates are made
            // only when both rows are given; otherwise the receiver gets null for them.
            st[2 * i] = s_row[0] * v[0] + s_row[1] * v[1] + s_row[2] * v[2] + s_row[3];
            st[2 * i + 1] = t_row[0] * v[0] + t_row[1] * v[1] + t_row[2] * v[2] + t_row[3];
        }
    }
    receiver->extrude_patch(REN_patch_triangles, n, xyz.data(), normals.data(), nullptr,
                            st.empty() ? nullptr : st.data(), nullptr, surface, 0, -1);
}

namespace
{

// The tessellation of one draped polygon; set at the start of each
// REN_build_draped_poly and meaningful only until it returns.
struct drape_tess_state {
    std::vector<float*> pts; // the vertices of the current primitive
    GLenum mode = 0;
    float coef_s[4] = {};
    float coef_t[4] = {};
    int surface = 0;
    REN_ytest_buckets* mesh = nullptr;
    REN_extrude_patch* extruder = nullptr;
    float* msl = nullptr;
    // The points of curved rings and those the tessellator makes where rings
    // cross. The tessellator holds pointers to them until the polygon ends:
    // a deque never moves what it holds, so it may grow meanwhile.
    std::deque<std::array<float, 3>> made;
};

// The callback kinds registered below carry no user pointer, so they reach their data through this
// one object. Only one polygon can be in progress at a time.
drape_tess_state tess;

void GLAPIENTRY DrapeTessBegin(GLenum type)
{
    // One polygon may arrive as several primitives, each with its own begin, vertices and end.
    tess.mode = type;
    tess.pts.clear();
}

void GLAPIENTRY DrapeTessVertex(void* data)
{
    tess.pts.push_back((float*)data);
}

void GLAPIENTRY DrapeTessCombine(GLdouble coords[3], void* /*neighbours*/[4],
                                 GLfloat /*weights*/[4], void** out)
{
    // GLU keeps the returned pointer as the new vertex's data, so the point must outlive this
    // call. The weights go unused because texture coordinates are worked out later from position.
    tess.made.push_back({(float)coords[0], 0.0f, (float)coords[2]});
    *out = tess.made.back().data();
}

void drape_one(float* a, float* b, float* c)
{
    push_tri_coef(a, b, c, tess.coef_s, tess.coef_t, tess.extruder, tess.mesh, tess.msl,
                  tess.surface);
}

// Triangles are draped here, once all vertices of the primitive are collected. Leftover vertices
// that do not complete a triangle are ignored.
void GLAPIENTRY DrapeTessEnd()
{
    std::vector<float*>& p = tess.pts;
    const int n = (int)p.size();
    if (tess.mode == GL_TRIANGLE_STRIP) {
        // Alternate strip triangles wind the other way, so odd ones swap their last two corners:
        // p0 p1 p2, then p1 p3 p2.
        for (int k = 0; k + 2 < n; ++k)
            if (k % 2 == 0)
                drape_one(p[k], p[k + 1], p[k + 2]);
            else
                drape_one(p[k], p[k + 2], p[k + 1]);
    } else if (tess.mode == GL_TRIANGLE_FAN) {
        // Five vertices give three triangles, all sharing p0.
        for (int k = 1; k + 1 < n; ++k)
            drape_one(p[0], p[k], p[k + 1]);
    } else if (tess.mode == GL_TRIANGLES) {
        for (int k = 0; k + 2 < n; k += 3)
            drape_one(p[k], p[k + 1], p[k + 2]);
    }
    p.clear();
}

} // namespace

// Each chain is one ring. On straight rings the corner heights are written back into the
// placement's chains.
void REN_build_draped_poly(const REN_draped_poly_def* def, REN_bezier_placement* placement,
                           REN_extrude_patch* receiver, REN_ytest_buckets* tree, float* sea_level)
{
    // The tessellator's sweep needs real numbers: a polygon with a point
    // that is not builds nothing.
    for (const std::vector<float>& chain : placement->chains)
        for (float v : chain)
            if (!std::isfinite(v)) return;
    receiver->extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0, 0, -1);
    GLUtesselator* tr = gluNewTess();
    if (!tr) {
        // The state is already open here, so it must be closed even though nothing was drawn.
        receiver->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                0, -1);
        return;
    }
    gluTessCallback(tr, GLU_TESS_BEGIN, (_GLUfuncptr)DrapeTessBegin);
    gluTessCallback(tr, GLU_TESS_VERTEX, (_GLUfuncptr)DrapeTessVertex);
    gluTessCallback(tr, GLU_TESS_END, (_GLUfuncptr)DrapeTessEnd);
    gluTessCallback(tr, GLU_TESS_COMBINE, (_GLUfuncptr)DrapeTessCombine);
    tess.pts.clear();
    tess.made.clear();

    const float th = placement->param * degtorad;
    const float cs = cosf(th), sn = sinf(th);
    // At angle 0 this gives s = x / scale_x and t = -z / scale_y, so x = 50 with scale_x 20 gives
    // s = 2.5. Texture position depends on world x and z, not on the ring's own corners.
    const float s_row[4] = {cs / def->scale_x, 0, sn / def->scale_x, 0};
    const float t_row[4] = {sn / def->scale_y, 0, -cs / def->scale_y, 0};
    std::copy(s_row, s_row + 4, tess.coef_s);
    std::copy(t_row, t_row + 4, tess.coef_t);
    tess.surface = def->surface;
    tess.mesh = tree;
    tess.extruder = receiver;
    tess.msl = sea_level;

    gluTessBeginPolygon(tr, nullptr);
    std::vector<float> seg_pts;
    for (std::vector<float>& chain : placement->chains) {
        // GLU's default odd winding rule applies, so a ring inside another cuts a hole.
        gluTessBeginContour(tr);
        if (!placement->curve) {
            for (size_t i = 0; i + 2 < chain.size(); i += 3) {
                GLdouble c[3] = {chain[i], chain[i + 1], chain[i + 2]};
                // The chain's own floats serve as vertex data, so the chain must not be resized
                // before the polygon ends.
                gluTessVertex(tr, c, &chain[i]);
            }
        } else {
            const size_t n = chain.size() / 6;
            for (size_t i = 0; i < n; ++i) {
                const float* a = &chain[6 * i];
                // The modulo closes the ring. Each segment leaves out its end point, because the
                // next segment adds it as its start.
                const float* b = &chain[6 * ((i + 1) % n)];
                seg_pts.assign({a[0], 0, a[2]});
                curve_points(a, b, seg_pts);
                for (size_t k = 0; k + 2 < seg_pts.size(); k += 3) {
                    tess.made.push_back({seg_pts[k], seg_pts[k + 1], seg_pts[k + 2]});
                    float* p = tess.made.back().data();
                    GLdouble c[3] = {p[0], p[1], p[2]};
                    gluTessVertex(tr, c, p);
                }
            }
        }
        gluTessEndContour(tr);
    }
    // The callbacks can run as late as this call and still use the points in made, so these are
    // cleared only afterwards.
    gluTessEndPolygon(tr);
    gluDeleteTess(tr);
    tess.made.clear();
    receiver->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                            -1);
}

// [SECTION] Polygon checker

void polygon_checker::reset(int new_tag)
{
    tag = new_tag;
    area = 0;
    count = 0;
}

// Sums a fan of triangles from the first point, so the ring needs no repeated closing point. (0,
// 0), (4, 0), (4, 3) gives 6, the reverse order gives -6, and fewer than three points leave 0.
void polygon_checker::accum_pt(float x, float y)
{
    if (count == 0) {
        first[0] = x;
        first[1] = y;
    } else if (count == 1) {
        last[0] = x;
        last[1] = y;
    } else {
        double ax = last[0] - first[0], ay = last[1] - first[1];
        double bx = x - last[0], by = y - last[1];
        area += (float)(0.5 * (ax * by - ay * bx));
        last[0] = x;
        last[1] = y;
    }
    ++count;
}
