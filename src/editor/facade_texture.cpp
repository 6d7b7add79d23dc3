// The facade screen's texture panel: the facade's texture in a zoomable view,
// a ruler under it for the current wall's panel cuts (s) and one left of it
// for its floor cuts (t), the current LOD's roof points on the texture, and
// the cut lines across all three.
//
// Screen positions are interface units, origin at the bottom left. Texture
// coordinates run from 0 to 1 across the whole texture; W x H is the size of
// the texture holding the image, so at zoom 1 one texel is one unit.
#include "editor/facade_editor.h"

#include "editor/facade_doc.h"
#include "foundation/window_state.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/numeric_fields.h"
#include "ui/text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// [SECTION] Layout and view

// The texture view and its two rulers.
static const float tex_left = 100;
static const float tex_bottom = 150;
static const float tex_right = 612;
static const float tex_top = 534;
static const float paned_left = 100; // panel ruler (s cuts)
static const float paned_right = 612;
static const float paned_bottom = 90;
static const float paned_top = 140;
static const float flred_left = 40; // floor ruler (t cuts)
static const float flred_right = 90;
static const float flred_bottom = 150;
static const float flred_top = 534;

// How far from a cut or a roof point a press still takes it, units.
static const float grab_cut = 3;
static const float grab_roof = 4;
// The zoom's limits, texels per unit.
static const float zoom_min = 1.0f / 1024;
static const float zoom_max = 16;

float fac_tex_zoom = 1.0f;
float fac_tex_x_off = 0;
float fac_tex_y_off = 0;
int fac_tex_drag_s = -1;
int fac_tex_drag_t = -1;
int fac_tex_drag_roof = -1;
static float ldmx = 0, ldmy = 0; // the mouse at the last step of a pan or roof drag

// The texture's size in texels. A slot without a size counts as one texel,
// so that the mapping never divides by zero.
static float tex_w()
{
    const int slot = facade.tex_ref;
    if (slot <= 0 || slot >= (int)tman.refs.size()) return 1;
    return tman.refs[(size_t)slot].tex_w >= 1 ? tman.refs[(size_t)slot].tex_w : 1;
}

static float tex_h()
{
    const int slot = facade.tex_ref;
    if (slot <= 0 || slot >= (int)tman.refs.size()) return 1;
    return tman.refs[(size_t)slot].tex_h >= 1 ? tman.refs[(size_t)slot].tex_h : 1;
}

float fac_tex_x(float s)
{
    return (s * tex_w() - fac_tex_x_off) / fac_tex_zoom + tex_left;
}
float fac_tex_y(float t)
{
    return (t * tex_h() - fac_tex_y_off) / fac_tex_zoom + tex_bottom;
}
float fac_tex_s(float mx)
{
    return ((mx - tex_left) * fac_tex_zoom + fac_tex_x_off) / tex_w();
}
float fac_tex_t(float my)
{
    return ((my - tex_bottom) * fac_tex_zoom + fac_tex_y_off) / tex_h();
}

static bool mouse_in(float left, float bottom, float right, float top)
{
    return mnw.mouse_x >= left && mnw.mouse_x <= right && mnw.mouse_y >= bottom &&
           mnw.mouse_y <= top;
}

// A vertex at interface units, moved to the current screen's origin as the
// scissors are.
static void vertex(float x, float y)
{
    glVertex2f(x + mnw.scr_ox, y + mnw.scr_oy);
}

static void plain_state()
{
    OGL_setstate(1, 0, 3, 4, 9, 11);
}

static void edited()
{
    fac_is_dirty = 1;
    fac_needs_rebuild = 1;
}

// [SECTION] Rulers

// One ruler: the panel ruler cuts the wall's s pairs along screen x, the
// floor ruler its t pairs along screen y. The counts name the pairs at the
// start (left, bottom), the repeating ones (centre, middle) and those at the
// end (right, top).
struct ruler {
    bool floors;
    float left, bottom, right, top;
    std::vector<std::pair<float, float>>* pairs;
    int *first, *mid, *last;
    int* drag;

    float screen(float c) const { return floors ? fac_tex_y(c) : fac_tex_x(c); }
    float coord() const { return floors ? fac_tex_t(mnw.mouse_y) : fac_tex_s(mnw.mouse_x); }
    float mouse() const { return floors ? mnw.mouse_y : mnw.mouse_x; }
    float texel() const { return 1.0f / (floors ? tex_h() : tex_w()); }
};

