// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). Runway and taxiway layout: runways
// and old taxiways of the airport list as four corners in the local coordinates of a reference
// point, the ends of a runway and the labels the map prints at them.
//
// Local coordinates are metres from the reference point: x east, y up, z
// south. A layout is four corners of three floats (x, y, z):
//
//   0  end 0, left side        2  end 1, left side
//   1  end 0, right side       3  end 1, right side
//
// left and right as seen from end 0 looking towards end 1 (a runway whose
// end 1 lies north of end 0 has corners 0 and 2 on the west side). Every
// point of an airport is placed at the airport's elevation above the sphere.
#pragma once

#include <string>
#include <vector>

class UTL_geoid;

// Corners of runway rwy of airport apt (indexes into vec_apt and its runway
// vector); blast_pads not 0 extends each end by its blast pad. A two-end
// runway whose ends coincide has no direction: its corners are undefined.
void build_rwy_layout(int apt, int rwy, int blast_pads, float corners[4][3], const UTL_geoid& ref);
// Corners of old taxiway taxi of airport apt.
void build_taxi_layout(int apt, int taxi, float corners[4][3], const UTL_geoid& ref);
// The middle of one end's short side, without blast pads (end 0, any other
// value end 1); each pointer that is not null receives its coordinate.
void get_rwy_end(int apt, int rwy, int end, float* x, float* y, float* z, const UTL_geoid& ref);
// The labels of both ends, built from the end 0 name; spacing not 0 puts a
// blank after each character of the number.
void get_rway_strings(int apt, int rwy, std::string* label0, std::string* label1, int spacing);

struct pmap_airport_t;
// The map's records of the airports of the loaded region (apt_lcl_to_wrl, in
// order) about the global reference point: position, tower, runway corners
// with blast pads, headings and end labels, and start-up locations.
void APT_region_airports(std::vector<pmap_airport_t>* out);
