// Interface space, viewports and the drawing state.
//
// Interface units: x to the right, y upwards, origin at the bottom-left
// corner of the current screen's frame, which lies at (scr_ox, scr_oy) in
// window units (fields of `mnw`). A point (u, v) is at window pixel
// ((u + scr_ox) * ui_scale, (v + scr_oy) * ui_scale) from the window's
// bottom left; ui_scale is 1, but every conversion to pixels multiplies by
// it. The 2-D view works in window units (one unit a pixel); the primitives
// add the origin themselves.
//
// Everything here needs the OpenGL context current, on the main thread.
#pragma once

// Lays out the interface from the window size (x_res, y_res of `mnw`): the
// 2-D view, the offsets of the 1024 x 768 layout and ui_scale; then sets the
// 2-D view unless the current screen is negative. The argument is ignored.
void OGL_pix_specs(int);

// OGL_viewport's modes.
enum viewport_mode_t {
    viewport_2d = 2, // the full-window 2-D view
    viewport_3d = 3, // a 3-D perspective view in a sub-rectangle
};

// Viewport and projection through the camera `xcam`, then an identity
// model-view; both matrices are loaded into the GL.
//   viewport_2d: the full-window 2-D view; a1..a10 ignored, a11 the zoom
//           divisor.
//   viewport_3d: a 3-D perspective view in a sub-rectangle: a1 left extent,
//           a2 left edge, a3 bottom extent, a4 bottom edge, a5 right extent,
//           a6 right edge, a7 top extent, a8 top edge, a9 near, a10 far, a11
//           zoom divisor. Extents are at unit distance; edges in window
//           units. The vertical extents shrink with the rectangle's aspect.
//   other: the viewport (a2, a4) to (a6, a8) in pixels, the projection kept.
void OGL_viewport(int mode, float a1, float a2, float a3, float a4, float a5, float a6, float a7,
                  float a8, float a9, float a10, float a11);

// Limits drawing to the rectangle at (x, y) of size dx x dy in interface
// units, until OGL_scissors_end; inside the frame's clip box, if one is set.
void OGL_scissors(float x, float y, float dx, float dy);
void OGL_scissors_end();

// OGL_scissors for the window pixel box at (x, y) of size w x h.
void OGL_scissors_pixels(int x, int y, int w, int h);

// A frame drawn in part: everything drawn until OGL_frame_clip(nullptr)
// lands only inside the window pixel box [box[0], box[2]) x [box[1],
// box[3]) (the scissor test on with that box); a box of OGL_scissors set in
// the meantime lies inside it, and OGL_scissors_end puts the clip box back
// rather than turning the test off. nullptr ends the clip: the scissor test
// off.
void OGL_frame_clip(const int* box);

// Clears the depth buffer over the viewport and `reach` pixels round it (a
// wide point or line is not cut at the viewport), not over the whole window
// (x_res x y_res of `mnw`), which costs the software rasterizer a window's
// worth of depth; a box over half the window is cleared whole, which costs
// it less. The scissor test and box are put back; inside a scissor box
// already set, the clear is the plain one, limited to that box.
void OGL_clear_depth_near_viewport(int reach);

// How far past the viewport, in pixels, the GL's widest point or line can
// draw: half the largest size it allows (read with the GL's other limits,
// gfx/extensions.h), and one pixel more for rounding.
int OGL_widest_reach();

// Level 0: no polygon offset; any other level pulls filled polygons toward
// the viewer with factor -10 * level and units -1.
void OGL_poly_offset(int level);

// Additive blending for glowing lights, and back to normal alpha blending.
void OGL_glow_colors();
void OGL_nrml_colors();

// Specular colour (g, g, g, 1) of light 0 and of front materials, shininess 128.
void OGL_setspec(float g);

// Ends a frame: the current colour back to white (green in night vision)
// with the global alpha, then the buffers are swapped.
void OGL_sbuf();

// OGL_sbuf that presents only the window pixel box [box[0], box[2]) x
// [box[1], box[3]) and keeps the back buffer as it is, so that the next
// frame may redraw only a part of it; nullptr presents the whole window so.
// Returns false when the window can't present so (nothing presented then).
bool OGL_sbuf_box(const int* box);
