// Shared set-up of the 2-D drawing tests: an offscreen GL context whose 2-D
// view is the window in pixels, shifted so that interface coordinates down to
// -kOff stay inside the view, and GL feedback capture of what a call emits.
#pragma once

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "ui/palette.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct fb_vertex {
    float x, y;       // window units, the view's shift taken off
    float r, g, b, a; // colour
    float s, t;       // texture coordinate of unit 0
};

// One primitive of the feedback: a point (1 vertex), a line (2) or a polygon.
struct fb_prim {
    enum Kind { point, line, polygon } kind;
    std::vector<fb_vertex> v;
};

// An axis-aligned textured quad, rebuilt from the polygons of one quad.
struct fb_quad {
    float x0, y0, x1, y1; // screen corners, x0 < x1, y0 < y1
    float s0, t0, s1, t1; // texture coordinates at (x0, y0) and (x1, y1), atlas pixels (x 512)
    fb_vertex first;      // the first vertex emitted
};

// A glyph read back from a quad: its byte (by its cell) and lower-left corner.
struct fb_glyph {
    char c;
    float x, y;
};

class UiGL : public testing::Test
{
  protected:
    // The feedback view: 2048 units square, interface (0, 0) at (256, 256),
    // larger than the window so nothing drawn is clipped.
    static constexpr float kOff = 256;
    static constexpr int kView = 2048;

    // A window of w x h pixels.
    explicit UiGL(int w = 512, int h = 512) : gl(w, h) {}

    void SetUp() override;
    void TearDown() override;

    // The primitives f emits, in order.
    std::vector<fb_prim> capture(const std::function<void()>& f);
    // The quads f emits (each split polygon pair put back together), or
    // those of primitives already captured.
    std::vector<fb_quad> quads(const std::function<void()>& f);
    static std::vector<fb_quad> quads(const std::vector<fb_prim>& prims);
    // Whether two captures hold the same primitives in the same order, to
    // the bit; the first that differs, when not.
    static testing::AssertionResult same_drawing(const std::vector<fb_prim>& a,
                                                 const std::vector<fb_prim>& b);
    // The glyphs of charsets 100..102 that f draws, cells read from the
    // texture coordinates (first cell at x0 atlas pixels across; 0 the
    // proportional font, ATL_FONT_MONO_X0 the monospaced one).
    std::vector<fb_glyph> glyphs(const std::function<void()>& f, float x0 = 0);
    // The text lines of the glyphs, each line's bytes left to right, lines
    // from the top; with their first glyph's corner.
    struct text_line {
        std::string text;
        float x, y;
    };
    std::vector<text_line> lines(const std::function<void()>& f);

    // For reading pixels: the 2-D view of the window itself, window unit =
    // pixel, no shift.
    void plain_view();
    // The fixture's own view, as SetUp leaves it: interface units from -kOff
    // on, with room for the whole interface.
    static void fixture_view();
    // Red, green and blue of the window pixel (x, y), 0xRRGGBB.
    unsigned rgb(int x, int y) const { return gl.pixel(x, y) >> 8; }

    static bool enabled(unsigned cap);
    static void current_colour(float* c);

    // The demo install folder, whose interface atlas is loaded into its slot.
    ScopedInstallFolder install{std::string(VELDMARK_DEMO_DIR) + "/"};
    TestGLContext gl;

  private:
    // Every global the drawing reads, put back after each test.
    state_guard ui_kept_;
};

// The quad's first vertex is its lower-left corner with the texture's
// lower-left coordinate.
void expect_first_corner(const fb_quad& q);

// Compares floats of drawn geometry to a thousandth.
#define EXPECT_NEAR3(a, b) EXPECT_NEAR((a), (b), 1e-3)
