// Map symbols drawn on Mesa and read back through GL feedback: the quad of
// every symbol type at headings 0 and 90, the number of type 24, the
// navaid course symbol, labels by zoom, and the fatal alert of a type
// outside the table.

#include "engine/pmap.h"

#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "foundation/nav_records.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "ui/text.h"

#include "gl_feedback.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

class MapSymbols : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1024, 0, 1024, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, 1024, 1024);
        kept_.save(pmap.zoom, pmap.map_is_3d);
        pmap.zoom = 1.0f;
        pmap.map_is_3d = 0;
    }
    void TearDown() override
    {
        kept_.restore();
        vec_nav.clear();
        vec_fix.clear();
        REN_hooks.airport_code_name = nullptr;
    }
    TestGLContext gl{1024, 1024};
    state_guard kept_;
};

struct rect {
    int type;
    float left, right, bottom, top;
};

// The quads among the primitives: Mesa returns a quad as one polygon of four
// vertices or as two triangles.
std::vector<std::vector<gl_fb_vertex>> quads(const std::vector<gl_fb_prim>& prims)
{
    std::vector<std::vector<gl_fb_vertex>> out;
    std::vector<gl_fb_vertex> pending;
    for (const gl_fb_prim& p : prims) {
        if (p.kind != gl_fb_prim::polygon) continue;
        pending.insert(pending.end(), p.v.begin(), p.v.end());
        if (pending.size() == 4 || pending.size() == 6) {
            out.push_back(pending);
            pending.clear();
        }
    }
    return out;
}

// Every corner of the atlas rectangle, turned clockwise by heading about
// (x, y), appears in the quad with its texture coordinate.
void expect_quad(const std::vector<gl_fb_vertex>& q, float x, float y, float heading, const rect& r)
{
    const float w = (r.right - r.left) / 2, h = (r.top - r.bottom) / 2;
    const float corners[4][4] = {{-w, -h, r.left, r.bottom},
                                 {-w, h, r.left, r.top},
                                 {w, h, r.right, r.top},
                                 {w, -h, r.right, r.bottom}};
    const float a = heading * 3.14159265f / 180;
    for (const auto& c : corners) {
        // Clockwise by heading: (dx, dy) -> (dx cos + dy sin, dy cos - dx sin).
        const float ex = x + c[0] * std::cos(a) + c[1] * std::sin(a);
        const float ey = y + c[1] * std::cos(a) - c[0] * std::sin(a);
        bool found = false;
        for (const gl_fb_vertex& v : q)
            found |= std::fabs(v.x - ex) < 0.05f && std::fabs(v.y - ey) < 0.05f &&
                     std::fabs(v.s * 512 - c[2]) < 0.01f && std::fabs(v.t * 512 - c[3]) < 0.01f;
        EXPECT_TRUE(found) << "type " << r.type << " heading " << heading << " corner " << c[0]
                           << ", " << c[1];
    }
}

} // namespace

TEST_F(MapSymbols, EveryQuadTypeAtHeadings0And90)
{
    const rect table[] = {
        {1, 379, 394, 238, 253},  {2, 379, 394, 256, 271},  {3, 306, 377, 219, 290},
        {6, 397, 412, 238, 253},  {7, 415, 449, 274, 290},  {8, 415, 449, 274, 290},
        {9, 415, 449, 274, 290},  {11, 379, 394, 220, 235}, {12, 451, 466, 274, 289},
        {13, 451, 466, 274, 289}, {14, 405, 282, 413, 290}, {15, 414, 430, 255, 272},
        {24, 415, 430, 256, 271}, {25, 469, 484, 238, 289}, {26, 487, 502, 238, 289},
        {27, 451, 466, 256, 271}, {28, 451, 466, 238, 253}, {31, 451, 466, 220, 235},
        {43, 487, 502, 220, 235},
    };
    vec_fix.resize(1);
    for (const rect& r : table)
        for (float heading : {0.0f, 90.0f}) {
            const auto q = quads(gl_feedback([&] { plot_icon(500, r.type, 400, 0, heading, 48); }));
            ASSERT_FALSE(q.empty()) << r.type;
            expect_quad(q[0], 500, 400, heading, r);
        }
}

