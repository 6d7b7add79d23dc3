// A whole editing session in a copy of the demo install folder, on an
// offscreen window: the program's own start-up and frame loop, driven by
// scripted mouse and key events through the mode tabs, the menus, the file
// panel and the save-changes question, up to a quit that asks first.
//
// The script runs once per frame (the frame loop reads the test's clock once
// a frame, also inside the modal screens): each step waits for its screen or
// state, then pushes the events that the next frame takes.
#include "editor/app.h"
#include "editor/facade_doc.h"

#include "foundation/cmdline.h"
#include "foundation/file_list.h"
#include "foundation/globals.h"
#include "foundation/thread.h"
#include "foundation/window_state.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "shell/frame_loop.h"
#include "shell/menus.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "ui/screens.h"
#include "editor_fixture.h"
#include "scripted_events.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

const std::string sample = "Custom Scenery/Sample Facade/townhouse.fac";
const std::string textures = "Custom Scenery/Sample Facade/textures/";

struct script_step {
    const char* what;
    std::function<bool()> ready; // checked once a frame
    std::function<void()> act;   // pushes this step's events
};

std::vector<script_step> steps;
size_t next_step = 0;
int frames = 0, idle = 0;
double session_now = 0;

// A press and release at a point of the current screen (interface units).
void push_click(float x, float y)
{
    TEST_push_click((int)(x + mnw.scr_ox), mnw.y_res - (int)(y + mnw.scr_oy));
}

void push_key(SDL_Scancode sc, const char* text)
{
    TEST_push_key(sc, text);
}

// The bar menu holding the command and the command's item.
void find_item(int id, int* bar, const item_struct** item)
{
    for (int m = 0; m < (int)menu.size() && m < menu_popup; ++m)
        for (const item_struct& it : menu[(size_t)m].items)
            if (it.id == id && !it.text.empty() && menu[(size_t)m].parent == -1) {
                *bar = m;
                *item = &it;
                return;
            }
    *bar = -1;
    *item = nullptr;
}

float mid(short a, short b)
{
    return (a + b) * 0.5f;
}

bool on(int screen)
{
    return mnw.scr_id == screen;
}

// Steps choosing a menu command: its bar title, then the item.
void add_menu_command(const char* what, int id)
{
    steps.push_back({what, [] { return on(screen_main); },
                     [id] {
                         int bar;
                         const item_struct* item;
                         find_item(id, &bar, &item);
                         ASSERT_GE(bar, 0) << id;
                         const menu_rect& r = menu[(size_t)bar].rect;
                         push_click(mid(r.x1, r.x2), mid(r.y1, r.y2));
                     }});
    steps.push_back({what,
                     [id] {
                         int bar;
                         const item_struct* item;
                         find_item(id, &bar, &item);
                         return mnw.menu_open == bar;
                     },
                     [id] {
                         int bar;
                         const item_struct* item;
                         find_item(id, &bar, &item);
                         push_click(mid(item->rect.x1, item->rect.x2),
                                    mid(item->rect.y1, item->rect.y2));
                     }});
}

// A step clicking the entry of that name in the file panel's list, its row
// counted from the list's centre entry: n / 2 when the panel has just opened
// (centre -1), kept when a folder is entered (and brought within the new
// listing).
void add_panel_pick(const char* what, int panel, int file_type, const std::string& name, int centre)
{
    steps.push_back({what, [panel] { return on(panel); },
                     [file_type, name, centre] {
                         const int n = opensave_getitems(file_type);
                         int k = -1;
                         for (int i = 0; i < n; ++i)
                             if (g_file[i] == name) k = i;
                         ASSERT_GE(k, 0) << name << " not listed in " << wrk_path;
                         const int c = centre < 0 ? n / 2 : centre;
                         push_click(120, 180 - 10 * (float)(k - c));
                     }});
}

// The save-changes question's buttons: 1 save and 2 don't save at the left,
// 3 cancel at the right.
void add_answer(const char* what, int answer)
{
    steps.push_back({what, [] { return on(screen_save_question); },
                     [answer] {
                         if (answer == 1) push_click(30, 60);
                         if (answer == 2) push_click(30, 25);
                         if (answer == 3) push_click(mnw.scr_dx - 30, 25);
                     }});
}

void add_check(const char* what, std::function<void()> check)
{
    steps.push_back({what, [] { return on(screen_main); }, std::move(check)});
}

