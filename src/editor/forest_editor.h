// The forest editor: one forest definition at a time, its texture in a
// zoomable, pannable view with every tree rectangle drawn over it, the list
// of layers, the list of tree types of the selected layer and the fields of
// the selected tree type; New, Open, Save and Space (read the file again).
//
// The forest path is `forest_file_name` of `stg` (relative to the install
// folder, empty when no file is open; not kept between runs). New, Open and
// the program's end ask about unsaved forest changes.
//
// Main thread only. The file panel and the save-changes question are modal
// screens with frame loops of their own, so no forest frame runs while they
// are up.
#pragma once

#include "assets/forest_file.h"

#include <string>

// [SECTION] The document and the view

extern forest_info_struct forest; // the edited forest definition
extern int for_is_dirty;          // 1 after any edit that must be saved
extern int for_cur_layer;         // selected layer
extern int for_cur_tree;          // selected tree type of the selected layer
extern int for_first_time;        // 1 until the first forest frame has read the forest path

// The texture view: `for_tex_zoom` texture units across the view's 500
// interface units (1 the whole texture, at most 16 times closer), and the
// texture coordinate (s, t) at the view's bottom-left corner. Never saved;
// New, Open and re-reads leave them.
extern float for_tex_zoom;
extern float for_tex_x_off;
extern float for_tex_y_off;

// The view's rectangle, interface units.
const float for_tex_left = 50;
const float for_tex_bottom = 200;
const float for_tex_right = 550;
const float for_tex_top = 700;

// Texture coordinates to the view's interface units.
float for_tex_x(float s);
float for_tex_y(float t);

// [SECTION] Per frame

// The forest screen, once per frame in the forest mode: on its first frame
// the read of the forest path, then the title, and with a forest path the
// texture view (when the forest has a texture), the lists with their
// buttons and the selected tree type's fields.
void handle_for();

// Keys of the forest screen: Space (a typed character) reads the forest
// path again, unsaved changes dropped; a read that fails leaves everything
// as it was. Every other key does nothing.
void handle_for_key(int type, int code);

// The texture view's mouse, while the mouse is over the view (edges
// included): the wheel steps zoom about the mouse (each forward step twice
// as close) and are used up; a drag pans the texture with the mouse.
void for_tex_mouse();

// Row labels of the two lists: "Layer n" (counted from 1) and the comment
// of tree type n of the selected layer.
std::string GenLayerName(int n);
std::string GenTreeName(int n);

// [SECTION] File commands

// Menu command New: the unsaved-changes question, the save panel, then an
// empty forest (no layers, LOD 20000, spacing and random 100 x 100; the
// texture kept) at the chosen path, written there at once; it becomes the
// document only once written. Cancelled, a path too long for the forest
// path, or a file that can't be written: nothing changes, the forest that
// was open staying with its path and its mark (a warning for the latter
// two).
void handle_new_forest();

// Menu command Open: the unsaved-changes question, the open panel, then the
// chosen file read into a definition of its own. Only a file that was read
// replaces the document; any other leaves the document, its path and its
// mark as they were, after a warning.
void handle_open_forest();

// Menu command Save: writes the forest to the forest path and clears the
// mark. With no forest path, or after a write that failed (a warning naming
// the path), the save panel asks for another path, which becomes the forest
// path once the forest is written there. Written, a warning names the layers
// with no tree, which the file doesn't keep. Returns 1 when written.
int handle_save_forest();

// The unsaved-changes question that New, Open and the program's end ask. Returns non-zero to
// go on: at once without changes, after "save" (1) only when the forest was
// written, and after "don't save" (any answer but 1 and 3). Returns 0 for
// "cancel" (3).
int check_save_for();

// The document, the view and the selections back to their start values.
void for_reset();
