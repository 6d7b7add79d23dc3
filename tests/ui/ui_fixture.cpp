/*
 * Records what UI drawing code emits through GL feedback and reduces it to values a test can
 * compare. SetUp puts the shared globals, textures and view into a fixed state, and TearDown
 * restores the saved globals. Data then moves along one chain: capture records a callback's
 * primitives, quads folds their polygons into rectangles, glyphs turns each rectangle into a
 * character by its texture coordinates, and lines joins characters of equal height. same_drawing
 * works on raw captures instead, and plain_view serves tests that read pixels.
 */
#include "ui_fixture.h"

#include "gl_feedback.h"

#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "ui/atlas_cells.h"
#include "ui/interface_space.h"
#include "ui/text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

void UiGL::SetUp()
{
    ASSERT_TRUE(gl.ok());
    // Must come before the assignments below, since TearDown restores what is saved here.
    ui_kept_.save(mnw, ren, oglp, colr);
    mnw.scr_id = 0;
    mnw.scr_ox = mnw.scr_oy = 0;
    mnw.scr_dx = 1024;
    mnw.scr_dy = 768;
    mnw.click = 0;
    mnw.tex_res = 5;
    mnw.col_res = 32;
    glExt.init_extensions();
    ASSERT_GE(ren.tex_units, 1);
    OGL_forget_state();
    // The textures as start-up loads them, in this test's context.
    tman = tman_class();
    tex_hash.clear();
    unsigned char no_key[4] = {0, 0, 0, 0};
    tman.set_chroma_key(no_key);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                                "Resources:bitmaps:blank.png"),
              tex_slot_placeholder);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, ATL_SLOT, 0x382, tex_load_now,
                                "Resources:bitmaps:interface.png"),
              ATL_SLOT);
    fixture_view();
    OGL_nrml_colors(); // the normal alpha blending, as the program keeps it
}

