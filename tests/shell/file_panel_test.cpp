#include "ui/file_panel.h"

#include "foundation/file_list.h"
#include "foundation/globals.h"
#include "shell/frame_loop.h"
#include "shell/keys.h"
#include "shell/menus.h"
#include "ui/screens.h"
#include "test_support.h"
#include "ui/interface_space.h"
#include "ui/layout_log.h"
#include "ui/text.h"
#include "layout_check.h"
#include "widget_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// The panel driven frame by frame: each frame of the program between two
// passes runs the next step of a script, which sets the mouse, the typing
// buffer and Return as the events of that frame would.
class FilePanel : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        for (const char* f :
             {"Custom Scenery/Pack/objects/house.obj", "Custom Scenery/Pack/objects/tree.obj",
              "Custom Scenery/Pack/readme.txt", "Custom Scenery/my-pack/x.obj",
              "Output/logbooks/old.txt"})
            dir.write(f, "");
        install = std::make_unique<ScopedInstallFolder>(dir.path());
        MACIBM_clear_menus(1);
        mnw.x_res = 1024;
        mnw.y_res = 768;
        mnw.ui_scale = 1;
        mnw.scr_id = 0;
        // The 2-D view of the window, which every screen switch sets.
        OGL_pix_specs(0);
        kept_.save(stls[607]);
        stls[607] = "Cancel";
        kept_.save(wrk_path);
        wrk_path.clear();
        BTN_opensave_frame = next_frame;
        running = this;
    }
    void TearDown() override
    {
        BTN_opensave_frame = MACIBM_event_proc;
        running = nullptr;
        kept_.restore();
        active_popup_code = select_popup_code = popup_menu_select = 0;
        menu.clear();
        install.reset();
        WidgetTest::TearDown();
    }

    int run(int open_save, int file_path, int type, std::string* path)
    {
        frames = 0;
        return BTN_opensave(open_save, file_path, type, path);
    }

    static void next_frame()
    {
        FilePanel* t = running;
        mnw.click = 0;
        return_hit = 0;
        if (t->frames < (int)t->script.size()) {
            t->script[t->frames++]();
        } else {
            ADD_FAILURE() << "the panel is still open after " << t->frames << " frames";
            MACIBM_startwind(0);
        }
    }

    // A click at panel coordinates in this frame's events.
    static void click(float x, float y) { frame(x, y, 1); }
    // The y of the list row `below` rows under the middle row.
    static float row(int below) { return 180 - 10 * (float)below; }
    static void cancel() { click(42, 28); }
    // A press on the file button of a path field at (100, 100), and the
    // panel's clicks from "Custom Scenery" down to house.obj.
    void pick_house()
    {
        frames = 0;
        frame(100 - 17, 103, 1);
        script = {
            [] { click(100, row(-1)); }, // "Pack"
            [] { click(100, row(0)); },  // "objects"
            [] { click(100, row(0)); },  // "house.obj"
        };
    }

    TempDir dir;
    std::unique_ptr<ScopedInstallFolder> install;
    std::vector<std::function<void()>> script;
    int frames = 0;
    state_guard kept_;
    static FilePanel* running;
};

FilePanel* FilePanel::running = nullptr;

TEST_F(FilePanel, OpenPanelEntersFoldersByClickAndHandsBackTheRelativePath)
{
    // The scenery scan leaves the working folder at a scenery folder; a bare
    // name starts there.
    wrk_path = "Custom Scenery:";
    std::string path = "house.obj";
    script = {
        [] {
            EXPECT_EQ(mnw.scr_id, screen_open_panel);
            EXPECT_EQ(wrk_path, "Custom Scenery/");
            click(100, row(-1)); // "Pack", one row above "my-pack"
        },
        [] {
            EXPECT_EQ(wrk_path, "Custom Scenery/Pack/") << "readme.txt is filtered out";
            click(100, row(0)); // "objects"
        },
        [] {
            EXPECT_EQ(wrk_path, "Custom Scenery/Pack/objects/");
            click(100, row(1)); // "tree.obj"
        },
    };
    EXPECT_EQ(run(screen_open_panel, 1, 7, &path), 1);
    EXPECT_EQ(path, "Custom Scenery/Pack/objects/tree.obj");
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(mnw.scr_id, 0) << "back on the screen it was opened from";
    EXPECT_EQ(wrk_path, "Custom Scenery/Pack/objects/") << "kept for the next panel";
}

TEST_F(FilePanel, ReturnEntersTheHighlightedFolderOrOpensTheFile)
{
    std::string path = "Custom Scenery:Pack:x.obj";
    script = {
        [] { return_hit = 1; }, // "objects", the only entry
        [] {
            EXPECT_EQ(wrk_path, "Custom Scenery/Pack/objects/");
            return_hit = 1; // the middle entry of two: "tree.obj"
        },
    };
    EXPECT_EQ(run(screen_open_panel, 0, 7, &path), 1);
    EXPECT_EQ(path, "tree.obj");
}

