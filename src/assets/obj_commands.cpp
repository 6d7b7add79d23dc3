// The command builder and the point pool of 3-D objects.

#include "assets/obj_model.h"

#include "gfx/extensions.h"
#include "gfx/gl_state.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>

// [SECTION] Point pool

static const float empty_box_min = 9.9e9f;

// An empty box has its minimum above its maximum, so the first point that grow_box receives sets
// both: after x = 2 alone, box[0] and box[3] are both 2.
static void reset_box(float* box)
{
    for (int i = 0; i < 3; ++i) {
        box[i] = empty_box_min;
        box[i + 3] = -empty_box_min;
    }
}

// box holds the minimum x, y, z and then the maximum x, y, z. The two tests are independent, not
// either-or, because a first point has to pass both.
static void grow_box(float* box, const float* xyz)
{
    for (int i = 0; i < 3; ++i) {
        if (xyz[i] < box[i]) box[i] = xyz[i];
        if (xyz[i] > box[i + 3]) box[i + 3] = xyz[i];
    }
}

point_pool::point_pool()
{
    reset_box(box);
}

// An uploaded pool deletes a GL buffer here, so it must be destroyed while its GL context is still
// current.
point_pool::~point_pool()
{
    clear();
}

point_pool& point_pool::operator=(point_pool&& other)
{
    // Without this test, assigning a pool to itself would clear the very data it is about to take.
    if (this == &other) return *this;
    clear();
    data.swap(other.data);
    num_st = other.num_st;
    num_rgb = other.num_rgb;
    vbo = other.vbo;
    std::memcpy(box, other.box, sizeof box);
    // The buffer now belongs to this pool; its name is dropped from other first, or other.clear()
    // would delete it.
    other.vbo = 0;
    other.clear();
    return *this;
}

void point_pool::clear()
{
    if (glExt.vbo_avail && vbo) {
        // The cache must not name a buffer that no longer exists.
        const unsigned long none = 0;
        OGL_bind_vbo(none);
        glExt.glDeleteBuffersARB(1, &vbo);
    }
    data.clear();
    vbo = 0;
    num_st = 0;
    num_rgb = 0;
    reset_box(box);
}

// Lays out one float array: textured vertices of 8 floats (position, normal, s and t) first, then
// line vertices of 6 (position, colour). For 2 textured and 3 line vertices that is 16 + 18 = 34
// floats. The box is left alone, so vertices not yet set don't count in the bounds.
void point_pool::set_counts(int textured, int lines)
{
    num_st = textured;
    num_rgb = lines;
    data.resize(8 * (size_t)textured + 6 * (size_t)lines, 0.0f);
}

int point_pool::append_st(const float* v)
{
    // The new vertex goes in at the end of the textured part, which pushes the line vertices up by
    // 8 floats. Their indices stay valid because they count from the start of the line part.
    data.insert(data.begin() + 8 * (size_t)num_st, v, v + 8);
    grow_box(box, v);
    return num_st++;
}

int point_pool::append_rgb(const float* v)
{
    data.insert(data.end(), v, v + 6);
    grow_box(box, v);
    return num_rgb++;
}

// n must be below the textured count, and the data must still be in memory. The box only grows: a
// position that is overwritten stays inside the bounds until clear().
void point_pool::set_nth_st(int n, const float* v)
{
    std::memcpy(&data[8 * (size_t)n], v, 8 * sizeof(float));
    grow_box(box, v);
}

void point_pool::set_nth_rgb(int n, const float* v)
{
    // Line vertices start after all the textured ones: with num_st = 2, line vertex 1 starts at
    // float 16 + 6 = 22.
    std::memcpy(&data[8 * (size_t)num_st + 6 * (size_t)n], v, 6 * sizeof(float));
    grow_box(box, v);
}

void point_pool::get_nth_vertex(int n, float* xyz) const
{
    std::memcpy(xyz, &data[8 * (size_t)n], 3 * sizeof(float));
}

void point_pool::set_nth_normal(int n, const float* nxyz)
{
    std::memcpy(&data[8 * (size_t)n + 3], nxyz, 3 * sizeof(float));
}

// Widens the bounds by a point without storing a vertex.
void point_pool::accum_lite_for_bounds(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    grow_box(box, p);
}

