// Layer: foundation, the lowest; it includes no other folder.
// Program-wide globals and unit constants.
//
// The foundation's globals are defined in globals.cpp in one fixed order, so
// they are constructed before main in that order and destroyed at exit in
// reverse. Records with their own header declare their global there (`mnw`
// in foundation/window_state.h, `xtim` in foundation/xtime.h) and are defined
// in globals.cpp all the same, to keep that order. Records of the folders
// above are defined in the folder that owns them.
#pragma once

#include "foundation/nav_records.h"
#include "foundation/weighted_list.h"

#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

// [SECTION] Unit conversions
// Single-precision values; each is the float rounding of the formula beside it.

// Base constants.
constexpr float lbstokgs = 0.4535925f;      // pounds to kilograms
constexpr float fttomtrs = 0.3048f;         // feet to metres
constexpr float hptowatt = 745.7f;          // horsepower to watts
constexpr float con_pi = 3.1415927f;        // pi
constexpr float ktstofps = 1.6878098f;      // knots to feet per second
constexpr float con_g = 9.79828f;           // gravity, m/s^2
constexpr float earth_sl_P_hg = 29.92f;     // sea-level pressure, inches of mercury
constexpr float earth_sl_P_pas = 101325.0f; // sea-level pressure, pascals
constexpr float nm_to_sm = 1.1507795f;      // nautical miles to statute miles
constexpr float psitopas = 6895.0f;         // pounds per square inch to pascals

constexpr float kgstolbs = 2.204622f;      // 1 / lbstokgs
constexpr float mtrstoft = 3.28084f;       // 1 / fttomtrs
constexpr float watttohp = 0.0013410219f;  // 1 / hptowatt
constexpr float radtodeg = 57.295776f;     // 180 / pi
constexpr float degtorad = 0.017453294f;   // pi / 180
constexpr float fpstokts = 0.5924838f;     // 1 / ktstofps
constexpr float ktstomsc = 0.5144445f;     // ktstofps * fttomtrs
constexpr float msctokts = 1.9438444f;     // 1 / ktstomsc
constexpr float rpmtorsc = 0.104719765f;   // 2 pi / 60
constexpr float rsctorpm = 9.549295f;      // 1 / rpmtorsc
constexpr float fpmtomsc = 0.00508f;       // fttomtrs / 60
constexpr float msctofpm = 196.85039f;     // 60 / fttomtrs
constexpr float nmtomtrs = 1852.0f;        // nautical miles to metres
constexpr float mtrstonm = 0.0005399568f;  // 1 / 1852
constexpr float smtomtrs = 1609.344f;      // 5280 * fttomtrs
constexpr float mtrstosm = 0.0006213712f;  // 1 / smtomtrs
constexpr float sftosmtr = 0.09290304f;    // fttomtrs^2
constexpr float smtrtosf = 10.76391f;      // 1 / sftosmtr
constexpr float lbstontn = 4.4444265f;     // lbstokgs * con_g (pounds force to newtons)
constexpr float ntntolbs = 0.2250009f;     // 1 / lbstontn
constexpr float ftlbtonm = 1.3546612f;     // fttomtrs * lbstontn
constexpr float nmtoftlb = 0.73819196f;    // 1 / ftlbtonm
constexpr float endtomed = 514.9391f;      // slug/ft^3 to kg/m^3
constexpr float medtoend = 0.0019419773f;  // 1 / endtomed
constexpr float enptomep = 47.83941f;      // lb/ft^2 to pascals
constexpr float meptoenp = 0.020903269f;   // 1 / enptomep
constexpr float enItomtI = 0.042140123f;   // lb ft^2 to kg m^2
constexpr float mtltoenl = 23.730354f;     // 1 / enItomtI
constexpr float pasto_hg = 0.00029528743f; // pascals to inches of mercury
constexpr float hg_topas = 3386.5308f;     // inches of mercury to pascals
constexpr float milto_hg = 0.029528743f;   // millibars to inches of mercury
constexpr float hg_tomil = 33.86531f;      // inches of mercury to millibars
constexpr float sm_to_nm = 0.86897624f;    // 1 / nm_to_sm
constexpr float lbhtokgs = 0.00012599792f; // pounds per hour to kg per second
constexpr float kgstolbh = 7936.639f;      // kg per second to pounds per hour
constexpr float pastopsi = 0.00014503264f; // 1 / psitopas
constexpr float msctomph = 2.2369363f;     // 3600 / smtomtrs
constexpr float mphtomsc = 0.44704f;       // smtomtrs / 3600
constexpr float scn_vis_ele = 30480.0f;    // 100000 feet in metres

