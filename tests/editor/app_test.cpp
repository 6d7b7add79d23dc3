// The editor's spine without a window: the settings record at start-up, the
// engine's upward calls, the map frame rule, menu command numbers and the
// dispatch of keys by mode.
#include "editor/app.h"

#include "aircraft/veh_record.h"
#include "airports/apt_inflate.h"
#include "airports/apt_layout.h"
#include "airports/apt_list.h"
#include "airports/light_library.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"
#include "engine/engine_hooks.h"
#include "foundation/filesys.h"
#include "foundation/paths.h"
#include "scenery/airport_flatten.h"
#include "shell/prefs.h"
#include "editor_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using App = EditorTest;

TEST(MapFrame, FromTheWindowSize)
{
    const struct {
        int w, h;
        float left, bottom, right, top, width, height;
    } cases[] = {
        {1024, 768, 120, 25, 1009, 669, 889, 644},
        {1280, 1024, 120, 25, 1265, 925, 1145, 900},
        {1600, 900, 120, 25, 1585, 801, 1465, 776},
    };
    for (const auto& c : cases) {
        const APP_map_frame_t f = APP_map_frame(c.w, c.h);
        EXPECT_EQ(f.left, c.left) << c.w;
        EXPECT_EQ(f.bottom, c.bottom) << c.w;
        EXPECT_EQ(f.right, c.right) << c.w;
        EXPECT_EQ(f.top, c.top) << c.w;
        EXPECT_EQ(f.width, c.width) << c.w;
        EXPECT_EQ(f.height, c.height) << c.w;
    }
}

// Every entry of the engine's table, each with the call of its layer.
TEST(EngineHooks, TheEditorInstallsTheWholeTable)
{
    const REN_hooks_t saved = REN_hooks;
    REN_hooks = REN_hooks_t();
    APP_install_engine_hooks();
    EXPECT_EQ(REN_hooks.read_planet_nav, &read_planet_nav);
    EXPECT_EQ(REN_hooks.airport_load_lights, &REN_airport_load_lights);
    EXPECT_EQ(REN_hooks.airport_load_curved_defs, &REN_airport_load_curved_defs);
    EXPECT_NE(REN_hooks.load_region, nullptr); // load_region, with the engine's shift kind
    EXPECT_EQ(REN_hooks.handle_airport, &handle_airport);
    EXPECT_EQ(REN_hooks.make_airport_inflatable, &REN_make_airport_inflatable);
    EXPECT_EQ(REN_hooks.region_airports, &APT_region_airports);
    EXPECT_EQ(REN_hooks.airport_code_name, &APT_airport_code_name);
    EXPECT_EQ(REN_hooks.viewer, &VEH_viewer);
    REN_hooks = saved;
}

