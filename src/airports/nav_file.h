// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The navigation data files of the planet's
// navigation folder ("Resources:Earth nav data:", or "Resources:Mars nav data:" on planet 1):
// radio navigation aids "nav.dat" (versions 740 and 810), named fixes "fix.dat" (600) and
// airway segments "awy.dat" (640), read into the navigation lists (foundation/nav_records.h);
// navaids and fixes are written back in their own format.
//
// Each file has the standard text header without a type word, then one row
// per line; lines of blanks only are skipped.
//
//   nav.dat  type lat lon elevation_ft frequency range_nm heading identifier name...
//            (type 99 rows are dropped; reading goes on to the end)
//   fix.dat  lat lon name...            (rows at latitude 90 or more are dropped)
//   awy.dat  name1 lat1 lon1 name2 lat2 lon2 type base top airway_name...
//            (type 1 low, 2 high, others dropped; a row whose first word is
//            "99" is skipped; base and top are not kept)
//
// Identifiers are cut to four characters, fix names to seven and navaid names
// to 39: no word of a file ends the program by its length.
#pragma once

#include "foundation/nav_records.h"

#include <cstddef>
#include <string>
#include <vector>

// The six entries at the start of vec_nav after a navaid read: ships that
// carry their navaids with them (types 4, 6 and 12 each, on two frequencies).
constexpr size_t nav_reserved_entries = 6;

// What the navigation files keep between a read and a write: the free text
// of the version lines, written back into the headers.
struct nav_files_state {
    std::string nav_version_text;
    std::string fix_version_text;
};
extern nav_files_state nav_files;
void NAV_files_init();   // forgets the texts
void NAV_files_finish(); // the same

// mode 0 reads "nav.dat" into vec_nav and nav_freq_hash: both are emptied
// and given the six reserved entries first, which stay when the header is
// refused (returns 0); otherwise returns 1. A navaid of a type other than 7,
// 8 or 9 without range is a fatal alert. Every navaid read is shown (first
// flag byte 1).
// mode 1 writes vec_nav to "nav.dat" (version 810) without changing it:
// the entries after the reserved ones of the types 2 to 9, 12 and 13,
// sorted by type and name; 1 when written, 0 when the file could not be
// (the old file is kept).
// Other modes return 1 and do nothing.
int IO_nav(int mode);
// mode 0 reads "fix.dat" into vec_fix (emptied first); 0 on a refused
// header, else 1. mode 1 writes vec_fix (version 600); 1 when written, 0
// when not (the old file is kept). Other modes return 1.
int IO_fix(int mode);
// mode 0 reads "awy.dat" into vec_loa and vec_hia (both emptied first); 0 on
// a refused header, else 1. Other modes return 1 and do nothing.
int IO_awy(int mode);

// The same reads over bytes in memory.
int IO_nav_from_memory(const unsigned char* data, size_t size);
int IO_fix_from_memory(const unsigned char* data, size_t size);
int IO_awy_from_memory(const unsigned char* data, size_t size);

// The whole text that IO_nav(1) and IO_fix(1) write, header included.
std::string NAV_nav_text();
std::string NAV_fix_text();

// The order of navaids: by type, then by name.
bool sort_nav_aids(const vec_nav_struct& a, const vec_nav_struct& b);
