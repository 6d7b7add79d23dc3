/*
 * Checks labels, bars, panels, tabs and close boxes by capturing what a call draws and comparing
 * screen corners, atlas positions and colours with worked numbers. The quads and lines helpers run
 * a lambda and return its output in drawing order, and many checks index into that order, so a
 * change in what is drawn first breaks them. Clicks are simulated by setting mnw.click and the
 * mouse position before the call. Tiled pieces go through expect_spans, which measures a row or
 * column from the piece's own edge. Colour slots are given distinct red values, so that one
 * channel tells which slot was used.
 */
#include "ui/labels.h"

#include "foundation/globals.h"
#include "ui/text.h"
#include "ui_fixture.h"

#include <GL/gl.h>

namespace
{

using Labels = UiGL;

// The last bar splits name from unit, so a|b|c gives a|b and c, and a space after the brace is
// dropped. A bar inside the help still counts as the split: in the case A{ x|y the name runs up to
// the bar, brace included, the unit is empty and the help is all that follows the brace.
TEST(LabelSplit, Table)
{
    const struct {
        const char* label;
        const char* name;
        const char* unit;
        const char* help;
    } cases[] = {
        {"Scale|m{ Size of the texture", "Scale", "m", "Size of the texture"},
        {"Scale", "Scale", "", ""},
        {"|m", "", "m", ""},
        {"Name{ help", "Name", "", "help"},
        {"a|b|c", "a|b", "c", ""},
        {"A{ x|y", "A{ x", "", "x|y"},
        {"", "", "", ""},
        {"Wall height|meters{ Height of the wall above the ground", "Wall height", "meters",
         "Height of the wall above the ground"},
        {"a{", "a", "", ""},
        {"a{b", "a", "", ""},
        {"a|", "a", "", ""},
    };
    for (const auto& c : cases) {
        // Seeded with x, so a part that is absent must be actively emptied rather than left alone.
        std::string name = "x", unit = "x", help = "x";
        BTN_expand_label(c.label, &name, &unit, &help);
        EXPECT_EQ(name, c.name) << c.label;
        EXPECT_EQ(unit, c.unit) << c.label;
        EXPECT_EQ(help, c.help) << c.label;
    }
}

// What BTN_util_draw_label draws: its lines, each with its start x and
// glyph bottom y (the text's y - 2).
TEST_F(Labels, LabelWrappingAndAlignment)
{
    struct line {
        std::string text;
        float x, y;
    };
    // Splitting takes more than 12 characters, a break inside the text and alignment 0 or 2: the
    // 13 characters of Texture width split, the 12 of Twelve chars don't, nor does a slash at the
    // very end. A leading dash forbids the split and isn't drawn. Two lines sit 5 above and 5
    // below the single one, 100 + 5 - 2 = 103 and 100 - 5 - 2 = 93 against 98. Alignment 0 ends a
    // line at x, so Texture starts at 200 - 39 = 161.
    const struct {
        std::string text;
        int alignment;
        std::vector<line> out;
    } cases[] = {
        // «Texture» is 39 wide, «width» 27; each line ends at 200.
        {"Texture width", 0, {{"Texture", 161, 103}, {"width", 173, 93}}},
        {"Texture width", 2, {{"Texture", 200, 103}, {"width", 200, 93}}},
        {"Texture width", 1, {{"Texture width", 200, 98}}},
        {"Twelve chars", 2, {{"Twelve chars", 200, 98}}},
        {"-Long label that never wraps", 2, {{"Long label that never wraps", 200, 98}}},
        {"-Dash dropped", 1, {{"Dash dropped", 200, 98}}},
        {"Fourteen_char/", 2, {{"Fourteen_char/", 200, 98}}},
        {"Longlabelwithoutbreaks", 2, {{"Longlabelwithoutbreaks", 200, 98}}},
        // Nearest the middle (m = 7): the dash at 5 and the slash at 9 tie,
        // the first wins.
        {"abcde-ghi/klmn", 2, {{"abcde", 200, 103}, {"ghi/klmn", 200, 93}}},
        {"Anything", 3, {}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " alignment " + std::to_string(c.alignment));
        std::vector<text_line> got =
            lines([&] { BTN_util_draw_label(200, 100, c.alignment, c.text, 0); });
        // A fatal check, since the loop below indexes c.out by the size of got.
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].text, c.out[k].text);
            EXPECT_EQ(got[k].x, c.out[k].x);
            EXPECT_EQ(got[k].y, c.out[k].y);
        }
    }
}