// The panel ruler (floors false) or the floor ruler of a wall, null for none.
static ruler make_ruler(bool floors, FacadeWall_t* w)
{
    ruler r = floors ? ruler{true,    flred_left, flred_bottom, flred_right, flred_top,
                             nullptr, nullptr,    nullptr,      nullptr,     &fac_tex_drag_t}
                     : ruler{false,   paned_left, paned_bottom, paned_right, paned_top,
                             nullptr, nullptr,    nullptr,      nullptr,     &fac_tex_drag_s};
    if (w && floors)
        r.pairs = &w->t_floors, r.first = &w->bottom, r.mid = &w->middle, r.last = &w->top;
    if (w && !floors)
        r.pairs = &w->s_panels, r.first = &w->left, r.mid = &w->center, r.last = &w->right;
    return r;
}

// The frame and, for a wall, one band per pair: green the pairs at the start,
// blue the repeating ones, red those at the end.
static void ruler_draw(const ruler& r)
{
    BTN_frame2(15, r.left, r.bottom, r.right - r.left, r.top - r.bottom, "");
    plain_state();
    OGL_scissors(r.left, r.bottom, r.right - r.left, r.top - r.bottom);
    if (r.pairs) {
        glBegin(GL_QUADS);
        for (int k = 0; k < (int)r.pairs->size(); ++k) {
            if (k < *r.first)
                glColor3f(0, 1, 0.2f);
            else if (k < *r.first + *r.mid)
                glColor3f(0.2f, 0.2f, 1);
            else
                glColor3f(1, 0.2f, 0.2f);
            const float a = r.screen((*r.pairs)[(size_t)k].first);
            const float b = r.screen((*r.pairs)[(size_t)k].second);
            if (r.floors) {
                vertex(r.left, a), vertex(r.left, b), vertex(r.right, b), vertex(r.right, a);
            } else {
                vertex(a, r.bottom), vertex(a, r.top), vertex(b, r.top), vertex(b, r.bottom);
            }
        }
        glEnd();
    }
    OGL_scissors_end();
}

// Edge k of n contiguous pairs: pair k's first value, edge n the last pair's
// second value.
static float edge(const std::vector<std::pair<float, float>>& p, int k)
{
    return k < (int)p.size() ? p[(size_t)k].first : p.back().second;
}

// Moves edge k to v, stopping at its neighbouring edges and inside 0 to 1; a
// single pair keeps at least one texel.
static void ruler_place(const ruler& r, int k, float v)
{
    std::vector<std::pair<float, float>>& p = *r.pairs;
    const int n = (int)p.size();
    if (k < n) v = v < 0 ? 0 : std::fmin(v, p[(size_t)k].second);
    if (k >= 1) v = v < p[(size_t)k - 1].first ? p[(size_t)k - 1].first : std::fmin(v, 1.0f);
    if (n == 1 && k == 0) v = std::fmin(v, p[0].second - r.texel());
    if (n == 1 && k == 1) v = std::fmax(v, p[0].first + r.texel());
    if (k < n) p[(size_t)k].first = v;
    if (k >= 1) p[(size_t)k - 1].second = v;
}

// After a cut was added or removed: a count that fell below 0 takes one
// from its neighbours (centre first, then the start, then the end). Then,
// whatever the counts were before, they are made to name exactly the n
// pairs: each, in the same order, limited to 0 and to the pairs the ones
// before it left, and pairs no count names counted as repeating ones, so
// that the writer neither reads pairs that don't exist nor drops any.
static void ruler_repair(int n, int* first, int* mid, int* last)
{
    if (*mid < 0) {
        *mid = 0;
        --*(*first >= 1 ? first : last);
    }
    if (*first < 0) {
        *first = 0;
        --*(*mid >= 1 ? mid : last);
    }
    if (*last < 0) {
        *last = 0;
        --*(*mid >= 1 ? mid : first);
    }
    int room = n;
    for (int* c : {mid, first, last}) {
        *c = std::min(std::max(*c, 0), room);
        room -= *c;
    }
    *mid += room;
}

