#include "shell/prefs.h"

#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "foundation/xtime.h"
#include "shell/app_hooks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const pref_display_path = "Resources:preferences:Res Q-System.prf";
const char* const pref_settings_path = "Resources:preferences:Set Veldmark.prf";

pref_class pref;

// [SECTION] scan_class

scan_class::scan_class(const std::string& path, int write) : mode(write ? 1 : 0)
{
    if (mode) {
        path_ = path;
        text_ = "A\n" + std::to_string(pref_version) + " version\n";
        return;
    }
    values.clear();
    xmap_class file(path);
    const int versions[] = {pref_version, 0};
    if (!file.check_file(file_kind_text, versions, nullptr)) return;
    // Each line: the key up to a blank or line end, then the rest of the
    // line after the blanks. The scanners step over empty lines.
    while (!file.at_end()) {
        std::string key, value;
        file.TXT_str_scan_space(&key);
        file.TXT_str_scan_eoln(&value);
        if (!key.empty()) values[key] = value;
    }
}

// The file's path as the log shows it, with '/' separators.
static std::string shown_path(const std::string& path)
{
    std::string shown = path;
    slash_separators(shown);
    return shown;
}

scan_class::~scan_class()
{
    if (!mode) return;
    std::string full = app_path + path_;
    set_dir_chars(full);
    if (replace_file_text(full, text_)) return;
    const int err = errno;
    xer << "Warning: the preferences file " << shown_path(path_) << " could not be saved ("
        << strerror(err) << "); the old one is kept.\n";
    xer.flush();
    // A file that can't be opened for writing (its folder missing, the file
    // or folder read-only) is shown as the stream's opener shows it; a write
    // cut short (a full disk, the file-size limit) is only logged.
    if (err != ENOSPC && err != EFBIG && err != EDQUOT && err != EIO)
        ouf_open_warning(app_path + path_);
}

int scan_class::int_io(int* value, const std::string& key)
{
    if (mode) {
        char text[32];
        snprintf(text, sizeof text, "%d", *value);
        text_ += key + " " + text + "\n";
        return 0;
    }
    auto it = values.find(key);
    if (it == values.end()) return 0;
    *value = atoi(it->second.c_str());
    return 1;
}

int scan_class::flt_io(float* value, const std::string& key)
{
    if (mode) {
        // "%f" of a float can need 39 digits before the point.
        char text[64];
        snprintf(text, sizeof text, "%f", (double)*value);
        text_ += key + " " + text + "\n";
        return 0;
    }
    auto it = values.find(key);
    if (it == values.end()) return 0;
    *value = (float)atof(it->second.c_str());
    return 1;
}

int scan_class::str_io(char* value, int size, const std::string& key)
{
    if (mode) {
        const std::string text(value, strnlen(value, (size_t)size));
        // A value is the rest of its line after the blanks and tabs that
        // follow the key: one that starts with a blank or tab would read back
        // without it, and a carriage return or line feed would end it there
        // and start another key's line. Such a value is written empty, and
        // reads as none.
        if (text.find_first_of("\r\n") != std::string::npos || text[0] == ' ' || text[0] == '\t') {
            text_ += key + " \n";
            xer << "Warning: the preferences file " << shown_path(path_) << " does not keep " << key
                << ": its value starts with a blank or holds a line end.\n";
            xer.flush();
            return 0;
        }
        text_ += key + " " + text + "\n";
        return 0;
    }
    auto it = values.find(key);
    if (it == values.end()) return 0;
    const size_t n = it->second.size() < (size_t)size - 1 ? it->second.size() : (size_t)size - 1;
    memcpy(value, it->second.data(), n);
    value[n] = 0;
    return 1;
}

// [SECTION] pref_class

static void io_display(scan_class& s)
{
    s.int_io(&mnw.x_res_req, "_x_res_req");
    s.int_io(&mnw.y_res_req, "_y_res_req");
    s.int_io(&mnw.col_res_req, "_col_res_req");
    s.int_io(&mnw.set_res, "_set_res");
    s.int_io(&mnw.lang, "_lang");
    s.int_io(&mnw.alias_req, "_alias_req");
    s.int_io(&mnw.keylist_up, "_keylist_up");
    s.int_io(&mnw.sec_mon_inuse, "_sec_mon_inuse");
    s.int_io(&mnw.prefs_found, "_prefs_found");
    s.flt_io(&xtim.prd_FM, "_prd_FM");
    s.flt_io(&xtim.prd_UI, "_prd_UI");

    // A window narrower than the 1024 x 768 layout, or absurdly large, is
    // taken back to the layout's size; language 6 has no texts of its own.
    if (mnw.x_res_req < 1024 || mnw.x_res_req > 9999) mnw.x_res_req = 1024;
    if (mnw.y_res_req < 768 || mnw.y_res_req > 9999) mnw.y_res_req = 768;
    if (mnw.lang == 6) mnw.lang = 0;
}

static void io_settings(scan_class& s)
{
    // The planet and the reference tile pass through local values: reading
    // applies them together, and a missing key takes its default.
    int planet = 0;
    float lon_wes = -118.0f;
    float lat_sou = 34.0f;
    if (s.mode && MACIBM_world_hooks.get_reference)
        MACIBM_world_hooks.get_reference(&planet, &lon_wes, &lat_sou);
    s.int_io(&planet, "_planet");
    s.flt_io(&lon_wes, "_lon_wes");
    s.flt_io(&lat_sou, "_lat_sou");
    // Reading places the reference point and loads its tile.
    if (!s.mode && MACIBM_world_hooks.set_reference)
        MACIBM_world_hooks.set_reference(planet, lon_wes, lat_sou);

    // The 2-D map's view, read after the tile load that re-centres it.
    int map_is_3d = 0;
    float viewer[3] = {0.0f, 0.0f, 0.0f};
    const MACIBM_world_hooks_t& h = MACIBM_world_hooks;
    s.int_io(h.map_is_3d ? h.map_is_3d : &map_is_3d, "_map_is_3d");
    s.flt_io(h.viewer[0] ? h.viewer[0] : &viewer[0], "_viewer_x");
    s.flt_io(h.viewer[1] ? h.viewer[1] : &viewer[1], "_viewer_y");
    s.flt_io(h.viewer[2] ? h.viewer[2] : &viewer[2], "_viewer_z");

    s.int_io(&stg.plot_objects, "_plot_objects");
    s.int_io(&stg.plot_roads, "_plot_roads");
    s.int_io(&stg.plot_soft, "_plot_soft");
    s.int_io(&stg.plot_2D, "_plot_2D");
    s.str_io(stg.facade_file_name, stg_path_size, "_facade_file_name");
}

void pref_class::IO_set(int op, int write)
{
    scan_class s(op == pref_op_display ? pref_display_path : pref_settings_path, write);
    if (op == pref_op_display)
        io_display(s);
    else if (op == pref_op_settings)
        io_settings(s);
}

int pref_class::IO_sta(int, int, std::string)
{
    return 0;
}