// Moves the vertices into a GL buffer, once; a second call, an empty pool or missing buffer
// support leaves everything as it is. Whatever reads or writes data directly, such as set_nth_st,
// get_nth_vertex and accum_hard, has to run before this.
void point_pool::build_vbo()
{
    if (vbo || !glExt.vbo_avail || data.empty()) return;
    glExt.glGenBuffersARB(1, &vbo);
    const unsigned long name = vbo;
    OGL_bind_vbo(name);
    glExt.glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)(data.size() * sizeof(float)),
                          data.data(), GL_STATIC_DRAW_ARB);
    // The copy in memory is given up, but the counts and the box stay: setup_vbo_lines still needs
    // num_st to find the line part.
    data.clear();
    data.shrink_to_fit();
}

// Gives the pool's own memory while there is no buffer, otherwise a malloc'ed copy read back from
// it, or null when that fails. Changes to the copy don't reach the buffer. Hand the pointer back
// to done_pool_data.
float* point_pool::fetch_pool_data()
{
    if (!vbo) return data.data();
    const unsigned long name = vbo;
    OGL_bind_vbo(name);
    GLint size = 0;
    glExt.glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    if (size <= 0) return nullptr;
    float* p = static_cast<float*>(std::malloc((size_t)size));
    if (!p) return nullptr;
    glExt.glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, size, p);
    return p;
}

void point_pool::done_pool_data(float* p)
{
    // Only the copy of a buffer is freed; without a buffer p is the vector's own storage. The pool
    // must therefore not be uploaded or cleared between fetch and done.
    if (vbo && p) std::free(p);
}

// The buffer (or the data in memory) bound for drawing; the base address
// of the vertex arrays, as a number: in a buffer the arrays' addresses are
// offsets from 0, and an empty pool in memory has no address at all, so
// neither is a pointer that may be stepped.
static uintptr_t bind_pool(point_pool* pool)
{
    // A pool without a buffer has name 0, which unbinds any other buffer so that the array
    // addresses are taken as plain memory. Unbinding the index buffer does the same for index
    // pointers.
    if (glExt.vbo_avail) {
        const unsigned long name = pool->vbo, none = 0;
        OGL_bind_vbo(name);
        OGL_bind_vbo_ind(none);
    }
    return pool->vbo ? 0 : reinterpret_cast<uintptr_t>(pool->data.data());
}

// The address of an array at offset bytes from base.
static const void* array_at(uintptr_t base, size_t offset)
{
    return reinterpret_cast<const void*>(base + offset);
}

// The stride of 32 bytes is the 8 floats of a textured vertex: position at byte 0, normal at 12, s
// and t at 24.
void point_pool::setup_vbo_tris()
{
    const uintptr_t base = bind_pool(this);
    OGL_setclientstate(1, 1, 0, 0x3);
    glVertexPointer(3, GL_FLOAT, 32, array_at(base, 0));
    glNormalPointer(GL_FLOAT, 32, array_at(base, 12));
    // Both units read the same s, t.
    glClientActiveTexture(GL_TEXTURE1);
    glTexCoordPointer(2, GL_FLOAT, 32, array_at(base, 24));
    // Unit 0 comes last so that it stays the active client unit for later code.
    glClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, 32, array_at(base, 24));
}

void point_pool::setup_vbo_lines()
{
    // Skips the textured vertices, 32 bytes each: with num_st = 10 the line part starts at byte
    // 320. Line indices therefore count from 0 within their own part.
    const uintptr_t base = bind_pool(this) + 32 * (uintptr_t)num_st;
    OGL_setclientstate(1, 0, 1, 0);
    glVertexPointer(3, GL_FLOAT, 24, array_at(base, 0));
    glColorPointer(3, GL_FLOAT, 24, array_at(base, 12));
}

// [SECTION] Model

void obj_mod_struct::clear()
{
    pool.clear();
    lights.clear();
    indices.clear();
    anims.clear();
    detached_lights.clear();
    hard_tris.clear();
    hard_surfaces.clear();
    cockpit_tris.clear();
    lods.clear();
}

// [SECTION] Command builder

obj_command_builder::obj_command_builder(obj_mod_struct* m, const std::string& p, bool ns, bool ln)
    : model(m), path(p), no_scaling(ns), load_now(ln)
{
}

// Commands given outside start_lod and stop_lod still need a home, so a level is opened for them
// on demand. The reference lasts only until another level is added.
obj_lod_struct& obj_command_builder::current_lod()
{
    if (lod < 0) {
        model->lods.push_back(obj_lod_struct());
        lod = (int)model->lods.size() - 1;
    }
    return model->lods[lod];
}

