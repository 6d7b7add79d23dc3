#include "editor/facade_preview.h"

#include "assets/facade_build.h"
#include "editor/facade_doc.h"
#include "editor/facade_editor.h"
#include "editor/preview_draw.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/matrix.h"
#include "gfx/texture_manager.h"
#include "ui/interface_space.h"
#include "ui/labels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

unsigned int fac_preview_dl = 0;
int fac_has_dl = 0;
// Never destroyed, like the GL objects its lists name: no exit-time
// destructor frees the vector and leaves the lists unreferenced.
std::vector<xdl*>& fac_preview_xdls = *new std::vector<xdl*>;
float fac_model_min[3] = {0, 0, 0};
float fac_model_max[3] = {0, 0, 0};
float fac_model_ctr[3] = {0, 0, 0};
float fac_model_radius_sqr = 0;
int fac_base_pt = -1;
int fac_freeze_resize = 0;

// Mouse position at the last step of an orbit drag, interface units.
static float lmx = 0, lmy = 0;

// Wheel steps over the preview scale the model by this much each.
static const float kZoomStep = 1.0625f;
// The footprint's corners, in pixels across.
static const float kPointSize = 4;
// A footprint point is grabbed when the mouse lies closer than this to its
// projection on both axes, interface units.
static const float kGrabRange = 4.0f;
// An orbit drag across the whole preview (300 units) turns the view by 90
// degrees.
static const float kOrbitSpan = 300.0f;

// [SECTION] The receiver

extrude_DL::~extrude_DL() {}

void extrude_DL::extrude_patch(int type, int n, float* xyz, float* normals, float* rgba, float* st,
                               float*, int, float lod_near, float lod_far)
{
    // Lines would draw untextured strokes through the walls; the state calls
    // carry no geometry.
    if (type == REN_patch_lines || type == REN_patch_line_strip) return;
    const int prim = REN_patch_gl_primitive(type);
    if (prim < 0) return;
    const FacadeLOD_t* lod = fac_current_lod();
    if (!lod || lod_near != lod->near_dist || lod_far != lod->far_dist) return;

    PRV_draw_primitive((unsigned)prim, n, xyz, normals, rgba, st, fac_model_min, fac_model_max);
}

extrude_XDL::extrude_XDL(xdl_group* group) : group_(group) {}

extrude_XDL::~extrude_XDL()
{
    if (cur_) xdl_finish(cur_);
}

void extrude_XDL::extrude_patch(int type, int n, float* xyz, float* normals, float* rgba, float* st,
                                float*, int, float lod_near, float lod_far)
{
    if (type == REN_patch_lines || type == REN_patch_line_strip) return;
    const int prim = REN_patch_gl_primitive(type);
    if (prim < 0 || n <= 0) return;
    const FacadeLOD_t* lod = fac_current_lod();
    if (!lod || lod_near != lod->near_dist || lod_far != lod->far_dist) return;

    // A list drawn in immediate mode keeps the last texture coordinate,
    // normal and colour for vertices that give none; once a part was given,
    // the arrays repeat its last value where a primitive lacks it.
    auto fill = [n](std::vector<float>* out, const float* last, int size) {
        out->resize((size_t)n * size);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < size; ++k)
                (*out)[(size_t)i * size + k] = last[k];
        return out->data();
    };
    if (!st && has_st_) st = fill(&st_fill_, last_st_, 2);
    if (!normals && has_normal_) normals = fill(&normal_fill_, last_normal_, 3);
    if (!rgba && has_rgba_) rgba = fill(&rgba_fill_, last_rgba_, 4);

    // Primitives go to the current list while its primitive and parts fit,
    // so the lists draw in the order the builder gave.
    const int list_prim = prim == GL_POINTS                           ? GL_POINTS
                          : prim == GL_QUADS || prim == GL_QUAD_STRIP ? GL_QUADS
                                                                      : GL_TRIANGLES;
    const int format = (normals ? xdl_normals : 0) | (rgba ? xdl_colors : 0) | (st ? xdl_st1 : 0);
    if (!cur_ || cur_->gl_prim != list_prim || cur_->format != format) {
        if (cur_) xdl_finish(cur_);
        cur_ =
            xdl_allocate(group_, list_prim, normals != nullptr, rgba != nullptr, st != nullptr, 0);
        lists.push_back(cur_);
    }
    xdl_add_command(cur_, prim, n, xyz, normals, rgba, st, nullptr);

    PRV_widen_bounds(n, xyz, fac_model_min, fac_model_max);
    if (st) {
        std::copy(st + 2 * (n - 1), st + 2 * n, last_st_);
        has_st_ = true;
    }
    if (normals) {
        std::copy(normals + 3 * (n - 1), normals + 3 * n, last_normal_);
        has_normal_ = true;
    }
    if (rgba) {
        std::copy(rgba + 4 * (n - 1), rgba + 4 * n, last_rgba_);
        has_rgba_ = true;
    }
}

