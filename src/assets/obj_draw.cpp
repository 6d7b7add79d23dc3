// Drawing 3-D objects by executing a level's command list, the choice of
// level, and the geometry of placed objects.

#include "assets/obj_draw.h"

#include "foundation/globals.h"
#include "foundation/stats.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/matrix.h"
#include "gfx/texture_manager.h"
#include "lights/light_draw.h"
#include "ui/interface_space.h"
#include "ui/palette.h"

// Texture-environment modes of tman_class::bind_ref.
static const int env_modulate = 0;
static const int env_lit_add = 1;
static const int env_cockpit = 15;

// Codes of OGL_setstate.
static const int st_fog_on = 0;
static const int st_lit = 2, st_unlit = 3;
static const int st_alpha_test = 6, st_alpha_blend_test = 7;
static const int st_depth_test = 8, st_no_depth_test = 9;
static const int st_depth_write = 10, st_no_depth_write = 11;

// Deepest begin/end nesting a command list may hold (the readers refuse
// deeper files).
static const int obj_visible_stack = 100;

// [SECTION] Level of detail

obj_lod_struct* obj_select_LOD(obj_mod_struct* m, float d2)
{
    // The result points into the model's own list of levels, so it holds good only as long as that
    // list isn't changed. An empty list falls through to the loop and gives null.
    if (!m) return nullptr;
    if (m->lods.size() == 1) return d2 < m->lods[0].far_sqr ? &m->lods[0] : nullptr;
    obj_lod_struct* found = nullptr;
    // The loop runs on after a match, so the last fitting level wins. With levels of 0 to 100 and
    // 100 to 400, a squared distance of exactly 100 picks the second.
    for (obj_lod_struct& l : m->lods)
        if (l.near_sqr <= d2 && d2 <= l.far_sqr) found = &l;
    return found;
}

// [SECTION] Placement

void plot_obj_do_matrices(float x, float y, float z, float heading, float pitch, float roll,
                          int curved)
{
    // OpenGL multiplies each call on the right, so a vertex meets these steps from last to first:
    // roll, pitch, heading, curvature, then the move. Reordering them would swing the object about
    // the wrong point.
    glTranslatef(x, y, z);
    if (curved) {
        // The tilt grows with the object's distance from the origin along each axis, and is
        // applied before heading so that it turns about the world's axes, not the object's.
        glRotatef(z * ren.curvature_z, 1, 0, 0);
        glRotatef(x * ren.curvature_x, 0, 0, -1);
    }
    // The axis points down, so a positive heading turns clockwise seen from above: at 90 degrees
    // the object's −z side faces +x.
    glRotatef(heading, 0, -1, 0);
    if (pitch != 0.0f) glRotatef(pitch, 1, 0, 0);
    if (roll != 0.0f) glRotatef(roll, 0, 0, -1);
}

void obj_placement_matrix(float x, float y, float z, float heading, float pitch, float roll,
                          int curved, float* out)
{
    // The steps must match plot_obj_do_matrices one for one, conditions included, or hard
    // triangles and detached lights would part from the object as drawn. Working in double keeps
    // rounding to the single conversion at the end.
    double m[16];
    setIdentityMatrix(m);
    applyTranslation(m, x, y, z);
    if (curved) {
        applyRotation(m, z * ren.curvature_z, 1, 0, 0);
        applyRotation(m, x * ren.curvature_x, 0, 0, -1);
    }
    applyRotation(m, heading, 0, -1, 0);
    if (pitch != 0.0f) applyRotation(m, pitch, 1, 0, 0);
    if (roll != 0.0f) applyRotation(m, roll, 0, 0, -1);
    for (int i = 0; i < 16; ++i)
        out[i] = (float)m[i];
}

// out = m × (p, w), x, y and z only.
static void transform(const float* m, const float* p, float w, float* out)
{
    // Elements 12 to 14 hold the translation, so w = 1 moves a point and w = 0 turns a direction
    // without moving it. Each row is written while p is still being read, so out must not overlap
    // p.
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * w;
}

// [SECTION] Animation