// The ruler's mouse: a press grabs the edge within 3 units or inserts a cut,
// holding drags the grabbed edge, and the release places it or, dropped on
// or beyond a neighbour or well outside the texture, deletes it.
static void ruler_mouse(const ruler& r)
{
    int& drag = *r.drag;
    // Without a wall, or with no pair to cut, the ruler ignores the mouse.
    if (!r.pairs || r.pairs->empty()) {
        drag = -1;
        return;
    }
    std::vector<std::pair<float, float>>& p = *r.pairs;
    int n = (int)p.size();
    if (drag > n) drag = -1; // the wall changed under the drag
    if (drag < 0 && !mouse_in(r.left, r.bottom, r.right, r.top)) return;
    const float v = r.coord();

    if (mnw.click) {
        drag = -1;
        for (int k = 0; k <= n && drag < 0; ++k)
            if (std::fabs(r.screen(edge(p, k)) - r.mouse()) < grab_cut) drag = k;
        if (drag < 0) {
            if (v < edge(p, 0)) {
                p.insert(p.begin(), {v, edge(p, 0)});
                ++*r.first;
                drag = 0;
            } else if (v > edge(p, n)) {
                p.push_back({edge(p, n), v});
                ++*r.last;
                drag = n + 1;
            } else {
                for (int k = 0; k < n; ++k) {
                    if (p[(size_t)k].second <= v) continue;
                    const float was = p[(size_t)k].first;
                    p[(size_t)k].first = v;
                    p.insert(p.begin() + k, {was, v});
                    ++*r.mid;
                    drag = k + 1;
                    break;
                }
            }
            if (drag >= 0) {
                ruler_repair((int)p.size(), r.first, r.mid, r.last);
                edited();
            }
        }
    }
    n = (int)p.size();

    if (mnw.held && !mnw.click && !mnw.release && drag >= 0) {
        ruler_place(r, drag, v);
        edited();
    }

    if (mnw.release && drag >= 0) {
        const int k = drag;
        const float hi = k < n ? p[(size_t)k].second : 1.1f;
        const float lo = k >= 1 ? p[(size_t)k - 1].first : -0.1f;
        if (n >= 2 && (v < -0.1f || v > 1.1f || v <= lo || v >= hi)) {
            if (k == 0) {
                p.erase(p.begin());
                --*r.first;
            } else if (k == n) {
                p.pop_back();
                --*r.last;
            } else {
                p[(size_t)k].first = p[(size_t)k - 1].first;
                p.erase(p.begin() + (k - 1));
                --*r.mid;
            }
            ruler_repair((int)p.size(), r.first, r.mid, r.last);
        } else {
            ruler_place(r, k, std::fmin(std::fmax(v, 0.0f), 1.0f));
        }
        edited();
        drag = -1;
    }
}

// [SECTION] Texture view

