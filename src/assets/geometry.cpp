/*
 * Moves, cuts, measures and intersects points, segments, polygons, spheres and quad strips in
 * double coordinates. The small helpers at the top carry the rest: normalise leaves a zero vector
 * at zero instead of dividing by it, point_at_fraction gives the end points back exactly, and
 * three_planes finds the corners of strips and junctions. The polygon functions walk the sides in
 * order, side i running from point i to the next and the last side back to the first. Results go
 * to reference arguments or return values, and no state is kept between calls.
 */
#include "assets/geometry.h"

#include <algorithm>
#include <cmath>

const double PI = 3.141592653589793;
const double PI2 = 2.0 * PI;

// [SECTION] Arithmetic

Vector2 normalise(const Vector2& v)
{
    // A zero vector comes back unchanged, so an offset built from it moves nothing and no NaN
    // spreads into the points.
    double len = std::sqrt(v.dx * v.dx + v.dy * v.dy);
    return len == 0.0 ? v : Vector2(v.dx / len, v.dy / len);
}

Vector3 normalise(const Vector3& v)
{
    double len = std::sqrt(dot(v, v));
    return len == 0.0 ? v : Vector3(v.dx / len, v.dy / len, v.dz / len);
}

double squared_distance(const Point3& a, const Point3& b)
{
    Vector3 d = b - a;
    return dot(d, d);
}

static double lerp_coord(double a, double b, double t)
{
    // When both ends share a coordinate it is returned as it is, since the weighted sum could
    // round to a neighbouring value and tilt an edge that was exactly level.
    return a == b ? a : (1.0 - t) * a + t * b;
}

Point2 point_at_fraction(const Point2& a, const Point2& b, double t)
{
    // The ends are returned untouched, so callers can compare the result with a or b by ==, as
    // ClipToHalfPlane3 does to avoid doubling a corner.
    if (t == 0.0) return a;
    if (t == 1.0) return b;
    return {lerp_coord(a.x, b.x, t), lerp_coord(a.y, b.y, t)};
}

Point3 point_at_fraction(const Point3& a, const Point3& b, double t)
{
    if (t == 0.0) return a;
    if (t == 1.0) return b;
    return {lerp_coord(a.x, b.x, t), lerp_coord(a.y, b.y, t), lerp_coord(a.z, b.z, t)};
}

bool lesser_y_then_x_then_z::operator()(const Point3& a, const Point3& b) const
{
    // Each coordinate decides only when the ones before it are equal. Equal points are not less
    // than each other, which std::sort requires.
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    return a.z < b.z;
}

static double cross2(const Vector2& a, const Vector2& b)
{
    return a.dx * b.dy - a.dy * b.dx;
}

// The point common to three planes n_i.x = d_i; false when they don't meet in
// one point.
static bool three_planes(const Vector3& n1, double d1, const Vector3& n2, double d2,
                         const Vector3& n3, double d3, Point3& out)
{
    // Cramer's rule with cross products: the determinant is n1 . (n2 x n3), and each d weighs the
    // cross product of the other two normals. Only a determinant of exactly 0 fails; nearly
    // parallel planes still give a point, possibly far away, so callers sort out such cases first
    // where it matters.
    Vector3 c23 = cross(n2, n3);
    double det = dot(n1, c23);
    if (det == 0.0) return false;
    Vector3 sum = c23 * d1 + cross(n3, n1) * d2 + cross(n1, n2) * d3;
    out = Point3(sum.dx / det, sum.dy / det, sum.dz / det);
    return true;
}

// [SECTION] Polygons

void MoveSegLeft(const Segment3& seg, double distance, Segment3& out, const Vector3& up)
{
    // The offset is at right angles to both up and the segment, so the segment keeps its height
    // along up. A segment of no length, or one parallel to up, gives a zero cross product and
    // stays where it is.
    Vector3 off = normalise(cross(up, seg.p2 - seg.p1)) * distance;
    out = Segment3(seg.p1 + off, seg.p2 + off);
}

