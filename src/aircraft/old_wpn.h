// Weapon files of the older format (before the current version): the old
// weapon record read into a buffer, restored to this machine's byte order and
// converted into a weapon of an aircraft record of `veh`. Offsets are byte
// offsets into the record.
#pragma once

class xmap_class;

constexpr int old_wpn_size = 13880;
extern unsigned char old_wpn[old_wpn_size];

// Reads the old weapon record at the cursor of `file` and converts it into
// weapon `weapon` of veh[target]; the cursor ends at the end of the file.
// Only the first old_wpn_size bytes are read. Too few bytes, or an aircraft
// or weapon outside its list, is a warning, "Invalid OLD_IO_wpn read!",
// and nothing is read: false.
bool OLD_IO_wpn(xmap_class* file, int target, int weapon);
// old_wpn to this machine's byte order, in place; the last word of the
// fourth name stays reversed.
void wpn_OBO_to_LBO();
// old_wpn into veh[target].wpn[weapon]; the caller keeps both in range.
void wpn_001_to_800(int target, int weapon);
