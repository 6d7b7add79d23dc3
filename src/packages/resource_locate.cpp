#include "packages/resource_locate.h"

#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "packages/scenery_packages.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

std::string DSF_SlashedPath(std::string path)
{
    for (char& c : path)
        if (c == ':' || c == '\\') c = '/';
    return path;
}

std::string extract_package(const std::string& path)
{
    std::string p = DSF_SlashedPath(path);
    for (const char* folder : {cus_path, def_path}) {
        std::string prefix = DSF_SlashedPath(folder);
        if (p.compare(0, prefix.size(), prefix) != 0) continue;
        size_t sep = p.find('/', prefix.size());
        if (sep != std::string::npos) return p.substr(0, sep + 1);
    }
    return std::string();
}

// Adds folder + name, or for an image the PNG and BMP forms of the name.
static void add_candidates(std::vector<std::string>& out, const std::string& folder,
                           const std::string& name, bool image)
{
    if (!image) {
        out.push_back(folder + name);
        return;
    }
    if (name.size() <= 4) {
        out.push_back(folder + name);
        out.push_back(folder + name);
        return;
    }
    std::string stem = name.substr(0, name.size() - 4);
    out.push_back(folder + stem + ".png");
    out.push_back(folder + stem + ".bmp");
}

std::string definition_folder(const std::string& path)
{
    for (int i = (int)path.size() - 2; i >= 1; --i)
        if (path[i] == ':' || path[i] == '/' || path[i] == '\\') return path.substr(0, i + 1);
    return std::string();
}

