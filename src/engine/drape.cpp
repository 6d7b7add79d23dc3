/*
 * Lays flat triangles and line segments, given as x, z pairs, onto the triangles of a height-test
 * tree, so that they follow its mesh. A split starts a new pass, turns the shape's bounds into
 * tree units and walks the quadtree, handing each triangle not yet met in that pass to the
 * triangle or segment step. Triangle pieces go straight to the output; segment pieces wait in a
 * pile that orders them along the segment. Given a floor height, vertices below the curved sea
 * surface are raised to it. The splits reach the builders through hooks.
 */
#include "engine/drape.h"

#include "assets/paint_drape.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "engine/yter.h"
#include "engine/ytest.h"

#include <cmath>

namespace
{

// Positive when v lies on the inner side of a -> b: a (0, 0), b (1, 0), v (0, 1) gives 1 * 1 - 0 *
// -1 = 1. The tests below take positive as inside, so terrain and caller triangles must both be
// wound this way round.
double side_of(double ax, double az, double bx, double bz, double vx, double vz)
{
    return (bx - ax) * (vz - bz) - (bz - az) * (vx - bx);
}

// Side of (vx, vz) against edge e (0 -> 1, 1 -> 2, 2 -> 0) of a terrain triangle.
double side_tri(const float* p, int e, double vx, double vz)
{
    const float* a = p + 3 * e;
    const float* b = p + 3 * ((e + 1) % 3);
    return side_of(a[0], a[2], b[0], b[2], vx, vz);
}

// Side against edge e of a triangle given as x0 z0 x1 z1 x2 z2.
double side_flat(const float* p, int e, double vx, double vz)
{
    const float* a = p + 2 * e;
    const float* b = p + 2 * ((e + 1) % 3);
    return side_of(a[0], a[1], b[0], b[1], vx, vz);
}

// A null floor leaves y alone; otherwise the higher of y and the sea surface at x, z is stored.
void push_vertex(std::vector<float>& out, float x, float y, float z, const float* floor)
{
    if (floor) {
        float f = REN_drape_floor_y(*floor, x, z);
        if (f > y) y = f;
    }
    out.push_back(x);
    out.push_back(y);
    out.push_back(z);
}

float plane_y(const REN_ytest_tri* t, float x, float z)
{
    return y_from_tri_vec(t->pts, t->pts + 3, t->pts + 6, x, z);
}

// The query box of the points (x, z pairs) in tree units: low x, low z,
// high x, high z.
void make_query_box(const REN_ytest_buckets& tree, const float* xz, int n, float* box)
{
    float lo_x = xz[0], hi_x = xz[0], lo_z = xz[1], hi_z = xz[1];
    for (int i = 1; i < n; ++i) {
        lo_x = fminf(lo_x, xz[2 * i]);
        hi_x = fmaxf(hi_x, xz[2 * i]);
        lo_z = fminf(lo_z, xz[2 * i + 1]);
        hi_z = fmaxf(hi_z, xz[2 * i + 1]);
    }
    // With a tree from 0 to 1000, a query from 250 to 500 becomes 0.25 .. 0.5. A tree without
    // extent along an axis would divide by zero, so the query gets the middle, inside the root.
    auto unit = [](float v, float lo, float hi) {
        if (hi == lo) return 0.5f;
        return (v - lo) * (1.0f / (hi - lo));
    };
    box[0] = unit(lo_x, tree.min_x, tree.max_x);
    box[1] = unit(lo_z, tree.min_z, tree.max_z);
    box[2] = unit(hi_x, tree.min_x, tree.max_x);
    box[3] = unit(hi_z, tree.min_z, tree.max_z);
}

// Whether [lo, hi] of the query overlaps [a, b] of a cell. Overlap is strict,
// so a cell that the query only touches is left out; but a query of no
// width along the axis (a segment along x or z) lying on a cell boundary
// takes the cells on both sides, or it would find none.
bool overlaps(float lo, float hi, float a, float b)
{
    if (lo == hi) return a <= hi && lo <= b;
    return a < hi && lo < b;
}

// Query values are not clamped, so a shape beyond the mesh lies below 0 or above 1 and is turned
// away before the walk.
bool box_reaches_tree(const float* box)
{
    return overlaps(box[0], box[2], 0, 1) && overlaps(box[1], box[3], 0, 1);
}

// The box of child c of the node box, and whether it overlaps the query box
// strictly.
bool child_box(const float* node_box, int c, const float* query, float* out)
{
    float mx = (node_box[0] + node_box[2]) * 0.5f;
    float mz = (node_box[1] + node_box[3]) * 0.5f;
    // Bit 0 of c picks the upper x half, bit 1 the upper z half: child 2 of the root is x 0 ..
    // 0.5, z 0.5 .. 1. Whatever fills the tree has to number children the same way.
    out[0] = (c & 1) ? mx : node_box[0];
    out[2] = (c & 1) ? node_box[2] : mx;
    out[1] = (c & 2) ? mz : node_box[1];
    out[3] = (c & 2) ? node_box[3] : mz;
    return overlaps(query[0], query[2], out[0], out[2]) &&
           overlaps(query[1], query[3], out[1], out[3]);
}

// Drapes onto each triangle of node not yet visited in this pass (blocks
// from the head of the chain, slots in order), then visits the children
// that overlap the query; 1 as soon as one returns 1 (the query is done).
template <class Fn>
int drape_walk(REN_ytest_node* node, int32_t pass, const float* query, const float* node_box,
               const Fn& one)
{
    for (REN_ytest_tri_block* b = node->blocks; b; b = b->next)
        for (REN_ytest_tri* t : b->slots) {
            // Slots fill from the front, so a null ends this block; the walk still goes on to the
            // next block.
            if (!t) break;
            if (t->pass_id == pass) continue;
            // The stamp keeps a triangle held by several nodes from being draped twice. It is
            // written into the tree itself, so two splits of one tree must not overlap in time.
            t->pass_id = pass;
            if (one(t)) return 1;
        }
    for (int c = 0; c < 4; ++c) {
        float cb[4];
        if (node->children[c] && child_box(node_box, c, query, cb) &&
            drape_walk(node->children[c], pass, query, cb, one))
            return 1;
    }
    return 0;
}

void api_tri_split(REN_ytest_buckets* tree, float* tri, std::vector<float>& out, float* floor)
{
    tree->tri_split(tri, out, floor);
}

void api_line_split(REN_ytest_buckets* tree, float* seg, std::vector<float>& out, float* floor)
{
    tree->line_split(seg, out, floor);
}

} // namespace

