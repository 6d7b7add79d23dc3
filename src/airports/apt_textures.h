// Layer: airports. The pictures of airport parts: one per fixed texture slot
// that the build records name (runway tiles, blast pads, shoulders, pavement
// surfaces, helipads, the wear of marked tiles, the snow layer) and the sign
// atlas by day and lit, all in "Resources/bitmaps/world/airport/", loaded
// into their slots once.
#pragma once

#include <string>
#include <vector>

// Every slot with a picture, in load order.
std::vector<int> APT_texture_slots();

// The picture's file name in the airport folder; empty for a slot without
// one.
std::string APT_texture_file(int slot);

// The install-relative path the loader reads the slot's picture from.
std::string APT_texture_path(int slot);

// Loads every airport picture into its slot, now; a slot already holding
// its picture is not read again. A missing or unreadable picture leaves the
// placeholder in its slot and raises the texture manager's instrument
// failure flag. Main thread, with the GL context up.
void REN_airport_load_textures();
