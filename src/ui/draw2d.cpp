#include "ui/draw2d.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "ui/palette.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

namespace
{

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
    for (int a = 0; a <= 360; a += 5)
        glVertex2f(X + r * lookup_sin[a], Y + r * lookup_cos[a]);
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

void OGL_2dquad(int tex, int colour, float alpha, float x1, float y1, float s1, float t1, float x2,
                float y2, float s2, float t2, float x3, float y3, float s3, float t3, float x4,
                float y4, float s4, float t4, int units, int alpha_mode)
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
    OGL_2dquad(tex, colour, alpha, x, y, s, t, x, y + dy, s, t + dt, x + dx, y + dy, s + ds, t + dt,
               x + dx, y, s + ds, t, 1, alpha_mode);
}

// [SECTION] Backgrounds

static bool clear_box(float x0, float y0, float x1, float y1, const float rgba[4], int textured,
                      int box[2][2]);

bool OGL_plot_back_col(float back[4])
{
    // A clear where it sets the same pixels: the rasterizer fills the window
    // several times faster so than with a blended quad.
    state_2d(0, 5);
    colr.set_gl_col(33, 1.0f);
    GLfloat col[4];
    glGetFloatv(GL_CURRENT_COLOR, col);
    // Whether the clear reaches every pixel of the viewport, scissor or not.
    int box[2][2];
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const bool whole = !glIsEnabled(GL_SCISSOR_TEST) &&
                       clear_box(0, 0, (float)mnw.x_res, (float)mnw.y_res, col, 0, box) &&
                       box[0][0] == vp[0] && box[1][0] == vp[1] && box[0][1] == vp[0] + vp[2] &&
                       box[1][1] == vp[1] + vp[3];
    if (OGL_quad_as_clear(0, 0, (float)mnw.x_res, (float)mnw.y_res, col, 0)) {
        if (whole && back) std::copy(col, col + 4, back);
        return whole;
    }
    OGL_fillrect(33, 1.0f, -mnw.scr_ox, -mnw.scr_oy, (float)mnw.x_res, (float)mnw.y_res);
    return false;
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

// [SECTION] Quads as clears

// The corners of a rectangle in window units, in window pixels through both
// matrices and the viewport (px[axis][corner]), and the viewport; false when
// a matrix turns, shears or is in perspective, or z 0 leaves the clip volume.
static bool rect_to_pixels(float x0, float y0, float x1, float y1, double px[2][2], GLint vp[4])
{
    GLdouble pm[16], mv[16];
    glGetDoublev(GL_PROJECTION_MATRIX, pm);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetIntegerv(GL_VIEWPORT, vp);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11})
        if (pm[i] != 0 || mv[i] != 0) return false;
    if (pm[15] != 1 || mv[15] != 1 || pm[0] * mv[0] == 0 || pm[5] * mv[5] == 0) return false;
    // z (0 in) stays inside the clip volume.
    const double z = pm[10] * mv[14] + pm[14];
    if (z < -1.0 || z > 1.0) return false;
    auto to_pixels = [&](double u, int axis) {
        const int k = axis == 0 ? 0 : 5;
        const double clip = pm[k] * (mv[k] * u + mv[12 + axis]) + pm[12 + axis];
        return vp[axis] + (clip + 1.0) * 0.5 * vp[2 + axis];
    };
    px[0][0] = to_pixels(x0, 0);
    px[0][1] = to_pixels(x1, 0);
    px[1][0] = to_pixels(y0, 1);
    px[1][1] = to_pixels(y1, 1);
    return true;
}

// False for a NaN too, which no clear can stand for.
static bool whole_pixel(double v)
{
    return std::fabs(v - std::round(v)) <= 1e-4;
}

