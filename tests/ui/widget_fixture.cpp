/*
 * Runs a widget one frame at a time and reads back what it drew. frame() writes the mouse state
 * into shared globals, so it has to come before the drawing call it is meant for. The call is then
 * captured as feedback primitives, joined into quads, and turned into text by matching texture
 * coordinates to the font's cells in the atlas. The text readers that take a callable capture it
 * and hand over to the overload on primitives, so one capture can be searched repeatedly.
 */
#include "widget_fixture.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "ui/buttons.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>

void WidgetTest::SetUp()
{
    UiGL::SetUp();
    mnw.menu_open = -1;
    mnw.field_active = -1;
    mnw.wheel = 0;
    // Parks the mouse far outside the view, which starts at -256, so nothing is hovered until a
    // test calls frame() itself.
    frame(-1000, -1000);
    stls[stls_help_slot].clear();
    stl_input.clear();
    return_hit = 0;
}

void WidgetTest::TearDown()
{
    stls[stls_help_slot].clear();
    stl_input.clear();
    return_hit = 0;
    UiGL::TearDown();
}

void WidgetTest::frame(float x, float y, int click, int held)
{
    mnw.mouse_x = x;
    mnw.mouse_y = y;
    mnw.click = click;
    mnw.held = click || held;
    // Help left from the frame before would otherwise still be there when this frame's widgets set
    // none.
    stls[stls_help_slot].clear();
}

const std::string& WidgetTest::help()
{
    return stls[stls_help_slot];
}

std::vector<std::vector<fb_prim>> WidgetTest::click_frames(float x, float y,
                                                           const std::function<void()>& f)
{
    // f runs twice on the same globals, so whatever the click changes in the first run is in force
    // for the second.
    frame(x, y, 1);
    std::vector<std::vector<fb_prim>> shots{capture(f)};
    frame(x, y);
    shots.push_back(capture(f));
    EXPECT_TRUE(same_drawing(shots[0], shots[1])) << "the frame of the click and the next";
    return shots;
}

std::vector<std::vector<fb_prim>> WidgetTest::button_click_frames(float x, float y,
                                                                  const std::string& label,
                                                                  const std::function<void()>& f)
{
    // The bar's ends reach past the button's box, its label's glyph cells
    // below and above it.
    const float w = BTN_action_width(label) / 2 + 16;
    // One vertex outside is enough to keep a primitive, so a background that reaches past the
    // button is still compared. With an action width of 60, w is 46.
    auto outside = [&](const fb_prim& p) {
        for (const fb_vertex& v : p.v)
            if (v.x < x - w || v.x > x + w || v.y < y - 16 || v.y > y + 16) return true;
        return false;
    };
    std::vector<std::vector<fb_prim>> shots;
    for (int click : {1, 0}) {
        frame(x, y, click);
        shots.emplace_back();
        for (const fb_prim& p : capture(f))
            if (outside(p)) shots.back().push_back(p);
    }
    EXPECT_TRUE(same_drawing(shots[0], shots[1])) << "the frame of the click and the next";
    return shots;
}

std::vector<WidgetTest::drawn_text> WidgetTest::texts(const std::function<void()>& f)
{
    return texts(capture(f));
}

std::vector<WidgetTest::drawn_text> WidgetTest::texts(const std::vector<fb_prim>& prims)
{
    // Glyph cells are the only 8 x 11 quads of the atlas; charset 100's grid
    // starts at atlas pixel 0.
    std::map<std::pair<int, int>, char> byte_of;
    // Counting down lets the lowest byte win where several share a cell, as later entries
    // overwrite earlier ones.
    for (int b = 255; b >= 1; --b) {
        int c, r;
        if (ATL_font_cell((unsigned char)b, &c, &r)) byte_of[{c, r}] = (char)b;
    }
    std::vector<drawn_text> out;
    for (const fb_quad& q : quads(prims)) {
        if (fabsf(q.s1 - q.s0 - 8) > 0.01f || fabsf(q.t1 - q.t0 - 11) > 0.01f) continue;
        if (q.s0 >= ATL_FONT_MONO_X0) continue;
        const std::pair<int, int> cell(lroundf(q.s0 / 8), lroundf(q.t0 / 11));
        const char c = byte_of.count(cell) ? byte_of[cell] : ' ';
        // Glyphs join a line only when their y is exactly equal, and their bytes are added in
        // drawing order. Two texts on one baseline therefore merge into one entry.
        auto it =
            std::find_if(out.begin(), out.end(), [&](const drawn_text& t) { return t.y == q.y0; });
        if (it == out.end())
            out.push_back({std::string(1, c), q.x0, q.y0});
        else
            it->text += c, it->x = std::min(it->x, q.x0);
    }
    std::sort(out.begin(), out.end(), [](const drawn_text& a, const drawn_text& b) {
        return a.y != b.y ? a.y > b.y : a.x < b.x;
    });
    return out;
}

