/*
 * Draws light records as glowing points, either by handing them to GL as point sprites run through
 * ARB programs or by building a camera-facing quad for each light on the CPU.
 * REN_lights_draw_lights splits an array into runs of equal kind. A flashing or directional run
 * goes through set-up, drawing and clean-up, and each step asks REN_lights_can_accelerate again
 * which path to take, so the answer must not change within a run. Software drawing goes through
 * the one global temp_lite, so a batch has to be closed before the next opens.
 */
#include "lights/light_draw.h"

#include "foundation/globals.h"
#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/shader.h"
#include "gfx/texture_manager.h"
#include "ui/interface_space.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

UTL_stat light_decay_exponent("lights/decay_exponent", UTL_stat_tunable, 0.48f);
UTL_stat light_intensity_scale("lights/intensity_scale", UTL_stat_tunable, 3000.0f);
UTL_stat light_minimum_size("lights/minimum_size", UTL_stat_tunable, 2.0f);
UTL_stat light_allow_shaders("lights/use_shaders", UTL_stat_tunable, 1.0f);
UTL_stat software_scale_factor("lights/software_scale_factor", UTL_stat_tunable, 3000.0f);
// Registered for the record; no drawing step reads it.
static float zoom = 3000.0f;
static UTL_stat zoom_stat(&zoom, "lights/derived_zoom", UTL_stat_value);

temp_lite_class temp_lite;

// Set by the software branch of REN_lights_setup_ogl_fast_light and read by draw_list, because a
// display-list draw function receives nothing but the list.
float s_master_alpha = 1.0f;
float s_night_ratio = 1.0f;
xcam_class* s_fast_camera = nullptr;

// The three programs are made together and deleted together, so a null light_flash_v stands for
// all of them being absent.
static OGL_shader* light_flash_v = nullptr;
static OGL_shader* light_dir_v = nullptr;
static OGL_shader* light_f = nullptr;

// Indexed by kind minus 1: directional (2) is entry 1. Custom lights (5) have no entry.
void (*const light_funcs[3])(xdl*) = {REN_lights_draw_flashing, REN_lights_draw_directional,
                                      xdl_draw};

static float frac(float v)
{
    // Rounding down keeps the result from going negative: -0.25 gives 0.75, so lights at negative
    // coordinates spread over the same range as the others.
    return v - std::floor(v);
}

// The drawing colour of a light: in night vision everything is green with
// the light's brightness.
static void light_color(const float* rgba)
{
    float r = rgba[0], g = rgba[1], b = rgba[2];
    const float a = rgba[3] * ren.global_alpha;
    if (ren.night_vision) {
        // The sum is held between 0.01 and 1: (0.3, 0.2, 0.1) gives green 0.6, while the white of
        // a textured software light sums to 3 and gives 1.
        g = std::fmin(1.0f, std::fmax(0.01f, r + g + b));
        r = b = 0.0f;
    }
    glColor4f(r, g, b, a);
}

// [SECTION] The software batch

void temp_lite_class::util_point_lite_init(int textured_, int slot, xcam_class* camera_)
{
    textured = textured_;
    camera = camera_;
    double eye[3];
    camera->CalcLocation(eye);
    for (int i = 0; i < 3; ++i)
        eye_offset[i] = (float)-eye[i];
    camera->CalcBillboardCamera(right, up);

    // The state calls come before glBegin because GL rejects them between glBegin and glEnd. The
    // glow colours stay in force until util_point_lite_close.
    OGL_glow_colors();
    if (textured) {
        OGL_setstate(1, 1, 3, 5, 8, 11);
        tman.bind_ref(slot, 0, 0);
    } else {
        OGL_setstate(1, 0, 3, 5, 8, 11);
        glBegin(GL_POINTS);
    }
    // No real point size equals this, so the first untextured light sets its own glPointSize.
    last_point_size = -999.0f;
    const float decay = light_decay_exponent.value;
    // With the default tunables this is 3000^0.48 / 0.48 / 3000, about 0.032. The exponent is also
    // a divisor and must not be 0.
    size_factor =
        std::pow(light_intensity_scale.value, decay) / decay / software_scale_factor.value;
}

