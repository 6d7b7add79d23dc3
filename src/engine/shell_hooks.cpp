/*
 * Connects the shell to the engine through a table of function and data pointers, filled by one
 * install call that also sets up the terrain height and draping hooks.
 */
#include "engine/shell_hooks.h"

#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/drape.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/yter.h"
#include "shell/app_hooks.h"

static void get_reference(int* planet, float* lon_wes, float* lat_sou)
{
    *planet = atmo.planet;
    *lon_wes = geoid.lon_wes;
    *lat_sou = geoid.lat_sou;
}

static void set_reference(int planet, float lon_wes, float lat_sou)
{
    // The reference corner is stored first, so that geoid already holds the new values when
    // set_to_planet runs.
    geoid.lon_wes = lon_wes;
    geoid.lat_sou = lat_sou;
    atmo.set_to_planet(planet);
}

static void unload_world()
{
    master_region.clear();
}

void REN_install_shell_hooks()
{
    MACIBM_world_hooks.get_reference = get_reference;
    MACIBM_world_hooks.set_reference = set_reference;
    MACIBM_world_hooks.background_work = REN_bkgndtask::do_opengl_work;
    MACIBM_world_hooks.background_pending = REN_bkgndtask::get_queue_depth;
    // The shell gets the addresses of pmap's own fields, so it sees their current values without a
    // call.
    MACIBM_world_hooks.map_is_3d = &pmap.map_is_3d;
    MACIBM_world_hooks.viewer[0] = &pmap.viewer_x;
    MACIBM_world_hooks.viewer[1] = &pmap.viewer_y;
    MACIBM_world_hooks.viewer[2] = &pmap.viewer_z;
    MACIBM_world_hooks.unload_world = unload_world;
    yter_install_hooks();
    REN_install_drape_hooks();
}