TEST_F(FilePanel, FolderPopUpGoesBackUp)
{
    std::string path = "Custom Scenery:my-pack:x.obj";
    script = {
        [] {
            EXPECT_EQ(wrk_path, "Custom Scenery/my-pack/");
            click(170.5f, 440);
        },
        [] {
            const menu_struct& pop = menu[menu_popup];
            ASSERT_EQ(mnw.menu_open, menu_popup);
            ASSERT_EQ(pop.items.size(), 3u);
            EXPECT_EQ(pop.items[0].text, "Q System folder");
            EXPECT_EQ(pop.items[1].text, "Custom Scenery");
            EXPECT_EQ(pop.items[2].text, "my pack");
            // The folder shown would sit on the field (438), but the pop-up
            // would then reach 472, into the title bar (from 460): it stands
            // 12 units lower.
            EXPECT_EQ(pop.items[2].rect.y1, 438 - 12) << "the folder shown sits by the field";
            EXPECT_EQ(pop.rect.y2, 484 - 24);
            // The menu code takes the pick in the event phase.
            click(pop.items[0].rect.x1 + 5, pop.items[0].rect.y1 + 6);
            MACIBM_handleclick(0);
        },
        [] {
            EXPECT_EQ(wrk_path, "") << "the install folder itself";
            cancel();
        },
    };
    EXPECT_EQ(run(screen_open_panel, 1, 0, &path), 0);
    EXPECT_EQ(path, "Custom Scenery:my-pack:x.obj") << "cancel leaves the path";
    EXPECT_EQ(mnw.scr_id, 0);
}

TEST_F(FilePanel, StartingFolderFromThePathOrTheType)
{
    const struct {
        const char* path;
        int type;
        const char* before;
        const char* expected;
    } cases[] = {
        {"Custom Scenery:Pack:objects:house.obj", 7, "", "Custom Scenery/Pack/objects/"},
        {"house.obj", 7, "Custom Scenery:Pack:", "Custom Scenery/Pack/"},
        {"", 0, "Custom Scenery:", "Custom Scenery/"},
        {"Pack:", 0, "Custom Scenery:", ""}, // a separator only at the end
        {"A:B:", 0, "", "A/"},               // missing: listed as empty
        {"objects/trees/", 0, "", "objects/"},
        {"Custom Scenery:Pack:", 11, "", "Output/logbooks/"}, // a type with its own folder
    };
    for (const auto& c : cases) {
        wrk_path = c.before;
        std::string path = c.path, seen;
        script = {[&] {
            seen = wrk_path;
            cancel();
        }};
        EXPECT_EQ(run(screen_open_panel, 1, c.type, &path), 0);
        EXPECT_EQ(seen, c.expected) << c.path;
        EXPECT_EQ(path, c.path);
    }
}

TEST_F(FilePanel, SavePanelStartsInTheNearestFolderThatIsThere)
{
    // After a save failed in a folder that is gone, the panel asked again
    // must not open inside it, where every name would fail again.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Custom Scenery:Pack:nosuch:x.fac", "Custom Scenery/Pack/"},
        {"Custom Scenery:gone:deeper:x.fac", "Custom Scenery/"},
        {"nosuch:x.fac", ""},
        {"Custom Scenery:Pack:objects:x.obj", "Custom Scenery/Pack/objects/"},
    };
    for (const auto& c : cases) {
        std::string path = c.path, seen;
        script = {[&] {
            seen = wrk_path;
            cancel();
        }};
        EXPECT_EQ(run(screen_save_panel, 1, 0, &path), 0);
        EXPECT_EQ(seen, c.expected) << c.path;
    }
}