float obj_anim_interp(float k1, float k2, float a1, float a2, float value)
{
    // Equal keys would divide by zero below. Otherwise values outside the keys extrapolate: keys 0
    // and 10 with angles 0 and 90 give 45 at value 5 and 108 at value 12.
    if (k1 == k2) return (a1 + a2) * 0.5f;
    return a1 + (a2 - a1) / (k2 - k1) * (value - k1);
}

float obj_anim_motion_value(const obj_animation_struct& a)
{
    // Falling back to the first key makes obj_anim_interp return its first value, or the mean when
    // both keys are equal.
    return a.dataref.IsNull() ? a.v1 : (float)a.dataref.GetValue();
}

float obj_anim_visibility_value(const obj_animation_struct& a)
{
    return a.dataref.IsNull() ? 0.0f : (float)a.dataref.GetValue();
}

static bool anim_in_range(const obj_animation_struct& a)
{
    const float v = obj_anim_visibility_value(a);
    // Both ends count, so without a data reference a range of 0 to 1 matches and a range of 1 to 2
    // doesn't. A range whose first value exceeds its second matches nothing.
    return a.v1 <= v && v <= a.v2;
}

// [SECTION] Drawing

namespace
{

// What one execution of a command list tracks.
struct obj_draw_state {
    // These have no defaults: plot_obj_common fills them before the first command, because apply
    // sends them all together even when a command changes just one.
    int units, lighting, alpha, depth_test, depth_write;
    float color[3] = {1, 1, 1};
    bool visible = true;
    bool saved[obj_visible_stack];
    int depth = 0;
    xcam_class cam;
    bool cam_made = false;
    xcam_class* caller;

    void apply() const { OGL_setstate(st_fog_on, units, lighting, alpha, depth_test, depth_write); }
    // The copy of the caller's camera that the light drawing asks for the
    // eye position in the object's own frame.
    void make_camera()
    {
        // The copy is made once per execution, on first need. Later matrix changes therefore set
        // fetch_modelview again themselves rather than rely on this method.
        if (cam_made) return;
        cam = *caller;
        cam.fetch_modelview = 1;
        cam_made = true;
    }
};

} // namespace

// Fixed slots that nothing loads: cockpit texturing shows the blank texture
// (or none while the blank texture isn't loaded) rather than asking the
// texture manager for slots that would warn on every bind.
static int cockpit_slot()
{
    const int s = tex_slot_placeholder;
    // The size test comes first so that the slot is never looked up beyond the end of refs.
    return s < (int)tman.refs.size() && tman.refs[s].load_time == tex_load_now ? s : 0;
}

static void bind_object_textures(const obj_mod_struct* m, int units)
{
    if (units >= 1) tman.bind_ref(m->tex_day, 0, env_modulate);
    if (units >= 2) tman.bind_ref(m->tex_lit, 1, env_lit_add);
}

