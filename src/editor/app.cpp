#include "editor/app.h"

#include "editor/degree_view.h"
#include "editor/facade_doc.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"
#include "editor/terrain_editor.h"
#include "aircraft/veh_record.h"
#include "airports/apt_inflate.h"
#include "airports/apt_layout.h"
#include "airports/apt_list.h"
#include "airports/light_library.h"
#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "engine/pmap.h"
#include "engine/shell_hooks.h"
#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "gfx/texture_manager.h"
#include "scenery/airport_flatten.h"
#include "shell/about.h"
#include "ui/draw2d.h"
#include "ui/labels.h"
#include "ui/screens.h"

#include <cerrno>

// [SECTION] Modes

// The degree view's keys (zoom, pan and the tile capture) take mode 0's key
// entry; its map area is drawn after its screen (deg_map_area).
APP_mode_t app_modes[mode_count] = {
    {handle_deg, handle_deg_key}, // degree view
    {handle_fac, handle_fac_key}, // facade editor
    {handle_for, handle_for_key}, // forest editor
    {handle_roa, handle_roa_key}, // road editor
    {handle_ter, handle_ter_key}, // terrain texture editor
};

// The label of mode i's tab is language text mode_tab_text + i.
constexpr int mode_tab_text = 100;

// [SECTION] Helpers of the editors

int APP_wheel_key(int key)
{
    switch (key) {
    case '=':
        mnw.wheel += 1;
        return 1;
    case '+':
        mnw.wheel += 2;
        return 1;
    case '-':
        mnw.wheel -= 1;
        return 1;
    case '_':
        mnw.wheel -= 2;
        return 1;
    }
    return 0;
}

int APP_slot_loaded(int slot)
{
    return slot > 0 && slot < (int)tman.refs.size() &&
           tman.refs[(size_t)slot].tex_name == (unsigned)slot;
}

int APP_path_fits(const std::string& path, const char* what)
{
    if (path.size() < (size_t)stg_path_size && app_path.size() + path.size() <= full_path_max)
        return 1;
    MACIBM_alert(0, what, path, "Choose a shorter name or folder; nothing was written or changed.",
                 "", ALERT_warning);
    return 0;
}

int APP_may_write(const std::string& path)
{
    const bool inside = data_path_allowed(path);
    std::string full, target;
    int err = 0;
    // A path too long to name a file names none: the writer refuses it.
    if (inside && app_path.size() + path.size() <= full_path_max) {
        full = app_path + path;
        set_dir_chars(full);
        err = replaced_file(full, target);
    }
    if (!inside || err == EPERM) {
        MACIBM_alert(0, "Warning: a file outside the install folder can't be written:", path,
                     "Nothing was written.", inside ? "It is a link to a file outside it." : "",
                     ALERT_warning);
        return 0;
    }
    // The document as the artist opened it, whatever file its links lead to.
    const bool below = full.compare(0, app_path.size(), app_path) == 0;
    const std::string named = normal_path(below ? full.substr(app_path.size()) : path);
    if (err == ELOOP) {
        MACIBM_alert(0, "Warning: a file reached through too many links can't be written:", named,
                     "Nothing was written.", "Its links form a loop or a chain of more than 40.",
                     ALERT_warning);
        return 0;
    }
    if (!full.empty() && !err && file_is_read_only(target)) {
        MACIBM_alert(0, "Warning: a read-only file can't be written:", named,
                     "Nothing was written.", "", ALERT_warning);
        return 0;
    }
    return 1;
}

int APP_may_replace(const std::string& path, const std::string& own)
{
    if (!file_is_there(path)) return 1;
    if (!own.empty() && same_file(path, own)) return 1;
    return fac_replace_question(path) == 1 ? 1 : 0;
}

std::string APP_with_extension(const std::string& path, const char* ext, bool replace_own)
{
    const size_t sep = path.find_last_of("/:\\");
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    const size_t name_size = path.size() - start;
    if (replace_own) {
        if (name_size > 4 && path[path.size() - 4] == '.')
            return path.substr(0, path.size() - 4) + ext;
        return path + ext;
    }
    if (name_size > 1 && path.find('.', start + 1) != std::string::npos) return path;
    return path + ext;
}

// [SECTION] Start-up and the map frame

// The degree view's region reload, with the engine's shift kind.
static void load_region_hook(float d_lon, float d_lat, int kind)
{
    load_region(d_lon, d_lat, (scenery_shift_t)kind);
}