// A warning on the alert screen, seen (it stays up) and closed with its
// button; once closed, the log holds its text.
void add_alert_ok(const char* what, const std::string& text)
{
    steps.push_back(
        {what, [] { return on(screen_alert); }, [] { push_click(mnw.scr_dx * 0.5f, 18); }});
    steps.push_back({what, [] { return !on(screen_alert); },
                     [text] {
                         xer.flush();
                         const std::string log = TempDir::read(app_path + "Log.txt");
                         EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
                     }});
}

// Steps typing a name into the save panel and saving it with Return.
void add_typed_name(const char* name)
{
    for (const char* c = name; *c; ++c) {
        const std::string text(1, *c);
        const SDL_Scancode sc = *c == '.'   ? SDL_SCANCODE_PERIOD
                                : *c == '/' ? SDL_SCANCODE_SLASH
                                            : (SDL_Scancode)(SDL_SCANCODE_A + (*c - 'a'));
        steps.push_back({"type", [] { return on(screen_save_panel); },
                         [sc, text] { push_key(sc, text.c_str()); }});
    }
    steps.push_back({"save the name", [] { return on(screen_save_panel); },
                     [] { push_key(SDL_SCANCODE_RETURN, nullptr); }});
}

// The end of the log, for a failure's message.
std::string log_end()
{
    xer.flush();
    const std::string log = TempDir::read(app_path + "Log.txt");
    return log.substr(log.size() > 800 ? log.size() - 800 : 0);
}

double script_clock()
{
    session_now += 0.05;
    ++frames;
    // Two frames after each step: the events are taken in the next frame,
    // and what they start (a tab's screen, a menu command) settles in it.
    bool gone_wrong = false;
    if (idle > 0) {
        --idle;
    } else if (next_step < steps.size() && steps[next_step].ready()) {
        SCOPED_TRACE(steps[next_step].what);
        steps[next_step].act();
        ++next_step;
        idle = 2;
    } else if (on(screen_alert) || on(screen_save_question)) {
        // An alert or a question that no step waits for stays up for good.
        ADD_FAILURE() << "an unexpected " << (on(screen_alert) ? "alert" : "save-changes question")
                      << " before: "
                      << (next_step < steps.size() ? steps[next_step].what : "the end")
                      << "; the log ends:\n"
                      << log_end();
        gone_wrong = true;
    }
    if (frames == 4001)
        ADD_FAILURE() << "stuck before: "
                      << (next_step < steps.size() ? steps[next_step].what : "the end")
                      << " on screen " << mnw.scr_id << "; the log ends:\n"
                      << log_end();
    if (gone_wrong || frames > 4000) {
        // Leave every screen and quit, skipping the steps left.
        frames = std::max(frames, 4002);
        next_step = steps.size();
        app_done = 1;
        MACIBM_startwind(screen_main);
    }
    return session_now;
}

// FACADE BITMAP with the sample open: the panel starts above the facade's
// folder, among the other packages; a click enters the sample's folder,
// Return then textures/, where a click picks the picture.
void add_bitmap_pick(const char* what, const char* name)
{
    steps.push_back({"bitmap", [] { return on(screen_main); }, [] { push_click(953, 10); }});
    add_panel_pick("enter Sample Facade", screen_open_panel, 2, "Sample Facade", -1);
    steps.push_back({"enter textures", [] { return on(screen_open_panel); },
                     [] { push_key(SDL_SCANCODE_RETURN, nullptr); }});
    add_panel_pick(what, screen_open_panel, 2, name, 0);
}

// The facade tab, clicked.
void add_facade_tab()
{
    steps.push_back({"facade tab", [] { return on(screen_main); },
                     [] { push_click(88 * 1 + 53, mnw.scr_dy - 38); }});
}

// Starts the program with an empty script, on its main screen with the
// sample as the facade path; false when it can't start.
bool start_session(DemoProgram& program)
{
    steps.clear();
    next_step = 0;
    frames = idle = 0;
    if (!program.start()) return false;
    EXPECT_EQ(std::string(stg.facade_file_name), sample);
    APP_place_map_frame();
    MACIBM_startwind(screen_main);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return true;
}

// Runs the frame loop through the steps until the program quits.
void run_steps()
{
    state_guard clock(MACIBM_frame_clock);
    MACIBM_frame_clock = script_clock;
    while (!app_done)
        MACIBM_event_proc();
    EXPECT_EQ(next_step, steps.size());
}

} // namespace

