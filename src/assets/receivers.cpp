/*
 * Translates patch type codes to OpenGL primitive numbers by table lookup, and forwards
 * terrain-height and surface-code queries to replaceable hooks, with fixed answers while those are
 * null.
 */
#include "assets/receivers.h"

REN_extrude_patch::~REN_extrude_patch() = default;
REN_extrude_object::~REN_extrude_object() = default;

int REN_patch_gl_primitive(int type)
{
    // GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,
    // GL_QUAD_STRIP, GL_LINES, GL_LINE_STRIP, GL_POINTS
    static const int gl[8] = {4, 5, 6, 7, 8, 1, 3, 0};
    // The range test guards the table read, so codes 8 and 9 yield -1.
    return type >= 0 && type < 8 ? gl[type] : -1;
}

int REN_patch_list_primitive(int type)
{
    // Strips and fans fold into their list form: type 4 gives 7 here but 8 in the table above.
    static const int list[8] = {
        REN_list_triangles, REN_list_triangles, REN_list_triangles, REN_list_quads,
        REN_list_quads,     REN_list_lines,     REN_list_lines,     0};
    return type >= 0 && type < 8 ? list[type] : -1;
}

REN_terrain_height_fn REN_terrain_height_hook = nullptr;

float REN_ret_ter_y_hs(float x, float z, int slot, float* point, float* normal)
{
    if (REN_terrain_height_hook) return REN_terrain_height_hook(x, z, slot, point, normal);
    // The flat ground's point lies directly under the query; slot plays no part.
    point[0] = x;
    point[1] = 0;
    point[2] = z;
    normal[0] = 0;
    normal[1] = 1;
    normal[2] = 0;
    return 0;
}

REN_surface_code_fn REN_surface_code_hook = nullptr;

int REN_surface_code_from_name(const std::string& name, int default_code)
{
    return REN_surface_code_hook ? REN_surface_code_hook(name, default_code) : default_code;
}
