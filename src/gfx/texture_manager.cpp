#include "gfx/texture_manager.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "platform/install.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

std::unordered_map<std::string, int> tex_hash;
tex_load_vars async_vars;
unsigned char key_color[4] = {0, 0, 0, 0};
int maxtexdim = 0;
unsigned tex_upload_serial = 0;
int scratch_dx = 0, scratch_dy = 0;

// [SECTION] Manager, queries, use counts

// The start screen's progress line, where the shell has installed one.
static void show_init(const std::string& message, float* fraction)
{
    if (MACIBM_hooks.show_init) MACIBM_hooks.show_init(message, fraction);
}

tman_class tman;

tman_class::tman_class()
{
    // tex_hash is constructed empty before main; it may not be constructed yet
    // when this runs, so it is not touched here.
    reset_bind();
}

tman_class::~tman_class() = default;

static int tman_tex_units()
{
    return ren.tex_units;
}

float tman_class::scale_rat() const
{
    switch (mnw.tex_res) {
    case 5:
        return 1.0f;
    case 4:
        return 0.5f;
    case 3:
        return 0.25f;
    case 2:
        return 0.125f;
    case 1:
        return 0.0625f;
    case 0:
        return 0.03125f;
    }
    return 1.0f;
}

int tman_class::tot_vram() const
{
    int total = mnw.x_res * mnw.y_res * mnw.col_res / 8;
    for (const ref_dat_struct& r : refs)
        total += r.vram;
    return total;
}

void tman_class::set_chroma_key(const unsigned char* rgba)
{
    memcpy(key_color, rgba, 4);
}

void tman_class::start_use_tex(int slot)
{
    if (refs[slot].use_count == -1) refs[slot].use_count = 0;
    ++refs[slot].use_count;
}

void tman_class::stop_use_tex(int slot)
{
    --refs[slot].use_count;
}

void tman_class::purge_unused_texes()
{
    for (size_t s = 0; s < refs.size(); ++s)
        if (refs[s].use_count == 0) unload_texture((int)s);
}

void tman_class::unload_texture(int slot)
{
    // A slot never made holds nothing (a finish-up before start-up loaded any).
    if (slot < 0 || slot >= (int)refs.size()) return;
    ref_dat_struct& r = refs[slot];
    if (r.tex_name != 0 && r.tex_name != (unsigned)tex_slot_placeholder) {
        GLuint name = r.tex_name;
        glDeleteTextures(1, &name);
        // GL unbinds a deleted texture; the cache must not claim it is still
        // bound, or the next upload into this slot number would go to
        // texture 0.
        for (int u = 0; u < tman_units; ++u)
            if (bound_tex[u] == (int)name) bound_tex[u] = -1;
    }
    if (r.load_time == tex_load_now && r.vram != 0) --num_loaded;
    if (r.load_type != tex_type_free) --num_total;
    tex_hash.erase(r.path);
    r = ref_dat_struct();
}

void tman_class::grow_to(int slot)
{
    if (slot >= (int)refs.size()) refs.resize((size_t)slot + 1);
}

// [SECTION] Binding and texture environments

void tman_class::reset_bind()
{
    for (int u = 0; u < tman_units; ++u) {
        bound_tex[u] = -1;
        bound_env[u] = -1;
    }
}

void tman_class::set_blend_level(int unit, float level)
{
    if (unit >= tman_tex_units()) return;
    if (unit > 0) glActiveTexture(GL_TEXTURE0 + unit);
    GLfloat k[4] = {level, level, level, level};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, k);
    if (unit > 0) glActiveTexture(GL_TEXTURE0);
}

// One combiner setting: a function and up to three arguments (source,
// operand) for the colour and for the alpha, and the constant colour when the
// mode sets one.
struct tman_combine_t {
    GLenum rgb_fn;
    GLenum rgb_src[3], rgb_op[3];
    GLenum a_fn;
    GLenum a_src[3], a_op[3];
    bool sets_k;
    GLfloat k[4];
};

