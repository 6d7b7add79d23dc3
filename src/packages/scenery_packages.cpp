#include "packages/scenery_packages.h"

#include "foundation/file_list.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"
#include "platform/install.h"

#include <algorithm>
#include <iomanip>
#include <memory>

std::vector<std::string> scenery_packages;
std::vector<int> package_problems;
std::vector<int> package_is_custom;

std::map<std::string, lib_entry*> dsf_library;
std::map<std::string, lib_region*> dsf_regions;

// The records behind dsf_library and dsf_regions, released by the next scan.
static std::vector<std::unique_ptr<lib_entry>> lib_entries;
static std::vector<std::unique_ptr<lib_region>> lib_regions;

void DSF_ClearLibrary()
{
    dsf_library.clear();
    dsf_regions.clear();
    lib_entries.clear();
    lib_regions.clear();
    scenery_packages.clear();
    package_problems.clear();
    package_is_custom.clear();
}

void DSF_RegisterEntry(const std::string& name, lib_entry* entry)
{
    lib_entries.emplace_back(entry);
    entry->next = nullptr;
    lib_entry*& first = dsf_library[name];
    if (!first) {
        first = entry;
        return;
    }
    lib_entry* last = first;
    while (last->next)
        last = last->next;
    last->next = entry;
}

// [SECTION] Library files

constexpr int lib_bitmap_w = 360; // a REGION_BITMAP picture: one pixel per tile
constexpr int lib_bitmap_h = 180;

// The size a PNG or BMP file gives in its header; false when it is neither or
// too short to say.
static bool picture_header_size(const unsigned char* p, size_t n, long long* w, long long* h)
{
    static const unsigned char png_sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::equal(png_sig, png_sig + 8, p) && std::equal(p + 12, p + 16, "IHDR")) {
        auto be32 = [&](size_t o) {
            return (uint32_t)p[o] << 24 | (uint32_t)p[o + 1] << 16 | (uint32_t)p[o + 2] << 8 |
                   p[o + 3];
        };
        *w = be32(16);
        *h = be32(20);
        return true;
    }
    if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
        auto le32 = [&](size_t o) {
            return (int32_t)((uint32_t)p[o] | (uint32_t)p[o + 1] << 8 | (uint32_t)p[o + 2] << 16 |
                             (uint32_t)p[o + 3] << 24);
        };
        *w = le32(18);
        *h = le32(22);
        return true;
    }
    return false;
}

// Replaces the cells of region by the picture package path + name: a world
// map, north up, one pixel per tile, non-zero grey inside.
static void lib_region_bitmap(lib_region* region, const std::string& lib_path,
                              const std::string& package_path, const std::string& name)
{
    const std::string path = package_path + name;
    long long w = 0, h = 0;
    bool have_header;
    {
        // The size comes from the header, before anything is decoded.
        xmap_class file;
        const unsigned char* p = data_path_allowed(name) ? file.retry(path) : nullptr;
        have_header = p && picture_header_size(p, (size_t)(file.end() - p), &w, &h);
    }
    if (!have_header) {
        DSF_NonFatalError(lib_path.c_str(),
                          "Unable to load bitmap file '%s' for REGION_BITMAP command - will skip.",
                          name.c_str());
        return;
    }
    if (w != lib_bitmap_w || h != lib_bitmap_h) {
        DSF_NonFatalError(lib_path.c_str(),
                          "REGION_BITMAP with bitmap %s has a size of %lld, %lld but need sa size "
                          "of 360x180.",
                          name.c_str(), w, h);
        return;
    }
    // A picture that can't be decoded is this package's problem, not the
    // program's: reported here, never fatal.
    IMG_user_load_begin();
    int loaded = tman.load_bitmap(tex_fail_quiet, 0, tex_flag_no_scale | 3, path) &&
                 scratch_array != nullptr;
    int undecodable = IMG_user_load_end();
    if (!loaded || undecodable) {
        DSF_NonFatalError(lib_path.c_str(),
                          "Unable to load bitmap file '%s' for REGION_BITMAP command - will skip.",
                          name.c_str());
        return;
    }
    // The main scratch image: one byte per pixel, bottom row first, rows
    // 1024 bytes apart.
    for (int x = 0; x < lib_bitmap_w; ++x)
        for (int y = 0; y < lib_bitmap_h; ++y)
            region->cells[x * 180 + y] = scratch_array[y * IMG_MAX_DIM + x] != 0;
}

