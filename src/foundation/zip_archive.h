// Zip archives: unpacking an archive into a folder of the install folder, and
// packing one file into an archive.
//
// Results are the error codes of foundation/filesys.h (error_str gives their
// texts): 0, minizip's negative codes, POSIX error numbers, our own codes
// 20001 (archive can't be opened), 20002 (short read of an entry), 20003
// (archive can't be created), 20006 (source can't be read), 20012 (bad
// AppleDouble header), ENOMEM when an entry is too large to hold, -37 (the
// file manager's "bad name") for an entry that would land outside the output
// folder, and -1 when a link or a file time can't be set. Failures are
// written to the log `xer` and recorded in sErrFile / sErrLine; nothing
// raises an alert.
#pragma once

#include <minizip/unzip.h>

#include <cstddef>
#include <string>

constexpr int zip_err_bad_name = -37;         // an entry name or link target leaves the folder
constexpr size_t zip_max_entry = 1024u << 20; // bytes of one entry held in memory
constexpr size_t zip_max_link_target = 1023;  // bytes of a link entry's target text

// True when an entry name, with ':' and '\\' taken as separators, names
// something inside the folder it is unpacked into: not empty, not absolute,
// no ".." component.
bool zip_name_allowed(const std::string& name);

// True when a link placed at `link` (relative to the output folder, '/'
// separators) with this target text stays inside that folder: the target is
// relative and, read from the link's own folder, never climbs above it.
bool zip_link_allowed(const std::string& link, const std::string& target);

// Follows rel (below the folder root, which ends with '/') component by
// component: ".." climbs, and a component that is a link on disk is replaced
// by its target, read from the link's own folder. A component that doesn't
// exist (yet) is taken as written. True when the walk never leaves root;
// false when it does, meets an absolute target, or goes through more than
// 40 links.
bool zip_leads_inside(const std::string& root, const std::string& rel);

// Unpacks the archive (install-folder relative path) into the folder `out`
// (relative, ending with a separator; "" for the install folder itself).
// Every entry is checked before anything is written: a name or link target
// that leaves the folder refuses the whole archive with -37. Folders and
// plain files are unpacked in archive order, with their permissions and dates;
// links are made after everything else. AppleDouble entries under
// "__MACOSX" are checked and their Finder information and resource fork,
// which have no counterpart here, are dropped. The first entry's name goes to
// *first_name when it is given and empty. With rename_flag (one-entry
// archives only, else EINVAL) that entry is written as *first_name instead.
// Stops at the first failing entry; what was unpacked before it stays.
int zip_to_file(const std::string& archive, const std::string& out, std::string* first_name,
                int rename_flag);

// The current entry is the AppleDouble file for `dest` (a full path
// ".../._name"): checks its header and entry table (20012 when bad).
// Returns 0 without doing anything when the data file isn't there.
int unzip_resource_fork(unzFile zf, const std::string& dest, const unz_file_info& info);

// The current entry is a symbolic link whose target is the entry's data:
// replaces whatever stands at `dest` (a full path below the folder `root`)
// with the link. A target that leaves `root` gives -37.
int unzip_symlink(unzFile zf, const std::string& dest, const unz_file_info& info,
                  const std::string& root);

// Packs one file of the install folder into a new archive (both relative
// paths): a link as its target text (stored), a file deflated with its mode
// and modification date.
int file_to_zip(const std::string& source, const std::string& archive);
