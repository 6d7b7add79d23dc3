// Layer: editor; besides its own folder it includes only the folders below it (see the README).
// The degree view, editor mode 0: the fields that choose the one-degree tile, the plot switches,
// the map area with its overlay picture, the zoom, pan and tile-capture keys, and the region
// reload that runs whenever the reference point moves to another tile.
#pragma once

#include "engine/geoid.h"

#include <string>

// Texture slots of the degree view.
const int tex_slot_overlay = 386; // the user's overlay picture
const int tex_slot_capture = 391; // the tile capture's copy of the screen

// The block of tiles the capture visits: south edges from the first row
// down, west edges from the first column east, 10 x 10 tiles.
const int deg_capture_north_row = 39;
const int deg_capture_west_column = -120;
const int deg_capture_size = 10;

// The screen of mode 0, once per frame: the longitude and latitude fields
// (they show the reference tile's south-west corner), the window size fields,
// the plot switches and the 2-D/3-D choice; then the reference point follows
// the fields, loading another tile when they name one.
void handle_deg();
// The map area of mode 0, drawn after handle_deg: the plot-mode tabs, the
// border, the 2-D map, the key hint, the overlay buttons and the overlay.
void deg_map_area();
// The keys of mode 0: zoom, pan, and 'g' or 'p' for the tile capture.
void handle_deg_key(int kind, int key);

// Loads the picture at path (install-relative) into the overlay slot:
// stg.overlay_tex becomes the slot, or 0 with a warning when the picture
// can't be read.
void deg_load_overlay(const std::string& path);

// The tile capture: every tile of the block loaded and drawn in turn, its
// map copied into the capture slot and shown rectified at the lower left.
void deg_tile_capture();

// Reloads the region around the moved reference point geoid: the map viewer
// over the tile's centre at zoom 1, the tile's airports listed, the old tile
// dropped and the new one read. The arguments are not consulted. The reload
// of the global reference point (the engine's REN_hooks.load_region).
void load_region(float d_lon, float d_lat, scenery_shift_t kind);

// The window block and texture coordinates of one captured tile. corners
// are the projected window pixels of the south-east, north-east, north-west
// and south-west corners (x, y). Corners are clamped to the viewport vp,
// the copy size doubles from 4 up to the block's size but never beyond the
// viewport or max_size. Returns 0 when the block is empty (nothing to copy).
struct deg_capture_block_t {
    int x0, y0;       // lower-left pixel of the copied block
    int tw, th;       // copy size, pixels
    float s[4], t[4]; // texture coordinates of the corners, 0 .. 1
};
int deg_capture_block(const double corners[4][2], const int vp[4], int max_size,
                      deg_capture_block_t* out);
