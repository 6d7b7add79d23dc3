// The 2-D map of the degree view: the camera over the loaded region, the
// terrain or the runways, road lines, the symbol and label queues and the
// scale of nautical miles.

#include "engine/pmap.h"

#include "engine/degree.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/graphstate_water.h"
#include "engine/layer_draw.h"
#include "engine/region.h"
#include "engine/terrain_draw.h"
#include "engine/yter.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "foundation/redraw.h"
#include "gfx/camera.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "ui/draw2d.h"
#include "ui/interface_space.h"
#include "ui/palette.h"
#include "ui/text.h"
#include "foundation/window_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

double mv[16];
double pr[16];
int vp[4];

int pmap_airports_serial = 0;
int pmap_scene_serial = 0;

namespace
{

// Symbol kinds the map queues.
enum {
    kind_airport = 1,
    kind_fix = 11,
    kind_startup = 15,
    kind_low_airway = 22,
    kind_high_airway = 23,
};

const int col_frame = 54;  // the frame behind a map without terrain
const int col_marked = 48; // the marked runway
const int col_label = 12;  // runway labels, and the scale over the frame's fill
const int col_scale_over_terrain = 48;
const int col_startup = 1; // start-up locations
const int col_airway = 70; // airway lines and boxes
const int col_airway_name = 48;
const int charset_prop = 100;
const int charset_digits = 101;
const float label_zoom = 10.0f; // runway labels only above this zoom
const float frustum_extent = 1.0f / 3.0f;

// Queues both ends of the airway segments listed, as kind.
void queue_airways(const std::vector<int>& list, const std::vector<vec_awy_struct>& segments,
                   int kind, int colour)
{
    for (int k : list) {
        if (k < 0 || (size_t)k >= segments.size()) continue;
        const vec_awy_struct& s = segments[(size_t)k];
        push_plot_2d_lle(s.lat1, s.lon1, 0.0, 0.0f, kind, k, colour);
        push_plot_2d_lle(s.lat2, s.lon2, 0.0, 0.0f, kind, k, colour);
    }
}

// One queued navaid; a type the map has no symbol for is skipped with a log
// line (the navigation files decide the types).
void queue_navaid(int k, int colour, int plot_2d)
{
    const vec_nav_struct& n = vec_nav[(size_t)k];
    switch (n.type) {
    case 2:
    case 6:
    case 13:
        if (plot_2d) push_plot_2d_lle(n.lat, n.lon, n.ele, 0.0f, n.type, k, colour);
        break;
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
        if (plot_2d) push_plot_2d_lle(n.lat, n.lon, n.ele, n.heading, n.type, k, colour);
        break;
    case 12:
        break;
    default: {
        char shown[40];
        std::snprintf(shown, sizeof shown, "type=%8.0f", (double)n.type);
        xer << "unplanned nav type! " << shown << " (navaid " << k << " skipped)\n";
        break;
    }
    }
}

// The airway segment drawn between its two queued ends.
void plot_airway(const plot_2d_struct& a, const plot_2d_struct& b)
{
    const std::vector<vec_awy_struct>& segments = a.type == kind_low_airway ? vec_loa : vec_hia;
    const float x1 = std::trunc(a.x), y1 = std::trunc(a.y);
    const float x2 = std::trunc(b.x), y2 = std::trunc(b.y);
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const std::string name = a.index >= 0 && (size_t)a.index < segments.size()
                                 ? segments[(size_t)a.index].name
                                 : std::string();
    const float w = 3.0f * (float)name.size();
    OGL_line(col_airway, 0.2f, x1, y1, x2, y2);
    OGL_fillrect(col_airway, 0.3f, mx - w - 1, my - 4, 2 * w + 2, 9);
    OGL_string(col_airway_name, mx - w, my - 3, name, 99999.0f, charset_prop);
}

void plot_runways(const std::vector<pmap_airport_t>& airports)
{
    OGL_setstate(fog_true, 0, lit_fals, al_none, deR_fals, deW_fals);
    for (const pmap_airport_t& apt : airports) {
        float g = 0.0f;
        for (size_t j = 0; j < apt.runways.size(); ++j) {
            const pmap_runway_t& r = apt.runways[j];
            g += 0.1f;
            while (g < 0.0f)
                g += 0.9f;
            while (g > 0.9f)
                g -= 0.9f;
            if ((int)j == stg.selected_runway)
                colr.set_gl_col(col_marked, 1.0f);
            else
                colr.set_gl_rgb(g * colr.lite_rgb[0], g * colr.lite_rgb[1], g * colr.lite_rgb[2],
                                1.0f);
            glBegin(GL_QUADS);
            for (int c : {2, 3, 1, 0})
                glVertex3fv(r.corners[c]);
            glEnd();
            if (pmap.view_zoom() > label_zoom) {
                const float* c1 = r.corners[0];
                const float* c2 = r.corners[1];
                const float* c3 = r.corners[2];
                const float* c4 = r.corners[3];
                push_rnum_2d_xyz((c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2,
                                 r.psi + 180.0f, r.label0);
                push_rnum_2d_xyz((c3[0] + c4[0]) / 2, (c3[1] + c4[1]) / 2, (c3[2] + c4[2]) / 2,
                                 r.psi, r.label1);
            }
        }
    }
}

void plot_roads()
{
    const float alpha = pmap_road_alpha(pmap.view_zoom());
    for (REN_degree* d : master_region.degrees) {
        for (RoadChain_t* c : d->road_chains()) {
            auto t = d->road_defs.road_types.find(c->type);
            if (t == d->road_defs.road_types.end() || !c->start || !c->end) continue;
            colr.set_gl_rgb(t->second.color_r, t->second.color_g, t->second.color_b, alpha);
            glBegin(GL_LINE_STRIP);
            glVertex3f(c->start->x, c->start->y, c->start->z);
            for (size_t i = 0; i + 2 < c->shape_points.size(); i += 3)
                glVertex3fv(&c->shape_points[i]);
            glVertex3f(c->end->x, c->end->y, c->end->z);
            glEnd();
        }
    }
}

// The view the map would show now.
pmap_view_t current_view(const pmap_class& m)
{
    pmap_view_t v;
    std::memset(&v, 0, sizeof v);
    v.zoom = m.zoom, v.heading = m.heading, v.pitch = m.pitch;
    v.viewer[0] = m.viewer_x, v.viewer[1] = m.viewer_y, v.viewer[2] = m.viewer_z;
    v.frame[0] = m.frame_left, v.frame[1] = m.frame_bottom;
    v.frame[2] = m.frame_right, v.frame[3] = m.frame_top;
    v.scr_ox = mnw.scr_ox, v.scr_oy = mnw.scr_oy, v.ui_scale = mnw.ui_scale;
    v.x_res = mnw.x_res, v.y_res = mnw.y_res;
    v.map_is_3d = m.map_is_3d, v.plot_mode = stg.plot_mode;
    v.plot_objects = stg.plot_objects, v.plot_roads = stg.plot_roads;
    v.plot_soft = stg.plot_soft, v.plot_2D = stg.plot_2D;
    v.selected_runway = stg.selected_runway;
    v.ilon_wes = geoid.ilon_wes, v.ilat_sou = geoid.ilat_sou;
    v.box[0] = geoid.x_min, v.box[1] = geoid.x_max, v.box[2] = geoid.z_min, v.box[3] = geoid.z_max;
    for (int i = 0; i < 3; ++i)
        v.lite_rgb[i] = colr.lite_rgb[i];
    v.global_alpha = ren.global_alpha;
    v.night_vision = ren.night_vision;
    v.airports_serial = pmap_airports_serial;
    v.scene_serial = pmap_scene_serial;
    for (int i = 0; i < 4; ++i)
        v.reach[i] = m.picture_reach[i];
    return v;
}

// The window pixels of the map frame and the picture's reach beyond it,
// inside the window: everything the map draws lies inside the frame (its
// viewport and scissor box), and what lies under it and in the reach is the
// same in every frame.
void picture_box(const pmap_class& m, int* x, int* y, int* w, int* h)
{
    const float s = mnw.ui_scale;
    const float* r = m.picture_reach;
    const int x0 = std::max(0, (int)std::floor((m.frame_left - r[0] + mnw.scr_ox) * s));
    const int y0 = std::max(0, (int)std::floor((m.frame_bottom - r[1] + mnw.scr_oy) * s));
    const int x1 = std::min(mnw.x_res, (int)std::ceil((m.frame_right + r[2] + mnw.scr_ox) * s));
    const int y1 = std::min(mnw.y_res, (int)std::ceil((m.frame_top + r[3] + mnw.scr_oy) * s));
    *x = x0, *y = y0, *w = std::max(0, x1 - x0), *h = std::max(0, y1 - y0);
}

// Window pixels as the view until window_pixels_end, which puts back the
// view before (viewport receives its viewport).
void window_pixels_begin(GLint viewport[4])
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, mnw.x_res, 0, mnw.y_res, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, mnw.x_res, mnw.y_res);
}