// [SECTION] Clipping

int tri_inside(int s0, int s1, int s2)
{
    // Sides are as in cut_by: 1 outside, 0 on the edge, -1 inside. Thus -1, 0, -1 gives 0, a point
    // on the border.
    if (s0 == 1 || s1 == 1 || s2 == 1) return 1;
    if (s0 == -1 && s1 == -1 && s2 == -1) return -1;
    return 0;
}

// Keeps the part of a convex ring on the inner side of a -> b, or null if nothing is left. The
// list ends in null but stands for a closed ring, and is relinked in place. Dropped nodes do not
// return to the pool; a cut adds at most two, so a triangle cut by three edges needs up to 3 + 3 *
// 2 = 9 nodes, which drape_cut_nodes must cover.
cutlist_node* cut_by(cutlist_node* list, const Point2& a, const Point2& b, cutlist_node** pool)
{
    if (!list) return nullptr;
    cutlist_node* last = list;
    for (cutlist_node* v = list; v; v = v->next) {
        double c = side_of(a.x, a.y, b.x, b.y, v->pt.x, v->pt.y);
        v->side = c > 0 ? -1 : (c == 0 ? 0 : 1);
        last = v;
    }
    // The crossing of edge P -> Q with the line a -> b; the point sits at P
    // when rounding left the two lines parallel.
    auto cross = [&](const cutlist_node* P, const cutlist_node* Q) {
        cutlist_node* n = (*pool)++;
        n->side = 0;
        const Point2 &p = P->pt, &q = Q->pt;
        // For P (0, 0), Q (2, 0) and the line (1, 1) -> (1, -1): d = -4, e = 0, g = -2, so x = 2 *
        // -2 / -4 = 1 and y = 0.
        double d = (p.y - q.y) * (b.x - a.x) - (q.x - p.x) * (a.y - b.y);
        if (d == 0) {
            n->pt = p;
            return n;
        }
        double e = p.x * (q.y - p.y) - p.y * (q.x - p.x);
        double g = a.x * (b.y - a.y) - a.y * (b.x - a.x);
        n->pt.x = ((q.x - p.x) * g - e * (b.x - a.x)) / d;
        n->pt.y = ((p.y - q.y) * g - e * (a.y - b.y)) / (-d);
        return n;
    };
    // An end on the line has side 0 and is itself the crossing; a new node there would double the
    // point.
    auto opposite = [](const cutlist_node* p, const cutlist_node* q) {
        return p->side * q->side == -1;
    };
    // The closing edge is cut first, while last is still the tail. The appended node has side 0,
    // so the loop below finds no second crossing beside it.
    if (last != list && opposite(last, list)) {
        cutlist_node* n = cross(last, list);
        n->next = nullptr;
        last->next = n;
    }
    for (cutlist_node* v = list; v && v->next;) {
        cutlist_node* q = v->next;
        if (opposite(v, q)) {
            cutlist_node* n = cross(v, q);
            n->next = q;
            v->next = n;
        }
        v = q;
    }
    cutlist_node* head = nullptr;
    cutlist_node** tail = &head;
    for (cutlist_node* v = list; v; v = v->next)
        if (v->side != 1) {
            *tail = v;
            tail = &v->next;
        }
    *tail = nullptr;
    return head;
}

