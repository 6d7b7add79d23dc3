/*
 * Turns interface units and window pixels into GL state: viewport and matrices, scissor boxes,
 * depth clears, blending and the end of a frame. The layout in `mnw` is computed first, since the
 * viewport and scissor code reads its sizes, offsets and scale. Projections are built in `xcam`
 * and then loaded into the GL. Scissor calls share one stored clip box, so a nested box is cut to
 * it and ending the nested box brings it back.
 */
#include "ui/interface_space.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "platform/sdl_window.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// The 1024 x 768 layout is centred across and held to the window's top. A 1600 x 900 window gives
// lay_x0 288, lay_y0 132 and design_scale about 1.17; at 800 x 600 the offsets turn negative
// (-112, -168) and design_scale stays 1.
void OGL_pix_specs(int)
{
    mnw.vp_x = 0;
    mnw.vp_y = 0;
    mnw.lay_yc = 384;
    mnw.ui_scale = 1.0f;

    const float w = (float)mnw.x_res, h = (float)mnw.y_res;
    mnw.vp_dx = w;
    mnw.vp_dy = h;
    mnw.lay_y0 = h - 768;
    mnw.lay_x0 = (w - 1024) * 0.5f;
    mnw.lay_xc = mnw.lay_x0 + 512;
    mnw.design_scale = std::max(1.0f, std::min(w * (1.0f / 1024), h / 768));

    if (mnw.scr_id >= 0) OGL_viewport(viewport_2d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
}

void OGL_viewport(int mode, float a1, float a2, float a3, float a4, float a5, float a6, float a7,
                  float a8, float a9, float a10, float a11)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (mode == viewport_2d) {
        glViewport(0, 0, mnw.x_res, mnw.y_res);
        xcam.SetupOrtho(mnw.vp_x / a11, mnw.vp_dx / a11, mnw.vp_y / a11, mnw.vp_dy / a11, -1.0,
                        1.0);
    } else if (mode == viewport_3d) {
        const float s = mnw.ui_scale;
        const float x0 = a2 * s, y0 = a4 * s, x1 = a6 * s, y1 = a8 * s;
        const float dx = x1 - x0, dy = y1 - y0;
        glViewport((GLint)x0, (GLint)y0, (GLsizei)dx, (GLsizei)dy);
        // The horizontal field of view is fixed; the vertical one follows
        // the rectangle's shape.
        const float aspect = dy / dx;
        // Extents given at unit distance are multiplied by the near distance a9, because a frustum
        // is specified on its near plane. An 800 x 600 rectangle has aspect 0.75, which scales a3
        // and a7; a11 = 2 halves all four extents and so doubles the magnification. The
        // rectangle's width must not be zero.
        xcam.SetupFrustum(a1 * a9 / a11, a5 * a9 / a11, a3 * a9 * aspect / a11,
                          a7 * a9 * aspect / a11, a9, a10);
    } else {
        // xcam's projection isn't touched here, so the load below puts back the one it holds after
        // the glLoadIdentity above.
        glViewport((GLint)a2, (GLint)a4, (GLsizei)(a6 - a2), (GLsizei)(a8 - a4));
    }
    xcam.Identity();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(xcam.proj_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(xcam.mv_matrix);
    xcam.fetch_modelview = 0;
}

// The frame's clip box, window pixels {x0, y0, x1, y1}; clip_on 0 none.
static int clip_on = 0;
// A copy, so the box can be restored after the caller's array is gone.
static int clip[4] = {0, 0, 0, 0};

void OGL_frame_clip(const int* box)
{
    clip_on = box != nullptr;
    if (!clip_on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    std::copy(box, box + 4, clip);
    glEnable(GL_SCISSOR_TEST);
    glScissor(clip[0], clip[1], std::max(clip[2] - clip[0], 0), std::max(clip[3] - clip[1], 0));
}

void OGL_scissors(float x, float y, float dx, float dy)
{
    const float X = x + mnw.scr_ox, Y = y + mnw.scr_oy, s = mnw.ui_scale;
    const int x0 = (GLint)(X * s), y0 = (GLint)(Y * s);
    OGL_scissors_pixels(x0, y0, (GLsizei)(s * (X + dx) - X * s), (GLsizei)(s * (Y + dy) - Y * s));
}

void OGL_scissors_pixels(int x0, int y0, int w, int h)
{
    // With a clip from 100 to 300, a box at 250 of width 100 is cut to 250..300. One at 400 ends
    // up with x1 below x0; the clamp to 0 then draws nothing, where a negative size would be a GL
    // error that leaves the old box in force.
    int x1 = x0 + w, y1 = y0 + h;
    if (clip_on) {
        x0 = std::max(x0, clip[0]);
        y0 = std::max(y0, clip[1]);
        x1 = std::min(x1, clip[2]);
        y1 = std::min(y1, clip[3]);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

void OGL_scissors_end()
{
    if (clip_on)
        OGL_frame_clip(clip);
    else
        glDisable(GL_SCISSOR_TEST);
}

// The largest share of the window a depth clear is limited to a box for. The
// renderer draws a clear inside a scissor box as a quad, which costs more per
// pixel than clearing the whole buffer: measured, a box of an eighth of the
// window pays, one of three quarters costs more than it saves.
static const double kBoxedClearMost = 0.5;

void OGL_clear_depth_near_viewport(int reach)
{
    // glClear obeys the scissor box but not the viewport, hence the temporary box below.
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        glClear(GL_DEPTH_BUFFER_BIT);
        return;
    }
    GLint vp[4], was_box[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const int x0 = std::max(vp[0] - reach, 0), y0 = std::max(vp[1] - reach, 0);
    const int x1 = std::min(vp[0] + vp[2] + reach, mnw.x_res);
    const int y1 = std::min(vp[1] + vp[3] + reach, mnw.y_res);
    if ((double)(x1 - x0) * (y1 - y0) > kBoxedClearMost * mnw.x_res * mnw.y_res) {
        glClear(GL_DEPTH_BUFFER_BIT);
        return;
    }
    glGetIntegerv(GL_SCISSOR_BOX, was_box);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glScissor(was_box[0], was_box[1], was_box[2], was_box[3]);
    glDisable(GL_SCISSOR_TEST);
}

int OGL_widest_reach()
{
    return (int)std::ceil(ren.widest_point_or_line / 2) + 1;
}

void OGL_poly_offset(int level)
{
    if (level == 0) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    // The factor scales with a polygon's depth slope, so levels differ only on polygons tilted
    // away from the viewer.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-10.0f * (float)level, -1.0f);
}

void OGL_glow_colors()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void OGL_nrml_colors()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void OGL_setspec(float g)
{
    // Light and material specular multiply in GL lighting, so the highlight goes with g squared:
    // 0.5 gives 0.25.
    const GLfloat spec[4] = {g, g, g, 1.0f};
    glLightfv(GL_LIGHT0, GL_SPECULAR, spec);
    glMaterialfv(GL_FRONT, GL_SPECULAR, spec);
    glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
}

// The current colour a frame ends with.
static void end_colour()
{
    if (ren.night_vision)
        glColor4f(0, 1, 0, ren.global_alpha);
    else
        glColor4f(1, 1, 1, ren.global_alpha);
}

void OGL_sbuf()
{
    end_colour();
    PLAT_swap_buffers();
    REDRAW_presented();
}

bool OGL_sbuf_box(const int* box)
{
    if (!PLAT_can_present_box()) return false;
    int x0 = 0, y0 = 0, x1 = mnw.x_res, y1 = mnw.y_res;
    if (box) {
        x0 = std::max(box[0], 0);
        y0 = std::max(box[1], 0);
        x1 = std::min(box[2], mnw.x_res);
        y1 = std::min(box[3], mnw.y_res);
    }
    end_colour();
    // On failure REDRAW_presented is not called, so the frame doesn't count as shown.
    if (!PLAT_present_box(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0))) return false;
    REDRAW_presented();
    return true;
}