void MoveSegLeft(const Segment2& seg, double distance, Segment2& out)
{
    Vector2 d = seg.p2 - seg.p1;
    // A quarter turn counterclockwise: a segment heading along +x moves towards +y, and a negative
    // distance moves it the other way.
    Vector2 left(-d.dy, d.dx);
    // Exact unit offsets along the axes, whatever the rounding of the length.
    if (d.dx == 0.0 && d.dy != 0.0)
        left = Vector2(d.dy > 0 ? -1.0 : 1.0, 0.0);
    else if (d.dy == 0.0 && d.dx != 0.0)
        left = Vector2(0.0, d.dx > 0 ? 1.0 : -1.0);
    else
        left = normalise(left);
    Vector2 off = left * distance;
    out = Segment2(seg.p1 + off, seg.p2 + off);
}

// Sides whose directions differ by a sine below this are taken as parallel:
// the corner of two collinear sides is otherwise a quotient of rounding
// noise and lands anywhere along their common line.
static const double kParallelSine = 1e-12;

// Without a list the factor itself is the distance for every side; with one, it scales each side's
// own distance.
static double side_distance(const double* distances, double factor, int i)
{
    return distances ? factor * distances[i] : factor;
}

// Moves each side to its left and joins neighbouring moved sides at new corners. With ring false
// the points are an open chain whose two ends are just shifted. A corner may yield no point
// (parallel sides) or two (a cap), so indices in out need not match those in pts; side_tops, by
// contrast, keeps one entry per side. distances, when given, needs an entry for every point even
// in an open chain, because the closing side is moved too.
void InsetPolygon(const Polygon3& pts, const double* distances, double factor, bool ring,
                  const Vector3& up, Polygon3& out, std::vector<Segment3>* side_tops)
{
    // Cleared before pts is read, so out must not be the same polygon as pts.
    out.clear();
    int n = (int)pts.size();
    if (side_tops) side_tops->assign(n, Segment3());
    if (n == 0) return;

    std::vector<Segment3> moved(n);
    for (int i = 0; i < n; ++i)
        MoveSegLeft(Segment3(pts[i], pts[(i + 1) % n]), side_distance(distances, factor, i),
                    moved[i], up);

    // Corner j closes side prev and opens side j.
    auto set_tops = [&](int prev, const Point3& end_of_prev, int j, const Point3& start_of_j) {
        if (!side_tops) return;
        if (prev >= 0) (*side_tops)[prev].p2 = end_of_prev;
        if (j >= 0) (*side_tops)[j].p1 = start_of_j;
    };

    for (int j = 0; j < n; ++j) {
        int prev = j == 0 ? n - 1 : j - 1;
        // Tested before the last-point case, so a chain of a single point never reaches index n -
        // 2, which would be -1.
        if (!ring && j == 0) {
            out.push_back(moved[0].p1);
            set_tops(-1, Point3(), 0, moved[0].p1);
            if (n == 1) set_tops(0, moved[0].p2, -1, Point3());
            continue;
        }
        if (!ring && j == n - 1) {
            out.push_back(moved[n - 2].p2);
            set_tops(n - 2, moved[n - 2].p2, n - 1, moved[n - 1].p1);
            if (side_tops) (*side_tops)[n - 1].p2 = moved[n - 1].p2;
            continue;
        }
        // With distance 1, a flat outline that runs along +x to a tip at (10, 0) and back has
        // moved ends (10, 1) and (10, -1). The segment between them, moved left in turn, gives the
        // cap (11, 1) to (11, -1).
        if (pts[prev] == pts[(j + 1) % n]) {
            // The outline turns back on itself: a square cap across the tip.
            Segment3 cap;
            MoveSegLeft(Segment3(moved[prev].p2, moved[j].p1), side_distance(distances, factor, j),
                        cap, up);
            out.push_back(cap.p1);
            out.push_back(cap.p2);
            set_tops(prev, cap.p1, j, cap.p2);
            continue;
        }
        // Where the line of moved side j meets the upright plane of moved side prev.
        Vector3 normal = normalise(cross(moved[prev].p2 - moved[prev].p1, up));
        Vector3 dir = moved[j].p2 - moved[j].p1;
        double denom = dot(normal, dir);
        // The normal has unit length, so denom is the length of dir times the sine of the angle
        // between the sides, and the limit is scaled by that length. Using <= also catches a side
        // of no length, where both are 0 and the division below would fail.
        if (std::fabs(denom) <= kParallelSine * std::sqrt(dot(dir, dir))) {
            set_tops(prev, moved[prev].p2, j, moved[j].p1);
            continue;
        }
        // The corner is taken along side j, so where the two sides differ in height it has the
        // height of side j, not that of prev.
        double t = dot(normal, moved[prev].p1 - moved[j].p1) / denom;
        Point3 corner = moved[j].p1 + dir * t;
        out.push_back(corner);
        set_tops(prev, corner, j, corner);
    }
}