// The pixel box a quad covers, [box[axis][0], box[axis][1]), when the quad
// sets every pixel of it to rgba as a colour clear does; false otherwise.
static bool clear_box(float x0, float y0, float x1, float y1, const float rgba[4], int textured,
                      int box[2][2])
{
    // The fragment's colour: the current colour, or the texel (rgba) under
    // a white current colour in modulate mode; opaque either way, so normal
    // blending gives it unchanged.
    GLfloat cur[4];
    glGetFloatv(GL_CURRENT_COLOR, cur);
    if (textured) {
        if (cur[0] != 1.0f || cur[1] != 1.0f || cur[2] != 1.0f || cur[3] != 1.0f) return false;
        GLint env = 0, min_filter = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        if (env != GL_MODULATE || (min_filter != GL_NEAREST && min_filter != GL_LINEAR))
            return false;
    } else if (glIsEnabled(GL_TEXTURE_2D)) {
        return false;
    }
    if (rgba[3] != 1.0f) return false;
    if (glIsEnabled(GL_BLEND)) {
        GLint src = 0, dst = 0, eq = GL_FUNC_ADD;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        glGetIntegerv(GL_BLEND_EQUATION, &eq);
        if (src != GL_SRC_ALPHA || dst != GL_ONE_MINUS_SRC_ALPHA || eq != GL_FUNC_ADD) return false;
    }
    for (GLenum cap : {GL_STENCIL_TEST, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_COLOR_LOGIC_OP,
                       GL_POLYGON_STIPPLE, GL_FOG, GL_LIGHTING, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
                       GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        if (glIsEnabled(cap)) return false;
    if (glExt.vprog_avail && glIsEnabled(GL_VERTEX_PROGRAM_ARB)) return false;
    if (glExt.fprog_avail && glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) return false;
    if (glExt.shad_objs_avail) {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        if (program != 0) return false;
    }
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    if (mode[0] != GL_FILL || mode[1] != GL_FILL) return false;

    double px[2][2];
    GLint vp[4];
    if (!rect_to_pixels(x0, y0, x1, y1, px, vp)) return false;
    // Culling: the quad winds clockwise on the screen (from (x0, y0) up the
    // left edge) unless one axis is mirrored.
    if (glIsEnabled(GL_CULL_FACE)) {
        GLint cull = 0, front = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        glGetIntegerv(GL_FRONT_FACE, &front);
        const bool clockwise = (px[0][1] > px[0][0]) == (px[1][1] > px[1][0]);
        if (cull != GL_BACK || front != (clockwise ? GL_CW : GL_CCW)) return false;
    }
    // Whole-pixel edges only: then a pixel is covered exactly when its
    // centre lies inside, with no edge rule to decide. The clip volume cuts
    // the quad at the viewport; a clear does not see it.
    for (int axis = 0; axis < 2; ++axis) {
        const double lo = std::min(px[axis][0], px[axis][1]);
        const double hi = std::max(px[axis][0], px[axis][1]);
        if (!whole_pixel(lo) || !whole_pixel(hi)) return false;
        const double rlo = std::round(lo), rhi = std::round(hi);
        box[axis][0] = std::max((int)rlo, vp[axis]);
        box[axis][1] = std::min((int)rhi, vp[axis] + vp[2 + axis]);
    }
    return true;
}

bool OGL_quad_as_clear(float x0, float y0, float x1, float y1, const float rgba[4], int textured)
{
    int box[2][2];
    if (!clear_box(x0, y0, x1, y1, rgba, textured, box)) return false;
    // The clear, inside the scissor box if one is set.
    GLint was_box[4];
    GLfloat was_col[4];
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, was_box);
    if (scissor) {
        box[0][0] = std::max(box[0][0], was_box[0]);
        box[0][1] = std::min(box[0][1], was_box[0] + was_box[2]);
        box[1][0] = std::max(box[1][0], was_box[1]);
        box[1][1] = std::min(box[1][1], was_box[1] + was_box[3]);
    }
    if (box[0][1] <= box[0][0] || box[1][1] <= box[1][0]) return true; // no pixel inside
    glGetFloatv(GL_COLOR_CLEAR_VALUE, was_col);
    if (!scissor) glEnable(GL_SCISSOR_TEST);
    glScissor(box[0][0], box[1][0], box[0][1] - box[0][0], box[1][1] - box[1][0]);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(was_col[0], was_col[1], was_col[2], was_col[3]);
    glScissor(was_box[0], was_box[1], was_box[2], was_box[3]);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    return true;
}

// Colour clears of pixel boxes {x0, y0, x1, y1}, empty ones skipped, with the
// scissor box and clear colour put back after; the scissor test is off.
static void clear_boxes(std::initializer_list<std::array<int, 4>> boxes, const float rgba[4])
{
    GLint was_box[4];
    GLfloat was_col[4];
    glGetIntegerv(GL_SCISSOR_BOX, was_box);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, was_col);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    for (const std::array<int, 4>& b : boxes) {
        if (b[2] <= b[0] || b[3] <= b[1]) continue;
        glScissor(b[0], b[1], b[2] - b[0], b[3] - b[1]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(was_col[0], was_col[1], was_col[2], was_col[3]);
    glScissor(was_box[0], was_box[1], was_box[2], was_box[3]);
    glDisable(GL_SCISSOR_TEST);
}

bool OGL_quad_as_clear_over(float x0, float y0, float x1, float y1, const float rgba[4],
                            int textured, const float back[4])
{
    int box[2][2];
    if (glIsEnabled(GL_SCISSOR_TEST) || !clear_box(x0, y0, x1, y1, rgba, textured, box))
        return false;
    if (box[0][1] <= box[0][0] || box[1][1] <= box[1][0]) return true; // no pixel inside
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const int vx0 = vp[0], vy0 = vp[1], vx1 = vp[0] + vp[2], vy1 = vp[1] + vp[3];
    // The whole window at once, then the frame around the box back again.
    clear_boxes({{vx0, vy0, vx1, vy1}}, rgba);
    clear_boxes({{vx0, vy0, box[0][0], vy1},
                 {box[0][1], vy0, vx1, vy1},
                 {box[0][0], vy0, box[0][1], box[1][0]},
                 {box[0][0], box[1][1], box[0][1], vy1}},
                back);
    return true;
}

// [SECTION] 3-D calls

namespace
{

// Saves the model-view matrix whatever matrix mode is current and makes it
// the current matrix; returns the mode to give back to pop_modelview.
GLint push_modelview()
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    return mode;
}

// Restores the model-view matrix and the matrix mode push_modelview found.
void pop_modelview(GLint mode)
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode((GLenum)mode);
}

} // namespace