void DSF_ReadLibrary(int package, const std::string& lib_path, const unsigned char* data,
                     size_t size)
{
    const char* report_file = lib_path.c_str();
    const std::string package_path =
        package >= 0 && (size_t)package < scenery_packages.size() ? scenery_packages[package] : "";

    xmap_class x;
    x.use_memory(data, size);
    static const int versions[] = {800, 0};
    if (!x.check_file(file_kind_text, versions, "LIBRARY")) {
        DSF_NonFatalError(report_file, "Incorrect version for scenery library file.  Will skip.");
        return;
    }

    dsf_regions.clear();
    lib_region* current = nullptr;  // the region new exports carry
    lib_region* defining = nullptr; // the region REGION_RECT and REGION_BITMAP change
    // A statement with a word taken for a number is reported, naming its
    // line, and left out; true when so.
    auto number_fault = [&]() {
        if (!x.number_fault()) return false;
        DSF_NonFatalError(report_file, "Line %d: %s  Ignoring.", x.line_of(x.number_fault()),
                          x.number_fault_text().c_str());
        x.clear_number_fault();
        return true;
    };

    // One export; `ratio` is read first for EXPORT_RATIO (with_ratio set).
    auto add_export = [&](uint32_t word, bool with_ratio) {
        const uint32_t ratio = with_ratio ? (uint32_t)x.TXT_int_scan() : 0;
        std::string name, file;
        x.TXT_str_scan_space(&name);
        // The file path is the rest of the line, blanks kept.
        x.TXT_str_scan_eoln(&file);
        if (number_fault()) return;
        if (with_ratio) {
            if (ratio > lib_weight_mask)
                DSF_NonFatalError(
                    report_file,
                    "Library error: you cannot have a ratio of more than 2^24 lib items for %s "
                    "-> %s.",
                    file.c_str(), name.c_str());
            uint32_t weight = ratio & lib_weight_mask;
            if (weight > lib_weight_most) {
                DSF_NonFatalError(report_file,
                                  "Library error: a ratio of more than %u lib items for %s -> %s "
                                  "counts as %u.",
                                  lib_weight_most, file.c_str(), name.c_str(), lib_weight_most);
                weight = lib_weight_most;
            }
            word = lib_kind_export | weight;
        }
        // A file is named from the package folder (it may lie in another
        // package), never absolute and never outside the install folder.
        const bool absolute = !file.empty() && (file[0] == '/' || file[0] == '\\');
        if (absolute || !data_path_allowed(package_path + file)) {
            DSF_NonFatalError(report_file,
                              "The file %s of %s lies outside the install folder.  Ignoring.",
                              file.c_str(), name.c_str());
            return;
        }
        auto* e = new lib_entry;
        e->region = current;
        e->package = package;
        e->weight_and_kind = word;
        e->path = file;
        DSF_RegisterEntry(name, e);
    };

    while (!x.at_end()) {
        const unsigned char* line = x.cursor();
        // An export's file path takes the rest of its line.
        if (x.TXT_str_scan_match("EXPORT", 0)) {
            add_export(lib_word_export, false);
            continue;
        } else if (x.TXT_str_scan_match("EXPORT_EXTEND", 0)) {
            add_export(lib_word_extend, false);
            continue;
        } else if (x.TXT_str_scan_match("EXPORT_EXCLUDE", 0)) {
            add_export(lib_word_exclude, false);
            continue;
        } else if (x.TXT_str_scan_match("EXPORT_RATIO", 0)) {
            add_export(lib_kind_export, true);
            continue;
        } else if (x.TXT_str_scan_match("REGION", 0)) {
            std::string name;
            x.TXT_str_scan_space(&name);
            auto it = dsf_regions.find(name);
            if (it != dsf_regions.end())
                current = it->second;
            else
                DSF_NonFatalError(report_file, "REGION %s - region unknown.  Ingoring",
                                  name.c_str());
        } else if (x.TXT_str_scan_match("REGION_DEFINE", 0)) {
            std::string name;
            x.TXT_str_scan_space(&name);
            if (dsf_regions.count(name)) {
                DSF_NonFatalError(report_file,
                                  "REGION_DEFINE %s - region already defined.  Ignoring.",
                                  name.c_str());
                defining = nullptr;
            } else {
                lib_regions.emplace_back(new lib_region);
                defining = lib_regions.back().get();
                defining->name = name;
                dsf_regions[name] = defining;
            }
        } else if (x.TXT_str_scan_match("REGION_RECT", 0)) {
            // Wide enough that no 32-bit value read from the file overflows.
            const long long w = (long long)x.TXT_int_scan() + 180;
            const long long s = (long long)x.TXT_int_scan() + 90;
            const long long e = (long long)x.TXT_int_scan() + 180;
            const long long n = (long long)x.TXT_int_scan() + 90;
            if (number_fault()) {
            } else if (!defining) {
                DSF_NonFatalError(report_file,
                                  "REGION_RECT command used but no region has been defined.");
            } else if (w < 0 || s < 0 || e > 359 || n > 179 || s > n || w > e) {
                DSF_NonFatalError(report_file,
                                  "The boundaries to a REGION_RECT command are out of range: "
                                  "%lld,%lld->%lld,%lld",
                                  w, s, e, n);
            } else {
                for (long long cx = w; cx <= e; ++cx)
                    for (long long cy = s; cy <= n; ++cy)
                        defining->cells[cx * 180 + cy] = 1;
            }
        } else if (x.TXT_str_scan_match("REGION_BITMAP", 0)) {
            std::string name;
            x.TXT_str_scan_space(&name);
            if (!defining)
                DSF_NonFatalError(report_file, "REGION_BITMAP used with no region defined.  "
                                               "REGION_BITMAP will be ignored.");
            else
                lib_region_bitmap(defining, lib_path, package_path, name);
        }
        // The rest of the line (all of it when it held no command).
        x.TXT_str_scan_eoln();
        if (x.cursor() == line) x.TXT_byt_scan();
    }
}

