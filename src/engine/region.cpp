/*
 * Keeps the loaded degree tiles consistent in three places: the owning list, the lookup by whole
 * degree and the neighbour links inside the tiles. add_degree enters a tile in all three, and
 * start_region deletes the marked tiles and then repairs all three for the survivors.
 * finish_region rebuilds the local lists of navaids, fixes and airways once the load is over. The
 * per-frame and rotation methods walk the owning list and leave the work to each tile.
 */
#include "engine/region.h"

#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/layer.h"
#include "engine/pmap.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/stats.h"
#include "foundation/xtime.h"
#include "gfx/display_list.h"
#include "gfx/texture_manager.h"
#include "shell/menus.h"
#include "shell/startup.h"

#include <algorithm>
#include <unordered_set>

REN_region master_region;

REN_region::~REN_region()
{
    clear();
}

void REN_region::clear()
{
    // The index holds bare pointers to the same tiles, so it is emptied with them and a later
    // lookup gives null instead of a deleted tile.
    degree_index.clear();
    for (REN_degree* d : degrees)
        delete d;
    degrees.clear();
}

REN_degree* REN_region::find_lon_lat(int lon, int lat)
{
    auto it = degree_index.find(REN_region_key(lon, lat));
    return it == degree_index.end() ? nullptr : it->second;
}

void REN_region::add_degree(REN_degree* deg)
{
    // Longitude and latitude offsets in the order of the dir_ constants; the links and the
    // opposite-direction sum below both depend on that order.
    static const int step[dir_count][2] = {
        {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1},
    };
    const int lon = deg->lon, lat = deg->lat;
    // Longitudes wrap into -180 .. 179; latitudes are taken as they are, so
    // nothing is found beyond the poles.
    for (int d = 0; d < dir_count; ++d)
        deg->neighbours[d] = find_lon_lat(UTL_wrap_lon(lon + step[d][0], -180), lat + step[d][1]);
    // The link back sits four directions further round: a neighbour to the west (0) stores the new
    // tile as its east link, (0 + 4) % 8 = 4, and one to the south-east (5) as its north-west
    // link, (5 + 4) % 8 = 1.
    for (int d = 0; d < dir_count; ++d)
        if (deg->neighbours[d]) deg->neighbours[d]->neighbours[(d + 4) % dir_count] = deg;
    degrees.push_back(deg);
    // Keys are unique only while longitudes stay within -180 .. 179: longitude 180 at latitude 0
    // would give 180, the same key as longitude -180 at latitude 1.
    degree_index[REN_region_key(lon, lat)] = deg;
}

void REN_region::mark_all_for_death()
{
    // Marked tiles stay loaded and can still be found; start_region deletes those whose mark still
    // stands when it runs.
    for (REN_degree* d : degrees)
        d->set_for_death(1);
}

void REN_region::start_region()
{
    xer << "Starting scenery shift at " << xtim.sec_since_start << "\n";
    MACIBM_clear_menus(3);
    MACIBM_show_init("Flattening terrain for local airports.", nullptr);
    float ignored[3] = {};
    if (REN_hooks.handle_airport) REN_hooks.handle_airport(ignored, 0, nullptr);
    MACIBM_show_init("Purging old degrees.", nullptr);

    // The index is built anew from the survivors, so no key can lead to a tile deleted in this
    // loop.
    degree_index.clear();
    std::vector<REN_degree*> kept;
    // Keeps a tile from entering the new list twice, and later tells which neighbour links still
    // lead to a live tile.
    std::unordered_set<REN_degree*> kept_set;
    for (REN_degree* d : degrees) {
        if (d->is_marked_for_death() == 0) {
            xer << "Keeping degree " << d->lon << "," << d->lat << "\n";
            if (kept_set.insert(d).second) kept.push_back(d);
            degree_index[REN_region_key(d->lon, d->lat)] = d;
        } else {
            xer << "Deleting degree " << d->lon << "," << d->lat << "\n";
            delete d;
        }
    }
    degrees.swap(kept);
    // This has to wait until the loop above has finished, when kept_set is complete. A link is
    // looked up by its address alone and not followed, because its tile may already be deleted.
    for (REN_degree* d : degrees)
        for (REN_degree*& n : d->neighbours)
            if (n && !kept_set.count(n)) n = nullptr;
}