void OGL_3dline(float x1, float y1, float z1, float x2, float y2, float z2)
{
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
}

void OGL_3dquad(float* p1, float* p2, float* p3, float* p4)
{
    OGL_3dquad_st(p1, p2, p3, p4, 1, 1, 0, 0);
}

void OGL_3dquad_st(float* p1, float* p2, float* p3, float* p4, float s1, float t1, float s2,
                   float t2)
{
    // In double: the squared length of the cross product, the side to the
    // fourth power, leaves the float range below sides of about 1e-11 and
    // above about 4e9.
    const double a[3] = {(double)p3[0] - p2[0], (double)p3[1] - p2[1], (double)p3[2] - p2[2]};
    const double b[3] = {(double)p2[0] - p1[0], (double)p2[1] - p1[1], (double)p2[2] - p1[2]};
    double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len == 0.0) {
        n[0] = n[2] = 0.0;
        n[1] = 1.0;
    } else {
        for (double& c : n)
            c /= len;
    }
    glNormal3dv(n);
    glTexCoord2f(s1, t1);
    glVertex3fv(p1);
    glTexCoord2f(s1, t2);
    glVertex3fv(p2);
    glTexCoord2f(s2, t2);
    glVertex3fv(p3);
    glTexCoord2f(s2, t1);
    glVertex3fv(p4);
}