void temp_lite_class::util_point_lite_tex(const float* xyz, float* rgba, float size, float* rect)
{
    const float dx = xyz[0] + eye_offset[0], dy = xyz[1] + eye_offset[1],
                dz = xyz[2] + eye_offset[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The power of the squared distance equals distance^(1 - decay), so the half-size in metres
    // grows more slowly than the distance and the light still shrinks on screen. With the
    // defaults, at 100 m the factor is 10000^0.26 * 0.032, about 0.36 of size. Within 0.1 m of the
    // eye the plain size is used.
    const float h =
        d2 > 0.01f ? size * std::pow(d2, 0.5f - 0.5f * light_decay_exponent.value) * size_factor
                   : size;
    light_color(rgba);

    // With these two sums and their negatives the four corners need no further arithmetic: -ru is
    // lower left, -rd upper left, ru upper right and rd lower right, the order in which they are
    // sent below.
    float ru[3], rd[3]; // R + U and R - U, scaled by the half-size
    for (int i = 0; i < 3; ++i) {
        ru[i] = h * (right[i] + up[i]);
        rd[i] = h * (right[i] - up[i]);
    }
    // The corners are offsets from the light's centre, so the matrix is moved there for this one
    // quad and restored afterwards.
    glPushMatrix();
    glTranslatef(xyz[0], xyz[1], xyz[2]);
    glBegin(GL_QUADS);
    glTexCoord2f(rect[0], rect[1]);
    glVertex3f(-ru[0], -ru[1], -ru[2]);
    glTexCoord2f(rect[0], rect[3]);
    glVertex3f(-rd[0], -rd[1], -rd[2]);
    glTexCoord2f(rect[2], rect[3]);
    glVertex3f(ru[0], ru[1], ru[2]);
    glTexCoord2f(rect[2], rect[1]);
    glVertex3f(rd[0], rd[1], rd[2]);
    glEnd();
    glPopMatrix();
}

void temp_lite_class::util_point_lite_untex(const float* xyz, float* rgba, float size)
{
    // glPointSize is not allowed inside glBegin, so a new size ends the current primitive and
    // starts another. Neighbouring lights of equal size share one.
    if (size != last_point_size) {
        glEnd();
        glPointSize(size);
        glBegin(GL_POINTS);
        last_point_size = size;
    }
    light_color(rgba);
    glVertex3f(xyz[0], xyz[1], xyz[2]);
}

void temp_lite_class::util_point_lite_close()
{
    // Only the untextured batch holds a glBegin open between lights; a textured light ends its own
    // quad. The glEnd must come before the colour change below.
    if (!textured) {
        glEnd();
        glPointSize(1.0f);
    }
    OGL_nrml_colors();
}

// [SECTION] Software lights

int REN_lights_is_on(const float* xyz, float night_ratio)
{
    // The position serves as a fixed pseudo-random number, so a light gives the same answer on
    // every frame and does not flicker. At (10.5, 2.25, 0) the fraction is 0.75: off at ratio 0.5,
    // on at 0.8. A ratio of 0 turns every light off.
    return night_ratio >= 1.0f || frac(xyz[0] + xyz[1] + xyz[2]) < night_ratio;
}

// Draws one software light of the given alpha, textured or as a point.
static void sw_light(int textured, const float* xyz, const float* rgb, const float* cell,
                     const float* size_int, float alpha)
{
    if (alpha >= 1.0f) alpha = 1.0f;
    // Written as a negation so that a NaN brightness is dropped along with zero and negative ones.
    if (!(alpha > 0.0f)) return;
    if (textured) {
        // A textured light is drawn white and takes its colour from the texture cell; rgb matters
        // only for points.
        float rgba[4] = {1.0f, 1.0f, 1.0f, alpha};
        float rect[4] = {cell[0], cell[1], cell[0] + g_light_info.x_step,
                         cell[1] + g_light_info.y_step};
        temp_lite.util_point_lite_tex(xyz, rgba, size_int[0], rect);
    } else {
        float rgba[4] = {rgb[0], rgb[1], rgb[2], alpha};
        temp_lite.util_point_lite_untex(xyz, rgba, size_int[0]);
    }
}

// Parameters of a flashing light: phase, frequency, depth, off level.
static void sw_flashing(int textured, const float* xyz, const float* params, const float* rgb,
                        const float* cell, const float* size_int, int stride, int count,
                        float master_alpha, float night_ratio)
{
    for (int i = 0; i < count; ++i) {
        // The stride counts floats, not bytes, and the one offset k serves all five arrays.
        const int k = i * stride;
        const float* p = params + k;
        const float on = (float)REN_lights_is_on(xyz + k, night_ratio);
        // The phase is in cycles: a phase of 0.5 puts a light half a period away from one with
        // phase 0.
        const float pulse = frac(p[1] * xtim.anim_time + p[0]);
        // A triangle wave between 1 and 1 - depth. With depth 0.6, a pulse of 0 gives 1, 0.25
        // gives 0.7 and 0.5 gives 0.4.
        const float level = p[2] * std::fabs(2.0f * pulse - 1.0f) + 1.0f - p[2];
        // A light that fails the night test falls to its off level instead of vanishing: an off
        // level of 0.2 leaves a fifth of the brightness.
        const float I = level * (on * (1.0f - p[3]) + p[3]) * size_int[k + 1] * master_alpha;
        sw_light(textured, xyz + k, rgb + k, cell + k, size_int + k, I);
    }
}

// Parameters of a directional light: direction x, y, z and offset. The light
// is brightest seen along its direction.
static void sw_directional(int textured, const float* xyz, const float* params, const float* rgb,
                           const float* cell, const float* size_int, int stride, int count,
                           float master_alpha, float night_ratio)
{
    // Directional lights have no off level, so at ratio 0 there is nothing to draw.
    if (night_ratio <= 0.0f) return;
    for (int i = 0; i < count; ++i) {
        const int k = i * stride;
        if (!REN_lights_is_on(xyz + k, night_ratio)) continue;
        // Points from the light to the eye, since eye_offset holds the negated eye position. The
        // batch must therefore be open before this runs.
        float v[3];
        for (int j = 0; j < 3; ++j)
            v[j] = -temp_lite.eye_offset[j] - xyz[k + j];
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // With the eye exactly at the light the vector stays zero, and the brightness comes from
        // the offset alone.
        if (len > 0.0f)
            for (float& c : v)
                c /= len;
        const float* p = params + k;
        // For a unit direction the dot product is the cosine of the viewing angle, and the offset
        // widens or narrows the beam. An offset of -0.5 cuts the light off at 60 degrees, where
        // 0.5 - 0.5 is 0 and sw_light drops it.
        const float I =
            (v[0] * p[0] + v[1] * p[1] + v[2] * p[2] + p[3]) * size_int[k + 1] * master_alpha;
        sw_light(textured, xyz + k, rgb + k, cell + k, size_int + k, I);
    }
}

// The camera argument is ignored here and in the three variants below; eye and axes come from the
// open temp_lite batch.
void REN_lights_sw_draw_flashing_tex(const float* xyz, const float* params, const float* rgb,
                                     const float* cell, const float* size_int, int stride,
                                     int count, float master_alpha, float night_ratio, xcam_class*)
{
    sw_flashing(1, xyz, params, rgb, cell, size_int, stride, count, master_alpha, night_ratio);
}

void REN_lights_sw_draw_flashing_untex(const float* xyz, const float* params, const float* rgb,
                                       const float* cell, const float* size_int, int stride,
                                       int count, float master_alpha, float night_ratio,
                                       xcam_class*)
{
    sw_flashing(0, xyz, params, rgb, cell, size_int, stride, count, master_alpha, night_ratio);
}

void REN_lights_sw_draw_directional_tex(const float* xyz, const float* params, const float* rgb,
                                        const float* cell, const float* size_int, int stride,
                                        int count, float master_alpha, float night_ratio,
                                        xcam_class*)
{
    sw_directional(1, xyz, params, rgb, cell, size_int, stride, count, master_alpha, night_ratio);
}

void REN_lights_sw_draw_directional_untex(const float* xyz, const float* params, const float* rgb,
                                          const float* cell, const float* size_int, int stride,
                                          int count, float master_alpha, float night_ratio,
                                          xcam_class*)
{
    sw_directional(0, xyz, params, rgb, cell, size_int, stride, count, master_alpha, night_ratio);
}

// [SECTION] Set-up and clean-up

int REN_lights_can_accelerate()
{
    return light_allow_shaders.value != 0.0f && glExt.sprites_avail && glExt.vprog_avail &&
           glExt.fprog_avail;
}

void REN_lights_setup_ogl_fast_light(int kind, float master_alpha, float night_ratio, int,
                                     xcam_class* camera)
{
    // Ground lights need no glow colours, programs or batch, which is why the clean-up returns at
    // once for this kind.
    if (kind == light_kind_ground) {
        OGL_setstate(1, 1, 3, 5, 8, 11);
        tman.bind_ref(g_light_info.texture, 0, 0);
        const float a = master_alpha * ren.global_alpha;
        if (ren.night_vision)
            glColor4f(0.0f, 1.0f, 0.0f, a);
        else
            glColor4f(1.0f, 1.0f, 1.0f, a);
        return;
    }
    if (!REN_lights_can_accelerate()) {
        s_master_alpha = master_alpha;
        s_night_ratio = night_ratio;
        s_fast_camera = camera;
        temp_lite.util_point_lite_init(1, g_light_info.texture, camera);
        return;
    }

    OGL_glow_colors();
    OGL_setstate(1, 1, 3, 5, 8, 11);
    tman.bind_ref(g_light_info.texture, 0, 0);
    // With coordinate replacement GL generates texture coordinates running from 0 to 1 across each
    // sprite; the cell size is passed to the fragment program further down.
    glEnable(GL_POINT_SPRITE_ARB);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    // Made on first use, when a GL context is current, and again after
    // REN_lights_release_programs.
    if (!light_flash_v) {
        light_flash_v = new OGL_shader(OGL_shader::vertex, "light_flash_v.txt");
        light_dir_v = new OGL_shader(OGL_shader::vertex, "light_dir_v.txt");
        light_f = new OGL_shader(OGL_shader::fragment, "light_f.txt");
    }
    (kind == light_kind_flashing ? light_flash_v : light_dir_v)->bind();
    light_f->bind();

    // A ratio of 0 or less is passed as -1 and one above 1 as 1; 0.3 passes unchanged.
    const float n = night_ratio <= 0.0f ? -1.0f : night_ratio > 1.0f ? 1.0f : night_ratio;
    glExt.glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, n, xtim.anim_time, 0.0001f, 1.0f);
    const float decay = light_decay_exponent.value;
    const float m = light_minimum_size.value;
    // Held to at least 1, which also keeps the reciprocal finite: a minimum of 2 sends 2 and 0.5,
    // a minimum of 0 sends 1 and 1.
    const float mm = m > 1.0f ? m : 1.0f;
    // The same scale term as in util_point_lite_init, but without the division by
    // software_scale_factor.
    glExt.glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, decay,
                                       std::pow(light_intensity_scale.value, decay) / decay, mm,
                                       1.0f / mm);
    glExt.glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, g_light_info.x_step,
                                       g_light_info.y_step, 0.0f, 0.0f);
    const float c = ren.night_vision ? 0.0f : 1.0f;
    glExt.glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 1, c, 1.0f, c, master_alpha);
    // Lets the vertex program's point size output take effect in place of glPointSize.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
}

