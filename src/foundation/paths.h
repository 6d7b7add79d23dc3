// Install-folder paths and file writing.
//
// Every data file is named by a path relative to the install folder
// (`app_path`, foundation/globals.h), written with ':', '/' or '\\' as
// separators, as in "Resources:bitmaps:interface.png". A full path is
// `app_path` followed by the relative path, at most 499 characters, with
// every separator turned into '/'. Letter case is compared with the C
// library's strcasecmp (<strings.h>).
#pragma once

#include <string>

constexpr int file_kind_binary = 10000; // standard header kinds, here and in xmap_class
constexpr int file_kind_text = 10001;
constexpr size_t full_path_max = 499; // longest full path

// The install-folder rule as the data-file reader applies it: a relative path
// that contains `app_path` is a fatal alert (paths must be relative); then
// `app_path` + path, set_dir_chars. Returns the full path.
std::string app_full_path(const std::string& rel);

// On a full path, in place: the length limit (fatal alert "String too long!"),
// every '\\', ':' and '/' to '/', and the case repair of findPath when the
// install folder's volume is case-sensitive. Every opener other than the
// data-file reader and ouf_open builds its full path and calls this.
void set_dir_chars(std::string& path);

// Repairs the letter case of an existing path, in place, component by
// component: a component that does not exist as written takes the name of the
// folder entry that equals it ignoring case. Stops at the first component
// that matches nothing, leaving the rest as given. The length never changes.
void findPath(char* path);

// True when a name read from a data file (a texture, object or file named in
// a definition, library or scenery file) may be opened: it is relative and
// its ".." components never climb above the install folder. Readers treat a
// refused name as "not found". The data-file reader applies it as well.
bool data_path_allowed(const std::string& rel);

// A relative path in its lexical normal form: folders joined with '/',
// empty and "." steps left out, each "name/.." step taken out; a ".." with
// no folder left to take stays. A final separator stays.
std::string normal_path(const std::string& rel);

// The path from folder from_dir (ending with its separator, or empty for
// the install folder) to the file or folder `to`, both relative to the
// install folder: a "../" for each folder of from_dir that `to` does not
// share, then the rest of `to`, both taken in their normal form.
std::string path_from_folder(const std::string& from_dir, const std::string& to);

// Opens the shared stream `ouf` on an install-folder relative path and writes
// the standard header: binary (file_kind_binary) "a" and the version as 32
// bits, most significant byte first; text (file_kind_text) "A\n", the version,
// " version", the copyright text (none when it is "no-copyright-string") and
// "\n", with reals in fixed notation from then on. The last three characters
// of the full path are lower-cased. Returns true when the stream is free of
// errors; a file that cannot be written raises a warning and returns false.
bool ouf_open(const std::string& path, int kind, int version, const std::string& copyright);
// The warning of a file that ouf_open can't open for writing; shown is the
// full path as the caller wrote it.
void ouf_open_warning(const std::string& shown);
