// The road screen's 3-D preview: the test road built every frame through the
// receivers extrude_draw_gl and obj_save_for_roads, its objects and driving
// cars, the framing from the bounds of what was drawn, and the mouse.
#include "editor/road_editor.h"

#include "assets/obj_draw.h"
#include "editor/app.h"
#include "editor/preview_draw.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "lights/light_draw.h"
#include "ui/interface_space.h"
#include "ui/labels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

std::vector<VmkObjPlacement> sObjs;
float roa_model_min[3] = {0, 0, 0};
float roa_model_max[3] = {0, 0, 0};
float roa_model_ctr[3] = {0, 0, 0};
float roa_model_radius_sqr = 10000.0f;
float roa_preview_psi = 10.0f;
float roa_preview_the = 20.0f;
float roa_preview_zoom = 1.0f;

// Mouse position at the last step of a turning drag, interface units.
static float roa_lmx = 0, roa_lmy = 0;

// Wheel steps over the preview scale the model by this much each.
static const float roa_zoom_step = 1.0625f;
// Start values of the bounds: any vertex lies inside them.
static const float roa_no_bound = 9.9e9f;

// [SECTION] The receivers

extrude_draw_gl::~extrude_draw_gl() {}

void extrude_draw_gl::extrude_patch(int type, int count, float* xyz, float* normals, float* rgba,
                                    float* st, float*, int, float, float)
{
    // Lines (code 5) and the state calls carry nothing to draw here; the
    // builder sends wires as line strips.
    if (type == REN_patch_lines) return;
    const int prim = REN_patch_gl_primitive(type);
    if (prim < 0) return;
    PRV_draw_primitive((unsigned)prim, count, xyz, normals, rgba, st, roa_model_min, roa_model_max);
}

obj_save_for_roads::~obj_save_for_roads() {}

float obj_save_for_roads::extrude_obj(float x, float y, float z, float heading, bool on_ground,
                                      float, obj_mod_struct* obj)
{
    VmkObjPlacement p;
    p.x = x;
    p.y = on_ground ? 0.0 : (double)y;
    p.z = z;
    p.heading = heading;
    p.on_ground = on_ground ? 1 : 0;
    p.object = obj;
    sObjs.push_back(p);
    return (float)p.y;
}

void obj_save_for_roads::extrude_obj_lonlat(double, double, float, float, obj_mod_struct*, float*)
{
}

// [SECTION] Cars and framing

// The fraction of the road run a car has driven at time t: the fractional
// part of the laps driven, so any time and speed take the same few steps; a
// car that doesn't move or a road without length keeps it at the start.
static double roa_car_fraction(double len, const RoadDef_t::CarSpec& car, double t)
{
    if (!(len > 0) || car.speed == 0 || !std::isfinite(t)) return 0;
    double f = std::fmod(t * car.speed / len, 1.0);
    if (f < 0) f += 1.0;
    return f;
}

