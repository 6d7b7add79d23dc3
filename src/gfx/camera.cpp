/*
 * Keeps one view's projection and model-view matrices and answers geometric questions from them:
 * the camera's axes and position, where a world point lands on the interface, and which box of the
 * world is in view. The Setup calls fill the projection with its depths, planes or box; the aiming
 * calls change the model-view and mark the eye position stale, so that CalcLocation inverts the
 * matrix once and then reuses the result. Axis and position queries first honour a pending read
 * from the GL, whereas mtr_to_pix, GetFrustumBounds and LookAtCamera take the stored matrices as
 * they stand.
 */
#include "gfx/camera.h"

#include "foundation/window_state.h"
#include "gfx/matrix.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

static const double kDegToRad = 3.14159265358979323846 / 180.0;

// [SECTION] helpers

// out = m × v for a homogeneous 4-vector.
static void mult4(double* out, const double* m, const double* v)
{
    // Every row reads all of v after earlier rows have been written, so out and v must be
    // different arrays.
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

// [SECTION] construction and projections

xcam_class xcam;

// The model-view is not read here but asked for through fetch_modelview, so the global xcam can be
// constructed before a GL context exists.
xcam_class::xcam_class()
    : ortho(1), near_z(0), far_z(0),
      fake_far_z(0), plane_top{}, plane_left{}, plane_right{}, plane_bottom{}, ortho_top(0),
      ortho_left(0), ortho_right(0), ortho_bottom(0), eye_location{}, location_stale(1),
      fetch_modelview(1)
{
    setIdentityMatrix(proj_matrix);
    setIdentityMatrix(mv_matrix);
}

xcam_class::xcam_class(xcam_class* source) : xcam_class()
{
    // The flags are copied too: a source still waiting for its read from the GL gives a copy that
    // does its own read at its first query.
    if (source) *this = *source;
}

void xcam_class::SetupOrtho(double left, double right, double bottom, double top, double near_d,
                            double far_d)
{
    ortho = 1;
    buildOrthoMatrix(proj_matrix, left, right, bottom, top, near_d, far_d);
    ortho_top = top;
    ortho_left = left;
    ortho_right = right;
    ortho_bottom = bottom;
    near_z = -near_d;
    // Also cancels an earlier SetFakeFarClippingPlane, which therefore has to be called after the
    // projection is set up.
    far_z = fake_far_z = -far_d;
    location_stale = 1;
}

void xcam_class::SetupFrustum(double left, double right, double bottom, double top, double near_d,
                              double far_d)
{
    ortho = 0;
    buildFrustumMatrix(proj_matrix, left, right, bottom, top, near_d, far_d);

    // Corners of the near rectangle as eye-space directions.
    double tl[3] = {left, top, -near_d}, tr[3] = {right, top, -near_d};
    double bl[3] = {left, bottom, -near_d}, br[3] = {right, bottom, -near_d};
    vec3_normalize(tl);
    vec3_normalize(tr);
    vec3_normalize(bl);
    vec3_normalize(br);
    // Two corner directions span each side plane, and the order of the factors turns the normal
    // inward. With left = bottom = -1 and right = top = near_d = 1 the top normal is (0, -0.71,
    // -0.71), whose product with the straight-ahead point (0, 0, -1) is positive.
    vec3_cross(plane_top, tl, tr);
    vec3_cross(plane_left, bl, tl);
    vec3_cross(plane_right, tr, br);
    vec3_cross(plane_bottom, br, bl);
    // The cross product of two unit vectors is as long as the sine of the angle between them, so
    // the normals need their own normalisation before they can give distances or cosines.
    vec3_normalize(plane_top);
    vec3_normalize(plane_left);
    vec3_normalize(plane_right);
    vec3_normalize(plane_bottom);

    near_z = -near_d;
    far_z = fake_far_z = -far_d;
    location_stale = 1;
}

void xcam_class::SetupPerspective(double fovy, double aspect, double near_d, double far_d)
{
    // Half the angle gives the top edge of the near rectangle: fovy 90 with near_d 1 and aspect
    // 1.5 gives top 1 and right 1.5.
    double top = near_d * std::tan(fovy * kDegToRad / 2.0);
    double right = top * aspect;
    SetupFrustum(-right, right, -top, top, near_d, far_d);
}

void xcam_class::SetFakeFarClippingPlane(double distance)
{
    // Distances are positive and depths negative, hence the sign changes. With far_z -1000, a
    // distance of 400 gives -400, while 5000 falls back to -1000.
    fake_far_z = (distance <= -far_z) ? -distance : far_z;
}

void xcam_class::ResetFakeFarClippingPlane()
{
    fake_far_z = far_z;
}

// [SECTION] aiming

void xcam_class::LookAtPtFromPt(double eye_x, double eye_y, double eye_z, double centre_x,
                                double centre_y, double centre_z, double up_x, double up_y,
                                double up_z)
{
    buildLookAtMatrix(mv_matrix, eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y,
                      up_z);
    location_stale = 1;
}

void xcam_class::LookAtPtFromDir(double x, double y, double z, double heading, double pitch,
                                 double distance)
{
    double h = heading * kDegToRad, p = pitch * kDegToRad;
    double ex = x + distance * std::cos(p) * std::cos(h);
    double ey = y + distance * std::sin(p);
    double ez = z + distance * std::cos(p) * std::sin(h);
    LookAtPtFromPt(ex, ey, ez, x, y, z, 0.0, 1.0, 0.0);
}

void xcam_class::Identity()
{
    setIdentityMatrix(mv_matrix);
    location_stale = 1;
}

void xcam_class::Translate(double x, double y, double z)
{
    applyTranslation(mv_matrix, x, y, z);
    location_stale = 1;
}

void xcam_class::Rotate(double angle, double x, double y, double z)
{
    applyRotation(mv_matrix, angle, x, y, z);
    location_stale = 1;
}

// [SECTION] axes and eye position

void xcam_class::fetch_if_asked()
{
    if (!fetch_modelview) return;
    // The request holds for one read. While it is pending, a matrix set by LookAtPtFromPt or
    // Identity would be overwritten here, so code that sets its own model-view clears the flag
    // before querying.
    fetch_modelview = 0;
    location_stale = 1;
    glGetDoublev(GL_MODELVIEW_MATRIX, mv_matrix);
}

// x, y, z of mv_matrixᵀ × point, normalised. For a model-view whose bottom
// row is (0, 0, 0, 1) the transpose is the inverse rotation, so this turns
// an eye-space direction into a world-space one.
void xcam_class::transposed_times(const double* point, double* out)
{
    for (int i = 0; i < 3; ++i) {
        const double* col = mv_matrix + i * 4;
        out[i] = col[0] * point[0] + col[1] * point[1] + col[2] * point[2] + col[3] * point[3];
    }
    vec3_normalize(out);
}

void xcam_class::CalcUp(double* out)
{
    // The fourth component meets the bottom row of the model-view, which is zero in these columns
    // for a rigid transform, so it adds nothing to the direction.
    static const double up[4] = {0.0, 1.0, 0.0, 1.0};
    fetch_if_asked();
    transposed_times(up, out);
}

void xcam_class::CalcDirection(double* out)
{
    static const double ahead[4] = {0.0, 0.0, -1.0, 1.0};
    fetch_if_asked();
    transposed_times(ahead, out);
}

void xcam_class::CalcRight(double* out)
{
    double dir[3], up[3];
    // Both queries may fetch, but the first clears the request, so the two axes come from the same
    // matrix.
    CalcDirection(dir);
    CalcUp(up);
    vec3_cross(out, dir, up);
}

void xcam_class::CalcLocation(double* out)
{
    fetch_if_asked();
    if (location_stale) {
        double inv[16];
        // The last column of the inverse is the eye-space origin carried into the world: a
        // model-view that translates by (0, 0, -5) puts the eye at (0, 0, 5). After a failed
        // inversion the flag is cleared as well, so no new attempt is made until something marks
        // the location stale again.
        if (invertMatrix(inv, mv_matrix))
            for (int i = 0; i < 4; ++i)
                eye_location[i] = inv[12 + i];
        location_stale = 0;
    }
    out[0] = eye_location[0];
    out[1] = eye_location[1];
    out[2] = eye_location[2];
}

static void store_axes(const double* r, const double* u, float* right, float* up)
{
    for (int i = 0; i < 3; ++i) {
        right[i] = (float)r[i];
        up[i] = (float)u[i];
    }
}

void xcam_class::CalcBillboardCamera(float* right, float* up)
{
    double u[3], d[3], r[3];
    CalcUp(u);
    CalcDirection(d);
    vec3_cross(r, d, u);
    vec3_normalize(r);
    store_axes(r, u, right, up);
}

void xcam_class::CalcBillboardGround(float* right, float* up)
{
    double d[3], u[3];
    CalcDirection(d);
    double r[3] = {-d[2], 0.0, d[0]}; // d × (0, 1, 0): stays level
    vec3_normalize(r);
    // Taken from the level right vector and the view direction, so the sprite's up leans back as
    // the camera pitches but never sideways. Looking along (0, 0, -1) gives right (1, 0, 0) and up
    // (0, 1, 0).
    vec3_cross(u, r, d);
    vec3_normalize(u);
    store_axes(r, u, right, up);
}

int xcam_class::GetFOVHalfCosines(float* horizontal, float* vertical)
{
    if (ortho) return 0;
    // For a half angle a the left normal has x = cos a and the right one x = -cos a, so half the
    // difference is their mean. A symmetric view 90 degrees wide gives 0.71.
    if (horizontal) *horizontal = (float)((plane_left[0] - plane_right[0]) / 2.0);
    if (vertical) *vertical = (float)((plane_bottom[1] - plane_top[1]) / 2.0);
    return 1;
}

// [SECTION] projection to the interface

void xcam_class::mtr_to_pix(double* world, double* out)
{
    double w4[4] = {world[0], world[1], world[2], 1.0}, e[4];
    mult4(e, mv_matrix, w4);
    const double* p = proj_matrix;
    double cx = p[0] * e[0] + p[4] * e[1] + p[8] * e[2] + p[12] * e[3];
    double cy = p[1] * e[0] + p[5] * e[1] + p[9] * e[2] + p[13] * e[3];
    double cw = p[3] * e[0] + p[7] * e[1] + p[11] * e[2] + p[15] * e[3];
    // A point in the plane of the eye has no finite projection; its coordinates stay undivided.
    // Points behind a perspective eye have a negative cw and come out mirrored, so the caller has
    // to reject them by depth.
    if (cw != 0.0) {
        cx /= cw;
        cy /= cw;
    }
    float vp[4];
    glGetFloatv(GL_VIEWPORT, vp);
    // From -1..1 to window pixels: cx 0.5 in a viewport 1000 wide starting at 0 gives 750.
    double wx = (cx * 0.5 + 0.5) * vp[2] + vp[0];
    double wy = (cy * 0.5 + 0.5) * vp[3] + vp[1];
    // Window pixels to interface units of the current screen.
    out[0] = (wx - mnw.scr_ox) / mnw.ui_scale;
    out[1] = (wy - mnw.scr_oy) / mnw.ui_scale;
}

// [SECTION] view-volume bounds

// The eight corners of a view volume in eye space, numbered left-top-near,
// left-top-far, right-top-near, right-top-far, left-bottom-near,
// left-bottom-far, right-bottom-near, right-bottom-far: bit 0 far, bit 1
// right, bit 2 bottom. Returns false when the projection does not invert.
static bool frustum_corners(const double* proj, double corners[8][4])
{
    double inv[16];
    if (!invertMatrix(inv, proj)) return false;
    for (int i = 0; i < 8; ++i) {
        // A corner of the GL's clip cube, with near at z = -1. Corner 5 (binary 101) is left,
        // bottom, far: (-1, -1, 1).
        double cube[4] = {(i & 2) ? 1.0 : -1.0, (i & 4) ? -1.0 : 1.0, (i & 1) ? 1.0 : -1.0, 1.0};
        mult4(corners[i], inv, cube);
        // Undoing a perspective projection leaves w different from 1. Dividing by it makes each
        // corner an ordinary point with w = 1, which later matrix products need for their
        // translation to count fully.
        double w = corners[i][3];
        for (int k = 0; k < 4; ++k)
            corners[i][k] /= w;
    }
    return true;
}

bool xcam_class::GetFrustumBounds(double max_distance, double y_low, double y_high, double* box_min,
                                  double* box_max)
{
    // An inside-out box: the first point added replaces all six values, and a box nothing was
    // added to can still be recognised at the end.
    for (int k = 0; k < 3; ++k) {
        box_min[k] = 9.9e9;
        box_max[k] = -9.9e9;
    }
    // Both depths are negative, so the larger is the nearer: far_z -1000 with max_distance 300
    // cuts at -300. The real far plane counts here, not fake_far_z.
    double cut = std::max(far_z, -max_distance);
    double eye[8][4];
    if (ortho) {
        for (int i = 0; i < 8; ++i) {
            eye[i][0] = (i & 2) ? ortho_right : ortho_left;
            eye[i][1] = (i & 4) ? ortho_bottom : ortho_top;
            eye[i][2] = (i & 1) ? cut : near_z;
            eye[i][3] = 1.0;
        }
    } else {
        if (!frustum_corners(proj_matrix, eye)) return false;
        for (int i = 0; i < 8; ++i)
            if (eye[i][2] < -max_distance) {
                // The side edges of the frustum meet in the eye, the origin, so scaling a corner
                // slides it along its own edge. With max_distance 40 the corner (-50, 50, -100)
                // gets f = 0.4 and becomes (-20, 20, -40).
                double f = -max_distance / eye[i][2];
                for (int k = 0; k < 3; ++k)
                    eye[i][k] *= f;
            }
    }

    double inv_mv[16];
    if (!invertMatrix(inv_mv, mv_matrix)) return false;
    double world[8][4];
    for (int i = 0; i < 8; ++i)
        mult4(world[i], inv_mv, eye[i]);

    // Each pair differs in one bit of the corner number: 2 across, 4 down, 1 in depth. Clipping
    // these twelve edges is enough, because the extremes of a convex volume cut by two level
    // planes lie on its edges.
    static const int edges[12][2] = {{0, 2}, {4, 6}, {0, 4}, {2, 6}, {1, 3}, {5, 7},
                                     {1, 5}, {3, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}};
    for (const auto& e : edges)
        accum_segment(y_low, y_high, world[e[0]], world[e[1]], box_min, box_max);
    return box_min[0] <= box_max[0];
}

void xcam_class::LookAtCamera(xcam_class* other, double* direction, double distance)
{
    double other_inv_mv[16], corners[8][4];
    if (!invertMatrix(other_inv_mv, other->mv_matrix)) return;
    if (!frustum_corners(other->proj_matrix, corners)) return;

    // The other camera's eye, corners and inverse are held in locals by now, so this camera may be
    // aimed even when other is this same camera.
    double eye[3] = {other_inv_mv[12], other_inv_mv[13], other_inv_mv[14]};
    LookAtPtFromPt(eye[0] - distance * direction[0], eye[1] - distance * direction[1],
                   eye[2] - distance * direction[2], eye[0], eye[1], eye[2], 0.0, 1.0, 0.0);

    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (auto& c : corners) {
        double world[4], mine[4];
        // Each corner goes from the other camera's eye space to the world and on into this one's,
        // which needs the model-view set just above.
        mult4(world, other_inv_mv, c);
        mult4(mine, mv_matrix, world);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], mine[k]);
            hi[k] = std::max(hi[k], mine[k]);
        }
    }
    // Depth runs along -z, so the largest z is the near side: corners with z from -120 to -20 give
    // near 20 and far 120.
    SetupOrtho(lo[0], hi[0], lo[1], hi[1], -hi[2], -lo[2]);
}