TEST_F(FilePanel, SavePanelNamesGetTheTypesExtension)
{
    const struct {
        const char* start;
        int type, file_path;
        std::string typed;
        const char* expected;
    } cases[] = {
        {"", 11, 1, "notes.txt", "Output/logbooks/notes.TXT"},
        {"", 11, 1, "notes", "Output/logbooks/notes.TXT"},
        {"", 11, 0, "a.b", "a.b.TXT"},
        {"Custom Scenery:Pack:objects:any", 7, 1, "house.fac",
         "Custom Scenery/Pack/objects/house.OBJ"},
        {"Custom Scenery:", 0, 0, "house.fac", "house.fac"},
        {"Custom Scenery:x", 8, 1, "info", "Custom Scenery/info"},
        {"Custom Scenery:", 0, 0, std::string(30, 'n'), "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        // 30 characters of 31 bytes: the limit counts letters.
        {"Custom Scenery:", 0, 0, std::string(29, 'n') + "\xC3\xA9",
         "nnnnnnnnnnnnnnnnnnnnnnnnnnnnn\xC3\xA9"},
    };
    for (const auto& c : cases) {
        std::string path = c.start;
        script = {[&] {
            stl_input = c.typed;
            return_hit = 1;
        }};
        EXPECT_EQ(run(screen_save_panel, c.file_path, c.type, &path), 1) << c.typed;
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(stl_input, "") << "the screen switch empties the typing buffer";
    }
}

// A name longer than the panel takes is never cut short to another name:
// Return and Save refuse it with a warning and the panel stays open.
TEST_F(FilePanel, SavePanelRefusesANameTooLong)
{
    std::string path = "Custom Scenery:Pack:barn";
    const std::string long_name = "new_facade_with_a_rather_long_name.fac";
    script = {
        [&] {
            stl_input = long_name;
            return_hit = 1;
        },
        [&] {
            EXPECT_EQ(mnw.scr_id, screen_save_panel);
            stl_input = std::string(31, 'n');
            click(282, 28);
        },
        [&] {
            EXPECT_EQ(mnw.scr_id, screen_save_panel);
            stl_input = "barn.fac";
            return_hit = 1;
        },
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(screen_save_panel, 1, 0, &path), 1);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(path, "Custom Scenery/Pack/barn.fac");
    EXPECT_EQ(frames, 3);
    EXPECT_NE(shown.find("Warning: the file name is too long: " + long_name), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(std::string(31, 'n')), std::string::npos) << shown;
}

// A typed name is the name of a file in the folder shown: one holding a
// separator, or that is "." or "..", would write into another folder (even
// outside the install folder), so Return refuses it with a warning naming it
// and saying why, and the panel stays open. Dots elsewhere are a name's own.
TEST_F(FilePanel, SavePanelTakesOnlyAFileNameOfTheFolderShown)
{
    const char* separator = "A file name may not hold a separator (/, : or \\).";
    const char* dots = "A file name may not be . or ..";
    const struct {
        const char* typed;
        const char* why; // null: saved
    } cases[] = {
        {"x", nullptr},      {".x", nullptr},     {"..x", nullptr},   {"x.", nullptr},
        {".", dots},         {"..", dots},        {"a/b", separator}, {"a:b", separator},
        {"../x", separator}, {"a\\b", separator}, {"/x", separator},  {":x", separator},
        {"\\x", separator},  {"/..", separator},  {"x/", separator},  {"x:", separator},
        {"x\\", separator},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string path = "Custom Scenery:Pack:barn";
        script = {[&] {
                      stl_input = c.typed;
                      return_hit = 1;
                  },
                  [&] {
                      EXPECT_EQ(mnw.scr_id, screen_save_panel);
                      cancel();
                  }};
        testing::internal::CaptureStderr();
        const int saved = run(screen_save_panel, 1, 0, &path);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved, c.why ? 0 : 1);
        EXPECT_EQ(path, c.why ? std::string("Custom Scenery:Pack:barn")
                              : std::string("Custom Scenery/Pack/") + c.typed);
        EXPECT_EQ(frames, c.why ? 2 : 1);
        EXPECT_EQ(shown.find(std::string("Warning: this file name can't be used: ") + c.typed +
                             "\n\n" + (c.why ? c.why : "")) != std::string::npos,
                  c.why != nullptr)
            << shown;
    }
}

// Folder names come from the disk as UTF-8 and are listed with their bytes:
// entered, the working folder holds them. The list and the name bar show
// each letter with its cell, and one the font has none for
// (the L with a stroke, the z with an acute) with the stand-in '?'.
TEST_F(FilePanel, Utf8FolderNamesAreListedAndShown)
{
    const std::string cafe = "Caf\xC3\xA9", lodz = "\xC5\x81\xC3\xB3"
                                                   "d\xC5\xBA";
    dir.write("Resources/" + cafe + "/in/x.obj", "");
    dir.write("Resources/" + lodz + "/x.obj", "");
    std::string path = "Resources:x";
    static std::vector<std::string> listed, entered;
    script = {
        [] {
            const int n = opensave_getitems(0);
            listed.assign(g_file, g_file + n);
            click(100, row(0)); // the second of two: Łódź, sorted after Café
        },
        [] {
            entered.push_back(wrk_path);
            MACIBM_startwind(0);
        },
    };
    std::vector<std::string> shown;
    for (const drawn_text& t : texts([&] { run(screen_open_panel, 1, 0, &path); }))
        shown.push_back(t.text);
    EXPECT_EQ(listed, (std::vector<std::string>{cafe, lodz}));
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], "Resources/" + lodz + "/");
    // The lines drawn (one a baseline, the two passes' texts run together).
    auto lines_with = [&](const std::string& s) {
        return std::count_if(shown.begin(), shown.end(),
                             [&](const std::string& t) { return t.find(s) != std::string::npos; });
    };
    EXPECT_EQ(lines_with("Caf\xE9"), 1) << "the list";
    EXPECT_EQ(lines_with("?\xF3"
                         "d?"),
              2)
        << "the list and the name bar";
}