void REN_lights_clean_ogl_fast_light(int kind)
{
    if (kind == light_kind_ground) return;
    // Has to get the same answer as the set-up did; otherwise an open batch or bound programs
    // would be left behind.
    if (!REN_lights_can_accelerate()) {
        temp_lite.util_point_lite_close();
        return;
    }
    glDisable(GL_POINT_SPRITE_ARB);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    OGL_shader::unbind_shaders();
    OGL_nrml_colors();
}

void REN_lights_release_programs()
{
    // Unbinding first means no program is deleted while still in use. The null pointers below make
    // the next shader set-up load all three again.
    OGL_shader::unbind_shaders();
    delete light_flash_v;
    delete light_dir_v;
    delete light_f;
    light_flash_v = light_dir_v = light_f = nullptr;
}

// [SECTION] Drawing records

// One run of flashing or directional lights.
static void draw_run_points(int kind, int count, REN_lightinfo* first, float master_alpha,
                            float night_ratio, xcam_class* camera)
{
    REN_lights_setup_ogl_fast_light(kind, master_alpha, night_ratio, 0, camera);
    auto w = [first](int i) {
        return &REN_lightinfo_word(*first, i);
    }; // word i of the first record
    if (REN_lights_can_accelerate()) {
        // In bytes for GL, 64, whereas the software call below passes the same step as 16 floats.
        const int stride = (int)sizeof(REN_lightinfo);
        OGL_setclientstate(1, 1, 1, 3);
        // The pointers below are addresses in client memory; with a buffer bound GL would read
        // them as offsets into it.
        if (glExt.vbo_avail) OGL_bind_vbo(0);
        glVertexPointer(3, GL_FLOAT, stride, w(1));
        // Normal and colour are only carriers here: the normal holds red, green and blue, the
        // colour the four parameters, and texture unit 1 size and intensity.
        glNormalPointer(GL_FLOAT, stride, w(4));
        glColorPointer(4, GL_FLOAT, stride, w(12));
        glClientActiveTexture(GL_TEXTURE1);
        glTexCoordPointer(2, GL_FLOAT, stride, w(8));
        // Going back to unit 0 last also leaves it selected for later code.
        glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(2, GL_FLOAT, stride, w(10));
        glDrawArrays(GL_POINTS, 0, count);
        OGL_setclientstate(0, 0, 0, 0);
    } else {
        auto draw = kind == light_kind_flashing ? REN_lights_sw_draw_flashing_tex
                                                : REN_lights_sw_draw_directional_tex;
        draw(w(1), w(12), w(4), w(10), w(8), 16, count, master_alpha, night_ratio, camera);
    }
    // The clean-up of both kinds is the same.
    REN_lights_clean_ogl_fast_light(light_kind_flashing);
}