// [SECTION] Floor

float REN_drape_floor_y(float h, float x, float z)
{
    // Finds the latitude and longitude of the local point (x, h, z), then returns the local y of
    // the point at radius R + h there. At the origin that is h; further out it falls by about (x *
    // x + z * z) / (2 * R), some 7.8 m at 10 km for a radius of 6371 km. Doubles are needed
    // because floats of that size are 0.5 apart.
    const double R = atmo.radius;
    const double s = geoid.sin_lat, c = geoid.cos_lat;
    const double hh = h, xx = x, zz = z;
    double A = hh * c + zz * s + R * c;
    double B = zz * c - hh * s - R * s;
    double phi = asin(-B / sqrt(B * B + xx * xx + A * A));
    double lam = atan2(xx, A) * 57.29577951308238 + (double)geoid.lon_ctr;
    while (lam < -180)
        lam += 360;
    while (lam > 180)
        lam -= 360;
    // Keeps the difference within half a turn across the 180 degree meridian: -179.9 against 179.9
    // becomes 0.2 degrees, not -359.8.
    double dlam = lam * 0.017453292519943278 - geoid.lon_rad;
    if (dlam < -3.14159265358979)
        dlam += 6.28318530717958;
    else if (dlam > 3.14159265358979)
        dlam -= 6.28318530717958;
    return (float)(s * ((hh + R) * sin(phi) - R * s) +
                   c * ((hh + R) * cos(phi) * cos(dlam) - R * c));
}

// [SECTION] Triangles

void REN_ytest_buckets::tri_split(float* tri, std::vector<float>& out, float* floor)
{
    // A new number makes the stamps of earlier splits stale, so it must change before the walk.
    // Pieces are appended to out; its earlier content stays.
    ++pass_id;
    float box[4];
    make_query_box(*this, tri, 3, box);
    if (!box_reaches_tree(box) || !nodes) return;
    float root_box[4] = {0, 0, 1, 1};
    tri_split_node(nodes, tri, out, box, root_box, floor);
}

int REN_ytest_buckets::tri_split_node(REN_ytest_node* node, float* tri, std::vector<float>& out,
                                      float* query_box, float* node_box, float* floor)
{
    return drape_walk(node, pass_id, query_box, node_box,
                      [&](REN_ytest_tri* t) { return tri_split_one(t, tri, out, floor); });
}