TEST_F(Labels, LabelColours)
{
    colr.assign(42, 0.1f, 0.2f, 0.3f);
    colr.assign(76, 0.7f, 0.8f, 0.9f);
    // Slot 42 colours a plain label and slot 76 a highlighted one.
    for (int hilite : {0, 1}) {
        std::vector<fb_quad> q = quads([&] { BTN_util_draw_label(50, 50, 2, "A", hilite); });
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR3(q[0].first.r, hilite ? 0.7f : 0.1f);
    }
}

// One span of a tiled piece: screen x (or y) range and atlas range.
struct span_case {
    // u0 and u1 count from the piece's edge, while a0 and a1 are absolute atlas positions.
    float u0, u1, a0, a1;
};

// The quads' spans along x (across) or y (up), from the piece's edge at o.
void expect_spans(const std::vector<fb_quad>& q, const std::vector<span_case>& want, float o,
                  bool across)
{
    // A failed ASSERT leaves this helper but not the test that called it, so callers that index
    // the quads themselves need their own size check.
    ASSERT_EQ(q.size(), want.size());
    for (size_t k = 0; k < q.size(); ++k) {
        SCOPED_TRACE(k);
        const fb_quad& g = q[k];
        EXPECT_NEAR3((across ? g.x0 : g.y0) - o, want[k].u0);
        EXPECT_NEAR3((across ? g.x1 : g.y1) - o, want[k].u1);
        EXPECT_NEAR3(across ? g.s0 : g.t0, want[k].a0);
        EXPECT_NEAR3(across ? g.s1 : g.t1, want[k].a1);
        expect_first_corner(g);
    }
}
void expect_across(const std::vector<fb_quad>& q, const std::vector<span_case>& want, float x0)
{
    expect_spans(q, want, x0, true);
}
void expect_up(const std::vector<fb_quad>& q, const std::vector<span_case>& want, float y0)
{
    expect_spans(q, want, y0, false);
}