#define T GL_TEXTURE
#define P GL_PREVIOUS_ARB
#define C GL_PRIMARY_COLOR_ARB
#define K GL_CONSTANT_ARB
#define COL GL_SRC_COLOR
#define AL GL_SRC_ALPHA
#define INV_AL GL_ONE_MINUS_SRC_ALPHA
#define REP GL_REPLACE
#define MOD GL_MODULATE
#define SUB GL_SUBTRACT_ARB
#define LERP GL_INTERPOLATE_ARB
#define NO_K                                                                                       \
    false,                                                                                         \
    {                                                                                              \
        0, 0, 0, 0                                                                                 \
    }

// Modes 1..21. lerp(x, y, s) = x s + y (1 - s) is GL's interpolate of
// (x, y, s); t the texture, p the previous unit, c the vertex colour, k the
// constant colour.
static const tman_combine_t tman_modes[22] = {
    {},
    // 1: p + t, both parts (RGBA textures only; see tman_apply_env)
    {GL_ADD, {P, T, 0}, {COL, COL, 0}, GL_ADD, {P, T, 0}, {AL, AL, 0}, NO_K},
    // 2: t.rgb; t.a - c.a
    {REP, {T, 0, 0}, {COL, 0, 0}, SUB, {T, C, 0}, {AL, AL, 0}, NO_K},
    // 3: t.rgb; (1 - t.a) - c.a
    {REP, {T, 0, 0}, {COL, 0, 0}, SUB, {T, C, 0}, {INV_AL, AL, 0}, NO_K},
    // 4: lerp(p, t, p.a); t.a k.a
    {LERP, {P, T, P}, {COL, COL, AL}, MOD, {T, K, 0}, {AL, AL, 0}, true, {1, 1, 1, 0.9f}},
    // 5: lerp(p, t, p.a); (1 - t.a) k.a
    {LERP, {P, T, P}, {COL, COL, AL}, MOD, {T, K, 0}, {INV_AL, AL, 0}, true, {1, 1, 1, 0.9f}},
    // 6: p c; k.a
    {MOD, {P, C, 0}, {COL, COL, 0}, REP, {K, 0, 0}, {AL, 0, 0}, true, {1, 1, 1, 1}},
    // 7: p c; t.a
    {MOD, {P, C, 0}, {COL, COL, 0}, REP, {T, 0, 0}, {AL, 0, 0}, NO_K},
    // 8: p c; t.a - p.a
    {MOD, {P, C, 0}, {COL, COL, 0}, SUB, {T, P, 0}, {AL, AL, 0}, NO_K},
    // 9: p t; t.a
    {MOD, {P, T, 0}, {COL, COL, 0}, REP, {T, 0, 0}, {AL, 0, 0}, NO_K},
    // 10: p; t.a - p.a
    {REP, {P, 0, 0}, {COL, 0, 0}, SUB, {T, P, 0}, {AL, AL, 0}, NO_K},
    // 11: p; (1 - p.a) t.a
    {REP, {P, 0, 0}, {COL, 0, 0}, MOD, {P, T, 0}, {INV_AL, AL, 0}, NO_K},
    // 12: p (1 - p.a); k.a
    {MOD, {P, P, 0}, {COL, INV_AL, 0}, REP, {K, 0, 0}, {AL, 0, 0}, true, {1, 1, 1, 1}},
    // 13: p; p.a
    {REP, {P, 0, 0}, {COL, 0, 0}, REP, {P, 0, 0}, {AL, 0, 0}, NO_K},
    // 14: p; k.a
    {REP, {P, 0, 0}, {COL, 0, 0}, REP, {K, 0, 0}, {AL, 0, 0}, true, {1, 1, 1, 1}},
    // 15: p t; k.a
    {MOD, {P, T, 0}, {COL, COL, 0}, REP, {K, 0, 0}, {AL, 0, 0}, true, {1, 1, 1, 1}},
    // 16: t.a in every colour channel; k.a
    {REP, {T, 0, 0}, {AL, 0, 0}, REP, {K, 0, 0}, {AL, 0, 0}, true, {1, 1, 1, 1}},
    // 17: lerp(t, p, t.a); p.a
    {LERP, {T, P, T}, {COL, COL, AL}, REP, {P, 0, 0}, {AL, 0, 0}, NO_K},
    // 18: lerp(t, p, p.a); p.a
    {LERP, {T, P, P}, {COL, COL, AL}, REP, {P, 0, 0}, {AL, 0, 0}, NO_K},
    // 19: p t.a; p.a
    {MOD, {P, T, 0}, {COL, AL, 0}, REP, {P, 0, 0}, {AL, 0, 0}, NO_K},
    // 20: lerp(t, p, k.rgb); lerp(t.a, p.a, k.a)
    {LERP, {T, P, K}, {COL, COL, COL}, LERP, {T, P, K}, {AL, AL, AL}, NO_K},
    // 21: lerp(c, k, t.rgb); t.a
    {LERP, {C, K, T}, {COL, COL, COL}, REP, {T, 0, 0}, {AL, 0, 0}, true, {0, 0, 0, 0}},
};

