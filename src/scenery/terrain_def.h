// Terrain definition files (".ter"): how one kind of terrain looks (its
// base, composite, lit and border textures, projection, alpha options) and
// what it is made of (its surface code for heights, bumps and wetness). The
// tile loaders read one for every terrain definition a tile names and hand
// it to the terrain graphics state (REN_graphstate_terrain::set_for_terrain_def).
#pragma once

#include "engine/graphstate_terrain.h"

#include <cstddef>
#include <string>

// Reads the terrain file at path (install-folder relative, as resource
// location gives it) into info, loading the textures it names through the
// texture manager (automatic slots, deferred to the background loader).
// Returns 1 when the file was taken; 0 when it cannot be read or its header
// is wrong (no message), or when an image it names is nowhere to be found,
// a number is not finite or no base texture is given (each reported through
// DSF_NonFatalError): info then holds the defaults and the caller refuses
// the tile.
int io_read_terrain(const std::string& path, terrain_info_struct& info);
// The same over the bytes of a file in memory; path names it in reports
// and gives the folder its images are looked for in first.
int io_read_terrain_data(const std::string& path, const unsigned char* data, size_t size,
                         terrain_info_struct& info);
