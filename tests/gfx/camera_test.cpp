/*
 * Checks the camera's projection, culling planes, eye position, axes, bounds and pixel mapping
 * against values worked out by hand. A test sets up a projection, aims the camera through its
 * model-view matrix, then queries it. The eye is cached behind a stale flag, so several tests look
 * at that flag as well as at the numbers. Only the tests that read the model-view or the viewport
 * from OpenGL create a context; others that ask for the eye or axes switch the fetch off first.
 */
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/matrix.h"

#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The sine and cosine of 45 degrees, about 0.7071, not one half: the size of each non-zero
// component of a unit vector halfway between two axes.
const double kHalf = std::sqrt(0.5);

void expect_vec(const double* got, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(got[0], x, tol);
    EXPECT_NEAR(got[1], y, tol);
    EXPECT_NEAR(got[2], z, tol);
}

// A camera whose model-view is set by hand, so that queries do not read the GL.
xcam_class camera_without_fetch()
{
    // A new camera already holds the identity matrix, so clearing the flag is enough to make it
    // usable without a GL context.
    xcam_class cam;
    cam.fetch_modelview = 0;
    return cam;
}

// Multiplies a column-major 4x4 matrix, as OpenGL lays it out, by a column vector: row r of column
// c is m[4 * c + r]. The output must not overlap the inputs, since they are still read after the
// first element is written.
void mult4(double* out, const double* m, const double* v)
{
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

} // namespace

TEST(Camera, NewCameraIsOrthographicAndFetchesTheModelViewFromTheGL)
{
    TestGLContext gl(16, 16);
    ASSERT_TRUE(gl.ok());
    xcam_class cam;
    EXPECT_EQ(cam.ortho, 1);
    EXPECT_EQ(cam.location_stale, 1);
    EXPECT_EQ(cam.fetch_modelview, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cam.mv_matrix[i], gIdentity[i]);

    // An orthographic camera has no field of view: the call answers 0 and must leave the outputs
    // alone, which the odd starting values 7 and 8 would reveal.
    float h = 7, v = 8;
    EXPECT_EQ(cam.GetFOVHalfCosines(&h, &v), 0);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(v, 8);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moving the world by (-3, -4, -5) is the same as standing at (3, 4, 5), so that is the eye
    // expected from the inverse.
    glTranslated(-3, -4, -5);
    double loc[3];
    cam.CalcLocation(loc);
    expect_vec(loc, 3, 4, 5);
    EXPECT_EQ(cam.fetch_modelview, 0);
    EXPECT_EQ(cam.location_stale, 0);

    // Fetched once only: a later GL change is not seen.
    glLoadIdentity();
    cam.CalcLocation(loc);
    expect_vec(loc, 3, 4, 5);
}

TEST(Camera, CopiesAreWholeRecords)
{
    xcam_class src = camera_without_fetch();
    src.SetupFrustum(-1, 2, -3, 4, 5, 600);
    src.LookAtPtFromDir(1, 2, 3, 40, 10, 50);
    xcam_class copy(&src);
    // Compares every byte, so a member the copy forgets shows up here without being listed. A null
    // source instead gives the state of a new camera.
    EXPECT_EQ(0, std::memcmp(&copy, &src, sizeof(xcam_class)));
    xcam_class blank(nullptr);
    EXPECT_EQ(blank.ortho, 1);
    EXPECT_EQ(blank.fetch_modelview, 1);
}

TEST(Camera, SymmetricFrustumPlanes)
{
    xcam_class cam;
    // With the edges at 1 and the near distance 1, each side plane leans 45 degrees. The normals
    // point into the view: the left one towards +x and -z.
    cam.SetupFrustum(-1, 1, -1, 1, 1, 100);
    EXPECT_EQ(cam.ortho, 0);
    expect_vec(cam.plane_left, kHalf, 0, -kHalf);
    expect_vec(cam.plane_right, -kHalf, 0, -kHalf);
    expect_vec(cam.plane_top, 0, -kHalf, -kHalf);
    expect_vec(cam.plane_bottom, 0, kHalf, -kHalf);
    // Clip distances go in as positive metres but are kept as eye-space z, which is negative in
    // front of the camera.
    EXPECT_EQ(cam.near_z, -1);
    EXPECT_EQ(cam.far_z, -100);
    EXPECT_EQ(cam.fake_far_z, -100);
    float h = 0, v = 0;
    EXPECT_EQ(cam.GetFOVHalfCosines(&h, &v), 1);
    EXPECT_NEAR(h, kHalf, 1e-6);
    EXPECT_NEAR(v, kHalf, 1e-6);
    EXPECT_EQ(cam.GetFOVHalfCosines(nullptr, nullptr), 1);
}

