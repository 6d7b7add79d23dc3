// The camera: the viewer of every view the program draws.
//
// It keeps double-precision copies of the projection and model-view matrices
// (column-major, as in gfx/matrix.h) and what culling, label placement and
// billboarded lights derive from them: the near, far and culling-far depths,
// the side planes of a perspective frustum, the orthographic box and the
// world position of the eye. Positions are in the caller's local world frame
// with y up; angles are degrees.
//
// The camera never loads anything into the GL: the code that sets up a view
// loads proj_matrix and mv_matrix itself and then clears fetch_modelview. It
// reads the GL in two places only: the model-view matrix under the fetch rule
// (CalcUp, CalcDirection, CalcLocation and what builds on them) and the
// viewport in mtr_to_pix.
#pragma once

class xcam_class
{
  public:
    // 1 for an orthographic projection, 0 for a perspective frustum.
    int ortho;
    // Eye-space z of the near, far and culling-far planes (negative for
    // positive distances); fake_far_z is far_z or nearer to the eye.
    double near_z;
    double far_z;
    double fake_far_z;
    // Inward unit normals of the frustum's side planes, which pass through
    // the eye: an eye-space point p is inside a plane with normal n when
    // n·p >= 0. Meaningful only while ortho is 0.
    double plane_top[3];
    double plane_left[3];
    double plane_right[3];
    double plane_bottom[3];
    // The orthographic box in eye space; meaningful only while ortho is 1.
    double ortho_top;
    double ortho_left;
    double ortho_right;
    double ortho_bottom;
    // World position of the eye (x, y, z, w); valid only while
    // location_stale is 0.
    double eye_location[4];
    int location_stale;
    // When 1, mv_matrix is read back from the GL before the next axis or
    // location query.
    int fetch_modelview;
    double proj_matrix[16];
    double mv_matrix[16]; // world to eye

    // Orthographic, identity matrices, location_stale and fetch_modelview 1.
    xcam_class();
    // A copy of source; a null source gives a new camera's defaults.
    explicit xcam_class(xcam_class* source);

    void SetupOrtho(double left, double right, double bottom, double top, double near_d,
                    double far_d);
    void SetupFrustum(double left, double right, double bottom, double top, double near_d,
                      double far_d);
    // fovy is the full vertical field of view, aspect width / height.
    void SetupPerspective(double fovy, double aspect, double near_d, double far_d);

    // Culling stops at the distance, or at the far plane when that is nearer.
    // The projection keeps the real far plane.
    void SetFakeFarClippingPlane(double distance);
    void ResetFakeFarClippingPlane();

    void LookAtPtFromPt(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y,
                        double centre_z, double up_x, double up_y, double up_z);
    // Puts the eye at the distance from the target, looking at it: heading 0
    // on the +x side, 90 on the +z side; a positive pitch raises the eye.
    void LookAtPtFromDir(double x, double y, double z, double heading, double pitch,
                         double distance);
    void Identity();
    // Post-multiply, as glTranslate and glRotate: the new transform applies
    // to world points before the existing model-view.
    void Translate(double x, double y, double z);
    void Rotate(double angle, double x, double y, double z);

    // World-space camera axes and eye position (3 doubles out).
    void CalcUp(double* out);
    void CalcDirection(double* out);
    void CalcRight(double* out); // direction × up, not normalised again
    // A singular model-view keeps the previous location.
    void CalcLocation(double* out);

    // Billboard axes: on the camera's own axes (sprites roll with it), or
    // with a level right vector (sprites face the camera without rolling).
    void CalcBillboardCamera(float* right, float* up);
    void CalcBillboardGround(float* right, float* up);

    // Means of the cosines of the left/right and bottom/top half angles;
    // returns 0 and writes nothing for an orthographic camera. Either
    // pointer may be null.
    int GetFOVHalfCosines(float* horizontal, float* vertical);

    // World point (3 doubles) to interface units (2 doubles) of the current
    // screen, through the current GL viewport and the window record's
    // interface origin and scale. Nothing is clipped.
    void mtr_to_pix(double* world, double* out);

    // World-space box of the part of the view volume nearer than
    // max_distance and between the heights y_low and y_high. Returns false
    // when that part is empty (or a matrix does not invert); the box is then
    // left at +9.9e9 / -9.9e9.
    bool GetFrustumBounds(double max_distance, double y_low, double y_high, double* box_min,
                          double* box_max);

    // Makes this camera an orthographic view looking along direction at the
    // other camera's eye, from distance × direction short of it, whose box
    // just holds the other camera's view volume. Leaves this camera as it was
    // when the other camera's matrices do not invert.
    void LookAtCamera(xcam_class* other, double* direction, double distance);

  private:
    void fetch_if_asked();
    void transposed_times(const double* point, double* out);
};

// The current camera.
extern xcam_class xcam;

// Grows the box (minimum into box_min, maximum into box_max) by the part of
// the segment a-b that lies between the heights y_low and y_high. Works in
// single precision.
void accum_segment(double y_low, double y_high, double* a, double* b, double* box_min,
                   double* box_max);
