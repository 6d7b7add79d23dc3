// Plane and solid geometry in double precision: the value types the builders
// pass around and the operations on them.
//
// Conventions:
// - Normalising divides a vector by its length; a zero vector stays as it is.
// - The point at fraction t of a segment a-b is exactly a for t = 0 and
//   exactly b for t = 1; otherwise, per coordinate, the common value where a
//   and b agree and (1 - t) a + t b elsewhere. The midpoint is fraction 0.5.
// - Left of a direction d is up x d (in the plane (-dy, dx)): seen from above,
//   the left-hand side of a traveller along d.
#pragma once

#include <vector>

extern const double PI;  // 3.141592653589793
extern const double PI2; // 2 PI

struct Vector2 {
    double dx = 0, dy = 0;
    Vector2() = default;
    Vector2(double x, double y) : dx(x), dy(y) {}
};

struct Point2 {
    double x = 0, y = 0;
    Point2() = default;
    Point2(double px, double py) : x(px), y(py) {}
};

struct Vector3 {
    double dx = 0, dy = 0, dz = 0;
    Vector3() = default;
    Vector3(double x, double y, double z) : dx(x), dy(y), dz(z) {}
};

struct Point3 {
    double x = 0, y = 0, z = 0;
    Point3() = default;
    Point3(double px, double py, double pz) : x(px), y(py), z(pz) {}
};

struct Segment2 {
    Point2 p1, p2;
    Segment2() = default;
    Segment2(const Point2& a, const Point2& b) : p1(a), p2(b) {}
    // Where this segment meets other, ends included. Shared ends are found
    // exactly; the same segment (either direction), parallel and collinear
    // segments give false.
    bool intersect(const Segment2& other, Point2& out) const;
};

struct Segment3 {
    Point3 p1, p2;
    Segment3() = default;
    Segment3(const Point3& a, const Point3& b) : p1(a), p2(b) {}
};

struct Line3 {
    Point3 p;
    Vector3 v;
    Line3() = default;
    Line3(const Point3& pt, const Vector3& dir) : p(pt), v(dir) {}
};

// The points q with n.q = d; the inside is n.q <= d.
struct Plane3 {
    Vector3 n;
    double d = 0;
    Plane3() = default;
    Plane3(const Vector3& normal, double dist) : n(normal), d(dist) {}
};

// Rings or chains of points in order, without a repeated closing point.
typedef std::vector<Point2> Polygon2;
typedef std::vector<Point3> Polygon3;

// Centre and squared radius; r2 = 0 is the empty sphere.
struct Sphere3 {
    Point3 c;
    double r2 = 0;
    Sphere3() = default;
    Sphere3(const Point3& centre, double radius2) : c(centre), r2(radius2) {}
};

// Maps the rectangle src_min..src_max linearly onto dst_min..dst_max.
struct CoordTranslator {
    Point2 src_min, src_max, dst_min, dst_max;
    Point2 Forward(Point2 p) const;
    Point2 Reverse(Point2 p) const;
};

// [SECTION] Arithmetic

inline bool operator==(const Point2& a, const Point2& b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const Point2& a, const Point2& b)
{
    return !(a == b);
}
inline bool operator==(const Point3& a, const Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const Point3& a, const Point3& b)
{
    return !(a == b);
}

inline Vector2 operator-(const Point2& a, const Point2& b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Point2 operator+(const Point2& p, const Vector2& v)
{
    return {p.x + v.dx, p.y + v.dy};
}
inline Vector2 operator*(const Vector2& v, double s)
{
    return {v.dx * s, v.dy * s};
}
inline double dot(const Vector2& a, const Vector2& b)
{
    return a.dx * b.dx + a.dy * b.dy;
}

inline Vector3 operator-(const Point3& a, const Point3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point3 operator+(const Point3& p, const Vector3& v)
{
    return {p.x + v.dx, p.y + v.dy, p.z + v.dz};
}
inline Point3 operator-(const Point3& p, const Vector3& v)
{
    return {p.x - v.dx, p.y - v.dy, p.z - v.dz};
}
inline Vector3 operator+(const Vector3& a, const Vector3& b)
{
    return {a.dx + b.dx, a.dy + b.dy, a.dz + b.dz};
}
inline Vector3 operator*(const Vector3& v, double s)
{
    return {v.dx * s, v.dy * s, v.dz * s};
}
inline double dot(const Vector3& a, const Vector3& b)
{
    return a.dx * b.dx + a.dy * b.dy + a.dz * b.dz;
}
inline Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.dy * b.dz - a.dz * b.dy, a.dz * b.dx - a.dx * b.dz, a.dx * b.dy - a.dy * b.dx};
}

Vector2 normalise(const Vector2& v);
Vector3 normalise(const Vector3& v);
double squared_distance(const Point3& a, const Point3& b);
Point2 point_at_fraction(const Point2& a, const Point2& b, double t);
Point3 point_at_fraction(const Point3& a, const Point3& b, double t);
inline Point3 midpoint(const Point3& a, const Point3& b)
{
    return point_at_fraction(a, b, 0.5);
}

