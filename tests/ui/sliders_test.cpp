/*
 * Drives the vertical and horizontal sliders with made-up mouse frames and checks the return
 * value, the number written through the pointer, and the quads and texts drawn. A test calls frame
 * with a position and button state, then the slider function, which acts on that state in the same
 * call. A vertical slider also remembers a grab by slot between calls, so a press, its drag and
 * its release must come in that order on the same slot.
 */
#include "ui/sliders.h"

#include "foundation/xtime.h"
#include "ui/atlas_cells.h"
#include "ui/palette.h"
#include "ui/text.h"
#include "widget_fixture.h"

#include <algorithm>

namespace
{

// Values grow downward on the vertical slider: the top, t, is the low end and the bottom, b, the
// high one. SetUp clears the repeat flags because the test of holding leaves both at 1.
class Sliders : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        xtim.once_200ms = 0;
        mnw.held_long = 0;
    }
    void TearDown() override
    {
        // Let go of every grab slot for the next test.
        frame(-1000, -1000);
        // A slot lets go when its slider is called with the button up, so moving the mouse away is
        // not enough: each slot needs a call.
        int v = 0;
        for (int slot = 0; slot < BTN_slider_slots; ++slot)
            BTN_vert_slider(slot, 0, 0, 100, 0, 1, &v);
        WidgetTest::TearDown();
    }
    // The vertical slider of these tests: x 100, from 0 up to 200, 0 .. 100.
    int vert(int* v, int slot = 0) { return BTN_vert_slider(slot, 100, 0, 200, 0, 100, v); }
};

// An arrow steps by 1 and the track by 10 toward the press: at y 150, above the knob, 50 becomes
// 40. At y 200 both count, 50 - 1 - 10 = 39. The last four rows bracket the edges: x 111 still
// hits and 112 misses, and y 221 and -21 lie past the arrows.
TEST_F(Sliders, VerticalArrowsAndTrackStepOnAPress)
{
    // The knob of 50 stands at 190 + (9 - 190) / 2 = 99.5.
    const struct {
        float mx, my;
        int expected;
    } cases[] = {
        {100, 210, 49}, {100, -10, 51}, {100, 150, 40}, {100, 50, 60},
        {100, 200, 39}, // on t: the up arrow and the track
        {100, 0, 61},   // on b: the down arrow and the track
        {111, 210, 49}, {112, 210, 50}, {100, 221, 50}, {100, -21, 50},
    };
    for (const auto& c : cases) {
        int v = 50;
        frame(c.mx, c.my, 1);
        EXPECT_EQ(vert(&v), 0);
        EXPECT_EQ(v, c.expected) << c.mx << "," << c.my;
        // Button up and mouse away, so that no grab reaches the next row.
        frame(-1000, -1000);
        vert(&v);
    }
}

TEST_F(Sliders, HoldingRepeatsAfterAQuarterSecondFiveTimesASecond)
{
    int v = 50;
    frame(100, -10, 1);
    vert(&v);
    EXPECT_EQ(v, 51);
    frame(100, -10, 0, 1);
    vert(&v);
    // A repeat needs both flags. The 200 ms tick alone moves nothing, nor does held_long between
    // ticks; together they give one step, 51 to 52.
    xtim.once_200ms = 1; // not yet held long
    vert(&v);
    EXPECT_EQ(v, 51);
    mnw.held_long = 1;
    xtim.once_200ms = 0;
    vert(&v);
    EXPECT_EQ(v, 51);
    xtim.once_200ms = 1;
    vert(&v);
    EXPECT_EQ(v, 52);
}

TEST_F(Sliders, DraggedKnobFollowsTheMouseUntilReleased)
{
    int v = 50;
    frame(100, 99.5f, 1);
    EXPECT_EQ(vert(&v), 1);
    EXPECT_EQ(v, 50) << "grabbed: no page step";
    // Entry 0 is given no red, so the knob's red tells entry 46 from it.
    colr.assign(0, 0, 1, 0);
    colr.assign(46, 1, 0, 0);
    auto knob = pieces([&] { vert(&v); }, ATL_VSLIDER_KNOB);
    ASSERT_EQ(knob.size(), 1u);
    EXPECT_EQ(knob[0].first.r, 1) << "tinted with colour 46 while grabbed";

    // Positions past the ends, 300 and -50, are held to 0 and 100, and 189 and 11 already give
    // those values. In between, y 120 gives 38.
    const struct {
        float my;
        int expected;
    } path[] = {{300, 0}, {-50, 100}, {120, 38}, {189, 0}, {11, 100}};
    for (const auto& p : path) {
        frame(300, p.my, 0, 1); // far from the knob: still grabbed
        EXPECT_EQ(vert(&v), 1);
        EXPECT_EQ(v, p.expected) << p.my;
    }
    frame(300, 100); // released anywhere
    EXPECT_EQ(vert(&v), 0);
    // The drag left the value at 100, so one step of the up arrow gives 99.
    frame(100, 210, 1);
    vert(&v);
    EXPECT_EQ(v, 99) << "the arrows step again";
}

