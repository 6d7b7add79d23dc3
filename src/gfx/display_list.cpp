/*
 * Collects geometry into lists that share a group's vertex and index storage, then draws each list
 * with one indexed call. A list is allocated in a group, filled by the add commands and counted by
 * xdl_finish; after that xdl_finalize_group settles where the group's data lives, and destroying
 * the last counted list releases the group. Vertices are interleaved by a format mask that the
 * tables below turn into sizes and offsets, and both drawing and reading rely on that same layout.
 * Which texture units and colours a draw uses comes from the shared state set by xdl_texmap.
 */
#include "gfx/display_list.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/stats.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>

// Indexed by a list's format mask, in bytes. The parts lie in the order st1, st2, colour, normal,
// position, as append_vertices writes them. With everything present (15) they start at 0, 8, 16,
// 32 and 44, and the vertex takes 56. A change of order has to be made in the tables and in both
// paths of append_vertices.
const int vertex_size_table[16] = {12, 24, 28, 40, 20, 32, 36, 48, 20, 32, 36, 48, 28, 40, 44, 56};
const int vertex_offset_table[16] = {0, 12, 16, 28, 8, 20, 24, 36, 8, 20, 24, 36, 16, 28, 32, 44};
const int normal_offset_table[16] = {0, 0, 16, 16, 8, 8, 24, 24, 8, 8, 24, 24, 16, 16, 32, 32};
const int color_offset_table[16] = {0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16, 16};

xdl_group* all_xdl_groups = nullptr;
unsigned char gTex_Map1 = 0;
unsigned char gTex_Map2 = 0;
int gTex_Color = 0;

// [SECTION] groups and lists

xdl_group* xdl_allocate_group(xdl_storage_option storage)
{
    xdl_group* g = new xdl_group;
    g->storage = storage;
    // Counts finished lists, not allocated ones.
    g->list_count = 0;
    g->prev = nullptr;
    g->next = all_xdl_groups;
    if (all_xdl_groups) all_xdl_groups->prev = g;
    all_xdl_groups = g;
    return g;
}

// Unlinks the group and releases it: the index buffer goes first, then the
// vertex buffer (members are destroyed in reverse order).
static void destroy_group(xdl_group* g)
{
    if (g->prev)
        g->prev->next = g->next;
    else
        all_xdl_groups = g->next;
    // Done before the delete, so that xdl_map_groups and xdl_unmap_groups never walk into a
    // released group.
    if (g->next) g->next->prev = g->prev;
    delete g;
}

xdl* xdl_allocate(xdl_group* group, int gl_prim, int normals, int colours, int st1, int st2)
{
    xdl* l = new xdl;
    l->group = group;
    l->gl_prim = gl_prim;
    l->format = (normals ? xdl_normals : 0) | (colours ? xdl_colors : 0) | (st1 ? xdl_st1 : 0) |
                (st2 ? xdl_st2 : 0);
    // append_vertices packs by write_format while xdl_draw strides by format, so the two have to
    // describe the same layout.
    l->write_format = l->format;
    l->vertex_sub = group->vertices.new_subregion();
    l->index_sub = group->indices.new_subregion();
    l->index_count = 0;
    // Vertex numbers start at 0 in each list and not in the group, since vertex_base already adds
    // the list's own offset.
    l->next_vertex = 0;
    return l;
}

void xdl_finish(xdl* list)
{
    // This count keeps the group alive: finalizing a group before any of its lists is finished
    // destroys it.
    list->group->list_count += 1;
}

xdl_group* xdl_finalize_group(xdl_group* group)
{
    // An empty group is gone after this, so the caller must go on with the returned pointer and
    // not the one passed in.
    if (group->list_count == 0) {
        destroy_group(group);
        return nullptr;
    }
    if (glExt.vbo_avail && group->storage != xdl_store_memory)
        group->vertices.finalize_vbo(group->storage == xdl_store_vbo_static);
    else
        group->vertices.finalize_mem();
    // Indices are finalized in memory even when the vertices go into a buffer object.
    group->indices.finalize_mem();
    return group;
}

void xdl_destroy(xdl* list)
{
    xdl_group* g = list->group;
    // Takes back the count made by xdl_finish, so it is meant for finished lists. Once the last
    // one is gone, pointers to the group are dead.
    if (--g->list_count == 0) destroy_group(g);
    delete list;
}

void xdl_map_groups()
{
    // Covers all groups, not just those of one list. The GL does not draw from a buffer object
    // that is mapped, so xdl_unmap_groups has to come before the next xdl_draw.
    for (xdl_group* g = all_xdl_groups; g; g = g->next)
        g->vertices.map();
}

void xdl_unmap_groups()
{
    for (xdl_group* g = all_xdl_groups; g; g = g->next)
        g->vertices.unmap();
}

// [SECTION] appending

static void append_index(xdl* list, int index)
{
    // Stored as 32 bits because xdl_draw passes the indices as GL_UNSIGNED_INT.
    chunky_append_word(list->index_sub, (uint32_t)index);
    list->index_count += 1;
}