TEST(EditorSession, TabsMenusPanelsAndQuestionsOnTheSample)
{
    DemoProgram program;
    const TempDir& dir = program.dir;
    dir.write(textures + "shop.fac", facade_text(7));
    dir.write(textures + "away/keep", "");
    // A picture cut short (as "head -c 300" leaves it), and a facade naming it.
    const std::string picture = TempDir::read(dir.path() + textures + "townhouse.png");
    ASSERT_GT(picture.size(), 300u);
    dir.write(textures + "broken.png", picture.substr(0, 300));
    dir.write(textures + "broken.fac",
              "A\n800\nFACADE\nTEXTURE broken.png\nLOD 0 100\nWALL 0 50\n");
    ASSERT_TRUE(start_session(program));

    // The facade tab: the first facade frame opens the sample.
    add_facade_tab();
    add_check("sample open", [] {
        EXPECT_EQ(stg.edit_mode, mode_facade);
        EXPECT_EQ(std::string(stg.facade_file_name), sample);
        EXPECT_EQ(facade.lods.size(), 2u);
        EXPECT_EQ(fac_is_dirty, 0);
    });

    // FACADE BITMAP takes the sample's own texture.
    add_bitmap_pick("pick the texture", "townhouse.png");
    add_check("bitmap taken", [] {
        EXPECT_EQ(facade.texture, "textures/townhouse.png");
        EXPECT_GT(facade.tex_ref, 0);
        EXPECT_EQ(fac_is_dirty, 1);
    });

    // A picture that can't be decoded: a warning naming it, the texture name
    // as it was, the program still running.
    add_bitmap_pick("pick the broken picture", "broken.png");
    add_alert_ok("the picture can't be decoded", "PNG error!");
    add_check("bitmap refused", [] {
        EXPECT_EQ(facade.texture, "textures/townhouse.png");
        EXPECT_EQ(fac_is_dirty, 1);
    });

    // Open with changes: cancelled at the question, then "don't save" and a
    // file that is no facade: the document stays as it was.
    add_menu_command("open, cancelled", cmd_open_facade);
    add_answer("cancel", 3);
    add_check("nothing opened", [] { EXPECT_EQ(fac_is_dirty, 1); });
    add_menu_command("open, not saved", cmd_open_facade);
    add_answer("don't save", 2);
    add_panel_pick("pick a picture", screen_open_panel, 0, "townhouse.png", -1);
    add_alert_ok("the picture is no facade: warned",
                 "Warning: this facade file can't be opened:\n" + textures + "townhouse.png");
    add_check("the picture is no facade", [] {
        EXPECT_EQ(std::string(stg.facade_file_name), sample);
        EXPECT_EQ(facade.lods.size(), 2u);
        EXPECT_EQ(fac_is_dirty, 1);
    });
    add_menu_command("open a facade naming the broken picture", cmd_open_facade);
    add_answer("don't save", 2);
    add_panel_pick("pick it", screen_open_panel, 0, "broken.fac", -1);
    add_alert_ok("its texture can't be loaded", "PNG error!");
    add_check("the facade is not taken", [] {
        EXPECT_EQ(std::string(stg.facade_file_name), sample);
        EXPECT_EQ(facade.lods.size(), 2u);
        EXPECT_EQ(fac_is_dirty, 1);
    });

    // Save, then New through the save panel, in a folder of its own, with a
    // typed name.
    add_menu_command("save", cmd_save_facade);
    add_check("saved", [] { EXPECT_EQ(fac_is_dirty, 0); });
    add_menu_command("new", cmd_new_facade);
    add_panel_pick("enter the folder", screen_save_panel, 0, "away", -1);
    add_typed_name("corner.fac");
    add_check("new facade", [] {
        EXPECT_EQ(std::string(stg.facade_file_name), textures + "away/corner.fac");
        EXPECT_TRUE(facade.lods.empty());
        EXPECT_EQ(fac_is_dirty, 0);
    });

    // New once that folder is gone, the panel still in it: the warning stays
    // up until closed (the Return that closed the panel doesn't close it), and
    // the facade that was open stays, with its name and its mark.
    add_menu_command("new, nowhere", cmd_new_facade);
    steps.push_back({"the folder goes", [] { return on(screen_save_panel); },
                     [&dir] { std::filesystem::remove_all(dir.path() + textures + "away"); }});
    add_typed_name("x.fac");
    add_alert_ok("the file could not be made",
                 "Warning: there was a problem creating the facade file:\n" + textures +
                     "away/x.fac");
    add_check("the facade that was open stays", [] {
        EXPECT_EQ(std::string(stg.facade_file_name), textures + "away/corner.fac");
        EXPECT_EQ(fac_is_dirty, 0);
    });
    // Save can't write there either: after its warning the save panel asks
    // for another name, where the work is saved.
    add_menu_command("save, nowhere", cmd_save_facade);
    add_alert_ok("the save failed", "Warning: there was a problem saving the facade file:\n" +
                                        textures + "away/corner.fac");
    add_typed_name("rescued.fac");
    add_check("saved under another name", [&dir] {
        EXPECT_EQ(std::string(stg.facade_file_name), textures + "rescued.fac");
        EXPECT_EQ(fac_is_dirty, 0);
        EXPECT_NE(TempDir::read(dir.path() + textures + "rescued.fac").find("FACADE"),
                  std::string::npos);
    });

    // Open another facade: no question, the document is clean.
    add_menu_command("open", cmd_open_facade);
    add_panel_pick("pick the shop", screen_open_panel, 0, "shop.fac", -1);
    add_check("shop open", [] {
        EXPECT_EQ(std::string(stg.facade_file_name), textures + "shop.fac");
        ASSERT_EQ(facade.lods.size(), 1u);
        EXPECT_EQ(facade.lods[0].walls[0].min_width, 7);
    });

    // A change, then Quit: cancelled at the question, then saved and quit.
    steps.push_back({"bitmap", [] { return on(screen_main); }, [] { push_click(953, 10); }});
    steps.push_back({"enter textures", [] { return on(screen_open_panel); },
                     [] { push_key(SDL_SCANCODE_RETURN, nullptr); }});
    add_panel_pick("pick the texture", screen_open_panel, 2, "townhouse.png", 0);
    add_check("changed", [] {
        EXPECT_EQ(facade.texture, "townhouse.png");
        EXPECT_EQ(fac_is_dirty, 1);
    });
    add_menu_command("quit, cancelled", cmd_quit);
    add_answer("cancel", 3);
    add_check("still running", [] { EXPECT_EQ(app_done, 0); });
    add_menu_command("quit", cmd_quit);
    add_answer("save", 1);

    run_steps();

    MACIBM_finishup(1);
    const std::string shop = TempDir::read(dir.path() + textures + "shop.fac");
    EXPECT_NE(shop.find("\nTEXTURE townhouse.png\n"), std::string::npos) << shop;
    EXPECT_NE(TempDir::read(dir.path() + sample).find("\nTEXTURE textures/townhouse.png\n"),
              std::string::npos);
    EXPECT_NE(TempDir::read(dir.path() + "Resources/preferences/Set Veldmark.prf")
                  .find("\n_facade_file_name " + textures + "shop.fac\n"),
              std::string::npos);
}

