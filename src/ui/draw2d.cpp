#include "ui/draw2d.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "ui/palette.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Fog off, `units` texture units, lighting off, no depth test or writes.
void state_2d(int units, int alpha_mode)
{
    OGL_setstate(1, units, 3, alpha_mode, 9, 11);
}

// Lines and outlines blend only when they are see-through.
int line_alpha_mode(float alpha)
{
    return alpha < 0.99f ? 5 : 4;
}

} // namespace

// [SECTION] 2-D primitives

void OGL_line(int colour, float alpha, float x1, float y1, float x2, float y2)
{
    state_2d(0, line_alpha_mode(alpha));
    colr.set_gl_col(colour, alpha);
    float ox = mnw.scr_ox + 0.5f, oy = mnw.scr_oy + 0.5f;
    glBegin(GL_LINES);
    glVertex2f(x1 + ox, y1 + oy);
    glVertex2f(x2 + ox, y2 + oy);
    glEnd();
}

void OGL_fillrect(int colour, float alpha, float x, float y, float dx, float dy)
{
    state_2d(0, 5);
    colr.set_gl_col(colour, alpha);
    float X = x + mnw.scr_ox, Y = y + mnw.scr_oy;
    glBegin(GL_QUADS);
    glVertex2f(X, Y);
    glVertex2f(X, Y + dy);
    glVertex2f(X + dx, Y + dy);
    glVertex2f(X + dx, Y);
    glEnd();
}

void OGL_framerect(int colour, float alpha, float x, float y, float dx, float dy)
{
    state_2d(0, line_alpha_mode(alpha));
    colr.set_gl_col(colour, alpha);
    float X = x + mnw.scr_ox + 0.5f, Y = y + mnw.scr_oy + 0.5f;
    glBegin(GL_LINE_STRIP);
    glVertex2f(X, Y);
    glVertex2f(X, Y + dy);
    glVertex2f(X + dx, Y + dy);
    glVertex2f(X + dx, Y);
    glVertex2f(X, Y);
    glEnd();
}

void OGL_grayrect(float x1, float y1, float x2, float y2, float alpha)
{
    state_2d(0, 5);
    colr.set_gl_col(12, alpha);
    float ox = mnw.scr_ox, oy = mnw.scr_oy;
    glBegin(GL_QUADS);
    glVertex2f(x1 + ox, y1 + oy);
    glVertex2f(x1 + ox, y2 + oy);
    glVertex2f(x2 + ox, y2 + oy);
    glVertex2f(x2 + ox, y1 + oy);
    glEnd();
}

void OGL_framecircle(int colour, float x, float y, float r)
{
    state_2d(0, 4);
    colr.set_gl_col(colour, 1.0f);
    float X = x + mnw.scr_ox + 0.5f, Y = y + mnw.scr_oy + 0.5f;
    glBegin(GL_LINE_STRIP);
    for (int a = 0; a <= 360; a += 5) glVertex2f(X + r * lookup_sin[a], Y + r * lookup_cos[a]);
    glEnd();
}

void OGL_fillcircle(int colour, float x, float y, float r)
{
    for (float d = -r; d <= r; d += 1.0f) {
        float h = sqrtf(r * r - d * d);
        OGL_line(colour, 1.0f, x - h, y + d, x + h, y + d);
    }
}

void OGL_arc(int colour, float x, float y, float r0, float r1, float a0, float a1)
{
    for (float r = r0; r <= r1; r += 1.0f) {
        float px = x + r * sinf(a0 * degtorad), py = y + r * cosf(a0 * degtorad);
        for (float a = a0; a <= a1; a += 1.0f) {
            float qx = x + r * sinf(a * degtorad), qy = y + r * cosf(a * degtorad);
            OGL_line(colour, 1.0f, px, py, qx, qy);
            px = qx;
            py = qy;
        }
    }
}