static void texture_draw()
{
    BTN_frame2(15, tex_left, tex_bottom, tex_right - tex_left, tex_top - tex_bottom, "");
    OGL_scissors(tex_left, tex_bottom, tex_right - tex_left, tex_top - tex_bottom);
    OGL_setstate(1, 1, 3, 7, 9, 11);
    tman.bind_ref(facade.tex_ref, 0, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    const float x0 = fac_tex_x(0), x1 = fac_tex_x(1), y0 = fac_tex_y(0), y1 = fac_tex_y(1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), vertex(x0, y0);
    glTexCoord2f(0, 1), vertex(x0, y1);
    glTexCoord2f(1, 1), vertex(x1, y1);
    glTexCoord2f(1, 0), vertex(x1, y0);
    glEnd();
}

// Roof points are used in pairs by index; a longer list's extra values have
// no partner.
static int roof_count(const FacadeLOD_t& lod)
{
    return (int)std::min(lod.roof_s.size(), lod.roof_t.size());
}

static void roof_draw(const FacadeLOD_t* lod)
{
    if (lod) {
        plain_state();
        glColor3f(0.2f, 0.7f, 1.0f);
        glPointSize(4);
        glBegin(GL_POINTS);
        for (int i = 0; i < roof_count(*lod); ++i)
            vertex(fac_tex_x((float)lod->roof_s[(size_t)i]),
                   fac_tex_y((float)lod->roof_t[(size_t)i]));
        glEnd();
        glPointSize(1);
    }
    OGL_scissors_end();
}

// The wheel zooms about the mouse, a press grabs a roof point within 4 units,
// holding drags it or pans the texture, and the release drops the point:
// inside the texture or just outside it on the border, further out deleted.
static void texture_mouse(FacadeLOD_t& lod)
{
    const float mx = mnw.mouse_x, my = mnw.mouse_y;
    if (mnw.wheel != 0) {
        // The texel under the mouse stays under it.
        const float a = (mx - tex_left) * fac_tex_zoom + fac_tex_x_off;
        const float b = (my - tex_bottom) * fac_tex_zoom + fac_tex_y_off;
        for (int i = 0; i < mnw.wheel && fac_tex_zoom >= zoom_min; ++i)
            fac_tex_zoom *= 0.5f;
        for (int i = 0; i > mnw.wheel && fac_tex_zoom <= zoom_max; --i)
            fac_tex_zoom *= 2.0f;
        mnw.wheel = 0;
        fac_tex_zoom = std::fmin(std::fmax(fac_tex_zoom, zoom_min), zoom_max);
        fac_tex_x_off = a - (mx - tex_left) * fac_tex_zoom;
        fac_tex_y_off = b - (my - tex_bottom) * fac_tex_zoom;
    }

    int& drag = fac_tex_drag_roof;
    if (drag >= roof_count(lod)) drag = -1; // the LOD changed under the drag
    if (mnw.click) {
        drag = -1;
        for (int i = 0; i < roof_count(lod) && drag < 0; ++i)
            if (std::fabs(fac_tex_x((float)lod.roof_s[(size_t)i]) - mx) < grab_roof &&
                std::fabs(fac_tex_y((float)lod.roof_t[(size_t)i]) - my) < grab_roof)
                drag = i;
        ldmx = mx;
        ldmy = my;
    } else if (mnw.release) {
        if (drag >= 0) {
            const float s = fac_tex_s(mx), t = fac_tex_t(my);
            if (s < -0.1f || s > 1.1f || t < -0.1f || t > 1.1f) {
                lod.roof_s.erase(lod.roof_s.begin() + drag);
                lod.roof_t.erase(lod.roof_t.begin() + drag);
            } else {
                lod.roof_s[(size_t)drag] = std::fmin(std::fmax(s, 0.0f), 1.0f);
                lod.roof_t[(size_t)drag] = std::fmin(std::fmax(t, 0.0f), 1.0f);
            }
            edited();
        }
        drag = -1;
    } else if (mnw.held) {
        if (drag < 0) {
            fac_tex_x_off -= (mx - ldmx) * fac_tex_zoom;
            fac_tex_y_off -= (my - ldmy) * fac_tex_zoom;
            ldmx = mx;
            ldmy = my;
        } else {
            lod.roof_s[(size_t)drag] = fac_tex_s(mx);
            lod.roof_t[(size_t)drag] = fac_tex_t(my);
            edited();
        }
    }
}

// The current wall's cuts as lines over the texture and across its rulers.
// A panel cut is drawn over the texture and over the panel ruler, not across
// the strip between them, where the status line stands.
static void cut_lines(const FacadeWall_t& w)
{
    OGL_scissors(flred_left, paned_bottom, tex_right - flred_left, tex_top - paned_bottom);
    plain_state();
    glColor3f(1, 0, 1);
    glBegin(GL_LINES);
    for (const auto& p : w.s_panels)
        for (float s : {p.first, p.second}) {
            vertex(fac_tex_x(s), tex_top), vertex(fac_tex_x(s), tex_bottom);
            vertex(fac_tex_x(s), paned_top), vertex(fac_tex_x(s), paned_bottom);
        }
    for (const auto& p : w.t_floors)
        for (float t : {p.first, p.second})
            vertex(flred_left, fac_tex_y(t)), vertex(tex_right, fac_tex_y(t));
    glEnd();
    OGL_scissors_end();
}

// [SECTION] The panel

int fac_texture_panel()
{
    if (facade.tex_ref == 0) {
        OGL_string(44, tex_left, tex_top, "No texture selected.  Click Facade Bitmap to pick one.",
                   OGL_nowrap, 100);
        return 0;
    }
    FacadeLOD_t* lod = fac_current_lod();
    FacadeWall_t* wall = fac_current_wall();

    // The rulers cut and the view pans, zooms and moves its roof points
    // before anything of it is drawn, and it is drawn when the facade
    // screen's field group ends, after the panels' fields: the frame of a
    // click or a drag shows what it made, and the view lies over the fields
    // where a short window makes them meet.
    const ruler rulers[2] = {make_ruler(false, wall), make_ruler(true, wall)};
    for (const ruler& r : rulers)
        ruler_mouse(r);
    if (lod && mouse_in(tex_left, tex_bottom, tex_right, tex_top)) texture_mouse(*lod);

    BTN_group_draw([rulers, lod, wall] {
        for (const ruler& r : rulers)
            ruler_draw(r);
        texture_draw();
        roof_draw(lod);
        if (wall) cut_lines(*wall);
    });
    return 1;
}
