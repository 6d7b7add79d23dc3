// The in-window alert screen, run by the alert routing once the window is up.
#include "shell/alert_screen.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "shell/frame_loop.h"
#include "shell/keys.h"
#include "ui/file_panel.h"
#include "ui/layout_log.h"
#include "ui/screens.h"
#include "ui/text.h"
#include "frame_fixture.h"
#include "scripted_events.h"
#include "gl_feedback.h"
#include "layout_check.h"
#include "state_guard.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class AlertScreen : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        xer.open(dir.path() + "Log.txt");
        ogl_inited = 1;
        stls[603] = "OK";
    }
    void TearDown() override
    {
        ogl_inited = 0;
        xer.close();
        stls[603].clear();
        FrameTest::TearDown();
    }
    TempDir dir;
};

// The frame clock of a user who gives up on a screen that keeps waiting:
// after its third frame the window's close request comes, which the fourth
// takes and which closes any screen as cancelled (app_quit_asked). A screen
// a key answered is gone before that.
int frames_waited = 0;
double clock_of_a_user_giving_up()
{
    if (++frames_waited == 3) TEST_push_quit(false);
    return FrameTest::now;
}

// The screens a key is tried on.
enum class shown { alert, save_question, save_question_no_cancel, replace_question };

// Runs the screen until it is answered; the answer (the alert: 0).
int run(shown screen)
{
    switch (screen) {
    case shown::alert:
        MACIBM_alert(0, "Cannot read the file!", "Objects:house.fac", "", "", ALERT_warning);
        return 0;
    case shown::save_question:
        return MACIBM_nuke_alert("Objects:house.fac", 1);
    case shown::save_question_no_cancel:
        return MACIBM_nuke_alert("Objects:house.fac", 0);
    case shown::replace_question:
        return MACIBM_replace_alert("Objects:house.fac");
    }
    return -1;
}

// The replace question's texts (text i is slot i + 1): Cancel, the title,
// the text before the name, `after` and Replace.
void replace_texts(const char* after)
{
    stls[610] = "Cancel";
    stls[615] = "Replace File";
    stls[616] = "A file named ";
    stls[617] = after;
    stls[618] = "Replace";
}

// The rows of s as OGL_string draws them wrapped at wrap: the glyphs read
// back from GL (a glyph's quad comes as one polygon or as two triangles),
// row by row, blanks included.
std::vector<std::string> drawn_rows(const std::string& s, float wrap)
{
    // A view that holds the whole text, so that no glyph is clipped away.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-100, 1000, -1000, 200, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const std::vector<gl_fb_prim> drawn =
        gl_feedback([&] { OGL_string(42, 0, 100, s, wrap, 100); });
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    std::vector<float> glyph_y;
    size_t corners = 0;
    for (const gl_fb_prim& p : drawn) {
        if (p.kind != gl_fb_prim::polygon) continue;
        if (corners == 0) glyph_y.push_back(p.v[0].y);
        for (const gl_fb_vertex& v : p.v)
            glyph_y.back() = std::min(glyph_y.back(), v.y);
        corners = p.v.size() == 4 ? 0 : (corners + p.v.size()) % 6;
    }
    std::vector<std::string> rows;
    size_t g = 0;
    for (const char c : s) {
        if (c == '\r' || c == '\n' || c == '\t') continue;
        if (g >= glyph_y.size()) {
            ADD_FAILURE() << "a glyph is missing: " << s;
            break;
        }
        if (g == 0 || glyph_y[g] != glyph_y[g - 1]) rows.emplace_back();
        ++g;
        rows.back() += c;
    }
    return rows;
}

} // namespace