// The flat counterpart of the version above, with the same rules for open ends, caps and parallel
// sides. Here out must not be pts either.
void InsetPolygon(const Polygon2& pts, const double* distances, double factor, bool ring,
                  Polygon2& out, void (*cap_callback)(int, void*), void* callback_data)
{
    out.clear();
    int n = (int)pts.size();
    if (n == 0) return;

    std::vector<Segment2> moved(n);
    for (int i = 0; i < n; ++i)
        MoveSegLeft(Segment2(pts[i], pts[(i + 1) % n]), side_distance(distances, factor, i),
                    moved[i]);

    int caps = 0;
    for (int j = 0; j < n; ++j) {
        int prev = j == 0 ? n - 1 : j - 1;
        if (!ring && j == 0) {
            out.push_back(moved[0].p1);
            continue;
        }
        if (!ring && j == n - 1) {
            out.push_back(moved[n - 2].p2);
            continue;
        }
        if (pts[prev] == pts[(j + 1) % n]) {
            Segment2 cap;
            MoveSegLeft(Segment2(moved[prev].p2, moved[j].p1), side_distance(distances, factor, j),
                        cap);
            out.push_back(cap.p1);
            out.push_back(cap.p2);
            // A cap adds two points where a corner adds one, so the corner number is raised by the
            // caps already made: a cap at corner 4 after one earlier cap is reported as 5.
            if (cap_callback) cap_callback(j + caps, callback_data);
            ++caps;
            continue;
        }
        Vector2 a = moved[prev].p2 - moved[prev].p1;
        Vector2 b = moved[j].p2 - moved[j].p1;
        double det = cross2(a, b);
        // det is the product of both lengths and the sine, hence the scaling by both lengths. Such
        // a corner adds no point, as the neighbouring corners already span the common line.
        if (std::fabs(det) <= kParallelSine * std::sqrt(dot(a, a) * dot(b, b))) continue;
        // For a counterclockwise square of side 10 with distance 1, corner 0 joins the moved sides
        // x = 1 and y = 1: det is 100, the numerator 10, so t = 0.1 and the corner is (1, 1).
        double t = cross2(moved[j].p1 - moved[prev].p1, a) / det;
        out.push_back(moved[j].p1 + b * t);
    }
}

// Finds the factor at which the first side shrinks to nothing when side i moves in by weights[i]
// times the factor. Each side's length is divided by the rate at which its two corners eat into
// it, and the smallest quotient wins. In a square of side 10 with weights of 1 each corner takes 1
// per unit, so the rate is 2 and the result 5. It returns 0 when no side shortens, as well as when
// there are no sides.
double CalcMaxInset(const Polygon2& pts, const double* weights, bool ring)
{
    int n = (int)pts.size();
    int sides = ring ? n : n - 1;
    if (sides <= 0) return 0.0;

    auto weight = [&](int i) { return weights ? weights[i] : 1.0; };
    auto angle = [&](int i) {
        Vector2 d = pts[(i + 1) % n] - pts[i];
        return std::atan2(d.dy, d.dx);
    };
    // Turns a change of direction into the angle inside the corner, brought back to at most PI. A
    // left turn of 90 degrees gives 90; a right turn of 90 gives 270, which wraps to -90, whose
    // negative sine makes the side grow.
    auto corner = [](double turn) {
        double a = PI - turn;
        return a > PI ? a - PI2 : a;
    };

    double best = 0.0;
    bool found = false;
    for (int i = 0; i < sides; ++i) {
        int prev = i == 0 ? n - 1 : i - 1;
        int next = (i + 1) % n;
        double rate = 0.0;
        // The free ends of an open chain have no neighbour to cut into them and add nothing to the
        // rate.
        if (ring || i > 0) {
            double A = corner(angle(i) - angle(prev));
            rate += weight(i) / std::tan(A) + weight(prev) / std::sin(A);
        }
        // The end of a side meets the side after it, whose weight moves that
        // corner along this side.
        if (ring || i < sides - 1) {
            double B = corner(angle(next) - angle(i));
            rate += weight(i) / std::tan(B) + weight(next) / std::sin(B);
        }
        // Sides that keep their length or grow set no limit. Written with ! so that a NaN rate is
        // skipped too.
        if (!(rate > 0.0)) continue;
        Vector2 d = pts[next] - pts[i];
        double f = std::sqrt(dot(d, d)) / rate;
        if (!found || f < best) best = f;
        found = true;
    }
    return best;
}