// The name typed in the save panel stays inside the name bar (20 to 300,
// 39 to 65 up): the widest name that fits shows whole, one character more
// and a name of 252 show their end after "...", the caret 5 units short of
// the bar's right edge at most.
TEST_F(FilePanel, SavePanelShowsTheEndOfALongNameInsideItsBar)
{
    std::string fits = "n";
    while (OGL_strwidth(fits + "n") <= 300 - 5 - 26)
        fits += "n";
    std::string typed252;
    for (int i = 0; i < 252; ++i)
        typed252 += (char)('a' + i % 26);
    const struct {
        std::string typed;
        bool whole;
    } cases[] = {{fits, true}, {fits + "e", false}, {typed252, false}};
    const float ox = std::round((1024 - 341) / 2.0f), oy = std::round((768 - 484) / 2.0f);
    static std::string typing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.size());
        typing = c.typed;
        std::string path = "Custom Scenery:Pack:barn";
        auto two_passes = [&] {
            script = {[] { stl_input = typing; }, [] { MACIBM_startwind(0); }};
            EXPECT_EQ(run(screen_save_panel, 1, 0, &path), 0);
        };
        // The caret: the one line drawn in the bar's band (feedback units
        // are the window's less the fixture's shift).
        int carets = 0;
        const float fx = ox - kOff, fy = oy - kOff;
        for (const fb_prim& p : capture(two_passes)) {
            if (p.kind != fb_prim::line || p.v[0].y < fy + 39 || p.v[0].y > fy + 65) continue;
            ++carets;
            EXPECT_GE(p.v[0].x, fx + 20);
            EXPECT_LE(p.v[0].x, fx + 300 - 5 + 0.5f);
        }
        EXPECT_EQ(carets, 2) << "one a pass";
        // The name as drawn in the second pass, from the bar's left.
        std::vector<BTN_layout_box> log;
        BTN_layout_start(&log);
        two_passes();
        BTN_layout_stop();
        EXPECT_EQ(listed(layout_faults(log, 0, 0, 1024, 768)), "");
        std::string shown;
        for (const BTN_layout_box& b : log)
            if (b.kind == BTN_layout_box::text && std::fabs(b.x0 - (ox + 25)) < 1 &&
                b.y0 > oy + 39 && b.y1 < oy + 65) {
                shown = b.what;
                EXPECT_LE(b.x1, ox + 300 - 5) << describe(b);
            }
        if (c.whole) {
            EXPECT_EQ(shown, c.typed);
        } else {
            ASSERT_GT(shown.size(), 3u);
            EXPECT_EQ(shown.substr(0, 3), "...");
            EXPECT_EQ(c.typed.substr(c.typed.size() - (shown.size() - 3)), shown.substr(3));
            EXPECT_LE(OGL_strwidth(shown), 300 - 5 - 26);
        }
    }
}

TEST_F(FilePanel, SaveAndReturnWaitForAName)
{
    std::string path = "Custom Scenery:Pack:barn";
    script = {
        [] { return_hit = 1; }, // Return, no name
        [] {
            EXPECT_EQ(mnw.scr_id, screen_save_panel);
            EXPECT_EQ(wrk_path, "Custom Scenery/Pack/") << "Return doesn't enter a folder either";
            click(282, 28); // Save, no name
        },
        [] {
            EXPECT_EQ(mnw.scr_id, screen_save_panel);
            click(100, row(0)); // a click on a folder enters it on the save panel too
        },
        [] {
            EXPECT_EQ(wrk_path, "Custom Scenery/Pack/objects/");
            click(100, row(1)); // a click on a file only highlights it
        },
        [] {
            EXPECT_EQ(mnw.scr_id, screen_save_panel);
            stl_input = "barn";
            click(282, 28);
        },
    };
    EXPECT_EQ(run(screen_save_panel, 1, 7, &path), 1);
    EXPECT_EQ(path, "Custom Scenery/Pack/objects/barn.OBJ");
    EXPECT_EQ(frames, 5);
}

