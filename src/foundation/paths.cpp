/*
 * Turns install-folder relative names into full paths, checks and rewrites relative names, and
 * opens the shared output stream. app_full_path and ouf_open both refuse a name that holds
 * app_path, put app_path in front and pass the result through set_dir_chars, which calls findPath
 * only when g_case_sensitive is set. data_path_allowed, normal_path and path_from_folder work on
 * the text alone and never look at the disk.
 */
#include "foundation/paths.h"

#include "foundation/alert.h"
#include "foundation/globals.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

// A relative path must never hold the install folder itself: that would be
// an absolute path slipping through. An empty install folder (not found at
// start-up) holds nothing.
static bool names_app_path(const std::string& rel)
{
    // The folder is looked for anywhere in the name, not just at its start; the size test only
    // spares a search that could not match.
    return !app_path.empty() && rel.size() >= app_path.size() &&
           rel.find(app_path) != std::string::npos;
}

static bool refuse_absolute(const std::string& rel)
{
    if (!names_app_path(rel)) return false;
    MACIBM_alert(0, "We are getting a file string that is not Q-System relative!",
                 "This is illegal! All paths must be Q-System relative!",
                 "The path in question is:", rel, ALERT_fatal);
    return true;
}

std::string app_full_path(const std::string& rel)
{
    if (refuse_absolute(rel)) return std::string();
    std::string full = app_path + rel;
    set_dir_chars(full);
    return full;
}

void set_dir_chars(std::string& path)
{
    // Measured with app_path already in front: 499 characters pass, 500 do not. The path is
    // emptied so that, if the alert returns, the caller does not go on with the overlong name.
    if (path.size() > full_path_max) {
        MACIBM_alert(0, "String too long!", path, "", "", ALERT_fatal);
        path.clear();
        return;
    }
    for (char& c : path)
        if (c == '\\' || c == ':') c = '/';
    // findPath writes straight into the string's own buffer, which works only because it never
    // changes the length.
    if (g_case_sensitive) findPath(&path[0]);
}

static bool exists(const std::string& path)
{
    // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
    // existing.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void findPath(char* path)
{
    if (!path || !*path || exists(path)) return;
    const size_t len = strlen(path);
    size_t start = path[0] == '/' ? 1 : 0;
    while (start < len) {
        size_t end = start;
        while (end < len && path[end] != '/')
            ++end;
        if (end > start) {
            std::string prefix(path, start);
            std::string comp(path + start, end - start);
            // A component that exists as written is kept, so the folder is only
            // searched where the case really differs.
            if (!exists(prefix + comp)) {
                DIR* dir = opendir(prefix.empty() ? "." : prefix.c_str());
                if (!dir) return;
                bool found = false;
                while (struct dirent* e = readdir(dir)) {
                    if (strcasecmp(e->d_name, comp.c_str()) == 0 &&
                        strlen(e->d_name) == comp.size()) {
                        // Equal lengths let the entry's name overwrite the component without
                        // moving the rest of the path. Later prefixes are cut from path and so use
                        // the repaired name.
                        memcpy(path + start, e->d_name, comp.size());
                        found = true;
                        break;
                    }
                }
                closedir(dir);
                // For a file about to be created, the folders before it are repaired by now and
                // its own name stays as given.
                if (!found) return;
            }
        }
        start = end + 1;
    }
}

bool data_path_allowed(const std::string& rel)
{
    if (!rel.empty() && (rel[0] == '/' || rel[0] == '\\')) return false;
    // Counts the folders entered below the install folder: "a/../../b" goes 1, 0, -1 and is
    // refused at the second "..", while "a/../b" goes 1, 0, 1 and passes.
    int depth = 0;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find_first_of("/\\:", start);
        if (end == std::string::npos) end = rel.size();
        const size_t n = end - start;
        if (n == 2 && rel.compare(start, 2, "..") == 0) {
            if (--depth < 0) return false;
        } else if (n > 0 && !(n == 1 && rel[start] == '.')) {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

// A path's names between its separators, empty and "." ones left out and
// each "name/.." step taken out.
static std::vector<std::string> path_names(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\:", start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        // A ".." with no name before it to take out is kept: "a/../../b" gives ".." and "b".
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

static bool ends_with_separator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\' || path.back() == ':');
}

std::string normal_path(const std::string& rel)
{
    std::string out;
    for (const std::string& part : path_names(rel))
        out += (out.empty() ? "" : "/") + part;
    // A path that cancels out, such as "a/../", stays empty; a lone '/' would make it absolute.
    if (!out.empty() && ends_with_separator(rel)) out += '/';
    return out;
}

std::string path_from_folder(const std::string& from_dir, const std::string& to)
{
    const std::vector<std::string> from = path_names(from_dir);
    const std::vector<std::string> names = path_names(to);
    size_t common = 0;
    while (common < from.size() && common < names.size() && from[common] == names[common] &&
           from[common] != "..")
        ++common;
    std::string out;
    // From "a/b/" to "a/c/d.png" only a is shared: b costs one "../", then the rest follows,
    // giving "../c/d.png".
    for (size_t i = common; i < from.size(); ++i)
        out += "../";
    for (size_t i = common; i < names.size(); ++i)
        out += names[i] + (i + 1 < names.size() ? "/" : "");
    // When `to` is from_dir itself or a folder above it, no names are left and the result is empty
    // or already ends in "../".
    if (common < names.size() && ends_with_separator(to)) out += '/';
    return out;
}

bool ouf_open(const std::string& path, int kind, int version, const std::string& copyright)
{
    if (kind != file_kind_binary && kind != file_kind_text) {
        MACIBM_alert(0, "Bad ouf_open type!", path, "", "", ALERT_fatal);
        return false;
    }
    if (refuse_absolute(path)) return false;
    std::string full = app_path + path;
    // Written files always get a lower-case extension.
    if (full.size() > 3)
        for (size_t i = full.size() - 3; i < full.size(); ++i)
            if (full[i] >= 'A' && full[i] <= 'Z') full[i] = char(full[i] - 'A' + 'a');
    // Kept for the warning, since set_dir_chars changes separators and may empty the path.
    const std::string shown = full;
    set_dir_chars(full);

    ouf.clear();
    // A file still open from an earlier call is closed first, as open fails on a stream that is
    // already open. The clear after it drops an error the close may have set.
    if (ouf.is_open()) ouf.close();
    ouf.clear();
    if (kind == file_kind_binary) {
        ouf.open(full, std::ios::out | std::ios::trunc | std::ios::binary);
        // The shifts give the bytes from the top down: version 1100 is written as 0, 0, 4, 76.
        const unsigned v = (unsigned)version;
        const char head[5] = {'a', char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        ouf.write(head, 5);
    } else {
        ouf.open(full, std::ios::out | std::ios::trunc);
        ouf.setf(std::ios::fixed, std::ios::floatfield);
        ouf << "A\n" << version << " version";
        if (copyright != "no-copyright-string") ouf << copyright;
        ouf << "\n";
    }
    if (!ouf.good()) ouf_open_warning(shown);
    return ouf.good();
}

void ouf_open_warning(const std::string& shown)
{
    MACIBM_alert(0,
                 "I could not save the file! Could the directory that the file sits in be "
                 "missing? Or flagged as READ-ONLY by the operating system? (Windows machines "
                 "typically do this).",
                 shown,
                 "Could the file be flagged as read-only? This happens in Windows if you copy "
                 "it from a CD!",
                 "Try putting this stg.in the background and then flag the file as NOT "
                 "read-only, or creating the folder listed in the path above.",
                 ALERT_warning);
}