// Orders points by y, then x, then z, ascending.
struct lesser_y_then_x_then_z {
    bool operator()(const Point3& a, const Point3& b) const;
};

// [SECTION] Polygons

// Moves a segment sideways by distance towards its left (up x direction);
// a segment along up, or of length 0, is not moved.
void MoveSegLeft(const Segment3& seg, double distance, Segment3& out, const Vector3& up);
void MoveSegLeft(const Segment2& seg, double distance, Segment2& out);

// Moves every side i of the polygon left by factor x distances[i] (factor
// alone when distances is null) and joins the moved sides: one point per
// input point, except a square cap (two points) where the outline turns back
// on itself and no point where two neighbouring moved sides are parallel. A
// chain keeps its first and last points moved square to its end sides.
//
// When side_tops is not null it receives, for every side i, the moved side as
// the outline joins it: from the outline point at its start to the one at its
// end. Where the outline has no point for a corner (parallel neighbours) the
// moved side's own end stands in, so every side has a top however many points
// the outline keeps.
void InsetPolygon(const Polygon3& pts, const double* distances, double factor, bool ring,
                  const Vector3& up, Polygon3& out, std::vector<Segment3>* side_tops = nullptr);
// The plane version; after each cap it calls the callback, when given, with
// the input index plus the number of caps appended before this one.
void InsetPolygon(const Polygon2& pts, const double* distances, double factor, bool ring,
                  Polygon2& out, void (*cap_callback)(int, void*), void* callback_data);

// The largest factor by which the weights (1 for every side when null) can be
// applied as inset distances before a side shrinks to nothing: the smallest
// length / shrink rate over the sides that shrink. 0 when no side shrinks.
double CalcMaxInset(const Polygon2& pts, const double* weights, bool ring);

// Removes points that sit closer than min_length to a neighbour, and points
// between two sides longer than merge_length that deviate from the line of
// their neighbours by less than max_dev2 (squared) while turning by a cosine
// above min_cos. Never leaves fewer than 3 points.
void ReducePolygon(Polygon2& pts, double max_dev2, double min_cos, double merge_length,
                   double min_length);

// True when the direction of b lies counter-clockwise after a and before c
// (or when a and c point the same way).
bool Is_CCW_Between(const Vector2& a, const Vector2& b, const Vector2& c);

// Inside a convex polygon, boundary included; false for fewer than 3 points.
bool PointInPolygon3(const Polygon3& poly, const Point3& p);

// The part of the polygon on the inside of the plane.
void ClipToHalfPlane3(const Polygon3& poly, const Plane3& plane, Polygon3& out);

// Where the common perpendicular of lines a and b crosses the plane through
// the junction normal to it; false for parallel lines.
bool IntersectLinesAroundJunction(const Line3& a, const Line3& b, const Point3& junction,
                                  Point3& out);

// [SECTION] Bounding spheres

void FastBoundingSphere(const std::vector<Point3>& pts, Sphere3& out);
// Grows the sphere just enough to hold p (only when p lies outside).
void ExtendBoundingSphereToPt(const Point3& p, Sphere3& s);
// The same, without testing whether p lies outside.
void ExtendBoundingSphereToPt1(const Point3& p, Sphere3& s);
void ExtendBoundingSphereToSphere(const Sphere3& add, Sphere3& io);

// [SECTION] Curves and quad strips

// The cubic from p1 to p2 in steps pieces; a missing control point is its end
// point. Intermediate points closer than |skip1| to p1 or |skip2| to p2 (when
// not 0) are left out. out holds p1, the intermediate points, p2.
void BezierCurve(const Point3& p1, const Point3& p2, bool has_c1, bool has_c2, const Point3& c1,
                 const Point3& c2, int steps, double skip1, double skip2, std::vector<Point3>& out);

// A quad strip is points taken in pairs: 0, 2, 4 ... run along one side and
// 1, 3, 5 ... along the other.

// A strip of widths[i] across the chain, mitred at its corners. Leaves strip
// untouched for fewer than 2 chain points.
void ChainToQuadStrip(const std::vector<Point3>& chain, const std::vector<Vector3>& ups,
                      const std::vector<double>& widths, std::vector<Point3>& strip);
// Cut distance metres off the start (end) of a strip; removed receives the
// piece cut off. With balance the sides are cut so that the new end is square.
void RemoveFromQuadStripFront(std::vector<Point3>& strip, double distance,
                              std::vector<Point3>& removed, bool balance);
void RemoveFromQuadStripBack(std::vector<Point3>& strip, double distance,
                             std::vector<Point3>& removed, bool balance);
void ReverseQuadStrip(std::vector<Point3>& strip);
// Of the strip's first two pairs q0..q3: negative, the odd side's first point
// lies that far beyond the foot of q0 on the odd side; positive, the even
// side's first point lies that far beyond the foot of q1 on the even side.
double LongerSideOfQuad(const std::vector<Point3>& strip);