// The candidate's install-relative form when its file opens for reading.
static bool candidate_exists(const std::string& candidate, std::string& rel)
{
    if (!data_path_allowed(candidate)) return false;
    // A name from a data file never ends the program: one too long for a
    // path, or holding the install folder's own path, finds nothing.
    if (app_path.size() + candidate.size() > full_path_max) return false;
    if (!app_path.empty() && candidate.find(app_path) != std::string::npos) return false;
    std::string full = app_full_path(candidate);
    if (full.empty()) return false;
    // A folder of that name is no file.
    FILE* f = fopen(full.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    bool file = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    fclose(f);
    if (!file) return false;
    rel = full.substr(app_path.size());
    return true;
}

// The installation's own folders of a kind, after the package's.
static void add_global_candidates(std::vector<std::string>& out, int kind, const std::string& name)
{
    const bool image = kind == 1;
    if (image || kind == 2) {
        add_candidates(out, "Resources:bitmaps:terrain:", name, image);
        add_candidates(out, "Resources:", name, image);
    } else if (kind >= 3 && kind <= 7) {
        add_candidates(out, obj_path, name, false);
        add_candidates(out, "Resources:", name, false);
    } else if (kind == 0) {
        add_candidates(out, "Resources:", name, false);
    }
}

// The first candidate found, into found (emptied when none is); false when
// none is.
static bool first_found(const std::vector<std::string>& candidates, std::string& found)
{
    for (const std::string& c : candidates)
        if (candidate_exists(c, found)) return true;
    found.clear();
    return false;
}

void DSF_LocateResourceNoLib(int kind, const std::string& name, const std::string& package_path,
                             bool warn, std::string& found)
{
    found.clear();
    const std::string& p = package_path;
    std::vector<std::string> candidates;
    if (kind == 1) {
        add_candidates(candidates, p, name, true);
        add_candidates(candidates, p + "custom terrain textures:", name, true);
        add_candidates(candidates, p + "custom object textures:", name, true);
    } else {
        candidates.push_back(p + name);
        if (kind == 2) candidates.push_back(p + "custom terrain textures:" + name);
        if (kind >= 3 && kind <= 7) candidates.push_back(p + "custom objects:" + name);
    }
    add_global_candidates(candidates, kind, name);

    if (first_found(candidates, found) || !warn) return;
    for (const std::string& c : candidates)
        xer << "Failed to find resource '" << name << "' at '" << DSF_SlashedPath(c) << "'\n";
}

void DSF_LocateResourcePrimary(int lon, int lat, int kind, const std::string& name,
                               const std::string& package_path, bool warn, std::string& found,
                               int seed)
{
    std::string chosen = name;
    if (DSF_LookupLibraryResource(lon, lat, chosen, seed)) {
        found = chosen;
        return;
    }
    DSF_LocateResourceNoLib(kind, name, package_path, warn, found);
}

// The library's files for the name at the tile, then the file the package
// search finds; returns how many of them are the library's.
static size_t primary_files(int lon, int lat, int kind, const std::string& name,
                            const std::string& package_path, bool warn,
                            weighted_list<std::string>& files)
{
    DSF_LookupLibraryResourceMultiple(lon, lat, name, files);
    const size_t library = files.size();
    std::string own;
    DSF_LocateResourceNoLib(kind, name, package_path, warn && files.empty(), own);
    if (!own.empty()) files.add(own, 1);
    return library;
}

void DSF_LocateResourcePrimaryMultiple(int lon, int lat, int kind, const std::string& name,
                                       const std::string& package_path, bool warn,
                                       weighted_list<std::string>& files)
{
    primary_files(lon, lat, kind, name, package_path, warn, files);
}

void DSF_LocateResourceSecondary(int kind, int parent_kind, const std::string& parent_dir,
                                 const std::string& name, bool warn, std::string& found)
{
    found.clear();
    bool image = kind == 1;
    std::vector<std::string> candidates;

    if (!parent_dir.empty()) add_candidates(candidates, parent_dir, name, image);

    std::string package = extract_package(parent_dir);
    if (!package.empty()) {
        if (kind == 2)
            add_candidates(candidates, package + "custom terrain textures:", name, false);
        else if (image)
            add_candidates(candidates,
                           package + (parent_kind == 2 ? "custom terrain textures:"
                                                       : "custom object textures:"),
                           name, true);
        else if (kind >= 3 && kind <= 7)
            add_candidates(candidates, package + "custom objects:", name, false);
    }
    add_global_candidates(candidates, kind, name);

    if (first_found(candidates, found) || !warn) return;
    for (const std::string& c : candidates)
        xer << "Failed to find resource '" << name << "' (parent = '" << parent_dir << "' at '"
            << DSF_SlashedPath(c) << "'\n";
}

// The library's files for the name at the tile, then the file
// DSF_LocateResourceSecondary finds; returns how many of them are the
// library's.
static size_t secondary_files(int lon, int lat, int kind, int parent_kind,
                              const std::string& parent_dir, const std::string& name, bool warn,
                              weighted_list<std::string>& files)
{
    DSF_LookupLibraryResourceMultiple(lon, lat, name, files);
    const size_t library = files.size();
    std::string own;
    DSF_LocateResourceSecondary(kind, parent_kind, parent_dir, name, warn && files.empty(), own);
    if (!own.empty()) files.add(own, 1);
    return library;
}

void DSF_LocateResourceSecondaryMultipleWithLibrary(int lon, int lat, int kind, int parent_kind,
                                                    const std::string& parent_dir,
                                                    const std::string& name, bool warn,
                                                    weighted_list<std::string>& files)
{
    secondary_files(lon, lat, kind, parent_kind, parent_dir, name, warn, files);
}

// [SECTION] Using what the look-ups find

int DSF_UseResourcePrimary(int lon, int lat, int kind, const std::string& name,
                           const std::string& package_path, bool warn, int seed,
                           const char* failure, const lib_use_fn& use, std::string* file)
{
    std::string chosen = name;
    if (DSF_LookupLibraryResource(lon, lat, chosen, seed)) {
        // The install's own file: its library's, else what its folders give.
        std::string own = name;
        if (!DSF_LookupLibraryResourceInstalled(own))
            DSF_LocateResourceNoLib(kind, name, package_path, false, own);
        return DSF_UseLibraryFileOr(name, chosen, own, failure, use, file) ? 1 : -1;
    }
    std::string found;
    DSF_LocateResourceNoLib(kind, name, package_path, warn, found);
    if (found.empty()) return 0;
    if (file) *file = found;
    return use(found) ? 1 : -1;
}

size_t DSF_UseResourcePrimaryMultiple(int lon, int lat, int kind, const std::string& name,
                                      const std::string& package_path, bool warn,
                                      const char* failure, const lib_use_weighted_fn& use,
                                      std::vector<std::string>* refused)
{
    weighted_list<std::string> files;
    const size_t library = primary_files(lon, lat, kind, name, package_path, warn, files);
    return DSF_UseLibraryFiles(name, files, library, failure, use, refused);
}

size_t DSF_UseResourceSecondaryMultipleWithLibrary(int lon, int lat, int kind, int parent_kind,
                                                   const std::string& parent_dir,
                                                   const std::string& name, bool warn,
                                                   const char* failure,
                                                   const lib_use_weighted_fn& use,
                                                   std::vector<std::string>* refused)
{
    weighted_list<std::string> files;
    const size_t library =
        secondary_files(lon, lat, kind, parent_kind, parent_dir, name, warn, files);
    return DSF_UseLibraryFiles(name, files, library, failure, use, refused);
}

// [SECTION] Names written into another folder

// Whether a reader of a definition in folder dir takes name as the name of
// a resource: one word, relative, within the install folder and short
// enough to be a path there, as the readers and the look-up test it.
static bool name_readable(const std::string& dir, const std::string& name)
{
    static const std::string word_ends(" \t\r\n\0", 5);
    return !name.empty() && name.find_first_of(word_ends) == std::string::npos && name[0] != '/' &&
           name[0] != '\\' && data_path_allowed(dir + name) &&
           app_path.size() + dir.size() + name.size() <= full_path_max &&
           (app_path.empty() || name.find(app_path) == std::string::npos);
}

// Whether a look-up's result is the file: the same file on disk, or the same
// path once normalised.
static bool found_is(const std::string& found, const std::string& file)
{
    return !found.empty() &&
           (normal_path(found) == normal_path(file) || same_file(found, file) == 1);
}

static bool library_exports(const std::string& name)
{
    weighted_list<std::string> files;
    return DSF_LookupLibraryResourceAnywhereMultiple(name, files) != 0;
}

bool DSF_NameFromFolder(int kind, int parent_kind, const std::string& to_dir,
                        const std::string& name, const std::string& file, std::string& out,
                        std::string& why, int found_before)
{
    const bool there = found_before < 0 ? file_is_there(file) == 1 : found_before != 0;
    auto finds = [&](const std::string& candidate) {
        if (!name_readable(to_dir, candidate)) return false;
        if (!there && normal_path(to_dir + candidate) != normal_path(file)) return false;
        std::string found;
        DSF_LocateResourceSecondary(kind, parent_kind, to_dir, candidate, false, found);
        // A file that isn't there is named so that the look-up finds no
        // other: an image's look-up takes the name's last four characters
        // for its extension, which a shorter form of the path can move.
        return there ? found_is(found, file) : found.empty();
    };
    if (finds(name)) {
        out = name;
        return true;
    }
    const std::string path = path_from_folder(to_dir, file);
    if (finds(path)) {
        out = path;
        return true;
    }
    // The file as an alert names it: install-relative, in normal form.
    const std::string shown = normal_path(file);
    if (path.find_first_of(" \t") != std::string::npos)
        why = shown + " would be named " + path + " from there, which holds a blank.";
    else
        why = shown + " can't be named from there.";
    return false;
}

bool DSF_NameForFolder(int kind, int parent_kind, bool library, const std::string& from_dir,
                       const std::string& to_dir, const std::string& name, std::string& out,
                       std::string& why)
{
    std::string file, from_there;
    DSF_LocateResourceSecondary(kind, parent_kind, from_dir, name, false, file);
    if (library && library_exports(name)) {
        // The library's files stay; the one beside must stay too.
        DSF_LocateResourceSecondary(kind, parent_kind, to_dir, name, false, from_there);
        if (file.empty() ? from_there.empty() : found_is(from_there, file)) {
            out = name;
            return true;
        }
        why = name + " is a name of the scenery library, and its file " +
              normal_path(file.empty() ? from_dir + name : file) +
              " can't be named beside it from there.";
        return false;
    }
    // A name that finds nothing keeps finding nothing, though a file may lie
    // at its path once the path is taken in its normal form.
    const bool found = !file.empty();
    if (!found) file = normal_path(from_dir + name);
    if (!DSF_NameFromFolder(kind, parent_kind, to_dir, name, file, out, why, found)) return false;
    if (library && out != name && library_exports(out)) {
        why = normal_path(file) + " would be named " + out +
              " from there, which the scenery library exports.";
        return false;
    }
    return true;
}