static double roa_road_length(const float p1[3], const float p2[3])
{
    const double d[3] = {(double)p2[0] - p1[0], (double)p2[1] - p1[1], (double)p2[2] - p1[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The car's place at fraction f of its run.
static roa_car_place roa_car_at_fraction(const float p1_in[3], const float p2_in[3],
                                         const RoadDef_t::CarSpec& car, float width, double f)
{
    const float* p1 = car.opposite ? p2_in : p1_in;
    const float* p2 = car.opposite ? p1_in : p2_in;
    const double d[3] = {(double)p2[0] - p1[0], (double)p2[1] - p1[1], (double)p2[2] - p1[2]};
    double dx = d[0], dz = d[2];
    const double flat = std::sqrt(dx * dx + dz * dz);
    if (flat > 0) {
        dx /= flat;
        dz /= flat;
    }
    double c[3];
    for (int k = 0; k < 3; ++k) {
        const double lo = std::fmin(p1[k], p2[k]), hi = std::fmax(p1[k], p2[k]);
        c[k] = std::fmin(std::fmax(p1[k] + d[k] * f, lo), hi);
    }
    const double offset = width * 0.5 * (2.0 * car.lat - 1.0);
    roa_car_place out;
    out.x = (float)(c[0] - dz * offset);
    out.y = (float)c[1];
    out.z = (float)(c[2] + dx * offset);
    out.heading = (float)(std::atan2(d[0], -d[2]) * 180.0 / M_PI);
    return out;
}

roa_car_place roa_car_at(const float p1[3], const float p2[3], const RoadDef_t::CarSpec& car,
                         float width, double t)
{
    return roa_car_at_fraction(p1, p2, car, width,
                               roa_car_fraction(roa_road_length(p1, p2), car, t));
}

// Clip coordinates of the model point m placed at `at`, seen through view.
static void roa_clip(const roa_car_view& view, const roa_car_place& at, const double m[3],
                     double q[4])
{
    float place[16];
    obj_placement_matrix(at.x, at.y, at.z, at.heading, 0, 0, 1, place);
    double v[4] = {0, 0, 0, 1}, e[4];
    for (int k = 0; k < 3; ++k)
        v[k] = place[k] * m[0] + place[4 + k] * m[1] + place[8 + k] * m[2] + place[12 + k];
    const double* mv = view.mv;
    const double* p = view.proj;
    for (int i = 0; i < 4; ++i)
        e[i] = mv[i] * v[0] + mv[4 + i] * v[1] + mv[8 + i] * v[2] + mv[12 + i] * v[3];
    for (int i = 0; i < 4; ++i)
        q[i] = p[i] * e[0] + p[4 + i] * e[1] + p[8 + i] * e[2] + p[12 + i] * e[3];
}

// The eight corners of a model's box (min x, y, z, max x, y, z) placed at
// `at`, in clip coordinates.
static void roa_box_corners(const roa_car_view& view, const float b[6], const roa_car_place& at,
                            double q[8][4])
{
    for (int corner = 0; corner < 8; ++corner) {
        double m[3];
        for (int k = 0; k < 3; ++k)
            m[k] = (corner >> k) & 1 ? b[k + 3] : b[k];
        roa_clip(view, at, m, q[corner]);
    }
}

// How far the corner of the box farthest in front of the near plane lies in
// front of it (clip units, z + w); below 0 the box stands wholly behind the
// plane and the GL clips all of it. `projects` tells whether every corner
// stands in front of the eye, where the window positions of the corners
// bound the box's.
static double roa_box_front(const double q[8][4], bool* projects)
{
    double front = -HUGE_VAL;
    *projects = true;
    for (int corner = 0; corner < 8; ++corner) {
        const double* c = q[corner];
        front = std::max(front, c[2] + c[3]);
        if (!(c[3] > 1e-6) || !std::isfinite(c[0]) || !std::isfinite(c[1])) *projects = false;
    }
    return front;
}

// The window pixel of a clip point.
static void roa_clip_to_window(const roa_car_view& view, const double q[4], double out[2])
{
    out[0] = view.vp[0] + (q[0] / q[3] + 1.0) * 0.5 * view.vp[2];
    out[1] = view.vp[1] + (q[1] / q[3] + 1.0) * 0.5 * view.vp[3];
}

// A car wholly behind the near plane at t, seen through view: the time from
// which a corner of its box may stand in front of the plane again. Within a
// lap a car only moves (its heading is that of the road), so how far each
// corner stands in front of the plane changes in proportion to the way
// driven: the box comes in front during this lap if its corners do at the
// lap's end, else at the start of the next lap if they do there, else never.
// Asked a little early, by a ten-thousandth of the way the box comes: the
// frame loop asks again until the box shows.
static double roa_car_hidden_until(const roa_car_view& view, const float p1[3], const float p2[3],
                                   const RoadDef_t::CarSpec& car, float width, double t,
                                   const float box[6])
{
    const double len = roa_road_length(p1, p2);
    if (!(len > 0) || car.speed == 0 || !std::isfinite(t)) return HUGE_VAL;
    auto front_at = [&](double f) {
        double q[8][4];
        bool projects;
        roa_box_corners(view, box, roa_car_at_fraction(p1, p2, car, width, f), q);
        return roa_box_front(q, &projects);
    };
    const double f = roa_car_fraction(len, car, t);
    const double f_end = car.speed > 0 ? 1.0 : 0.0;
    const double now = front_at(f), at_end = front_at(f_end);
    const double lap_end = t + std::fabs(f_end - f) * len / std::fabs((double)car.speed);
    if (at_end >= 0) {
        const double share = std::max(0.0, (-now - 1e-4 * (at_end - now)) / (at_end - now));
        return t + (lap_end - t) * share;
    }
    if (front_at(1.0 - f_end) >= 0) return lap_end;
    return HUGE_VAL;
}

double roa_car_moves_at(const roa_car_view& view, const float p1[3], const float p2[3],
                        const RoadDef_t::CarSpec& car, float width, double t, const float* box)
{
    const roa_car_place a = roa_car_at(p1, p2, car, width, t);
    double qa[8][4];
    if (box) {
        bool projects;
        roa_box_corners(view, box, a, qa);
        if (roa_box_front(qa, &projects) < 0)
            return roa_car_hidden_until(view, p1, p2, car, width, t, box);
        // Passing the eye it sweeps the view.
        if (!projects) return t;
    }
    // The car changes its model every 2 s.
    const double model_changes = (std::floor(t * 0.5) + 1.0) * 2.0;
    if (car.speed == 0) return model_changes;
    // How far it drives on the screen in a hundredth of a second (short
    // beside a lap of the test road at any speed a road type gives): the
    // corner of its box that moves the most, which near the eye moves far
    // more than the car's place, or without a box its place.
    const double step = 0.01;
    const roa_car_place b = roa_car_at(p1, p2, car, width, t + step);
    double qb[8][4];
    int points = 8;
    if (box) {
        roa_box_corners(view, box, b, qb);
    } else {
        const double origin[3] = {0, 0, 0};
        roa_clip(view, a, origin, qa[0]);
        roa_clip(view, b, origin, qb[0]);
        points = 1;
    }
    double pixels = 0;
    for (int i = 0; i < points; ++i) {
        double pa[2], pb[2];
        roa_clip_to_window(view, qa[i], pa);
        roa_clip_to_window(view, qb[i], pb);
        const double moved = std::hypot(pb[0] - pa[0], pb[1] - pa[1]);
        // A point at or behind the eye: the car sweeps the view.
        if (!(qa[i][3] > 1e-6) || !(qb[i][3] > 1e-6) || !std::isfinite(moved)) return t;
        pixels = std::max(pixels, moved);
    }
    if (!(pixels > 0)) return model_changes;
    return std::min(t + step / pixels, model_changes);
}

// The model a car line shows at time t: a variant of its car model that
// changes every 2 seconds; null when it has none.
static obj_mod_struct* roa_car_model(const RoadDef_t::CarSpec& car, double t)
{
    if (car.model_index < 0 || (size_t)car.model_index >= roads.car_models.size()) return nullptr;
    const weighted_list<obj_mod_struct*>& variants = roads.car_models[(size_t)car.model_index];
    if (variants.empty()) return nullptr;
    const long long k = (long long)std::floor(t * 0.5);
    const long long n = (long long)variants.total();
    return variants.pick((uint64_t)(((k % n) + n) % n));
}

// The box holding every variant a car line shows; false when one has parts
// that may stand outside its box (animations) or none draws anything.
static bool roa_car_models_box(const RoadDef_t::CarSpec& car, float out[6])
{
    if (car.model_index < 0 || (size_t)car.model_index >= roads.car_models.size()) return false;
    const weighted_list<obj_mod_struct*>& variants = roads.car_models[(size_t)car.model_index];
    for (int k = 0; k < 3; ++k) {
        out[k] = roa_no_bound;
        out[k + 3] = -roa_no_bound;
    }
    for (const obj_mod_struct* model : variants) {
        if (!model) continue;
        if (!model->anims.empty()) return false;
        for (int k = 0; k < 3; ++k) {
            out[k] = std::min(out[k], model->pool.box[k]);
            out[k + 3] = std::max(out[k + 3], model->pool.box[k + 3]);
        }
    }
    return out[0] <= out[3] && out[1] <= out[4] && out[2] <= out[5];
}

// What the cars of the last drawn preview were drawn with: the view under
// their placements, the test road and the road type's cars.
struct roa_drawn_cars {
    roa_car_view view;
    double t; // the time they were drawn at
    float p1[3], p2[3], width;
    std::vector<RoadDef_t::CarSpec> cars;
    int behind_eye; // cars wholly behind the near plane
};
static roa_drawn_cars roa_drawn;

int roa_cars_behind_eye()
{
    return roa_drawn.behind_eye;
}

bool roa_car_box(const roa_car_view& view, obj_mod_struct* model, const roa_car_place& at,
                 int box[4])
{
    if (!model) return true;
    // Animated parts may stand outside the model's box.
    if (!model->anims.empty()) return false;
    const float* b = model->pool.box;
    if (b[0] > b[3] || b[1] > b[4] || b[2] > b[5]) return true; // nothing drawn
    // Lights drawn without the GL's point sprites are quads of a size of
    // their own round the light: not bounded so.
    if (!model->lights.empty() && !REN_lights_can_accelerate()) return false;
    double q[8][4];
    roa_box_corners(view, b, at, q);
    bool projects;
    if (roa_box_front(q, &projects) < 0) return true; // all of it clipped
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int corner = 0; projects && corner < 8; ++corner) {
        double w[2];
        roa_clip_to_window(view, q[corner], w);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], w[k]);
            hi[k] = std::max(hi[k], w[k]);
        }
    }
    // A box reaching to or behind the eye (the car passing the camera) is
    // bounded by the viewport.
    const int* vp = view.vp;
    if (!projects || hi[0] - lo[0] > 1e7 || hi[1] - lo[1] > 1e7) {
        lo[0] = vp[0];
        lo[1] = vp[1];
        hi[0] = (double)vp[0] + vp[2];
        hi[1] = (double)vp[1] + vp[3];
    }
    // A pixel beyond the corners, and the reach of points and lines where
    // the model draws lights or lines.
    const bool wide = !model->lights.empty() || model->pool.num_rgb > 0;
    const double pad = 1.0 + (wide ? view.reach : 0);
    // The GL cuts the faces at the viewport; points and lines reach beyond
    // it by their widest reach.
    const int r = view.reach;
    const int x0 = std::max({(int)std::floor(lo[0] - pad), vp[0] - r, 0});
    const int y0 = std::max({(int)std::floor(lo[1] - pad), vp[1] - r, 0});
    const int x1 = std::min({(int)std::ceil(hi[0] + pad), vp[0] + vp[2] + r, mnw.x_res});
    const int y1 = std::min({(int)std::ceil(hi[1] + pad), vp[1] + vp[3] + r, mnw.y_res});
    if (x0 >= x1 || y0 >= y1) return true;
    if (box[0] >= box[2]) {
        box[0] = x0;
        box[1] = y0;
        box[2] = x1;
        box[3] = y1;
    } else {
        box[0] = std::min(box[0], x0);
        box[1] = std::min(box[1], y0);
        box[2] = std::max(box[2], x1);
        box[3] = std::max(box[3], y1);
    }
    return true;
}

