// Layer: packages; besides its own folder it includes only foundation, platform, gfx, ui, shell
// (see the README). Finding the file of a resource that a scenery or definition file names.
//
// A definition file names its textures and objects relative to its own
// folder; the search tries that folder, then the legacy folders of the
// scenery package holding it, then fixed folders of the installation. Paths
// are relative to the install folder; ':', '/' and '\\' all separate.
//
// Resource kinds (shared by every caller): 0 none in particular, 1 images,
// 2 terrain definitions, 3 objects, 4 road networks, 5 facades, 6 forests,
// 7 beaches, 8 object strings, 9 line paint, 10 draped polygons; any other
// value searches like 8 to 10.
#pragma once

#include "foundation/weighted_list.h"
#include "packages/scenery_packages.h"

#include <string>
#include <vector>

constexpr const char* cus_path = "Custom Scenery:";            // custom scenery packages
constexpr const char* def_path = "Resources:default scenery:"; // default scenery packages
constexpr const char* obj_path = "Resources:objects:";         // the installation's objects

// The path with every ':' and '\\' turned into '/', as the package list
// writes paths: the form in which a scenery file is named to the error
// reporters (packages/scenery_errors.h).
std::string DSF_SlashedPath(std::string path);

// The folder of a definition file, in which the resources it names are
// looked for first: the path up to and including its last separator (looked
// for from the second-to-last character down to the second); empty when
// there is none there.
std::string definition_folder(const std::string& path);

// The package folder holding path ("Custom Scenery/" or "Resources/default
// scenery/" followed by the package name and '/'), or an empty string.
std::string extract_package(const std::string& path);

// Finds resource `name` named by a scenery file of the package package_path
// (a package folder as scenery_packages holds it, or empty). Candidates: in
// the package, the name; for images (kind 1) the PNG and BMP forms of it,
// then the same in "custom terrain textures:" and "custom object textures:";
// for terrain definitions (kind 2) also "custom terrain textures:" + name;
// for kinds 3 to 7 also "custom objects:" + name. Then the installation's
// folders of the kind, as for DSF_LocateResourceSecondary. `found` as there;
// with warn set and nothing found, the log gets one line per candidate.
void DSF_LocateResourceNoLib(int kind, const std::string& name, const std::string& package_path,
                             bool warn, std::string& found);

// The library's choice for the virtual path at the tile (lon, lat) and seed,
// else DSF_LocateResourceNoLib's file.
void DSF_LocateResourcePrimary(int lon, int lat, int kind, const std::string& name,
                               const std::string& package_path, bool warn, std::string& found,
                               int seed);

// Every file the library offers for the name at the tile (with its weight),
// then the file the package search finds (weight 1); the search logs its
// candidates (with warn) only when the library gave nothing.
void DSF_LocateResourcePrimaryMultiple(int lon, int lat, int kind, const std::string& name,
                                       const std::string& package_path, bool warn,
                                       weighted_list<std::string>& files);

// Finds resource `name` named inside a file of kind parent_kind that lies in
// parent_dir (ending with its separator, or empty). For images (kind 1) each
// folder is tried with the name ending ".png", then ".bmp" (its last four
// characters replaced; a name of four characters or fewer as it is).
// Candidates: parent_dir; the package's "custom terrain textures:" (terrain
// definitions, and images named by terrain, forest and beach files: parent
// kind 2), "custom object textures:" (other images) or "custom objects:"
// (kinds 3 to 7); then "Resources:bitmaps:terrain:" and "Resources:" (kinds 1
// and 2), obj_path and "Resources:" (kinds 3 to 7) or "Resources:" (kind 0).
//
// `found` receives the first candidate that opens for reading, relative to
// the install folder with '/' separators, or stays empty. A name that is not
// relative, or climbs above the install folder, finds nothing. With warn set
// and nothing found, every candidate goes to the log.
void DSF_LocateResourceSecondary(int kind, int parent_kind, const std::string& parent_dir,
                                 const std::string& name, bool warn, std::string& found);