// One run of custom lights: each in the batch of its own texture.
static void draw_run_custom(int count, REN_lightinfo* first, int restart, xcam_class* camera)
{
    // Needed besides slot, whose starting 0 could equal the first light's texture and leave no
    // batch open.
    bool open = false;
    int slot = 0;
    for (int i = 0; i < count; ++i) {
        REN_lightinfo& l = first[i];
        const int tex = REN_lightinfo_int(l, 5);
        // Textures 7, 7, 9 give two batches, or three with restart.
        if (!open || tex != slot || restart) {
            if (open) temp_lite.util_point_lite_close();
            temp_lite.util_point_lite_init(1, tex, camera);
            open = true;
            slot = tex;
        }
        auto w = [&l](int i) { return REN_lightinfo_word(l, i); };
        // Fully transparent lights are skipped. Master alpha and night ratio are not applied to
        // custom lights.
        if (w(10) > 0.0f) {
            float rgba[4] = {w(7), w(8), w(9), w(10)};
            float rect[4] = {w(12), w(13), w(14), w(15)};
            temp_lite.util_point_lite_tex(&REN_lightinfo_word(l, 1), rgba, w(11), rect);
        }
    }
    if (open) temp_lite.util_point_lite_close();
}

void REN_lights_draw_lights(int count, REN_lightinfo* first, float master_alpha, float night_ratio,
                            int restart, int no_shaders, xcam_class* camera)
{
    const float allow = light_allow_shaders.value;
    // The tunable itself is switched off because each step of a run reads it through
    // REN_lights_can_accelerate. It is put back only after the last run has been cleaned up.
    if (no_shaders) light_allow_shaders.value = 0.0f;
    for (int start = 0; start < count;) {
        const int kind = first[start].kind;
        int end = start + 1;
        // Only neighbours are joined, so the record order is kept: kinds 1, 1, 2, 1 make three
        // runs.
        while (end < count && first[end].kind == kind)
            ++end;
        if (kind == light_kind_flashing || kind == light_kind_directional)
            draw_run_points(kind, end - start, first + start, master_alpha, night_ratio, camera);
        else if (kind == light_kind_custom)
            draw_run_custom(end - start, first + start, restart, camera);
        start = end;
    }
    light_allow_shaders.value = allow;
}

// [SECTION] Display-list draw functions

static void draw_list(xdl* list, bool flashing)
{
    const float *xyz, *normals, *rgba, *st1, *st2;
    int count = 0, stride = 0;
    xdl_get_data(list, &xyz, &normals, &rgba, &st1, &st2, nullptr, &count, nullptr, &stride);
    auto draw = flashing ? REN_lights_sw_draw_flashing_tex : REN_lights_sw_draw_directional_tex;
    // The list's colours go in as parameters and its normals as red, green and blue. The software
    // set-up must have run before this, as it opens the batch and fills the three globals.
    draw(xyz, rgba, normals, st1, st2, stride, count, s_master_alpha, s_night_ratio, s_fast_camera);
}

void REN_lights_draw_flashing(xdl* list)
{
    draw_list(list, true);
}

void REN_lights_draw_directional(xdl* list)
{
    draw_list(list, false);
}