// The window pixels where the preview's cars at `now` differ from those last
// drawn: every car where it was and where it is.
static int roa_cars_area(double now, int box[4])
{
    const roa_drawn_cars& d = roa_drawn;
    box[0] = box[1] = box[2] = box[3] = 0;
    for (const RoadDef_t::CarSpec& car : d.cars) {
        for (double t : {d.t, now}) {
            const roa_car_place at = roa_car_at(d.p1, d.p2, car, d.width, t);
            if (!roa_car_box(d.view, roa_car_model(car, t), at, box)) return 0;
        }
    }
    if (box[0] >= box[2] || box[1] >= box[3]) box[0] = box[1] = box[2] = box[3] = 0;
    return 1;
}

// The cars of the edited road type on the test chain, each a variant of its
// model that changes every 2 seconds.
static void roa_draw_cars(const RoadDef_t::RoadType& type)
{
    if (!roa_chain || !roa_chain->start || !roa_chain->end) return;
    const double t = xtim.sec_since_start;
    roa_drawn_cars& d = roa_drawn;
    glGetDoublev(GL_MODELVIEW_MATRIX, d.view.mv);
    glGetDoublev(GL_PROJECTION_MATRIX, d.view.proj);
    glGetIntegerv(GL_VIEWPORT, d.view.vp);
    d.view.reach = OGL_widest_reach();
    d.t = t;
    d.p1[0] = roa_chain->start->x;
    d.p1[1] = roa_chain->start->y;
    d.p1[2] = roa_chain->start->z;
    d.p2[0] = roa_chain->end->x;
    d.p2[1] = roa_chain->end->y;
    d.p2[2] = roa_chain->end->z;
    d.width = type.width;
    d.cars.clear();
    d.behind_eye = 0;
    for (const RoadDef_t::CarSpec& car : type.cars) {
        obj_mod_struct* model = roa_car_model(car, t);
        if (!model) continue;
        d.cars.push_back(car);
        float box[6];
        const bool boxed = roa_car_models_box(car, box);
        const double at_time =
            roa_car_moves_at(d.view, d.p1, d.p2, car, type.width, t, boxed ? box : nullptr);
        // A car that never comes in front of the eye asks for nothing.
        if (at_time < HUGE_VAL) REDRAW_ask_at_in(at_time, roa_cars_area);
        const roa_car_place at = roa_car_at(d.p1, d.p2, car, type.width, t);
        if (boxed) {
            double q[8][4];
            bool projects;
            roa_box_corners(d.view, box, at, q);
            d.behind_eye += roa_box_front(q, &projects) < 0;
        }
        plot_obj(model, obj_select_LOD(model, 0), at.x, at.y, at.z, at.heading, 0, 0, 0, 0.0f, 1,
                 &xcam);
    }
}

