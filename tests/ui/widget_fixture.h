// Frame-by-frame widget tests: each test sets this frame's mouse state in
// `mnw`, calls the widget as a screen would and checks the bound values, the
// result and what was drawn (GL feedback on the offscreen context of UiGL).
#pragma once

#include "ui/atlas_cells.h"
#include "ui_fixture.h"

#include <functional>
#include <string>
#include <vector>

class WidgetTest : public UiGL
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // This frame's mouse: position in interface units, pressed in this frame
    // (click, which also holds the button) or held without a press.
    static void frame(float x, float y, int click = 0, int held = 0);
    // The hover help this frame's widgets set.
    static const std::string& help();

    // A line of text drawn in charset 100: its bytes left to right and the
    // lower-left corner of its first glyph cell.
    struct drawn_text {
        std::string text;
        float x, y;
    };
    // The charset-100 texts f draws (or a capture holds), one per baseline,
    // from the top.
    std::vector<drawn_text> texts(const std::function<void()>& f);
    static std::vector<drawn_text> texts(const std::vector<fb_prim>& prims);
    // The text of the captured line whose first glyph cell starts at x
    // (within a unit) and whose baseline lies between y_min and y_max, of
    // the glyphs drawn wholly between x and x_max; "none" when no such line.
    static std::string line_at(const std::vector<fb_prim>& prims, float x, float x_max, float y_min,
                               float y_max);
    // The bytes of the monospaced glyphs (charsets 101 and 102) f draws, left
    // to right: a number field's number, "-1.000"; only those whose quad's
    // lower-left corner lies in the box, when one is given.
    std::string mono_text(const std::function<void()>& f, float x_min = -1e30f, float x_max = 1e30f,
                          float y_min = -1e30f, float y_max = 1e30f);
    static std::string mono_text(const std::vector<fb_prim>& prims, float x_min = -1e30f,
                                 float x_max = 1e30f, float y_min = -1e30f, float y_max = 1e30f);
    // The quads f draws from the atlas piece r.
    std::vector<fb_quad> pieces(const std::function<void()>& f, const atlas_rect_t& r);

    // The frame that f draws with a click at (x, y), then the frame after,
    // the mouse resting there: both captured, and expected to be drawn
    // alike, primitive by primitive (what a frame drawn afresh shows).
    std::vector<std::vector<fb_prim>> click_frames(float x, float y,
                                                   const std::function<void()>& f);
    // The same for a click on the action button of this label centred on
    // (x, y): what lies wholly in and around its box is left out of both
    // frames, as it shows pressed in the frame of its click alone.
    std::vector<std::vector<fb_prim>>
    button_click_frames(float x, float y, const std::string& label, const std::function<void()>& f);

    // The window's pixels, RGBA, rows bottom first.
    std::vector<unsigned char> window_pixels() const;
    // The least window pixel box [box[0], box[2]) x [box[1], box[3]) that
    // holds every pixel in which two pictures of the window differ; false
    // when none does.
    bool changed_box(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                     int box[4]) const;
};