// [SECTION] Folder strings (install-folder relative)
constexpr const char* ear_path = "Resources:Earth nav data:";
constexpr const char* mar_path = "Resources:Mars nav data:";
constexpr const char* acf_path = "Aircraft:";
constexpr const char* afl_path = "Airfoils:";
constexpr const char* wpn_path = "Weapons:";

// [SECTION] Globals
constexpr int g_file_count = 3000;    // entries of the file panel's listing tables
constexpr int stls_count = 2212;      // entries of the language text table
constexpr int stls_text_count = 1800; // text indices 0..1799
constexpr int stls_help_slot = 1803;  // hover help of this frame

extern std::string stl_input;                // typing buffer of the active text field
extern std::string stl_global;               // scratch string for alert and log lines
extern std::string g_file[g_file_count];     // names listed by the file panel
extern std::string g_path_rel[g_file_count]; // relative path of each listed item
extern std::string app_path;                 // the install folder, absolute, ending with '/'
extern int g_case_sensitive;         // the install folder's volume distinguishes letter case
extern std::string dvd_path;         // unused folder string
extern std::string wrk_path;         // working folder of the file panel
extern std::ofstream ouf;            // the stream that ouf_open opens (foundation/paths.h)
extern std::ofstream xer;            // the log "Log.txt"
extern std::ofstream cyc;            // dump stream; nothing opens it
extern std::ofstream dat;            // the data log "Data.txt"
extern std::string stls[stls_count]; // language texts: 0 the screen title, i + 1 text i

// The render record. The OpenGL extension detection (gfx/extensions.h) fills
// its first nine fields at start-up; the strings are the GL's own, not copies.
struct obj_mod_struct; // a loaded 3-D object (assets/obj_model.h)

struct ren_struct {
    float max_aniso = 0.0f;              // maximum texture anisotropy
    int tex_units = 0;                   // fixed-function texture units
    int tex_image_units = 0;             // texture image units of fragment programs
    int tex_coord_sets = 0;              // texture coordinate sets of vertex programs
    const char* gl_vendor = nullptr;     // GL_VENDOR
    const char* gl_renderer = nullptr;   // GL_RENDERER
    const char* gl_version = nullptr;    // GL_VERSION
    const char* gl_extensions = nullptr; // GL_EXTENSIONS
    float widest_point_or_line = 1.0f;   // the largest point size or line width the GL allows
    int night_vision = 0;                // 2-D colours drawn as monochrome green
    float global_alpha = 1.0f;           // multiplies the alpha of every 2-D colour
    float lit_level_1 = 0.0f;            // lighting levels of colr_class::set_lit_col
    float lit_level_2 = 0.0f;
    float light_alpha = 0.0f; // master alpha of airport light layers; set by nothing yet
    float curvature_x = 0.0f; // earth curvature under placed objects, degrees per metre of x;
    float curvature_z = 0.0f; // and of z; set by nothing, so placements stay flat
    // Optional passes of the terrain and water set-ups. The 2-D map clears the
    // map-pass flag and the overlay slot at every drawing; nothing sets them,
    // and nothing sets the sun-reflection flag.
    int map_pass = 0;       // the map pass (slot 326), and the extra light of the terrain draw
    int sun_reflection = 0; // water draws the sun-reflection texture (slot 342)
    int overlay_tex = 0;    // texture slot of the map overlay pass; 0 none
    // The fixed library objects that scenery building places by itself,
    // loaded by world start-up (engine/world_start.h) and cached for the run.
    weighted_list<obj_mod_struct*> balloons; // every variant, by weight
    obj_mod_struct* sam = nullptr;
    obj_mod_struct* sam_truck = nullptr;
    obj_mod_struct* seagull_far = nullptr;
    obj_mod_struct* seagull_glide = nullptr;
    obj_mod_struct* seagull_flap = nullptr;
    obj_mod_struct* carrier = nullptr;
    obj_mod_struct* frigate = nullptr;
    obj_mod_struct* oil_rig = nullptr;
    obj_mod_struct* oil_platform = nullptr;
    weighted_list<obj_mod_struct*> sailboats; // every variant, by weight
    obj_mod_struct* buoy = nullptr;
    obj_mod_struct* windsock = nullptr;
    obj_mod_struct* beacon_airport_big = nullptr;
    obj_mod_struct* beacon_airport = nullptr;
    obj_mod_struct* beacon_mil = nullptr;
    obj_mod_struct* beacon_heliport = nullptr;
    obj_mod_struct* beacon_seaport = nullptr;
    // Further fields of the record join here.
};
extern ren_struct ren;