void window_pixels_end(const GLint viewport[4])
{
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Raster position at a window pixel, whatever the current view.
void raster_at(int x, int y)
{
    GLint viewport[4];
    window_pixels_begin(viewport);
    glRasterPos2i(x, y);
    window_pixels_end(viewport);
}

// The window's pixels in the picture box of p (p's x, y, w and h).
void read_box(const pmap_picture_t& p, std::vector<unsigned char>* bgra)
{
    bgra->resize((size_t)p.w * p.h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(p.x, p.y, p.w, p.h, GL_BGRA, GL_UNSIGNED_BYTE, bgra->data());
}

// Keeps the picture box's pixels as the picture of view: of the whole map,
// or with water 1 of the terrain of a map with moving water.
void store_picture(pmap_picture_t* p, const pmap_view_t& view, int water)
{
    picture_box(pmap, &p->x, &p->y, &p->w, &p->h);
    read_box(*p, &p->bgra);
    p->view = view;
    p->kept = 1;
    p->water = water;
    p->sorted = 0;
    p->mixed = 0;
}

// Shows a picture; with alpha_test 1 only its pixels of alpha above 0.
void show_picture(const pmap_picture_t& p, int alpha_test = 0)
{
    OGL_setstate(fog_fals, 0, lit_fals, alpha_test ? al_test : al_none, deR_fals, deW_fals);
    if (alpha_test) glAlphaFunc(GL_GREATER, 0.0f);
    raster_at(p.x, p.y);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawPixels(p.w, p.h, GL_BGRA, GL_UNSIGNED_BYTE, p.bgra.data());
}

// The texture of the kept terrain picture: its name, a slot the texture
// manager holds for it (so no picture the manager loads can share it), in
// the context it was made in, and the picture it holds (land_serial).
struct land_texture_t {
    unsigned name = 0;
    void* context = nullptr;
    int tw = 0, th = 0; // its size, powers of two
    int serial = 0;     // of the picture it holds, 0 none
};
land_texture_t land_tex;
int land_serial = 0;
const char* const land_slot_name = "map land";

// Finds the texture's slot; where the manager took it anew (the manager
// started afresh with a context made anew) or the context is another, the
// texture holds nothing yet.
void find_land_tex()
{
    int made = 0;
    const unsigned slot = (unsigned)tman.own_slot(land_slot_name, &made);
    if (made || land_tex.name != slot || land_tex.context != mnw.ctx_main) {
        land_tex = land_texture_t();
        land_tex.name = slot;
        land_tex.context = mnw.ctx_main;
    }
}

// Puts a sorted terrain picture into the texture: drawn from there, it costs
// no copy of its pixels in each frame. A picture larger than the largest
// texture is not put there.
void upload_land(pmap_picture_t* p)
{
    p->tex_serial = 0;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    int tw = 1, th = 1;
    while (tw < p->w)
        tw *= 2;
    while (th < p->h)
        th *= 2;
    if (tw > max_size || th > max_size || p->w <= 0 || p->h <= 0) return;
    find_land_tex();
    OGL_setstate(fog_fals, 1, lit_fals, al_none, deR_fals, deW_fals);
    glBindTexture(GL_TEXTURE_2D, land_tex.name);
    tman.bound_tex[0] = -1; // the texture manager binds its own again
    if (land_tex.tw != tw || land_tex.th != th) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        land_tex.tw = tw, land_tex.th = th;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p->w, p->h, GL_BGRA, GL_UNSIGNED_BYTE, p->bgra.data());
    land_tex.serial = p->tex_serial = ++land_serial;
}

// Shows a sorted terrain picture's land pixels, from the texture where it
// holds the picture: a quad on the window's pixels, each fragment its
// texel's colour (nearest texel, replaced), those of alpha 0 left out.
void show_land(pmap_picture_t* p)
{
    find_land_tex();
    if (p->tex_serial == 0 || land_tex.serial != p->tex_serial) upload_land(p);
    if (p->tex_serial == 0) {
        show_picture(*p, 1);
        return;
    }
    OGL_setstate(fog_fals, 1, lit_fals, al_test, deR_fals, deW_fals);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBindTexture(GL_TEXTURE_2D, land_tex.name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    tman.bound_tex[0] = -1;
    tman.bound_env[0] = -1;
    GLint viewport[4];
    window_pixels_begin(viewport);
    // Either face: the quad's winding is whatever culling the drawing left.
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    const float s = (float)p->w / land_tex.tw, t = (float)p->h / land_tex.th;
    const float x0 = (float)p->x, y0 = (float)p->y, x1 = (float)(p->x + p->w),
                y1 = (float)(p->y + p->h);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(s, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(s, t);
    glVertex2f(x1, y1);
    glTexCoord2f(0, t);
    glVertex2f(x0, y1);
    glEnd();
    if (cull) glEnable(GL_CULL_FACE);
    window_pixels_end(viewport);
}

// Sorts the pixels of the kept terrain picture of a map with moving water:
// the terrain pass is drawn twice more, the water flat black and flat
// white. A pixel the same in both shows the land, whatever the water
// shows; one black in the first and white in the second shows the water's
// own pixel, as the water alone draws it: every step of the drawing keeps
// the order of the pixels under it, so a pixel that moves from black to
// white alike moves through every shade unchanged. Any other pixel shows
// the water through what was drawn over it (mixed). The window's pixels in
// the box are put back after.
void sort_land(pmap_picture_t* p, int plot_mode)
{
    std::vector<unsigned char> under, black, white;
    read_box(*p, &under);
    for (int grey : {0, 255}) {
        glClear(GL_DEPTH_BUFFER_BIT);
        REN_water_draw = ren_water_flat;
        REN_water_flat_grey = (unsigned char)grey;
        OGL_terrain_grid(1, plot_mode, 0, &xcam);
        REN_water_draw = ren_water_own;
        read_box(*p, grey ? &white : &black);
    }
    pmap_picture_t back;
    back.x = p->x, back.y = p->y, back.w = p->w, back.h = p->h;
    back.bgra = under;
    show_picture(back);
    p->under.swap(under);
    glClear(GL_DEPTH_BUFFER_BIT);
    p->sorted = 1;
    p->mixed =
        !pmap_sort_land(black.data(), white.data(), p->w, p->h, p->bgra.data(), p->water_box);
    p->water_box[0] += p->x;
    p->water_box[1] += p->y;
    if (!p->mixed) upload_land(p);
}

void plot_scale()
{
    const float l = pmap.frame_left + 5, b = pmap.frame_bottom + 5;
    const float r = pmap.frame_right - 5, t = pmap.frame_top - 5;
    const float px = pmap.px_per_nm;
    const int col = pmap_scale_colour(stg.plot_mode);
    OGL_line(col, 1.0f, l, b, r, b);
    OGL_line(col, 1.0f, l, b, l, t);
    if (!(px > 0.0f)) return; // a degenerate view has no scale to mark
    const float Lx = (r - l) / px, Ly = (t - b) / px;
    const int step = pmap_scale_step(px);
    for (float v = (float)step; v <= Lx + 0.01f; v += (float)step) {
        const float x = l + v * px;
        OGL_line(col, 1.0f, x, b, x, b + 10);
        OGL_number(col, x - 9, b + 15, v, 3, 0, charset_digits);
    }
    for (float v = (float)step; v <= Ly; v += (float)step) {
        const float y = b + v * px;
        OGL_line(col, 1.0f, l, y, l + 10, y);
        OGL_number(col, l + 15, y - 3, v, 3, 0, charset_digits);
    }
}

} // namespace

// [SECTION] Rules

bool pmap_view_t::operator==(const pmap_view_t& o) const
{
    return std::memcmp(this, &o, sizeof o) == 0;
}

float pmap_camera_height(float X, float Z, float w, float h, float zoom)
{
    const float ratio = std::max((X / Z) / (w / h), 1.0f);
    return ((Z / zoom) * ratio / 0.33333334f) * 0.75f;
}

// The oblique camera looks down at 45 degrees and its frustum reaches a third
// of the distance above its axis (26.6 degrees below the horizon), so the top
// of the view meets the ground twice the camera's height ahead. A quarter of
// the box's diagonal puts that at half the diagonal, the distance of the
// box's corners: the view shows the tile out to its corner. The farthest
// point of the box then lies at most sqrt(5) / 4 of the diagonal away (under
// 90 km for a one-degree tile, plus the ground's height), inside the fog
// start and the far plane of pmap_depths, 150 km for cameras below 86 km.
float pmap_oblique_margin(float X, float Z)
{
    return 0.25f * std::sqrt(X * X + Z * Z);
}

pmap_depths_t pmap_depths(float height)
{
    float D = std::sqrt(3.0f * height * height);
    pmap_depths_t d;
    if (D < 150000.0f) {
        d.fog_start = 150000.0f;
        d.fog_end = 300000.0f;
        D = 150000.0f;
    } else {
        d.fog_start = D;
        d.fog_end = 2.0f * D;
    }
    d.near_d = D / 100000.0f;
    d.far_d = D;
    return d;
}

pmap_colours_t pmap_colours(int plot_mode)
{
    switch (plot_mode) {
    case 0:
    case 1:
    case 2:
        return {64, 70, 72};
    case 3:
        return {65, 70, 64};
    case 4:
        return {48, 48, 60};
    default:
        return {51, 51, 51};
    }
}

int pmap_scale_colour(int plot_mode)
{
    // Black on the light grey fill; elsewhere the scale lies over terrain or
    // the window's dark background beyond the tile.
    return plot_mode == 0 ? col_label : col_scale_over_terrain;
}

float pmap_road_alpha(float zoom)
{
    return std::min(std::max(0.1f + (zoom - 1.0f) * 0.04736842f, 0.1f), 1.0f);
}

int pmap_scale_step(float px_per_nm)
{
    // Nautical miles per 1000 units.
    const float q = 1000.0f / px_per_nm;
    if (q > 500) return 50;
    if (q > 200) return 20;
    if (q > 100) return 10;
    if (q > 50) return 5;
    if (q > 10) return 2;
    return 1;
}

bool pmap_class::shows_kept_picture() const
{
    return keep_picture && picture.kept && !picture.water &&
           airports_serial == pmap_airports_serial && airports_from == REN_hooks.region_airports &&
           picture.view == current_view(*this);
}

bool pmap_class::shows_sorted_terrain() const
{
    return keep_picture && picture.kept && picture.water && picture.sorted &&
           airports_serial == pmap_airports_serial && airports_from == REN_hooks.region_airports &&
           picture.view == current_view(*this);
}

bool pmap_class::shows_kept_land() const
{
    return shows_sorted_terrain() && !picture.mixed;
}

namespace
{

// The box of the pixels the map's water shows in, while the next map drawn
// would draw the view of the sorted terrain picture: outside it the land
// covers the water. Under the kept land the water is drawn alone there;
// over a mixed picture the map is drawn whole, and only there its pixels
// change.
int kept_water_area(double, int box[4])
{
    if (!pmap.shows_sorted_terrain()) return 0;
    const int* b = pmap.picture.water_box;
    box[0] = b[0], box[1] = b[1], box[2] = b[0] + b[2], box[3] = b[1] + b[3];
    return 1;
}

} // namespace

bool pmap_sort_land(const unsigned char* black, const unsigned char* white, int w, int h,
                    unsigned char* bgra, int* water_box)
{
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    bool mixed = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = ((size_t)y * w + x) * 4;
            const unsigned char* b = &black[i];
            const unsigned char* c = &white[i];
            if (b[0] == c[0] && b[1] == c[1] && b[2] == c[2]) {
                bgra[i + 3] = 255;
                continue;
            }
            if (b[0] == 0 && b[1] == 0 && b[2] == 0 && c[0] == 255 && c[1] == 255 && c[2] == 255)
                bgra[i + 3] = 0;
            else
                mixed = true;
            x0 = std::min(x0, x), y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
    }
    water_box[0] = x0 < x1 ? x0 : 0, water_box[1] = y0 < y1 ? y0 : 0;
    water_box[2] = std::max(0, x1 - x0), water_box[3] = std::max(0, y1 - y0);
    return !mixed;
}

// [SECTION] Queues

int push_plot_2d_xyz(float x, float y, float z, float heading, int type, int index, int colour)
{
    double world[3] = {x, y, z}, screen[2];
    xcam.mtr_to_pix(world, screen);
    pmap.symbols.push_back({(float)screen[0], (float)screen[1], heading, type, index, colour});
    return (int)pmap.symbols.size() - 1;
}

int push_plot_2d_lle(double lat, double lon, double elevation, float heading, int type, int index,
                     int colour)
{
    double p[3];
    geoid.lle_to_local(lat, lon, elevation, p);
    return push_plot_2d_xyz((float)p[0], (float)p[1], (float)p[2], heading, type, index, colour);
}

void push_rnum_2d_xyz(float x, float y, float z, float heading, const std::string& text)
{
    double world[3] = {x, y, z}, screen[2];
    xcam.mtr_to_pix(world, screen);
    const float a = heading * degtorad;
    rnum_2d_struct l;
    l.x = (float)screen[0] + 10.0f * std::sin(a) - 0.5f * OGL_strwidth(text);
    l.y = (float)screen[1] + 10.0f * std::cos(a) - 5.0f;
    l.text = text;
    pmap.labels.push_back(l);
}

// [SECTION] The map

void pmap_class::plot_2d_map(float* map_x, float* map_z, float*, float*)
{
    const int asks = redraw.asks;
    ren.overlay_tex = 0;
    ren.map_pass = 0;
    ren.sun_reflection = 0;

    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    const float W = frame_width, Hf = frame_height;
    // The camera's height h over the reference plane. The oblique camera
    // stands over the ground at the reference point (sea level where no tile
    // covers it) and looks down by the pitch: a turn about -x by a positive
    // angle raises the view, as the top-down view's -90 lowers it.
    float cam_pitch = -pitch, cam_heading = heading, tx = 0.0f, tz = 0.0f, h;
    if (map_is_3d) {
        h = yter.ret_ter_y_hs(0.0f, 0.0f, yter_checker_map) + pmap_oblique_margin(X, Z);
    } else {
        h = pmap_camera_height(X, Z, W, Hf, zoom);
        cam_pitch = -90.0f;
        cam_heading = 0.0f;
        tx = -viewer_x, tz = -viewer_z;
    }
    const pmap_depths_t depths = pmap_depths(h);

    if (stg.plot_mode == 0) OGL_fillrect(col_frame, 1.0f, frame_left, frame_bottom, W, Hf);

    OGL_viewport(viewport_3d, -frustum_extent, frame_left + mnw.scr_ox, -frustum_extent,
                 frame_bottom + mnw.scr_oy, frustum_extent, frame_right + mnw.scr_ox,
                 frustum_extent, frame_top + mnw.scr_oy, depths.near_d, depths.far_d, 1.0f);
    xcam.Rotate(cam_pitch, -1, 0, 0);
    xcam.Rotate(cam_heading, 0, 1, 0);
    xcam.Translate(tx, -h, tz);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(xcam.mv_matrix);

    // The mouse over the map, by the screen positions of three box corners.
    xcam.fetch_modelview = 0;
    double p1[3] = {geoid.x_min, 0, geoid.z_min}, p2[3] = {geoid.x_max, 0, geoid.z_min};
    double p3[3] = {geoid.x_min, 0, geoid.z_max}, s1[2], s2[2], s3[2];
    xcam.mtr_to_pix(p1, s1);
    xcam.mtr_to_pix(p2, s2);
    xcam.mtr_to_pix(p3, s3);
    if (map_x)
        *map_x = s1[0] == s2[0]
                     ? (geoid.x_min + geoid.x_max) / 2
                     : (float)(geoid.x_min + X / (s2[0] - s1[0]) * (mnw.mouse_x - s1[0]));
    if (map_z)
        *map_z = s1[1] == s3[1]
                     ? (geoid.z_min + geoid.z_max) / 2
                     : (float)(geoid.z_min + Z / (s3[1] - s1[1]) * (mnw.mouse_y - s1[1]));

    double o[3] = {0, 0, 0}, e[3] = {nmtomtrs, 0, 0}, so[2], se[2];
    xcam.mtr_to_pix(o, so);
    xcam.mtr_to_pix(e, se);
    px_per_nm = (float)(se[0] - so[0]);

    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f}, diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float light_dir[4] = {-0.55f, 0.55f, -0.55f, 0.0f}, black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, light_dir);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, black);
    glFogf(GL_FOG_START, depths.fog_start);
    glFogf(GL_FOG_END, depths.fog_end);

    OGL_setstate(fog_true, 0, lit_true, al_none, deR_true, deW_true);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);

    const bool new_airports =
        airports_serial != pmap_airports_serial || airports_from != REN_hooks.region_airports;
    if (new_airports) {
        airports.clear();
        if (REN_hooks.region_airports) REN_hooks.region_airports(&airports);
        airports_serial = pmap_airports_serial;
        airports_from = REN_hooks.region_airports;
    }

    // The picture drawn last, while nothing it shows has changed; the
    // frame's border and fill under it are the same pixels.
    const pmap_view_t view = current_view(*this);
    if (!new_airports && shows_kept_picture()) {
        OGL_viewport(viewport_2d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
        show_picture(picture);
        OGL_setstate(fog_fals, 0, lit_fals, al_blend, deR_fals, deW_fals);
        return;
    }
    // The terrain's picture, of this view, where only the water moves: the
    // water drawn alone under it gives the terrain pass's pixels. A picture
    // found mixed is kept, so that it is not sorted again, for the box of
    // the water's pixels.
    bool land =
        !new_airports && keep_picture && picture.kept && picture.water && picture.view == view;
    if (!land) picture.kept = 0;
    // The map covers most of the window at every size the window may have,
    // so a clear limited to its box never pays. A kept picture needs none:
    // nothing drawn over it tests depth.
    glClear(GL_DEPTH_BUFFER_BIT);
    symbols.clear();
    labels.clear();

    if (land && !picture.sorted) sort_land(&picture, stg.plot_mode);
    bool shown_land = false;
    if (land && !picture.mixed) {
        // Outside the water pixels' bounds the land covers what the water draws.
        // Nothing else changes while the view stays: the water's frames
        // are drawn in the box of its pixels alone.
        const int* b = picture.water_box;
        const int pass_asks = redraw.asks, water_setups = REN_water_setups;
        OGL_scissors_pixels(b[0], b[1], b[2], b[3]);
        REN_water_draw = ren_water_alone;
        REN_water_area = kept_water_area;
        OGL_terrain_grid(1, stg.plot_mode, 0, &xcam);
        REN_water_area = nullptr;
        REN_water_draw = ren_water_own;
        OGL_scissors_end();
        if (redraw.asks - pass_asks == REN_water_setups - water_setups) {
            show_land(&picture);
            shown_land = true;
        } else {
            // Something but the water asked for frames in the pass (a land
            // layer that changes with time): the kept land is stale. The
            // terrain is drawn afresh over what lay under it, the panel's
            // pixels the kept land covered among them.
            land = false;
            picture.kept = 0;
            pmap_picture_t back;
            back.x = picture.x, back.y = picture.y, back.w = picture.w, back.h = picture.h;
            back.bgra.swap(picture.under);
            show_picture(back);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
    }
    if (!shown_land && stg.plot_mode != 0) {
        // A terrain pass that only the moving water asked frames of. Over
        // a picture found mixed the water's frames change only the pixels
        // the water shows in, under whatever is drawn over it.
        const int water_setups = REN_water_setups;
        if (land) REN_water_area = kept_water_area;
        OGL_terrain_grid(1, stg.plot_mode, 0, &xcam);
        REN_water_area = nullptr;
        const int water_asks = REN_water_setups - water_setups;
        if (keep_picture && !land && water_asks > 0 && redraw.asks - asks == water_asks &&
            !redraw.torn)
            store_picture(&picture, view, 1);
    } else if (!shown_land && stg.plot_2D) {
        plot_runways(airports);
    }

    OGL_scissors(frame_left, frame_bottom, W, Hf);
    OGL_setstate(fog_fals, 0, lit_fals, al_blend, deR_fals, deW_fals);
    if (stg.plot_roads && (stg.plot_mode == 3 || stg.plot_mode == 4)) plot_roads();

    const pmap_colours_t col = pmap_colours(stg.plot_mode);
    if (stg.plot_2D) {
        for (const pmap_airport_t& a : airports) {
            push_plot_2d_lle(a.lat, a.lon, a.ele, 0.0f, kind_airport, a.index,
                             a.tower ? col.tower : col.airport);
            for (const pmap_startup_t& s : a.startups)
                push_plot_2d_lle(s.lat, s.lon, a.ele, s.heading, kind_startup, 0, col_startup);
        }
        if (stg.plot_mode == 1) queue_airways(loa_lcl_to_wrl, vec_loa, kind_low_airway, col.navaid);
        if (stg.plot_mode == 2)
            queue_airways(hia_lcl_to_wrl, vec_hia, kind_high_airway, col.navaid);
        for (int k : fix_lcl_to_wrl)
            if (k >= 0 && (size_t)k < vec_fix.size())
                push_plot_2d_lle(vec_fix[(size_t)k].lat, vec_fix[(size_t)k].lon, 0.0, 0.0f,
                                 kind_fix, k, col.navaid);
    }
    for (size_t k = 0; k < vec_nav.size(); ++k)
        if (vec_nav[k].shown) queue_navaid((int)k, col.navaid, stg.plot_2D);

    OGL_viewport(viewport_2d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
    for (size_t i = 0; i < symbols.size(); ++i) {
        const plot_2d_struct& s = symbols[i];
        if (s.type == kind_low_airway || s.type == kind_high_airway) {
            if (i + 1 < symbols.size()) plot_airway(s, symbols[i + 1]);
            ++i;
        } else {
            plot_icon(s.x, s.type, s.y, s.index, s.heading, s.colour);
        }
    }
    for (const rnum_2d_struct& l : labels)
        OGL_string(col_label, l.x, l.y, l.text, OGL_nowrap, charset_prop);
    OGL_scissors_end();

    if (!map_is_3d) plot_scale();
    // A map that changes with time (moving water) is drawn in every frame
    // drawn; one whose frame was torn by a picture presented while it was
    // drawn (a tile's progress line) has lost what was drawn under its reach.
    if (keep_picture && redraw.asks == asks && !redraw.torn) store_picture(&picture, view, 0);
}

// [SECTION] The map's own keys

void pmap_class::poke_pmap(int, int key)
{
    const bool fine = key == 50000 || key == 50001 || key == 50002 || key == 50003 ||
                      key == 60003 || key == 60004;
    const float f = fine ? 10.0f : 1.0f;
    if (key == 60001) zoom *= 1.05f;
    if (key == 60002) zoom /= 1.05f;
    // The fine zoom keys zoom by a tenth of the coarse keys' step.
    if (key == 60003) zoom *= 1.005f;
    if (key == 60004) zoom /= 1.005f;
    zoom = std::min(zoom, 100000.0f);
    if (zoom < 1.0f) {
        zoom = 1.0f;
        viewer_x = 0.0f;
        viewer_z = 0.0f;
    }
    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    const float s = Z * 0.05f / zoom / f;
    switch (key) {
    case 31488:
    case 50001:
        viewer_x -= s;
        break;
    case 31744:
    case 50003:
        viewer_x += s;
        break;
    case 32256:
    case 50000:
        viewer_z -= s;
        break;
    case 32000:
    case 50002:
        viewer_z += s;
        break;
    }
    viewer_x = std::min(std::max(viewer_x, -X / 2), X / 2);
    viewer_z = std::min(std::max(viewer_z, -Z / 2), Z / 2);
}
