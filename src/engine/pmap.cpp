/*
 * Draws the symbols of the 2-D map one at a time and holds the global map object whose zoom they
 * read. plot_icon picks the drawing by symbol type: a navaid's arrow from plain lines, a textured
 * quad cut from the interface atlas, or an alert for a type with neither. Airports and fixes then
 * get a label if the zoom is high enough. The navigation lists must already be filled, since index
 * is used directly to look up navaids and fixes.
 */
#include "engine/pmap.h"

#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "ui/draw2d.h"
#include "ui/text.h"

#include <cmath>
#include <cstdio>

pmap_class pmap;

pmap_class::pmap_class()
{
    // The class gives this array no initial values, so they are set here.
    for (int& f : plot_flags)
        f = 1;
}

namespace
{

// Atlas rectangles of the quad symbols, atlas pixels.
struct icon_rect {
    int type;
    float left, right, bottom, top;
};
// Type 14's rectangle is reversed on both axes, so its quad is the atlas
// rectangle turned half a turn.
const icon_rect icon_rects[] = {
    {1, 379, 394, 238, 253},  {2, 379, 394, 256, 271},  {3, 306, 377, 219, 290},
    {6, 397, 412, 238, 253},  {7, 415, 449, 274, 290},  {8, 415, 449, 274, 290},
    {9, 415, 449, 274, 290},  {11, 379, 394, 220, 235}, {12, 451, 466, 274, 289},
    {13, 451, 466, 274, 289}, {14, 405, 282, 413, 290}, {15, 414, 430, 255, 272},
    {24, 415, 430, 256, 271}, {25, 469, 484, 238, 289}, {26, 487, 502, 238, 289},
    {27, 451, 466, 256, 271}, {28, 451, 466, 238, 253}, {31, 451, 466, 220, 235},
    {43, 487, 502, 220, 235},
};

// Turns atlas pixels into texture coordinates: pixel 256 becomes 0.5.
const float atlas_scale = 0.001953125f; // 1 / 512
const int alpha_blend = 5;
const int charset_proportional = 100;
const int charset_digits = 101;
const float label_zoom = 2.0f;

// Gives null for a type without a rectangle, which plot_icon turns into the alert.
const icon_rect* find_rect(int type)
{
    for (const icon_rect& r : icon_rects)
        if (r.type == type) return &r;
    return nullptr;
}

void plot_quad(const icon_rect& r, float x, float y, float heading, int colour)
{
    // Half extents at one interface unit per atlas pixel, so these symbols keep their size at any
    // zoom.
    const float w = (r.right - r.left) * 0.5f, h = (r.top - r.bottom) * 0.5f;
    const float a = heading * degtorad;
    const float s = std::sin(a), c = std::cos(a);
    const float l = r.left * atlas_scale, rt = r.right * atlas_scale;
    const float b = r.bottom * atlas_scale, t = r.top * atlas_scale;
    // Corners run bottom left, top left, top right, bottom right. At heading 90 the top left one
    // lands at (x + h, y + w), a clockwise turn.
    OGL_2dquad(tex_slot_interface, colour, 1.0f, x - w * c - h * s, y - h * c + w * s, l, b,
               x - w * c + h * s, y + h * c + w * s, l, t, x + w * c + h * s, y + h * c - w * s, rt,
               t, x + w * c - h * s, y - h * c - w * s, rt, b, 1, alpha_blend);
}

// The course symbol of a navaid: an arrow pointing away from its heading,
// corrected by the meridians' convergence between the navaid and the centre
// of the loaded region; it grows with the zoom.
void plot_course(float x, float y, int index, int colour)
{
    const vec_nav_struct& nav = vec_nav[(size_t)index];
    // With heading 90, latitude 30 and the centre 1 degree east: 90 + 180 + 1 * 0.5 = 270.5. South
    // of the equator the sine turns the correction round.
    const float course =
        nav.heading + 180.0f + (geoid.lon_ctr - nav.lon) * std::sin(nav.lat * degtorad);
    const float z = pmap.view_zoom();
    // Degrees run clockwise from up, hence sine for x and cosine for y.
    auto at = [&](float dist, float deg, float* px, float* py) {
        *px = x + dist * z * std::sin(deg * degtorad);
        *py = y + dist * z * std::cos(deg * degtorad);
    };
    float x0, y0, x1, y1, x2, y2;
    at(25.0f, course, &x0, &y0);
    at(30.0f, course - 4.0f, &x1, &y1);
    at(30.0f, course + 4.0f, &x2, &y2);
    // Three lines fan out from the navaid, the middle one shorter, and two more join their ends
    // into a notch.
    OGL_line(colour, 1.0f, x, y, x0, y0);
    OGL_line(colour, 1.0f, x, y, x1, y1);
    OGL_line(colour, 1.0f, x, y, x2, y2);
    OGL_line(colour, 1.0f, x0, y0, x1, y1);
    OGL_line(colour, 1.0f, x0, y0, x2, y2);
}

void plot_label(float x, float y, const std::string& text, int colour)
{
    const float width = OGL_strwidth(text);
    OGL_string(colour, x - width / 2, y - 13, text, 99999.0f, charset_proportional);
}

} // namespace

void plot_icon(float x, int type, float y, int index, float heading, int colour)
{
    if (type == 4 || type == 5) {
        plot_course(x, y, index, colour);
    } else if (const icon_rect* r = find_rect(type)) {
        plot_quad(*r, x, y, heading, colour);
        // Drawn before the zoom test, so the number shows at any zoom; index 0 reads 1.
        if (type == 24) OGL_number(colour, x - 3, y - 20, (float)(index + 1), 2, 0, charset_digits);
    } else {
        char shown[32];
        std::snprintf(shown, sizeof shown, "(%1.2f)", (double)type);
        __MACIBM_alert(0, "Bad plot_icon type!", "Type is:", shown, "", ALERT_fatal, "pmap",
                       __LINE__);
    }
    // Zoom exactly 2 still gives no label, nor does the oblique view, where view_zoom is 1.
    if (pmap.view_zoom() <= label_zoom) return;
    if (type == 11) {
        plot_label(x, y, vec_fix[(size_t)index].name, colour);
    } else if (type == 1) {
        std::string code, name;
        // Without the hook both strings stay empty and the label is just the colon and space.
        if (REN_hooks.airport_code_name) REN_hooks.airport_code_name(index, &code, &name);
        plot_label(x, y, code + ": " + name, colour);
    }
}
