#include "editor/degree_view.h"

#include "editor/app.h"
#include "airports/apt_records.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "scenery/tile_load.h"
#include "shell/frame_loop.h"
#include "shell/keys.h"
#include "ui/atlas_cells.h"
#include "ui/buttons.h"
#include "ui/draw2d.h"
#include "ui/file_panel.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/numeric_fields.h"
#include "ui/screens.h"
#include "ui/text.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace
{

const int col_hint = 46;
const int col_overlay = 48;
const int map_panel_style = 15;      // the panel around the map frame
const float map_panel_margin = 5.0f; // its rectangle beyond the frame, interface units
const int charset_digits = 101;
const int overlay_flags = tex_color_rgba;
const int capture_flags = tex_color_rgba | tex_flag_keep;
const char* const capture_path = "scratch_array-t_QT_movie";

void load_capture_slot()
{
    tman.load_texture(tex_fail_fatal, tex_slot_capture, capture_flags, tex_load_now, capture_path);
}

} // namespace

// [SECTION] The screen

void handle_deg()
{
    float lon = geoid.lon_wes, lat = geoid.lat_sou;
    BTN_flt_range(70, 650, &lon, 3, 0, -180, 180, "longitude");
    BTN_flt_range(70, 600, &lat, 3, 0, -70, 70, "latitude");
    BTN_int_range(60, 450, &mnw.x_res_req, 4, 1024, 9999, "x-res");
    BTN_int_range(60, 400, &mnw.y_res_req, 4, 768, 9999, "y-res");
    BTN_bool(20, 180, &stg.plot_objects, "|plot roads & objects", 0);
    BTN_bool(20, 150, &stg.plot_roads, "|plot vectors", 0);
    BTN_bool(20, 120, &stg.plot_soft, "|plot soft borders", 0);
    BTN_bool(20, 90, &stg.plot_2D, "|plot 2-D stuff", 0);
    BTN_is_int(20, 40, &pmap.map_is_3d, 0, "|2-D");
    BTN_is_int(20, 20, &pmap.map_is_3d, 1, "|3-D");
    geoid.check_ref(lon + 0.5f, lat + 0.5f);
}

void deg_load_overlay(const std::string& path)
{
    // The picture is the user's own choice: one that can't be read is a
    // warning, and no overlay is drawn.
    int undecodable = 0;
    const int slot = tman.load_user_texture(tex_fail_quiet, overlay_flags, tex_load_now, path,
                                            &undecodable, tex_slot_overlay);
    stg.overlay_tex = APP_slot_loaded(slot) ? slot : 0;
    if (!stg.overlay_tex && !undecodable)
        MACIBM_alert(0, "Could not open the overlay picture", "", "", path, ALERT_warning);
}

// The overlay fills the frame's height from its left edge, keeping its
// aspect; what lies beyond the frame is clipped.
static void plot_overlay()
{
    const pmap_class& m = pmap;
    const tman_class::ref_dat_struct& r = tman.refs[(size_t)tex_slot_overlay];
    if (!(r.image_h > 0) || !(r.tex_w > 0) || !(r.tex_h > 0)) return;
    const float w0 = r.image_w, h0 = r.image_h, tw = r.tex_w, th = r.tex_h;
    const float right = m.frame_left + m.frame_height * w0 / h0;
    OGL_scissors(m.frame_left, m.frame_bottom, m.frame_width, m.frame_height);
    OGL_setstate(fog_fals, 1, lit_fals, al_blend, deR_fals, deW_fals);
    OGL_2dquad(tex_slot_overlay, col_overlay, 0.5f, m.frame_left, m.frame_bottom, 0, 0,
               m.frame_left, m.frame_top, 0, h0 / th, right, m.frame_top, w0 / tw, h0 / th, right,
               m.frame_bottom, w0 / tw, 0, 1, al_blend);
    OGL_scissors_end();
}

