/*
 * Loads what the world's drawing relies on in one fixed sequence, with tests for a quit between
 * the slow steps. Textures go straight into fixed slots of the texture manager. Objects go through
 * two small loaders that resolve a library path, store the result in ren and raise a fatal alert
 * when nothing could be built. After an early return the remaining slots and ren fields have not
 * been filled here.
 */
#include "engine/world_start.h"

#include "assets/obj_model.h"
#include "engine/engine_hooks.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "packages/scenery_packages.h"
#include "shell/prefs.h"
#include "shell/startup.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Indexed by sea state minus one. The trailing colon is the path separator, so the file name can
// be appended directly.
const char* const sea_state_folders[sea_state_count] = {
    "1 Calm:", "2 Smooth:", "3 Slight:", "4 Moderate:", "5 Rough:", "6 Very Rough:", "7 High:"};

// Grey alpha with mipmaps.
const int sea_flags = tex_color_alpha | tex_flag_mipmap;

// Offsets 0, 1 and 2 stand for land, water and airport in both the flat and the altitude set, so
// the two sets have to keep the same order.
const struct {
    int slot;
    int flags;
    const char* path;
} map_textures[] = {
    {tex_slot_map_flat_land + 0, tex_color_rgb | tex_flag_keep,
     "Resources:bitmaps:world:maps:nrt_land.png"},
    {tex_slot_map_flat_land + 1, tex_color_rgb | tex_flag_keep,
     "Resources:bitmaps:world:maps:nrt_water.png"},
    {tex_slot_map_flat_land + 2, tex_color_rgb | tex_flag_keep,
     "Resources:bitmaps:world:maps:nrt_airport.png"},
    {tex_slot_map_altitude_land, tex_color_rgb | tex_flag_clamp | tex_flag_no_scale | tex_flag_keep,
     "Resources:bitmaps:world:maps:sec_land.png"},
    {tex_slot_map_altitude_land + 1, tex_color_rgb | tex_flag_keep,
     "Resources:bitmaps:world:maps:sec_water.png"},
    {tex_slot_map_altitude_land + 2, tex_color_rgb | tex_flag_keep,
     "Resources:bitmaps:world:maps:sec_airport.png"},
    {tex_slot_powerlines, tex_color_rgba | tex_flag_keep, "Resources:bitmaps:world:powerlines.png"},
};

void no_object(const std::string& path)
{
    MACIBM_alert(0, "Could not open object!", "", "", path, ALERT_fatal);
}

// A custom package may export a file in the place of an object of the
// install: one that can't be built is reported against its package and the
// install's own file is used. Only the install's own file failing is fatal.
void load_object(obj_mod_struct** into, const std::string& path)
{
    // The callback writes here at each try and reports through its return value whether the file
    // could be built. A failed try leaves null, so no half-built model is passed on.
    obj_mod_struct* model = nullptr;
    const int used =
        DSF_UseLibraryResourceAnywhere(path, obj_lib_failure, [&model](const std::string& file) {
            model = build_obs(file, 0, 0, 0);
            return model != nullptr;
        });
    *into = model;
    // The result is stored before this test, so the caller's pointer is set even when the load
    // failed; any return other than 1 counts as a failure.
    if (used != 1) no_object(path);
}

void load_variants(weighted_list<obj_mod_struct*>* into, const std::string& path)
{
    // The variants are collected straight into the caller's weighted list, and a return of 0 is
    // taken as no object at all.
    if (build_obs_lib_multi(path, *into) == 0) no_object(path);
}

} // namespace

void init_world_rendering()
{
    REN_lights_init_from_disk("Resources:bitmaps:world:lites:lights.txt");
    DSF_ScanSceneryFolder();
    pref.IO_set(pref_op_settings, 0); // sets the planet: loads the first tile
    pref.IO_sta(12, 0, "");
    OGL_setstate(fog_fals, 1, lit_fals, al_none, deR_fals, deW_fals);
    // A quit taken in during the first tile's load, or before any of the
    // loads after it, ends the program in the first frame: what follows
    // would only be shown after it.
    if (MACIBM_quit_waiting()) return;

    for (int s = 1; s <= sea_state_count; ++s)
        for (int f = 1; f <= sea_frame_count; ++f) {
            // Asked before each load, so a quit waits for one texture at most and not for the
            // whole set of 7 x 16.
            if (MACIBM_quit_taken_in()) return;
            // sizeof counts the literal's closing null too, and the number in it is the longest an
            // int can print. Frame 3 gives sea03.png.
            char name[sizeof "sea-2147483648.png"]; // room for any int
            snprintf(name, sizeof name, "sea%02d.png", f);
            // Each sea state takes a block of 16 slots: state 2, frame 3 lands at tex_slot_sea +
            // 16 * 1 + 2, which is 18 past the first, and the last texture is 111 past it.
            tman.load_texture(
                tex_fail_instrument, tex_slot_sea + sea_frame_count * (s - 1) + (f - 1), sea_flags,
                tex_load_world,
                std::string("Resources:bitmaps:terrain:water:") + sea_state_folders[s - 1] + name);
        }
    for (const auto& t : map_textures) {
        if (MACIBM_quit_taken_in()) return;
        tman.load_texture(tex_fail_instrument, t.slot, t.flags, tex_load_world, t.path);
    }
    // The last test for a quit: the objects below are loaded without one, so from here on the
    // function runs to its end.
    if (MACIBM_quit_taken_in()) return;

    load_object(&ren.sam, "lib/dynamic/sam.obj");
    load_object(&ren.sam_truck, "lib/dynamic/sam_truck.obj");
    load_object(&ren.seagull_far, "lib/dynamic/seagull_far.obj");
    load_object(&ren.seagull_glide, "lib/dynamic/seagull_glide.obj");
    load_object(&ren.seagull_flap, "lib/dynamic/seagull_flap.obj");
    // Balloons and sailboats are kept as weighted lists of variants, where the other objects have
    // a single model each.
    load_variants(&ren.balloons, "lib/dynamic/balloon.obj");
    load_object(&ren.carrier, "lib/ships/Carrier.obj");
    load_object(&ren.frigate, "lib/ships/Frigate.obj");
    load_object(&ren.oil_rig, "lib/ships/OilRig.obj");
    load_object(&ren.oil_platform, "lib/ships/OilPlatform.obj");
    load_variants(&ren.sailboats, "lib/ships/SailBoat.obj");
    load_object(&ren.beacon_airport_big, "lib/airport/beacons/beacon_airport_big.obj");
    load_object(&ren.beacon_airport, "lib/airport/beacons/beacon_airport.obj");
    load_object(&ren.beacon_mil, "lib/airport/beacons/beacon_mil.obj");
    load_object(&ren.beacon_heliport, "lib/airport/beacons/beacon_heliport.obj");
    load_object(&ren.beacon_seaport, "lib/airport/beacons/beacon_seaport.obj");
    load_object(&ren.buoy, "lib/airport/landscape/buoy.obj");
    load_object(&ren.windsock, "lib/airport/landscape/windsock.obj");

    // Either hook may be unset, in which case its step is skipped; the lights come before the
    // curved definitions.
    if (REN_hooks.airport_load_lights) REN_hooks.airport_load_lights();
    if (REN_hooks.airport_load_curved_defs) REN_hooks.airport_load_curved_defs();
}