void APP_install_engine_hooks()
{
    REN_hooks.read_planet_nav = read_planet_nav;
    REN_hooks.airport_load_lights = REN_airport_load_lights;
    REN_hooks.airport_load_curved_defs = REN_airport_load_curved_defs;
    REN_hooks.load_region = load_region_hook;
    REN_hooks.handle_airport = handle_airport;
    REN_hooks.make_airport_inflatable = REN_make_airport_inflatable;
    REN_hooks.region_airports = APT_region_airports;
    REN_hooks.airport_code_name = APT_airport_code_name;
    REN_hooks.viewer = VEH_viewer;
}

void APP_install_hooks()
{
    REN_install_shell_hooks();
    APT_install_list_hooks();
    APP_install_engine_hooks();
}

int APP_quit_asks()
{
    return fac_is_dirty || for_is_dirty || roa_is_dirty;
}

int APP_check_save_all()
{
    // The first document whose question is cancelled, or whose chosen save
    // failed, keeps the program running; the documents after it aren't
    // asked about.
    return check_save_fac() && check_save_for() && check_save_roa();
}

void APP_reset_editors()
{
    fac_reset();
    for_reset();
    roa_reset();
    ter_reset();
}

void APP_clear_settings()
{
    stg = stg_class();
    stg.plot_objects = 1;
    stg.plot_roads = 1;
    stg.plot_soft = 1;
    stg.plot_2D = 1;
}

APP_map_frame_t APP_map_frame(int w, int h)
{
    APP_map_frame_t f;
    f.left = 120;
    f.bottom = 25;
    f.right = (float)(w - 15);
    f.top = (float)(h - 99);
    f.width = f.right - 120;
    f.height = f.top - 25;
    return f;
}

void APP_place_map_frame()
{
    // The window in interface units, whole numbers.
    const int w = (int)(mnw.x_res / mnw.ui_scale);
    const int h = (int)(mnw.y_res / mnw.ui_scale);
    const APP_map_frame_t frame = APP_map_frame(w, h);
    pmap.frame_left = frame.left;
    pmap.frame_bottom = frame.bottom;
    pmap.frame_right = frame.right;
    pmap.frame_top = frame.top;
    pmap.frame_width = frame.width;
    pmap.frame_height = frame.height;
}

void setup_for_mode(int mode)
{
    stg.edit_mode = mode;
    APP_place_map_frame();
    MACIBM_startwind(screen_main);
}

// [SECTION] The platform's hooks

void APP_update()
{
    float back[4];
    const bool cleared = OGL_plot_back_col(back);
    if (mnw.scr_id != screen_main) return;
    // The degree view always opens again in 2-D after another mode was used.
    if (stg.edit_mode != mode_degree) pmap.map_is_3d = 0;
    if (cleared)
        BTN_fillwin_over(1, 1, back);
    else
        BTN_fillwin(1, 1);

    for (int i = 0; i < mode_count; ++i)
        if (BTN_tab(i, 0, &stg.edit_mode, i, stls[mode_tab_text + i + 1])) setup_for_mode(i);

    const int mode = stg.edit_mode;
    if (mode >= 0 && mode < mode_count && app_modes[mode].screen) app_modes[mode].screen();
    if (mode == mode_degree) deg_map_area();
}

void APP_handlekey(int type, int value)
{
    const int mode = stg.edit_mode;
    if (mode >= 0 && mode < mode_count && app_modes[mode].key) app_modes[mode].key(type, value);
}

void APP_handlemenu(int id)
{
    switch (id) {
    case cmd_about:
        MACIBM_about();
        break;
    case cmd_planet_earth:
    case cmd_planet_mars:
        // The planet's airports, the reference point and its tile; then the
        // airport list is read once more, as the planet command always has.
        atmo.set_to_planet(id - cmd_planet_earth);
        read_planet_nav();
        break;
    case cmd_quit:
        if (APP_check_save_all()) app_done = 1;
        break;
    case cmd_new_facade:
        handle_new_facade();
        break;
    case cmd_open_facade:
        handle_open_facade();
        break;
    case cmd_save_facade:
        handle_save_facade();
        break;
    case cmd_new_forest:
        handle_new_forest();
        break;
    case cmd_open_forest:
        handle_open_forest();
        break;
    case cmd_save_forest:
        handle_save_forest();
        break;
    default:
        break;
    }
}
