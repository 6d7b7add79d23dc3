#include "foundation/file_list.h"

#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

int g_file_type[g_file_count];

static const struct {
    const char* ext;
    int type;
} kExtTypes[] = {
    {".BMP", 2},  {".PNG", 2},  {".ACF", 3},  {".AFL", 4},  {".WPN", 5},  {".WAV", 6},
    {".OBJ", 7},  {".FDR", 8},  {".SIT", 9},  {".SMO", 10}, {".TXT", 11}, {".FMS", 12},
    {".TRA", 14}, {".CAR", 15}, {".SPA", 16}, {".REG", 17},
};

// The panel folder with "/" separators; paths starting with it, less its
// last three characters, are never offered as panel pictures.
static const char kPanelFolder[] = "Resources/bitmaps/cockpit/-PANELS-/";

// The type its last four characters give a name, or -1.
static int extension_type(const std::string& name)
{
    if (name.size() < 4) return -1;
    char ext[5];
    for (int i = 0; i < 4; ++i) {
        char c = name[name.size() - 4 + i];
        ext[i] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    ext[4] = 0;
    for (const auto& e : kExtTypes)
        if (strcmp(ext, e.ext) == 0) return e.type;
    return -1;
}

// Panel pictures exclude the panel folder itself and the numbered variants
// "name-1." to "name-4." of a three-letter extension.
static bool panel_picture_excluded(const std::string& rel)
{
    const size_t prefix = sizeof kPanelFolder - 1 - 3;
    if (rel.size() >= prefix && strncasecmp(rel.c_str(), kPanelFolder, prefix) == 0) return true;
    if (rel.size() < 6) return false;
    const char* part = rel.c_str() + rel.size() - 6;
    return part[0] == '-' && part[1] >= '1' && part[1] <= '4' && part[2] == '.';
}

int opensave_takeit(int index, int filter)
{
    if (index < 0 || index >= g_file_count) return 0;
    const std::string& rel = g_path_rel[index];
    if (rel.size() > full_path_max) {
        MACIBM_alert(0, "String too long!", rel, "", "", ALERT_fatal);
        return 0;
    }

    int type = extension_type(g_file[index]);
    if (type >= 0) g_file_type[index] = type;
    type = g_file_type[index];

    if (filter == file_type_panel && panel_picture_excluded(rel)) return 0;

    const std::string& name = g_file[index];
    if (name.empty() || name[0] == '.') return 0;
    return (type == file_type_folder || type == filter || filter == 0 ||
            (filter == file_type_panel && type == file_type_picture))
               ? 1
               : 0;
}

int opensave_getitems(int filter)
{
    // Only the separators: the case repair works on the full path below.
    slash_separators(wrk_path);

    std::string folder = app_path + wrk_path;
    if (!folder.empty() && folder.back() != '/') {
        MACIBM_alert(0, "Working path does not appear to be a directory!",
                     "This is not consistent with my labelling practices!",
                     "I need to end all paths with the directory indicator!", folder,
                     ALERT_fatal);
        return 0;
    }
    set_dir_chars(folder);

    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    // Listed in name order, byte for byte, whatever order the file system
    // keeps: scenery packages take their priority from this order.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    std::sort(names.begin(), names.end());

    int count = 0;
    for (const std::string& name : names) {
        if (count >= g_file_count) break;
        struct stat st, lst;
        bool is_folder = fstatat(dirfd(dir), name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        // An entry whose path would pass the longest full path can't be
        // opened by anything: it isn't listed.
        if (app_path.size() + wrk_path.size() + name.size() + (is_folder ? 1 : 0) > full_path_max)
            continue;
        g_file[count] = name;
        g_path_rel[count] = wrk_path + name;
        g_file_type[count] = is_folder ? file_type_folder : file_type_plain;
        // A link to a folder is listed as a file, so the panel never descends through it.
        if (is_folder && fstatat(dirfd(dir), name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(lst.st_mode))
            g_file_type[count] = file_type_plain;
        if (g_file_type[count] == file_type_folder) g_path_rel[count] += '/';
        if (opensave_takeit(count, filter)) ++count;
    }
    closedir(dir);
    return count;
}