static void run_command(obj_mod_struct* m, const vec_act_struct& c, int tex_units,
                        float night_ratio, obj_draw_state& s)
{
    switch (c.op) {
    case obj_op_shade_flat:
        glShadeModel(GL_FLAT);
        break;
    case obj_op_shade_smooth:
        glShadeModel(GL_SMOOTH);
        break;
    case obj_op_diffuse:
        for (int i = 0; i < 3; ++i)
            s.color[i] = c.p[i].f;
        glColor3fv(s.color);
        break;
    case obj_op_emission: {
        const GLfloat e[4] = {c.p[0].f, c.p[1].f, c.p[2].f, c.p[3].f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, e);
        break;
    }
    case obj_op_shiny:
        // The strength scales with half the sum of the three light components: a parameter of 0.4
        // under light of 1, 1, 1 gives 0.6.
        OGL_setspec(c.p[0].f * 0.5f * (colr.lite_rgb[0] + colr.lite_rgb[1] + colr.lite_rgb[2]));
        break;
    case obj_op_no_depth:
        s.depth_test = st_no_depth_test;
        s.depth_write = st_no_depth_write;
        s.apply();
        break;
    case obj_op_depth:
        s.depth_test = st_depth_test;
        s.depth_write = st_depth_write;
        s.apply();
        break;
    case obj_op_no_cull:
        glDisable(GL_CULL_FACE);
        break;
    case obj_op_cull:
        glEnable(GL_CULL_FACE);
        break;
    case obj_op_no_blend:
        // The parameter is the cut-off: fragments with alpha at or below it are dropped. The blend
        // command puts the cut-off back to 0, which drops just the fully transparent ones.
        glAlphaFunc(GL_GREATER, c.p[0].f);
        s.alpha = st_alpha_test;
        s.apply();
        break;
    case obj_op_blend:
        glAlphaFunc(GL_GREATER, 0.0f);
        s.alpha = st_alpha_blend_test;
        s.apply();
        break;
    case obj_op_poly_os:
        OGL_poly_offset(obj_poly_os_level(c.p[0].f));
        // A positive offset level also stops depth writes, so surfaces laid over others leave the
        // depth buffer alone; a level of 0 turns the writes on again.
        s.depth_write = c.p[0].f > 0.0f ? st_no_depth_write : st_depth_write;
        s.apply();
        break;
    case obj_op_tex_normal:
        // Returns to the unit count the execution started with and binds the object's textures
        // again, since the cockpit and movie commands change both.
        s.units = tex_units;
        s.lighting = st_lit;
        s.apply();
        bind_object_textures(m, tex_units);
        break;
    case obj_op_tex_cockpit:
        s.units = 2;
        s.lighting = st_unlit;
        s.apply();
        tman.bind_ref(cockpit_slot(), 0, env_cockpit);
        tman.bind_ref(cockpit_slot(), 1, env_modulate);
        break;
    case obj_op_tex_movie:
        s.units = 1;
        s.lighting = st_lit;
        s.apply();
        tman.bind_ref(m->tex_day, 0, env_modulate);
        break;
    case obj_op_tex_none:
        // Sets the current normal to straight up, which OpenGL uses for lit vertices that bring no
        // normal of their own.
        glNormal3f(0, 1, 0);
        s.units = 0;
        s.lighting = st_lit;
        s.apply();
        break;
    case obj_op_setup_tris:
        m->pool.setup_vbo_tris();
        // Sends the last diffuse colour again, so triangles don't depend on whatever current
        // colour earlier drawing left behind. It is white until a diffuse command has run.
        glColor3fv(s.color);
        break;
    case obj_op_tris_anim:
        // Only the animated variants heed visibility; the plain commands they fall through to draw
        // regardless.
        if (!s.visible) break;
        // fall through
    case obj_op_tris:
        num_total_obj_batch.value += 1;
        num_total_obj_tri.value += (float)(c.p[1].i / 3);
        // The first parameter is the starting index and the second the number of indices, so 36
        // means 12 triangles. The indices lie in client memory: with an element array buffer
        // bound, OpenGL would take this pointer for an offset.
        glDrawElements(GL_TRIANGLES, c.p[1].i, GL_UNSIGNED_INT, m->indices.data() + c.p[0].i);
        break;
    case obj_op_setup_lines:
        m->pool.setup_vbo_lines();
        break;
    case obj_op_lines_anim:
        if (!s.visible) break;
        // fall through
    case obj_op_lines:
        num_total_obj_batch.value += 1;
        num_total_obj_line.value += (float)(c.p[1].i / 2);
        glDrawElements(GL_LINES, c.p[1].i, GL_UNSIGNED_INT, m->indices.data() + c.p[0].i);
        break;
    case obj_op_lights:
        s.make_camera();
        if (s.visible)
            REN_lights_draw_lights(c.p[1].i, m->lights.data() + c.p[0].i, 1.0f, night_ratio, 0, 0,
                                   &s.cam);
        break;
    case obj_op_anim_trans: {
        const obj_animation_struct& a = m->anims[c.p[0].i];
        const float v = obj_anim_motion_value(a);
        // The move multiplies onto the current matrix, so it carries what follows until the
        // enclosing animation ends.
        glTranslatef(obj_anim_interp(a.v1, a.v2, a.xyz1[0], a.xyz2[0], v),
                     obj_anim_interp(a.v1, a.v2, a.xyz1[1], a.xyz2[1], v),
                     obj_anim_interp(a.v1, a.v2, a.xyz1[2], a.xyz2[2], v));
        // If the copy doesn't exist yet this has no effect, as make_camera overwrites the whole
        // copy and sets the flag itself.
        s.cam.fetch_modelview = 1;
        break;
    }
    case obj_op_anim_rotate: {
        const obj_animation_struct& a = m->anims[c.p[0].i];
        s.make_camera();
        s.cam.fetch_modelview = 1;
        // For a rotation the first triple is the axis, and the angle runs from r1 to r2 over the
        // keys.
        glRotatef(obj_anim_interp(a.v1, a.v2, a.r1, a.r2, obj_anim_motion_value(a)), a.xyz1[0],
                  a.xyz1[1], a.xyz1[2]);
        break;
    }
    case obj_op_anim_hide:
        // Outside the range the flag stays as it was, so of several hide and show commands the
        // last one that matches decides.
        if (anim_in_range(m->anims[c.p[0].i])) s.visible = false;
        break;
    case obj_op_anim_show:
        if (anim_in_range(m->anims[c.p[0].i])) s.visible = true;
        break;
    case obj_op_anim_begin:
        glPushMatrix();
        // Depth goes on counting past the array so that ends still pair with begins; flags that
        // deep are just not stored.
        if (s.depth < obj_visible_stack) s.saved[s.depth] = s.visible;
        ++s.depth;
        break;
    case obj_op_anim_end:
        glPopMatrix();
        if (s.depth > 0) --s.depth;
        // Read after the decrement, because begin stored the flag before counting up: the first
        // begin writes slot 0 and its matching end reads slot 0. Hiding inside a block thus ends
        // with the block.
        if (s.depth < obj_visible_stack) s.visible = s.saved[s.depth];
        s.make_camera();
        s.cam.fetch_modelview = 1;
        break;
    default: // smoke puffs are not drawn
        break;
    }
}

