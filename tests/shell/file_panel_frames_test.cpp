// The file panel inside the program's own frame loop: every frame takes
// scripted platform events (mouse presses, typed keys), so the typing
// buffer, Return, the click flag and the widget pop-up's pick come through
// the keyboard, the in-window menus and the frame loop as they do for a user.
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "shell/frame_loop.h"
#include "shell/keys.h"
#include "shell/menus.h"
#include "ui/screens.h"
#include "scripted_events.h"
#include "test_support.h"
#include "ui/file_panel.h"
#include "ui/interface_space.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace
{

class PanelFrames : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        for (const char* f :
             {"Custom Scenery/Pack/objects/house.obj", "Custom Scenery/Pack/readme.txt"})
            dir.write(f, "");
        install = std::make_unique<ScopedInstallFolder>(dir.path());
        kept_.save(mnw, wrk_path);
        // The screen is the window's size: the panel is drawn whole into it.
        mnw.x_res = gl.width();
        mnw.y_res = gl.height();
        mnw.ui_scale = 1;
        mnw.scr_id = 0;
        mnw.scr_modal = 0;
        mnw.scr_ox = mnw.scr_oy = 0;
        mnw.menu_open = -1;
        mnw.field_active = -1;
        OGL_pix_specs(0);
        MACIBM_clear_menus(1);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        return_hit = 0;
        running = this;
        BTN_opensave_frame = scripted_frame;
    }
    void TearDown() override
    {
        BTN_opensave_frame = MACIBM_event_proc;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        active_popup_code = select_popup_code = popup_menu_select = 0;
        menu.clear();
        stl_input.clear();
        return_hit = 0; // the Return that saved stays set for the rest of its frame
        kept_.restore();
    }

    // The events of the next frame, then the frame itself.
    static void scripted_frame()
    {
        PanelFrames* t = running;
        if (t->step >= (int)t->script.size()) {
            ADD_FAILURE() << "still open after " << t->step << " frames";
            MACIBM_startwind(0);
            return;
        }
        t->script[t->step++]();
        MACIBM_event_proc();
    }

    // A press and release at a point of the panel (interface units of the
    // current screen).
    static void click(float x, float y)
    {
        TEST_push_click((int)(x + mnw.scr_ox), mnw.y_res - (int)(y + mnw.scr_oy));
    }
    static void key(SDL_Scancode sc, const char* text) { TEST_push_key(sc, text); }

    TestGLContext gl{1024, 768};
    TempDir dir;
    std::unique_ptr<ScopedInstallFolder> install;
    state_guard kept_;
    std::vector<std::function<void()>> script;
    int step = 0;
    static PanelFrames* running;
};

PanelFrames* PanelFrames::running = nullptr;

TEST_F(PanelFrames, TypedNameIsSavedOnReturn)
{
    std::string path = "Custom Scenery:Pack:x";
    script = {
        [] { key(SDL_SCANCODE_RETURN, "\r"); }, // no name yet: nothing
        [] {
            const struct {
                SDL_Scancode sc;
                const char* text;
            } typed[] = {{SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_A, "a"},
                         {SDL_SCANCODE_R, "r"}, {SDL_SCANCODE_N, "n"},
                         {SDL_SCANCODE_X, "x"}, {SDL_SCANCODE_BACKSPACE, nullptr}};
            for (const auto& k : typed)
                key(k.sc, k.text);
        },
        [] {
            EXPECT_EQ(stl_input, "barn");
            EXPECT_EQ(mnw.scr_id, 999);
            key(SDL_SCANCODE_RETURN, "\r");
        },
    };
    EXPECT_EQ(BTN_opensave(999, 1, 7, &path), 1);
    EXPECT_EQ(path, "Custom Scenery/Pack/barn.OBJ");
    EXPECT_EQ(mnw.scr_id, 0);
    EXPECT_EQ(stl_input, "");
}