void roa_frame_from_bounds()
{
    // Nothing drawn: the bounds still hold their start values, which would
    // put the camera some 3e10 m away, where not even the objects and cars
    // of a type without strips could be seen.
    if (roa_model_min[0] > roa_model_max[0]) return;
    const float ctr[3] = {roa_model_ctr[0], roa_model_ctr[1], roa_model_ctr[2]};
    const float radius_sqr = roa_model_radius_sqr;
    roa_model_radius_sqr = 0;
    for (int k = 0; k < 3; ++k) {
        roa_model_ctr[k] = (roa_model_min[k] + roa_model_max[k]) / 2;
        const float size = roa_model_max[k] - roa_model_min[k];
        roa_model_radius_sqr += size * size;
    }
    // The camera of the next frame looks at the model drawn in this one (a
    // road opened, its type or parts changed): that frame shows the whole
    // preview otherwise, whatever else asked for it.
    if (roa_model_radius_sqr != radius_sqr || roa_model_ctr[0] != ctr[0] ||
        roa_model_ctr[1] != ctr[1] || roa_model_ctr[2] != ctr[2])
        REDRAW_ask();
}

// [SECTION] Mouse

void roa_preview_mouse()
{
    const float mx = mnw.mouse_x, my = mnw.mouse_y;
    if (mx < roa_prev_l || mx > roa_prev_l + roa_prev_w || my < roa_prev_b ||
        my > roa_prev_b + roa_prev_h)
        return;
    for (; mnw.wheel > 0; --mnw.wheel)
        roa_preview_zoom *= roa_zoom_step;
    for (; mnw.wheel < 0; ++mnw.wheel)
        roa_preview_zoom /= roa_zoom_step;
    if (mnw.click) {
        roa_lmx = mx;
        roa_lmy = my;
    } else if (mnw.held) {
        // Dragging up lowers the eye.
        if (mx != roa_lmx) roa_preview_psi += (mx - roa_lmx) / roa_prev_w * 90.0f;
        if (my != roa_lmy) roa_preview_the += (my - roa_lmy) / roa_prev_h * -90.0f;
        roa_lmx = mx;
        roa_lmy = my;
    }
}

