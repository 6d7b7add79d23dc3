// The facade screen's sections and the editor state they share.
//
// handle_fac (facade_doc.cpp) runs, after the bitmap command and the path
// lines, the panels and fields (facade_panels.cpp), the texture panel
// (facade_texture.cpp) and the 3-D preview (facade_preview.cpp), in that
// order. Each section reads and writes the document of facade_doc.h and takes
// its share of the frame's wheel steps (mnw.wheel) when the mouse is over it.
//
// Main thread only, inside handle_fac.
#pragma once

#include "assets/facade_file.h"

#include <string>

// [SECTION] Selections and preview settings

extern int fac_selected_lod;  // index selected in the LOD list
extern int fac_selected_wall; // index selected in the wall list
extern int fac_show_floors;   // floors the preview is built with; never saved

// The LOD at fac_selected_lod, or null when the selection names none.
FacadeLOD_t* fac_current_lod();
// The current LOD's wall at fac_selected_wall, or null when there is none.
FacadeWall_t* fac_current_wall();

// The LOD list's label of LOD n of the facade: "LOD n (near-far)", each
// distance in whole metres, truncated toward zero; empty when the facade has
// no LOD n.
std::string GenLODNames(int n);

// [SECTION] The sections of the facade screen

// The LOD and wall lists with their buttons, the facade-wide switches, the
// preview settings, the LOD distances, the current wall's fields and the
// status line.
void fac_panels();

// The texture view with its panel and floor rulers and the roof points.
// Without a texture only the hint is drawn and the result is 0; the preview
// runs only when the result is 1. The view takes the mouse at once and is
// drawn when the open field group ends (BTN_group_draw).
int fac_texture_panel();

// The panels, then the texture panel, the panels drawn once the texture
// panel's mouse has run; the texture panel's result.
int fac_panels_and_texture();

// The 3-D preview: rebuilds the model when asked, draws it, and takes the
// mouse over it (zoom, orbit, footprint corners).
void fac_preview();

// The footprint's number of points (the Sides field): points are removed
// from the end, or appended one at a time at the midpoint of the last and the
// first point; the preview rebuilds.
void fac_set_sides(int count);

// [SECTION] The texture panel's view (facade_texture.cpp)

// How the texture lies on the screen: texels per interface unit (smaller
// shows the texture larger), and the texel column and row at the texture
// view's left and bottom edges. Never saved; New and Open leave them.
extern float fac_tex_zoom;
extern float fac_tex_x_off;
extern float fac_tex_y_off;
// The edge of the panel ruler and of the floor ruler being dragged, and the
// roof point being dragged; -1 none.
extern int fac_tex_drag_s;
extern int fac_tex_drag_t;
extern int fac_tex_drag_roof;

// Texture coordinates of the facade's texture (0 to 1 across it) to screen
// interface units and back, in single precision, through the view above.
float fac_tex_x(float s);
float fac_tex_y(float t);
float fac_tex_s(float mx);
float fac_tex_t(float my);