// Every command added here updates last_op, which the draw and light methods compare to decide
// whether they may extend the last command. The returned reference is good only until the next
// command is added.
vec_act_struct& obj_command_builder::append(int op)
{
    obj_lod_struct& l = current_lod();
    l.cmds.push_back(vec_act_struct());
    l.cmds.back().op = op;
    last_op = op;
    return l.cmds.back();
}

void obj_command_builder::cmd_accum(int op)
{
    append(op);
}

void obj_command_builder::cmd_accum1(int op, float a)
{
    append(op).p[0].f = a;
}

void obj_command_builder::cmd_accum3(int op, float a, float b, float c)
{
    vec_act_struct& c_ = append(op);
    c_.p[0].f = a;
    c_.p[1].f = b;
    c_.p[2].f = c;
}

void obj_command_builder::cmd_accum4(int op, float a, float b, float c, float d)
{
    vec_act_struct& c_ = append(op);
    c_.p[0].f = a;
    c_.p[1].f = b;
    c_.p[2].f = c;
    c_.p[3].f = d;
}

// Emits a state command only when it changes the state tracked here. Besides saving commands, this
// keeps last_op untouched on a repeat, so a run of triangles or lines isn't split. Operations not
// listed are ignored.
void obj_command_builder::accum_attr(int op)
{
    int* field = nullptr;
    int want = 0;
    switch (op) {
    case obj_op_shade_flat:
        field = &flat, want = 1;
        break;
    case obj_op_shade_smooth:
        field = &flat, want = 0;
        break;
    case obj_op_no_depth:
        field = &no_depth, want = 1;
        break;
    case obj_op_depth:
        field = &no_depth, want = 0;
        break;
    case obj_op_no_cull:
        field = &no_cull, want = 1;
        break;
    case obj_op_cull:
        field = &no_cull, want = 0;
        break;
    case obj_op_tex_normal:
        field = &tex_mode, want = 2;
        break;
    case obj_op_tex_cockpit:
        field = &tex_mode, want = 3;
        break;
    case obj_op_tex_movie:
        field = &tex_mode, want = 4;
        break;
    case obj_op_tex_none:
        field = &tex_mode, want = 1;
        break;
    case obj_op_blend:
        // alpha_cut doubles as the blend state: -1 means blending is on, any other value is the
        // cutoff given with obj_op_no_blend.
        if (alpha_cut != -1.0f) {
            alpha_cut = -1.0f;
            cmd_accum(op);
        }
        return;
    default:
        return;
    }
    if (*field != want) {
        *field = want;
        cmd_accum(op);
    }
}

// Like accum_attr, for states with a value. The model's highest polygon offset is updated before
// the test for a repeat.
void obj_command_builder::accum_attr1(int op, float v)
{
    float* field = nullptr;
    switch (op) {
    case obj_op_no_blend:
        field = &alpha_cut;
        break;
    case obj_op_shiny:
        field = &shiny;
        break;
    case obj_op_poly_os:
        field = &poly_os;
        // Compared as a float: an offset past what an int holds (or not a
        // number) must not be turned into one first.
        if (v > (float)model->max_poly_os) model->max_poly_os = obj_poly_os_level(v);
        break;
    default:
        return;
    }
    if (*field != v) {
        *field = v;
        cmd_accum1(op, v);
    }
}

void obj_command_builder::accum_attr3(int op, float r, float g, float b)
{
    // Operations other than diffuse and emission leave c null and are ignored.
    float* c = op == obj_op_diffuse ? diffuse : op == obj_op_emission ? emission : nullptr;
    if (!c || (c[0] == r && c[1] == g && c[2] == b)) return;
    c[0] = r, c[1] = g, c[2] = b;
    cmd_accum4(op, r, g, b, 1.0f);
}

void obj_command_builder::start_lod(float near_dist, float far_dist)
{
    model->lods.push_back(obj_lod_struct());
    lod = (int)model->lods.size() - 1;
    // Distances are kept squared: a near distance of 100 is stored as 10000.
    model->lods[lod].near_sqr = near_dist * near_dist;
    model->lods[lod].far_sqr = far_dist * far_dist;
    last_op = 0;
    default_lod = 0;
}

