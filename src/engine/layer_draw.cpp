#include "engine/layer_draw.h"

#include "assets/obj_draw.h"
#include "engine/degree.h"
#include "engine/graphstate.h"
#include "engine/graphstate_water.h"
#include "engine/layer.h"
#include "engine/region.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/stats.h"
#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/gl_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

UTL_stat num_car_lights("terrain/num_car_lights", UTL_stat_per_draw, 0.0f);
UTL_stat num_layers("terrain/num_layers", UTL_stat_per_draw, 0.0f);
UTL_stat num_patch_bucket("terrain/num_patch_bucket", UTL_stat_per_draw, 0.0f);
UTL_stat num_patch_test("terrain/num_patch_test", UTL_stat_per_draw, 0.0f);
UTL_stat num_patch_draw("terrain/num_patch_draw", UTL_stat_per_draw, 0.0f);
UTL_stat num_object_buckets("terrain/num_object_buckets", UTL_stat_per_draw, 0.0f);
UTL_stat num_object_test("terrain/num_object_test", UTL_stat_per_draw, 0.0f);
UTL_stat num_object_draw("terrain/num_object_draw", UTL_stat_per_draw, 0.0f);
UTL_stat num_car_buckets("terrain/num_car_buckets", UTL_stat_per_draw, 0.0f);
UTL_stat num_car_test("terrain/num_car_test", UTL_stat_per_draw, 0.0f);
UTL_stat num_car_draw("terrain/num_car_draw", UTL_stat_per_draw, 0.0f);
int REN_water_draw = ren_water_own;
unsigned char REN_water_flat_grey = 0;

UTL_stat num_vis_buckets("terrain/num_vis_buckets", UTL_stat_per_draw, 0.0f);

namespace
{

// The drawing context of one plot_group_layers call, read by the drawers.
enum { mode_world = 0, mode_map_alt = 1, mode_map_untex = 2 };
int use_mode = mode_world;
int use_hits = 0;
xcam_class* use_camera = nullptr;
int use_lon_os = 0, use_lat_os = 0;
REN_degree* use_degree = nullptr;
REN_graphstate* use_state = nullptr; // the current layer's state while its set-up is due
int use_flat = 0;                    // the current layer is water drawn flat (ren_water_flat)
void (*use_func)(xdl*) = nullptr;
int use_lite = 0;
// The eye depth, metres, of the nearest point of the current layer's drawn
// patches; -1 none drawn.
double use_nearest = -1;

// The top of the current layer's drawn patches, metres: the highest centre,
// raised by a hundredth of its radius (a flat patch bends down with the
// Earth away from its centre by less); -1e30 none drawn.
double use_top = -1e30;

// The eye depth of the nearest point of a level plane at height y inside
// the view, no nearer than the near plane; -1 when the eye is not above it
// or no corner of the view looks down on it. Depth grows linearly across
// the plane, so the nearest point inside the view lies on a corner ray,
// and a point below the plane lies farther than where the ray to it
// crosses the plane.
double plane_depth(const xcam_class* cam, double y)
{
    if (cam->ortho) return -1;
    const double* m = cam->mv_matrix;
    const double* p = cam->proj_matrix;
    double eye[3];
    for (int k = 0; k < 3; ++k)
        eye[k] = -(m[k * 4 + 0] * m[12] + m[k * 4 + 1] * m[13] + m[k * 4 + 2] * m[14]);
    if (!(eye[1] > y) || p[0] == 0 || p[5] == 0) return -1;
    double nearest = -1;
    for (int corner = 0; corner < 4; ++corner) {
        // The corner ray in eye space, one metre deep, then its world
        // direction through the transposed rotation.
        const double de[3] = {((corner & 1 ? 1 : -1) + p[8]) / p[0],
                              ((corner & 2 ? 1 : -1) + p[9]) / p[5], -1};
        const double dy = m[4] * de[0] + m[5] * de[1] + m[6] * de[2];
        if (!(dy < 0)) continue;
        const double depth = (y - eye[1]) / dy;
        if (nearest < 0 || depth < nearest) nearest = depth;
    }
    return nearest < 0 ? -1 : std::max(nearest, -cam->near_z);
}

// The eye depth of a sphere's nearest point, no nearer than the near plane.
double nearest_depth(const xcam_class* cam, const double* sphere)
{
    const double* m = cam->mv_matrix;
    const double ze = m[2] * sphere[0] + m[6] * sphere[1] + m[10] * sphere[2] + m[14];
    return std::max(-(ze + sphere[3]), -cam->near_z);
}

// The most window pixels a metre spans at an eye depth, across the view in
// either direction.
double pixels_per_metre(const xcam_class* cam, double depth)
{
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const double* p = cam->proj_matrix;
    const double s = std::max(std::fabs(p[0]) * vp[2], std::fabs(p[5]) * vp[3]) * 0.5;
    if (cam->ortho) return s;
    return depth > 0 ? s / depth : s * 1e9;
}

// The set-up of the current layer, before its first drawn item.
void setup_when_due()
{
    if (!use_state) return;
    if (use_flat) {
        // The water's cover alone: the same triangles, one grey.
        OGL_setstate(fog_fals, 0, lit_fals, al_none, deR_true, deW_true);
        glColor4ub(REN_water_flat_grey, REN_water_flat_grey, REN_water_flat_grey, 255);
        xdl_texmap(0, 0, 0);
    } else if (use_mode == mode_world)
        use_state->setup_world(use_lite, use_hits);
    else if (use_mode == mode_map_alt)
        use_state->setup_map_alt(use_lon_os, use_lat_os);
    else
        use_state->setup_map_untex();
    use_state = nullptr;
    num_layers.value += 1.0f;
}

typedef void (*item_drawer)(REN_bucket_item*, double, REN_layer*);

// Walks a bucket tree beside the culling tree, pair by pair at the same
// path, depth first with children 0 .. 3 in order. A pair whose cull node is
// out of view, or farther than limit (-1: no limit), is cut off with all
// below it.
void walk_tree(const REN_buckets& tree, REN_cull_node* cull_root, double limit, item_drawer drawer,
               REN_layer* layer)
{
    if (!tree.root || !cull_root) return;
    auto cut = [limit](const REN_cull_node* c) {
        return !c || c->dist2 == -1 || (limit != -1 && c->dist2 > limit);
    };
    if (cut(cull_root)) return;
    if (tree.root->items) drawer(tree.root->items, cull_root->dist2, layer);

    const int levels = cull_max_depth + 1;
    REN_bucket_node* bucket_at[levels];
    REN_cull_node* cull_at[levels];
    int next_child[levels];
    int top = 0;
    bucket_at[0] = tree.root;
    cull_at[0] = cull_root;
    next_child[0] = 0;
    while (top >= 0) {
        if (next_child[top] == 4) {
            --top;
            continue;
        }
        const int i = next_child[top]++;
        REN_bucket_node* b = bucket_at[top]->child[i];
        if (!b) continue;
        REN_cull_node* c = cull_at[top]->child[i];
        if (cut(c)) continue;
        if (b->items) drawer(b->items, c->dist2, layer);
        if (top + 1 >= levels)
            MACIBM_alert(0, "A bucket tree is deeper than a culling tree may be!", "", "", "",
                         ALERT_fatal);
        ++top;
        bucket_at[top] = b;
        cull_at[top] = c;
        next_child[top] = 0;
    }
}

} // namespace