void deg_map_area()
{
    const float w = mnw.x_res / mnw.ui_scale, h = mnw.y_res / mnw.ui_scale;
    BTN_frame1(1, w * 0.5f, h - 82, w, 0);
    static const int labels[5] = {73, 801, 802, 803, 805};
    for (int i = 0; i < 5; ++i)
        BTN_tab(i, 1, &stg.plot_mode, i, stls[labels[i]]);
    const pmap_class& m = pmap;
    // The map's kept picture, and the kept picture of its terrain, cover the
    // panel around it too: the panel is drawn only under a map drawn afresh.
    const float panel_x = m.frame_left - map_panel_margin,
                panel_y = m.frame_bottom - map_panel_margin;
    const float panel_w = m.frame_width + 2 * map_panel_margin;
    const float panel_h = m.frame_height + 2 * map_panel_margin;
    if (const atlas_panel_t* p = ATL_panel(map_panel_style)) {
        pmap.picture_reach[0] = m.frame_left - (panel_x - (float)p->inset_x);
        pmap.picture_reach[1] = m.frame_bottom - (panel_y - (float)p->inset_y);
        pmap.picture_reach[2] =
            panel_x - (float)p->inset_x + panel_w + (float)p->extra_w - m.frame_right;
        pmap.picture_reach[3] =
            panel_y - (float)p->inset_y + panel_h + (float)p->extra_h - m.frame_top;
    }
    if (!pmap.shows_kept_picture() && !pmap.shows_kept_land())
        BTN_frame2(map_panel_style, panel_x, panel_y, panel_w, panel_h, "");
    float map_x = 0, map_z = 0;
    pmap.plot_2d_map(&map_x, &map_z, nullptr, nullptr);
    OGL_string(col_hint, m.frame_left + 40, m.frame_top - 15,
               m.map_is_3d ? "keys: mouse,A,S,D,W,R,F,a,s,d,w,r,f" : "keys: arrows,+,-", OGL_nowrap,
               charset_digits);
    // The overlay buttons, sized to their labels, stand at x 868 and 953;
    // where the labels make them meet, the first moves left to stand a unit
    // clear of the second.
    // Their labels are language texts 339 (clear the overlay) and 340 (load one).
    constexpr int overlay_clear_text = 339, overlay_load_text = 340;
    std::string clear_label, load_label, unit, help;
    BTN_expand_label(stls[overlay_clear_text + 1], &clear_label, &unit, &help);
    BTN_expand_label(stls[overlay_load_text + 1], &load_label, &unit, &help);
    const float clear_x = std::min(868.0f, 953 - (OGL_strwidth(load_label) + 21) / 2 - 1 -
                                               (OGL_strwidth(clear_label) + 21) / 2);
    if (BTN_action(clear_x, 10, 0, 0, 1, stls[overlay_clear_text + 1])) stg.overlay_tex = 0;
    if (BTN_action(953, 10, 0, 0, 1, stls[overlay_load_text + 1])) {
        std::string path;
        if (BTN_opensave(screen_open_panel, 1, 2, &path)) deg_load_overlay(path);
    }
    if (stg.overlay_tex) plot_overlay();
}

// [SECTION] Keys

void handle_deg_key(int kind, int key)
{
    const double X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    const double zoom = pmap.zoom;
    if (kind == 0) {
        switch (key) {
        case '=':
            pmap.zoom = (float)(zoom * 1.05);
            break;
        case '+':
            pmap.zoom = (float)(zoom * 1.5);
            break;
        case '-':
            pmap.zoom = (float)(zoom / 1.05);
            break;
        case '_':
            pmap.zoom = (float)(zoom / 1.5);
            break;
        case 'g':
        case 'p':
            deg_tile_capture();
            break;
        }
        return;
    }
    if (kind != 1) return;
    // Arrow keys move by a twentieth of the tile at zoom 1, Shift+arrow by a half.
    double dx = 0, dz = 0;
    switch (key) {
    case key_up:
        dz = -0.05 * Z;
        break;
    case key_shift_up:
        dz = -0.5 * Z;
        break;
    case key_down:
        dz = 0.05 * Z;
        break;
    case key_shift_down:
        dz = 0.5 * Z;
        break;
    case key_left:
        dx = -0.05 * X;
        break;
    case key_shift_left:
        dx = -0.5 * X;
        break;
    case key_right:
        dx = 0.05 * X;
        break;
    case key_shift_right:
        dx = 0.5 * X;
        break;
    default:
        return;
    }
    pmap.viewer_x = (float)(pmap.viewer_x + dx / zoom);
    pmap.viewer_z = (float)(pmap.viewer_z + dz / zoom);
}

// [SECTION] The tile capture

