// The program-wide globals, in their construction order. Globals of a later
// subsystem join in their place in this list.
#include "foundation/globals.h"

#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/texture_manager.h"
#include "platform/menus.h"
#include "platform/window_state.h"

std::string stl_input;
std::string stl_global;
std::string g_file[g_file_count];
std::string g_path_rel[g_file_count];
std::string app_path;
int g_case_sensitive = 0;
std::string dvd_path;
std::string wrk_path;
std::ofstream ouf;
std::ofstream xer;
std::ofstream cyc;
std::ofstream dat;
std::string stls[stls_count];
std::vector<menu_struct> menu;
mnw_struct mnw;
ren_struct ren;
// msc, scn join here.
stg_class stg;
// plg joins here.
xcam_class xcam;
tman_class tman;
xtim_class xtim;
// magv, vec_loa, vec_hia, vec_fix, vec_nav join here.
std::vector<int> loa_lcl_to_wrl;
std::vector<int> hia_lcl_to_wrl;
std::vector<int> fix_lcl_to_wrl;
std::vector<int> vor_lcl_to_wrl;
std::vector<int> ndb_lcl_to_wrl;
std::unordered_map<long, long> nav_freq_hash(100);
int app_done = 0;
int ogl_inited = 0;
