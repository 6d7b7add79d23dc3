#include "ui/text_entry.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "foundation/window_state.h"
#include "ui/widget_common.h"
#include "widget_fixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

class TextEntry : public WidgetTest
{
  protected:
    void TearDown() override
    {
        field_active_at_press = -1;
        WidgetTest::TearDown();
    }
};

// A field of at most 20 characters at x 100 (zone 100 .. 220), baseline 200.
constexpr float EntryX = 100, EntryY = 200;

TEST_F(TextEntry, AClickActivatesAndEmpties)
{
    std::string text = "old";
    stl_input = "typed elsewhere";
    const struct {
        float mx, my;
    } misses[] = {{150, 199.9f}, {99.9f, 204}, {220.1f, 204}, {150, 208.1f}};
    for (const auto& m : misses) {
        frame(m.mx, m.my, 1);
        EXPECT_EQ(BTN_enterstring(EntryX, EntryY, &text, 20, 1024, ""), 0);
        EXPECT_EQ(text, "old");
        EXPECT_EQ(mnw.field_active, -1);
    }
    frame(220, 200, 1);
    EXPECT_EQ(BTN_enterstring(EntryX, EntryY, &text, 20, 1024, ""), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(stl_input, "");
    EXPECT_EQ(mnw.field_active, 1024);
}

TEST_F(TextEntry, TypingShowsOneFrameLaterAndStopsAtTheLimit)
{
    std::string text;
    mnw.field_active = 1024;
    stl_input = "pine";
    frame(0, 0);
    auto drawn = texts([&] { BTN_enterstring(EntryX, EntryY, &text, 20, 1024, ""); });
    EXPECT_TRUE(drawn.empty()) << "this frame shows what the last one left";
    EXPECT_EQ(text, "pine");
    drawn = texts([&] { BTN_enterstring(EntryX, EntryY, &text, 20, 1024, ""); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "pine");

    stl_input = "abcdefghijklmnopqrstuvwxyz";
    BTN_enterstring(EntryX, EntryY, &text, 20, 1024, "");
    EXPECT_EQ(text, "abcdefghijklmnopqrst");
    EXPECT_EQ(stl_input, text) << "the buffer itself is cut";

    // The limit counts letters: 19 and an é (21 bytes) is whole; one more
    // letter after it is cut, the é kept whole.
    const std::string e = "\xC3\xA9";
    stl_input = std::string(19, 'a') + e;
    BTN_enterstring(EntryX, EntryY, &text, 20, 1024, "");
    EXPECT_EQ(text, std::string(19, 'a') + e);
    stl_input = std::string(19, 'a') + e + "b";
    BTN_enterstring(EntryX, EntryY, &text, 20, 1024, "");
    EXPECT_EQ(text, std::string(19, 'a') + e);
}

TEST_F(TextEntry, TypingGoesToTheFieldClickedLast)
{
    std::string a = "A text", b = "B text";
    frame(150, 204, 1);
    BTN_enterstring(EntryX, EntryY, &a, 20, 2000, "");
    BTN_enterstring(EntryX, EntryY + 50, &b, 20, 2001, "");
    stl_input = "new";
    frame(0, 0);
    BTN_enterstring(EntryX, EntryY, &a, 20, 2000, "");
    BTN_enterstring(EntryX, EntryY + 50, &b, 20, 2001, "");
    EXPECT_EQ(a, "new");
    EXPECT_EQ(b, "B text");

    // The frame loop takes the keyboard from every field at a press and
    // tells which field had it.
    mnw.field_active = -1;
    field_active_at_press = 2000;
    frame(150, 254, 1);
    EXPECT_EQ(BTN_enterstring(EntryX, EntryY, &a, 20, 2000, ""), 0);
    EXPECT_EQ(BTN_enterstring(EntryX, EntryY + 50, &b, 20, 2001, ""), 1);
    EXPECT_EQ(a, "new");
    EXPECT_EQ(b, "");
    EXPECT_EQ(mnw.field_active, 2001);

    // Clicked again while it has the keyboard, a field keeps its text.
    stl_input = "more";
    BTN_enterstring(EntryX, EntryY + 50, &b, 20, 2001, "");
    mnw.field_active = -1;
    field_active_at_press = 2001;
    EXPECT_EQ(BTN_enterstring(EntryX, EntryY + 50, &b, 20, 2001, ""), 0);
    EXPECT_EQ(b, "more");
    EXPECT_EQ(mnw.field_active, 2001);
}

TEST_F(TextEntry, CharacterArrayForm)
{
    char text[21] = "comment";
    mnw.field_active = 7;
    stl_input = "a new comment that is too long";
    frame(0, 0);
    EXPECT_EQ(BTN_enterstring(EntryX, EntryY, text, 20, 7, ""), 0);
    EXPECT_STREQ(text, "a new comment that i");

    std::string long_text(500, 'x');
    std::vector<char> big(long_text.begin(), long_text.end());
    big.push_back(0);
    mnw.field_active = -1;
    EXPECT_EXIT(BTN_enterstring(EntryX, EntryY, big.data(), 600, 7, ""), testing::ExitedWithCode(1),
                "String too long!");
}

} // namespace

// The caret of the field that has the keyboard blinks in half-second
// steps of the frame clock, lit then dim: drawing it asks for the frame of
// its next step and for none before, so a field left alone draws two frames
// a second; a field without the keyboard asks for nothing.
TEST_F(TextEntry, TheCaretAsksForTheFrameOfItsNextStep)
{
    std::string text = "oak";
    const struct {
        double now;
        int active;
        double next; // the step asked for
    } rows[] = {
        {10.0, 1, 10.5}, {10.49, 1, 10.5}, {10.5, 1, 11.0}, {10.99, 1, 11.0}, {10.2, 0, 10.5},
    };
    const double saved = xtim.sec_since_start;
    for (const auto& r : rows) {
        mnw.field_active = r.active ? 1024 : -1;
        frame(0, 0);
        REDRAW_init();
        xtim.sec_since_start = r.now;
        BTN_enterstring(EntryX, EntryY, &text, 20, 1024, "");
        const double last_drawn = r.now - 10;
        EXPECT_EQ(REDRAW_take(r.next - 1e-6, last_drawn), 0) << r.now;
        int in = -1;
        EXPECT_EQ(REDRAW_take(r.next, last_drawn, &in), r.active) << r.now;
        EXPECT_EQ(in, r.active) << r.now << ": asked inside the caret's box";
    }
    xtim.sec_since_start = saved;
    mnw.field_active = -1;
}

// What the caret's step changes lies inside the window box its frame is
// asked in, and that box is little more than the caret: the field drawn lit
// and dim, with the screen's origin on whole and half pixels and the
// interface at scales 1, 1.5 and 2 (the 2-D view that many pixels a unit),
// differs there alone.
TEST_F(TextEntry, TheCaretsStepChangesOnlyTheBoxItAsksIn)
{
    std::string text = "oak";
    const struct {
        float ox, oy, scale;
    } rows[] = {{0, 0, 1}, {37, 21, 1}, {12.5f, 3.5f, 1}, {7, 3, 1.5f}, {10, 20, 2}};
    const double saved = xtim.sec_since_start;
    const int saved_count = xtim.frame_count;
    const int w = gl.width(), h = gl.height();
    mnw.x_res = w;
    mnw.y_res = h;
    mnw.field_active = 1024;
    stl_input = text;
    frame(0, 0);
    for (const auto& r : rows) {
        mnw.scr_ox = r.ox;
        mnw.scr_oy = r.oy;
        mnw.ui_scale = r.scale;
        std::vector<unsigned char> shown[2];
        int box[2][4];
        for (int lit = 0; lit < 2; ++lit) {
            plain_view();
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, w / r.scale, 0, h / r.scale, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            REDRAW_init();
            ++xtim.frame_count; // each drawing a frame of its own
            xtim.sec_since_start = lit ? 10.2 : 10.7;
            BTN_enterstring(EntryX, EntryY, &text, 20, 1024, "");
            shown[lit] = window_pixels();
            ASSERT_TRUE(REDRAW_areas_box(xtim.sec_since_start, box[lit])) << r.scale;
        }
        const int* b = box[0];
        EXPECT_TRUE(std::equal(b, b + 4, box[1])) << r.scale;
        int c[4];
        ASSERT_TRUE(changed_box(shown[0], shown[1], c)) << "the caret's step shows no change";
        const std::string at = std::to_string(r.ox) + " " + std::to_string(r.oy) + " x" +
                               std::to_string(r.scale) + ": " + std::to_string(b[0]) + " " +
                               std::to_string(b[1]) + " " + std::to_string(b[2]) + " " +
                               std::to_string(b[3]);
        EXPECT_TRUE(b[0] <= c[0] && b[1] <= c[1] && b[2] >= c[2] && b[3] >= c[3]) << at;
        // Two pixels of margin at most round the pixels that change.
        EXPECT_TRUE(b[0] >= c[0] - 2 && b[1] >= c[1] - 2 && b[2] <= c[2] + 2 && b[3] <= c[3] + 2)
            << at;
    }
    xtim.sec_since_start = saved;
    xtim.frame_count = saved_count;
    mnw.field_active = -1;
    stl_input.clear();
}

// The caret is lit (alpha 1) in the first half of each second of the frame
// clock and dim (0.4) in the second.
TEST_F(TextEntry, TheCaretIsLitThenDim)
{
    const double saved = xtim.sec_since_start;
    const struct {
        double now;
        float alpha;
    } rows[] = {{0.0, 1.0f}, {0.49, 1.0f}, {0.5, 0.4f}, {0.99, 0.4f}, {1.0, 1.0f}, {7.5, 0.4f}};
    for (const auto& r : rows) {
        xtim.sec_since_start = r.now;
        EXPECT_FLOAT_EQ(BTN_caret_alpha(), r.alpha) << r.now;
    }
    xtim.sec_since_start = saved;
}