#undef T
#undef P
#undef C
#undef K
#undef COL
#undef AL
#undef INV_AL
#undef REP
#undef MOD
#undef SUB
#undef LERP
#undef NO_K

static int tman_arg_count(GLenum fn)
{
    if (fn == GL_REPLACE) return 1;
    if (fn == GL_INTERPOLATE_ARB) return 3;
    return 2;
}

static void tman_env_i(GLenum name, GLenum value, bool as_float)
{
    if (as_float)
        glTexEnvf(GL_TEXTURE_ENV, name, (GLfloat)value);
    else
        glTexEnvi(GL_TEXTURE_ENV, name, (GLint)value);
}

// Applies an environment mode on the active unit; format is the bound slot's
// pixel format (mode 1 adds alpha only for RGBA textures).
static void tman_apply_env(int mode, int format)
{
    if (!glExt.combine_avail || mode < 1 || mode > 21) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
        return;
    }
    if (mode == 1 && format != GL_RGBA) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        return;
    }
    const tman_combine_t& m = tman_modes[mode];
    const bool f = mode == 21; // this mode passes its settings as floats
    static const GLenum rgb_src[3] = {GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB, GL_SOURCE2_RGB_ARB};
    static const GLenum rgb_op[3] = {GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_OPERAND2_RGB_ARB};
    static const GLenum a_src[3] = {GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB,
                                    GL_SOURCE2_ALPHA_ARB};
    static const GLenum a_op[3] = {GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB,
                                   GL_OPERAND2_ALPHA_ARB};
    if (m.sets_k) glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, m.k);
    tman_env_i(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB, f);
    tman_env_i(GL_COMBINE_RGB_ARB, m.rgb_fn, f);
    for (int i = 0; i < tman_arg_count(m.rgb_fn); ++i) {
        tman_env_i(rgb_src[i], m.rgb_src[i], f);
        tman_env_i(rgb_op[i], m.rgb_op[i], f);
    }
    tman_env_i(GL_COMBINE_ALPHA_ARB, m.a_fn, f);
    for (int i = 0; i < tman_arg_count(m.a_fn); ++i) {
        tman_env_i(a_src[i], m.a_src[i], f);
        tman_env_i(a_op[i], m.a_op[i], f);
    }
    // Soft borders sharpen the alpha ramps of modes 8 and 10.
    const float alpha_scale = stg.plot_soft && (mode == 8 || mode == 10) ? 4.0f : 1.0f;
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alpha_scale);
}

void tman_class::bind_ref(int slot, int unit, int mode)
{
    if (mode == 0) mode = GL_MODULATE;
    if (unit < 0 || unit >= tman_units || unit >= tman_tex_units()) return;
    unsigned name;
    int format = 0;
    if (slot == 0 && !refs.empty()) {
        name = refs[0].tex_name;
        format = refs[0].format;
    } else if (slot > 0 && slot < (int)refs.size() && refs[slot].load_time == tex_load_now) {
        name = refs[slot].tex_name;
        format = refs[slot].format;
    } else if (slot > 0 && slot < (int)refs.size() && refs[slot].load_time == tex_load_deferred) {
        name = tex_slot_placeholder;
    } else {
        // A slot that was never loaded (or lies beyond the records) shows the
        // placeholder.
        std::string path = slot > 0 && slot < (int)refs.size() ? refs[slot].path : "";
        MACIBM_alert(0, "missing non-scenery texture - how?", "", "", path, ALERT_warning);
        name = tex_slot_placeholder;
    }
    if (bound_tex[unit] == (int)name && bound_env[unit] == mode) return;
    if (unit > 0) glActiveTexture(GL_TEXTURE0 + unit);
    bool rebound = false;
    if (bound_tex[unit] != (int)name) {
        glBindTexture(GL_TEXTURE_2D, name);
        bound_tex[unit] = (int)name;
        rebound = mode == 1; // mode 1 depends on the bound texture's format
    }
    if (bound_env[unit] != mode || rebound) {
        bound_env[unit] = mode;
        tman_apply_env(mode, format);
    }
    if (unit > 0) glActiveTexture(GL_TEXTURE0);
}

