// Relative names of tile files: a ten-degree folder named for its south-west
// corner, then the one-degree tile, as "+30-120/+34-118.dsf".
#pragma once

#include <string>

// Sets out to the 19-character name of the tile whose south-west corner is
// lat, lon (lat in [-90, 89], lon in [-180, 179]). The folder corner is
// rounded towards minus infinity to a multiple of ten. A digit position too
// small for its number holds '0'.
void return_latlon_str_dsf(int lat, int lon, std::string* out);