// The side planes must cut exactly where the projection clips, also for an
// off-centre frustum: a point is inside all four planes when its clip
// coordinates satisfy |x| <= w and |y| <= w.
TEST(Camera, FrustumPlanesAgreeWithTheProjection)
{
    xcam_class cam;
    cam.SetupFrustum(-0.5, 2, -1.5, 0.25, 1, 100);
    int inside = 0, outside = 0;
    for (int ix = -6; ix <= 6; ++ix)
        for (int iy = -6; iy <= 6; ++iy)
            for (int iz = 1; iz <= 3; ++iz) {
                // The offsets 0.1 and 0.05 keep the points off the planes, where rounding could
                // make the two tests differ. Depths of 2, 4 and 6 lie between near and far, so
                // only the sides decide. For example, at depth 2 the left edge is x = -1, so
                // (-1.4, 0.05, -2) is outside.
                double p[4] = {ix * 0.75 + 0.1, iy * 0.6 + 0.05, -iz * 2.0, 1.0}, c[4];
                mult4(c, cam.proj_matrix, p);
                bool clip_in = std::fabs(c[0]) <= c[3] && std::fabs(c[1]) <= c[3];
                bool planes_in = true;
                // All four planes pass through the eye, the origin here, so the sign of the dot
                // product alone tells the side and no plane constant is needed.
                for (const double* n :
                     {cam.plane_top, cam.plane_left, cam.plane_right, cam.plane_bottom})
                    planes_in &= n[0] * p[0] + n[1] * p[1] + n[2] * p[2] >= 0;
                EXPECT_EQ(clip_in, planes_in) << p[0] << "," << p[1] << "," << p[2];
                (clip_in ? inside : outside)++;
            }
    // Guards against an empty agreement: both answers must have occurred often enough.
    EXPECT_GT(inside, 10);
    EXPECT_GT(outside, 10);
}

TEST(Camera, PerspectiveAndOrthoSetUp)
{
    xcam_class a, b;
    // The 90 degrees are the vertical angle: half the height is tan(45) * 1 = 1, and the aspect of
    // 2 makes half the width 2, hence the frustum beside it.
    a.SetupPerspective(90, 2, 1, 50);
    b.SetupFrustum(-2, 2, -1, 1, 1, 50);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.proj_matrix[i], b.proj_matrix[i], 1e-12);
    expect_vec(a.plane_left, b.plane_left[0], b.plane_left[1], b.plane_left[2], 1e-12);

    a.SetupOrtho(-4, 6, -2, 3, 0.5, 80);
    EXPECT_EQ(a.ortho, 1);
    EXPECT_EQ(a.ortho_left, -4);
    EXPECT_EQ(a.ortho_right, 6);
    EXPECT_EQ(a.ortho_bottom, -2);
    EXPECT_EQ(a.ortho_top, 3);
    EXPECT_EQ(a.near_z, -0.5);
    EXPECT_EQ(a.far_z, -80);
    EXPECT_EQ(a.fake_far_z, -80);
}

TEST(Camera, CullingFarPlane)
{
    xcam_class cam;
    cam.SetupFrustum(-1, 1, -1, 1, 1, 100);
    double proj[16];
    // Kept to show at the end that the culling distance never alters the projection, so what is
    // drawn stays the same.
    copyMatrix(proj, cam.proj_matrix);
    // The culling distance is capped at the real far plane, so 500 becomes 100, but it has no
    // lower limit: 0.5 is taken although the near plane is at 1.
    struct {
        double distance, fake_far_z;
    } cases[] = {{500, -100}, {50, -50}, {100, -100}, {0.5, -0.5}};
    for (auto& c : cases) {
        cam.SetFakeFarClippingPlane(c.distance);
        EXPECT_EQ(cam.fake_far_z, c.fake_far_z) << c.distance;
    }
    cam.SetFakeFarClippingPlane(50);
    cam.ResetFakeFarClippingPlane();
    EXPECT_EQ(cam.fake_far_z, -100);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cam.proj_matrix[i], proj[i]);
}