// [SECTION] Background loading

int tman_class::load_scenery_async_register(tman_force_finish_obj* f)
{
    for (int s = bkgnd_cursor; s < (int)refs.size(); ++s) {
        if (refs[s].load_time != tex_load_deferred) continue;
        bkgnd_cursor = s;
        finisher = f;
        async_vars = tex_load_vars();
        async_vars.fail = (tex_fail_mode)refs[s].fail;
        async_vars.load_type = tex_type_texture;
        async_vars.slot = s;
        async_vars.flags = refs[s].flags;
        async_vars.progress = 0;
        async_vars.path = refs[s].path;
        async_load = &async_vars;
        return 1;
    }
    bkgnd_cursor = (int)refs.size();
    return 0;
}

int tman_class::load_scenery_async_work()
{
    async_result = load_texture_io(async_load);
    return async_result;
}

void tman_class::load_scenery_async_finalize()
{
    if (!finisher) return;
    load_texture_ogl(async_load, async_result);
    async_load = nullptr;
    finisher = nullptr;
}

int tman_class::num_remaining_async_texes() const
{
    int n = 0;
    for (int s = bkgnd_cursor; s < (int)refs.size(); ++s)
        n += refs[s].load_time == tex_load_deferred;
    return n;
}

void tman_class::load_all_scenery_texes()
{
    int total = num_remaining_async_texes();
    int index = 0;
    for (int s = bkgnd_cursor; s < (int)refs.size(); ++s) {
        if (refs[s].load_time != tex_load_deferred) continue;
        std::string path = refs[s].path;
        load_texture_int((tex_fail_mode)refs[s].fail, tex_type_texture, s, refs[s].flags, path, 0);
        if (index % 10 == 0 || total < 20) {
            float progress = (float)index / (float)total;
            show_init("Loading scenery texture " + path.substr(path.rfind('/') + 1) + ".",
                      &progress);
        }
        ++index;
    }
    bkgnd_cursor = (int)refs.size();
}

// [SECTION] Loading

void tex_range_alert(const char* message, const std::string& path, double value)
{
    char num[64];
    snprintf(num, sizeof(num), "%1.0f", value);
    MACIBM_alert(0, message, path, "value:", num, ALERT_fatal);
}

bool check_dxy(int n, const std::string& path)
{
    if (n >= 1 && n <= IMG_MAX_DIM) return true;
    const char* message = "Trying to create a texture either less than 1 or greater than 1024!";
    // A picture from outside the program fails its load instead.
    if (IMG_refuse_softly(message, path, "value:", std::to_string(n))) return false;
    tex_range_alert(message, path, n);
    return false;
}

static int tman_pow2_at_least(int n)
{
    for (int p = 1; p <= IMG_MAX_DIM; p *= 2)
        if (p >= n) return p;
    return n; // above 1024: the checks refuse it
}

