// Layer: packages; besides its own folder it includes only foundation, platform, gfx, ui, shell
// (see the README). The scenery packages and their libraries.
//
// Every sub-folder of the custom scenery folder (cus_path) and of the default
// scenery folder (def_path) is one package. The scan lists them once at
// start-up into one priority list, custom packages first, each folder's in
// the folder lister's order, and reads each package's "library.txt" into the
// scenery library: virtual paths (names that scenery files use) to the files
// that packages export under them.
#pragma once

#include "foundation/weighted_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// [SECTION] Package list
// Three lists of equal length; index = package number, order = priority,
// highest first.
extern std::vector<std::string>
    scenery_packages;                      // "Custom Scenery/Town/": the folder, '/' after it
extern std::vector<int> package_problems;  // 1 once a non-fatal error was shown for it
extern std::vector<int> package_is_custom; // 1 for a package of the custom folder

// [SECTION] Scenery library

// A region of the world where an export is valid: one cell per 1 x 1 degree
// tile, 1 inside. The tile whose south-west corner is (lon, lat) is cell
// (lon + 180) * 180 + (lat + 90), lon -180..179, lat -90..89.
constexpr int lib_region_cells = 360 * 180;
struct lib_region {
    std::string name;
    unsigned char cells[lib_region_cells] = {};
};

// Bits of lib_entry::weight_and_kind: the weight, and the two kind bits that
// end a search (see the lookups).
constexpr uint32_t lib_weight_mask = 0xFFFFFF;
// The most an EXPORT_RATIO weighs: a thousand to one is already far past
// what a library means by a ratio. A larger weight is reported and counts
// as this.
constexpr uint32_t lib_weight_most = 1000;
constexpr uint32_t lib_kind_exclude = 0x1000000; // EXPORT_EXCLUDE: the search ends after it
constexpr uint32_t lib_kind_export = 0x2000000; // EXPORT, EXPORT_RATIO: ends before another package
constexpr uint32_t lib_word_export = lib_kind_export | 1;
constexpr uint32_t lib_word_extend = 1;
constexpr uint32_t lib_word_exclude = lib_kind_exclude | 1;

// One export of a package.
struct lib_entry {
    lib_entry* next = nullptr;    // the next export of the same virtual path
    lib_region* region = nullptr; // where it is valid; null everywhere
    int package = 0;              // index into scenery_packages
    uint32_t weight_and_kind = 0; // weight (bits 0-23) and kind bits
    std::string path;             // the file, relative to the package folder, as written
};

// Virtual path (case-sensitive) to the first export of its chain. A chain
// holds the exports of the highest-priority package first and, within one
// library file, in line order.
extern std::map<std::string, lib_entry*> dsf_library;
// The regions of the library file being read, by name: a region is known
// only inside the file that defines it.
extern std::map<std::string, lib_region*> dsf_regions;

// Lists the packages of both scenery folders into the package list, logs
// them, and reads every package's "library.txt" into the library; whatever
// an earlier scan made is released first.
void DSF_ScanSceneryFolder();

// Appends entry to the chain of the virtual path name; the library owns it
// from then on (it is released by the next scan or DSF_ClearLibrary).
void DSF_RegisterEntry(const std::string& name, lib_entry* entry);

// Reads the library file of package `package` (an index into
// scenery_packages) from bytes in memory; `lib_path` names it in reports.
// Every problem goes through __DSF_NonFatalError; nothing is fatal.
void DSF_ReadLibrary(int package, const std::string& lib_path, const unsigned char* data,
                     size_t size);

// Empties the package list and the library, releasing every entry and region.
void DSF_ClearLibrary();

// [SECTION] Library lookups
// Longitude and latitude are the tile's south-west corner in whole degrees.
// A seed picks among the exports the same way for the whole run (randrat).