TEST_F(Labels, HorizontalBarTiling)
{
    // A middle tile of length T that is cut to c pixels shows c * T / (T + 10) atlas pixels, so it
    // is squeezed slightly: T is 32, 80 and 31 in the first three rows. In the last row the width
    // is 20 + 4 = 24, so the left edge is 100 - 12 = 88 and the 26 wide right cap starts at 24 -
    // 26 = -2.
    const struct {
        const char* name;
        int style;
        float x, width;
        float left, bottom, top_t; // bar's left edge, bottom edge, atlas top
        std::vector<span_case> across;
    } cases[] = {
        // Width 64: n = trunc(44 / 32) = 1; the second middle tile is cut at
        // 54 and shows 12 x 32/42 atlas pixels.
        {"style 2, width 64",
         2,
         100,
         64,
         68,
         37,
         512,
         {{0, 10, 304, 314},
          {10, 42, 314, 346},
          {42, 54, 314, 314 + 12 * 32.0f / 42},
          {54, 64, 346, 356}}},
        // The centre is taken to an even whole number, the width too; styles
        // 0 and 1 sit 3 lower and reach one pixel past the atlas top.
        {"style 0, odd centre",
         0,
         101,
         30,
         87,
         34,
         513,
         {{0, 10, 1, 11}, {10, 20, 11, 11 + 10 * 80.0f / 90}, {20, 30, 91, 101}}},
        // Field boxes are 4 wider than asked.
        {"style 9 adds 4",
         9,
         100,
         46,
         75,
         37,
         159,
         {{0, 10, 262, 272}, {10, 40, 272, 272 + 30 * 31.0f / 41}, {40, 50, 303, 313}}},
        // Narrower than its caps: the caps overlap.
        {"style 10, narrow", 10, 100, 20, 88, 38, 512, {{0, 26, 357, 383}, {-2, 24, 399, 425}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fb_quad> q = quads([&] { BTN_frame1(c.style, c.x, 50, c.width, 0); });
        expect_across(q, c.across, c.left);
        for (const fb_quad& t : q) {
            EXPECT_NEAR3(t.y0, c.bottom);
            EXPECT_NEAR3(t.t1, c.top_t);
        }
    }
}

TEST_F(Labels, VerticalBarTiling)
{
    // Height 40: D = 48, n = trunc(28 / 20) = 1; the second middle tile ends
    // at 38 and shows 8 x 2/3 atlas pixels.
    std::vector<fb_quad> q = quads([] { BTN_frame0(6, 100, 50, 40); });
    // The bar is centred on y = 50, so its lower edge is 50 - 48 / 2 = 26. The factor 2 / 3 is 20
    // / (20 + 10), for a tile of 20.
    expect_up(q,
              {{0, 10, 248, 258},
               {10, 30, 258, 278},
               {30, 38, 258, 258 + 8 * 2.0f / 3},
               {38, 48, 278, 288}},
              26);
    for (const fb_quad& t : q) {
        EXPECT_EQ(t.x0, 90);
        EXPECT_EQ(t.x1, 110);
        EXPECT_NEAR3(t.s0, 102);
        EXPECT_NEAR3(t.s1, 122);
    }
}

TEST_F(Labels, PanelTiling)
{
    // Style 16: E = 68, corners P = 27.2, tiles S = 13.6. The rectangle
    // (50, 50, 100, 60) gives a panel from (48, 48), 104 x 64: n = 3 columns,
    // the last cut at 76.8; m = 0 rows, cut at 36.8.
    std::vector<fb_quad> q = quads([] { BTN_frame2(16, 50, 50, 100, 60, ""); });
    // Six columns, made of two corners, three full tiles and one cut tile, by three rows, of which
    // the middle one is cut.
    ASSERT_EQ(q.size(), 6u * 3u);
    // Quads come row by row from the bottom, so the first six are the bottom row. Panel tiles are
    // cut at their true scale, unlike the bars: the last one is 8.8 wide on screen and in the
    // atlas, 28.2 to 37.
    std::vector<fb_quad> bottom(q.begin(), q.begin() + 6);
    expect_across(bottom,
                  {{0, 27.2f, 1, 28.2f},
                   {27.2f, 40.8f, 28.2f, 41.8f},
                   {40.8f, 54.4f, 28.2f, 41.8f},
                   {54.4f, 68, 28.2f, 41.8f},
                   {68, 76.8f, 28.2f, 37},
                   {76.8f, 104, 41.8f, 69}},
                  48);
    // Stepping by the six quads of a row picks the leftmost column.
    std::vector<fb_quad> column = {q[0], q[6], q[12]};
    expect_up(column,
              {{0, 27.2f, 289, 316.2f}, {27.2f, 36.8f, 316.2f, 325.8f}, {36.8f, 64, 329.8f, 357}},
              48);
}

TEST_F(Labels, PanelTitles)
{
    // Styles 15 and 11 centre the title, 13 wide here: 50 + 187 / 2 + 0.5 = 144. Style 20 starts
    // it 10 in from the panel's left edge. The last 2 in each y is the drop from the text's y to
    // the glyph's bottom.
    const struct {
        int style;
        float x, y; // the title's first glyph
        int colour;
    } cases[] = {
        {15, 50 + (200 - 13) / 2.0f + 0.5f, 50 + 100 - 16 - 2, 46},
        {11, 50 + (200 - 13) / 2.0f + 0.5f, 50 + 100 - 13 - 2, 39},
        {20, 60, 50 + 100 - 16 - 2, 42},
    };
    colr.assign(39, 0.39f, 0, 0);
    colr.assign(42, 0.42f, 0, 0);
    colr.assign(46, 0.46f, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        std::vector<fb_quad> q = quads([&] { BTN_frame2(c.style, 50, 50, 200, 100, "Ab"); });
        ASSERT_GE(q.size(), 2u);
        // The title is drawn after the panel, so its two glyphs are the last two quads and this is
        // the A.
        const fb_quad& a = q[q.size() - 2];
        EXPECT_EQ(a.x0, c.x);
        EXPECT_EQ(a.y0, c.y);
        EXPECT_NEAR3(a.first.r, c.colour / 100.0f);
    }
}

// Style 11 carries the close boxes on sub-screens other than 995..999.
TEST_F(Labels, PanelCloseBoxes)
{
    const struct {
        int scr_id;
        int style;
        bool boxes;
    } cases[] = {
        {994, 11, true}, {0, 11, false}, {995, 11, false}, {999, 11, false}, {994, 15, false}};
    mnw.scr_dx = 400;
    mnw.scr_dy = 300;
    for (const auto& c : cases) {
        mnw.scr_id = c.scr_id;
        // Style 15 draws no close boxes and its panel has as many quads as style 11's, so it gives
        // the count to compare with.
        size_t panel = quads([&] { BTN_frame2(15, 50, 50, 100, 100, ""); }).size();
        size_t got = quads([&] { BTN_frame2(c.style, 50, 50, 100, 100, ""); }).size();
        EXPECT_EQ(got, panel + (c.boxes ? 2 : 0)) << c.scr_id;
    }
}

TEST_F(Labels, CloseBoxes)
{
    mnw.scr_dx = 400;
    mnw.scr_dy = 300;
    // The boxes span x 7..25 and 375..393 and y 281..299, edges included: (7, 281) and (393, 299)
    // hit, while x = 6 and y = 300 miss. A hit on the left box returns before the right one is
    // drawn, hence one quad; a hit on the right box comes after both.
    const struct {
        int click;
        float mx, my;
        int result;
        size_t drawn;
    } cases[] = {
        {0, 16, 290, 0, 2},  {1, 16, 290, 1, 1},  {1, 7, 281, 1, 1},   {1, 6, 290, 0, 2},
        {1, 384, 290, 1, 2}, {1, 393, 299, 1, 2}, {1, 384, 300, 0, 2},
    };
    for (const auto& c : cases) {
        mnw.click = c.click;
        mnw.mouse_x = c.mx;
        mnw.mouse_y = c.my;
        int result = -1;
        std::vector<fb_quad> q = quads([&] { result = BTN_zap_boxes(0); });
        SCOPED_TRACE(testing::Message() << c.mx << ", " << c.my);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(q.size(), c.drawn);
        EXPECT_EQ(q[0].x0, 7);
        EXPECT_EQ(q[0].x1, 25);
        EXPECT_EQ(q[0].y0, 281);
        EXPECT_NEAR3(q[0].t0, 178);
        if (c.drawn == 2) {
            EXPECT_EQ(q[1].x0, 375);
        }
    }
    // The argument 1 selects the pressed look, taken from another row of the atlas.
    std::vector<fb_quad> pressed = quads([] { BTN_zap_boxes(1); });
    EXPECT_NEAR3(pressed[0].t0, 197);
}

TEST_F(Labels, TabHitSpanAndLook)
{
    // Column 1, row 0 on a 768-high screen: centre (141, 730).
    const struct {
        // Clicks count from 50 left to 40 right of the centre, both included, and at 13 above but
        // not at 14 below.
        float dx, dy;
        bool hit;
    } clicks[] = {{45, 0, false},  {-45, 0, true},  {40, 0, true},   {41, 0, false},
                  {-50, 13, true}, {-51, 0, false}, {0, -14, false}, {0, 13, true}};
    for (const auto& c : clicks) {
        mnw.click = 1;
        mnw.mouse_x = 141 + c.dx;
        mnw.mouse_y = 730 + c.dy;
        // Starting at 7, which is not the tab's value 3, shows that a miss leaves the selection
        // alone and a hit stores 3.
        int sel = 7;
        int result = BTN_tab(1, 0, &sel, 3, "Tab");
        EXPECT_EQ(result, c.hit ? 1 : 0) << c.dx << ", " << c.dy;
        EXPECT_EQ(sel, c.hit ? 3 : 7);
    }

    mnw.click = 0;
    colr.assign(40, 0.4f, 0, 0);
    colr.assign(41, 0.41f, 0, 0);
    // The tab stands for 3, so the first pass draws it selected, with slot 40 for the text, and
    // the second unselected, with slot 41. Row 1 is centred at y = 698, 32 below row 0.
    for (int sel : {3, 4}) {
        std::vector<fb_quad> q = quads([&] { BTN_tab(1, 1, &sel, 3, "T"); });
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[0].x0, 92);
        EXPECT_EQ(q[0].x1, 190);
        EXPECT_EQ(q[0].y0, 685);
        EXPECT_EQ(q[0].y1, 711);
        EXPECT_NEAR3(q[0].s0, 204);
        EXPECT_NEAR3(q[0].t0, sel == 3 ? 486 : 459);
        EXPECT_NEAR3(q[0].t1, sel == 3 ? 512 : 485);
        EXPECT_EQ(q[1].x0, 106); // the label at (cx - 35, cy - 4)
        EXPECT_EQ(q[1].y0, 692);
        EXPECT_NEAR3(q[1].first.r, sel == 3 ? 0.4f : 0.41f);
    }
}

TEST_F(Labels, SubWindowDefaultsAndNextPosition)
{
    float nx = 0, ny = 0;
    // Each -1 asks for a default, here the rectangle from (10, 10) to (1014, 740). The next
    // position lies 10 beyond its right and top edges: 1024 and 750.
    std::vector<fb_quad> q = quads([&] { BTN_subwin(0, 15, -1, -1, -1, -1, "", &nx, &ny); });
    EXPECT_EQ(nx, 1024);
    EXPECT_EQ(ny, 750);
    // The panel surrounds (10, 10, 1004 x 730): from (1, -4), 1022 x 748.
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.front().x0, 1);
    EXPECT_EQ(q.front().y0, -4);
    EXPECT_NEAR3(q.back().x1, 1023); // the title is empty: the last quad is the panel's
    EXPECT_NEAR3(q.back().y1, 744);

    // The given x and width make the next x 30 + 100 + 10 = 140. The default height now ends at
    // 768 - 28 - 20 = 720, not 740, so the next y is 730.
    q = quads([&] { BTN_subwin(20, 13, 30, 40, 100, -1, "", &nx, &ny); });
    EXPECT_EQ(nx, 140);
    EXPECT_EQ(ny, 768 - 28 - 20 + 10);
}

