/*
 * Decides what becomes of a single light by looking at what lies under it, and finds points on a
 * runway for the code that places lights. splat_light_check_pavement first rejects points on other
 * strips, then hands over to splat_light_inset, which asks the built geometry before the terrain.
 * The result tells the caller whether the light was placed, made inset or dropped.
 */
#include "airports/apt_light_place.h"

#include "airports/apt_mesh.h"
#include "airports/light_library.h"

#include <algorithm>

namespace
{

void place(REN_extrude_object* receiver, float x, float y, float z, float heading, float parameter,
           obj_mod_struct* obj)
{
    if (obj) receiver->extrude_obj(x, y, z, heading, false, parameter, obj);
}

} // namespace

obj_mod_struct* APT_light_model(int model)
{
    return model >= 0 && model < light_model_count ? kLightModelsSlow[model] : nullptr;
}

void APT_runway_point(const REN_runway_t& rw, int end, float s, float t, float& x, float& z)
{
    // Seen from end 1 the frame is mirrored, so that s = 0 is the left edge
    // of an aircraft landing on that end.
    const int order[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    // For end 1, s = 0 and t = 0 give corner 3, and s = 1 and t = 1 give corner 0. Neither value
    // is limited, so s below 0 or above 1 gives points beside the runway.
    const int* o = order[end == 1 ? 1 : 0];
    float p[2];
    for (int k = 0; k < 2; ++k) {
        const int axis = k ? 2 : 0;
        const float a =
            rw.corners[o[0]][axis] + s * (rw.corners[o[1]][axis] - rw.corners[o[0]][axis]);
        const float b =
            rw.corners[o[2]][axis] + s * (rw.corners[o[3]][axis] - rw.corners[o[2]][axis]);
        p[k] = a + t * (b - a);
    }
    x = p[0];
    z = p[1];
}

int splat_light_inset(float x, float y, float z, float dx, float dz, float heading, int model,
                      int inset, float parameter, REN_extrude_object* receiver,
                      REN_ytest_buckets* terrain, REN_ytest_buckets* built, float*& cache)
{
    // The terrain is asked only where no built triangle lies. A built triangle on a layer below
    // 100, such as 70, counts as ground and leaves its height in surface.
    float surface = 0;
    if (REN_ytest_tri* t = APT_best_tri_at(built, x, z, surface)) {
        const int layer = APT_tri_layer(t);
        if (layer > light_surface_layer_max) return light_dropped;
        if (layer >= light_pavement_layer_min) {
            place(receiver, x + dx, surface, z + dz, heading, parameter, APT_light_model(inset));
            return light_inset;
        }
    } else if (!y_for_mesh(x, z, terrain, surface, cache)) {
        return light_dropped;
    }
    // At a surface of 96, y = 105 stays at 105 and y = 106 is dropped. light_on_surface is so low
    // that it passes this test and max picks the surface.
    if (y - surface >= light_float_limit) return light_dropped;
    place(receiver, x, std::max(y, surface), z, heading, parameter, APT_light_model(model));
    return light_on_ground;
}

int splat_light_check_pavement(float x, float z, float heading, int model, int inset,
                               float parameter, REN_pavement_t* own, REN_airport_t& airport,
                               REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                               REN_ytest_buckets* built, float*& cache)
{
    if (own) {
        for (const REN_runway_t& rw : airport.runways)
            if (APT_inside_quad(rw.corners, x, z)) return light_dropped;
        // own is recognised by its address, so it must be an element of airport.pavements; a copy
        // would find itself and drop its lights.
        for (const REN_pavement_t& pv : airport.pavements)
            if (&pv != own && APT_inside_quad(pv.corners, x, z)) return light_dropped;
    }
    return splat_light_inset(x, light_on_surface, z, 0, 0, heading, model, inset, parameter,
                             receiver, terrain, built, cache);
}