int REN_ytest_buckets::tri_split_one(REN_ytest_tri* t, float* tri, std::vector<float>& out,
                                     float* floor)
{
    const float* tp = t->pts;
    // on_t[e][v]: side of p's vertex v against t's edge e; in_p[e][v]: side
    // of t's vertex v against p's edge e.
    double on_t[3][3], in_p[3][3];
    for (int e = 0; e < 3; ++e)
        for (int v = 0; v < 3; ++v) {
            on_t[e][v] = side_tri(tp, e, tri[2 * v], tri[2 * v + 1]);
            in_p[e][v] = side_flat(tri, e, tp[3 * v], tp[3 * v + 2]);
        }
    auto row_all = [](const double* r, bool (*test)(double)) {
        return test(r[0]) && test(r[1]) && test(r[2]);
    };
    // Zero passes both tests. The outside tests run first, so triangles sharing just an edge or a
    // corner give nothing.
    auto outside = [](double c) { return c <= 0; };
    auto inside = [](double c) { return c >= 0; };
    // Separating edges of either triangle.
    for (int e = 0; e < 3; ++e)
        if (row_all(in_p[e], outside)) return 0;
    for (int e = 0; e < 3; ++e)
        if (row_all(on_t[e], outside)) return 0;
    // The whole of p lies on t, so it goes out uncut at t's heights. The 1 ends the walk, which
    // relies on the mesh not overlapping itself in x, z.
    if (row_all(on_t[0], inside) && row_all(on_t[1], inside) && row_all(on_t[2], inside)) {
        for (int v = 0; v < 3; ++v)
            push_vertex(out, tri[2 * v], plane_y(t, tri[2 * v], tri[2 * v + 1]), tri[2 * v + 1],
                        floor);
        return 1;
    }
    // The whole of t lies in p, so its own corners and stored heights serve. The rest of p belongs
    // to other triangles, hence 0.
    if (row_all(in_p[0], inside) && row_all(in_p[1], inside) && row_all(in_p[2], inside)) {
        for (int v = 0; v < 3; ++v)
            push_vertex(out, tp[3 * v], tp[3 * v + 1], tp[3 * v + 2], floor);
        return 0;
    }

    cutlist_node work[drape_cut_nodes] = {};
    for (int v = 0; v < 3; ++v) {
        work[v].pt = Point2(tri[2 * v], tri[2 * v + 1]);
        work[v].next = v < 2 ? &work[v + 1] : nullptr;
    }
    cutlist_node* pool = work + 3;
    cutlist_node* list = work;
    for (int e = 0; e < 3 && list; ++e) {
        const float* a = tp + 3 * e;
        const float* b = tp + 3 * ((e + 1) % 3);
        list = cut_by(list, Point2(a[0], a[2]), Point2(b[0], b[2]), &pool);
    }
    float pts[2 * drape_cut_nodes];
    int m = 0;
    for (cutlist_node* v = list; v; v = v->next, ++m) {
        pts[2 * m] = (float)v->pt.x;
        pts[2 * m + 1] = (float)v->pt.y;
    }
    // A ring of m points becomes m - 2 triangles around point 0: five points give 0 1 2, 0 2 3, 0
    // 3 4. Fewer than three give none.
    for (int k = 1; k + 1 < m; ++k) {
        const int idx[3] = {0, k, k + 1};
        for (int i : idx)
            push_vertex(out, pts[2 * i], plane_y(t, pts[2 * i], pts[2 * i + 1]), pts[2 * i + 1],
                        floor);
    }
    return 0;
}

// [SECTION] Segments

void REN_ytest_buckets::sorted_seg_pile::add_seg(float x0, float y0, float z0, float x1, float y1,
                                                 float z1)
{
    // Pieces arrive in tree order, so each is turned to start at its lower end along the axis and
    // filed under it. On axis 0, (5, 1, 2) to (3, 0, 4) becomes key 3 with 0, 4, 5, 1, 2.
    if (axis == 0 ? x0 > x1 : z1 < z0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(z0, z1);
    }
    line_seg_5 s;
    float key;
    if (axis == 0) {
        key = x0;
        s = {{y0, z0, x1, y1, z1}};
    } else {
        key = z0;
        s = {{x0, y0, x1, y1, z1}};
    }
    segs.emplace(key, s); // a key already there keeps its piece
}

void REN_ytest_buckets::sorted_seg_pile::dump_to_vector(std::vector<float>& out, int reverse) const
{
    auto lower = [this](float key, const line_seg_5& s, float* p) {
        if (axis == 0) {
            p[0] = key;
            p[1] = s.v[0];
            p[2] = s.v[1];
        } else {
            p[0] = s.v[0];
            p[1] = s.v[1];
            p[2] = key;
        }
    };
    auto emit = [&](float key, const line_seg_5& s) {
        float lo[3];
        lower(key, s, lo);
        const float* hi = s.v + 2;
        // Reversing flips the ends of each piece as well as the order of pieces: 0 .. 4 and 4 ..
        // 10 come out as 10 to 4, then 4 to 0.
        const float* first = reverse ? hi : lo;
        const float* second = reverse ? lo : hi;
        out.insert(out.end(), first, first + 3);
        out.insert(out.end(), second, second + 3);
    };
    if (reverse)
        for (auto i = segs.rbegin(); i != segs.rend(); ++i)
            emit(i->first, i->second);
    else
        for (const auto& kv : segs)
            emit(kv.first, kv.second);
}

void REN_ytest_buckets::line_split(float* seg, std::vector<float>& out, float* floor)
{
    // Sorts along the longer extent, x on a tie. Pieces of a segment along z would share one x,
    // and the pile keeps a single piece per key.
    int axis = fabsf(seg[2] - seg[0]) < fabsf(seg[3] - seg[1]) ? 1 : 0;
    sorted_seg_pile pile(axis);
    ++pass_id;
    float box[4];
    make_query_box(*this, seg, 2, box);
    if (box_reaches_tree(box) && nodes) {
        float root_box[4] = {0, 0, 1, 1};
        line_split_node(nodes, seg, pile, axis, box, root_box, floor);
    }
    // The pile ascends, so a segment running down its axis, such as (0, 0) to (3, -8) on axis 1,
    // is dumped in reverse to keep the caller's direction.
    int reverse = axis == 0 ? seg[2] < seg[0] : seg[3] < seg[1];
    pile.dump_to_vector(out, reverse);
}