TEST_F(Labels, ScreenBackground)
{
    mnw.scr_dx = 400;
    mnw.scr_dy = 300;
    stls[0] = "";
    // Each piece is drawn alone at the place it should take on a 400 x 300 screen, and its quad
    // count is added up below. Only the number of quads is compared, not where they lie.
    size_t panel11 = quads([] { BTN_frame2(11, 0, 0, 400, 300, ""); }).size();
    size_t panel15 = quads([] { BTN_frame2(15, 10, 10, 380, 260, ""); }).size();
    size_t bar = quads([] { BTN_frame1(1, 200, 250, 400, 0); }).size();
    EXPECT_EQ(quads([] { BTN_fillwin(1, 21); }).size(), panel11);
    EXPECT_EQ(quads([] { BTN_fillwin(1, 1); }).size(), panel11 + bar);
    EXPECT_EQ(quads([] { BTN_fillwin(1, 15); }).size(), panel11 + panel15);
}

TEST_F(Labels, ElementAndBoxedButton)
{
    // The element is centred on (100, 50) and on (300, 200) in the atlas, with half sizes 5 and 4:
    // 100 - 5 = 95 on screen matches 300 - 5 = 295 in the atlas.
    std::vector<fb_quad> q = quads([] { BTN_util_element(100, 50, 300, 200, 5, 4, 0); });
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x0, 95);
    EXPECT_EQ(q[0].y1, 54);
    EXPECT_NEAR3(q[0].s0, 295);
    EXPECT_NEAR3(q[0].t1, 204);

    // Two digits: arrows centred at x + offset + 5 + 10k - 10.
    q = quads([] { BTN_util_draw_boxed_button(100, 50, 40, 3, 2); });
    ASSERT_EQ(q.size(), 3u + 4u);
    // With offset 3 the first centre is 100 + 3 + 5 - 10 = 98, and the next digit's is 10 further
    // on.
    const float cx[2] = {98, 108};
    for (int k = 0; k < 2; ++k) {
        // The box's three quads come first, then a lower and an upper arrow for each digit, so
        // digit k starts at 3 + 2k.
        const fb_quad& below = q[3 + 2 * k];
        const fb_quad& above = q[4 + 2 * k];
        EXPECT_EQ(below.x0, cx[k] - 7);
        EXPECT_EQ(below.y0, 50 - 13 - 9);
        EXPECT_NEAR3(below.t0, 178);
        EXPECT_EQ(above.y1, 50 + 15 + 9);
        EXPECT_NEAR3(above.t0, 197);
    }
}

