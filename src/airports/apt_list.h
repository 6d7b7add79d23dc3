// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The airport list of the planet: the
// default airport data file and every scenery package's one merged into vec_apt, sorted by name
// and indexed by ICAO code and longitude; airports and navaids found by their codes.
#pragma once

#include <string>

// Rebuilds vec_apt, apt_icao_hash and apt_long_hash for the planet of atmo:
// the default file first, then each scenery package's "Earth nav data:apt.dat"
// (or "Mars nav data:apt.dat") from the lowest priority to the highest. A
// package's airport replaces, in place, every earlier airport of the same
// ICAO code, so the highest-priority package that defines a code wins; the
// replaced copies are dropped. Then the list is sorted by name (names
// starting with '[' last, otherwise without regard to case) and indexed.
// Shows its three steps on the start screen.
void read_planet_nav();

// Finds an identifier, trailing blanks ignored. type 1: an airport by its
// ICAO code (index 0 stored when not found); 11: never found, nothing
// stored; 29: index 0, found; any other type: the navaid of that type in
// vec_nav with this identifier nearest to lat, lon (degrees), nothing stored
// when there is none. Returns 1 when found, the index stored in *index.
int get_index_from_id(const std::string& id, int type, int* index, float lat, float lon);

// The name order of the list: 1 when name a comes before name b.
int APT_name_before(const std::string& a, const std::string& b);

// The map's airport label (the engine's REN_hooks.airport_code_name): the
// code and the name of airport index; nothing stored for an index outside
// vec_apt.
void APT_airport_code_name(int index, std::string* code, std::string* name);

// Installs the records and the code search into the airport and navaid name
// lists (BTN_list_hooks).
void APT_install_list_hooks();
