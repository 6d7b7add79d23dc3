// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The airport data file "apt.dat":
// numbered text rows read into airport records appended to vec_apt.
//
// After the standard header (versions 850, 810, 715, 703; no type word) each
// row starts with its code. One airport is a header row (1, 16, 17) and the
// rows of its layout that follow it; 99 ends the file. Old files give
// runways and taxiways as rectangles in feet (row 10); version 850 gives
// runways by their two ends in metres (100, sea lanes 101, helipads 102) and
// pavements as chains of nodes with Bezier control points (110 to 116, 120,
// 130). Both turn into the same records. An unknown row code, an empty line
// and a line that does not start with a number are skipped.
//
// Problems inside a file never stop the reading: a code outside its table is
// reported as a scenery error and replaced by a fixed default, rows that
// belong to no airport (before the first header, a node without a pavement
// header) are reported and skipped, and an airport without any runway or
// taxiway is logged and dropped.
#pragma once

#include <cstddef>
#include <string>

// Reads an airport data file. mode 0: the planet's default file (path empty:
// "Resources:Earth nav data:apt.dat", or the Mars folder on planet 1),
// emptying the list first; a missing or unreadable default file is a fatal
// alert. mode 2: a scenery package's file, appended; a missing one returns 0,
// and so does one whose header isn't taken (another file, a binary one, an
// unknown version, an empty one) after the non-fatal scenery report naming
// it. Any other mode returns 0. Returns 1 when a file was read (with or without
// airports). Messages name the file by path as given.
int IO_apt(int mode, const std::string& path);

// The same over bytes in memory, named by path in its messages; a bad header
// returns 0 in both modes (reported in mode 2).
int IO_apt_from_memory(const unsigned char* data, size_t size, int mode, const std::string& path);

// Completes the last airport of vec_apt: converts its first old taxiway into
// a runway when it has none (an airport with neither is dropped), gives it a
// "Default" start-up location when it has none, and reports mixed taxiway
// kinds and duplicate runway names. file names it in the messages.
void finish_apt(const std::string& file);

// The value of the first (code, value) pair of table (ints: the number of
// ints, two per pair) whose code matches; otherwise reports the code with
// label, the ICAO code of airport apt and file, and returns fallback.
int translate_code_sparse(int code, const int* table, int ints, int fallback, const char* label,
                          int apt, const std::string& file);