static double squared_line_distance(const Point2& p, const Point2& a, const Point2& b)
{
    Vector2 ab = b - a;
    Vector2 ap = p - a;
    double len2 = dot(ab, ab);
    // With a and b in one place there is no line, so the distance to that point is used. Otherwise
    // the cross product is the base times the height, and dividing its square by the squared base
    // leaves the squared height.
    if (len2 == 0.0) return dot(ap, ap);
    double c = cross2(ab, ap);
    return c * c / len2;
}

// Drops points in place, pass after pass, until a whole pass removes none. A point goes when a
// side next to it is shorter than min_length, or when both sides exceed merge_length and the
// outline runs nearly straight through it. max_dev2 is a squared distance and min_cos the cosine
// of the largest turn allowed. For (0, 0), (5, 0.1), (10, 0) the squared deviation is 0.01 and the
// cosine about 0.9992.
void ReducePolygon(Polygon2& pts, double max_dev2, double min_cos, double merge_length,
                   double min_length)
{
    bool removed = true;
    while (removed) {
        removed = false;
        for (size_t i = 0; i < pts.size();) {
            // Three points are the fewest a polygon keeps.
            if (pts.size() <= 3) return;
            size_t n = pts.size();
            // These references point into pts, so they must not be used after the erase below.
            const Point2& prev = pts[(i + n - 1) % n];
            const Point2& cur = pts[i];
            const Point2& next = pts[(i + 1) % n];
            Vector2 in = cur - prev;
            Vector2 out = next - cur;
            double len_in = std::sqrt(dot(in, in));
            double len_out = std::sqrt(dot(out, out));
            bool drop = false;
            if (len_in < min_length || len_out < min_length)
                drop = true;
            else if (len_in > merge_length && len_out > merge_length)
                drop = squared_line_distance(cur, prev, next) < max_dev2 &&
                       dot(normalise(in), normalise(out)) > min_cos;
            if (drop) {
                pts.erase(pts.begin() + (long)i);
                removed = true;
            }
            // After a removal the point that slid into place waits for the next pass.
            ++i;
        }
    }
}

bool Segment2::intersect(const Segment2& o, Point2& out) const
{
    // Identical segments have no single crossing and count as not meeting, in either direction.
    // This must come before the shared-end tests, which would otherwise accept them.
    if ((p1 == o.p1 && p2 == o.p2) || (p1 == o.p2 && p2 == o.p1)) return false;
    if (p1 == o.p1 || p1 == o.p2) {
        out = p1;
        return true;
    }
    if (p2 == o.p1 || p2 == o.p2) {
        out = p2;
        return true;
    }

    bool h = p1.y == p2.y, v = p1.x == p2.x;
    bool oh = o.p1.y == o.p2.y, ov = o.p1.x == o.p2.x;
    if ((h && oh) || (v && ov)) return false;

    // On an axis-aligned segment one coordinate of the crossing is exact; the
    // other comes from an end of the other segment that lies on it, or is
    // interpolated along it.
    auto x_at_y = [](const Segment2& s, double y) {
        // Reached only for a segment that is not level, since two level ones have already
        // returned, so the divisor is not 0. The same holds for upright segments in y_at_x.
        if (s.p1.y == y) return s.p1.x;
        if (s.p2.y == y) return s.p2.x;
        return s.p1.x + (y - s.p1.y) * (s.p2.x - s.p1.x) / (s.p2.y - s.p1.y);
    };
    auto y_at_x = [](const Segment2& s, double x) {
        if (s.p1.x == x) return s.p1.y;
        if (s.p2.x == x) return s.p2.y;
        return s.p1.y + (x - s.p1.x) * (s.p2.y - s.p1.y) / (s.p2.x - s.p1.x);
    };
    Point2 q;
    if (h && ov)
        q = Point2(o.p1.x, p1.y);
    else if (v && oh)
        q = Point2(p1.x, o.p1.y);
    else if (h)
        q = Point2(x_at_y(o, p1.y), p1.y);
    else if (v)
        q = Point2(p1.x, y_at_x(o, p1.x));
    else if (oh)
        q = Point2(x_at_y(*this, o.p1.y), o.p1.y);
    else if (ov)
        q = Point2(o.p1.x, y_at_x(*this, o.p1.x));
    else {
        Vector2 r = p2 - p1, s = o.p2 - o.p1;
        double det = cross2(r, s);
        // Parallel slanted segments return false even where they overlap; only a shared end,
        // caught above, counts as meeting.
        if (det == 0.0) return false;
        double t = cross2(o.p1 - p1, s) / det;
        q = p1 + r * t;
    }

    // For level and upright segments only the coordinate that varies is tested, as the other was
    // copied exactly into q. On a slanted one, q must lie at or past neither end, judged by its
    // projection from both; touching an end counts as within.
    auto within = [&q](const Segment2& s) {
        if (s.p1.y == s.p2.y)
            return q.x >= std::min(s.p1.x, s.p2.x) && q.x <= std::max(s.p1.x, s.p2.x);
        if (s.p1.x == s.p2.x)
            return q.y >= std::min(s.p1.y, s.p2.y) && q.y <= std::max(s.p1.y, s.p2.y);
        return dot(q - s.p1, s.p2 - s.p1) >= 0.0 && dot(q - s.p2, s.p1 - s.p2) >= 0.0;
    };
    if (!within(*this) || !within(o)) return false;
    out = q;
    return true;
}