// The application settings record: plot switches of the degree view, the
// editor mode and the files being edited. Zeroed before main; the editor's
// start-up sets the plot flags, the settings file keeps the four plot flags
// and the facade path.
constexpr int stg_path_size = 500; // a path holds at most 499 characters and its zero
struct stg_class {
    int plot_objects = 0;    // degree view: draw the road and object layers 1931..2000
    int plot_roads = 0;      // degree view: draw the road lines over the map
    int plot_soft = 0;       // soft terrain borders (texture alpha scaled by 4)
    int plot_2D = 0;         // degree view: draw the 2-D overlays
    int edit_mode = 0;       // current editor mode 0..4
    int plot_mode = 0;       // degree view: how the map draws, 0..4
    int overlay_tex = 0;     // non-zero while an overlay picture is loaded
    int selected_runway = 0; // runway drawn in the marking colour
    char facade_file_name[stg_path_size] = {}; // install-folder relative, empty when none
    char forest_file_name[stg_path_size] = {};
};
extern stg_class stg;

// The scene record. Zeroed before main; nothing in this program writes it.
// While ground_override is set, the full ground query of the terrain takes
// the point, normal and vector below instead of searching the scenery.
struct scn_struct {
    int ground_override = 0;
    float override_point[3] = {};  // local metres
    float override_normal[3] = {}; // unit
    float override_vec[3] = {};
};
extern scn_struct scn;

// Drawing parameters shared by object drawing and the terrain-height query.
// Zeroed before main.
struct plg_struct {
    int unused[3];
    int ground_code; // ground override of the full height query; written by nothing
    float obj_tag;   // tag of the object placement being drawn; read by nothing
};
extern plg_struct plg;

// Magnetic variation, degrees; zero, and nothing sets it.
extern float magv;

// Indices of the navigation items inside the loaded region (nav_records.h):
// rebuilt by the region after every tile load.
extern std::vector<int> loa_lcl_to_wrl;
extern std::vector<int> hia_lcl_to_wrl;
extern std::vector<int> fix_lcl_to_wrl;
extern std::vector<int> vor_lcl_to_wrl;
extern std::vector<int> ndb_lcl_to_wrl;

// [SECTION] The program's own version
constexpr const char* app_version_title = "Aviorne 8.50"; // as the about screen shows it
constexpr int app_build_number = 85017;                   // compared with the version server's

// [SECTION] Run state
extern int app_done; // the main loop's quit flag; set to 1 to end the program
// The window's close button was pressed while a modal screen (file panel,
// save-changes question, alert, about screen) was open: each modal screen
// closes as cancelled, and the frame loop then runs the quit command from the
// main screen, which may still ask about unsaved changes.
extern int app_quit_asked;

// Whether a modal screen must close at once: the program is ending, or the
// close button asks for the main screen's quit.
inline bool app_leave_modal()
{
    return app_done || app_quit_asked;
}
extern int ogl_inited; // 1 once the window shows the start screen: alerts show in the window
