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

// [SECTION] Selections and preview settings

extern int fac_selected_lod;  // index selected in the LOD list
extern int fac_selected_wall; // index selected in the wall list
extern int fac_show_floors;   // floors the preview is built with; never saved

// The LOD at fac_selected_lod, or null when the selection names none.
FacadeLOD_t* fac_current_lod();
// The current LOD's wall at fac_selected_wall, or null when there is none.
FacadeWall_t* fac_current_wall();

// [SECTION] The sections of the facade screen

// The LOD and wall lists with their buttons, the facade-wide switches, the
// preview settings, the LOD distances, the current wall's fields and the
// status line.
void fac_panels();

// The texture view with its panel and floor rulers and the roof points.
// Without a texture only the hint is drawn and the result is 0; the preview
// runs only when the result is 1.
int fac_texture_panel();

// The 3-D preview: rebuilds the model when asked, draws it, and takes the
// mouse over it (zoom, orbit, footprint corners).
void fac_preview();

// The footprint's number of points (the Sides field): points are removed
// from the end, or appended one at a time at the midpoint of the last and the
// first point; the preview rebuilds.
void fac_set_sides(int count);