bool REN_sphere_visible(const xcam_class* cam, const double* sphere)
{
    const double* m = cam->mv_matrix;
    const double x = sphere[0], y = sphere[1], z = sphere[2], r = sphere[3];
    const double xe = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double ye = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double ze = m[2] * x + m[6] * y + m[10] * z + m[14];
    if (!(ze - r <= cam->near_z && cam->fake_far_z <= ze + r)) return false;
    if (cam->ortho)
        return xe + r >= cam->ortho_left && xe - r <= cam->ortho_right &&
               ye + r >= cam->ortho_bottom && ye - r <= cam->ortho_top;
    const double* planes[4] = {cam->plane_left, cam->plane_right, cam->plane_bottom,
                               cam->plane_top};
    for (const double* n : planes)
        if (!(n[0] * xe + n[1] * ye + n[2] * ze > -r)) return false;
    return true;
}

void plot_bucket_patch_layer(REN_bucket_item* first, double dist2, REN_layer*)
{
    num_patch_bucket.value += 1.0f;
    for (REN_bucket_item* i = first; i; i = i->next) {
        num_patch_test.value += 1.0f;
        const scene_patch_struct* p = static_cast<scene_patch_struct*>(i);
        // Every distance test uses the node's distance, not the patch's own.
        if (!(p->near2 <= dist2 && (dist2 < p->far2 || p->far2 == -1))) continue;
        const double sphere[4] = {p->x, p->y, p->z, p->radius};
        if (!REN_sphere_visible(use_camera, sphere)) continue;
        setup_when_due();
        use_func(p->list);
        num_patch_draw.value += 1.0f;
        const double d = nearest_depth(use_camera, sphere);
        if (use_nearest < 0 || d < use_nearest) use_nearest = d;
        use_top = std::max(use_top, p->y + 0.01 * p->radius);
    }
}

void plot_bucket_objct_layer(REN_bucket_item* first, double, REN_layer* layer)
{
    num_object_buckets.value += 1.0f;
    for (REN_bucket_item* i = first; i; i = i->next) {
        num_object_test.value += 1.0f;
        const REN_object_placement* o = static_cast<REN_object_placement*>(i);
        if (!o->object) continue; // an object that failed to load draws nothing
        float c[4];
        obj_get_cull_sphere(o->object, c);
        const float h = o->heading * degtorad;
        const float ch = std::cos(h), sh = std::sin(h);
        const double sphere[4] = {o->x + ch * c[0] - sh * c[2], o->y + c[1],
                                  o->z + sh * c[0] + ch * c[2], c[3]};
        if (!REN_sphere_visible(use_camera, sphere)) continue;
        setup_when_due();
        plg.obj_tag = o->tag;
        plot_obj_inloop(o->object, nullptr, o->x, o->y, o->z, o->heading, o->pitch, o->roll,
                        layer->lit, layer->lit ? 1.0f : 0.0f, 1, use_camera);
        num_object_draw.value += 1.0f;
    }
}