// The replace question as the English texts put it, naming a file with a
// short name and one with a long name in the sample roads' folder: its
// lines break between words (the long name, longer than a line, where the
// line is full), none starts with a blank, and none ends before a word that
// would have fitted after it; every line keeps inside the screen (300 x 166
// at (362, 301); 260 units of text).
TEST_F(AlertScreen, TheReplaceQuestionWrapsBetweenWords)
{
    state_guard texts(stls[610], stls[615], stls[616], stls[617], stls[618]);
    replace_texts(
        "is there already. Do you want to replace it? What it holds now is lost if you do.");
    for (const char* name : {"Resources/default scenery/Sample Objects/roads/zz.net",
                             "Resources/default scenery/Sample Objects/roads/"
                             "the_roads_of_the_sample_objects_kept_for_later.net"}) {
        SCOPED_TRACE(name);
        std::vector<BTN_layout_box> log;
        push_key(SDL_SCANCODE_ESCAPE, 0, nullptr);
        BTN_layout_start(&log);
        EXPECT_EQ(MACIBM_replace_alert(name), 0);
        BTN_layout_stop();
        EXPECT_EQ(listed(layout_faults(log, 362, 301, 662, 467)), "");
        std::string message;
        for (const BTN_layout_box& b : log)
            if (b.what.rfind("A file named ", 0) == 0) message = b.what;
        const std::vector<std::string> rows = drawn_rows(message, 260);
        EXPECT_GE(rows.size(), 2u);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]);
            EXPECT_NE(rows[i].front(), ' ');
            EXPECT_LE(OGL_strwidth(rows[i]), 260);
            if (i + 1 == rows.size()) break;
            const std::string next_word = rows[i + 1].substr(0, rows[i + 1].find(' '));
            EXPECT_GT(OGL_strwidth(rows[i] + next_word), 260) << "\"" << next_word << "\" fits";
        }
    }
}

// Return answers a question as its default button (Save, Replace) and
// Escape as its Cancel; both answer the alert as its OK. Any other key, and
// Escape where no Cancel is shown, leave the screen up. The keys come as
// platform events through the frame loop and the keyboard, and the key that
// answered is gone when the screen has closed, so the screen below doesn't
// take it too.
TEST_F(AlertScreen, ReturnAndEscapeAnswerTheAlertAndTheQuestions)
{
    state_guard clock(MACIBM_frame_clock);
    MACIBM_frame_clock = clock_of_a_user_giving_up;
    const struct {
        shown screen;
        SDL_Scancode key;
        bool answered;
        int answer;
    } cases[] = {
        {shown::alert, SDL_SCANCODE_RETURN, true, 0},
        {shown::alert, SDL_SCANCODE_ESCAPE, true, 0},
        {shown::alert, SDL_SCANCODE_X, false, 0},
        {shown::save_question, SDL_SCANCODE_RETURN, true, 1},
        {shown::save_question, SDL_SCANCODE_KP_ENTER, true, 1},
        {shown::save_question, SDL_SCANCODE_ESCAPE, true, 3},
        {shown::save_question, SDL_SCANCODE_X, false, 3},
        {shown::save_question_no_cancel, SDL_SCANCODE_RETURN, true, 1},
        {shown::save_question_no_cancel, SDL_SCANCODE_ESCAPE, false, 3},
        {shown::replace_question, SDL_SCANCODE_RETURN, true, 1},
        {shown::replace_question, SDL_SCANCODE_ESCAPE, true, 0},
        {shown::replace_question, SDL_SCANCODE_X, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "screen " << (int)c.screen << " key " << SDL_GetScancodeName(c.key));
        app_quit_asked = 0;
        frames_waited = 0;
        mnw.scr_id = screen_main;
        push_key(c.key, 0, c.key == SDL_SCANCODE_X ? "x" : nullptr);
        EXPECT_EQ(run(c.screen), c.answer);
        EXPECT_EQ(frames_waited, c.answered ? 1 : 4);
        EXPECT_EQ(app_quit_asked, c.answered ? 0 : 1);
        EXPECT_EQ(mnw.scr_id, screen_main);
        EXPECT_EQ(return_hit, 0);
        EXPECT_EQ(escape_hit, 0);
    }
}

