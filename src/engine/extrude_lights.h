// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The light extruder: an engine extruder for geometry
// and placements that also files the detached lights of every object placed through it into six
// light layers of the degree tile (flashing, directional and ground lights, each once for ordinary
// and once for airport lights).
#pragma once

#include "engine/extruder.h"
#include "foundation/stats.h"

class REN_extrude_lights : public REN_extruder
{
  public:
    // Inner extruders by position: the main one, then the light extruders
    // of kinds 1 to 3 of ordinary lights, then those of airport lights.
    enum { main_ex = 0, light_ex_count = 7 };

    // Every inner extruder gets the grid of nx x nz cells over the box
    // (both minima, then both maxima) and the hard flag. The light layers
    // are found or made in degree; one found with an open display-list
    // group keeps it, a new or closed one gets a group of its own.
    REN_extrude_lights(int nx, int nz, float x_min, float z_min, float x_max, float z_max,
                       REN_layer* layer, REN_degree* degree, int hard);
    ~REN_extrude_lights() override;
    REN_extrude_lights(const REN_extrude_lights&) = delete;
    REN_extrude_lights& operator=(const REN_extrude_lights&) = delete;

    void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override;
    float extrude_obj(float x, float y, float z, float heading, bool on_ground, float tag,
                      obj_mod_struct* obj) override;
    void extrude_obj_lonlat(double lon, double lat, float heading, float tag, obj_mod_struct* obj,
                            float* out_xyz) override;
    // All seven in the order main, flashing, flashing airport, directional,
    // directional airport, ground, ground airport; then the groups this
    // extruder opened are finalised.
    void bucket_extrusion(REN_degree* degree, std::vector<extrude_result_t>* results) override;
    void sink_objects(REN_degree* degree, std::vector<extrude_result_t>* results) override;
    void finish_unfiled() override;

    // The light extruder of a kind (1 .. 3) and airport flag.
    REN_extrude* light_ex(int kind, int airport) { return inner[airport * 3 + kind]; }

    std::vector<REN_layer*> new_light_layers; // given a group by this extruder
    REN_extrude* inner[light_ex_count] = {};  // owned

  private:
    // Finalises the display-list groups this extruder opened.
    void close_new_groups();
    // Files the detached lights of obj placed at (x, y, z) with heading.
    void file_lights(obj_mod_struct* obj, float x, float y, float z, float heading);
};

// Layer-visibility callbacks of the airport light layers: the flashing and
// directional ones always shown, the ground one never.
int show_for_airports();
int show_if_tex_lights_and_airport();

// "light/random_percent": how much the size of flashing and directional
// lights varies from light to light (0.16: 0.84 to 1.16 times).
extern UTL_stat light_random;
