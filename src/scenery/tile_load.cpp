#include "scenery/tile_load.h"

#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "packages/scenery_packages.h"
#include "scenery/dsf_load.h"
#include "scenery/env_load.h"
#include "scenery/water_tile.h"
#include "shell/startup.h"

#include <algorithm>
#include <cstdio>

namespace
{

// Tile reader results.
enum { tile_none = 0, tile_failed = 1, tile_complete = 2, tile_overlay = 3 };

// The driver's state: the texture-loading task, made by the first call and
// queued after every call.
struct tile_load_state {
    REN_bkgndtask_loadtex* loader = nullptr;
};
tile_load_state tile_state;

// Offers the degree to the packages, then the legacy folder; returns whether
// one of them completed it.
// A program that is to end (MACIBM_quit_waiting) reads no further source.
bool read_scenery(int lat, int lon, REN_degree* degree)
{
    for (const std::string& package : scenery_packages) {
        if (MACIBM_quit_waiting()) return false;
        int r = read_DSF_file(lat, lon, degree, package);
        if (r == tile_failed && !MACIBM_quit_waiting())
            xer << "WARNING: got error on DSF load for " << lat << "," << lon << "," << package
                << "\n";
        // A refused ENV tile (1) is passed over like a failed DSF tile; the
        // ENV reader has reported it.
        if (r != tile_complete && r != tile_overlay && !MACIBM_quit_waiting())
            r = read_ENV_file(lat, lon, degree, package);
        if (r == tile_complete) return true;
    }
    if (MACIBM_quit_waiting()) return false;
    const int r = read_DSF_file(lat, lon, degree, legacy_scenery_folder);
    if (r == tile_failed && !MACIBM_quit_waiting())
        xer << "WARNING: got error on DSF load for " << lat << "," << lon
            << ",legacy resources folder\n";
    if (r == tile_complete || MACIBM_quit_waiting()) return r == tile_complete;
    return read_ENV_file(lat, lon, degree, legacy_scenery_folder) == tile_complete;
}

} // namespace

void IO_scene(int mode, int lat, int lat_os, int lon, int lon_os)
{
    lat = std::min(std::max(lat, -90), 89);
    while (lon < -180)
        lon += 360;
    while (lon > 179)
        lon -= 360;

    char line[80];
    std::snprintf(line, sizeof line, "Will read scenery file lat=%2.0f, lon=%3.0f.", (double)lat,
                  (double)lon);
    stl_global = line;
    MACIBM_show_init(stl_global, nullptr);

    if (mode == 1) {
        __MACIBM_alert(0, "DSF-file saving not yet supported!", "", "", "", ALERT_warning,
                       "QMutils/Files/io_scn", __LINE__);
    } else if (mode == 0) {
        REN_degree* degree = new REN_degree;
        degree->lat = lat;
        degree->lon = lon;
        degree->lat_os = lat_os;
        degree->lon_os = lon_os;
        master_region.add_degree(degree); // the region owns it from here on

        if (geoid.want_files_for_region() && read_scenery(lat, lon, degree)) {
            degree->has_scenery = 1;
        } else {
            // Nothing completed the degree: water, beside any overlays.
            make_DEF_file(lat, lon, degree);
            degree->has_scenery = 0;
        }
        degree->finish();
    }

    if (!tile_state.loader) tile_state.loader = new REN_bkgndtask_loadtex;
    tile_state.loader->queue();
}

void IO_scene_finish()
{
    delete tile_state.loader; // leaves the queue as it goes
    tile_state = tile_load_state();
}