// Tells whether turning counterclockwise from a reaches b before c. Angles smaller than that of a
// are raised by a full turn: with a at 170, b at -170 and c at -90 degrees, b becomes 190 and c
// 270, so the answer is true. A b that points along a or c is not between. When a and c agree, any
// b is.
bool Is_CCW_Between(const Vector2& a, const Vector2& b, const Vector2& c)
{
    double aa = std::atan2(a.dy, a.dx);
    double ab = std::atan2(b.dy, b.dx);
    double ac = std::atan2(c.dy, c.dx);
    if (aa == ac) return true;
    // atan2 gives -PI for a direction along -x whose dy is negative zero; it is made +PI so that
    // one direction has one angle.
    if (aa <= -PI) aa += PI2;
    if (ab <= -PI) ab += PI2;
    if (ac <= -PI) ac += PI2;
    if (ab < aa) ab += PI2;
    if (ac < aa) ac += PI2;
    return aa < ab && ab < ac;
}

Point2 CoordTranslator::Forward(Point2 p) const
{
    // Each axis is mapped linearly on its own, without clamping: 3 in a source range 0 to 10
    // becomes 130 in 100 to 200. The source range must not be empty on either axis, and for
    // Reverse the same goes for the destination range.
    return {dst_min.x + (p.x - src_min.x) * (dst_max.x - dst_min.x) / (src_max.x - src_min.x),
            dst_min.y + (p.y - src_min.y) * (dst_max.y - dst_min.y) / (src_max.y - src_min.y)};
}

Point2 CoordTranslator::Reverse(Point2 p) const
{
    return {src_min.x + (p.x - dst_min.x) * (src_max.x - src_min.x) / (dst_max.x - dst_min.x),
            src_min.y + (p.y - dst_min.y) * (src_max.y - src_min.y) / (dst_max.y - dst_min.y)};
}

bool PointInPolygon3(const Polygon3& poly, const Point3& p)
{
    size_t n = poly.size();
    if (n < 3) return false;
    // Swapping the winding flips this normal and with it the side vectors below, so those point
    // outwards for either winding. The first three points must not lie on one line, because the
    // plane is taken from them.
    Vector3 normal = normalise(cross(poly[1] - poly[0], poly[1] - poly[2]));
    for (size_t i = 0; i < n; ++i) {
        const Point3& a = poly[i];
        const Point3& b = poly[(i + 1) % n];
        // Being past a single side is enough to be outside, which holds only for a convex polygon.
        // A point on a side counts as inside, and its distance from the polygon's plane plays no
        // part.
        if (dot(p - a, normalise(cross(normal, b - a))) > 0.0) return false;
    }
    return true;
}

