/*
 * Drives push buttons, toggles and radio buttons one frame at a time: frame() places the mouse and
 * sets the press, then the widget call draws, returns 1 if it was clicked and, for toggles and
 * radio buttons, updates the value behind its pointer. pieces() and quads() collect what a call
 * draws, so the look is checked by the atlas cells and colours used. The click stays set for the
 * whole frame, so a second call in it reacts again.
 */
#include "ui/buttons.h"

#include "ui/atlas_cells.h"
#include "ui/palette.h"
#include "ui/text.h"
#include "widget_fixture.h"

namespace
{

using Buttons = WidgetTest;

TEST_F(Buttons, PushButtonHitBoxIncludesItsEdges)
{
    // An empty label gives a 21-unit button: x 89.5 .. 110.5, y 90 .. 110.
    const struct {
        float mx, my;
        int menu_open, hit;
    } cases[] = {
        {100, 100, -1, 1}, {110.5f, 100, -1, 1}, {89.5f, 110, -1, 1}, {111.5f, 100, -1, 0},
        {100, 111, -1, 0}, {100, 89, -1, 0},     {100, 100, 3, 0},    {100, 100, 1519, 0},
    };
    for (const auto& c : cases) {
        // -1 stands for no open menu; with 3 or 1519 the button ignores a press even at its
        // centre.
        mnw.menu_open = c.menu_open;
        frame(c.mx, c.my, 1);
        EXPECT_EQ(BTN_action(100, 100, 0, 0, 0, ""), c.hit) << c.mx << "," << c.my;
        frame(c.mx, c.my, 0, 1);
        EXPECT_EQ(BTN_action(100, 100, 0, 0, 0, ""), 0) << "held without a press";
    }
}

TEST_F(Buttons, LabelSizesTheButtonAndOverlappingButtonsShareAClick)
{
    const float t = OGL_strwidth("Add LOD");
    // Half of the label width plus 21 is the last distance that still hits, and one unit further
    // misses. Measuring the label keeps the test independent of the font's widths.
    frame(100 + (t + 21) / 2, 100, 1);
    EXPECT_EQ(BTN_action(100, 100, 0, 0, 0, "Add LOD"), 1);
    EXPECT_EQ(BTN_action(130, 100, 0, 0, 0, "Add LOD"), 1); // the same click, another button
    frame(100 + (t + 21) / 2 + 1, 100, 1);
    EXPECT_EQ(BTN_action(100, 100, 0, 0, 0, "Add LOD"), 0);
    EXPECT_EQ(BTN_action(100, 100, 200, 0, 0, "Add LOD"), 1); // a width of its own
    EXPECT_EQ(mnw.click, 1) << "buttons never clear the click";
}

TEST_F(Buttons, PressModesAndTheActiveLook)
{
    // Entry 42 has no red and 76 is pure red, so the red of the last quad drawn, the label, tells
    // which of the two was used.
    colr.assign(42, 0, 0, 1);
    colr.assign(76, 1, 0, 0);
    for (int i = 0; i < 3; ++i)
        colr.lite_rgb[i] = 1;
    const atlas_rect_t lit = {304, 304 + 10, 459, 459 + 26}; // left cap of bar style 3
    const struct {
        int active, mode, click;
        size_t lit_bars;
        float label_red;
    } cases[] = {
        {0, 1, 0, 0, 0}, // plain
        {0, 1, 1, 1, 0}, // flashes when pressed
        {0, 0, 1, 0, 0}, // no feedback
        {1, 1, 1, 1, 0}, // lit, no flash
        {1, 2, 0, 1, 1}, // lit with the highlighted label
        {0, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        frame(100, 100, c.click);
        int result = -1;
        EXPECT_EQ(
            pieces([&] { result = BTN_action(100, 100, 0, c.active, c.mode, "Go"); }, lit).size(),
            c.lit_bars)
            << c.active << " " << c.mode;
        // Being active and the press mode change only the look: the result follows the click in
        // every case.
        EXPECT_EQ(result, c.click);
        auto drawn = quads([&] { BTN_action(100, 100, 0, c.active, c.mode, "Go"); });
        EXPECT_EQ(drawn.back().first.r, c.label_red) << c.active << " " << c.mode;
    }
}

TEST_F(Buttons, ToggleFlipsAnyNonZeroFlagAndShowsItsMark)
{
    // Any non-zero value counts as on, so 5 goes to 0 and the next click stores 1, not 5.
    int flag = 5;
    frame(200, 200);
    EXPECT_EQ(pieces([&] { BTN_bool(100, 100, &flag, "Snap", 0); }, ATL_CHECK_MARK).size(), 1u);
    auto box = pieces([&] { BTN_bool(100, 100, &flag, "Snap", 0); }, ATL_CHECK_BOX);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_NEAR3(box[0].x0, 91);
    EXPECT_NEAR3(box[0].y0, 95);

    frame(100, 104, 1);
    EXPECT_EQ(BTN_bool(100, 100, &flag, "Snap", 0), 1);
    EXPECT_EQ(flag, 0);
    frame(200, 200);
    EXPECT_TRUE(pieces([&] { BTN_bool(100, 100, &flag, "Snap", 0); }, ATL_CHECK_MARK).empty());
    // The given point plus 8 in x and minus 4 in y still hits; minus 5 misses, although the box
    // picture begins at that height.
    frame(108, 96, 1); // the hit box's corner
    EXPECT_EQ(BTN_bool(100, 100, &flag, "Snap", 0), 1);
    EXPECT_EQ(flag, 1);
    frame(108, 95, 1);
    EXPECT_EQ(BTN_bool(100, 100, &flag, "Snap", 0), 0);
    EXPECT_EQ(flag, 1);
    frame(200, 200);
    EXPECT_EQ(pieces([&] { BTN_bool(100, 100, &flag, "", 1); }, ATL_RADIO_MARK).size(), 1u);
}

TEST_F(Buttons, ToggleHelpOverItsHitBoxOnlyAndNothingUnderAMenu)
{
    int flag = 0;
    frame(100, 100);
    // The text after the brace is the help, which comes back without its leading space; the part
    // before it is the label.
    BTN_bool(100, 100, &flag, "Snap to grid|on{ Snaps points", 0);
    EXPECT_EQ(help(), "Snaps points");
    frame(80, 100); // over the label text
    BTN_bool(100, 100, &flag, "Snap to grid|on{ Snaps points", 0);
    EXPECT_EQ(help(), "");
    mnw.menu_open = 1519;
    frame(100, 100, 1);
    EXPECT_EQ(BTN_bool(100, 100, &flag, "Snap to grid|on{ Snaps points", 0), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(help(), "");
}

TEST_F(Buttons, WrappersWriteTheirCopyBack)
{
    char c = 'A';
    unsigned char b = 200;
    bool on = false;
    frame(200, 200);
    EXPECT_EQ(pieces([&] { BTN_xchr(100, 100, &c, ""); }, ATL_CHECK_MARK).size(), 1u);
    EXPECT_EQ(c, 'A') << "untouched until clicked";
    BTN_xbyt(100, 100, &b, "");
    EXPECT_EQ(b, 200);
    frame(100, 100, 1);
    // The click lasts through the frame, so each call toggles again: 'A' becomes 0, then 1.
    EXPECT_EQ(BTN_xchr(100, 100, &c, ""), 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(BTN_xchr(100, 100, &c, ""), 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(BTN_xbyt(100, 100, &b, ""), 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(BTN_xbol(100, 100, &on, ""), 1);
    EXPECT_TRUE(on);
}

TEST_F(Buttons, RadioGroupSelectsTheClickedValue)
{
    int group = 3;
    frame(200, 200);
    EXPECT_EQ(pieces([&] { BTN_is_int(100, 100, &group, 3, ""); }, ATL_RADIO_MARK).size(), 1u);
    EXPECT_TRUE(pieces([&] { BTN_is_int(100, 130, &group, 1, ""); }, ATL_RADIO_MARK).empty());
    frame(100, 130, 1);
    EXPECT_EQ(BTN_is_int(100, 100, &group, 3, ""), 0);
    EXPECT_EQ(BTN_is_int(100, 130, &group, 1, ""), 1);
    EXPECT_EQ(group, 1);
    group = 3;
    frame(100, 100, 1);
    // Unlike a toggle, a selected radio button does not switch itself off: it reports the click
    // and the group keeps 3.
    EXPECT_EQ(BTN_is_int(100, 100, &group, 3, ""), 1);
    EXPECT_EQ(group, 3) << "clicking the selected button leaves the group";
}

} // namespace
