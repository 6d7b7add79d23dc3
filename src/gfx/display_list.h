// Display lists: built scenery geometry stored as one primitive type, one
// vertex format, interleaved float vertices and 32-bit indices, drawn with
// one glDrawElements call.
//
// Lists live in a group whose two chunked buffers hold the vertices and
// indices of all its lists. While the group fills, its lists may be appended
// to in any interleaving; once every list is finished the group is finalised
// (indices into one heap block, vertices into one heap block or one buffer
// object) and its lists can be drawn and read.
//
// Calling order: xdl_allocate_group, xdl_allocate (any number), the
// xdl_add_command calls (any interleaving), xdl_finish for each list,
// xdl_finalize_group once, then xdl_draw / xdl_get_data / xdl_process, and
// xdl_destroy for each list. Main thread only.
#pragma once

#include "gfx/vertex_buffer.h"

// Vertex format bits. A vertex is stored as floats in this order, each part
// present only when its bit is set: first set (s, t), second set (s, t),
// colour (r, g, b, a), normal (x, y, z), position (x, y, z).
enum {
    xdl_normals = 1,
    xdl_colors = 2,
    xdl_st1 = 4,
    xdl_st2 = 8,
};

// Byte layout by format bits: vertex stride and where the position, normal
// and colour start. The first set is at byte 0, the second at byte 8.
extern const int vertex_size_table[16];
extern const int vertex_offset_table[16];
extern const int normal_offset_table[16];
extern const int color_offset_table[16];

enum xdl_storage_option {
    xdl_store_memory = 0,     // vertices in heap memory
    xdl_store_vbo_stream = 1, // vertices in a stream-draw buffer object
    xdl_store_vbo_static = 2, // vertices in a static-draw buffer object
};

struct xdl_group {
    xdl_group* next; // in all_xdl_groups
    xdl_group* prev;
    OGL_chunkybuffer vertices;
    OGL_chunkybuffer indices; // always kept in memory
    xdl_storage_option storage;
    int list_count; // finished lists not yet destroyed
};

struct xdl {
    chunky_subregion_t* vertex_sub;
    chunky_subregion_t* index_sub;
    int index_count;
    int gl_prim; // GL_POINTS, GL_LINES, GL_TRIANGLES or GL_QUADS
    xdl_group* group;
    int format;       // vertex format bits used to read and draw
    int write_format; // vertex format bits used to append (equal to format)
    int next_vertex;  // vertices appended so far: the next vertex's index
};

// Live groups, newest first.
extern xdl_group* all_xdl_groups;

// Texture routing of xdl_draw, set by each layer's graphics state: the
// texture units 0 to 3 (mask bits) that receive the first and the second
// coordinate set, and whether vertex colours are used.
extern unsigned char gTex_Map1;
extern unsigned char gTex_Map2;
extern int gTex_Color;

xdl_group* xdl_allocate_group(xdl_storage_option storage);

// A new list of the given list primitive (GL_POINTS, GL_LINES, GL_TRIANGLES
// or GL_QUADS) and vertex parts.
xdl* xdl_allocate(xdl_group* group, int gl_prim, int normals, int colours, int st1, int st2);

// Appends count vertices, given as separate arrays (2 floats of st and st2,
// 4 of rgba, 3 of normals and of xyz per vertex; arrays of parts the format
// lacks are not read and may be null), and the indices that draw them as the
// list's primitive. Strips and fans become plain triangles, quad strips
// quads and line strips lines, so the list must be allocated with that list
// type. GL_LINE_LOOP, GL_POLYGON and unknown types are a fatal alert.
void xdl_add_command(xdl* list, int type, int count, float* xyz, float* normals, float* rgba,
                     float* st, float* st2);

// Appends vertices and caller-given indices (relative to these vertices).
// Only GL_POINTS, GL_LINES, GL_TRIANGLES and GL_QUADS; others are a fatal
// alert.
void xdl_add_command_indexed(xdl* list, int type, int vertex_count, int index_count, float* xyz,
                             float* normals, float* rgba, float* st, float* st2, int* indices);

void xdl_finish(xdl* list);

// Packs the group and returns it; a group that holds no finished list is
// destroyed instead and null returned.
xdl_group* xdl_finalize_group(xdl_group* group);

void xdl_draw(xdl* list);

void xdl_texmap(unsigned char map1, unsigned char map2, int colours);

// Each non-null output receives the address of the list's first position,
// normal, colour, first and second set and index, the vertex and index
// counts and the stride in floats. The addresses are real memory for a
// memory group, or for a buffer-object group while it is mapped.
void xdl_get_data(xdl* list, const float** xyz, const float** normals, const float** rgba,
                  const float** st1, const float** st2, const int** indices, int* vertex_count,
                  int* index_count, int* stride);

// Calls fn on the list's positions (which 0), then on its normals (which 1)
// when it has them; fn may change the floats in place. Same memory rule as
// xdl_get_data.
void xdl_process(xdl* list, void (*fn)(float* first, int count, int stride, int which, void* ref),
                 void* ref);

// Releases the list; the group goes with its last list.
void xdl_destroy(xdl* list);

// Map or unmap the vertex buffer object of every live group.
void xdl_map_groups();
void xdl_unmap_groups();