// One unit is one pixel, with the origin moved kOff pixels in from the corner, so that drawing at
// negative coordinates (a pen at -11, say) isn't clipped out of the feedback.
void UiGL::fixture_view()
{
    glViewport(0, 0, kView, kView);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kOff, kView - kOff, -kOff, kView - kOff, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Here (0, 0) is the window's corner, so a unit position is also the pixel to read. capture still
// subtracts kOff, so a capture taken under this view comes out shifted; call fixture_view before
// capturing again.
void UiGL::plain_view()
{
    glViewport(0, 0, gl.width(), gl.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void UiGL::TearDown()
{
    tman = tman_class();
    tex_hash.clear();
    ui_kept_.restore();
    OGL_forget_state();
}

// Subtracting kOff undoes the shift of fixture_view: a vertex drawn at x = -11 comes back at kOff
// - 11 and is stored as -11.
std::vector<fb_prim> UiGL::capture(const std::function<void()>& f)
{
    std::vector<fb_prim> out;
    for (const gl_fb_prim& p : gl_feedback(f)) {
        const fb_prim::Kind kind = p.kind == gl_fb_prim::point  ? fb_prim::point
                                   : p.kind == gl_fb_prim::line ? fb_prim::line
                                                                : fb_prim::polygon;
        fb_prim q{kind, {}};
        for (const gl_fb_vertex& v : p.v)
            q.v.push_back({v.x - kOff, v.y - kOff, v.r, v.g, v.b, v.a, v.s, v.t});
        out.push_back(q);
    }
    return out;
}

static fb_quad quad_of(const std::vector<fb_vertex>& vs)
{
    fb_quad q;
    q.first = vs[0];
    q.x0 = q.y0 = 1e30f;
    q.x1 = q.y1 = -1e30f;
    for (const fb_vertex& v : vs) {
        q.x0 = std::min(q.x0, v.x), q.y0 = std::min(q.y0, v.y);
        q.x1 = std::max(q.x1, v.x), q.y1 = std::max(q.y1, v.y);
    }
    for (const fb_vertex& v : vs) {
        if (v.x == q.x0 && v.y == q.y0) q.s0 = v.s * 512, q.t0 = v.t * 512;
        if (v.x == q.x1 && v.y == q.y1) q.s1 = v.s * 512, q.t1 = v.t * 512;
    }
    return q;
}

std::vector<fb_quad> UiGL::quads(const std::function<void()>& f)
{
    return quads(capture(f));
}

std::vector<fb_quad> UiGL::quads(const std::vector<fb_prim>& prims)
{
    // A quad comes back as one polygon of four vertices or as two triangles.
    std::vector<fb_quad> out;
    std::vector<fb_vertex> pending;
    for (const fb_prim& p : prims) {
        if (p.kind != fb_prim::polygon) continue;
        if (p.v.size() == 4) {
            out.push_back(quad_of(p.v));
            continue;
        }
        pending.insert(pending.end(), p.v.begin(), p.v.end());
        // Two triangles make 3 + 3 = 6 vertices. A polygon of another size, such as one clipped to
        // five, overshoots 6 and stays pending, which fails the check at the end.
        if (pending.size() == 6) {
            out.push_back(quad_of(pending));
            pending.clear();
        }
    }
    EXPECT_TRUE(pending.empty());
    return out;
}

// Order matters and values are compared exactly, without tolerance. The counts are compared last,
// so the first differing primitive is reported in preference to a mere difference in length.
testing::AssertionResult UiGL::same_drawing(const std::vector<fb_prim>& a,
                                            const std::vector<fb_prim>& b)
{
    auto vertex = [](const fb_vertex& v) {
        std::ostringstream o;
        o << "(" << v.x << ", " << v.y << ") rgba " << v.r << " " << v.g << " " << v.b << " " << v.a
          << " st " << v.s << " " << v.t;
        return o.str();
    };
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const fb_prim &p = a[i], &q = b[i];
        if (p.kind != q.kind || p.v.size() != q.v.size())
            return testing::AssertionFailure() << "primitive " << i << ": another kind or size";
        for (size_t k = 0; k < p.v.size(); ++k) {
            const fb_vertex &u = p.v[k], &w = q.v[k];
            if (u.x != w.x || u.y != w.y || u.r != w.r || u.g != w.g || u.b != w.b || u.a != w.a ||
                u.s != w.s || u.t != w.t)
                return testing::AssertionFailure() << "primitive " << i << ", vertex " << k << ": "
                                                   << vertex(u) << " against " << vertex(w);
        }
    }
    if (a.size() != b.size())
        return testing::AssertionFailure() << a.size() << " primitives against " << b.size();
    return testing::AssertionSuccess();
}

// x0 is the texel where the font grid's columns start, and must match the charset drawn. With the
// monospaced grid at 168, s0 = 184 and t0 = 11 give column 2, row 1. Rounding absorbs small errors
// in the returned coordinates. A cell with no byte in the grid reads as '?'.
std::vector<fb_glyph> UiGL::glyphs(const std::function<void()>& f, float x0)
{
    // Each cell's byte: the first byte drawn from it (the blank is the space).
    std::map<std::pair<int, int>, char> byte_of;
    for (int r = 0; r < ATL_FONT_ROWS; ++r)
        for (int c = 0; c < ATL_FONT_COLUMNS; ++c)
            if (atlas_font_grid[r][c]) byte_of[{c, r}] = (char)atlas_font_grid[r][c];

    std::vector<fb_glyph> out;
    for (const fb_quad& q : quads(f)) {
        int c = (int)lroundf((q.s0 - x0) / ATL_FONT_CELL_W);
        int r = (int)lroundf(q.t0 / ATL_FONT_CELL_H);
        EXPECT_NEAR3(q.s1 - q.s0, ATL_FONT_CELL_W);
        EXPECT_NEAR3(q.t1 - q.t0, ATL_FONT_CELL_H);
        out.push_back({byte_of.count({c, r}) ? byte_of[{c, r}] : '?', q.x0, q.y0});
    }
    return out;
}

// Characters join in drawing order, not by x, and separate texts at the same height merge into one
// line. "a\nb" drawn at y 20 gives "a" at 18 and "b" at 8.
std::vector<UiGL::text_line> UiGL::lines(const std::function<void()>& f)
{
    std::vector<text_line> out;
    for (const fb_glyph& g : glyphs(f)) {
        auto same_y = [&](const text_line& l) { return l.y == g.y; };
        auto it = std::find_if(out.begin(), out.end(), same_y);
        if (it == out.end()) {
            out.push_back({std::string(1, g.c), g.x, g.y});
        } else {
            it->text += g.c;
            it->x = std::min(it->x, g.x);
        }
    }
    // y grows upwards, so descending order puts the top line first.
    std::sort(out.begin(), out.end(),
              [](const text_line& a, const text_line& b) { return a.y > b.y; });
    return out;
}

bool UiGL::enabled(unsigned cap)
{
    return glIsEnabled(cap) == GL_TRUE;
}

void UiGL::current_colour(float* c)
{
    glGetFloatv(GL_CURRENT_COLOR, c);
}

// Checks that drawing started at the lower-left corner, which the bounds alone can't show because
// quad_of takes them from all vertices.
void expect_first_corner(const fb_quad& q)
{
    EXPECT_EQ(q.first.x, q.x0);
    EXPECT_EQ(q.first.y, q.y0);
    EXPECT_NEAR3(q.first.s * 512, q.s0);
    EXPECT_NEAR3(q.first.t * 512, q.t0);
}