// The last facade names a picture that can't be decoded: the first facade
// frame after start-up warns instead of ending the program, and with no
// facade path left, Save asks for one.
TEST(EditorSession, StartsWithABrokenPictureAndSavesUnderANewName)
{
    DemoProgram program;
    const TempDir& dir = program.dir;
    const std::string picture = TempDir::read(dir.path() + textures + "townhouse.png");
    ASSERT_GT(picture.size(), 300u);
    dir.write(textures + "townhouse.png", picture.substr(0, 300));
    ASSERT_TRUE(start_session(program));

    add_facade_tab();
    add_alert_ok("the sample's texture can't be decoded", "PNG error!");
    add_check("no facade open", [] {
        EXPECT_EQ(stg.edit_mode, mode_facade);
        EXPECT_EQ(std::string(stg.facade_file_name), "");
    });
    add_menu_command("save with no path", cmd_save_facade);
    add_typed_name("rescued.fac");
    static std::string saved;
    add_check("saved", [] {
        saved = stg.facade_file_name;
        EXPECT_EQ(fac_is_dirty, 0);
    });
    add_menu_command("quit", cmd_quit);
    run_steps();
    MACIBM_finishup(1);

    const std::string path = saved;
    ASSERT_GE(path.size(), 11u);
    EXPECT_EQ(path.substr(path.size() - 11), "rescued.fac");
    EXPECT_NE(TempDir::read(dir.path() + path).find("FACADE"), std::string::npos) << path;
}

// [SECTION] A quit in every screen

