// The terrain-texture editor: two terrain textures in a 500 x 500 preview
// square, each with its own zoom, blended by the first texture's alpha
// against four corner alphas, or one texture or one alpha channel alone, or
// both under an assembly fragment program read from a file. Nothing is
// saved: the screen only chooses files and shows them.
//
// Paths are install-folder relative, as the file panel returns them. The
// settings, paths, slots and program live for the whole run, also while
// other modes are shown.
//
// Main thread only; the GL calls run inside the frame.
#pragma once

#include <string>

// [SECTION] State

// What the preview square shows ("Preview Mode").
enum {
    ter_mode_preview = 0,   // texture 1 over texture 2 by texture 1's alpha minus the corner alpha
    ter_mode_tex_one = 1,   // texture 1 alone
    ter_mode_tex_two = 2,   // texture 2 alone
    ter_mode_alpha_one = 3, // texture 1's alpha as a grey
    ter_mode_alpha_two = 4, // texture 2's alpha as a grey
    ter_mode_shader = 5,    // both textures modulated, under the fragment program when there is one
};

extern std::string ter_tex1_path; // the two textures' paths
extern std::string ter_tex2_path;
extern std::string ter_shader_path; // the fragment-program file's path
// Texture slots of the two textures: 0 none, tex_slot_placeholder shown
// while none is loaded. Each texture has an automatic slot of its own (one
// slot when both name the same file).
extern int ter_tex1_ref;
extern int ter_tex2_ref;
extern unsigned ter_shader; // the fragment program object; 0 none

// The screen's settings.
extern int ter_preview_mode;   // ter_mode_*
extern int ter_unsafe_combine; // "Unsafe blending": the Preview's blend factor times 4
extern int ter_zap_alpha;      // "Show Alpha": blending and alpha test in the other modes
extern float ter_zoomm;        // zooms, -3 .. 3: 2^(master + own) repetitions across the square
extern float ter_zoom1;
extern float ter_zoom2;
extern float ter_fade_tl; // corner alphas, 0 .. 1
extern float ter_fade_tr;
extern float ter_fade_bl;
extern float ter_fade_br;

// Everything above back to its start values; the texture slots and the
// program object are forgotten, not unloaded (for a fresh GL context).
void ter_reset();

// [SECTION] Per frame

// The terrain screen, once per frame in the terrain mode: the Shader (only
// with ARB fragment programs), Texture 1 and Texture 2 buttons with their
// path lines, the corner-alpha and zoom sliders, the preview mode, the two
// switches, then the preview square. The frame's wheel steps are dropped.
void handle_ter();

// Keys of the terrain screen (kind 0 only): '=', '+', '-' and '_' add 1, 2,
// -1 and -2 wheel steps (which this screen drops); Space loads the fragment
// program (when a path is set) and both textures again from their files.
void handle_ter_key(int kind, int key);

// The preview square at raw 2-D window coordinates (300, 200) to (800, 700),
// the interface origin not added: a black background, then the quad set up
// for ter_preview_mode. Empty texture slots become the placeholder.
void ter_draw_preview();

// The texture coordinates of the preview's edges for a zoom exponent z: the
// texture's centre at the square's centre, 2^z repetitions across it.
void ter_zoom_range(float z, float* lo, float* hi);

// [SECTION] Files

// Loads the texture at path into *ref's place, in an automatic slot; the
// slot *ref held is unloaded then (unless it is 0, the placeholder or
// other_ref's slot too). The picture *ref shows already is read anew from
// its file. A file that can't be read leaves *ref as it was (or 0, where it
// showed that file) after the warning "Could not open texture" naming the
// path (the image reader's own for a picture that can't be decoded), and
// returns 0; 1 when loaded.
int ter_load_texture(const std::string& path, int* ref, int other_ref);

// A picture chosen for a texture: loaded as above, and only when it loads
// does *path name it; else screen and path keep the picture before.
// Returns 1 when loaded.
int ter_pick_texture(const std::string& chosen, std::string* path, int* ref, int other_ref);

// (Re)loads the fragment program from ter_shader_path into a new program
// object, the earlier one deleted. A program the GL takes is logged with its
// instruction count; one it refuses is a warning with the GL's error
// position and message, and ter_shader is then 0, as it is for a file that
// can't be read (also a warning).
void load_shader();