TEST_F(FilePanel, ScreenClosedFromElsewhereReturnsNothing)
{
    std::string path = "Custom Scenery:";
    script = {[] {
        stl_input = "name";
        MACIBM_startwind(0);
    }};
    EXPECT_EQ(run(screen_save_panel, 1, 0, &path), 0);
    EXPECT_EQ(path, "Custom Scenery:");
}

TEST_F(FilePanel, StaircaseNameBarAndFolderComment)
{
    dir.write("Custom Scenery/my-pack/info.fdr",
              "A\n1 folder description\nNAME,Pack\nCOMM, Houses and trees\n");
    std::string path = "Custom Scenery:my-pack:x.obj";
    script = {[] { MACIBM_startwind(0); }}; // one pass drawn
    std::vector<std::string> shown;
    for (const drawn_text& t : texts([&] { run(screen_open_panel, 1, 7, &path); }))
        shown.push_back(t.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Custom Scenery"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "my pack"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "x.obj"), shown.end())
        << "the highlighted entry";

    path = "Custom Scenery:my-pack:x.obj";
    shown.clear();
    for (const drawn_text& t : texts([&] { run(screen_open_panel, 1, 8, &path); }))
        shown.push_back(t.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Houses and trees"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Custom Scenery"), shown.end())
        << "no folder names for folder descriptions";
}

TEST_F(FilePanel, BadArgumentsAreFatal)
{
    std::string path;
    EXPECT_EXIT(BTN_opensave(997, 1, 0, &path), testing::ExitedWithCode(1),
                "Bad open_save arg to BTN_opensave!");
    EXPECT_EXIT(BTN_opensave(998, 2, 0, &path), testing::ExitedWithCode(1),
                "Bad file_path arg to BTN_opensave!");
    EXPECT_EXIT(BTN_opensave(998, 1, 18, &path), testing::ExitedWithCode(1),
                "Bad file_type arg to BTN_opensave!");
    char buffer[8] = "";
    EXPECT_EXIT(BTN_select_file_chr(100, 100, 998, 1, -1, buffer, 8, ""),
                testing::ExitedWithCode(1), "Bad file_type arg to BTN_select_file_chr!");
}

TEST_F(FilePanel, PathFieldShowsTheLastNameAndOpensThePanel)
{
    EXPECT_EQ(BTN_path_shown("objects/trees/pine.obj"), "pine.obj");
    EXPECT_EQ(BTN_path_shown("objects/trees/"), "trees/");
    EXPECT_EQ(BTN_path_shown("pine.obj"), "pine.obj");
    EXPECT_EQ(BTN_path_shown("a"), "");

    char buffer[64] = "Custom Scenery:x";
    pick_house();
    auto drawn = texts(
        [&] { EXPECT_EQ(BTN_select_file_chr(100, 100, 998, 1, 7, buffer, sizeof buffer, ""), 1); });
    EXPECT_STREQ(buffer, "Custom Scenery/Pack/objects/house.obj");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().text, "house.obj") << "the new choice shows in the same frame";
}