namespace
{

// SIGTERM sent to this process, as a desktop's log-out or `kill` sends it;
// the video layer turns it into its quit event.
void raise_term()
{
    struct sigaction sa;
    sigaction(SIGTERM, nullptr, &sa);
    ASSERT_NE(sa.sa_handler, SIG_DFL) << "SIGTERM would end the test program";
    raise(SIGTERM);
}

// The modal screens a quit can meet, each opened from the main screen with
// the sample facade changed: the open panel, the save panel, the
// save-changes question, and a warning over the save panel.
enum modal_state { open_panel, save_panel, question, alert_over_panel };
const char* const modal_names[] = {"open panel", "save panel", "save-changes question",
                                   "alert over the save panel"};

// Steps opening the state's screen; ready() of the step after them waits
// for it.
void add_open(modal_state s)
{
    switch (s) {
    case open_panel:
        add_menu_command("Open Forest...", cmd_open_forest);
        steps.push_back({"open panel up", [] { return on(screen_open_panel); }, [] {}});
        break;
    case save_panel:
        add_menu_command("New Forest", cmd_new_forest);
        steps.push_back({"save panel up", [] { return on(screen_save_panel); }, [] {}});
        break;
    case question:
        add_menu_command("Open Facade...", cmd_open_facade);
        steps.push_back({"question up", [] { return on(screen_save_question); }, [] {}});
        break;
    case alert_over_panel:
        add_menu_command("New Forest", cmd_new_forest);
        add_typed_name("abcdefghijklmnopqrstuvwxyzabcde"); // one more than a name may hold
        steps.push_back({"alert up", [] { return on(screen_alert); }, [] {}});
        break;
    }
}

// The facade tab with the sample open, then a change that is not saved.
void add_changed_sample()
{
    add_facade_tab();
    add_check("sample changed", [] {
        ASSERT_EQ(facade.lods.size(), 2u);
        fac_is_dirty = 1;
    });
}

} // namespace

// The close button on a modal screen closes it as cancelled, then quits as
// from the main screen: the changed facade still gets its question, whose
// Cancel keeps the program running on the main screen and whose Don't Save
// ends it, the file on disk as it was.
TEST(EditorSession, TheCloseButtonLeavesEachModalScreenThenAsks)
{
    DemoProgram program;
    const std::string before = TempDir::read(program.dir.path() + sample);
    ASSERT_TRUE(start_session(program));
    add_changed_sample();
    for (modal_state s : {open_panel, save_panel, question, alert_over_panel}) {
        add_open(s);
        steps.push_back({modal_names[s], [] { return true; }, [] { TEST_push_quit(false); }});
        add_answer(modal_names[s], 3);
        add_check(modal_names[s], [] {
            EXPECT_EQ(app_done, 0);
            EXPECT_EQ(app_quit_asked, 0);
            EXPECT_EQ(fac_is_dirty, 1);
            EXPECT_EQ(std::string(stg.facade_file_name), sample);
            EXPECT_EQ(std::string(stg.forest_file_name), "");
        });
    }
    add_open(open_panel);
    steps.push_back({"close once more", [] { return true; }, [] { TEST_push_quit(false); }});
    add_answer("don't save", 2);
    run_steps();
    EXPECT_EQ(app_done, 1);
    MACIBM_finishup(1);
    EXPECT_EQ(TempDir::read(program.dir.path() + sample), before);
}

// SIGTERM ends the program in every modal screen without a question: one
// frame of each screen open, then the rest of the main frame that opened
// them; nothing is written but the settings, the facade on disk as it was.
TEST(EditorSession, SigtermEndsTheProgramInEveryModalScreen)
{
    for (modal_state s : {open_panel, save_panel, question, alert_over_panel}) {
        SCOPED_TRACE(modal_names[s]);
        DemoProgram program;
        const std::string before = TempDir::read(program.dir.path() + sample);
        ASSERT_TRUE(start_session(program));
        add_changed_sample();
        add_open(s);
        static int sent_at;
        sent_at = 0;
        steps.push_back({"SIGTERM", [] { return true; },
                         [] {
                             raise_term();
                             sent_at = frames;
                         }});
        run_steps();
        EXPECT_EQ(app_done, 1);
        EXPECT_GT(sent_at, 0);
        EXPECT_LE(frames - sent_at, s == alert_over_panel ? 3 : 2) << "frames after SIGTERM";
        EXPECT_EQ(app_quit_asked, 0);
        MACIBM_finishup(1);
        EXPECT_EQ(TempDir::read(program.dir.path() + sample), before);
        EXPECT_NE(TempDir::read(program.dir.path() + "Resources/preferences/Set Veldmark.prf")
                      .find("\n_facade_file_name " + sample + "\n"),
                  std::string::npos);
    }
}
