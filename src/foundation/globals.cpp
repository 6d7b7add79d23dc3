// The foundation's program-wide globals, in their construction order. Each
// other folder defines the records it owns in its own sources (`xcam` in
// gfx/camera.cpp, `tman` in gfx/texture_manager.cpp, `menu` in
// ui/menu_table.cpp); none of their constructors reads another global.
#include "foundation/globals.h"

#include "foundation/window_state.h"
#include "foundation/xtime.h"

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
mnw_struct mnw;
int return_hit = 0;
int escape_hit = 0;
int field_active_at_press = -1;
ren_struct ren;
// msc joins here.
scn_struct scn;
stg_class stg;
plg_struct plg = {};
xtim_class xtim;
float magv = 0;
std::vector<vec_awy_struct> vec_loa;
std::vector<vec_awy_struct> vec_hia;
std::vector<vec_fix_struct> vec_fix;
std::vector<vec_nav_struct> vec_nav;
std::vector<int> loa_lcl_to_wrl;
std::vector<int> hia_lcl_to_wrl;
std::vector<int> fix_lcl_to_wrl;
std::vector<int> vor_lcl_to_wrl;
std::vector<int> ndb_lcl_to_wrl;
std::unordered_multimap<int, int> nav_freq_hash(100);
int app_done = 0;
int app_quit_asked = 0;
int ogl_inited = 0;
