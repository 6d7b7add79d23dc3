// The about screen's drawing, read back through GL feedback. Its logic is
// tested in tests/shell/about_test.cpp.
#include "shell/about.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "ui/buttons.h"
#include "ui/layout_log.h"
#include "ui/screens.h"
#include "ui/text.h"
#include "layout_check.h"
#include "ui_fixture.h"
#include "state_guard.h"
#include "widget_fixture.h"

#include <string>
#include <vector>

namespace
{

using AboutScreenText = UiGL;

TEST_F(AboutScreenText, TextLinesOfTheFrame)
{
    mnw.scr_id = 994;
    mnw.scr_dx = 500;
    mnw.scr_dy = 300;
    const std::string site = about_site_address;
    about_state st;
    st.version_str_found = 1;
    st.version_str_net = "8.60";
    st.ins_state = ins_finished;
    st.err_msg = "Your version of Aviorne is up to date.";

    // Each line's text and the lower-left corner of its first glyph, which
    // sits 2 units below the line's y.
    std::vector<text_line> drawn = lines([&] { ABOUT_draw_texts(st); });
    const std::vector<std::pair<std::string, float>> expected = {
        {"Aviorne 8.50", 253},
        {"The current version of Aviorne at " + site + " is now 8.60", 243},
        {"Veldmark is written and kept up by its own small team.", 223},
        {site, 213},
        {"Previews drawn with the scenery code of the simulator itself.", 173},
        {"Facades, forests and roads shown as the simulator will build them.", 163},
        {"Thanks to the scenery artists who tried every build and said what was wrong.", 153},
        {"Thanks to everyone who sent in a log file.", 143},
        {"Bitmap fonts and interface art made for this program.", 133},
        {"Archives by minizip and zlib; installer signatures checked with libsodium.", 123},
        {"Your version of Aviorne is up to date.", 83},
    };
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(drawn[i].text, expected[i].first);
        EXPECT_EQ(drawn[i].x, 20);
        EXPECT_EQ(drawn[i].y, expected[i].second) << expected[i].first;
    }

    // Before the list has been read: the failed-check line, no status line.
    about_state fresh;
    drawn = lines([&] { ABOUT_draw_texts(fresh); });
    // The version line wraps once, before the address, which stays whole.
    ASSERT_EQ(drawn.size(), expected.size() - 1 + 1);
    EXPECT_EQ(drawn[1].text,
              "I could not connect to the net to find the current version of Aviorne at");
    EXPECT_EQ(drawn[2].text, site + "!");
    EXPECT_EQ(drawn[2].x, 20);
    EXPECT_EQ(drawn.back().y, 123);

    // The whole frame: background and panels around the same texts.
    EXPECT_GT(capture([&] { ABOUT_draw(&st); }).size(), expected.size() * 8);
}

} // namespace

// The update button shows only while a build is on offer; a click on it
// starts the download.
class AboutButtons : public WidgetTest
{
};

TEST_F(AboutButtons, UpdateButtonStartsTheDownloadOnlyWhenOffered)
{
    mnw.scr_id = 994;
    mnw.scr_dx = 500;
    mnw.scr_dy = 300;
    const struct {
        int state, after;
    } cases[] = {
        {ins_offered, ins_downloading},
        {ins_finished, ins_finished},
        {ins_unchecked, ins_unchecked},
    };
    for (const auto& c : cases) {
        about_state st;
        st.ins_state = c.state;
        st.err_msg = "x";
        frame(442, 17, 1);
        ABOUT_draw(&st);
        EXPECT_EQ(st.ins_state, c.after) << c.state;
    }
}

// A pass of the screen draws when what it shows of the record changed since
// the last pass drawn, though the frame loop saw nothing change (the check
// or the download moved on between frames), and only then.
TEST_F(AboutButtons, APassDrawsWhenWhatItShowsOfTheRecordChanged)
{
    state_guard keep(redraw);
    mnw.scr_id = 994;
    mnw.scr_dx = 500;
    mnw.scr_dy = 300;
    const struct {
        const char* what;
        int state;
        void (*change)(about_state*);
        int drawn;
    } cases[] = {
        {"nothing", ins_finished, [](about_state*) {}, 0},
        {"the version line", ins_finished, [](about_state* st) { st->version_str_net = "8.60"; },
         1},
        {"the status line", ins_finished, [](about_state* st) { st->err_msg = "x"; }, 1},
        {"the update button's label", ins_offered, [](about_state* st) { st->is_beta = 1; }, 1},
        {"a beta, no update button", ins_finished, [](about_state* st) { st->is_beta = 1; }, 0},
    };
    for (const auto& c : cases) {
        about_state st;
        st.version_str_found = 1; // no check runs
        st.version_str_net = "8.50";
        st.ins_state = c.state;
        st.err_msg = "Your version of Aviorne is up to date.";
        frame(0, 0);
        REDRAW_pass_ask();
        ABOUT_frame(&st);
        ASSERT_EQ(redraw.pass, pass_drawn) << c.what;
        redraw.pass = pass_none; // the frame after it: nothing changed
        c.change(&st);
        ABOUT_frame(&st);
        EXPECT_EQ(redraw.pass, c.drawn ? pass_drawn : pass_skipped) << c.what;
    }
}