void plot_obj_common(obj_mod_struct* m, obj_lod_struct* lod, float x, float y, float z,
                     float heading, float pitch, float roll, float night_ratio, int tex_units,
                     int curved, int draw_detached, xcam_class* camera)
{
    if (!m || !lod) return;
    obj_draw_state s;
    // The camera is dereferenced once a light, rotation or animation-end command or a detached
    // light comes up, so it must not be null for models that have any of these.
    s.caller = camera;
    glPushMatrix();
    plot_obj_do_matrices(x, y, z, heading, pitch, roll, curved);

    num_total_obj.value += 1;
    // Nothing is sent to OpenGL here. These values record the state the caller is expected to have
    // set already; the first command that calls apply sends them all.
    s.units = tex_units;
    s.lighting = st_lit;
    s.alpha = st_alpha_blend_test;
    s.depth_test = st_depth_test;
    s.depth_write = st_depth_write;

    for (const vec_act_struct& c : lod->cmds) {
        num_total_obj_cmd.value += 1;
        run_command(m, c, tex_units, night_ratio, s);
    }

    // Drawn after the commands, under the placement matrix once begins and ends balance, and
    // whatever the visibility flag says. They go one at a time because the list holds separate
    // indices into the model's lights.
    if (draw_detached)
        for (int i : m->detached_lights) {
            s.make_camera();
            REN_lights_draw_lights(1, &m->lights[i], 1.0f, night_ratio, 0, glExt.light_shader_off,
                                   &s.cam);
        }
    // Only the matrix is put back. Shading, culling, emission and the like stay as the last
    // command left them.
    glPopMatrix();
}