// Reads one package's library file; a package without one exports nothing.
static void lib_read_file(int package)
{
    const std::string path = scenery_packages[package] + "library.txt";
    xmap_class x;
    const unsigned char* p = x.retry(path);
    if (!p) return;
    DSF_ReadLibrary(package, path, p, (size_t)(x.end() - p));
}

void DSF_ScanSceneryFolder()
{
    DSF_ClearLibrary();
    // Custom packages rank above default ones; inside each folder, the
    // lister's order (sorted by name).
    for (int custom : {1, 0}) {
        wrk_path = custom ? cus_path : def_path;
        const int n = opensave_getitems(file_type_folder);
        for (int i = 0; i < n; ++i) {
            scenery_packages.push_back(g_path_rel[i]);
            package_problems.push_back(0);
            package_is_custom.push_back(custom);
        }
    }
    xer << "I found the following scenery packages (prioritized in this order):\n";
    for (size_t i = 0; i < scenery_packages.size(); ++i)
        xer << std::setw(3) << i << " " << scenery_packages[i] << "\n";
    xer.flush();
    for (size_t p = 0; p < scenery_packages.size(); ++p)
        lib_read_file((int)p);
}

// [SECTION] Lookups

// Whether the entry is valid at the tile (lon, lat).
static bool lib_applies(const lib_entry* e, int lon, int lat)
{
    if (!e->region) return true;
    if (lon < -180 || lon > 179 || lat < -90 || lat > 90 - 1) return false;
    return e->region->cells[(lon + 180) * 180 + (lat + 90)] != 0;
}