// With lo equal to hi a press on an arrow changes nothing, and a value outside the range, 7 here,
// is not pulled into it.
TEST_F(Sliders, EmptyRangeDrawsTheTrackOnly)
{
    int v = 7;
    frame(100, 210, 1);
    EXPECT_EQ(BTN_vert_slider(0, 100, 0, 200, 3, 3, &v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(
        pieces([&] { BTN_vert_slider(0, 100, 0, 200, 3, 3, &v); }, ATL_VSLIDER_KNOB).empty());
}

TEST_F(Sliders, SlotAboveThreeIsFatal)
{
    int v = 0;
    EXPECT_EXIT(BTN_vert_slider(4, 100, 0, 200, 0, 10, &v), testing::ExitedWithCode(1),
                "Too many sliders!");
}

TEST_F(Sliders, HorizontalSetsFromThePressInsideItsMargin)
{
    // The bar runs from x 100 to 200, so 175 gives 0.75. A press 5 units past either end still
    // counts and is held to that end; 15 units past returns 0 and leaves 0.5. An empty range is
    // widened by 0.01, so 2 .. 2 pressed at its right end gives 2.01.
    const struct {
        float lo, hi, mx;
        int result;
        float expected;
    } cases[] = {
        {0, 1, 175, 1, 0.75f}, {0, 1, 95, 1, 0},   {0, 1, 205, 1, 1}, {0, 1, 215, 0, 0.5f},
        {2, 2, 200, 1, 2.01f}, {-3, 3, 150, 1, 0}, {0, 1, 100, 1, 0},
    };
    for (const auto& c : cases) {
        float v = 0.5f;
        frame(c.mx, 50, 1);
        EXPECT_EQ(BTN_horz_slider(100, 50, 100, 10, c.lo, c.hi, &v, 1, "Zoom", ""), c.result);
        EXPECT_NEAR(v, c.expected, 1e-5) << c.lo << ".." << c.hi << " at " << c.mx;
    }
    float v = 0.5f;
    frame(175, 61, 0, 1); // held, beyond the box's top
    EXPECT_EQ(BTN_horz_slider(100, 50, 100, 10, 0, 1, &v, 1, "", ""), 0);
    frame(175, 50);
    EXPECT_EQ(BTN_horz_slider(100, 50, 100, 10, 0, 1, &v, 1, "", ""), 0) << "button up";
    EXPECT_EQ(v, 0.5f);
}

TEST_F(Sliders, HorizontalFillIsEvenAndShowsTheValueOnEntry)
{
    const atlas_rect_t fill = {289, 289 + 16, 219, 219 + 16}; // bar style 8
    auto span = [&](float value, int colour, int enabled) {
        float v = value;
        float lo = 1e9f, hi = -1e9f;
        // A fill quad is known by its texture: the same t range and an s range inside the cell.
        // With none found lo stays 1e9, which is how the checks below see that no fill was drawn.
        for (const fb_quad& q :
             quads([&] { BTN_horz_slider(100, 50, 100, colour, 0, 1, &v, enabled, "", ""); }))
            if (q.t0 == fill.t0 && q.t1 == fill.t1 && q.s0 >= fill.s0 && q.s1 <= fill.s1)
                lo = std::min(lo, q.x0), hi = std::max(hi, q.x1);
        return std::make_pair(lo, hi);
    };
    // 0.75 of 100 units is 75, raised to the even 76, so the fill ends at 176.
    EXPECT_EQ(span(0.75f, 10, 1), std::make_pair(100.0f, 176.0f));
    EXPECT_EQ(span(0.355f, 10, 1), std::make_pair(100.0f, 136.0f)); // 35 raised to 36
    EXPECT_EQ(span(0.75f, 12, 1).first, 1e9f) << "colour 12 has no fill";
    EXPECT_EQ(span(0, 10, 1).first, 1e9f);

    float v = 0.75f;
    auto knob =
        pieces([&] { BTN_horz_slider(100, 50, 100, 10, 0, 1, &v, 1, "", ""); }, ATL_HSLIDER_KNOB);
    ASSERT_EQ(knob.size(), 1u);
    // The knob is placed by the value itself, 100 + 75 less 10 to its left edge, not by the evened
    // end of the fill.
    EXPECT_NEAR3(knob[0].x0, 175 - 10);
    EXPECT_NEAR3(knob[0].y0, 52 - 11);
    frame(175, 50, 1);
    // With enabled 0 a press right on the bar returns 0, and the knob is not drawn.
    EXPECT_EQ(BTN_horz_slider(100, 50, 100, 10, 0, 1, &v, 0, "", ""), 0);
    EXPECT_TRUE(
        pieces([&] { BTN_horz_slider(100, 50, 100, 10, 0, 1, &v, 0, "", ""); }, ATL_HSLIDER_KNOB)
            .empty());
}

TEST_F(Sliders, ValueTextOfDigitsAndSignsIsRightAligned)
{
    float v = 0;
    for (const char* text : {"-12", "+3", "12.5", "12 m"}) {
        auto drawn = texts([&] { BTN_horz_slider(100, 50, 100, 10, 0, 1, &v, 1, "", text); });
        ASSERT_EQ(drawn.size(), 1u) << text;
        EXPECT_EQ(drawn[0].text, text);
        const float w = OGL_strwidth(text);
        // Digits and signs end at 197, 3 units short of the bar's end at 200. A text with a point,
        // a space or an m is centred on 155 instead.
        const bool numeric = std::string(text).find_first_of(". m") == std::string::npos;
        EXPECT_NEAR(drawn[0].x, numeric ? 197 - w : 155 - w / 2, 0.5) << text;
    }
}

} // namespace