void OGL_2dquad(int tex, int colour, float alpha, float x1, float y1, float s1, float t1,
                float x2, float y2, float s2, float t2, float x3, float y3, float s3, float t3,
                float x4, float y4, float s4, float t4, int units, int alpha_mode)
{
    state_2d(units, alpha_mode);
    if (tex > 0) tman.bind_ref(tex, 0, 0);
    colr.set_gl_col(colour, alpha);
    float ox = mnw.scr_ox, oy = mnw.scr_oy;
    glBegin(GL_QUADS);
    glTexCoord2f(s1, t1);
    glVertex2f(x1 + ox, y1 + oy);
    glTexCoord2f(s2, t2);
    glVertex2f(x2 + ox, y2 + oy);
    glTexCoord2f(s3, t3);
    glVertex2f(x3 + ox, y3 + oy);
    glTexCoord2f(s4, t4);
    glVertex2f(x4 + ox, y4 + oy);
    glEnd();
}

void OGL_2dquad_d(int tex, int colour, float alpha, float x, float y, float s, float t, float dx,
                  float dy, float ds, float dt, int alpha_mode)
{
    OGL_2dquad(tex, colour, alpha, x, y, s, t, x, y + dy, s, t + dt, x + dx, y + dy, s + ds,
               t + dt, x + dx, y, s + ds, t, 1, alpha_mode);
}

// [SECTION] Backgrounds

void OGL_plot_back_col()
{
    OGL_fillrect(33, 1.0f, -mnw.scr_ox, -mnw.scr_oy, (float)mnw.x_res, (float)mnw.y_res);
}

void OGL_plot_back_tex()
{
    if (mnw.scr_id == -1 && (mnw.lay_x0 > 0 || mnw.lay_y0 > 0))
        OGL_fillrect(33, 1.0f, -mnw.scr_ox, -mnw.scr_oy, (float)mnw.x_res, (float)mnw.y_res);

    state_2d(1, ren.global_alpha > 0.99f ? 6 : 5);
    colr.set_gl_col(0, 1.0f);
    tman.bind_ref(OGL_slot_back, 0, 0);
    // Window units: the picture is 1024 pixels square whatever the window.
    float x0 = mnw.lay_x0;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, 0);
    glTexCoord2f(0, 1);
    glVertex2f(x0, 1024);
    glTexCoord2f(1, 1);
    glVertex2f(x0 + 1024, 1024);
    glTexCoord2f(1, 0);
    glVertex2f(x0 + 1024, 0);
    glEnd();
}

void OGL_make_back_tex()
{
    if (mnw.scr_id == -1) tman.load_bitmap(tex_fail_fatal, 0, 2, "Resources:bitmaps:intro.png");
    OGL_setstate(1, 1, 3, 5, 9, 11);
    // The picture is taken from the scratch image as it lies there.
    scratch_dx = scratch_dy = 1024;
    tman.load_texture(tex_fail_fatal, OGL_slot_back, 0x202, tex_load_now,
                      "scratch_array-t_tex_back");
}

// [SECTION] Others

void OGL_spectrum_rgb(float v)
{
    static const float stops[7][3] = {
        {0, 0, 0}, {1, 0, 0}, {1, 0.32f, 0.08f}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0.8f, 0, 0.8f},
    };
    float c[3];
    if (v < 0) {
        std::copy(stops[0], stops[0] + 3, c);
    } else if (v > 1) {
        std::copy(stops[6], stops[6] + 3, c);
    } else {
        int k = std::min((int)floorf(6.0f * v), 5);
        float t = (v - (float)k / 6.0f) * 6.0f;
        for (int i = 0; i < 3; ++i) c[i] = (1.0f - t) * stops[k][i] + t * stops[k + 1][i];
    }
    if (ren.night_vision) {
        c[1] = std::clamp(c[0] + c[1] + c[2], 0.01f, 1.0f);
        c[0] = c[2] = 0.0f;
    }
    glColor4f(c[0], c[1], c[2], ren.global_alpha);
}