void ClipToHalfPlane3(const Polygon3& poly, const Plane3& plane, Polygon3& out)
{
    out.clear();
    size_t n = poly.size();
    if (n == 0) return;
    // The kept side is the one where this value is at most plane.d.
    auto height = [&plane](const Point3& p) {
        return plane.n.dx * p.x + plane.n.dy * p.y + plane.n.dz * p.z;
    };
    bool inside = height(poly[0]) <= plane.d;
    for (size_t i = 0; i < n; ++i) {
        const Point3& a = poly[i];
        const Point3& b = poly[(i + 1) % n];
        if (inside) out.push_back(a);
        double along = dot(plane.n, b - a);
        if (along == 0.0) continue;
        // The value changes evenly along the edge, so the cut is a plain ratio: from 0 to 10 with
        // d = 5, t is 0.5.
        double t = (plane.d - height(a)) / along;
        if (t < 0.0 || t > 1.0) continue;
        inside = !inside;
        Point3 cut = point_at_fraction(a, b, t);
        if (cut != a && cut != b) out.push_back(cut);
    }
}

bool IntersectLinesAroundJunction(const Line3& a, const Line3& b, const Point3& junction,
                                  Point3& out)
{
    // m is perpendicular to both lines, so the lines need not touch: the result is where they
    // cross when seen along m, at the junction's position along m. With a along x through (0, 0,
    // 0), b along y through (3, 0, 4) and the junction at (9, 9, 1), that is (3, 0, 1). Parallel
    // lines give a zero m and return false.
    Vector3 m = cross(a.v, b.v);
    if (m.dx == 0.0 && m.dy == 0.0 && m.dz == 0.0) return false;
    m = normalise(m);
    // The plane through each line that holds m; they meet along m.
    Vector3 na = cross(a.v, m);
    Vector3 nb = cross(b.v, m);
    return three_planes(na, dot(na, a.p - Point3()), nb, dot(nb, b.p - Point3()), m,
                        dot(m, junction - Point3()), out);
}

// [SECTION] Bounding spheres

void ExtendBoundingSphereToPt1(const Point3& p, Sphere3& s)
{
    // p must lie outside the sphere. The new sphere spans from p to the old far side: radius 1
    // around 0 with p at 3 reaches from -1 to 3, so the centre becomes 1 and r2 becomes 4. For a
    // point inside, the same steps would shrink the sphere, which is why ExtendBoundingSphereToPt
    // tests first.
    Vector3 u = normalise(p - s.c);
    Point3 far_side = s.c - u * std::sqrt(s.r2);
    s.c = midpoint(p, far_side);
    s.r2 = squared_distance(p, s.c);
}

void ExtendBoundingSphereToPt(const Point3& p, Sphere3& s)
{
    if (squared_distance(p, s.c) > s.r2) ExtendBoundingSphereToPt1(p, s);
}

void FastBoundingSphere(const std::vector<Point3>& pts, Sphere3& out)
{
    if (pts.empty()) return;
    std::vector<Point3> sorted(pts);
    // The lowest and highest points give the first diameter, and the rest only enlarge it. The
    // result holds the points but need not be the smallest such sphere. An empty list leaves out
    // as it was.
    std::sort(sorted.begin(), sorted.end(), lesser_y_then_x_then_z());
    out.c = midpoint(sorted.front(), sorted.back());
    out.r2 = squared_distance(sorted.front(), out.c);
    for (size_t i = 1; i + 1 < sorted.size(); ++i)
        ExtendBoundingSphereToPt(sorted[i], out);
}

void ExtendBoundingSphereToSphere(const Sphere3& add, Sphere3& io)
{
    // A radius of 0 stands for an empty sphere: adding one changes nothing, and an empty io is
    // simply replaced.
    if (add.r2 == 0.0) return;
    double r_add = std::sqrt(add.r2);
    double r_io = std::sqrt(io.r2);
    double dist = std::sqrt(squared_distance(add.c, io.c));
    if (io.r2 == 0.0 || dist + r_io <= r_add) {
        io = add;
        return;
    }
    // The case where add holds io has returned above, so here the larger sphere can only be io.
    if (dist <= std::fabs(r_io - r_add)) return; // io holds add
    Vector3 u = normalise(add.c - io.c);
    Point3 far_io = io.c - u * r_io;
    // The new diameter joins the outermost points of both spheres: radius 1 around 0 and radius 2
    // around 5 reach from -1 to 7, giving centre 3 and radius 4.
    io.c = midpoint(add.c + u * r_add, far_io);
    io.r2 = squared_distance(far_io, io.c);
}