static void append_vertices(xdl* list, int count, const float* xyz, const float* normals,
                            const float* rgba, const float* st, const float* st2)
{
    chunky_subregion_t* s = list->vertex_sub;
    int f = list->write_format;
    const uint32_t stride = (uint32_t)vertex_size_table[f];
    for (int i = 0; i < count; ++i) {
        if (s->cur_chunk->free_bytes >= stride) {
            // The whole vertex fits the chunk: its parts go in as blocks.
            unsigned char* at = s->cursor;
            auto put = [&at](const float* from, size_t floats) {
                std::memcpy(at, from, floats * sizeof(float));
                at += floats * sizeof(float);
            };
            // Arrays for parts outside the format are not touched and may be null.
            if (f & xdl_st1) put(st + 2 * i, 2);
            if (f & xdl_st2) put(st2 + 2 * i, 2);
            if (f & xdl_colors) put(rgba + 4 * i, 4);
            if (f & xdl_normals) put(normals + 3 * i, 3);
            put(xyz + 3 * i, 3);
            // Writing straight to the chunk bypasses chunky_append_word, so the cursor and the
            // free byte count have to be advanced here.
            s->cursor = at;
            s->cur_chunk->free_bytes -= stride;
            continue;
        }
        // Too little room for a whole vertex: it goes in float by float, so that it can be split
        // between chunks. The order must match the block path above.
        if (f & xdl_st1)
            for (int k = 0; k < 2; ++k)
                chunky_append_word(s, st[2 * i + k]);
        if (f & xdl_st2)
            for (int k = 0; k < 2; ++k)
                chunky_append_word(s, st2[2 * i + k]);
        if (f & xdl_colors)
            for (int k = 0; k < 4; ++k)
                chunky_append_word(s, rgba[4 * i + k]);
        if (f & xdl_normals)
            for (int k = 0; k < 3; ++k)
                chunky_append_word(s, normals[3 * i + k]);
        for (int k = 0; k < 3; ++k)
            chunky_append_word(s, xyz[3 * i + k]);
    }
    list->next_vertex += count;
}

void xdl_add_command(xdl* list, int type, int n, float* xyz, float* normals, float* rgba, float* st,
                     float* st2)
{
    // Read before append_vertices advances it; the indices of this command count from here. Strips
    // and fans are broken into separate primitives, so the list must have been allocated with
    // GL_LINES, GL_TRIANGLES or GL_QUADS to match.
    int b = list->next_vertex;
    switch (type) {
    case GL_POINTS:
    case GL_LINES:
    case GL_TRIANGLES:
    case GL_QUADS:
        for (int i = 0; i < n; ++i)
            append_index(list, b + i);
        break;
    case GL_LINE_STRIP:
        // Four points give 0 1, 1 2, 2 3.
        for (int i = 1; i < n; ++i) {
            append_index(list, b + i - 1);
            append_index(list, b + i);
        }
        break;
    case GL_TRIANGLE_STRIP:
        // Every other triangle is flipped to keep the strip's winding.
        for (int i = 2; i < n; ++i) {
            // Vertices 0 to 3 give the triangles 0 1 2 and 1 3 2.
            append_index(list, b + i - 2);
            append_index(list, b + (i % 2 ? i : i - 1));
            append_index(list, b + (i % 2 ? i - 1 : i));
        }
        break;
    case GL_TRIANGLE_FAN:
        for (int i = 2; i < n; ++i) {
            append_index(list, b);
            append_index(list, b + i - 1);
            append_index(list, b + i);
        }
        break;
    case GL_QUAD_STRIP:
        // A strip lists its vertices in pairs across, a quad goes round its edge, hence the
        // exchanged last two: six vertices give 0 1 3 2 and 2 3 5 4. An odd vertex at the end gets
        // no quad.
        for (int k = 0; 2 * k + 3 < n; ++k) {
            append_index(list, b + 2 * k);
            append_index(list, b + 2 * k + 1);
            append_index(list, b + 2 * k + 3);
            append_index(list, b + 2 * k + 2);
        }
        break;
    default:
        MACIBM_alert(0, "Polygon or unknown command in XDL.", "", "", "", 2);
        // Leaves before any vertex is stored, so the list is unchanged.
        return;
    }
    append_vertices(list, n, xyz, normals, rgba, st, st2);
}

void xdl_add_command_indexed(xdl* list, int type, int vertex_count, int index_count, float* xyz,
                             float* normals, float* rgba, float* st, float* st2, int* indices)
{
    if (type != GL_POINTS && type != GL_LINES && type != GL_TRIANGLES && type != GL_QUADS) {
        MACIBM_alert(0, "Polygon or stripped primitive or unknown command in indexed XDL.", "", "",
                     "", 2);
        return;
    }
    int b = list->next_vertex;
    // The caller's indices count from its own arrays: with 10 vertices already in the list, index
    // 2 becomes 12.
    for (int j = 0; j < index_count; ++j)
        append_index(list, b + indices[j]);
    append_vertices(list, vertex_count, xyz, normals, rgba, st, st2);
}