// Whether the search ends after the taken entry e.
static bool lib_stops_after(const lib_entry* e)
{
    if (e->weight_and_kind & lib_kind_exclude) return true;
    return (e->weight_and_kind & lib_kind_export) && e->next && e->next->package != e->package;
}

static std::string lib_file(const lib_entry* e)
{
    const std::string& package =
        (size_t)e->package < scenery_packages.size() ? scenery_packages[e->package] : std::string();
    return package + e->path;
}

// The entries a single lookup counts: with `anywhere` every entry of the
// chain, else those valid at the tile up to where the stop rules end it.
static std::vector<const lib_entry*> lib_taken(const lib_entry* first, bool anywhere, int lon,
                                               int lat)
{
    std::vector<const lib_entry*> taken;
    for (const lib_entry* e = first; e; e = e->next) {
        if (anywhere) {
            taken.push_back(e);
            continue;
        }
        if (!lib_applies(e, lon, lat)) continue;
        taken.push_back(e);
        if (lib_stops_after(e)) break;
    }
    return taken;
}

static int lib_choose(std::string& path, const std::vector<const lib_entry*>& taken, int seed)
{
    uint64_t total = 0;
    for (const lib_entry* e : taken)
        total += e->weight_and_kind & lib_weight_mask;
    if (total == 0) return 0;
    int index = seed % randrat_count;
    if (index < 0) index += randrat_count;
    uint64_t draw = (uint64_t)((float)total * randrat[index]);
    // The float product may round up past the last weight.
    if (draw >= total) draw = total - 1;
    uint64_t sum = 0;
    for (const lib_entry* e : taken) {
        sum += e->weight_and_kind & lib_weight_mask;
        if (sum > draw) {
            path = lib_file(e);
            return 1;
        }
    }
    return 0;
}

int DSF_LookupLibraryResource(int lon, int lat, std::string& path, int seed)
{
    auto it = dsf_library.find(path);
    if (it == dsf_library.end()) return 0;
    return lib_choose(path, lib_taken(it->second, false, lon, lat), seed);
}

int DSF_LookupLibraryResourceAnywhere(std::string& path, int seed)
{
    auto it = dsf_library.find(path);
    if (it == dsf_library.end()) return 0;
    return lib_choose(path, lib_taken(it->second, true, 0, 0), seed);
}

// Whether the entry is a custom package's (or of no package listed).
static bool lib_is_custom(const lib_entry* e)
{
    return (size_t)e->package >= package_is_custom.size() ||
           package_is_custom[(size_t)e->package] != 0;
}

int DSF_LookupLibraryResourceInstalled(std::string& path)
{
    auto it = dsf_library.find(path);
    if (it == dsf_library.end()) return 0;
    for (const lib_entry* e = it->second; e; e = e->next) {
        if (lib_is_custom(e)) continue;
        path = lib_file(e);
        return 1;
    }
    return 0;
}

// Every file of the chain with its weight, up to where the stop rules end
// it; `anywhere` takes the entries whatever their region.
static int lib_list(bool anywhere, int lon, int lat, const std::string& path,
                    weighted_list<std::string>& files)
{
    files.clear();
    auto it = dsf_library.find(path);
    if (it == dsf_library.end()) return 0;
    for (const lib_entry* e = it->second; e; e = e->next) {
        if (!anywhere && !lib_applies(e, lon, lat)) continue;
        files.add(lib_file(e), e->weight_and_kind & lib_weight_mask);
        if (lib_stops_after(e)) break;
    }
    return files.empty() ? 0 : 1;
}

int DSF_LookupLibraryResourceMultiple(int lon, int lat, const std::string& path,
                                      weighted_list<std::string>& files)
{
    return lib_list(false, lon, lat, path, files);
}

int DSF_LookupLibraryResourceAnywhereMultiple(const std::string& path,
                                              weighted_list<std::string>& files)
{
    return lib_list(true, 0, 0, path, files);
}