// Every file the library offers for the name at the tile (lon, lat), with
// its weight, then the file DSF_LocateResourceSecondary finds (weight 1);
// that search logs its
// candidates (with warn) only when the library gave nothing.
void DSF_LocateResourceSecondaryMultipleWithLibrary(int lon, int lat, int kind, int parent_kind,
                                                    const std::string& parent_dir,
                                                    const std::string& name, bool warn,
                                                    weighted_list<std::string>& files);

// [SECTION] Using what the look-ups find
// The forms that hand what they find to use() (packages/scenery_packages.h,
// "Using the library's files"): the library's files go with the fallback on
// the install's own file, the file the folders give is handed over as it is.

// DSF_LocateResourcePrimary's file handed to use(); in the place of a
// library's file that use() refuses, the install's own is the install
// library's file, else what the package search finds. Returns 0 when
// nothing is found, 1 when use() took a file, -1 when it refused every file
// it got; *file (when given) receives the last file handed over.
int DSF_UseResourcePrimary(int lon, int lat, int kind, const std::string& name,
                           const std::string& package_path, bool warn, int seed,
                           const char* failure, const lib_use_fn& use, std::string* file = nullptr);
// DSF_LocateResourcePrimaryMultiple's files handed to use() through
// DSF_UseLibraryFiles; returns their number, 0 when nothing is found.
size_t DSF_UseResourcePrimaryMultiple(int lon, int lat, int kind, const std::string& name,
                                      const std::string& package_path, bool warn,
                                      const char* failure, const lib_use_weighted_fn& use,
                                      std::vector<std::string>* refused = nullptr);
// DSF_LocateResourceSecondaryMultipleWithLibrary's files, the same way.
size_t DSF_UseResourceSecondaryMultipleWithLibrary(int lon, int lat, int kind, int parent_kind,
                                                   const std::string& parent_dir,
                                                   const std::string& name, bool warn,
                                                   const char* failure,
                                                   const lib_use_weighted_fn& use,
                                                   std::vector<std::string>* refused = nullptr);

// [SECTION] Names written into another folder
// A definition written into a folder other than the one it was read from
// names its resources relative to the new folder, so that the new file
// names the same files as the old one; the look-up that decides is the
// reader's own (DSF_LocateResourceSecondary).

// The name under which a definition file in folder to_dir (ending with its
// separator, or empty) names `file`, a resource of the kind and parent kind
// given, install-relative as a look-up found it; `name` is its name as the
// definition had it. True with `out`: `name` itself when the look-up from
// to_dir finds that same file by it (so a file written into its own folder
// keeps its names), else the path from to_dir to the file when the look-up
// finds it by that. A file that is not there is named by the path from
// to_dir alone (`name` when that is where it points from to_dir), and only
// by one by which the look-up finds no other file. False,
// with `why` saying it, when no name can be written: the path would hold a
// blank, or it can't be a name there (not within the install folder, too
// long for a path, or the look-up finds another file by it).
// found_before says whether the look-up found `file` where the name was
// read (1) or found nothing there (0); -1 asks whether the file is there.
bool DSF_NameFromFolder(int kind, int parent_kind, const std::string& to_dir,
                        const std::string& name, const std::string& file, std::string& out,
                        std::string& why, int found_before = -1);

// The same for a name that a definition in folder from_dir holds: its file
// is what the look-up finds from there (from_dir followed by the name when
// it finds nothing). With `library` set the name is first looked for as a
// virtual path of the scenery library, whose files are the same from every
// folder: a name the library exports stays, and only when the look-up
// finds the same file beside it from to_dir; a path that the library
// exports is never written in the place of another name.
bool DSF_NameForFolder(int kind, int parent_kind, bool library, const std::string& from_dir,
                       const std::string& to_dir, const std::string& name, std::string& out,
                       std::string& why);