// The key that answers a screen doesn't reach the one opened next in the
// same frame: after Save by Return (Open Forest's question, then its open
// panel) the panel doesn't open the file it highlights, and after Cancel by
// Escape it doesn't close; each stays up for its first pass.
TEST_F(AlertScreen, TheKeyThatAnswersAScreenDoesNotReachTheFilePanelOpenedNext)
{
    dir.write("Objects/house.fac", "");
    ScopedInstallFolder install(dir.path());
    state_guard kept(wrk_path, BTN_opensave_frame, MACIBM_frame_clock);
    MACIBM_frame_clock = clock_of_a_user_giving_up;
    static int passes;
    BTN_opensave_frame = [] {
        ++passes;
        MACIBM_startwind(screen_main); // the panel closes as something else left it
    };
    const struct {
        shown screen;
        SDL_Scancode key;
    } cases[] = {
        {shown::alert, SDL_SCANCODE_RETURN},
        {shown::alert, SDL_SCANCODE_ESCAPE},
        {shown::save_question, SDL_SCANCODE_RETURN},
        {shown::save_question, SDL_SCANCODE_ESCAPE},
        {shown::replace_question, SDL_SCANCODE_RETURN},
        {shown::replace_question, SDL_SCANCODE_ESCAPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "screen " << (int)c.screen << " key " << SDL_GetScancodeName(c.key));
        app_quit_asked = 0;
        frames_waited = 0;
        mnw.scr_id = screen_main;
        push_key(c.key, 0, nullptr);
        run(c.screen);
        EXPECT_EQ(app_quit_asked, 0) << "not answered by the key";
        passes = 0;
        std::string path = "Objects:x";
        EXPECT_EQ(BTN_opensave(screen_open_panel, 1, 0, &path), 0);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(path, "Objects:x");
    }
}

// Return answers the alert in the frame after it was pressed; the screen it
// came from gets the mouse back where it was.
TEST_F(AlertScreen, AWarningClosesOnReturn)
{
    move_to(640, 100);
    push_key(SDL_SCANCODE_RETURN, 0, nullptr);
    const int frames = xtim.frame_count;
    MACIBM_alert(0, "Cannot read the file!", "Objects:house.fac", "", "", ALERT_warning);
    EXPECT_EQ(xtim.frame_count, frames + 1);
    EXPECT_EQ(mnw.scr_id, screen_main);
    EXPECT_EQ(mnw.scr_modal, 0);
    EXPECT_EQ(mnw.mouse_x, 640);
    EXPECT_EQ(mnw.mouse_y, 100);
    EXPECT_EQ(return_hit, 0);
    xer.flush();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt")
                  .rfind("Cannot read the file!\nObjects:house.fac\n", 0),
              0u);
}

// An alert raised in a frame whose Return closed another screen (the file
// panel's, say) stays up: it acts only on a press made while it is open.
TEST_F(AlertScreen, APressBeforeItOpenedDoesNotCloseIt)
{
    push_key(SDL_SCANCODE_RETURN, 0, nullptr);
    const int frames = xtim.frame_count;
    return_hit = 1;
    mnw.click = 1;
    MACIBM_alert(0, "Problem creating the file!", "nosuch/x.fac", "", "", ALERT_warning);
    EXPECT_EQ(xtim.frame_count, frames + 1) << "closed by the Return pressed while it was up";
    EXPECT_EQ(mnw.scr_id, screen_main);
}

// A fatal alert leaves its screen without opening another: the routing then
// ends the program.
TEST_F(AlertScreen, AFatalAlertOpensNoScreen)
{
    push_key(SDL_SCANCODE_RETURN, 0, nullptr);
    MACIBM_alert_screen(0, "Bad file!", "", "", "", ALERT_fatal, "(a.cpp line 1)");
    EXPECT_EQ(mnw.scr_id, screen_alert);
    EXPECT_EQ(stls[0], ""); // the title, text 600, isn't read here
}