// A name from the save panel with a document's extension: the road editor
// replaces a typed three-letter extension, the facade editor adds its own
// only to a name without one.
TEST(SavedName, TheOneExtension)
{
    const struct {
        const char* chosen;
        const char* ext;
        bool replace_own;
        const char* saved;
    } cases[] = {
        {"nets/roads.net", ".net", true, "nets/roads.net"},
        {"nets/roads.NET", ".net", true, "nets/roads.net"},
        {"nets/roads.txt", ".net", true, "nets/roads.net"},
        {"nets/x", ".net", true, "nets/x.net"},
        {"a.b/x", ".net", true, "a.b/x.net"}, // a folder's '.' is no extension
        {"my.roads", ".net", true, "my.roads.net"},
        {"town/house", ".fac", false, "town/house.fac"},
        {"town/house.fac", ".fac", false, "town/house.fac"},
        {"town/house.v2", ".fac", false, "town/house.v2"},
        {"town.v2/house", ".fac", false, "town.v2/house.fac"},
        {"x", ".fac", false, "x.fac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(APP_with_extension(c.chosen, c.ext, c.replace_own), c.saved) << c.chosen;
}

// Start-up clears the record and sets the plot flags; the settings file then
// overrides what it holds.
TEST_F(App, SettingsAtStartUp)
{
    const struct {
        const char* lines;
        int objects, roads, soft, plot2d;
        const char* facade;
    } cases[] = {
        {"", 1, 1, 1, 1, ""},
        {"_planet 0\n", 1, 1, 1, 1, ""},
        {"_plot_objects 0\n_plot_roads 0\n_plot_soft 0\n_plot_2D 0\n", 0, 0, 0, 0, ""},
        {"_plot_soft 0\n_facade_file_name Custom Scenery/town/house.fac\n", 1, 1, 0, 1,
         "Custom Scenery/town/house.fac"},
    };
    for (const auto& c : cases) {
        stg.edit_mode = 3;
        stg.plot_mode = 2;
        stg.overlay_tex = 1;
        strcpy(stg.forest_file_name, "trees.for");
        strcpy(stg.facade_file_name, "old.fac");
        dir.write("Resources/preferences/Set Veldmark.prf",
                  std::string("A\n8500 version\n") + c.lines);

        APP_clear_settings();
        pref.IO_set(pref_op_settings, 0);
        EXPECT_EQ(stg.plot_objects, c.objects) << c.lines;
        EXPECT_EQ(stg.plot_roads, c.roads) << c.lines;
        EXPECT_EQ(stg.plot_soft, c.soft) << c.lines;
        EXPECT_EQ(stg.plot_2D, c.plot2d) << c.lines;
        EXPECT_EQ(path(), c.facade);
        EXPECT_EQ(stg.edit_mode, 0);
        EXPECT_EQ(stg.plot_mode, 0);
        EXPECT_EQ(stg.overlay_tex, 0);
        EXPECT_EQ(stg.selected_runway, 0);
        EXPECT_STREQ(stg.forest_file_name, "");
    }
}

// Each command number reaches its command; every other number, also those
// beside the used ones, does nothing. (0, the about screen, is a modal screen
// of its own that asks the version server.)
TEST_F(App, MenuCommandNumbers)
{
    const struct {
        int id;
        int panel;   // the file panel opened: 998 open, 999 save, 0 none
        int quit;    // app_done afterwards
        int written; // the facade was written to its path
    } cases[] = {
        {300, 0, 0, 0},
        {301, 0, 0, 0},
        {302, 0, 0, 0},
        {303, 0, 0, 0},
        {304, 0, 0, 0},
        {305, 0, 1, 0},
        {306, 0, 0, 0},
        {399, 0, 0, 0},
        {400, 999, 0, 0},
        {401, 998, 0, 0},
        {402, 0, 0, 1},
        {403, 0, 0, 0},
        {500, 999, 0, 0},
        {501, 998, 0, 0},
        // Save Forest without a forest path asks for one.
        {502, 999, 0, 0},
        {503, 0, 0, 0},
        {1, 0, 0, 0},
        {-1, 0, 0, 0},
        {1519, 0, 0, 0},
    };
    // The planet commands read the planet's airport list.
    for (const char* planet : {"Earth", "Mars"})
        dir.write(std::string("Resources/") + planet + " nav data/apt.dat",
                  "A\n850 Version\n\n1 100 1 0 KONE One Field\n"
                  "100 30 1 0 0.25 0 0 0 09 34.5 -118.0 0 0 0 0 0 0 27 34.5 -117.99 0 0 0 0 0 0\n"
                  "99\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        set_path("house.fac");
        dir.write("house.fac", "old");
        app_done = 0;
        fac_is_dirty = 0;
        script = modal_script();

        APP_handlemenu(c.id);
        EXPECT_EQ(app_done, c.quit);
        ASSERT_EQ(script.panels.size(), c.panel ? 1u : 0u);
        if (c.panel) {
            EXPECT_EQ(script.panels[0].open_save, c.panel);
        }
        EXPECT_EQ(TempDir::read(dir.path() + "house.fac") != "old", c.written == 1);
        EXPECT_TRUE(script.questions.empty());
    }
}

// Quit with unsaved facade changes goes on only after "save" (when the save
// worked) or "don't save".
TEST_F(App, QuitAsksAboutUnsavedFacadeChanges)
{
    const struct {
        int answer;
        const char* path;
        int quit;
    } cases[] = {
        {1, "house.fac", 1},      {1, "gone/house.fac", 0}, {2, "house.fac", 1},
        {2, "gone/house.fac", 1}, {3, "house.fac", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.path);
        set_path(c.path);
        app_done = 0;
        fac_is_dirty = 1;
        script = modal_script();
        script.answer = c.answer;
        APP_handlemenu(cmd_quit);
        EXPECT_EQ(script.questions.size(), 1u);
        EXPECT_EQ(app_done, c.quit);
    }
}

namespace
{

// The road network of the Quit tests in memory, as its file holds it without
// its texture: one texture, road type 1 10 m wide and 30 m long, white.
void put_roads_in_memory()
{
    roads.texture_names = {"road.png"};
    roads.textures = {0};
    RoadDef_t::RoadType& type = roads.road_types[1];
    type.width = 10;
    type.length = 30;
    type.color_r = type.color_g = type.color_b = 1;
}

} // namespace

// Quit with unsaved work asks about each changed document in turn (facade,
// forest, roads), each with the save-changes question naming its file, and
// ends the program only when no question was cancelled and every save that
// was chosen was written. "Save" writes the whole edited document to the file
// the question names, with no panel; only a network with no file yet gets the
// save panel. A document saved is marked saved, whatever the quit does next;
// a document not saved keeps its file byte for byte and its mark.
TEST_F(App, QuitAsksAboutEachChangedDocumentInTurn)
{
    // Documents by letter: F facade, T forest (trees), R roads.
    const struct {
        const char* changed;
        std::vector<int> answers; // one a question, in turn
        const char* fails; // whose save fails (no folder; a new network: its panel cancelled)
        const char* asked; // the documents asked about, in order
        const char* saved;
        int quit;
        bool new_roads = false; // the network has no file yet
        int panels = 0;         // save panels opened
    } cases[] = {
        {"", {}, "", "", "", 1},
        {"F", {1}, "", "F", "F", 1},
        {"F", {2}, "", "F", "", 1},
        {"F", {3}, "", "F", "", 0},
        {"T", {1}, "", "T", "T", 1},
        {"T", {2}, "", "T", "", 1},
        {"T", {3}, "", "T", "", 0},
        {"R", {1}, "", "R", "R", 1},
        {"R", {2}, "", "R", "", 1},
        {"R", {3}, "", "R", "", 0},
        {"R", {1}, "", "R", "R", 1, true, 1},
        {"R", {2}, "", "R", "", 1, true, 0},
        {"FT", {1, 1}, "", "FT", "FT", 1},
        {"FT", {1, 2}, "", "FT", "F", 1},
        {"FT", {2, 1}, "", "FT", "T", 1},
        {"FT", {2, 2}, "", "FT", "", 1},
        {"FT", {1, 3}, "", "FT", "F", 0},
        {"FT", {3}, "", "F", "", 0},
        {"TR", {2, 1}, "", "TR", "R", 1},
        {"TR", {1, 3}, "", "TR", "T", 0},
        {"FR", {3}, "", "F", "", 0},
        {"FR", {2, 2}, "", "FR", "", 1},
        {"FTR", {1, 1, 1}, "", "FTR", "FTR", 1},
        {"FTR", {1, 1, 3}, "", "FTR", "FT", 0},
        {"FTR", {2, 2, 3}, "", "FTR", "", 0},
        // A chosen save that fails ends the asking; nothing after it is asked.
        // (A forest save that fails asks for another path: cancelled.)
        {"FT", {1}, "F", "F", "", 0},
        {"TR", {1}, "T", "T", "", 0, false, 1},
        {"R", {1}, "R", "R", "", 0},
        {"R", {1}, "R", "R", "", 0, true, 1},
    };
    const std::string old_roads =
        "A\n800\nROADS\n\nTEXTURE 0 road.png\n\nROAD_TYPE 1 10 30 0 1 1 1\n";
    const std::string old_forest = "A\n800\nFOREST\n\nTEXTURE \nLOD 1000\nSPACING 30 30\n"
                                   "TREE 0.1 0.2 0.3 0.4 0.15 50 4 8 2 0 oak\n";
    state_guard texts(stls[681]);
    stls[681] = "the new road file";
    for (const auto& c : cases) {
        const std::string changed = c.changed, fails = c.fails;
        SCOPED_TRACE(testing::Message()
                     << "changed " << changed << " answers " << testing::PrintToString(c.answers)
                     << " fails " << fails << (c.new_roads ? " new roads" : ""));
        auto has = [](const std::string& set, char d) { return set.find(d) != std::string::npos; };
        APP_reset_editors();
        put_facade("town/house.fac", 5);
        const std::string facade_before = TempDir::read(dir.path() + "town/house.fac");
        dir.write("woods/oak.for", old_forest);
        dir.write("nets/main.net", old_roads);
        std::remove((dir.path() + "nets/new.net").c_str());

        // Each document read (the roads' in memory, without their texture),
        // then edited where it is to be changed.
        ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
        ASSERT_EQ(io_read_forest("woods/oak.for", forest), 1);
        put_roads_in_memory();
        const std::string fac_path = has(fails, 'F') ? "gone/house.fac" : "town/house.fac";
        const std::string for_path = has(fails, 'T') ? "gone/oak.for" : "woods/oak.for";
        const std::string roa_path = c.new_roads       ? ""
                                     : has(fails, 'R') ? "gone/main.net"
                                                       : "nets/main.net";
        set_path(fac_path);
        strcpy(stg.forest_file_name, for_path.c_str());
        road_path = roa_path;
        if (has(changed, 'F')) facade.lods[0].walls[0].min_width = 6;
        if (has(changed, 'T')) forest.lod = 2000;
        if (has(changed, 'R')) roads.road_types[1].width = 12;
        fac_is_dirty = has(changed, 'F');
        for_is_dirty = has(changed, 'T');
        roa_is_dirty = has(changed, 'R');
        app_done = 0;
        script = modal_script();
        script.answers = c.answers;
        // The save panel of a network with no file yet chooses a new file.
        script.panel_ok = c.new_roads && !has(fails, 'R');
        script.panel_path = "nets/new.net";
        const std::string roa_file = c.new_roads ? "nets/new.net" : "nets/main.net";

        EXPECT_EQ(APP_quit_asks(), changed.empty() ? 0 : 1);
        APP_handlemenu(cmd_quit);
        std::vector<std::string> asked;
        for (const char* d = c.asked; *d; ++d)
            asked.push_back(*d == 'F'   ? fac_path
                            : *d == 'T' ? for_path
                                        : (c.new_roads ? "the new road file" : roa_path));
        EXPECT_EQ(script.questions, asked);
        EXPECT_EQ(app_done, c.quit);
        EXPECT_TRUE(script.replaces.empty());
        ASSERT_EQ(script.panels.size(), (size_t)c.panels);
        for (const auto& panel : script.panels)
            EXPECT_EQ(panel.open_save, 999);
        if (c.new_roads && c.panels) {
            EXPECT_EQ(script.panels[0].start, "");
        }

        const std::string fac_now = TempDir::read(dir.path() + "town/house.fac");
        const std::string for_now = TempDir::read(dir.path() + "woods/oak.for");
        const std::string roa_now = TempDir::read(dir.path() + roa_file);
        if (has(c.saved, 'F')) {
            FacadeObj_t back;
            ASSERT_EQ(ReadFacadeObjFile("town/house.fac", back), 1);
            EXPECT_EQ((int)back.lods[0].walls[0].min_width, 6);
        } else {
            EXPECT_EQ(fac_now, facade_before);
        }
        if (has(c.saved, 'T')) {
            EXPECT_NE(for_now.find("\nLOD 2000.000000\n"), std::string::npos) << for_now;
            EXPECT_NE(for_now.find(" oak\n"), std::string::npos) << for_now;
        } else {
            EXPECT_EQ(for_now, old_forest);
        }
        if (has(c.saved, 'R')) {
            EXPECT_NE(roa_now.find("\nROAD_TYPE 1   12.000000  "), std::string::npos) << roa_now;
            EXPECT_EQ(road_path, roa_file);
        } else {
            EXPECT_EQ(roa_now, c.new_roads ? "" : old_roads);
            EXPECT_EQ(road_path, roa_path);
        }
        // The marks: cleared for a document saved, kept for one changed and
        // not saved; so the next Quit asks about those alone.
        EXPECT_EQ(fac_is_dirty, has(changed, 'F') && !has(c.saved, 'F') ? 1 : 0);
        EXPECT_EQ(for_is_dirty, has(changed, 'T') && !has(c.saved, 'T') ? 1 : 0);
        EXPECT_EQ(roa_is_dirty, has(changed, 'R') && !has(c.saved, 'R') ? 1 : 0);
    }
}

// A save panel's choice naming another file that is there asks before it is
// replaced, up to the longest full path (499 characters) that names a file;
// a longer one is refused with a warning before anything is asked or
// written. Every command that can write over a file, each answered "keep".
TEST_F(App, TheReplaceQuestionUpToTheLongestPath)
{
    enum { fac_new, fac_save, for_new, for_save, roa_save_cmd };
    // A relative path whose full path has n characters: folders of
    // 50-character names, then the file with the extension.
    auto long_path = [](size_t n, const std::string& ext) {
        const size_t rel = n - app_path.size();
        std::string p;
        while (rel - p.size() > 60)
            p += std::string(49, 'd') + "/";
        return p + std::string(rel - p.size() - ext.size(), 'n') + ext;
    };
    for (int cmd : {fac_new, fac_save, for_new, for_save, roa_save_cmd})
        for (size_t n : {full_path_max - 1, full_path_max, full_path_max + 1}) {
            SCOPED_TRACE(testing::Message() << "command " << cmd << " full path " << n);
            APP_reset_editors();
            const std::string chosen = long_path(n, cmd == roa_save_cmd ? ".net"
                                                    : cmd <= fac_save   ? ".fac"
                                                                        : ".for");
            ASSERT_EQ(app_path.size() + chosen.size(), n);
            dir.write(chosen, "kept");
            set_path("");
            script = modal_script();
            script.panel_ok = 1;
            script.panel_path = chosen;
            const size_t log_before = log().size();

            switch (cmd) {
            case fac_new:
                handle_new_facade();
                break;
            case fac_save:
                handle_save_facade();
                break;
            case for_new:
                handle_new_forest();
                break;
            case for_save:
                handle_save_forest();
                break;
            default:
                roa_save();
                break;
            }
            const bool fits = n <= full_path_max;
            EXPECT_EQ(script.replaces,
                      fits ? std::vector<std::string>{chosen} : std::vector<std::string>{});
            EXPECT_EQ(TempDir::read(dir.path() + chosen), "kept");
            EXPECT_EQ(log().find("is too long:\n" + chosen + "\n", log_before) != std::string::npos,
                      !fits)
                << log().substr(log_before);
        }
}

// A New or Save As whose file can't be written (its folder isn't there)
// leaves the document that was open as it was: its content, its name and its
// mark; the name shown as saved is the one a save wrote. Each command also
// with a file it writes.
TEST_F(App, ARefusedNewOrSaveAsKeepsTheDocumentThatWasOpen)
{
    enum { fac_new, fac_save_as, for_new, for_save_as, roa_save_as };
    const struct {
        int cmd;
        const char* chosen; // in the panel
        bool written;
    } cases[] = {
        {fac_new, "gone/new.fac", false},     {fac_new, "town/new.fac", true},
        {fac_save_as, "gone/new.fac", false}, {fac_save_as, "town/new.fac", true},
        {for_new, "gone/new.for", false},     {for_new, "woods/new.for", true},
        {for_save_as, "gone/new.for", false}, {for_save_as, "woods/new.for", true},
        {roa_save_as, "gone/new.net", false}, {roa_save_as, "nets/new.net", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.cmd << " into " << c.chosen);
        APP_reset_editors();
        for (const char* f : {"town/new.fac", "woods/new.for", "nets/new.net"})
            std::remove((dir.path() + f).c_str());
        put_facade("town/house.fac", 5);
        dir.write("woods/oak.for", "A\n800\nFOREST\n\nTEXTURE \nLOD 1000\nSPACING 30 30\n"
                                   "TREE 0.1 0.2 0.3 0.4 0.15 50 4 8 2 0 oak\n");
        ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
        ASSERT_EQ(io_read_forest("woods/oak.for", forest), 1);
        dir.write("nets/main.net", "");
        put_roads_in_memory();
        // Save As: the document's own file can't be written, so Save asks for
        // another.
        const bool save_as = c.cmd == fac_save_as || c.cmd == for_save_as;
        const std::string fac_path = save_as ? "gone/house.fac" : "town/house.fac";
        const std::string for_path = save_as ? "gone/oak.for" : "woods/oak.for";
        set_path(fac_path);
        strcpy(stg.forest_file_name, for_path.c_str());
        road_path = "nets/main.net";
        fac_is_dirty = for_is_dirty = roa_is_dirty = 1;
        script = modal_script();
        script.answer = 2; // New's question: don't save
        script.panel_ok = 1;
        script.panel_path = c.chosen;

        int doc = 0; // 0 facade, 1 forest, 2 roads
        switch (c.cmd) {
        case fac_new:
            handle_new_facade();
            break;
        case fac_save_as:
            handle_save_facade();
            break;
        case for_new:
            handle_new_forest();
            doc = 1;
            break;
        case for_save_as:
            handle_save_forest();
            doc = 1;
            break;
        default:
            roa_save();
            doc = 2;
            break;
        }
        EXPECT_EQ(exists(c.chosen), c.written);
        const std::string name = doc == 0 ? path() : doc == 1 ? stg.forest_file_name : road_path;
        const std::string before = doc == 0 ? fac_path : doc == 1 ? for_path : "nets/main.net";
        EXPECT_EQ(name, c.written ? c.chosen : before);
        const int dirty = doc == 0 ? fac_is_dirty : doc == 1 ? for_is_dirty : roa_is_dirty;
        EXPECT_EQ(dirty, c.written ? 0 : 1);
        // What the document holds: New's empty document only once written.
        const bool emptied = c.written && (c.cmd == fac_new || c.cmd == for_new);
        EXPECT_EQ(facade.lods.size(), c.cmd == fac_new && emptied ? 0u : 1u);
        EXPECT_EQ(forest.layers.size(), c.cmd == for_new && emptied ? 0u : 1u);
        EXPECT_EQ(roads.road_types.size(), 1u);
    }
}

// No document is written outside the install folder, whatever its path
// holds (a facade path from the settings file, or a save panel's choice): a
// path whose ".." steps climb above it, or a link to a file outside it, is
// refused with a warning naming it, and nothing is written; the document
// stays as it was, its name and its mark too. One whose steps stay inside is
// written, a link's file in place of the link: the file the system reaches,
// whose name may hold a ':', and inside by where it really is, however its
// link spells it. A file no one may write is refused with a warning that
// names the document and says it is read-only, and stays as it was; so are
// a loop of links and a chain of 41, the warning naming the document in its
// normal form. Each document's direct save, its Save As (its own file can't
// be written, so the panel asks) and its New (the roads have none). (The
// install folder here is a folder of the test's own, so that a write above
// it stays in the test's folder; "SLlink" beside it is a link to it.)
TEST_F(App, NoDocumentIsWrittenOutsideTheInstallFolder)
{
    dir.write("inst/town/keep", "");
    dir.write("inst/woods/oak.for", "A\n800\nFOREST\n\nTEXTURE \nLOD 1000\nSPACING 30 30\n"
                                    "TREE 0.1 0.2 0.3 0.4 0.15 50 4 8 2 0 oak\n");
    ASSERT_EQ(symlink("inst", (dir.path() + "SLlink").c_str()), 0);
    ScopedInstallFolder inside(dir.path() + "inst/");
    enum { direct, save_as, made_new };
    static const char outside[] = "Warning: a file outside the install folder can't be written:";
    static const char read_only[] = "Warning: a read-only file can't be written:";
    static const char too_many[] =
        "Warning: a file reached through too many links can't be written:";
    const struct {
        const char* name;  // the document's path without its extension
        const char* lands; // where it would be written, below the test's folder
        bool written;
        const char* link = nullptr;    // the path is a link to this, extension added ('@': the
                                       // test's folder)
        const char* refusal = outside; // the warning of a refused path
        const char* named = nullptr;   // ... naming this, when not the path
        const char* other = nullptr;   // a file there before that stays, extension added
        int chain = 0;                 // links between the path and its link's text
    } cases[] = {
        {"town/../in", "inst/in", true},
        {"../out", "out", false},
        {"town/../../out", "out", false},
        {"town:..:..:out", "out", false},
        {"town/link", "inst/woods/linked", true, "../woods/linked"},
        {"town/link", "out", false, "../../out"},
        {"town/../town/kept", "inst/town/kept", false, nullptr, read_only, "town/kept"},
        {"town/link", "inst/woods/kept", false, "../woods/kept", read_only},
        {"town/link", "inst/town/x:linked", true, "x:linked", outside, nullptr,
         "inst/town/x/linked"},
        {"town/link", "inst/town/x:kept", false, "x:kept", read_only, nullptr, "inst/town/x/kept"},
        {"town/link", "inst/woods/linked", true, "@SLlink/woods/linked"},
        {"town/link", "inst/town/link", false, "link", too_many},
        {"town:loop", "inst/town/loop", false, "loop", too_many, "town/loop"},
        {"town/link", "inst/woods/linked", false, "../woods/linked", too_many, nullptr, nullptr,
         40},
    };
    for (int cmd : {direct, save_as, made_new})
        for (const char* ext : {".fac", ".for", ".net"})
            for (const auto& c : cases) {
                const int doc = ext[2] == 'a' ? 0 : ext[2] == 'o' ? 1 : 2;
                if (cmd == made_new && doc == 2) continue;
                const std::string path = std::string(c.name) + ext;
                const std::string lands = std::string(c.lands) + ext;
                SCOPED_TRACE(testing::Message() << "command " << cmd << " " << path << " -> "
                                                << (c.link ? c.link : "") << " " << c.chain);
                APP_reset_editors();
                std::remove((dir.path() + lands).c_str());
                // The file the path names, its separators as the system's.
                std::string link = dir.path() + "inst/" + path;
                std::replace(link.begin() + (long)dir.path().size(), link.end(), ':', '/');
                std::remove(link.c_str());
                if (c.link) {
                    std::string to = c.link + std::string(ext);
                    if (to[0] == '@') to = dir.path() + to.substr(1);
                    // The chain's links beside the path's, the last to the text.
                    for (int i = c.chain; i > 0; --i) {
                        const std::string at = link + std::to_string(i);
                        std::remove(at.c_str());
                        ASSERT_EQ(symlink(to.c_str(), at.c_str()), 0);
                        to = "link" + std::string(ext) + std::to_string(i);
                    }
                    ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0);
                }
                // A file that no one may write, there before.
                const bool kept = c.refusal == read_only;
                if (kept) {
                    ASSERT_EQ(chmod(dir.write(lands, "old").c_str(), 0444), 0);
                }
                const std::string other = c.other ? c.other + std::string(ext) : "";
                if (c.other) dir.write(other, "old");
                put_facade("inst/town/house.fac", 5);
                ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
                ASSERT_EQ(io_read_forest("woods/oak.for", forest), 1);
                put_roads_in_memory();
                // The document's own name: the path itself for a direct save,
                // else one whose folder isn't there.
                const std::string own = cmd == direct ? path
                                        : doc == 0    ? "gone/house.fac"
                                        : doc == 1    ? "gone/oak.for"
                                                      : "gone/main.net";
                set_path(doc == 0 ? own : "");
                strcpy(stg.forest_file_name, doc == 1 ? own.c_str() : "");
                road_path = doc == 2 ? own : "";
                fac_is_dirty = for_is_dirty = roa_is_dirty = 1;
                script = modal_script();
                script.answer = cmd == made_new ? 2 : 1; // New: don't save; the roads: save
                script.panel_ok = cmd != direct;
                script.panel_path = path;
                script.replace = 1; // a file there is replaced, if it may be
                const size_t log_before = log().size();
                const int written = c.written ? 1 : 0;
                if (cmd == made_new && doc == 0)
                    handle_new_facade();
                else if (cmd == made_new)
                    handle_new_forest();
                else if (doc == 0)
                    EXPECT_EQ(handle_save_facade(), written);
                else if (doc == 1)
                    EXPECT_EQ(handle_save_forest(), written);
                else
                    EXPECT_EQ(cmd == direct ? check_save_roa() : roa_save(), written);
                const std::string there = TempDir::read(dir.path() + lands);
                EXPECT_EQ(kept ? there == "old" : there.empty(), !c.written);
                struct stat st;
                if (kept && stat((dir.path() + lands).c_str(), &st) == 0) {
                    EXPECT_EQ(st.st_mode & 07777, 0444u);
                }
                if (c.link) {
                    EXPECT_EQ(is_sim_link(path.c_str()), 1);
                }
                if (c.other) {
                    EXPECT_EQ(TempDir::read(dir.path() + other), "old");
                }
                // The whole warning: its last line says why, where the first
                // doesn't say it all.
                const std::string named = c.named ? c.named + std::string(ext) : path;
                const char* why =
                    c.refusal == too_many ? "Its links form a loop or a chain of more than 40."
                    : c.refusal == outside && c.link ? "It is a link to a file outside it."
                                                     : "";
                EXPECT_EQ(log().find(c.refusal + ("\n" + named + "\nNothing was written.\n") + why +
                                         "\n(",
                                     log_before) != std::string::npos,
                          !c.written)
                    << log().substr(log_before);
                // The document: written, it has the new name and is saved
                // (New's empty one in its place); refused, it is as it was.
                const std::string name = doc == 0   ? std::string(stg.facade_file_name)
                                         : doc == 1 ? stg.forest_file_name
                                                    : road_path;
                EXPECT_EQ(name, c.written ? path : own);
                const int dirty = doc == 0 ? fac_is_dirty : doc == 1 ? for_is_dirty : roa_is_dirty;
                EXPECT_EQ(dirty, 1 - written);
                const bool emptied = c.written && cmd == made_new;
                EXPECT_EQ(facade.lods.size(), doc == 0 && emptied ? 0u : 1u);
                EXPECT_EQ(forest.layers.size(), doc == 1 && emptied ? 0u : 1u);
                EXPECT_EQ(roads.road_types.size(), 1u);
            }
}

// An Open of a file that can't be opened at all: each editor warns, naming
// the file (the facade with the system's reason), and keeps its document,
// its path and its mark, so that the next Save writes what was open under
// its own name. The system follows 40 links in a row and no more; a link
// to the file is itself the first. (The tests run as root, whom a file's
// permissions don't stop: the open of the file without read permission is
// made without that right.)
TEST_F(App, AnOpenOfAFileThatCantBeOpenedWarnsAndKeepsTheDocument)
{
    const struct {
        const char* name;   // the chosen file, extension added
        const char* reason; // the system's, or null: the file opens
        const char* link;   // the name is a link to this, extension added
        int links = 1;      // links on the way, the last to `link`
        const char* kind = "file";
    } cases[] = {
        {"town/dangling", "No such file or directory", "gone"},
        {"town/loop", "Too many levels of symbolic links", "loop"},
        {"town/chain", nullptr, "good", 40},
        {"town/chain", "Too many levels of symbolic links", "good", 41},
        {"town/locked", "Permission denied", nullptr, 0, "locked"},
        {"town/folder", "Is a directory", nullptr, 0, "folder"},
    };
    const std::string good_text[] = {facade_text(9),
                                     "A\n800\nFOREST\n\nTEXTURE \nLOD 1000\nSPACING 30 30\n"
                                     "TREE 0.1 0.2 0.3 0.4 0.15 50 4 8 2 0 elm\n",
                                     "A\n800\nROADS\n\n"};
    const char* const exts[] = {".fac", ".for", ".net"};
    for (int doc = 0; doc < 3; ++doc)
        for (const auto& c : cases) {
            const std::string ext = exts[doc], path = c.name + ext;
            SCOPED_TRACE(testing::Message() << path << " " << c.links << " " << c.kind);
            APP_reset_editors();
            dir.write("town/good" + ext, good_text[doc]);
            put_facade("town/house.fac", 5);
            ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
            dir.write("town/oak.for", "A\n800\nFOREST\n\nTEXTURE \nLOD 1000\nSPACING 30 30\n"
                                      "TREE 0.1 0.2 0.3 0.4 0.15 50 4 8 2 0 oak\n");
            ASSERT_EQ(io_read_forest("town/oak.for", forest), 1);
            put_roads_in_memory();
            set_path("town/house.fac");
            strcpy(stg.forest_file_name, "town/oak.for");
            road_path = "town/main.net";
            fac_is_dirty = for_is_dirty = roa_is_dirty = 1;

            // The chosen file: a link (through links named name1, name2,
            // ...), a file no one may read, or a folder.
            const std::string at = dir.path() + path;
            for (int i = 0; i < c.links; ++i) {
                const std::string from = i ? at + std::to_string(i) : at;
                const std::string to =
                    i + 1 < c.links ? path.substr(5) + std::to_string(i + 1) : c.link + ext;
                std::remove(from.c_str());
                ASSERT_EQ(symlink(to.c_str(), from.c_str()), 0);
            }
            if (!strcmp(c.kind, "locked")) {
                ASSERT_EQ(chmod(dir.write(path, good_text[doc]).c_str(), 0), 0);
            }
            if (!strcmp(c.kind, "folder")) {
                ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
            }
            script = modal_script();
            script.answer = 2; // don't save
            script.panel_ok = 1;
            script.panel_path = path;
            const size_t log_before = log().size();
            {
                ScopedNoPermissionOverride as_any_user;
                if (!strcmp(c.kind, "locked")) {
                    ASSERT_EQ(open(at.c_str(), O_RDONLY), -1);
                    ASSERT_EQ(errno, EACCES);
                }
                if (doc == 0)
                    handle_open_facade();
                else if (doc == 1)
                    handle_open_forest();
                else
                    roa_open();
            }
            ASSERT_EQ(script.panels.size(), 1u);

            // The whole warning, in the log; none for a file that opens.
            const std::string warning =
                doc == 0 ? "Warning: this facade file can't be opened:\n" + path + "\n" +
                               (c.reason ? c.reason : "") + "\n\n("
                : doc == 1 ? "Could not open forest file\n\nIt is missing or not a forest file.\n" +
                                 path + "\n("
                           : "Could not open roads\n\n" + path + "\ncorrupt file.\n(";
            if (c.reason) {
                EXPECT_NE(log().find(warning, log_before), std::string::npos)
                    << log().substr(log_before);
            } else {
                EXPECT_EQ(log().substr(log_before), "");
            }
            // Refused, the document is as it was; opened, it is the file.
            const bool opened = !c.reason;
            const std::string name = doc == 0   ? std::string(stg.facade_file_name)
                                     : doc == 1 ? stg.forest_file_name
                                                : road_path;
            const std::string own[] = {"town/house.fac", "town/oak.for", "town/main.net"};
            EXPECT_EQ(name, opened ? path : own[doc]);
            const int dirty = doc == 0 ? fac_is_dirty : doc == 1 ? for_is_dirty : roa_is_dirty;
            EXPECT_EQ(dirty, opened ? 0 : 1);
            ASSERT_EQ(facade.lods.size(), 1u);
            EXPECT_EQ(facade.lods[0].walls[0].min_width, doc == 0 && opened ? 9 : 5);
            ASSERT_EQ(forest.layers.size(), 1u);
            EXPECT_EQ(forest.layers[0].trees[0].comment, doc == 1 && opened ? "elm" : "oak");
            EXPECT_EQ(roads.road_types.size(), doc == 2 && opened ? 0u : 1u);
        }
}

namespace
{

struct key_record {
    int mode, kind, key;
};
std::vector<key_record> keys_seen;

template <int M> void record_key(int kind, int key)
{
    keys_seen.push_back({M, kind, key});
}

} // namespace

// Keys go to the current mode's handler unchanged, and to no other.
TEST_F(App, KeysGoToTheCurrentModeOnly)
{
    state_guard modes(app_modes);
    app_modes[0].key = record_key<0>;
    app_modes[1].key = record_key<1>;
    app_modes[2].key = record_key<2>;
    app_modes[3].key = record_key<3>;
    app_modes[4].key = record_key<4>;

    const int keys[][2] = {{0, '='}, {1, 32256}, {1, 50003}, {2, 'S'}, {3, 50}, {0, 'q'}};
    for (int mode = -1; mode <= mode_count; ++mode) {
        stg.edit_mode = mode;
        for (const auto& k : keys) {
            keys_seen.clear();
            APP_handlekey(k[0], k[1]);
            if (mode < 0 || mode >= mode_count) {
                EXPECT_TRUE(keys_seen.empty()) << mode;
                continue;
            }
            ASSERT_EQ(keys_seen.size(), 1u) << mode;
            EXPECT_EQ(keys_seen[0].mode, mode);
            EXPECT_EQ(keys_seen[0].kind, k[0]);
            EXPECT_EQ(keys_seen[0].key, k[1]);
        }
    }
    modes.restore();

    // The real table: '=' is a wheel step in the facade, road and terrain
    // editors only.
    for (int mode = 0; mode < mode_count; ++mode) {
        stg.edit_mode = mode;
        mnw.wheel = 0;
        APP_handlekey(0, '=');
        EXPECT_EQ(mnw.wheel,
                  mode == mode_facade || mode == mode_road || mode == mode_terrain ? 1 : 0)
            << mode;
    }
}