// [SECTION] segment clipping to a height band

static void grow(double* box_min, double* box_max, const float* p)
{
    for (int k = 0; k < 3; ++k) {
        box_min[k] = std::min(box_min[k], (double)p[k]);
        box_max[k] = std::max(box_max[k], (double)p[k]);
    }
}

// The point of a-b (a.y <= b.y) at height h, each coordinate kept between
// the endpoints' values.
static void crossing(const float* a, const float* b, float h, float* out)
{
    out[1] = h;
    for (int k = 0; k < 3; k += 2) {
        if (a[1] == b[1]) {
            out[k] = (a[k] + b[k]) * 0.5f;
            continue;
        }
        // At h = 1 between heights 0 and 4, x going from 0 to 10 gives 2.5. The clamp below
        // removes rounding that could push the result past an endpoint and enlarge the box.
        float v = a[k] + (b[k] - a[k]) * (h - a[1]) / (b[1] - a[1]);
        out[k] = std::min(std::max(v, std::min(a[k], b[k])), std::max(a[k], b[k]));
    }
}

void accum_segment(double y_low, double y_high, double* a_in, double* b_in, double* box_min,
                   double* box_max)
{
    float lo = (float)y_low, hi = (float)y_high;
    float a[3] = {(float)a_in[0], (float)a_in[1], (float)a_in[2]};
    float b[3] = {(float)b_in[0], (float)b_in[1], (float)b_in[2]};
    // With a as the lower end, each border needs one test below. Only the local copies are
    // exchanged.
    if (a[1] > b[1]) std::swap(a, b);

    float c[3];
    // A level segment has no single crossing point; it lies in the band with both ends or not at
    // all.
    if (a[1] == b[1]) {
        if (lo <= a[1] && a[1] <= hi) {
            grow(box_min, box_max, a);
            grow(box_min, box_max, b);
        }
    } else if (lo == hi) {
        if (a[1] <= lo && lo <= b[1]) {
            crossing(a, b, lo, c);
            grow(box_min, box_max, c);
        }
    } else {
        // Ends on a border count as inside, while the crossing tests are strict, so such an end is
        // added once. A segment from height 0 to 10 with a band of 2 to 6 adds neither end, just
        // the two crossings.
        if (lo <= a[1] && a[1] <= hi) grow(box_min, box_max, a);
        if (lo <= b[1] && b[1] <= hi) grow(box_min, box_max, b);
        if (a[1] < lo && lo < b[1]) {
            crossing(a, b, lo, c);
            grow(box_min, box_max, c);
        }
        if (a[1] < hi && hi < b[1]) {
            crossing(a, b, hi, c);
            grow(box_min, box_max, c);
        }
    }
}