std::string WidgetTest::line_at(const std::vector<fb_prim>& prims, float x, float x_max,
                                float y_min, float y_max)
{
    // Narrowing by x before texts() keeps neighbours on the same baseline from merging into the
    // wanted line.
    std::vector<fb_prim> between;
    for (const fb_prim& p : prims)
        if (std::all_of(p.v.begin(), p.v.end(),
                        [&](const fb_vertex& v) { return v.x >= x - 1 && v.x <= x_max; }))
            between.push_back(p);
    for (const drawn_text& t : texts(between))
        if (fabsf(t.x - x) < 1 && t.y >= y_min && t.y <= y_max) return t.text;
    return "none";
}

std::string WidgetTest::mono_text(const std::function<void()>& f, float x_min, float x_max,
                                  float y_min, float y_max)
{
    return mono_text(capture(f), x_min, x_max, y_min, y_max);
}

std::string WidgetTest::mono_text(const std::vector<fb_prim>& prims, float x_min, float x_max,
                                  float y_min, float y_max)
{
    // The monospaced charsets share charset 100's grid, moved right.
    std::map<std::pair<int, int>, char> byte_of;
    for (int b = 255; b >= 1; --b) {
        int c, r;
        if (ATL_font_cell((unsigned char)b, &c, &r)) byte_of[{c, r}] = (char)b;
    }
    std::vector<std::pair<float, char>> glyphs;
    for (const fb_quad& q : quads(prims)) {
        if (fabsf(q.s1 - q.s0 - 8) > 0.01f || fabsf(q.t1 - q.t0 - 11) > 0.01f) continue;
        if (q.s0 < ATL_FONT_MONO_X0) continue;
        if (q.x0 < x_min || q.x0 > x_max || q.y0 < y_min || q.y0 > y_max) continue;
        const std::pair<int, int> cell(lroundf((q.s0 - ATL_FONT_MONO_X0) / 8), lroundf(q.t0 / 11));
        glyphs.emplace_back(q.x0, byte_of.count(cell) ? byte_of[cell] : ' ');
    }
    // Only x is compared, so a box that spans several lines mixes their bytes; glyphs at equal x
    // stay in drawing order.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const std::pair<float, char>& a, const std::pair<float, char>& b) {
                         return a.first < b.first;
                     });
    std::string out;
    for (const auto& g : glyphs)
        out += g.second;
    return out;
}

std::vector<fb_quad> WidgetTest::pieces(const std::function<void()>& f, const atlas_rect_t& r)
{
    std::vector<fb_quad> out;
    // All four texture edges must match, so a tile cut short is not counted.
    for (const fb_quad& q : quads(f))
        if (fabsf(q.s0 - r.s0) < 0.01f && fabsf(q.s1 - r.s1) < 0.01f &&
            fabsf(q.t0 - r.t0) < 0.01f && fabsf(q.t1 - r.t1) < 0.01f)
            out.push_back(q);
    return out;
}

std::vector<unsigned char> WidgetTest::window_pixels() const
{
    // Four bytes a pixel keep each row a multiple of 4, so OpenGL's default pack alignment adds no
    // padding.
    std::vector<unsigned char> px((size_t)gl.width() * gl.height() * 4);
    glReadPixels(0, 0, gl.width(), gl.height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

bool WidgetTest::changed_box(const std::vector<unsigned char>& a,
                             const std::vector<unsigned char>& b, int box[4]) const
{
    const int w = gl.width(), h = gl.height();
    // The box starts inside out, so the first difference sets all its sides and no difference
    // leaves box[0] >= box[2]. A lone difference at (5, 7) gives 5, 7, 6, 8.
    box[0] = w;
    box[1] = h;
    box[2] = box[3] = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = ((size_t)y * w + x) * 4;
            if (std::equal(&a[i], &a[i] + 4, &b[i])) continue;
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x + 1);
            box[3] = std::max(box[3], y + 1);
        }
    return box[0] < box[2];
}