// The alert's button closes it like Return: screen 995 is 400 x 230,
// centred at (312, 269); the button sits at (200, 18) inside it.
TEST_F(AlertScreen, TheButtonClosesIt)
{
    push_mouse(SDL_MOUSEBUTTONDOWN, 312 + 200, 269 + 18);
    push_mouse(SDL_MOUSEBUTTONUP, 312 + 200, 269 + 18);
    MACIBM_alert_screen(0, "A warning", "", "", "", ALERT_warning, "");
    EXPECT_EQ(mnw.scr_id, screen_main);
}

// The question's buttons answer 1 (save), 2 (don't save) and 3 (cancel),
// each opening the main screen. Screen 996 is 300 x 166 at (362, 301); Save
// and Don't Save stand 20 units from its left edge, Cancel 20 from its right.
TEST_F(AlertScreen, TheSaveChangesQuestionAnswersByItsButtons)
{
    stls[608] = "Save";
    stls[609] = "Don't Save";
    stls[610] = "Cancel";
    stls[611] = "Save the changes to ";
    stls[612] = "?";
    const struct {
        float x, y;
        int answer;
    } cases[] = {
        {20 + 10, 60, 1},       // "Save"
        {20 + 10, 25, 2},       // "Don't Save"
        {300 - 20 - 10, 25, 3}, // "Cancel"
    };
    for (const auto& c : cases) {
        mnw.scr_id = screen_main;
        push_mouse(SDL_MOUSEBUTTONDOWN, 362 + c.x, 301 + c.y);
        push_mouse(SDL_MOUSEBUTTONUP, 362 + c.x, 301 + c.y);
        EXPECT_EQ(MACIBM_nuke_alert("Objects:house.fac", 1), c.answer);
        EXPECT_EQ(mnw.scr_id, screen_main);
        EXPECT_EQ(mnw.scr_modal, 0);
    }
    for (int i = 608; i <= 612; ++i)
        stls[i].clear();
}

// The replace question on screen 996 (300 x 166 at (362, 301)): its title
// and the message naming the file, Replace 20 units from the left edge and
// Cancel 20 from the right, both at y 25; Replace answers 1, Cancel 0, each
// opening the main screen.
TEST_F(AlertScreen, TheReplaceQuestionAnswersByItsButtons)
{
    state_guard texts(stls[610], stls[615], stls[616], stls[617], stls[618]);
    replace_texts("is there already.");
    const struct {
        float x, y; // of the click inside the screen
        int answer;
    } cases[] = {
        {20 + 12, 25, 1},       // "Replace"
        {300 - 20 - 10, 25, 0}, // "Cancel"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        mnw.scr_id = screen_main;
        push_mouse(SDL_MOUSEBUTTONDOWN, 362 + c.x, 301 + c.y);
        push_mouse(SDL_MOUSEBUTTONUP, 362 + c.x, 301 + c.y);
        std::vector<BTN_layout_box> log;
        BTN_layout_start(&log);
        EXPECT_EQ(MACIBM_replace_alert("woods/mixed_woods.for"), c.answer);
        BTN_layout_stop();
        EXPECT_EQ(mnw.scr_id, screen_main);
        EXPECT_EQ(mnw.scr_modal, 0);
        EXPECT_EQ(listed(layout_faults(log, 362, 301, 662, 467)), "");
        bool title = false, message = false;
        for (const BTN_layout_box& b : log) {
            title = title || b.what == "Replace File";
            message = message || (b.what.rfind("A file named woods/mixed_woods.for", 0) == 0 &&
                                  b.what.find("is there already.") != std::string::npos);
        }
        EXPECT_TRUE(title);
        EXPECT_TRUE(message);
    }
}