TEST(Camera, AxesAndEyeAfterAiming)
{
    // Heading 0 puts the eye on +x of the target and heading 90 on +z; pitch lifts it. At heading
    // 180 and pitch 30, ten metres away, the height is 10 * sin(30) = 5 and the eye lies 8.66 m
    // towards -x.
    struct {
        double heading, pitch;
        double eye[3], dir[3], up[3], right[3];
    } cases[] = {
        {0, 0, {10, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {90, 0, {0, 0, 10}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {180,
         30,
         {-10 * std::cos(M_PI / 6), 5, 0},
         {std::cos(M_PI / 6), -0.5, 0},
         {0.5, std::cos(M_PI / 6), 0},
         {0, 0, 1}},
    };
    for (auto& c : cases) {
        xcam_class cam = camera_without_fetch();
        cam.LookAtPtFromDir(0, 0, 0, c.heading, c.pitch, 10);
        EXPECT_EQ(cam.location_stale, 1);
        double v[3];
        cam.CalcLocation(v);
        expect_vec(v, c.eye[0], c.eye[1], c.eye[2]);
        cam.CalcDirection(v);
        expect_vec(v, c.dir[0], c.dir[1], c.dir[2]);
        cam.CalcUp(v);
        expect_vec(v, c.up[0], c.up[1], c.up[2]);
        cam.CalcRight(v);
        expect_vec(v, c.right[0], c.right[1], c.right[2]);
    }

    xcam_class cam = camera_without_fetch();
    cam.LookAtPtFromDir(0, 0, 0, 0, 0, 10);
    double v[3];
    cam.CalcLocation(v);
    // The eye at (10, 0, 0) has just been cached, so Identity must mark it stale or the next query
    // would return the old place.
    cam.Identity();
    EXPECT_EQ(cam.location_stale, 1);
    cam.CalcLocation(v);
    expect_vec(v, 0, 0, 0);
    cam.CalcDirection(v);
    expect_vec(v, 0, 0, -1);

    // Translate and Rotate post-multiply: the eye moves the opposite way.
    cam.Translate(-1, -2, -3);
    cam.CalcLocation(v);
    expect_vec(v, 1, 2, 3);
    cam.Identity();
    cam.Rotate(90, 0, 1, 0); // turns the world, so the view turns the other way
    // The turn carries world +x onto eye -z, the viewing axis, so the camera now looks along +x.
    cam.CalcDirection(v);
    expect_vec(v, 1, 0, 0);
}

TEST(Camera, SingularModelViewKeepsThePreviousEye)
{
    xcam_class cam = camera_without_fetch();
    cam.LookAtPtFromDir(0, 0, 0, 0, 0, 10);
    double v[3];
    cam.CalcLocation(v);
    // An all-zero matrix has no inverse. Writing the matrix directly bypasses the methods that
    // mark the eye stale, so the flag is set by hand to force a new attempt; that attempt keeps
    // the old eye and still clears the flag.
    for (double& m : cam.mv_matrix)
        m = 0.0;
    cam.location_stale = 1;
    cam.CalcLocation(v);
    expect_vec(v, 10, 0, 0);
    EXPECT_EQ(cam.location_stale, 0);
}

TEST(Camera, BillboardAxes)
{
    xcam_class cam = camera_without_fetch();
    cam.LookAtPtFromPt(0, 0, 10, 0, 0, 0, 1, 1, 0); // rolled 45 degrees
    float right[3], up[3];
    cam.CalcBillboardCamera(right, up);
    EXPECT_NEAR(right[0], kHalf, 1e-6);
    EXPECT_NEAR(right[1], -kHalf, 1e-6);
    EXPECT_NEAR(up[0], kHalf, 1e-6);
    EXPECT_NEAR(up[1], kHalf, 1e-6);

    // The ground variant drops the roll: right is made level, with a height of exactly 0, and up
    // follows from it.
    cam.CalcBillboardGround(right, up);
    EXPECT_EQ(right[1], 0.0f);
    EXPECT_NEAR(right[0], 1, 1e-6);
    EXPECT_NEAR(up[1], 1, 1e-6);

    // Looking down at 45 degrees: the ground right stays level, up leans back.
    cam.LookAtPtFromDir(0, 0, 0, 90, 45, 10);
    cam.CalcBillboardGround(right, up);
    EXPECT_NEAR(right[0], 1, 1e-6);
    EXPECT_EQ(right[1], 0.0f);
    EXPECT_NEAR(up[1], kHalf, 1e-6);
    EXPECT_NEAR(up[2], -kHalf, 1e-6);
}

TEST(Camera, FrustumBounds)
{
    double lo[3], hi[3];
    // Looking down -z from the origin, cut at 50 m of a 100 m frustum.
    xcam_class cam = camera_without_fetch();
    cam.SetupFrustum(-1, 1, -1, 1, 1, 100);
    ASSERT_TRUE(cam.GetFrustumBounds(50, -1000, 1000, lo, hi));
    // The sides slope at 45 degrees, so at the 50 m cut the view reaches 50 m each way. The
    // highest z is -1, the near plane, not the eye.
    expect_vec(lo, -50, -50, -50, 1e-4);
    expect_vec(hi, 50, 50, -1, 1e-4);

    // Looking straight down from 10 m: the ground footprint alone.
    cam.LookAtPtFromPt(0, 10, 0, 0, 0, 0, 0, 0, -1);
    ASSERT_TRUE(cam.GetFrustumBounds(1000, 0, 0, lo, hi));
    expect_vec(lo, -10, 0, -10, 1e-4);
    expect_vec(hi, 10, 0, 10, 1e-4);

    // Orthographic map view from 50 m up, culled at 30 m.
    cam.SetupOrtho(-10, 10, -5, 5, 1, 100);
    cam.LookAtPtFromPt(0, 50, 0, 0, 0, 0, 0, 0, -1);
    // From y = 50 the near plane is at 49 and the cull distance ends at 20, and the height band
    // trims that further. A band of 60 to 70 lies above the eye: nothing is found and the box
    // stays inverted, low above high.
    struct {
        double y_low, y_high;
        bool found;
        double lo[3], hi[3];
    } cases[] = {
        {0, 100, true, {-10, 20, -5}, {10, 49, 5}},
        {25, 30, true, {-10, 25, -5}, {10, 30, 5}},
        {60, 70, false, {9.9e9, 9.9e9, 9.9e9}, {-9.9e9, -9.9e9, -9.9e9}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(cam.GetFrustumBounds(30, c.y_low, c.y_high, lo, hi), c.found) << c.y_low;
        expect_vec(lo, c.lo[0], c.lo[1], c.lo[2], 1e-4);
        expect_vec(hi, c.hi[0], c.hi[1], c.hi[2], 1e-4);
    }
}

TEST(Camera, AccumSegment)
{
    struct {
        double y_low, y_high;
        double a[3], b[3];
        bool grows;
        double lo[3], hi[3];
    } cases[] = {
        // A single level adds the one crossing point, whichever end is lower.
        {5, 5, {0, 0, 0}, {10, 10, 20}, true, {5, 5, 10}, {5, 5, 10}},
        {5, 5, {10, 10, 20}, {0, 0, 0}, true, {5, 5, 10}, {5, 5, 10}},
        {5, 5, {0, 6, 0}, {10, 10, 20}, false, {}, {}},
        // A level edge inside the band adds both ends; outside it nothing.
        {0, 10, {1, 3, 2}, {4, 3, -6}, true, {1, 3, -6}, {4, 3, 2}},
        {0, 10, {1, 11, 2}, {4, 11, -6}, false, {}, {}},
        // Crossing both limits: the two crossings.
        {2, 8, {0, 0, 0}, {10, 10, -10}, true, {2, 2, -8}, {8, 8, -2}},
        // One end inside: that end and the crossing.
        {2, 8, {0, 5, 0}, {10, 15, 10}, true, {0, 5, 0}, {3, 8, 3}},
    };
    for (auto& c : cases) {
        // An inverted box: the first point added replaces both limits, and untouched values prove
        // that nothing was added.
        double lo[3] = {9.9e9, 9.9e9, 9.9e9}, hi[3] = {-9.9e9, -9.9e9, -9.9e9};
        double a[3] = {c.a[0], c.a[1], c.a[2]}, b[3] = {c.b[0], c.b[1], c.b[2]};
        accum_segment(c.y_low, c.y_high, a, b, lo, hi);
        if (!c.grows) {
            EXPECT_EQ(lo[0], 9.9e9);
            EXPECT_EQ(hi[0], -9.9e9);
            continue;
        }
        expect_vec(lo, c.lo[0], c.lo[1], c.lo[2], 1e-5);
        expect_vec(hi, c.hi[0], c.hi[1], c.hi[2], 1e-5);
    }
}

TEST(Camera, LookAtCameraHoldsTheOtherViewVolume)
{
    xcam_class other = camera_without_fetch();
    other.SetupPerspective(60, 1.5, 2, 40);
    other.LookAtPtFromDir(5, 0, -3, 30, 10, 20);
    xcam_class cam = camera_without_fetch();
    double dir[3] = {0, -1, 0.2};
    cam.LookAtCamera(&other, dir, 100);
    EXPECT_EQ(cam.ortho, 1);
    EXPECT_EQ(cam.location_stale, 1);

    double eye[3], mine[3];
    other.CalcLocation(eye);
    cam.CalcLocation(mine);
    // The camera stands 100 times the direction back from the other eye, which is +100 in y and
    // -20 in z. The direction is used as given, not scaled to unit length.
    expect_vec(mine, eye[0], eye[1] + 100, eye[2] - 20, 1e-6);

    // Every corner of the other view volume lands inside the box, on its
    // faces at the extremes.
    double inv_proj[16], inv_mv[16];
    ASSERT_TRUE(invertMatrix(inv_proj, other.proj_matrix));
    ASSERT_TRUE(invertMatrix(inv_mv, other.mv_matrix));
    double max_x = -1e9, min_z = 1e9;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the signs of x, y and z, giving the corners of the clip cube;
        // i = 5 is (1, -1, 1), on the far plane.
        double cube[4] = {i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0, 1}, e[4],
               w[4], c[4];
        mult4(e, inv_proj, cube);
        // The perspective divide works in place only because e[3] comes last: the other elements
        // need its old value before it becomes 1.
        for (double& k : e)
            k /= e[3];
        mult4(w, inv_mv, e);
        mult4(c, cam.mv_matrix, w);
        EXPECT_GE(c[0], cam.ortho_left - 1e-9);
        EXPECT_LE(c[0], cam.ortho_right + 1e-9);
        EXPECT_GE(c[1], cam.ortho_bottom - 1e-9);
        EXPECT_LE(c[1], cam.ortho_top + 1e-9);
        EXPECT_LE(c[2], cam.near_z + 1e-9);
        EXPECT_GE(c[2], cam.far_z - 1e-9);
        max_x = std::max(max_x, c[0]);
        min_z = std::min(min_z, c[2]);
    }
    // Lying inside would also hold for a box far too large; these two show that the right and far
    // faces touch the volume.
    EXPECT_NEAR(max_x, cam.ortho_right, 1e-9);
    EXPECT_NEAR(min_z, cam.far_z, 1e-9);
}

TEST(Camera, CentreOfViewGoesToTheViewportCentre)
{
    TestGLContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    state_guard keep(mnw);
    mnw.scr_ox = 0;
    mnw.scr_oy = 0;
    mnw.ui_scale = 1;
    xcam_class cam = camera_without_fetch();
    cam.SetupPerspective(45, 2, 1, 100);
    cam.LookAtPtFromDir(3, 4, 5, 20, 30, 25);
    double target[3] = {3, 4, 5}, out[2];
    struct {
        int x, y, w, h;
    } viewports[] = {{0, 0, 64, 64}, {10, 20, 100, 50}};
    for (auto& vp : viewports) {
        // The aimed-at point must land mid-viewport whatever the viewport's shape: (32, 32) for
        // the first, (60, 45) for the second.
        glViewport(vp.x, vp.y, vp.w, vp.h);
        cam.mtr_to_pix(target, out);
        EXPECT_NEAR(out[0], vp.x + vp.w / 2.0, 1e-6);
        EXPECT_NEAR(out[1], vp.y + vp.h / 2.0, 1e-6);
    }
    // A point on the right edge of an orthographic view.
    cam.SetupOrtho(-10, 10, -5, 5, 1, 100);
    cam.Identity();
    double edge[3] = {10, 0, -50};
    // The loop's last viewport still applies: its right edge is 10 + 100 = 110 and its middle
    // height 20 + 25 = 45.
    cam.mtr_to_pix(edge, out);
    EXPECT_NEAR(out[0], 110, 1e-6);
    EXPECT_NEAR(out[1], 45, 1e-6);

    // Relative to the current screen's origin, in interface units.
    mnw.scr_ox = 10;
    mnw.scr_oy = 5;
    mnw.ui_scale = 2;
    // The origin is subtracted before the scale divides: (110 - 10) / 2 = 50 and (45 - 5) / 2 =
    // 20. The other order would give 45 and 17.5.
    cam.mtr_to_pix(edge, out);
    EXPECT_NEAR(out[0], 50, 1e-6);
    EXPECT_NEAR(out[1], 20, 1e-6);
}