// [SECTION] drawing and reading

// The list's first vertex and first index. For a group in a buffer object
// the store's data is null, so the vertex base is a byte offset into it.
static uintptr_t vertex_base(const xdl* list)
{
    return (uintptr_t)list->group->vertices.data + (uintptr_t)list->vertex_sub->offset;
}

static uintptr_t index_base(const xdl* list)
{
    return (uintptr_t)list->group->indices.data + (uintptr_t)list->index_sub->offset;
}

void xdl_texmap(unsigned char map1, unsigned char map2, int colours)
{
    // Bit u of map1 feeds texture unit u from the first coordinate set, bit u of map2 from the
    // second. The setting holds for all later draws until the next call.
    gTex_Map1 = map1;
    gTex_Map2 = map2;
    gTex_Color = colours;
}

void xdl_draw(xdl* list)
{
    int f = list->format;
    int stride = vertex_size_table[f];
    uintptr_t base = vertex_base(list);
    if (glExt.vbo_avail) {
        unsigned long vbo = list->group->vertices.vbo_name;
        unsigned long ibo = list->group->indices.vbo_name;
        // Must precede the pointer calls, because the GL ties each array pointer to the buffer
        // bound at that moment. With name 0 bound it takes the pointers as memory addresses.
        OGL_bind_vbo(vbo);
        OGL_bind_vbo_ind(ibo);
    }

    // Colours need both the request and the data; otherwise the current GL colour applies.
    int colours = gTex_Color && (f & xdl_colors);
    unsigned char units = gTex_Map1 | gTex_Map2;
    OGL_setclientstate(1, f & xdl_normals, colours, units);

    glVertexPointer(3, GL_FLOAT, stride, (const void*)(base + vertex_offset_table[f]));
    if (f & xdl_normals)
        glNormalPointer(GL_FLOAT, stride, (const void*)(base + normal_offset_table[f]));
    if (colours) glColorPointer(4, GL_FLOAT, stride, (const void*)(base + color_offset_table[f]));

    // Unit 0 on the client unit that is selected, units 1 to 3 only where
    // the hardware has them. Where both masks name a unit the second set wins.
    bool selected = false;
    for (int u = 0; u < 4; ++u) {
        unsigned char bit = (unsigned char)(1 << u);
        if (!(units & bit) || (u > 0 && ren.tex_units <= u)) continue;
        if (u > 0) {
            glClientActiveTexture(GL_TEXTURE0 + u);
            selected = true;
        }
        if (gTex_Map1 & bit) glTexCoordPointer(2, GL_FLOAT, stride, (const void*)base);
        if (gTex_Map2 & bit) glTexCoordPointer(2, GL_FLOAT, stride, (const void*)(base + 8));
    }
    // The next draw sets unit 0 without selecting it, so it has to be the selected unit again.
    if (selected) glClientActiveTexture(GL_TEXTURE0);

    glDrawElements(list->gl_prim, list->index_count, GL_UNSIGNED_INT,
                   (const void*)index_base(list));

    static UTL_stat draws("xdl/num_xdl_draw", UTL_stat_per_draw, 0.0f);
    static UTL_stat verts("xdl/num_xdl_vert", UTL_stat_per_draw, 0.0f);
    draws.value += 1.0f;
    // Counts indices, so shared vertices count repeatedly: a quad strip of six vertices adds 8.
    verts.value += (float)list->index_count;
}

void xdl_get_data(xdl* list, const float** xyz, const float** normals, const float** rgba,
                  const float** st1, const float** st2, const int** indices, int* vertex_count,
                  int* index_count, int* stride)
{
    int f = list->format;
    uintptr_t base = vertex_base(list);
    if (xyz) *xyz = (const float*)(base + vertex_offset_table[f]);
    // Filled in whatever the format is; without normals the address belongs to another part of the
    // vertex, so callers go by the list's format first.
    if (normals) *normals = (const float*)(base + normal_offset_table[f]);
    if (rgba) *rgba = (const float*)(base + color_offset_table[f]);
    if (st1) *st1 = (const float*)base;
    if (st2) *st2 = (const float*)(base + 8);
    if (indices) *indices = (const int*)index_base(list);
    if (vertex_count) *vertex_count = list->next_vertex;
    if (index_count) *index_count = list->index_count;
    // In floats, for stepping a float pointer: 56 bytes give 14.
    if (stride) *stride = vertex_size_table[f] / 4;
}

void xdl_process(xdl* list, void (*fn)(float* first, int count, int stride, int which, void* ref),
                 void* ref)
{
    int f = list->format;
    uintptr_t base = vertex_base(list);
    int stride = vertex_size_table[f] / 4;
    // fn may change the values in place; vertex i starts at first + i * stride. It is called with
    // which 0 for positions, then with 1 for normals when the list has them. Vertices in a buffer
    // object need to be mapped first.
    fn((float*)(base + vertex_offset_table[f]), list->next_vertex, stride, 0, ref);
    if (f & xdl_normals)
        fn((float*)(base + normal_offset_table[f]), list->next_vertex, stride, 1, ref);
}