void REN_region::finish_region()
{
    REDRAW_ask(); // the new region shows in the next frame
    ++pmap_scene_serial;
    tman.purge_unused_texes();
    MACIBM_show_init("Creating NAVAID menus.", nullptr);
    // These lists hold indices into the vec_ arrays, not copies, so they go stale if those arrays
    // are reordered or refilled.
    ndb_lcl_to_wrl.clear();
    vor_lcl_to_wrl.clear();
    fix_lcl_to_wrl.clear();
    loa_lcl_to_wrl.clear();
    hia_lcl_to_wrl.clear();
    for (int i = 0; i < (int)vec_nav.size(); ++i) {
        const vec_nav_struct& n = vec_nav[i];
        if (n.shown == 0) continue;
        // Types other than 3 and 2 get no list and are skipped. Navaids are picked by their shown
        // flag and not by the box below; once a list holds 299 entries, later ones in vec_nav
        // order are dropped.
        std::vector<int>* list = n.type == 3   ? &vor_lcl_to_wrl
                                 : n.type == 2 ? &ndb_lcl_to_wrl
                                               : nullptr;
        if (list && (int)list->size() < region_nav_list_max) list->push_back(i);
    }
    // The reference box, bounds included.
    auto inside = [](float lat, float lon) {
        return lat >= geoid.lat_sou && lat <= geoid.lat_nor && lon >= geoid.lon_wes &&
               lon <= geoid.lon_eas;
    };
    for (int i = 0; i < (int)vec_fix.size(); ++i)
        if (inside(vec_fix[i].lat, vec_fix[i].lon)) fix_lcl_to_wrl.push_back(i);
    auto list_airways = [&inside](const std::vector<vec_awy_struct>& awys, std::vector<int>& out) {
        // One end inside the box is enough; an airway that crosses the box with both ends outside
        // is not listed.
        for (int i = 0; i < (int)awys.size(); ++i)
            if (inside(awys[i].lat1, awys[i].lon1) || inside(awys[i].lat2, awys[i].lon2))
                out.push_back(i);
    };
    list_airways(vec_loa, loa_lcl_to_wrl);
    list_airways(vec_hia, hia_lcl_to_wrl);
    float ignored[3] = {};
    if (REN_hooks.handle_airport) REN_hooks.handle_airport(ignored, 2, nullptr);
    // The region's airports and the reference point of their layouts are new.
    ++pmap_airports_serial;
}

void REN_region::do_processing_per_frame()
{
    for (REN_degree* d : degrees)
        d->do_processing_per_frame();
}

void REN_region::preload_all(int show_progress)
{
    do_processing_per_frame();
    UTL_profiler_start("preload");
    REN_bkgndtask::preload_all(show_progress);
    UTL_profiler_stop();
}

void REN_region::rotate_whole_region(UTL_geoid* geo, double* rotation)
{
    const unsigned long long start = xtim_class::microsecs();
    UTL_profiler_start("rotate");
    xdl_map_groups();
    // Both globals point at the caller's data, so they are set just for the tile loop and nulled
    // after it, before those objects can go away.
    async_quat = rotation;
    async_geoid = geo;
    for (REN_degree* d : degrees)
        d->rotate_whole_degree(geo, rotation);
    async_quat = nullptr;
    async_geoid = nullptr;
    xdl_unmap_groups();
    UTL_profiler_stop();
    xer << "DSF rotate time: " << (xtim_class::microsecs() - start) << " for " << degrees.size()
        << " DSFs.\n";
}