int REN_ytest_buckets::line_split_node(REN_ytest_node* node, float* seg, sorted_seg_pile& pile,
                                       int axis, float* query_box, float* node_box, float* floor)
{
    return drape_walk(node, pass_id, query_box, node_box,
                      [&](REN_ytest_tri* t) { return line_split_one(t, seg, pile, axis, floor); });
}

int REN_ytest_buckets::line_split_one(REN_ytest_tri* t, float* seg, sorted_seg_pile& pile,
                                      int /*axis*/, float* floor)
{
    const float* tp = t->pts;
    int pos = 0, neg = 0;
    for (int v = 0; v < 3; ++v) {
        double c = side_of(seg[0], seg[1], seg[2], seg[3], tp[3 * v], tp[3 * v + 2]);
        if (c > 0) ++pos;
        if (c < 0) ++neg;
    }
    if (pos == 3 || neg == 3) return 0;
    int cls[2];
    for (int end = 0; end < 2; ++end) {
        int s[3];
        for (int e = 0; e < 3; ++e) {
            double c = side_tri(tp, e, seg[2 * end], seg[2 * end + 1]);
            s[e] = c > 0 ? -1 : (c == 0 ? 0 : 1);
        }
        cls[end] = tri_inside(s[0], s[1], s[2]);
    }
    // The segment's line may cross t while the segment stops short of it. An end on the edge
    // counts as outside here, so merely touching t from outside adds no piece.
    for (int e = 0; e < 3; ++e)
        if (side_tri(tp, e, seg[0], seg[1]) <= 0 && side_tri(tp, e, seg[2], seg[3]) <= 0) return 0;

    auto draped = [&](double x, double z, float* p) {
        p[0] = (float)x;
        p[2] = (float)z;
        p[1] = plane_y(t, p[0], p[2]);
        if (floor) {
            float f = REN_drape_floor_y(*floor, p[0], p[2]);
            if (f > p[1]) p[1] = f;
        }
    };
    // Both ends lie in t or on its border: the segment is one piece, and the 1 ends the walk.
    if (cls[0] != 1 && cls[1] != 1) {
        float a[3], b[3];
        draped(seg[0], seg[1], a);
        draped(seg[2], seg[3], b);
        pile.add_seg(a[0], a[1], a[2], b[0], b[1], b[2]);
        return 1;
    }

    Segment2 s(Point2(seg[0], seg[1]), Point2(seg[2], seg[3]));
    double hx[3], hz[3];
    float hy[3];
    int hits = 0;
    for (int e = 0; e < 3; ++e) {
        const float* a = tp + 3 * e;
        const float* b = tp + 3 * ((e + 1) % 3);
        Point2 x;
        if (!s.intersect(Segment2(Point2(a[0], a[2]), Point2(b[0], b[2])), x)) continue;
        float p[3];
        draped(x.x, x.y, p);
        bool seen = false;
        // A segment through a corner meets two edges at one point. Counted twice, it could fill
        // both hits and leave a piece of no length.
        for (int k = 0; k < hits; ++k)
            if (hx[k] == x.x && hz[k] == x.y && hy[k] == p[1]) seen = true;
        if (seen) continue;
        hx[hits] = x.x;
        hz[hits] = x.y;
        hy[hits] = p[1];
        ++hits;
    }
    if (hits >= 2) {
        pile.add_seg((float)hx[0], hy[0], (float)hz[0], (float)hx[1], hy[1], (float)hz[1]);
    } else if (hits == 1) {
        // With one crossing the piece runs from there to the end strictly inside t. If neither end
        // is inside, there is no second point and nothing is added.
        int end = cls[0] == -1 ? 0 : (cls[1] == -1 ? 1 : -1);
        if (end >= 0) {
            float p[3];
            draped(seg[2 * end], seg[2 * end + 1], p);
            pile.add_seg((float)hx[0], hy[0], (float)hz[0], p[0], p[1], p[2]);
        }
    }
    return 0;
}

// [SECTION] The builders' draping service

void REN_install_drape_hooks()
{
    // Has to run before a builder drapes through these hooks. The first two wrappers turn the tree
    // argument into a member call; the floor function fits as it is.
    REN_drape_hooks.tri_split = api_tri_split;
    REN_drape_hooks.line_split = api_line_split;
    REN_drape_hooks.sea_level_y = REN_drape_floor_y;
}