float get_scale(const std::string& path, int, int load_type, int flags, int width, int height,
                int* image_w, int* image_h, int* tex_w, int* tex_h, int* off_x, int* off_y,
                int reader)
{
    if (load_type < tex_type_bitmap_over || load_type > tex_type_texture) {
        tex_range_alert("Trying to create an invalid texture load_type!", path, load_type);
        return 0.0f;
    }
    *off_x = *off_y = 0;
    float factor = 1.0f;
    if (load_type == tex_type_texture) {
        factor = tman.scale_rat();
        if (flags & tex_flag_double) factor = std::min(1.0f, factor * 2.0f);
        if (flags & tex_flag_halve) factor = std::min(1.0f, factor * 0.5f);
        if ((flags & tex_flag_no_scale) || reader == 1) factor = 1.0f;
        // No side may drop below one pixel.
        if (width >= 1) factor = std::max(factor, 1.0f / width);
        if (height >= 1) factor = std::max(factor, 1.0f / height);
        // The PNG reader reduces by box filtering, which takes power-of-two
        // factors only: a small picture at a low setting gets the largest
        // power-of-two reduction that still leaves each side a pixel.
        if (reader == 2 && factor < 1.0f) {
            float reduce = 1.0f;
            while (reduce * 2.0f <= 1.0f / factor)
                reduce *= 2.0f;
            factor = 1.0f / reduce;
        }
        while (maxtexdim > 0 && (width * factor > maxtexdim || height * factor > maxtexdim))
            factor *= 0.5f;
    }
    // The file's own sizes first: a width near 2^31 would not even survive
    // the scaling below as an int.
    if (!check_dxy(width, path) || !check_dxy(height, path)) return 0.0f;
    *image_w = (int)((float)width * factor);
    *image_h = (int)((float)height * factor);
    // Rounding may leave a side of 0.99 pixels: the factor was chosen to keep one.
    if (width >= 1 && *image_w < 1) *image_w = 1;
    if (height >= 1 && *image_h < 1) *image_h = 1;
    *tex_w = tman_pow2_at_least(*image_w);
    *tex_h = tman_pow2_at_least(*image_h);
    if (!check_dxy(*image_w, path) || !check_dxy(*image_h, path) || !check_dxy(*tex_w, path) ||
        !check_dxy(*tex_h, path))
        return 0.0f;
    return factor;
}

int tman_class::load_texture(tex_fail_mode fail, int manual_ref, int flags, tex_load_time time,
                             const std::string& path)
{
    if (path.empty()) return 0;
    if (time != tex_load_now && time != tex_load_deferred && time != tex_load_world) {
        tex_range_alert("Trying to create an invalid texture load_time!", path, time);
        return 0;
    }
    if (manual_ref < 0 || manual_ref > tex_slot_last_fixed) {
        tex_range_alert("Trying to bind too low or high a manual_ref!", path, manual_ref);
        return 0;
    }
    int slot = manual_ref;
    if (manual_ref == 0) {
        auto found = tex_hash.find(path);
        if (found != tex_hash.end()) {
            int s = found->second;
            // In a user's load a picture that failed before is read again:
            // the user may have mended it, and if not, is told again.
            const bool retry = IMG_in_user_load() && refs[s].tex_name != (unsigned)s;
            if (refs[s].load_time == tex_load_now && !retry) return s;
            return load_texture_int(fail, tex_type_texture, s, flags, path, 0);
        }
        slot = free_auto_slot();
    }
    grow_to(slot);
    tex_hash.erase(refs[slot].path);
    tex_hash.emplace(path, slot); // an existing mapping stays
    ref_dat_struct& r = refs[slot];
    if (r.load_type == tex_type_free) {
        r = ref_dat_struct();
        r.path = path;
        r.load_type = tex_type_texture;
        r.load_time = tex_load_now;
        r.flags = flags;
        r.fail = fail;
        r.format = GL_RGBA;
        ++num_total;
    }
    if (load_texture_int(fail, tex_type_texture, slot, flags, path, 1)) return slot;
    return manual_ref == 0 ? slot : 0;
}

int tman_class::free_auto_slot() const
{
    // The highest free slot from the first automatic one up, else a new one.
    int slot = std::max((int)refs.size(), tex_slot_first_auto);
    for (int s = tex_slot_first_auto; s < (int)refs.size(); ++s)
        if (refs[s].load_type == tex_type_free) slot = s;
    return slot;
}

int tman_class::own_slot(const std::string& name, int* made)
{
    const std::string key = std::string(1, '\0') + name;
    auto found = tex_hash.find(key);
    if (made) *made = found == tex_hash.end();
    if (found != tex_hash.end()) return found->second;
    const int slot = free_auto_slot();
    grow_to(slot);
    ref_dat_struct& r = refs[slot];
    r = ref_dat_struct();
    r.path = key;
    r.load_type = tex_type_texture;
    r.load_time = tex_load_now;
    r.tex_name = (unsigned)slot;
    r.format = GL_RGBA;
    r.fail = tex_fail_quiet;
    ++num_total;
    tex_hash.emplace(key, slot);
    return slot;
}