// [SECTION] The preview

void roa_preview()
{
    BTN_frame2(15, roa_prev_l, roa_prev_b, roa_prev_w, roa_prev_h, "");
    for (int k = 0; k < 3; ++k) {
        roa_model_min[k] = roa_no_bound;
        roa_model_max[k] = -roa_no_bound;
    }

    const float radius = std::sqrt(roa_model_radius_sqr);
    OGL_viewport(viewport_3d, -0.5f, roa_prev_l, -0.5f, roa_prev_b, 0.5f, roa_prev_l + roa_prev_w,
                 0.5f, roa_prev_b + roa_prev_h, 10.0f, 2.0f * radius + 20.0f, 1.0f);
    OGL_setstate(1, 1, 3, 5, 8, 10);
    // The objects' lights are points of any size the GL allows.
    OGL_clear_depth_near_viewport(OGL_widest_reach());

    xcam.LookAtPtFromDir(roa_model_ctr[0], roa_model_ctr[1], roa_model_ctr[2], roa_preview_psi,
                         roa_preview_the, radius + 15.0f);
    glLoadMatrixd(xcam.mv_matrix);
    xcam.fetch_modelview = 0;
    glScalef(roa_preview_zoom, roa_preview_zoom, roa_preview_zoom);
    glDisable(GL_CULL_FACE);

    sObjs.clear();
    for (size_t t = 0; t < roads.textures.size(); ++t) {
        const int slot = roads.textures[t];
        // The power lines' slot is filled at world start-up; until it is,
        // the wires are drawn untextured (binding it would warn every frame).
        const bool untextured = slot == road_power_line_slot && !APP_slot_loaded(slot);
        OGL_setstate(1, untextured ? 0 : 1, 3, 7, 8, 10);
        glColor3f(1, 1, 1);
        if (!untextured) tman.bind_ref(slot, 0, GL_MODULATE);
        if (slot == road_power_line_slot) {
            // Wires are drawn black.
            glTexCoord2f(1, 1);
            glColor3f(0, 0, 0);
        }
        extrude_draw_gl patches;
        obj_save_for_roads objects;
        roa_data.ExtrudeArea((int)t, roads, 0, 0, &patches, &objects);
    }

    // Objects and cars lit evenly from everywhere: ambient light only.
    const GLfloat ambient[4] = {1, 1, 1, 1}, diffuse[4] = {0, 0, 0, 1};
    const GLfloat position[4] = {-0.55f, 0.55f, -0.55f, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glFogf(GL_FOG_START, 100000.0f);
    glFogf(GL_FOG_END, 200000.0f);

    for (const VmkObjPlacement& p : sObjs)
        if (p.object)
            plot_obj(p.object, obj_select_LOD(p.object, 0), (float)p.x, (float)p.y, (float)p.z,
                     (float)p.heading, 0, 0, 0, 0.0f, 1, &xcam);

    if (const RoadDef_t::RoadType* type = roa_current_type()) roa_draw_cars(*type);

    roa_frame_from_bounds();
    roa_preview_mouse();
    glEnable(GL_CULL_FACE);
}

void roa_preview_reset()
{
    sObjs.clear();
    for (int k = 0; k < 3; ++k)
        roa_model_min[k] = roa_model_max[k] = roa_model_ctr[k] = 0;
    roa_model_radius_sqr = 10000.0f;
    roa_preview_psi = 10.0f;
    roa_preview_the = 20.0f;
    roa_preview_zoom = 1.0f;
    roa_lmx = roa_lmy = 0;
    roa_drawn = roa_drawn_cars();
}
