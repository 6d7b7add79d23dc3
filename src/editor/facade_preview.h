// The facade screen's 3-D preview: the model recorded into a display list by
// the receiver extrude_DL, its bounds and framing, and the conversions between
// the preview's 3-D space and window points that the footprint drags use.
//
// The preview rectangle is fixed on the facade screen: x 650 .. 950, y 200 ..
// 500 interface units. The model is framed from its bounds: the camera looks
// at their centre from sqrt(fac_model_radius_sqr) + 15 m away.
//
// Main thread only, with the GL context current.
#pragma once

#include "assets/geometry.h"
#include "assets/receivers.h"
#include "gfx/display_list.h"

#include <vector>

// [SECTION] The preview rectangle, interface units

constexpr float fac_prev_3d_l = 650;
constexpr float fac_prev_3d_r = 950;
constexpr float fac_prev_3d_b = 200;
constexpr float fac_prev_3d_t = 500;

// [SECTION] The recorded model

// The model is held in lists of one buffer object where the GL offers buffer
// objects, else in a display list.
extern unsigned int fac_preview_dl;         // the display list holding the model; 0 none
extern int fac_has_dl;                      // a model is held (the list or the buffer lists)
extern std::vector<xdl*>& fac_preview_xdls; // the buffer lists, in drawing order

// Bounds of every vertex extrude_DL has drawn since they were last reset to
// +9.9e9 / -9.9e9, metres.
extern float fac_model_min[3];
extern float fac_model_max[3];
// The framing the last rebuild took from the bounds (unless a footprint
// point was being dragged): their centre, and the squared length of their
// whole diagonal (max - min), not of half of it.
extern float fac_model_ctr[3];
extern float fac_model_radius_sqr;

// The footprint point being dragged, -1 none; while one is, rebuilds keep
// the framing (fac_freeze_resize 1) so that the model does not jump.
extern int fac_base_pt;
extern int fac_freeze_resize;

// The preview's receiver: draws, in immediate mode into the list being
// recorded, the primitives of the LOD selected in the LOD list (those whose
// near and far distances are exactly the selected LOD's; with no LOD selected,
// none). Triangles, strips, fans, quads, quad strips and points are drawn;
// lines, line strips, the begin-state and reset calls are ignored. Each
// vertex drawn grows fac_model_min / fac_model_max.
class extrude_DL : public REN_extrude_patch
{
  public:
    ~extrude_DL() override;
    void extrude_patch(int type, int n, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override;
};

// The same selection and bounds as extrude_DL, into lists of `group`
// (collected in `lists`, in the builder's order: a new list starts where the
// list primitive or the vertex parts change). Strips and fans become
// triangles, quad strips quads. Where a primitive lacks texture coordinates,
// normals or colours that an earlier one gave, the last given value is
// repeated, as a display list keeps it. The destructor finishes the last list.
class extrude_XDL : public REN_extrude_patch
{
  public:
    explicit extrude_XDL(xdl_group* group);
    ~extrude_XDL() override;
    void extrude_patch(int type, int n, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override;
    std::vector<xdl*> lists;

  private:
    xdl_group* group_;
    xdl* cur_ = nullptr;
    bool has_st_ = false, has_normal_ = false, has_rgba_ = false;
    float last_st_[2] = {0, 0}, last_normal_[3] = {0, 0, 0}, last_rgba_[4] = {0, 0, 0, 0};
    std::vector<float> st_fill_, normal_fill_, rgba_fill_;
};

// [SECTION] Window points and the preview's space

// Projects p with GL's current model-view, projection and viewport to a
// window point (pixels from the window's bottom left, which are interface
// units on the facade screen). Depth is dropped.
void Convert3D_2D(const Point3& p, Point2& out);

// The point where the ray from the eye through window point p meets the
// plane, through GL's current model-view and viewport. The projection is not
// read: the preview's frustum is assumed, +-5 m across at 10 m from the eye.
// A viewport axis of size 0 maps to 0. Returns 0, out untouched, when the ray
// runs parallel to the plane or away from it.
int Convert2D_3D(const Point2& p, Point3& out, const Plane3& plane);