int tman_class::load_user_texture(tex_fail_mode fail, int flags, tex_load_time time,
                                  const std::string& path, int* undecodable, int manual_ref)
{
    const int flags_before[3] = {scene_fail, plane_fail, instl_fail};
    IMG_user_load_begin();
    const int slot = load_texture(fail, manual_ref, flags, time, path);
    const int failed = IMG_user_load_end();
    // The picture's reader has warned, naming it: the notice of missing
    // textures after the frame would only say it again.
    if (failed) {
        scene_fail = flags_before[0];
        plane_fail = flags_before[1];
        instl_fail = flags_before[2];
    }
    if (undecodable) *undecodable = failed;
    return slot;
}

int tman_class::load_bitmap(tex_fail_mode fail, int overlay, int flags, const std::string& path)
{
    int type = overlay ? tex_type_bitmap_over : tex_type_bitmap;
    return load_texture_int(fail, type, 0, flags, path, 1) ? 1 : 0;
}

int tman_class::load_instrument(tex_fail_mode fail, int slot, int flags, const std::string& path,
                                int separate)
{
    int type = separate ? tex_type_instrument : tex_type_instrument_over;
    return load_texture_int(fail, type, slot, flags, path, 1) ? 1 : 0;
}

void tman_class::force_load_tex(int slot)
{
    if (refs[slot].load_time == tex_load_now) return;
    std::string path = refs[slot].path;
    load_texture_int((tex_fail_mode)refs[slot].fail, tex_type_texture, slot, refs[slot].flags, path,
                     1);
}

int tman_class::load_texture_int(tex_fail_mode fail, int load_type, int slot, int flags,
                                 const std::string& path, int progress)
{
    if (finisher && path.compare(0, 13, "scratch_array") != 0) finisher->force_finish();
    if (load_type < tex_type_bitmap_over || load_type > tex_type_texture) {
        tex_range_alert("Trying to create an invalid texture load_type!", path, load_type);
        return 0;
    }
    if (flags < 0 || flags > 2047) {
        tex_range_alert("Trying to bind an invalid filter type!", path, flags);
        return 0;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxtexdim);
    tex_load_vars v;
    v.fail = fail;
    v.load_type = load_type;
    v.slot = slot;
    v.flags = flags;
    v.path = path;
    v.progress = progress;
    int result = load_texture_io(&v);
    return load_texture_ogl(&v, result);
}

int tman_class::load_texture_io(tex_load_vars* v)
{
    // Pixel format, bytes per pixel and alpha from file by colour code; code 0
    // is refused and then read as code 1.
    static const struct {
        int format;
        unsigned char bytes;
        int alpha;
    } colors[8] = {{GL_RGB, 3, 0},
                   {GL_RGB, 3, 0},
                   {GL_RGBA, 4, 0},
                   {GL_ALPHA, 1, 0},
                   {GL_RGB, 3, 1},
                   {GL_RGBA, 4, 1},
                   {GL_DEPTH_COMPONENT, 1, 0},
                   {GL_RGB, 3, 0}};
    const int code = v->flags & tex_flag_color;
    if (code == 0)
        MACIBM_alert(0, "BAD color enum for tman - see tman for valid colors!  We cannot pass 0.",
                     "", "", "", ALERT_fatal);
    v->format = colors[code].format;
    v->bytes = colors[code].bytes;
    v->alpha = colors[code].alpha;
    // Pictures that scenery, definitions and documents name never end the
    // program: one that can't be used fails like a missing one.
    const bool outside = v->fail == tex_fail_scenery || v->fail == tex_fail_aircraft;
    if (outside) IMG_outside_load_begin();
    int result = 0;
    if (!v->path.empty() && load_buf_into_scratch(v->path, v->slot, v->load_type, v->flags,
                                                  &v->image_w, &v->image_h, &v->tex_w, &v->tex_h)) {
        result = 1;
        v->pixels = scratch_array;
    } else if (!v->path.empty() &&
               load_png_into_scratch(v->path, v->slot, v->load_type, v->flags, v->bytes, v->alpha,
                                     &v->image_w, &v->image_h, &v->tex_w, &v->tex_h)) {
        result = 2;
        v->pixels = scratch_array_temp;
    } else if (!v->path.empty() &&
               load_bmp_into_scratch(v->path, v->slot, v->load_type, v->flags, v->bytes,
                                     &v->image_w, &v->image_h, &v->tex_w, &v->tex_h)) {
        result = 3;
        v->pixels = scratch_array_temp;
    }
    if (outside) v->why = IMG_outside_load_end();
    if (v->flags & tex_flag_main) v->pixels = scratch_array;
    return result;
}