void plot_bucket_drive_layer(REN_bucket_item* first, double, REN_layer* layer)
{
    num_car_buckets.value += 1.0f;
    const float t = xtim.sec_since_start;
    for (REN_bucket_item* i = first; i; i = i->next) {
        num_car_test.value += 1.0f;
        const REN_car_item_head* car = static_cast<REN_car_item_head*>(i);
        if (!REN_sphere_visible(use_camera, car->sphere)) continue;
        float p[3];
        for (int k = 0; k < 3; ++k) {
            const float a = car->leg_start[k], b = car->leg_end[k];
            if (car->leg_start_time == car->leg_end_time) {
                p[k] = (a + b) * 0.5f;
            } else {
                const float v = a + (b - a) * (t - car->leg_start_time) /
                                        (car->leg_end_time - car->leg_start_time);
                p[k] = std::min(std::max(v, std::min(a, b)), std::max(a, b));
            }
        }
        setup_when_due();
        plot_obj_inloop(car->model, nullptr, p[0], p[1], p[2], car->heading, car->pitch, 0,
                        layer->lit, layer->lit ? 1.0f : 0.0f, 0, use_camera);
        num_car_draw.value += 1.0f;
        // The car drives on to its leg's end: the frame in which it has
        // moved a window pixel is drawn.
        if (t < car->leg_end_time && car->leg_start_time != car->leg_end_time) {
            float dist2 = 0;
            for (int k = 0; k < 3; ++k) {
                const float d = car->leg_end[k] - car->leg_start[k];
                dist2 += d * d;
            }
            const double speed =
                std::sqrt((double)dist2) / ((double)car->leg_end_time - car->leg_start_time) *
                pixels_per_metre(use_camera, nearest_depth(use_camera, car->sphere));
            const double pixel = speed > 0 ? 1.0 / speed : 1e9;
            REDRAW_ask_at(std::min((double)t + pixel, (double)car->leg_end_time));
        }
    }
}

void plot_group_layers(REN_region* region, int lo, int hi, int map, int mode, int hits,
                       xcam_class* cam)
{
    if (map == 0 || stg.plot_mode == 4)
        use_mode = mode_world;
    else if (mode == 3)
        use_mode = mode_map_alt;
    else
        use_mode = mode_map_untex;
    use_hits = hits;
    use_camera = cam;
    const double car_limit = car_draw_distance * car_draw_distance;

    for (REN_degree* deg : region->degrees) {
        if (!deg || deg->visible <= 0) continue;
        use_lon_os = deg->lon_os;
        use_lat_os = deg->lat_os;
        use_degree = deg;
        for (REN_layer* layer = deg->layers; layer; layer = layer->next) {
            if (layer->number < lo || layer->number > hi) continue;
            if (layer->show && !layer->show()) continue;
            const int lit = layer->state && layer->state->can_be_lit() && layer->lit_fn &&
                                    layer->lit_fn(layer->serial)
                                ? 1
                                : 0;
            layer->lit = lit;
            if (map && mode != 4 &&
                !(layer->number == 5 || (layer->number >= 70 && layer->number <= 1900)))
                continue;
            const bool water = layer->state && layer->state->get_type() == gs_water;
            if (REN_water_draw == ren_water_alone && use_mode == mode_world && !water) continue;
            use_flat = REN_water_draw == ren_water_flat && use_mode == mode_world && water;
            use_state = layer->state;
            use_func = layer->draw;
            use_lite = lit;
            use_nearest = -1;
            use_top = -1e30;
            REN_cull_node* cull_root = deg->cull.root;
            walk_tree(layer->patches, cull_root, layer->patches.max_far2, plot_bucket_patch_layer,
                      layer);
            // The moving water's waves: how many pixels a metre spans.
            if (use_nearest >= 0 && use_mode == mode_world && water && !use_flat)
                REN_water_drawn_scale(pixels_per_metre(
                    use_camera, std::max(use_nearest, plane_depth(use_camera, use_top))));
            walk_tree(layer->objects, cull_root, layer->objects.max_far2, plot_bucket_objct_layer,
                      layer);
            walk_tree(layer->cars, cull_root, car_limit, plot_bucket_drive_layer, layer);
            // Reset only what a set-up changed.
            if (layer->state && !use_state && !use_flat) layer->state->setup_reset();
        }
    }
    use_state = nullptr;
    use_flat = 0;
    use_degree = nullptr;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