// EXPECT_EXIT runs the call in a child process and matches the pattern against its error output,
// so the exit doesn't end the test run. No GL fixture is used, which the refusal before drawing
// makes possible.
TEST(LabelsDeathTest, BadStylesAreFatal)
{
    // Each is refused before anything is drawn.
    EXPECT_EXIT(BTN_frame0(5, 0, 0, 10), testing::ExitedWithCode(1), "Bad BTN_frame0 call!");
    // Style 6 is valid for BTN_frame0, so the fractional centre alone causes the exit.
    EXPECT_EXIT(BTN_frame0(6, 0.5f, 0, 10), testing::ExitedWithCode(1),
                "BTN_frame0 non-int x_center!");
    EXPECT_EXIT(BTN_frame0(6, 0, 1.25f, 10), testing::ExitedWithCode(1),
                "BTN_frame0 non-int y_center!");
    // Each function has its own set of styles: 6 is refused here though BTN_frame0 draws it, and
    // 10 is refused by BTN_frame2 though BTN_frame1 draws it.
    EXPECT_EXIT(BTN_frame1(6, 0, 0, 10, 0), testing::ExitedWithCode(1), "Bad BTN_frame1 call!");
    EXPECT_EXIT(BTN_frame2(10, 0, 0, 10, 10, "Panel title"), testing::ExitedWithCode(1),
                "Bad BTN_frame2 call! .*Panel title");
}

} // namespace