// Brings the state back to its defaults with commands at the end of the level being closed, so the
// next level can start from known values. This must come before lod is reset, or a changed state
// would open a new level just to hold its command.
void obj_command_builder::stop_lod()
{
    accum_attr(obj_op_shade_smooth);
    accum_attr(obj_op_depth);
    accum_attr(obj_op_cull);
    accum_attr(obj_op_blend);
    accum_attr(obj_op_tex_normal);
    accum_attr3(obj_op_diffuse, 1, 1, 1);
    accum_attr3(obj_op_emission, 0, 0, 0);
    accum_attr1(obj_op_shiny, 0);
    accum_attr1(obj_op_poly_os, 0);
    tex_mode = 2;
    // 5 is neither the triangle setup (6) nor the line setup (7), so the next draw sets up its
    // arrays again.
    array_mode = 5;
    flat = 0;
    no_cull = 0;
    alpha_cut = -1.0f;
    no_depth = 0;
    hard = 0;
    surface = 12;
    poly_os = 0;
    shiny = 0;
    diffuse[0] = diffuse[1] = diffuse[2] = 1;
    emission[0] = emission[1] = emission[2] = 0;
    lod = -1;
}

void obj_command_builder::accum_animation(int op, const obj_animation_struct* anim)
{
    // The depth decides whether later draws use the plain or the animated command, and whether a
    // light can be detached. Each begin therefore needs its end.
    if (op == obj_op_anim_begin) ++anim_depth;
    if (op == obj_op_anim_end) --anim_depth;
    vec_act_struct& c = append(op);
    if (anim) {
        // The command holds the index of its animation, taken before the push: the first animation
        // gets 0.
        c.p[0].i = (int)model->anims.size();
        model->anims.push_back(*anim);
    }
}

// Adds indices to the draw command at the end of the level, which the caller must have put there.
// The first batch fixes where the command's range starts; later ones only lengthen it.
void obj_command_builder::accum_indices(const int* begin, const int* end)
{
    vec_act_struct& c = current_lod().cmds.back();
    if (c.p[1].i == 0) c.p[0].i = (int)model->indices.size();
    c.p[1].i += (int)(end - begin);
    model->indices.insert(model->indices.end(), begin, end);
}

// Appends the corners of count / 3 triangles, given by textured-vertex
// indices, as hard triangles.
void obj_command_builder::accum_hard(const int* v, int count)
{
    // Positions are copied out of the pool's memory, so the vertices must be set and not yet
    // uploaded. Each triangle adds 9 floats and one surface; leftover indices are dropped, so a
    // count of 7 gives 2 triangles.
    const float* d = model->pool.data.data();
    for (int i = 0; i + 3 <= count; i += 3) {
        for (int k = 0; k < 3; ++k)
            model->hard_tris.insert(model->hard_tris.end(), d + 8 * (size_t)v[i + k],
                                    d + 8 * (size_t)v[i + k] + 3);
        model->hard_surfaces.push_back(surface);
    }
}