// Spreads the colour of visible pixels into the fully transparent pixels
// around them (the mean over the 5 x 5 block), so that filtering shows no
// dark fringe at the edges of cut-outs. Alpha stays 0. Only pixels with alpha
// feed the means, and those are never changed, so this works in place.
static void tman_alpha_bleed(unsigned char* px, int w, int h)
{
    // Per column, sums of red, green, blue and the count of visible pixels
    // over rows y - 2 .. y + 2, kept up to date row by row.
    std::vector<unsigned> col((size_t)w * 4, 0);
    auto add_row = [&](int y, int sign) {
        const unsigned char* p = px + (size_t)y * w * 4;
        for (int x = 0; x < w; ++x, p += 4) {
            if (!p[3]) continue;
            unsigned* c = &col[(size_t)x * 4];
            c[0] += sign * p[0];
            c[1] += sign * p[1];
            c[2] += sign * p[2];
            c[3] += sign;
        }
    };
    for (int y = 0; y < 2 && y < h; ++y)
        add_row(y, 1);
    for (int y = 0; y < h; ++y) {
        if (y + 2 < h) add_row(y + 2, 1);
        if (y - 3 >= 0) add_row(y - 3, -1);
        unsigned sum[4] = {0, 0, 0, 0};
        for (int x = 0; x < 2 && x < w; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += col[(size_t)x * 4 + c];
        unsigned char* p = px + (size_t)y * w * 4;
        for (int x = 0; x < w; ++x, p += 4) {
            if (x + 2 < w)
                for (int c = 0; c < 4; ++c)
                    sum[c] += col[(size_t)(x + 2) * 4 + c];
            if (x - 3 >= 0)
                for (int c = 0; c < 4; ++c)
                    sum[c] -= col[(size_t)(x - 3) * 4 + c];
            if (p[3] || !sum[3]) continue;
            p[0] = (unsigned char)(sum[0] / sum[3]);
            p[1] = (unsigned char)(sum[1] / sum[3]);
            p[2] = (unsigned char)(sum[2] / sum[3]);
        }
    }
}

static bool tman_is_pow2(int n)
{
    return n >= 1 && (n & (n - 1)) == 0;
}

int tman_class::load_texture_ogl(tex_load_vars* v, int result)
{
    if (result == 0) {
        if (v->load_type == tex_type_texture) {
            // The slot shows the placeholder. Its records are those of the
            // placeholder once that is loaded; before, only its name.
            grow_to(v->slot);
            ref_dat_struct& r = refs[v->slot];
            ref_dat_struct ph;
            if (tex_slot_placeholder < (int)refs.size()) ph = refs[tex_slot_placeholder];
            r.load_type = tex_type_texture;
            r.tex_name = tex_slot_placeholder;
            r.image_w = ph.image_w;
            r.image_h = ph.image_h;
            r.tex_w = ph.tex_w;
            r.tex_h = ph.tex_h;
            r.format = ph.load_type == tex_type_free ? GL_RGBA : ph.format;
            r.vram = 0;
            r.load_time = tex_load_now;
        }
        switch (v->fail) {
        case tex_fail_quiet:
            return 0;
        case tex_fail_scenery:
            if (scene_fail == 0) scene_fail = 1;
            break;
        case tex_fail_aircraft:
            if (plane_fail == 0) plane_fail = 1;
            break;
        case tex_fail_instrument:
            if (instl_fail == 0) instl_fail = 1;
            break;
        case tex_fail_fatal:
            MACIBM_alert(0, "Trying to load a texture that you do not have!",
                         "This smacks of a mis-installed copy of Aviorne!",
                         "Get a new download from the Veldmark download page. The missing file is:",
                         v->path, ALERT_fatal);
            break;
        }
        xer << "WARNING: we are missing the texture: " << v->path << ".";
        if (!v->why.empty()) xer << " It can't be used: " << v->why;
        xer << "\n";
        return 0;
    }

    if (v->slot == 0) {
        grow_to(0);
        refs[0].image_w = (float)v->image_w;
        refs[0].image_h = (float)v->image_h;
    }
    if (v->load_type != tex_type_texture) return 1;
    if (v->slot == 0) {
        MACIBM_alert(0, "Trying to bind a null ref!", "ref=     0, tex=     0", "", "",
                     ALERT_fatal);
        MACIBM_alert(0, "Trying to bind a null tex!", "ref=     0, tex=     0", "", "",
                     ALERT_fatal);
        return 0;
    }
    if (v->alpha) v->format = v->bytes == 4 ? GL_RGBA : GL_RGB;
    GLint internal = v->format == GL_DEPTH_COMPONENT ? GL_DEPTH_COMPONENT32 : v->format;
    if (mnw.col_res == 16) {
        if (internal == GL_RGB) internal = GL_RGB16;
        if (v->slot == 392 && internal == GL_RGBA) internal = GL_RGBA16;
    }
    const bool mipmap = (v->flags & tex_flag_mipmap) != 0;
    grow_to(v->slot);
    ref_dat_struct& r = refs[v->slot];
    const bool in_place = r.load_time == tex_load_now && r.load_type == tex_type_texture &&
                          r.format == v->format && r.tex_w == (float)v->tex_w &&
                          r.tex_h == (float)v->tex_h && r.tex_name == (unsigned)v->slot &&
                          (!mipmap || glExt.automini_avail);
    if (r.vram == 0) ++num_loaded;
    r.path = v->path;
    r.load_type = v->load_type;
    r.load_time = tex_load_now;
    r.tex_name = (unsigned)v->slot;
    r.image_w = (float)v->image_w;
    r.image_h = (float)v->image_h;
    r.tex_w = (float)v->tex_w;
    r.tex_h = (float)v->tex_h;
    r.format = v->format;
    r.flags = v->flags;
    r.vram = (int)((double)v->tex_w * v->tex_h * v->bytes * (mipmap ? 1.4 : 1.0));

    const int s = v->slot;
    if (v->progress && result != 1 && s != 375 && s != 379 && s != 401 &&
        s != tex_slot_placeholder && s % 2 == 0) {
        show_init("Loading bitmap " + v->path + ".", nullptr);
    }
    if (v->bytes == 4 && result != 1) tman_alpha_bleed(v->pixels, v->tex_w, v->tex_h);
    if (!tman_is_pow2(v->tex_w) || !tman_is_pow2(v->tex_h)) {
        MACIBM_alert(0, "load_tex: Trying to read a texture that is not a power of 2!", v->path, "",
                     "", ALERT_fatal);
        return 0;
    }
    if (!check_dxy(v->tex_w, v->path) || !check_dxy(v->tex_h, v->path)) return 0;

    // Bind on unit 0 with texturing on, then put the state cache back.
    int units = num_units;
    num_units = 1;
    if (units == 0) glEnable(GL_TEXTURE_2D);
    bind_ref(s, 0, 0);
    num_units = units;
    if (units == 0) glDisable(GL_TEXTURE_2D);

    // Rows are packed: a 1- or 2-pixel row of 1 or 3 bytes is not 4-aligned.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ++tex_upload_serial;
    if (in_place) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, v->tex_w, v->tex_h, v->format, GL_UNSIGNED_BYTE,
                        v->pixels);
    } else if (mipmap && glExt.automini_avail) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, v->tex_w, v->tex_h, 0, v->format, GL_UNSIGNED_BYTE,
                     v->pixels);
    } else if (mipmap) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, internal, v->tex_w, v->tex_h, v->format, GL_UNSIGNED_BYTE,
                          v->pixels);
    } else {
        if (glExt.automini_avail) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, v->tex_w, v->tex_h, 0, v->format, GL_UNSIGNED_BYTE,
                     v->pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    GLint wrap = GL_REPEAT;
    if (v->flags & tex_flag_clamp) wrap = glExt.tex_clamp_avail ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (glExt.aniso_avail) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    const bool nearest =
        s == 375 || s == 394 || s == 399 || s == 400 || s == 401 || s == 405 || s == 406;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest  ? GL_NEAREST
                    : mipmap ? GL_LINEAR_MIPMAP_LINEAR
                             : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    return s;
}
