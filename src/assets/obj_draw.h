// Drawing loaded 3-D objects (assets/obj_model.h) at a placement, choosing
// their level of detail for a viewing distance, and the geometry questions
// about a placed object: its hard triangles and detached lights, and in
// model space its cockpit triangles and all its triangles.
//
// A placement is x, y, z (local metres, y up), heading, pitch and roll
// (degrees) and a curvature flag. Its transform is, in the order glTranslate
// and glRotate apply it to the current matrix: translate by (x, y, z); with
// the flag, turn by z × ren.curvature_z about (1, 0, 0) and by
// x × ren.curvature_x about (0, 0, −1); turn by heading about (0, −1, 0); by
// pitch about (1, 0, 0) when not 0; by roll about (0, 0, −1) when not 0.
//
// Distances of the level-of-detail choice are squared metres. Drawing runs
// on the main thread; a null model (an object that failed to load) draws
// nothing and yields nothing.
#pragma once

#include "assets/obj_model.h"

#include <vector>

class xcam_class;

// The level of detail for the squared distance: a model of one level has it
// below its far distance (strictly); otherwise the last level in list order
// whose near and far (both inclusive) hold the distance. Null when none fits.
obj_lod_struct* obj_select_LOD(obj_mod_struct* model, float dist_sqr);

// Draws one level (null: the one level of a single-level model at any
// distance, else the level chosen for the distance from the camera's eye)
// with the whole GL set-up, the object's textures and its detached lights.
// use_lit asks for the night texture; night_ratio (0 to 1) is handed to the
// lights.
void plot_obj(obj_mod_struct* model, obj_lod_struct* lod, float x, float y, float z, float heading,
              float pitch, float roll, int use_lit, float night_ratio, int curved,
              xcam_class* camera);

// The same inside a batch whose GL state and textures the caller has set:
// the first level when none is given, no distance test, no detached lights.
void plot_obj_inloop(obj_mod_struct* model, obj_lod_struct* lod, float x, float y, float z,
                     float heading, float pitch, float roll, int use_lit, float night_ratio,
                     int curved, xcam_class* camera);

// Executes the level's commands under the placement transform, with
// tex_units texture units in use; the GL matrix is left as it was.
void plot_obj_common(obj_mod_struct* model, obj_lod_struct* lod, float x, float y, float z,
                     float heading, float pitch, float roll, float night_ratio, int tex_units,
                     int curved, int draw_detached, xcam_class* camera);

// The placement transform plot_obj_do_matrices applies, as a column-major
// matrix, each element rounded to float.
void obj_placement_matrix(float x, float y, float z, float heading, float pitch, float roll,
                          int curved, float* out);

// Multiplies the placement transform onto the current GL matrix (no push).
void plot_obj_do_matrices(float x, float y, float z, float heading, float pitch, float roll,
                          int curved);

// The value an animation is drawn at. No data reference is known to this
// program, so a translation or rotation holds its first key (its rest
// pose), and hide and show test the value 0.
float obj_anim_motion_value(const obj_animation_struct& anim);
float obj_anim_visibility_value(const obj_animation_struct& anim);

// One component of an animation at a value: a1 at key k1, a2 at key k2,
// straight through both and beyond them; the mean of a1 and a2 for equal keys.
float obj_anim_interp(float k1, float k2, float a1, float a2, float value);

// Appends the placed detached lights (positions moved, directions of
// directional lights turned by the placement).
void obj_get_detached_lights(obj_mod_struct* model, float x, float y, float z, float heading,
                             float pitch, float roll, int curved, std::vector<REN_lightinfo>& out);

// Replaces corners with the placed hard-triangle corners (three floats each,
// three corners a triangle) and surfaces with their surface codes; without
// hard triangles corners ends empty and surfaces is left as it was.
void obj_get_hard_triangles(obj_mod_struct* model, float x, float y, float z, float heading,
                            float pitch, float roll, int curved, std::vector<float>& corners,
                            std::vector<int>& surfaces);

// The triangles the first level draws under cockpit texturing, five floats
// a corner (x, y, z, s, t), kept in the model after the first call; null for
// a null model or one without levels.
std::vector<float>* obj_get_cockpit_triangles(obj_mod_struct* model);

// Replaces out with x, y, z of every triangle corner the first level draws.
void obj_get_all_triangles(obj_mod_struct* model, std::vector<float>& out);