void plot_obj(obj_mod_struct* m, obj_lod_struct* lod, float x, float y, float z, float heading,
              float pitch, float roll, int use_lit, float night_ratio, int curved,
              xcam_class* camera)
{
    if (!m) return;
    if (!lod) {
        if (m->lods.size() == 1) {
            lod = &m->lods[0];
        } else {
            double eye[3];
            // Reached only when no level was passed and the model hasn't exactly one, so the
            // camera must not be null then. The choice matches obj_select_LOD for several levels.
            camera->CalcLocation(eye);
            const float dx = x - (float)eye[0], dy = y - (float)eye[1], dz = z - (float)eye[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            for (obj_lod_struct& l : m->lods)
                if (l.near_sqr <= d2 && d2 <= l.far_sqr) lod = &l;
        }
        if (!lod) return;
    }
    const int day = m->tex_day != 0;
    // The logical operators reduce any non-zero use_lit to 1, so it can be added to day: a model
    // with both textures gets 2 units, or 1 when the night texture isn't asked for or the
    // extension is absent.
    const int lit = m->tex_lit != 0 && use_lit && glExt.add_env_avail;
    const int units = day + lit;
    OGL_setstate(st_fog_on, units, st_lit, st_alpha_blend_test, st_depth_test, st_depth_write);
    if (day) tman.bind_ref(m->tex_day, 0, env_modulate);
    if (lit) tman.bind_ref(m->tex_lit, 1, env_lit_add);
    plot_obj_common(m, lod, x, y, z, heading, pitch, roll, night_ratio, units, curved, 1, camera);
}

void plot_obj_inloop(obj_mod_struct* m, obj_lod_struct* lod, float x, float y, float z,
                     float heading, float pitch, float roll, int use_lit, float night_ratio,
                     int curved, xcam_class* camera)
{
    if (!m || m->lods.empty()) return;
    if (!lod) lod = &m->lods[0];
    // Here use_lit is added as a plain number, so it must be 0 or 1, and the sum must agree with
    // the units the batch has set up.
    plot_obj_common(m, lod, x, y, z, heading, pitch, roll, night_ratio, use_lit + 1, curved, 0,
                    camera);
}

// [SECTION] Geometry of placed objects

void obj_get_detached_lights(obj_mod_struct* m, float x, float y, float z, float heading,
                             float pitch, float roll, int curved, std::vector<REN_lightinfo>& out)
{
    if (!m) return;
    out.reserve(out.size() + m->detached_lights.size());
    float M[16];
    obj_placement_matrix(x, y, z, heading, pitch, roll, curved, M);
    float R[16] = {};
    bool have_r = false;
    for (int i : m->detached_lights) {
        out.push_back(m->lights[i]);
        REN_lightinfo& l = out.back();
        // The position is copied out first because transform writes straight back into l.w;
        // without the copy, y would be worked out from the x already moved.
        const float p[3] = {l.w[0], l.w[1], l.w[2]};
        transform(M, p, 1.0f, l.w);
        // Written as a negated comparison, so a word that is not a number also skips the turn.
        if (l.kind != light_kind_directional || !(REN_lightinfo_word(l, 15) < 1.0f)) continue;
        // The matrix depends on the placement alone, so it is built at most once per call, and
        // only if some light needs it.
        if (!have_r) {
            // The inverse of the placement's rotations, transposed: the
            // forward rotation.
            double inv[16], fwd[16];
            setIdentityMatrix(inv);
            // An inverse undoes the turns in the opposite order with negated angles: roll, pitch,
            // heading, then curvature. The conditions must mirror those in obj_placement_matrix.
            if (roll != 0.0f) applyRotation(inv, -roll, 0, 0, -1);
            if (pitch != 0.0f) applyRotation(inv, -pitch, 1, 0, 0);
            applyRotation(inv, -heading, 0, -1, 0);
            if (curved) {
                applyRotation(inv, -x * ren.curvature_x, 0, 0, -1);
                applyRotation(inv, -z * ren.curvature_z, 1, 0, 0);
            }
            transposeMatrix(fwd, inv);
            for (int k = 0; k < 16; ++k)
                R[k] = (float)fwd[k];
            have_r = true;
        }
        float* dir = &REN_lightinfo_word(l, 12);
        const float d[3] = {dir[0], dir[1], dir[2]};
        transform(R, d, 0.0f, dir);
    }
}

void obj_get_hard_triangles(obj_mod_struct* m, float x, float y, float z, float heading,
                            float pitch, float roll, int curved, std::vector<float>& corners,
                            std::vector<int>& surfaces)
{
    // Cleared before the early return so that the caller never keeps corners of an earlier object.
    corners.clear();
    if (!m || m->hard_tris.empty()) return;
    float M[16];
    obj_placement_matrix(x, y, z, heading, pitch, roll, curved, M);
    surfaces = m->hard_surfaces;
    corners.resize(m->hard_tris.size());
    // The index counts floats and moves one corner at a time, so 18 floats are 6 corners, or 2
    // triangles. The bound leaves out an incomplete last corner.
    for (size_t i = 0; i + 3 <= m->hard_tris.size(); i += 3)
        transform(M, &m->hard_tris[i], 1.0f, &corners[i]);
}

// The corners of the triangles the first level draws (only those under
// cockpit texturing when asked), from the pool: x, y, z and with st also s,
// t of each.
static void first_lod_corners(obj_mod_struct* m, bool cockpit_only, bool st,
                              std::vector<float>& out)
{
    // Callers must make sure the model has a level. Animation is ignored: triangles of animated
    // commands are taken in their unmoved position, hidden or not.
    const std::vector<vec_act_struct>& cmds = m->lods[0].cmds;
    size_t count = 0;
    bool cockpit = false;
    // The first pass only counts, so that out is sized once. The second writes through a bare
    // pointer, so both must select exactly the same commands or it would run past the end.
    for (const vec_act_struct& c : cmds) {
        if (c.op == obj_op_tex_normal) cockpit = false;
        if (c.op == obj_op_tex_cockpit) cockpit = true;
        if ((c.op == obj_op_tris || c.op == obj_op_tris_anim) && (cockpit || !cockpit_only))
            count += (size_t)c.p[1].i;
    }
    // With st, 36 indices give 180 floats; without it, 108.
    const size_t per = st ? 5 : 3;
    out.resize(count * per);
    if (!count) return;
    float* pool = m->pool.fetch_pool_data();
    if (!pool) {
        out.clear();
        return;
    }
    float* o = out.data();
    cockpit = false;
    for (const vec_act_struct& c : cmds) {
        if (c.op == obj_op_tex_normal) cockpit = false;
        if (c.op == obj_op_tex_cockpit) cockpit = true;
        if ((c.op != obj_op_tris && c.op != obj_op_tris_anim) || (!cockpit && cockpit_only))
            continue;
        for (int k = 0; k < c.p[1].i; ++k) {
            // A pool vertex takes 8 floats, with the position in 0 to 2 and s, t in 6 and 7, so
            // index 5 starts at float 40.
            const float* v = pool + 8 * (size_t)m->indices[(size_t)c.p[0].i + k];
            *o++ = v[0];
            *o++ = v[1];
            *o++ = v[2];
            if (st) {
                *o++ = v[6];
                *o++ = v[7];
            }
        }
    }
    // Each successful fetch_pool_data is paired with this call; the null case above returns
    // without it.
    m->pool.done_pool_data(pool);
}

std::vector<float>* obj_get_cockpit_triangles(obj_mod_struct* m)
{
    if (!m) return nullptr;
    // The vector belongs to the model, so callers must not delete it. Code that changes the first
    // level or its pool has to clear cockpit_valid, or the old corners keep coming back.
    if (m->cockpit_valid) return &m->cockpit_tris;
    m->cockpit_tris.clear();
    if (m->lods.empty()) return nullptr;
    first_lod_corners(m, true, true, m->cockpit_tris);
    // Set even when no triangle was found, so a model without cockpit texturing isn't scanned on
    // each call.
    m->cockpit_valid = 1;
    return &m->cockpit_tris;
}

void obj_get_all_triangles(obj_mod_struct* m, std::vector<float>& out)
{
    // Cleared first, so a null model or one without levels leaves out empty.
    out.clear();
    if (!m || m->lods.empty()) return;
    first_lod_corners(m, false, false, out);
}