// [SECTION] Curves and quad strips

static bool on_line(const Point3& p1, const Point3& p2, const Point3& c)
{
    Vector3 x = cross(c - p1, p2 - p1);
    return x.dx == 0.0 && x.dy == 0.0 && x.dz == 0.0;
}

void BezierCurve(const Point3& p1, const Point3& p2, bool has_c1, bool has_c2, const Point3& c1,
                 const Point3& c2, int steps, double skip1, double skip2, std::vector<Point3>& out)
{
    if (steps < 1 || (!has_c1 && !has_c2)) steps = 1;
    out.clear();
    out.push_back(p1);
    // A missing control point falls back on its own end, so a curve with one handle is still
    // worked out as a cubic.
    Point3 k1 = has_c1 ? c1 : p1;
    Point3 k2 = has_c2 ? c2 : p2;
    if (steps > 1 && on_line(p1, p2, k1) && on_line(p1, p2, k2)) steps = 1;
    double s1 = skip1 * skip1, s2 = skip2 * skip2;
    for (int i = 1; i < steps; ++i) {
        // At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125. They are single precision; p1
        // and p2 are added directly, outside this loop, so curves sharing an end meet exactly.
        float t = (float)i / (float)steps;
        float u = 1.0f - t;
        float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
        Point3 p(w0 * p1.x + w1 * k1.x + w2 * k2.x + w3 * p2.x,
                 w0 * p1.y + w1 * k1.y + w2 * k2.y + w3 * p2.y,
                 w0 * p1.z + w1 * k1.z + w2 * k2.z + w3 * p2.z);
        // Only points in between are dropped for lying too near an end; the ends themselves stay.
        if (skip1 != 0.0 && squared_distance(p, p1) < s1) continue;
        if (skip2 != 0.0 && squared_distance(p, p2) < s2) continue;
        out.push_back(p);
    }
    out.push_back(p2);
}

// Turns a centre line into pairs of edge points, the +s side at even indices and the -s side at
// odd ones, which the cutting functions below rely on. ups and widths need an entry for each chain
// point. A chain of fewer than two points leaves strip as it was.
void ChainToQuadStrip(const std::vector<Point3>& chain, const std::vector<Vector3>& ups,
                      const std::vector<double>& widths, std::vector<Point3>& strip)
{
    size_t n = chain.size();
    if (n < 2) return;
    strip.clear();
    for (size_t i = 0; i < n; ++i) {
        const Point3& p = chain[i];
        const Vector3& up = ups[i];
        double h = widths[i] / 2.0;
        if (i == 0 || i == n - 1) {
            Vector3 d = i == 0 ? chain[1] - chain[0] : chain[n - 1] - chain[n - 2];
            Vector3 s = normalise(cross(d, up));
            strip.push_back(p + s * h);
            strip.push_back(p - s * h);
            continue;
        }
        Vector3 a = normalise(p - chain[i - 1]);
        Vector3 b = normalise(chain[i + 1] - p);
        Vector3 sa = normalise(cross(a, up));
        Vector3 sb = normalise(cross(b, up));
        double c = dot(sa, sb);
        // A cosine above 0.9995 is a turn of less than about 1.8 degrees: the two offset planes
        // are then almost parallel, and their meeting point would be unreliable.
        if (c > 0.9995) {
            strip.push_back(p + sa * h);
            strip.push_back(p - sa * h);
        } else if (c < -0.9995) {
            // The chain doubles back here, so a mitred corner would lie extremely far out. Each
            // direction gets its own pair instead, and the strip has more than two points for this
            // chain point.
            strip.push_back(p + sa * h);
            strip.push_back(p - sa * h);
            strip.push_back(p + sb * h);
            strip.push_back(p - sb * h);
        } else {
            Vector3 nu = normalise(up);
            Vector3 o = p - Point3();
            // Each edge point lies on the offset planes of both segments, level with p along up.
            // At a right-angled turn with h = 5 it is about 7.07 from p.
            for (double side : {h, -h}) {
                Point3 corner;
                if (!three_planes(sa, dot(sa, o) + side, sb, dot(sb, o) + side, nu, dot(nu, o),
                                  corner))
                    corner = p + sa * side;
                strip.push_back(corner);
            }
        }
    }
}

