// Light drawing: light records (lights/light_defs.h) drawn as glowing
// textured points, in runs of one kind.
//
// Flashing (1) and directional (2) lights take one of two paths. The shader
// path hands the records themselves to GL as point sprites, run through the
// install folder's light programs ("Resources:shaders:light_flash_v.txt",
// "light_dir_v.txt", "light_f.txt"); the software path draws each light as
// a camera-facing textured quad whose size and brightness it works out
// itself. Custom lights (5) always take the software path; ground lights (3)
// are plain textured quads in display lists and only need the set-up here.
//
// The night ratio (0 to 1) is the share of lights that are on; the master
// alpha multiplies every light's brightness. Calling order for a run:
// set-up, drawing, clean-up. Main thread only.
#pragma once

#include "lights/light_defs.h"

#include "foundation/stats.h"

class xcam_class;
struct xdl;

// Tunables; "LIGHT_PARAMS" of the definition file overwrites the first three.
extern UTL_stat light_decay_exponent;  // how fast a light's apparent size falls with distance
extern UTL_stat light_intensity_scale; // size scale, raised to the decay exponent
extern UTL_stat light_minimum_size;    // smallest point size of the programs, pixels
extern UTL_stat light_allow_shaders;   // 0 forbids the shader path
extern UTL_stat software_scale_factor; // divides the software path's size factor

// The software path's batch of lights: one camera, one texture, one blend.
class temp_lite_class
{
  public:
    // Opens a batch: textured quads with the texture slot, or (textured 0)
    // untextured points. Eye and billboard axes are taken once, here.
    void util_point_lite_init(int textured, int slot, xcam_class* camera);
    // One light at xyz: colour rgba (alpha before the global alpha), size in
    // metres before the distance scaling, rect = s1, t1, s2, t2 of its cell.
    void util_point_lite_tex(const float* xyz, float* rgba, float size, float* rect);
    // One light as a point of size pixels.
    void util_point_lite_untex(const float* xyz, float* rgba, float size);
    void util_point_lite_close();

    int textured;
    xcam_class* camera;
    float last_point_size; // of the untextured batch; -999 when it opens
    float size_factor;     // scale^decay / decay / software_scale_factor
    float eye_offset[3];   // minus the eye position
    float right[3];        // billboard axes of the camera
    float up[3];
};
extern temp_lite_class temp_lite;

// Master alpha, night ratio and camera of the last software set-up, for the
// display-list draw functions that follow it.
extern float s_master_alpha;
extern float s_night_ratio;
extern xcam_class* s_fast_camera;

// 1 when light_allow_shaders is not 0 and the GL has point sprites and ARB
// vertex and fragment programs ("shaders usable" below); else 0.
int REN_lights_can_accelerate();

// Prepares GL for drawing lights of one kind (the fourth argument is
// ignored): ground lights get the light texture and a colour; others the
// light programs and their parameters when shaders are usable, else an open
// software batch.
void REN_lights_setup_ogl_fast_light(int kind, float master_alpha, float night_ratio, int,
                                     xcam_class* camera);
// Undoes that preparation.
void REN_lights_clean_ogl_fast_light(int kind);

// Draws count records in runs of equal kind; kinds other than 1, 2 and 5 are
// skipped. restart: every custom light opens its own batch; no_shaders:
// the shader path is forbidden for this call.
void REN_lights_draw_lights(int count, REN_lightinfo* first, float master_alpha, float night_ratio,
                            int restart, int no_shaders, xcam_class* camera);

// Draw functions of a light layer's display lists on the software path (the
// lists carry the light attributes in the display-list layout: first set the
// cell corner, second set size and intensity, colour the four parameters,
// normal red, green, blue).
void REN_lights_draw_flashing(xdl* list);
void REN_lights_draw_directional(xdl* list);
// The draw functions of light layers by kind 1 to 3.
extern void (*const light_funcs[3])(xdl*);

// Software drawing of count lights whose attribute arrays advance by stride
// floats per light (16 for arrays of records): positions, the four
// parameters, red-green-blue, cell corners, size-and-intensity pairs. The
// textured ones draw into the open textured batch, the untextured ones into
// an open untextured batch.
void REN_lights_sw_draw_flashing_tex(const float* xyz, const float* params, const float* rgb,
                                     const float* cell, const float* size_int, int stride,
                                     int count, float master_alpha, float night_ratio,
                                     xcam_class* camera);
void REN_lights_sw_draw_flashing_untex(const float* xyz, const float* params, const float* rgb,
                                       const float* cell, const float* size_int, int stride,
                                       int count, float master_alpha, float night_ratio,
                                       xcam_class* camera);
void REN_lights_sw_draw_directional_tex(const float* xyz, const float* params, const float* rgb,
                                        const float* cell, const float* size_int, int stride,
                                        int count, float master_alpha, float night_ratio,
                                        xcam_class* camera);
void REN_lights_sw_draw_directional_untex(const float* xyz, const float* params, const float* rgb,
                                          const float* cell, const float* size_int, int stride,
                                          int count, float master_alpha, float night_ratio,
                                          xcam_class* camera);

// Whether the night test leaves the light at xyz on.
int REN_lights_is_on(const float* xyz, float night_ratio);

// Deletes the light programs, which the next shader set-up makes again: for
// a GL context that is about to go.
void REN_lights_release_programs();
