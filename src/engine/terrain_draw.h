// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The terrain draw pass: once per frame of the degree
// view every loaded tile's culling tree is culled against the camera, then the layers of all tiles
// are drawn in five ranges of layer numbers.
#pragma once

class xcam_class;

// One terrain draw pass over master_region. map is 1 while drawing the 2-D
// map; mode is the map plot mode; hits is handed to the layer set-ups, and a
// hits pass draws layers 0 .. 1930 only and leaves buffer bindings and client
// arrays as the layers left them. cam's matrices and frustum are current.
void OGL_terrain_grid(int map, int mode, int hits, xcam_class* cam);