double LongerSideOfQuad(const std::vector<Point3>& q)
{
    // Compares the two sides at the front of the strip: negative when the odd side sticks out
    // further, otherwise the lead of the even side. With q = (2, 1), (0, -1), (10, 1), (10, -1),
    // the foot of q[0] on the odd side is at x = 2, two short of q[1], so the result is -2.
    Vector3 odd = q[1] - q[3];
    double t1 = dot(q[0] - q[3], odd) / dot(odd, odd);
    if (t1 < 1.0) return -std::sqrt(squared_distance(q[3] + odd * t1, q[1]));
    Vector3 even = q[0] - q[2];
    double t2 = dot(q[1] - q[2], even) / dot(even, even);
    return std::sqrt(squared_distance(q[2] + even * t2, q[0]));
}

// Walks one side of a strip (points first, first + 2, ...) to the segment in
// which the running length passes cut; false when the side ends first.
static bool find_cut(const std::vector<Point3>& strip, size_t first, double cut, bool inclusive,
                     size_t& seg_start, Point3& cut_point)
{
    double run = 0.0;
    for (size_t i = first; i + 2 < strip.size(); i += 2) {
        double len = std::sqrt(squared_distance(strip[i], strip[i + 2]));
        if (inclusive ? run + len >= cut : run + len > cut) {
            seg_start = i;
            // len is not 0 here: cut is positive and the earlier segments fell short of it, so a
            // segment of no length can't pass the test.
            cut_point = point_at_fraction(strip[i], strip[i + 2], (cut - run) / len);
            return true;
        }
        run += len;
    }
    return false;
}

void RemoveFromQuadStripFront(std::vector<Point3>& strip, double distance,
                              std::vector<Point3>& removed, bool balance)
{
    removed.clear();
    if (strip.size() < 4 || distance <= 0.0) return;
    double cut_even = distance, cut_odd = distance;
    if (balance) {
        // The side that sticks out is cut by that much more, which squares the end. In the example
        // at LongerSideOfQuad with distance 3, the even side is cut by 3 and the odd by 5, both at
        // x = 5.
        double k = LongerSideOfQuad(strip);
        if (k < 0.0)
            cut_odd = distance - k;
        else
            cut_even = distance + k;
    }
    size_t odd_start, even_start;
    Point3 odd_cut, even_cut;
    // Both cuts are found before the strip is touched, so a strip too short for the distance stays
    // whole and removed stays empty. The odd search refuses a cut exactly at the end of its side,
    // so cutting off the full length removes nothing either.
    if (!find_cut(strip, 1, cut_odd, false, odd_start, odd_cut)) return;
    if (!find_cut(strip, 0, cut_even, true, even_start, even_cut)) return;

    // Both numbers are odd indices, so whole pairs are moved and erased. When the cuts fall in
    // different segments, removed ends at the nearer one and the strip resumes after the farther
    // one.
    size_t e = even_start + 1, o = odd_start;
    removed.assign(strip.begin(), strip.begin() + (long)std::min(e, o) + 1);
    removed.push_back(even_cut);
    removed.push_back(odd_cut);
    strip.erase(strip.begin(), strip.begin() + (long)std::max(e, o) + 1);
    if (strip.size() >= 2 && strip[0] != even_cut && strip[1] != odd_cut) {
        // The odd point goes in first so that the even one, inserted before it, ends up at index
        // 0.
        strip.insert(strip.begin(), odd_cut);
        strip.insert(strip.begin(), even_cut);
    }
}

void ReverseQuadStrip(std::vector<Point3>& strip)
{
    // Also exchanges the even and odd sides, as the last point, an odd one, becomes the first.
    std::reverse(strip.begin(), strip.end());
}

void RemoveFromQuadStripBack(std::vector<Point3>& strip, double distance,
                             std::vector<Point3>& removed, bool balance)
{
    // The second reversal restores the strip's direction even when nothing was cut. removed is not
    // reversed and runs from the back end inwards.
    ReverseQuadStrip(strip);
    RemoveFromQuadStripFront(strip, distance, removed, balance);
    ReverseQuadStrip(strip);
}