void OGL_cube(float x, float y, float z, float dx, float dy, float dz, float s1, float s2, float t1,
              float t2, float angle)
{
    const GLint mode = push_modelview();
    glTranslatef(x, y, z);
    glRotatef(-angle, 0, 0, 1);
    const float hx = dx * 0.5f, hz = dz * 0.5f;
    auto v = [](float s, float t, float vx, float vy, float vz) {
        glTexCoord2f(s, t);
        glVertex3f(vx, vy, vz);
    };
    // The sides, from the back (-z) round by +x: the texture runs from s1
    // to s2 across the back and the front, from s2 back to s1 across the ends.
    glBegin(GL_QUAD_STRIP);
    glNormal3f(0, 0, -1);
    v(s1, t2, -hx, dy, -hz);
    v(s1, t1, -hx, 0, -hz);
    v(s2, t2, hx, dy, -hz);
    v(s2, t1, hx, 0, -hz);
    glNormal3f(1, 0, 0);
    v(s1, t2, hx, dy, hz);
    v(s1, t1, hx, 0, hz);
    glNormal3f(0, 0, 1);
    v(s2, t2, -hx, dy, hz);
    v(s2, t1, -hx, 0, hz);
    glNormal3f(-1, 0, 0);
    v(s1, t2, -hx, dy, -hz);
    v(s1, t1, -hx, 0, -hz);
    glEnd();
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    v(s1, t2, -hx, dy, -hz);
    v(s2, t2, hx, dy, -hz);
    v(s2, t2, hx, dy, hz);
    v(s1, t2, -hx, dy, hz);
    glNormal3f(0, -1, 0);
    v(s1, t1, -hx, 0, hz);
    v(s2, t1, hx, 0, hz);
    v(s2, t1, hx, 0, -hz);
    v(s1, t1, -hx, 0, -hz);
    glEnd();
    pop_modelview(mode);
}

void OGL_disc(float x, float y, float z, float r)
{
    const GLint mode = push_modelview();
    glTranslatef(x, y, z);
    const float c = 0.38f * r;
    // The point at angle a (whole degrees) of the ring at x = u of radius rho.
    auto ring = [](float u, float rho, int a) {
        glVertex3f(u, rho * lookup_cos[a], -rho * lookup_sin[a]);
    };
    glNormal3f(-1, 0, 0);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(-r, 0, 0);
    for (int a = 360; a >= 0; a -= 30)
        ring(-r, c, a);
    glEnd();
    glNormal3f(1, 0, 0);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(r, 0, 0);
    for (int a = 0; a <= 360; a += 30)
        ring(r, c, a);
    glEnd();
    // Cone, drum, cone; they keep the last cap's normal.
    const float rings[4][2] = {{-r, c}, {-c, r}, {c, r}, {r, c}};
    for (int k = 0; k < 3; ++k) {
        glBegin(GL_QUAD_STRIP);
        for (int a = 360; a >= 0; a -= 30) {
            ring(rings[k][0], rings[k][1], a);
            ring(rings[k + 1][0], rings[k + 1][1], a);
        }
        glEnd();
    }
    pop_modelview(mode);
}

// [SECTION] Others

int OGL_shot_counter = -1;

void OGL_screenshot(int write)
{
    static_assert(scratch_array_size >= (size_t)OGL_shot_size * OGL_shot_size * 4,
                  "a screenshot fits the scratch image");
    // Nothing past the window is read: a smaller window gives a smaller picture.
    const int w = std::clamp(mnw.x_res, 0, OGL_shot_size);
    const int h = std::clamp(mnw.y_res, 0, OGL_shot_size);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 4); // rows of RGBA pixels then lie packed
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, scratch_array);
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    if (!write) return;
    ++OGL_shot_counter;
    const std::string path =
        "planet bitmaps:screenshot_" + std::to_string(OGL_shot_counter) + ".png";
    if (!write_png_to_disk(path, w, h, 4)) {
        std::string full = app_path + path;
        set_dir_chars(full);
        MACIBM_alert(0, "I could not write this screenshot!", "Here is the path:", full,
                     "Make sure the folder exists and the disk has room.", ALERT_warning);
    }
}

void OGL_printer() {}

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
        for (int i = 0; i < 3; ++i)
            c[i] = (1.0f - t) * stops[k][i] + t * stops[k + 1][i];
    }
    if (ren.night_vision) {
        c[1] = std::clamp(c[0] + c[1] + c[2], 0.01f, 1.0f);
        c[0] = c[2] = 0.0f;
    }
    glColor4f(c[0], c[1], c[2], ren.global_alpha);
}