void obj_command_builder::accum_tri(const int* v, bool normal)
{
    const int draw = anim_depth == 0 ? obj_op_tris : obj_op_tris_anim;
    if (array_mode != 6) {
        array_mode = 6;
        cmd_accum(obj_op_setup_tris);
    }
    if (last_op != draw) cmd_accum(draw);
    accum_indices(v, v + 3);
    // The flat normal is (p2 - p0) x (p1 - p0), pointing to the side from which the corners run
    // clockwise. For (0,0,0), (1,0,0), (0,0,1) it is (0,1,0). It is written to all three vertices,
    // so on a shared vertex the last triangle wins.
    if (normal) {
        float p[3][3];
        for (int k = 0; k < 3; ++k)
            model->pool.get_nth_vertex(v[k], p[k]);
        const float a[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const float b[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area has no direction; it gets straight up instead of a division by
        // zero.
        if (len == 0.0f) {
            n[0] = 0, n[1] = 1, n[2] = 0;
        } else {
            n[0] /= len, n[1] /= len, n[2] /= len;
        }
        for (int k = 0; k < 3; ++k)
            model->pool.set_nth_normal(v[k], n);
    }
    // Hard triangles are taken from the first level only, so that further levels don't add the
    // same surface again.
    if (hard && model->lods.size() == 1) accum_hard(v, 3);
}

// The merge rule of index ranges: a range that continues the last draw
// command extends it, any other starts a new one.
static void accum_range(obj_command_builder* b, obj_lod_struct& l, int draw, int first, int count)
{
    if (!l.cmds.empty()) {
        vec_act_struct& c = l.cmds.back();
        // A range of 6 from 0 followed by one of 3 from 6 becomes a single range of 9 from 0; a
        // gap, an overlap or any command in between starts a new one.
        if (c.op == draw && b->last_op == draw && first == c.p[0].i + c.p[1].i) {
            c.p[1].i += count;
            return;
        }
    }
    vec_act_struct& c = l.cmds.emplace_back();
    c.op = draw;
    c.p[0].i = first;
    c.p[1].i = count;
    b->last_op = draw;
}

void obj_command_builder::accum_tri_idx(int first, int count)
{
    if (array_mode != 6) {
        array_mode = 6;
        cmd_accum(obj_op_setup_tris);
    }
    accum_range(this, current_lod(), anim_depth == 0 ? obj_op_tris : obj_op_tris_anim, first,
                count);
    // The indices are read at once, so the range must already be in model->indices.
    if (hard && model->lods.size() == 1 && count > 0)
        accum_hard(model->indices.data() + first, count);
}

void obj_command_builder::accum_line(const int* v)
{
    const int draw = anim_depth == 0 ? obj_op_lines : obj_op_lines_anim;
    // Line vertices carry no texture coordinates. Only the first line of a run emits this; for the
    // next ones nothing changes and they join the same draw command.
    accum_attr(obj_op_tex_none);
    if (array_mode != 7) {
        array_mode = 7;
        cmd_accum(obj_op_setup_lines);
    }
    if (last_op != draw) cmd_accum(draw);
    accum_indices(v, v + 2);
}

void obj_command_builder::accum_line_idx(int first, int count)
{
    if (array_mode != 7) {
        array_mode = 7;
        cmd_accum(obj_op_setup_lines);
    }
    accum_range(this, current_lod(), anim_depth == 0 ? obj_op_lines : obj_op_lines_anim, first,
                count);
}

void obj_command_builder::accum_lite(const REN_lightinfo* light)
{
    std::vector<REN_lightinfo>& lights = model->lights;
    // Lights that don't move with an animation are drawn apart, in batches.
    if (anim_depth == 0 && light->kind >= 1 && light->kind <= 4) {
        model->detached_lights.push_back((int)lights.size());
        lights.push_back(*light);
        return;
    }
    if (last_op != obj_op_lights) cmd_accum(obj_op_lights);
    vec_act_struct* c = &current_lod().cmds.back();
    // A command covers one unbroken range of lights, but detached lights take places in the same
    // list. If a command holds lights 0 and 1 and a detached one became 2, the next light is 3 and
    // needs a new command.
    if (c->p[1].i > 0 && c->p[0].i + c->p[1].i != (int)lights.size()) {
        cmd_accum(obj_op_lights);
        c = &current_lod().cmds.back();
    }
    if (c->p[1].i == 0) c->p[0].i = (int)lights.size();
    c->p[1].i += 1;
    lights.push_back(*light);
    // Drawing lights leaves the texture and array state unknown. 0 matches no texture mode and 5
    // no array setup, so whatever comes next sets them again.
    tex_mode = 0;
    array_mode = 5;
}

// The template of old-style lights when the light definitions have no
// "object_v7": a custom light with nothing set but what the file gives.
static REN_lightinfo old_light_template()
{
    REN_lightinfo l = {};
    if (!REN_lights_get_light_def_by_name("object_v7", &l)) {
        // Whatever the failed lookup left in l is discarded.
        l = REN_lightinfo();
        l.kind = light_kind_custom;
    }
    return l;
}

// Fills a light from six values: the first three as given, the last three without their sign, so
// -0.5 becomes 0.5. With direct the light only joins the list and no command is made;
// accum_lite_old_idx can then draw it by its position.
void obj_command_builder::accum_lite_old(const float* values, int direct)
{
    REN_lightinfo l = old_light_template();
    REN_lightinfo_word(l, 1) = values[0];
    REN_lightinfo_word(l, 2) = values[1];
    REN_lightinfo_word(l, 3) = values[2];
    REN_lightinfo_word(l, 4) = 0.0f;
    REN_lightinfo_word(l, 7) = std::fabs(values[3]);
    REN_lightinfo_word(l, 8) = std::fabs(values[4]);
    REN_lightinfo_word(l, 9) = std::fabs(values[5]);
    if (direct)
        model->lights.push_back(l);
    else
        accum_lite(&l);
}

void obj_command_builder::accum_lite_old_idx(int first, int count)
{
    // A range right after another lights command takes that command's place.
    if (last_op != obj_op_lights) cmd_accum(obj_op_lights);
    vec_act_struct& c = current_lod().cmds.back();
    c.p[0].i = first;
    c.p[1].i = count;
    tex_mode = 0;
    array_mode = 5;
}
