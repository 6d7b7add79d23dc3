// GL feedback mode for drawing tests: what a piece of drawing code emits,
// primitive by primitive, with window coordinates, colours and texture
// coordinates, instead of pixels.
#pragma once

#include <functional>
#include <vector>

struct gl_fb_vertex {
    float x, y, z;    // window coordinates; z is the depth 0 .. 1
    float r, g, b, a; // colour
    float s, t;       // texture coordinate of unit 0
    float p, q;       // its third and fourth components (r and q in GL's names)
};

// One primitive: a point (1 vertex), a line (2) or a polygon.
struct gl_fb_prim {
    enum Kind { point, line, polygon } kind;
    std::vector<gl_fb_vertex> v;
};

// The primitives f emits in feedback mode (GL_3D_COLOR_TEXTURE), in order.
// An overflowing buffer or an unknown token is a test failure.
//
// Mesa's software renderer mishandles display lists of more than one
// primitive in feedback mode (primitives go missing, or it crashes): replay
// lists in render mode and read pixels instead.
std::vector<gl_fb_prim> gl_feedback(const std::function<void()>& f);