// A path that doesn't fit the field would name another place cut short: it
// is refused with a warning and the field keeps its value.
TEST_F(FilePanel, PathFieldRefusesAPathThatDoesNotFit)
{
    char buffer[20] = "Custom Scenery:x";
    pick_house();
    testing::internal::CaptureStderr();
    texts(
        [&] { EXPECT_EQ(BTN_select_file_chr(100, 100, 998, 1, 7, buffer, sizeof buffer, ""), 0); });
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(buffer, "Custom Scenery:x");
    EXPECT_NE(shown.find("Warning: the chosen path is too long for this field:"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Custom Scenery/Pack/objects/house.obj"), std::string::npos) << shown;
}

// At the field's size: the path and its terminating zero fit exactly, or the
// path is refused; nothing is written past the field.
TEST_F(FilePanel, PathFieldTakesAPathThatFitsWithItsZero)
{
    const std::string chosen = "Custom Scenery/Pack/objects/house.obj";
    const struct {
        int size;
        int taken;
    } cases[] = {
        {(int)chosen.size() + 1, 1},
        {(int)chosen.size(), 0},
        {(int)chosen.size() - 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The field, then a guard byte just past it.
        std::vector<char> field((size_t)c.size + 1, '#');
        std::snprintf(field.data(), (size_t)c.size, "Custom Scenery:x");
        wrk_path.clear();
        pick_house();
        testing::internal::CaptureStderr();
        int result = -1;
        texts([&] { result = BTN_select_file_chr(100, 100, 998, 1, 7, field.data(), c.size, ""); });
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.taken);
        EXPECT_STREQ(field.data(), c.taken ? chosen.c_str() : "Custom Scenery:x");
        EXPECT_EQ(field[(size_t)c.size], '#');
    }
}

// A folder name too wide for the panel is cut with "..." where the panel
// shows it: in the folder pop-up and its field to 200 units, on the
// staircase to the folder frame's right edge less its margin (240 units for
// the third name, at x 50), in the name bar to 5 units short of its right
// edge (270 units from x 25). The panel's texts and controls stay inside the
// window, and the pop-up inside the panel, each item showing its start.
TEST_F(FilePanel, LongFolderNamesAreCutInsideThePanel)
{
    // "Long " and x's: the widest such name within width, or one x more.
    auto long_name = [](float width, int more) {
        std::string s = "Long ";
        while (OGL_strwidth(s + "x") <= width)
            s += "x";
        return s + std::string((size_t)more, 'x');
    };
    // The name as shown: whole, or "..." after its start within width.
    auto expect_shown = [](const std::string& shown, const std::string& name, bool whole,
                           float width) {
        if (whole) {
            EXPECT_EQ(shown, name);
            return;
        }
        ASSERT_GT(shown.size(), 7u) << shown;
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_EQ(name.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
        EXPECT_LE(OGL_strwidth(shown), width) << shown;
    };
    // The one text of a log that starts at x (panel units).
    const float ox = std::round((1024 - 341) / 2.0f), oy = std::round((768 - 484) / 2.0f);
    auto text_at = [ox](const std::vector<BTN_layout_box>& log, float x) {
        std::vector<std::string> found;
        for (const BTN_layout_box& b : log)
            if (b.kind == BTN_layout_box::text && std::fabs(b.x0 - (ox + x)) < 1)
                found.push_back(b.what);
        EXPECT_EQ(found.size(), 1u) << "texts at " << x;
        return found.empty() ? std::string() : found[0];
    };
    const struct {
        std::string name;
        bool whole_in_popup, whole_on_staircase, whole_in_name_bar;
    } cases[] = {
        {long_name(200, 0), true, true, true},
        {long_name(200, 1), false, true, true},
        {long_name(240, 0), false, true, true},
        {long_name(240, 1), false, false, true},
        {long_name(270, 0), false, false, true},
        {long_name(270, 1), false, false, false},
        {"Long " + std::string(196, 'x'), false, false, false}, // 201 characters
    };
    static std::vector<BTN_layout_box> panel, popup;
    static menu_struct pop; // as the pop-up opened, before the panel closes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        std::filesystem::remove_all(dir.path() + "Resources");
        dir.write("Resources/default scenery/" + c.name + "/forest.for", "");

        // In "default scenery" the folder is the one entry, highlighted.
        std::string path = "Resources:default scenery:x";
        script = {[] {
            BTN_layout_stop();
            MACIBM_startwind(0);
        }};
        BTN_layout_start(&panel);
        EXPECT_EQ(run(screen_open_panel, 1, 0, &path), 0);
        EXPECT_EQ(listed(layout_faults(panel, 0, 0, 1024, 768)), "");
        expect_shown(text_at(panel, 25), c.name, c.whole_in_name_bar, 270);

        // In the folder: the staircase's third name, the pop-up.
        path = "Resources:default scenery:" + c.name + ":forest.for";
        pop = menu_struct();
        script = {
            [] {
                BTN_layout_stop();
                click(170.5f, 440);
            },
            [] {
                EXPECT_EQ(mnw.menu_open, menu_popup);
                pop = menu[menu_popup];
                BTN_layout_start(&popup);
                MACIBM_draw_menus();
                BTN_layout_stop();
                MACIBM_startwind(0);
            },
        };
        BTN_layout_start(&panel);
        EXPECT_EQ(run(screen_open_panel, 1, 0, &path), 0);
        BTN_layout_stop();
        active_popup_code = 0;

        EXPECT_EQ(listed(layout_faults(panel, 0, 0, 1024, 768)), "");
        EXPECT_EQ(listed(layout_faults(popup, ox, oy, ox + 341, oy + 484)), "");
        expect_shown(text_at(panel, 50), c.name, c.whole_on_staircase, 240);
        ASSERT_EQ(pop.items.size(), 4u);
        EXPECT_EQ(pop.items[1].text, "Resources");
        EXPECT_EQ(pop.items[2].text, "default scenery");
        expect_shown(pop.items[3].text, c.name, c.whole_in_popup, 200);
        EXPECT_GE(pop.rect.x1, 0);
        EXPECT_LE(pop.rect.x2, 341);
    }
}

// A file name of 490 characters shows its end inside the field's bar (300
// units from x - 8), clear of the unit after it.
TEST_F(FilePanel, ALongPathStaysInsideItsField)
{
    std::string path = "objects/" + std::string(480, 'x') + "house.obj";
    std::vector<BTN_layout_box> log;
    BTN_layout_start(&log);
    BTN_select_file_stl(100, 100, 998, 1, 7, &path, "object|name");
    BTN_layout_stop();
    EXPECT_TRUE(layout_faults(log, 0, 0, 1024, 768).empty());
    ASSERT_EQ(log.size(), 4u); // the field, its label, the path, the unit
    const BTN_layout_box& shown = log[2];
    EXPECT_EQ(shown.what.substr(0, 3), "...");
    EXPECT_EQ(shown.what.substr(shown.what.size() - 9), "house.obj");
    EXPECT_LE(shown.x1, 100 + 288);
}

} // namespace

// Folder names hold any character the file system allows: a bar, which the
// choice field takes for the end of its list, and a dash, its separator,
// show as blanks in the folder pop-up, one item a folder, and the chosen
// level is the folder's.
TEST_F(FilePanel, FolderNamesWithBarsAndDashesShowInThePopUp)
{
    dir.write("Resources/default scenery/a|b-c/forest.for", "");
    std::string path = "Resources:default scenery:a|b-c:forest.for";
    static menu_struct pop;
    pop = menu_struct();
    script = {
        [] { click(170.5f, 440); },
        [] {
            EXPECT_EQ(mnw.menu_open, menu_popup);
            pop = menu[menu_popup];
            MACIBM_startwind(0);
        },
    };
    EXPECT_EQ(run(screen_open_panel, 1, 0, &path), 0);
    active_popup_code = 0;
    ASSERT_EQ(pop.items.size(), 4u);
    EXPECT_EQ(pop.items[3].text, "a b c");
}

// A folder named with separators alone is entered as its parent again (the
// listing takes ':' and '\' for '/'), and a run of separators closes one
// name. Entering such folders twice still shows the folder listed, FZ, as
// the last name of the pop-up, chosen, its field showing it.
TEST_F(FilePanel, FoldersNamedWithSeparatorsKeepThePopUpWithinItsLimit)
{
    const std::string colons(150, ':'), backslashes(150, '\\');
    const struct {
        std::vector<std::string> folders;
        float first, second; // the rows entered, from the middle row
    } cases[] = {
        {{colons}, row(-1), row(-1)},             // the same folder twice
        {{colons, backslashes}, row(-1), row(0)}, // one, then the other
    };
    for (const auto& c : cases) {
        dir.write("Resources/default scenery/FZ/a.txt", "");
        for (const std::string& f : c.folders)
            dir.write("Resources/default scenery/FZ/" + f + "/x.obj", "");
        std::string path = "Resources:default scenery:FZ:x.obj";
        static menu_struct pop;
        static bool listed;
        pop = menu_struct();
        static float first, second;
        first = c.first;
        second = c.second;
        script = {
            [] { click(100, first); },
            [] { click(100, second); },
            [] { click(170.5f, 440); },
            [] {
                EXPECT_EQ(mnw.menu_open, menu_popup);
                pop = menu[menu_popup];
                const int n = opensave_getitems(0);
                listed = std::find(g_file, g_file + n, "a.txt") != g_file + n;
                MACIBM_startwind(0);
            },
        };
        EXPECT_EQ(run(screen_open_panel, 1, 0, &path), 0);
        active_popup_code = 0;
        EXPECT_EQ(wrk_path, "Resources/default scenery/FZ" + std::string(303, '/'));
        EXPECT_TRUE(listed) << "the folder listed is FZ";
        ASSERT_EQ(pop.items.size(), 4u);
        EXPECT_EQ(pop.items[0].text, "Q System folder");
        EXPECT_EQ(pop.items[3].text, "FZ");
        std::filesystem::remove_all(dir.path() + "Resources/default scenery/FZ");
    }
}

// The folder "FZ/" + 150 ':' entered twice, and folders just within and
// just past the staircase's 10 rows and the pop-up's items: every text stays
// in its box, the staircase in the folder frame (20, 300) to (300, 420), the
// pop-up in the panel with no empty item, and a folder too deep shows "..."
// first, then its innermost names, the field showing the folder itself.
TEST_F(FilePanel, AVeryDeepFolderStaysInsideThePanel)
{
    // FZ and names n2, n3, ... to `names` names under "Resources".
    auto deep = [](int names, char sep) {
        std::string p = "Resources" + std::string(1, sep) + "FZ" + std::string(1, sep);
        for (int i = 2; i <= names - 1; ++i)
            p += "n" + std::to_string(i) + std::string(1, sep);
        return p;
    };
    const int popup = BTN_folder_popup_max; // items, "Q System folder" among them
    const struct {
        std::string folder; // to make, from the install folder
        int names;          // shown, the install folder left out
        bool entered_twice; // the folder of 150 ':' in it, entered twice
    } cases[] = {
        {"Resources/default scenery/FZ/", 3, true},
        {deep(10, '/'), 10, false},               // the staircase's rows, all shown
        {deep(11, '/'), 11, false},               // "..." and the innermost nine
        {deep(popup - 1, '/'), popup - 1, false}, // the pop-up full
        {deep(popup, '/'), popup, false},         // "..." and the innermost 36
    };
    const float ox = std::round((1024 - 341) / 2.0f), oy = std::round((768 - 484) / 2.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        std::filesystem::remove_all(dir.path() + "Resources");
        dir.write(c.folder + std::string(150, ':') + "/x.obj", "");
        static std::vector<BTN_layout_box> panel, shown;
        static menu_struct pop;
        pop = menu_struct();
        std::string path = c.folder + "x.obj";
        script.clear();
        if (c.entered_twice) {
            script.push_back([] { click(100, row(0)); });
            script.push_back([] { click(100, row(0)); });
        }
        // The pass logged is the one that opens the pop-up.
        script.push_back([] {
            BTN_layout_start(&panel);
            click(170.5f, 440);
        });
        script.push_back([] {
            BTN_layout_stop();
            EXPECT_EQ(mnw.menu_open, menu_popup);
            pop = menu[menu_popup];
            BTN_layout_start(&shown);
            MACIBM_draw_menus();
            BTN_layout_stop();
            MACIBM_startwind(0);
        });
        EXPECT_EQ(run(screen_open_panel, 1, 0, &path), 0);
        active_popup_code = 0;
        if (c.entered_twice) {
            EXPECT_EQ(wrk_path, "Resources/default scenery/FZ" + std::string(303, '/'));
        }

        EXPECT_EQ(listed(layout_faults(panel, 0, 0, 1024, 768)), "");
        EXPECT_EQ(listed(layout_faults(shown, ox, oy, ox + 341, oy + 484)), "");
        // The staircase: the texts that start in the folder frame.
        std::vector<std::string> stairs;
        for (const BTN_layout_box& b : panel) {
            if (b.kind != BTN_layout_box::text || b.y1 <= oy + 300 || b.x0 < ox + 21) continue;
            if (b.y0 >= oy + 420 || b.x0 >= ox + 300) continue;
            EXPECT_GE(b.y0, oy + 300) << describe(b);
            EXPECT_LE(b.x1, ox + 300) << describe(b);
            stairs.push_back(b.what);
        }
        const bool cut_stairs = c.names > 10;
        ASSERT_EQ(stairs.size(), (size_t)std::min(c.names, 10));
        EXPECT_EQ(stairs[0], cut_stairs ? "..." : "Resources");
        EXPECT_EQ(stairs.back(), c.names == 3 ? "FZ" : "n" + std::to_string(c.names - 1));
        if (cut_stairs) {
            EXPECT_EQ(stairs[1], "n" + std::to_string(c.names - 9));
        }

        const bool cut_popup = c.names + 1 > popup;
        ASSERT_EQ(pop.items.size(), (size_t)std::min(c.names + 1, popup));
        for (const item_struct& it : pop.items)
            EXPECT_FALSE(it.text.empty());
        EXPECT_EQ(pop.items[1].text, cut_popup ? "..." : "Resources");
        EXPECT_EQ(pop.items.back().text, stairs.back());
        EXPECT_GE(pop.rect.y1, 0);
        EXPECT_LE(pop.rect.y2, 484 - 24);
    }
}

// The pop-up's "..." goes back to the deepest folder it stands for, where
// the pop-up shows more of the outer names; the last item is the folder.
TEST_F(FilePanel, AFolderDeeperThanThePopUpShowsItsOuterNamesAndItself)
{
    const int popup = BTN_folder_popup_max;
    for (int names : {popup - 1, popup}) {
        SCOPED_TRACE(names);
        // FZ, then n2 .. n<names>.
        std::string folder = "FZ/";
        for (int i = 2; i <= names; ++i)
            folder += "n" + std::to_string(i) + "/";
        std::vector<std::string> prefixes;
        const std::string items = BTN_folder_popup(folder, &prefixes);
        ASSERT_EQ(prefixes.size(), (size_t)std::min(names + 1, popup));
        EXPECT_EQ(prefixes.back(), folder);
        const bool cut = names + 1 > popup;
        const size_t dash = items.find('-');
        EXPECT_EQ(items.substr(dash + 1, items.find('-', dash + 1) - dash - 1), cut ? "..." : "FZ");
        // "..." stands for FZ and n2: it goes back to n2.
        EXPECT_EQ(prefixes[1], cut ? "FZ/n2/" : "FZ/");
        EXPECT_EQ(items.substr(items.rfind('-') + 1), "n" + std::to_string(names));
    }
}