namespace
{

// A site address whose site button, its label whole, is `width` units wide.
std::string address_for_button(float width)
{
    const std::string tail = " for free updates and tons of other cool stuff!";
    std::string address = "www.";
    // What is left is made of 'x' (6 units), then of '.' (2) and 'i' (3).
    int left = (int)(width - BTN_action_width("Go to " + address + tail));
    for (; left >= 8; left -= 6)
        address += 'x';
    if (left % 2) address += 'i', left -= 3;
    for (; left > 0; left -= 2)
        address += '.';
    EXPECT_EQ(BTN_action_width("Go to " + address + tail), width) << address;
    return address;
}

} // namespace

// Every button of the screen stands inside its frame and on no other, in
// windows of three sizes: the site button's label whole while the button
// fits the row between the frame's 10-unit margins (480 units), or left of
// the update button with 10 units between them when that shows (442 - 101/2
// - 10 - 10 = 371.5), else cut with "...".
TEST_F(AboutButtons, EveryButtonStandsInsideTheFrame)
{
    // The window's size and scale and the screen opened below are put back.
    state_guard keep(about_site_address, mnw);
    ASSERT_EQ(BTN_action_width("Update Aviorne!"), 101);
    const std::string tail = " for free updates and tons of other cool stuff!";
    const struct {
        std::string address;
        int state;
        bool whole;
    } cases[] = {
        {"https://www.veldmark.example", ins_finished, true},
        {"https://www.veldmark.example", ins_offered, false},
        {address_for_button(480), ins_finished, true},
        {address_for_button(481), ins_finished, false},
        {address_for_button(371), ins_offered, true},
        {address_for_button(372), ins_offered, false},
    };
    const struct {
        int w, h;
        float scale;
    } windows[] = {{1024, 768, 1}, {1280, 1024, 1}, {2048, 1536, 2}};
    for (const auto& win : windows)
        for (const auto& c : cases) {
            const std::string label = "Go to " + c.address + tail;
            SCOPED_TRACE(std::to_string(win.w) + " x " + std::to_string(win.h) + ", " +
                         std::to_string((int)BTN_action_width(label)) + " units, state " +
                         std::to_string(c.state));
            mnw.x_res = win.w;
            mnw.y_res = win.h;
            mnw.ui_scale = win.scale;
            MACIBM_startwind(screen_about);
            about_site_address = c.address;
            about_state st;
            st.ins_state = c.state;
            st.err_msg = "Your version of Aviorne is up to date.";
            std::vector<BTN_layout_box> log;
            BTN_layout_start(&log);
            ABOUT_draw(&st);
            BTN_layout_stop();
            // The frame: the first panel drawn.
            const float x0 = mnw.scr_ox, y0 = mnw.scr_oy;
            const float x1 = x0 + mnw.scr_dx, y1 = y0 + mnw.scr_dy;
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log[0].what, "panel");
            EXPECT_EQ(log[0].x0, x0);
            EXPECT_EQ(log[0].x1, x1);
            int buttons = 0;
            std::string site;
            for (size_t i = 0; i < log.size(); ++i) {
                const BTN_layout_box& b = log[i];
                if (b.kind == BTN_layout_box::text && b.owner >= 0 &&
                    b.what.compare(0, 6, "Go to ") == 0)
                    site = b.what;
                if (b.what != "button") continue;
                ++buttons;
                EXPECT_TRUE(b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1)
                    << describe(b) << " leaves the frame " << x0 << ", " << y0 << " - " << x1
                    << ", " << y1;
            }
            EXPECT_EQ(buttons, c.state == ins_offered ? 2 : 1);
            EXPECT_EQ(listed(layout_faults(log, x0, y0, x1, y1)), "");
            if (c.whole) {
                EXPECT_EQ(site, label);
            } else {
                EXPECT_EQ(site, OGL_fit_string(label, OGL_strwidth(site)));
                EXPECT_EQ(site.substr(site.size() - 3), "...");
            }
        }
}