// [SECTION] Window points and the preview's space

void Convert3D_2D(const Point3& p, Point2& out)
{
    double mv[16], proj[16], m[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, vp);
    multMatrices(m, proj, mv);
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
    out.x = vp[0] + (clip[0] / clip[3] + 1.0) * vp[2] / 2.0;
    out.y = vp[1] + (clip[1] / clip[3] + 1.0) * vp[3] / 2.0;
}

int Convert2D_3D(const Point2& p, Point3& out, const Plane3& plane)
{
    double mv[16], inv[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetIntegerv(GL_VIEWPORT, vp);
    if (!invertMatrix(inv, mv)) return 0;

    // The window point on the preview's frustum at 10 m from the eye.
    const double eye_pt[3] = {vp[2] ? (p.x - vp[0]) * 10.0 / vp[2] - 5.0 : 0.0,
                              vp[3] ? (p.y - vp[1]) * 10.0 / vp[3] - 5.0 : 0.0, -10.0};
    const Point3 o(inv[12], inv[13], inv[14]);
    Point3 q;
    q.x = inv[0] * eye_pt[0] + inv[4] * eye_pt[1] + inv[8] * eye_pt[2] + inv[12];
    q.y = inv[1] * eye_pt[0] + inv[5] * eye_pt[1] + inv[9] * eye_pt[2] + inv[13];
    q.z = inv[2] * eye_pt[0] + inv[6] * eye_pt[1] + inv[10] * eye_pt[2] + inv[14];
    const Vector3 d = q - o;

    const double nd = dot(plane.n, d);
    if (nd == 0.0) return 0;
    const double t = (plane.d - dot(plane.n, Vector3(o.x, o.y, o.z))) / nd;
    // Behind the eye: a mouse above the horizon points at no ground at all.
    if (t < 0.0) return 0;
    out = o + d * t;
    return 1;
}

// [SECTION] Rebuild, view and mouse

// Releases the model's buffer lists; their group goes with the last one.
static void fac_free_xdls()
{
    for (xdl* l : fac_preview_xdls)
        xdl_destroy(l);
    fac_preview_xdls.clear();
}

// Builds the model of the selected LOD over the footprint: into lists of one
// buffer object where the GL offers buffer objects, else recorded into a new
// display list.
static void fac_rebuild()
{
    if (fac_has_dl && fac_preview_dl) glDeleteLists(fac_preview_dl, 1);
    fac_preview_dl = 0;
    fac_free_xdls();
    fac_has_dl = 0;
    for (int k = 0; k < 3; ++k) {
        fac_model_min[k] = 9.9e9f;
        fac_model_max[k] = -9.9e9f;
    }
    fac_needs_rebuild = 0;

    if (glExt.vbo_avail) {
        xdl_group* group = xdl_allocate_group(xdl_store_vbo_static);
        {
            extrude_XDL receiver(group);
            BuildFacadeObj(facade, fac_base_points, fac_show_floors, Vector3(0, 1, 0), &receiver);
            fac_preview_xdls = receiver.lists;
        }
        if (!xdl_finalize_group(group)) fac_preview_xdls.clear();
        // finalize_vbo leaves the array buffer bound; the cache is told.
        OGL_bind_vbo(0);
        OGL_bind_vbo_ind(0);
        fac_has_dl = 1;
    } else {
        fac_preview_dl = glGenLists(1);
        fac_has_dl = 1;
        glNewList(fac_preview_dl, GL_COMPILE);
        {
            extrude_DL receiver;
            BuildFacadeObj(facade, fac_base_points, fac_show_floors, Vector3(0, 1, 0), &receiver);
        }
        glEndList();
    }

    if (fac_freeze_resize) return;
    fac_model_radius_sqr = 0;
    for (int k = 0; k < 3; ++k) {
        fac_model_ctr[k] = (fac_model_min[k] + fac_model_max[k]) / 2;
        const float size = fac_model_max[k] - fac_model_min[k];
        fac_model_radius_sqr += size * size;
    }
}

// Draws the model: the display list, or the buffer lists in order, each
// with its own coordinates and colours, the client arrays and buffers
// unbound afterwards.
static void fac_draw_model()
{
    if (!fac_has_dl) return;
    if (fac_preview_dl) {
        glCallList(fac_preview_dl);
        return;
    }
    if (fac_preview_xdls.empty()) return;
    for (xdl* l : fac_preview_xdls) {
        xdl_texmap((l->format & xdl_st1) ? 1 : 0, 0, (l->format & xdl_colors) ? 1 : 0);
        xdl_draw(l);
    }
    OGL_setclientstate(0, 0, 0, 0);
    OGL_bind_vbo(0);
    OGL_bind_vbo_ind(0);
}

static bool fac_mouse_in_preview()
{
    return mnw.mouse_x >= fac_prev_3d_l && mnw.mouse_x <= fac_prev_3d_r &&
           mnw.mouse_y >= fac_prev_3d_b && mnw.mouse_y <= fac_prev_3d_t;
}

// The wheel, footprint drags and orbit drags, with the preview's matrices
// still loaded (the footprint's window points depend on them).
static void fac_preview_mouse()
{
    if (!fac_mouse_in_preview()) return;
    const float mx = mnw.mouse_x, my = mnw.mouse_y;

    for (; mnw.wheel > 0; --mnw.wheel)
        fac_preview_zoom *= kZoomStep;
    for (; mnw.wheel < 0; ++mnw.wheel)
        fac_preview_zoom /= kZoomStep;

    if (mnw.click) {
        for (size_t i = 0; i < fac_base_points.size(); ++i) {
            Point2 w;
            Convert3D_2D(fac_base_points[i], w);
            if (std::fabs(w.x - mx) < kGrabRange && std::fabs(w.y - my) < kGrabRange) {
                fac_base_pt = (int)i;
                fac_freeze_resize = 1;
                break;
            }
        }
    }

    if (fac_base_pt >= 0) {
        // The footprint is a preview setting, not part of the document: the
        // model rebuilds but the facade is not marked changed.
        if (mnw.held && fac_base_pt < (int)fac_base_points.size()) {
            Point3 ground;
            if (Convert2D_3D(Point2(mx, my), ground, Plane3(Vector3(0, 1, 0), 0))) {
                fac_base_points[(size_t)fac_base_pt] = ground;
                fac_needs_rebuild = 1;
            }
        }
        if (mnw.release) {
            fac_base_pt = -1;
            fac_needs_rebuild = 1;
            fac_freeze_resize = 0;
        }
        return;
    }

    if (mnw.click) {
        lmx = mx;
        lmy = my;
    }
    if (mnw.held) {
        // Dragging up lowers the eye.
        if (mx != lmx) fac_preview_psi += (mx - lmx) / kOrbitSpan * 90.0f;
        if (my != lmy) fac_preview_the += (my - lmy) / kOrbitSpan * -90.0f;
        lmx = mx;
        lmy = my;
    }
}

void fac_preview()
{
    BTN_frame2(15, fac_prev_3d_l, fac_prev_3d_b, fac_prev_3d_r - fac_prev_3d_l,
               fac_prev_3d_t - fac_prev_3d_b, "");
    if (fac_needs_rebuild) fac_rebuild();

    const float radius = std::sqrt(fac_model_radius_sqr);
    OGL_viewport(viewport_3d, -0.5f, fac_prev_3d_l, -0.5f, fac_prev_3d_b, 0.5f, fac_prev_3d_r, 0.5f,
                 fac_prev_3d_t, 10.0f, 2.0f * radius + 20.0f, 1.0f);
    OGL_setstate(1, 1, 3, 5, 8, 10);
    // The footprint's points reach past the viewport.
    OGL_clear_depth_near_viewport((int)std::ceil(kPointSize / 2) + 1);

    xcam.LookAtPtFromDir(fac_model_ctr[0], fac_model_ctr[1], fac_model_ctr[2], fac_preview_psi,
                         fac_preview_the, radius + 10.0f + 5.0f);
    glLoadMatrixd(xcam.mv_matrix);
    xcam.fetch_modelview = 0;
    glScalef(fac_preview_zoom, fac_preview_zoom, fac_preview_zoom);

    glColor4f(1, 1, 1, 1);
    tman.bind_ref(facade.tex_ref, 0, GL_MODULATE);
    // Culling is decided here, not in the list, so Two Sided shows at once.
    if (facade.two_sided) glDisable(GL_CULL_FACE);
    fac_draw_model();
    if (facade.two_sided) glEnable(GL_CULL_FACE);

    fac_preview_mouse();

    // The footprint shows through the model.
    OGL_setstate(1, 0, 3, 4, 9, 11);
    glPointSize(kPointSize);
    glBegin(GL_POINTS);
    for (size_t i = 0; i < fac_base_points.size(); ++i) {
        if ((int)i == fac_base_pt)
            glColor3f(1, 0.5f, 0.5f);
        else
            glColor3f(0, 1, 0.5f);
        const Point3& p = fac_base_points[i];
        glVertex3f((float)p.x, (float)p.y, (float)p.z);
    }
    glEnd();
    glPointSize(1);

    OGL_viewport(viewport_2d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
}

void fac_set_sides(int count)
{
    while ((int)fac_base_points.size() > count && !fac_base_points.empty())
        fac_base_points.pop_back();
    // Each new point halves the closing edge of the footprint so far.
    while ((int)fac_base_points.size() < count && !fac_base_points.empty())
        fac_base_points.push_back(midpoint(fac_base_points.back(), fac_base_points.front()));
    fac_needs_rebuild = 1;
}