// The one file (package path + export path) that the library chooses for the
// virtual path at the tile: the exports valid there, by weight and seed, up
// to where the search ends. Returns 1 with path replaced, or 0 with path as
// it was. The file is not looked for.
int DSF_LookupLibraryResource(int lon, int lat, std::string& path, int seed);
// The same among every export of every package, wherever valid.
int DSF_LookupLibraryResourceAnywhere(std::string& path, int seed);
// The install's own file for the virtual path: the first export of its
// chain from a package that is not a custom one. Returns 1 with path
// replaced, or 0 with path as it was.
int DSF_LookupLibraryResourceInstalled(std::string& path);
// Every file the library offers for the virtual path at the tile, with its
// weight, into files (emptied first), in chain order. 1 when there is one.
int DSF_LookupLibraryResourceMultiple(int lon, int lat, const std::string& path,
                                      weighted_list<std::string>& files);
// The same whatever the exports' regions.
int DSF_LookupLibraryResourceAnywhereMultiple(const std::string& path,
                                              weighted_list<std::string>& files);

// [SECTION] Using the library's files
// The forms of the lookups that hand the library's files to use(), which
// says whether it could take the file (read it, build it). Whoever reads
// the file that names the virtual path, a file that a custom package
// exports in the place of the install's own and that use() refuses is
// reported against that file, naming the package that supplied it (the
// non-fatal scenery report "<failure> <virtual path>; the installed <file>
// is used."), and use() gets the install's own file
// (DSF_LookupLibraryResourceInstalled). Only the install's own file
// failing, or a path the install doesn't export, is the caller's failure.

// A user of a file the library gave; true when it took the file.
using lib_use_fn = std::function<bool(const std::string& file)>;
// The same for the files of a list, each with its weight.
using lib_use_weighted_fn = std::function<bool(const std::string& file, uint64_t weight)>;

// Hands use() `file`, which the library gave for the virtual path, with the
// fallback above. true when use() took a file; *used (when given) receives
// the last file handed over.
bool DSF_UseLibraryFile(const std::string& path, const std::string& file, const char* failure,
                        const lib_use_fn& use, std::string* used = nullptr);
// The same with the install's own file given (empty: there is none).
bool DSF_UseLibraryFileOr(const std::string& path, const std::string& file, const std::string& own,
                          const char* failure, const lib_use_fn& use, std::string* used = nullptr);
// The library's choice for the virtual path at the tile
// (DSF_LookupLibraryResource), handed to use() with the fallback. Returns 0
// when nothing is exported there, 1 when use() took a file, -1 when it
// refused every file it got; *file (when given) receives the last file
// handed over.
int DSF_UseLibraryResource(int lon, int lat, const std::string& path, int seed, const char* failure,
                           const lib_use_fn& use, std::string* file = nullptr);
// The same among every package (DSF_LookupLibraryResourceAnywhere, seed 0).
// That draw counts the install's own exports beside the custom packages',
// so it may pass over a custom package's file: each such file (of a path
// the install exports) is handed to use() first all the same, and reported
// when refused, at every look-up. The file taken is the last one handed
// over when the result is 1.
int DSF_UseLibraryResourceAnywhere(const std::string& path, const char* failure,
                                   const lib_use_fn& use, std::string* file = nullptr);
// Hands the files of a list to use(), each with its weight: the first
// `library` of them are the library's files for the virtual path and go
// with the fallback (the install's own file takes the refused file's
// weight), the rest are handed over as they are. Returns the number of
// files in the list; *refused (when given) receives, for each file that
// use() refused, the last file handed over in its place.
size_t DSF_UseLibraryFiles(const std::string& path, const weighted_list<std::string>& files,
                           size_t library, const char* failure, const lib_use_weighted_fn& use,
                           std::vector<std::string>* refused = nullptr);
// Every file the library lists for the virtual path whatever the exports'
// regions (DSF_LookupLibraryResourceAnywhereMultiple), through
// DSF_UseLibraryFiles.
size_t DSF_UseLibraryResourceAnywhereMultiple(const std::string& path, const char* failure,
                                              const lib_use_weighted_fn& use,
                                              std::vector<std::string>* refused = nullptr);