int deg_capture_block(const double corners[4][2], const int vp[4], int max_size,
                      deg_capture_block_t* out)
{
    // A corner near or behind the eye projects anywhere: every corner is
    // held inside the viewport, and the copy never reads outside it.
    double c[4][2];
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(corners[i][0]) || !std::isfinite(corners[i][1])) return 0;
        c[i][0] = std::min(std::max(corners[i][0], (double)vp[0]), (double)(vp[0] + vp[2]));
        c[i][1] = std::min(std::max(corners[i][1], (double)vp[1]), (double)(vp[1] + vp[3]));
    }
    double lo[2] = {c[0][0], c[0][1]}, hi[2] = {c[0][0], c[0][1]};
    for (int i = 1; i < 4; ++i)
        for (int a = 0; a < 2; ++a)
            lo[a] = std::min(lo[a], c[i][a]), hi[a] = std::max(hi[a], c[i][a]);
    int x0 = (int)lo[0], x1 = (int)hi[0], y0 = (int)lo[1], y1 = (int)hi[1];
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return 0;
    const int limit_w = std::min(max_size, vp[2]), limit_h = std::min(max_size, vp[3]);
    if (limit_w < 4 || limit_h < 4) return 0;
    int tw = 4, th = 4;
    while (tw < x1 - x0 && tw * 2 <= limit_w)
        tw *= 2;
    while (th < y1 - y0 && th * 2 <= limit_h)
        th *= 2;
    // The block lies inside the viewport.
    x0 = std::min(x0, vp[0] + vp[2] - tw);
    y0 = std::min(y0, vp[1] + vp[3] - th);
    out->x0 = x0, out->y0 = y0, out->tw = tw, out->th = th;
    for (int i = 0; i < 4; ++i) {
        out->s[i] = std::min(std::max((float)((c[i][0] - x0) / tw), 0.0f), 1.0f);
        out->t[i] = std::min(std::max((float)((c[i][1] - y0) / th), 0.0f), 1.0f);
    }
    return 1;
}

// Copies the tile's block of the map just drawn into the capture slot and
// shows it rectified as a 512-unit square at the lower left.
static void capture_tile(int south, int west)
{
    // South-east, north-east, north-west, south-west.
    const double lat[4] = {(double)south, south + 1.0, south + 1.0, (double)south};
    const double lon[4] = {west + 1.0, west + 1.0, (double)west, (double)west};
    double win[4][2];
    for (int i = 0; i < 4; ++i) {
        double p[3], z;
        geoid.lle_to_local(lat[i], lon[i], 0.0, p);
        gluProject(p[0], p[1], p[2], mv, pr, vp, &win[i][0], &win[i][1], &z);
    }
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    deg_capture_block_t b;
    if (!deg_capture_block(win, vp, max_size, &b)) return;
    OGL_setstate(fog_fals, 1, lit_fals, al_none, deR_fals, deW_fals);
    tman.bind_ref(tex_slot_capture, 0, 0);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, b.x0, b.y0, b.tw, b.th, 0);
    OGL_2dquad(tex_slot_capture, 0, 1.0f, 0, 0, b.s[3], b.t[3], 0, 512, b.s[2], b.t[2], 512, 512,
               b.s[1], b.t[1], 512, 0, b.s[0], b.t[0], 1, al_none);
}

void deg_tile_capture()
{
    load_capture_slot();
    for (int south = deg_capture_north_row; south > deg_capture_north_row - deg_capture_size;
         --south) {
        for (int west = deg_capture_west_column; west < deg_capture_west_column + deg_capture_size;
             ++west) {
            geoid.check_ref(west + 0.5f, south + 0.5f);
            REDRAW_ask(); // each tile's map is shown as it is captured
            MACIBM_event_proc();
            if (app_done) MACIBM_alert(0, "OK OK OK I'll stop.", "", "", "", ALERT_fatal);
            float map_x = 0, map_z = 0;
            pmap.plot_2d_map(&map_x, &map_z, nullptr, nullptr);
            capture_tile(south, west);
        }
    }
    tman.unload_texture(tex_slot_capture);
}

// [SECTION] Region loading

void load_region(float, float, scenery_shift_t)
{
    double p[3];
    geoid.lle_to_local(geoid.lat_ctr, geoid.lon_ctr, 10000.0, p);
    pmap.viewer_x = (float)p[0];
    pmap.viewer_y = (float)p[1];
    pmap.viewer_z = (float)p[2];
    pmap.zoom = 1.0f;

    // The loader wraps a west edge of 180 to -180: airports are tested
    // against the longitudes the tile really covers.
    const double west = UTL_wrap_lon(geoid.ilon_wes, -180), south = geoid.lat_sou;
    apt_lcl_to_wrl.clear();
    for (size_t i = 0; i < vec_apt.size(); ++i) {
        const double lon = vec_apt[i].get_lon(), lat = vec_apt[i].get_lat();
        if (lon >= west && lon <= west + 1 && lat >= south && lat <= south + 1)
            apt_lcl_to_wrl.push_back((int)i);
    }

    master_region.mark_all_for_death();
    master_region.start_region();
    IO_scene(0, geoid.ilat_sou, 0, geoid.ilon_wes, 0);
    master_region.finish_region();
}
