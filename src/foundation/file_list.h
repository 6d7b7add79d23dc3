// The file panel's listing: one folder of the install folder, the working
// folder wrk_path (foundation/globals.h), read into the tables g_file,
// g_path_rel (foundation/globals.h) and g_file_type, each entry typed by its
// extension and kept or dropped by the caller's filter.
#pragma once

#include "foundation/globals.h"

// Type codes of listed entries. A folder is file_type_folder and a plain file
// file_type_plain unless its last four characters are one of the extensions:
// ".BMP" and ".PNG" file_type_picture, ".ACF" 3, ".AFL" 4, ".WPN" 5, ".WAV" 6,
// ".OBJ" 7, ".FDR" 8, ".SIT" 9, ".SMO" 10, ".TXT" 11, ".FMS" 12, ".TRA" 14,
// ".CAR" 15, ".SPA" 16, ".REG" 17 (compared in upper case).
enum {
    file_type_plain = 0,
    file_type_folder = 1,
    file_type_picture = 2,
    file_type_panel = 13 // no entry has it; as a filter: pictures fit for panels
};

// Type code of entry i of the listing.
extern int g_file_type[g_file_count];

// Lists wrk_path (rewriting its separators to "/" in place) into entries 0 to
// n - 1 of the tables, sorted by name byte for byte, and returns n (at most
// g_file_count; entries past that are left out). The filter is a type code:
// 0 keeps everything, 1 folders only, 13 folders and pictures fit for
// panels, any other code folders and entries of that code. Names beginning
// with "." never appear. A missing or unreadable folder lists nothing; a
// wrk_path that doesn't end with a separator is a fatal alert.
int opensave_getitems(int filter);

// Types entry index (its name and path set, its type 0 or 1) by its
// extension and returns 1 when the filter keeps it, 0 when not.
int opensave_takeit(int index, int filter);