// A quit closes the alert and the question at once: the system's request to
// end (SIGTERM arrives as the platform's quit event) ends the program, the
// close button asks for the main screen's quit, which the next frame on the
// main screen runs (the facade is unchanged, so it quits without asking).
TEST_F(AlertScreen, AQuitClosesTheAlertAndTheQuestion)
{
    for (const bool term : {true, false})
        for (const bool alert : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (term ? "SIGTERM " : "close ") << (alert ? "alert" : "question"));
            app_done = app_quit_asked = 0;
            mnw.scr_id = screen_main;
            TEST_push_quit(term);
            const int frames = xtim.frame_count;
            if (alert)
                MACIBM_alert(0, "A warning", "", "", "", ALERT_warning);
            else
                EXPECT_EQ(MACIBM_nuke_alert("Objects:house.fac", 1), 3);
            EXPECT_EQ(xtim.frame_count, frames + 1);
            EXPECT_EQ(mnw.scr_id, screen_main);
            EXPECT_EQ(app_done, term ? 1 : 0);
            EXPECT_EQ(app_quit_asked, term ? 0 : 1);
            if (term) continue;
            frame();
            EXPECT_EQ(app_done, 1);
            EXPECT_EQ(app_quit_asked, 0);
        }
}

// A name of 5,000 characters (a texture a forest or road file names) wraps
// inside the alert and ends in "..." above the next line: every text stays
// in the screen's frame (400 x 230 at (312, 269)), off the other lines and
// the button. A fatal alert's locator keeps to its one row.
TEST_F(AlertScreen, FiveThousandCharacterNamesStayInsideTheAlert)
{
    const std::string name(5000, 'x');
    const struct {
        int kind;
        std::string line3, line4, locator;
    } cases[] = {
        {ALERT_warning, "Custom Scenery/Long/", name, ""},
        {ALERT_warning, "Line 5: Error, could not locate image for terrain: " + name, name, ""},
        {ALERT_fatal, name, "", name},
    };
    for (const auto& c : cases) {
        std::vector<BTN_layout_box> log;
        push_key(SDL_SCANCODE_RETURN, 0, nullptr);
        BTN_layout_start(&log);
        MACIBM_alert_screen(0, "Error, could not locate image for forest", "", c.line3, c.line4,
                            c.kind, c.locator);
        BTN_layout_stop();
        EXPECT_EQ(listed(layout_faults(log, 312, 269, 712, 499)), "") << c.line3.substr(0, 20);
        int cut = 0;
        for (const BTN_layout_box& b : log)
            if (b.kind == BTN_layout_box::text && b.what.size() > 3 &&
                b.what.compare(b.what.size() - 3, 3, "...") == 0)
                ++cut;
        EXPECT_GT(cut, 0);
    }
}

// The save-changes question naming a path of 499 characters keeps the
// question and the path's end in its rows above the buttons (screen 996,
// 300 x 166 at (362, 301)).
TEST_F(AlertScreen, TheQuestionFitsALongPath)
{
    stls[610] = "Cancel";
    stls[611] = "Save the changes to ";
    stls[612] = "?";
    const std::string path = std::string(480, 'x') + "/townhouse.fac";
    std::vector<BTN_layout_box> log;
    push_mouse(SDL_MOUSEBUTTONDOWN, 362 + 270, 301 + 25);
    push_mouse(SDL_MOUSEBUTTONUP, 362 + 270, 301 + 25);
    BTN_layout_start(&log);
    EXPECT_EQ(MACIBM_nuke_alert(path, 1), 3);
    BTN_layout_stop();
    EXPECT_EQ(listed(layout_faults(log, 362, 301, 662, 467)), "");
    bool whole = false;
    for (const BTN_layout_box& b : log)
        if (b.what.rfind("Save the changes to ", 0) == 0)
            whole = b.what.find("townhouse.fac ?") != std::string::npos &&
                    b.what.find("...") != std::string::npos;
    EXPECT_TRUE(whole);
    for (int i = 610; i <= 612; ++i)
        stls[i].clear();
}
