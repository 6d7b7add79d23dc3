// Layer: gfx; besides its own folder it includes only foundation, platform (see the README).
// The GL state cache: drawing code says which fixed-function state it wants
// and the GL is touched only where that differs from what was last set
// through here. The caches are correct only while every change of these
// states goes through these functions; there is one cache per function for
// the whole program. Main thread only.
#pragma once

// The number of texture units last enabled through OGL_setstate. The texture
// upload saves it, sets 1 around its own bind of unit 0 and puts it back.
extern int num_units;

// fog: 0 on, any other value off (callers pass 1).
// tex_units: 2-D texturing on units 0 .. tex_units - 1, limited to the
//   hardware's count (units 6 and above are never switched).
// lighting: 2 on (lighting and light 0), any other value off (callers pass 3).
// alpha: 4 none, 5 blending, 6 alpha test, 7 both.
// depth_test: 8 on, any other value off (callers pass 9).
// depth_write: 10 on, any other value off (callers pass 11).
// The first call reads the current enable state from the GL; the depth mask
// is taken to be off.
// The named values of OGL_setstate's arguments.
enum {
    fog_true = 0, // fog on
    fog_fals = 1,
    lit_true = 2, // lighting and light 0 on
    lit_fals = 3,
    al_none = 4,  // no blending, no alpha test
    al_blend = 5, // blending only
    al_test = 6,  // alpha test only
    al_both = 7,  // blending and alpha test
    deR_true = 8, // depth test
    deR_fals = 9,
    deW_true = 10, // depth write
    deW_fals = 11,
};
void OGL_setstate(int fog, int tex_units, int lighting, int alpha, int depth_test, int depth_write);

// The client vertex arrays: zero off, other values on; bit i of tex_mask
// (i = 0 .. 3) asks for the texture-coordinate array of unit i.
void OGL_setclientstate(int vertices, int normals, int colors, unsigned char tex_mask);

// Binds a buffer object to the array or the element-array target; 0 unbinds.
// Only while glExt.vbo_avail is set. Counted by the statistics
// "num_xdl_bind" and "num_xdl_bind_ind".
void OGL_bind_vbo(const unsigned long& buffer);
void OGL_bind_vbo_ind(const unsigned long& buffer);

// GL calls the cache has issued that set state (enable switches, depth mask,
// unit selection, client arrays, buffer binds): what the cache saves is seen
// as calls that are not made.
extern unsigned long OGL_state_gl_calls;

// Forgets everything cached, so that the next OGL_setstate reads the GL
// again: for a freshly made context, whose state is the GL's default.
void OGL_forget_state();