// [SECTION] Using the library's files

// The report of a package's file that use() refused in the place of the
// install's own file.
static void lib_report_refused(const std::string& path, const std::string& file,
                               const std::string& own, const char* failure)
{
    DSF_NonFatalError(file.c_str(), "%s %s; the installed %s is used.", failure, path.c_str(),
                      own.c_str());
}

bool DSF_UseLibraryFileOr(const std::string& path, const std::string& file, const std::string& own,
                          const char* failure, const lib_use_fn& use, std::string* used)
{
    if (used) *used = file;
    if (use(file)) return true;
    // Only the install's own file failing is the caller's failure.
    if (own.empty() || own == file) return false;
    lib_report_refused(path, file, own, failure);
    if (used) *used = own;
    return use(own);
}

bool DSF_UseLibraryFile(const std::string& path, const std::string& file, const char* failure,
                        const lib_use_fn& use, std::string* used)
{
    std::string own = path;
    if (!DSF_LookupLibraryResourceInstalled(own)) own.clear();
    return DSF_UseLibraryFileOr(path, file, own, failure, use, used);
}

// A chosen file (or none: 0) through DSF_UseLibraryFile.
static int lib_use_chosen(int found, const std::string& path, const std::string& chosen,
                          const char* failure, const lib_use_fn& use, std::string* file)
{
    if (!found) return 0;
    return DSF_UseLibraryFile(path, chosen, failure, use, file) ? 1 : -1;
}

int DSF_UseLibraryResource(int lon, int lat, const std::string& path, int seed, const char* failure,
                           const lib_use_fn& use, std::string* file)
{
    std::string chosen = path;
    const int found = DSF_LookupLibraryResource(lon, lat, chosen, seed);
    return lib_use_chosen(found, path, chosen, failure, use, file);
}

int DSF_UseLibraryResourceAnywhere(const std::string& path, const char* failure,
                                   const lib_use_fn& use, std::string* file)
{
    std::string chosen = path;
    const int found = DSF_LookupLibraryResourceAnywhere(chosen, 0);
    if (!found) return 0;
    // The draw counts the install's own exports beside the custom packages'
    // (no stop rules), and the seed's ratio differs between runs: a custom
    // package's file that it passes over is handed to use() first all the
    // same, so that one that can't be used is reported at every look-up.
    std::string own = path;
    if (DSF_LookupLibraryResourceInstalled(own)) {
        std::vector<std::string> probed;
        for (const lib_entry* e = dsf_library.find(path)->second; e; e = e->next) {
            const std::string f = lib_file(e);
            if (!lib_is_custom(e) || f == chosen ||
                std::find(probed.begin(), probed.end(), f) != probed.end())
                continue;
            probed.push_back(f);
            if (!use(f)) lib_report_refused(path, f, own, failure);
        }
    }
    return lib_use_chosen(found, path, chosen, failure, use, file);
}

size_t DSF_UseLibraryFiles(const std::string& path, const weighted_list<std::string>& files,
                           size_t library, const char* failure, const lib_use_weighted_fn& use,
                           std::vector<std::string>* refused)
{
    for (size_t i = 0; i < files.size(); ++i) {
        const uint64_t weight = files.weight(i);
        const lib_use_fn use_one = [&use, weight](const std::string& f) { return use(f, weight); };
        std::string last = files[i];
        const bool taken = i < library ? DSF_UseLibraryFile(path, files[i], failure, use_one, &last)
                                       : use_one(files[i]);
        if (!taken && refused) refused->push_back(last);
    }
    return files.size();
}

size_t DSF_UseLibraryResourceAnywhereMultiple(const std::string& path, const char* failure,
                                              const lib_use_weighted_fn& use,
                                              std::vector<std::string>* refused)
{
    weighted_list<std::string> files;
    DSF_LookupLibraryResourceAnywhereMultiple(path, files);
    return DSF_UseLibraryFiles(path, files, files.size(), failure, use, refused);
}