TEST_F(MapSymbols, Type24ShowsIndexPlusOne)
{
    // The symbol's quad, then the number as OGL_number draws it at
    // (x - 3, y - 20), two digits in charset 101.
    for (int index : {0, 41}) {
        const auto q = quads(gl_feedback([&] { plot_icon(500, 24, 400, index, 0, 48); }));
        const auto number =
            quads(gl_feedback([&] { OGL_number(48, 497, 380, (float)(index + 1), 2, 0, 101); }));
        ASSERT_FALSE(number.empty());
        ASSERT_EQ(q.size(), number.size() + 1) << index;
        for (size_t i = 0; i < number.size(); ++i)
            for (size_t k = 0; k < number[i].size(); ++k) {
                EXPECT_EQ(q[i + 1][k].x, number[i][k].x) << index;
                EXPECT_EQ(q[i + 1][k].y, number[i][k].y) << index;
                EXPECT_EQ(q[i + 1][k].s, number[i][k].s) << index;
            }
    }
    // Other numbers draw other glyphs.
    const auto one = quads(gl_feedback([&] { OGL_number(48, 497, 380, 1, 2, 0, 101); }));
    const auto two = quads(gl_feedback([&] { OGL_number(48, 497, 380, 42, 2, 0, 101); }));
    ASSERT_EQ(one.size(), two.size());
    EXPECT_NE(one.back()[0].s, two.back()[0].s);
}

TEST_F(MapSymbols, CourseSymbolGrowsWithTheZoom)
{
    vec_nav.resize(1);
    vec_nav[0].heading = 180; // course 360: straight up
    vec_nav[0].lon = geoid.lon_ctr;
    for (float zoom : {1.0f, 2.0f}) {
        pmap.zoom = zoom;
        const auto prims = gl_feedback([&] { plot_icon(500, 4, 400, 0, 0, 48); });
        ASSERT_EQ(prims.size(), 5u);
        // Tip straight up at 25 units, barbs at 30 units 4 degrees either
        // side; the lines are drawn through pixel centres, so offsets are
        // taken from each line's start at the point.
        const float bx = 30 * zoom * std::sin(4 * 3.14159265f / 180);
        const float by = 30 * zoom * std::cos(4 * 3.14159265f / 180);
        const float ends[3][2] = {{0, 25 * zoom}, {-bx, by}, {bx, by}};
        for (int i = 0; i < 3; ++i) {
            const auto& l = prims[(size_t)i].v;
            ASSERT_EQ(l.size(), 2u);
            EXPECT_NEAR(l[1].x - l[0].x, ends[i][0], 0.05) << i;
            EXPECT_NEAR(l[1].y - l[0].y, ends[i][1], 0.05) << i;
        }
        // The last two lines join the tip to the barbs.
        EXPECT_NEAR(prims[3].v[0].y - prims[0].v[0].y, 25 * zoom, 0.05);
        EXPECT_NEAR(prims[4].v[1].x - prims[0].v[0].x, bx, 0.05);
    }
}

TEST_F(MapSymbols, LabelsOnlyAboveZoom2)
{
    vec_fix.resize(1);
    std::snprintf(vec_fix[0].name, sizeof vec_fix[0].name, "ABCDE");
    REN_hooks.airport_code_name = [](int index, std::string* code, std::string* name) {
        *code = index == 3 ? "KXYZ" : "?";
        *name = "";
    };
    struct {
        int type, index;
        float zoom;
        std::string label; // empty: no label
        int oblique = 0;   // the zoom counts only top-down
    } cases[] = {
        {11, 0, 2.0f, ""},      {11, 0, 2.01f, "ABCDE"}, {1, 3, 2.0f, ""},
        {1, 3, 3.0f, "KXYZ: "}, {2, 0, 9.0f, ""},        {1, 3, 3.0f, "", 1},
    };
    for (const auto& c : cases) {
        pmap.zoom = c.zoom;
        pmap.map_is_3d = c.oblique;
        const auto q = quads(gl_feedback([&] { plot_icon(500, c.type, 400, c.index, 0, 48); }));
        ASSERT_FALSE(q.empty());
        const size_t glyphs = q.size() - 1;
        size_t visible = 0; // a space may or may not draw a blank cell
        for (char ch : c.label)
            if (ch != ' ') ++visible;
        EXPECT_GE(glyphs, visible) << c.type << " " << c.zoom;
        EXPECT_LE(glyphs, c.label.size()) << c.type << " " << c.zoom;
        if (glyphs == 0) continue;
        // Centred on x.
        float lo = 1e9f;
        for (size_t i = 1; i < q.size(); ++i)
            for (const auto& v : q[i])
                lo = std::min(lo, v.x);
        EXPECT_NEAR(lo, 500 - OGL_strwidth(c.label) / 2, 1.0f) << c.label;
    }
}

TEST(MapSymbolsDeathTest, TypeOutsideTheTableIsFatal)
{
    EXPECT_EXIT(plot_icon(500, 10, 400, 0, 0, 48), testing::ExitedWithCode(1),
                "Bad plot_icon type!(.|\n)*Type is:(.|\n)*\\(10\\.00\\)");
}