// Letters typed come as the platform's UTF-8 text and go into the name as
// UTF-8, a letter the font has no cell for (an o with a double acute) as
// well; Delete takes a letter whole. The file written under that name
// carries the same bytes on disk.
TEST_F(PanelFrames, TypedLettersAreSavedAsUtf8)
{
    std::string path = "Custom Scenery:Pack:x";
    script = {
        [] {
            const struct {
                SDL_Scancode sc;
                const char* text;
            } typed[] = {
                {SDL_SCANCODE_M, "m"},
                {SDL_SCANCODE_Y, "y"},
                {SDL_SCANCODE_SPACE, " "},
                {SDL_SCANCODE_S, "s"},
                {SDL_SCANCODE_H, "h"},
                {SDL_SCANCODE_E, "e"},
                {SDL_SCANCODE_D, "d"},
                {SDL_SCANCODE_SPACE, " "},
                {SDL_SCANCODE_2, "\xC5\x91"}, // ő, beyond the font's
                {SDL_SCANCODE_BACKSPACE, nullptr},
                {SDL_SCANCODE_3, "\xC3\xA9"}, // é
                {SDL_SCANCODE_PERIOD, "."},
                {SDL_SCANCODE_F, "f"},
                {SDL_SCANCODE_A, "a"},
                {SDL_SCANCODE_C, "c"},
            };
            for (const auto& k : typed)
                key(k.sc, k.text);
        },
        [] {
            EXPECT_EQ(stl_input, "my shed \xC3\xA9.fac");
            key(SDL_SCANCODE_4, "\xC5\x91");
        },
        [] {
            EXPECT_EQ(stl_input, "my shed \xC3\xA9.fac\xC5\x91");
            key(SDL_SCANCODE_BACKSPACE, nullptr);
            key(SDL_SCANCODE_RETURN, "\r");
        },
    };
    EXPECT_EQ(BTN_opensave(999, 1, 0, &path), 1);
    EXPECT_EQ(path, "Custom Scenery/Pack/my shed \xC3\xA9.fac");
    ASSERT_TRUE(ouf_open(path, file_kind_text, 1, "no-copyright-string"));
    ouf.close();
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "Custom Scenery/Pack"))
        names.push_back(e.path().filename().string());
    EXPECT_NE(std::find(names.begin(), names.end(), "my shed \xC3\xA9.fac"), names.end());
}

TEST_F(PanelFrames, ClicksEnterAFolderAndThePopUpGoesBackUp)
{
    std::string path = "Custom Scenery:Pack:x";
    script = {
        [] { click(100, 180); }, // "objects", the only entry
        [] {
            EXPECT_EQ(wrk_path, "Custom Scenery/Pack/objects/");
            click(170, 440); // the folder pop-up
        },
        [] {
            ASSERT_EQ(mnw.menu_open, menu_popup);
            const item_struct& top = menu[menu_popup].items[0];
            EXPECT_EQ(top.text, "Q System folder");
            click(top.rect.x1 + 5, top.rect.y1 + 6);
        },
        [] {
            EXPECT_EQ(wrk_path, "");
            EXPECT_EQ(mnw.menu_open, -1);
            click(42, 28); // Cancel
        },
    };
    EXPECT_EQ(BTN_opensave(998, 1, 7, &path), 0);
    EXPECT_EQ(step, 4);
    EXPECT_EQ(path, "Custom Scenery:Pack:x");
}

// Escape closes the open folder pop-up, no folder picked, and it stays
// closed; with no pop-up open Escape is Cancel, on both panels (the save
// panel with a name typed): the path is untouched.
TEST_F(PanelFrames, EscapeClosesTheFolderPopUpThenThePanel)
{
    for (const int panel : {screen_open_panel, screen_save_panel}) {
        SCOPED_TRACE(panel);
        step = 0;
        std::string path = "Custom Scenery:Pack:x";
        script = {
            [] {
                key(SDL_SCANCODE_B, "b");
                click(170, 440); // the folder pop-up
            },
            [] {
                ASSERT_EQ(mnw.menu_open, menu_popup);
                key(SDL_SCANCODE_ESCAPE, nullptr);
            },
            [panel] {
                EXPECT_EQ(mnw.menu_open, -1);
                EXPECT_EQ(active_popup_code, 0);
                EXPECT_EQ(mnw.scr_id, panel);
                EXPECT_EQ(wrk_path, "Custom Scenery/Pack/");
                key(SDL_SCANCODE_ESCAPE, nullptr);
            },
        };
        EXPECT_EQ(BTN_opensave(panel, 1, 7, &path), 0);
        EXPECT_EQ(step, 3);
        EXPECT_EQ(path, "Custom Scenery:Pack:x");
        EXPECT_EQ(mnw.scr_id, screen_main);
        EXPECT_EQ(escape_hit, 0);
    }
}

} // namespace

// A quit closes the panel, open or save, as Cancel does, the path untouched:
// the close button leaves the quit to the main screen (app_quit_asked), the
// system's request to end (SIGTERM, the platform's quit event) ends the
// program.
TEST_F(PanelFrames, AQuitClosesThePanelAsCancel)
{
    for (const int panel : {998, 999})
        for (const bool term : {true, false}) {
            SCOPED_TRACE(testing::Message() << panel << (term ? " SIGTERM" : " close"));
            step = 0;
            script = {[] { key(SDL_SCANCODE_B, "b"); }, [term] { TEST_push_quit(term); }};
            std::string path = "Custom Scenery:Pack:x";
            EXPECT_EQ(BTN_opensave(panel, 1, 7, &path), 0);
            EXPECT_EQ(step, 2);
            EXPECT_EQ(path, "Custom Scenery:Pack:x");
            EXPECT_EQ(mnw.scr_id, 0);
            EXPECT_EQ(app_done, term ? 1 : 0);
            EXPECT_EQ(app_quit_asked, term ? 0 : 1);
            app_done = app_quit_asked = 0;
            stl_input.clear();
        }
}
