// The forest editor: its document commands against files of a temporary
// install folder (failed opens and re-reads, cancelled New, failed saves,
// paths too long), its keys, the texture view's zoom and pan, and the lists,
// buttons and fields driven with the mouse on the offscreen GL context.
#include "editor/forest_editor.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/window_state.h"
#include "gfx/texture_manager.h"
#include "editor_fixture.h"
#include "widget_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using ForestDoc = EditorTest;

namespace
{

// A forest file without a texture whose one tree type is named `name`.
std::string forest_text(const std::string& name)
{
    return "A\n800\nFOREST\n\nTEXTURE \nLOD 1000\nSPACING 30 30\n"
           "TREE 0.1 0.2 0.3 0.4 0.15 50 4 8 2 0 " +
           name + "\n";
}

void set_forest_path(const std::string& p)
{
    ASSERT_LT(p.size(), sizeof stg.forest_file_name);
    memcpy(stg.forest_file_name, p.c_str(), p.size() + 1);
}

// The comment of the first tree type, or "none".
std::string first_tree()
{
    if (forest.layers.empty() || forest.layers[0].trees.empty()) return "none";
    return forest.layers[0].trees[0].comment;
}

} // namespace

TEST_F(ForestDoc, FailedOpensAndReReadsKeepTheDocument)
{
    dir.write("woods/good.for", forest_text("oak"));
    dir.write("woods/notes.txt", "A\n800\nOBJ\n");
    dir.write("woods/refused.for", "A\n800\nFOREST\nSPACING 0 10\n");
    script.panel_ok = 1;
    script.panel_path = "woods/good.for";
    handle_open_forest();
    ASSERT_EQ(first_tree(), "oak");
    EXPECT_EQ(std::string(stg.forest_file_name), "woods/good.for");
    EXPECT_EQ(for_is_dirty, 0);

    forest.lod = 1234;
    for_is_dirty = 1;
    script.answer = 2; // don't save
    for (const char* bad : {"woods/notes.txt", "woods/missing.for", "woods/refused.for"}) {
        SCOPED_TRACE(bad);
        const size_t before = log().size();
        script.panel_path = bad;
        handle_open_forest();
        EXPECT_EQ(first_tree(), "oak");
        EXPECT_EQ(forest.lod, 1234);
        EXPECT_EQ(std::string(stg.forest_file_name), "woods/good.for");
        EXPECT_EQ(for_is_dirty, 1);
        // Every refusal is shown and logged, naming the file.
        EXPECT_NE(log().find(bad, before), std::string::npos) << log();
    }

    // Space on a file spoilt on disk: the same.
    dir.write("woods/good.for", "A\n800\nOBJ\n");
    handle_for_key(0, ' ');
    EXPECT_EQ(first_tree(), "oak");
    EXPECT_EQ(for_is_dirty, 1);

    // ... so the next Save writes the edited forest back, not an empty one.
    ASSERT_EQ(handle_save_forest(), 1);
    EXPECT_EQ(for_is_dirty, 0);
    forest_info_struct back;
    ASSERT_EQ(io_read_forest("woods/good.for", back), 1);
    ASSERT_EQ(back.layers.size(), 1u);
    EXPECT_EQ(back.lod, 1234);

    // Space reads the file again, dropping changes without asking.
    forest.layers.clear();
    for_is_dirty = 1;
    script = modal_script();
    handle_for_key(0, ' ');
    EXPECT_EQ(first_tree(), "oak");
    EXPECT_EQ(for_is_dirty, 0);
    EXPECT_TRUE(script.questions.empty());

    // A good Open after an edit answered "Don't save": the file as it is on
    // disk, clean.
    forest.lod = 4321;
    for_is_dirty = 1;
    script = modal_script();
    script.answer = 2;
    script.panel_ok = 1;
    script.panel_path = "woods/good.for";
    handle_open_forest();
    EXPECT_EQ(script.questions.size(), 1u);
    EXPECT_EQ(forest.lod, 1234);
    EXPECT_EQ(for_is_dirty, 0);
}

TEST_F(ForestDoc, KeysOtherThanSpaceAndSpaceWithoutPathDoNothing)
{
    dir.write("woods/good.for", forest_text("oak"));
    set_forest_path("woods/good.for");
    for (int kind : {1, 2, 3})
        handle_for_key(kind, ' ');
    for (int key : {(int)'=', (int)'+', (int)'a', 13})
        handle_for_key(0, key);
    EXPECT_EQ(first_tree(), "none");
    EXPECT_EQ(mnw.wheel, 0);
    stg.forest_file_name[0] = 0;
    const size_t before = log().size();
    forest.layers.emplace_back();
    handle_for_key(0, ' ');
    EXPECT_EQ(forest.layers.size(), 1u);
    EXPECT_EQ(log().size(), before);
}

TEST_F(ForestDoc, NewAsksFirstAndResetsOnlyForAChosenFile)
{
    dir.write("woods/good.for", forest_text("oak"));
    set_forest_path("woods/good.for");
    ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
    for_is_dirty = 1;

    // Cancelled at the question, or at the panel: nothing changes.
    for (int answer : {3, 2}) {
        script = modal_script();
        script.answer = answer;
        handle_new_forest();
        EXPECT_EQ(script.questions.size(), 1u);
        EXPECT_EQ(script.panels.size(), answer == 3 ? 0u : 1u);
        EXPECT_EQ(first_tree(), "oak");
        EXPECT_EQ(forest.lod, 1000);
        EXPECT_EQ(std::string(stg.forest_file_name), "woods/good.for");
        EXPECT_EQ(for_is_dirty, 1);
    }

    // A chosen file: the empty forest, written there at once.
    script = modal_script();
    script.answer = 2;
    script.panel_ok = 1;
    script.panel_path = "woods/new.for";
    handle_new_forest();
    ASSERT_EQ(script.panels.size(), 1u);
    EXPECT_EQ(script.panels[0].open_save, 999);
    EXPECT_EQ(std::string(stg.forest_file_name), "woods/new.for");
    EXPECT_EQ(for_is_dirty, 0);
    forest_info_struct back;
    ASSERT_EQ(io_read_forest("woods/new.for", back), 1);
    EXPECT_TRUE(back.layers.empty());
    EXPECT_EQ(back.lod, 20000);
    EXPECT_EQ(back.spacing_x, 100);
    EXPECT_EQ(back.spacing_z, 100);
    EXPECT_EQ(back.random_x, 100);
    EXPECT_EQ(back.random_z, 100);
}

// New after a forest with a texture: the layers go, the texture stays, and
// the new file names the texture the screen still shows.
TEST_F(ForestDoc, NewKeepsTheTextureItShows)
{
    TestGLContext gl{16, 16};
    ASSERT_TRUE(gl.ok());
    load_interface_textures(dir);
    dir.write("woods/trees.png", test_png(20, 120, 40));
    std::string text = forest_text("oak");
    text.replace(text.find("TEXTURE "), 8, "TEXTURE trees.png");
    dir.write("woods/good.for", text);
    ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
    const int texture = forest.texture;
    ASSERT_GT(texture, 0);
    set_forest_path("woods/good.for");

    script.panel_ok = 1;
    script.panel_path = "woods/new.for";
    handle_new_forest();
    EXPECT_EQ(std::string(stg.forest_file_name), "woods/new.for");
    EXPECT_EQ(forest.texture, texture);
    EXPECT_TRUE(forest.layers.empty());
    const std::string written = TempDir::read(dir.path() + "woods/new.for");
    EXPECT_NE(written.find("\nTEXTURE "), std::string::npos) << written;
    EXPECT_EQ(written.find("\nTEXTURE \n"), std::string::npos) << written;
    tman = tman_class();
    tex_hash.clear();
}

// New into another folder names the texture it keeps from there; where no
// name can be written (one that would hold a blank), nothing is written,
// after the alert saying why.
TEST_F(ForestDoc, NewIntoAnotherFolderNamesTheTextureFromThere)
{
    TestGLContext gl{16, 16};
    ASSERT_TRUE(gl.ok());
    load_interface_textures(dir);
    const std::string pack = "Resources/default scenery/Sample Forest/";
    dir.write(pack + "trees.png", test_png(20, 120, 40));
    dir.write(pack + "sub/x", "");
    std::string text = forest_text("oak");
    text.replace(text.find("TEXTURE "), 8, "TEXTURE trees.png");
    dir.write(pack + "good.for", text);
    const struct {
        std::string chosen;
        const char* name; // null: refused
    } cases[] = {
        {pack + "new.for", "trees.png"},
        {pack + "sub/new.for", "../trees.png"},
        {"Resources/default scenery/new.for", nullptr},
        {"Custom Scenery/Sample Tile/new.for", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ASSERT_EQ(io_read_forest(pack + "good.for", forest), 1);
        set_forest_path(pack + "good.for");
        dir.write(c.chosen, "earlier");
        const size_t before = log().size();
        script = modal_script();
        script.panel_ok = 1;
        script.replace = 1;
        script.panel_path = c.chosen;
        handle_new_forest();
        const std::string written = TempDir::read(dir.path() + c.chosen);
        if (!c.name) {
            EXPECT_EQ(written, "earlier");
            EXPECT_NE(log().find("Could not save forest file", before), std::string::npos);
            EXPECT_NE(log().find("which holds a blank", before), std::string::npos) << log();
            continue;
        }
        EXPECT_NE(written.find(std::string("\nTEXTURE ") + c.name + "\n"), std::string::npos)
            << written;
        forest_info_struct back;
        ASSERT_EQ(io_read_forest(c.chosen, back), 1) << log();
        EXPECT_EQ(normal_path(tman.refs[(size_t)back.texture].path),
                  normal_path(tman.refs[(size_t)forest.texture].path));
    }
    tman = tman_class();
    tex_hash.clear();
}

// A value that can't be written so that it reads back is named in Save's
// alert with its tree and field; no name can help, so no save panel opens,
// with or without a path, and the file and the mark stay.
TEST_F(ForestDoc, AFailedSaveSaysWhy)
{
    const struct {
        const char* path;
        void (*edit)(forest_info_struct&);
        const char* why;
    } cases[] = {
        {"woods/good.for", [](forest_info_struct& f) { f.lod = NAN; },
         "The LOD of nan is not a finite number."},
        // Edges that meet: a tree of no width, or of no height.
        {"woods/good.for",
         [](forest_info_struct& f) { f.layers[0].trees[0].s1 = f.layers[0].trees[0].s2; },
         "Layer 1, tree 1 (oak): the width (S2 - S1) of 0 is not greater than 0 to six "
         "decimals."},
        {"", [](forest_info_struct& f) { f.layers[0].trees[0].t2 = f.layers[0].trees[0].t1; },
         "Layer 1, tree 1 (oak): the height (T2 - T1) of 0 is not greater than 0 to six "
         "decimals."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dir.write("woods/good.for", forest_text("oak"));
        ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
        set_forest_path(c.path);
        c.edit(forest);
        for_is_dirty = 1;
        script = modal_script();
        script.panel_ok = 1;
        script.panel_path = "woods/other.for";
        EXPECT_EQ(handle_save_forest(), 0);
        EXPECT_NE(log().find(std::string("Could not save forest file\n\n") + c.why + "\n" + c.path +
                             "\n"),
                  std::string::npos)
            << log();
        EXPECT_TRUE(script.panels.empty());
        EXPECT_EQ(for_is_dirty, 1);
        EXPECT_EQ(TempDir::read(dir.path() + "woods/good.for"), forest_text("oak"));
        EXPECT_FALSE(exists("woods/other.for"));
    }
}

// The file keeps layers only through their trees: Save says which layers
// it can't keep, as a warning alert, and writes the others; with none
// empty it says nothing.
TEST_F(ForestDoc, SaveSaysWhichEmptyLayersAreNotKept)
{
    static std::vector<std::vector<std::string>> shown;
    shown.clear();
    state_guard hooks(MACIBM_hooks, ogl_inited);
    ogl_inited = 1;
    MACIBM_hooks.alert_screen = [](int, const std::string& l1, const std::string& l2,
                                   const std::string& l3, const std::string& l4, int kind,
                                   const std::string&) {
        shown.push_back({l1, l2, l3, l4, std::to_string(kind)});
    };
    dir.write("woods/good.for", forest_text("oak"));
    ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
    set_forest_path("woods/good.for");

    ASSERT_EQ(handle_save_forest(), 1);
    EXPECT_TRUE(shown.empty());

    // Layers 1 and 3 hold trees, 2 and 4 none.
    forest.layers.resize(4);
    forest.layers[2].trees = forest.layers[0].trees;
    for_is_dirty = 1;
    ASSERT_EQ(handle_save_forest(), 1);
    EXPECT_EQ(for_is_dirty, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              (std::vector<std::string>{
                  "Warning: a layer with no tree is not kept in the forest file:",
                  "Layer 2, Layer 4", "The file keeps its layers only through their trees.", "",
                  std::to_string(ALERT_warning)}));
    forest_info_struct back;
    ASSERT_EQ(io_read_forest("woods/good.for", back), 1);
    EXPECT_EQ(back.layers.size(), 2u);
}

TEST_F(ForestDoc, FailedSaveWarnsKeepsTheMarkAndAsksForAnotherPath)
{
    dir.write("woods/good.for", forest_text("oak"));
    ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
    set_forest_path("gone/good.for"); // no such folder
    for_is_dirty = 1;
    EXPECT_EQ(handle_save_forest(), 0);
    EXPECT_EQ(for_is_dirty, 1);
    EXPECT_NE(
        log().find("Could not save forest file\n\nNo such file or directory\ngone/good.for\n"),
        std::string::npos)
        << log();
    ASSERT_EQ(script.panels.size(), 1u);
    EXPECT_EQ(script.panels[0].open_save, 999);
    EXPECT_EQ(script.panels[0].start, "gone/good.for");
    // The file is named in normal form.
    set_forest_path("woods/../gone/good.for");
    const size_t before = log().size();
    EXPECT_EQ(handle_save_forest(), 0);
    EXPECT_NE(log().find("No such file or directory\ngone/good.for\n", before), std::string::npos)
        << log().substr(before);
    ASSERT_EQ(script.panels.size(), 2u);

    script.panel_ok = 1;
    script.panel_path = "woods/saved.for";
    EXPECT_EQ(handle_save_forest(), 1);
    EXPECT_EQ(for_is_dirty, 0);
    EXPECT_EQ(std::string(stg.forest_file_name), "woods/saved.for");
    EXPECT_TRUE(exists("woods/saved.for"));

    // Answer "save" at Open's question, the save failing and its panel
    // cancelled: Open stops there, keeping the changes.
    set_forest_path("gone/good.for");
    for_is_dirty = 1;
    script = modal_script();
    script.answer = 1;
    handle_open_forest();
    ASSERT_EQ(script.panels.size(), 1u);
    EXPECT_EQ(script.panels[0].open_save, 999);
    EXPECT_EQ(for_is_dirty, 1);
}

// Where New or Save's panel names another file that is there, the user is
// asked first: replaced, the file holds the new or saved forest; kept, the
// file and the document stay as they were. A new name, or the document's own
// file however its path is spelt, asks nothing.
TEST_F(ForestDoc, NewAndSaveAskBeforeReplacingAnotherFile)
{
    enum { cmd_new, cmd_save_no_path, cmd_save_unwritable };
    const struct {
        int command;
        const char* chosen;
        int replace; // the answer, when asked
        bool asked, written;
    } cases[] = {
        {cmd_new, "woods/mixed_woods.for", 1, true, true},
        {cmd_new, "woods/mixed_woods.for", 0, true, false},
        {cmd_new, "woods/fresh.for", 0, false, true},
        {cmd_new, "woods/good.for", 1, true, true}, // its own, spelt "woods:good.for"
        {cmd_new, "woods/good.for", 0, true, false},
        {cmd_save_no_path, "woods/mixed_woods.for", 1, true, true},
        {cmd_save_no_path, "woods/mixed_woods.for", 0, true, false},
        {cmd_save_no_path, "woods/fresh.for", 0, false, true},
        {cmd_save_unwritable, "woods/mixed_woods.for", 1, true, true},
        {cmd_save_unwritable, "woods/mixed_woods.for", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.chosen << " " << c.replace);
        dir.write("woods/good.for", forest_text("oak"));
        dir.write("woods/mixed_woods.for", forest_text("birch"));
        std::remove((dir.path() + "woods/fresh.for").c_str());
        ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
        forest.layers[0].trees[0].comment = "elm";
        const char* own = c.command == cmd_new            ? "woods:good.for"
                          : c.command == cmd_save_no_path ? ""
                                                          : "gone/good.for";
        set_forest_path(own);
        const int dirty = c.command == cmd_new ? 0 : 1;
        for_is_dirty = dirty;
        script = modal_script();
        script.panel_ok = 1;
        script.panel_path = c.chosen;
        script.replace = c.replace;

        if (c.command == cmd_new)
            handle_new_forest();
        else
            EXPECT_EQ(handle_save_forest(), c.written ? 1 : 0);
        EXPECT_EQ(script.replaces,
                  c.asked ? std::vector<std::string>{c.chosen} : std::vector<std::string>{});
        if (c.written) {
            EXPECT_EQ(std::string(stg.forest_file_name), c.chosen);
            EXPECT_EQ(for_is_dirty, 0);
            forest_info_struct back;
            ASSERT_EQ(io_read_forest(c.chosen, back), 1);
            EXPECT_EQ(back.layers.empty() ? "none" : back.layers[0].trees[0].comment,
                      c.command == cmd_new ? "none" : "elm");
        } else {
            EXPECT_EQ(std::string(stg.forest_file_name), own);
            EXPECT_EQ(first_tree(), "elm");
            EXPECT_EQ(for_is_dirty, dirty);
            EXPECT_EQ(TempDir::read(dir.path() + "woods/mixed_woods.for"), forest_text("birch"));
        }
    }
}

// Saving the open forest to its own file asks nothing, and with no edit
// writes the file byte for byte as it was.
TEST_F(ForestDoc, AnUneditedSaveKeepsTheFileAsItWas)
{
    dir.write("woods/good.for", forest_text("oak"));
    ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
    ASSERT_EQ(io_write_forest("woods/good.for", forest), 1);
    const std::string before = TempDir::read(dir.path() + "woods/good.for");
    ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
    set_forest_path("woods/good.for");
    EXPECT_EQ(handle_save_forest(), 1);
    EXPECT_EQ(TempDir::read(dir.path() + "woods/good.for"), before);
    EXPECT_TRUE(script.replaces.empty());
    EXPECT_TRUE(script.panels.empty());
}

TEST_F(ForestDoc, PathsTooLongForTheFieldAreRefused)
{
    dir.write("woods/good.for", forest_text("oak"));
    set_forest_path("woods/good.for");
    ASSERT_EQ(io_read_forest("woods/good.for", forest), 1);
    script.panel_ok = 1;
    script.panel_path = std::string(600, 'a') + ".for";
    handle_new_forest();
    handle_open_forest();
    EXPECT_EQ(std::string(stg.forest_file_name), "woods/good.for");
    EXPECT_EQ(first_tree(), "oak");
    EXPECT_NE(log().find("Warning: the path of the new forest file is too long:"),
              std::string::npos);
    EXPECT_NE(log().find("Warning: the path of the forest file is too long:"), std::string::npos);
}

// The view shows for_tex_zoom texture units across 500 interface units from
// (50, 200); the wheel zooms about the mouse, a drag pans.
TEST(ForestTexView, ZoomAndPanMapping)
{
    state_guard keep(mnw);
    const struct {
        float zoom, x_off, y_off; // before
        float mx, my;
        int wheel, click, held, release;
        float want_zoom, want_x, want_y;
        int want_wheel; // steps left over
    } cases[] = {
        // Two steps in about the view's centre: a quarter, the centre kept.
        {1, 0, 0, 300, 450, 2, 0, 0, 0, 0.25f, 0.375f, 0.375f, 0},
        // Far in stops at a sixteenth, far out at the whole texture.
        {0.25f, 0, 0, 50, 200, 8, 0, 0, 0, 0.0625f, 0, 0, 0},
        {0.25f, 0.5f, 0.5f, 550, 700, -3, 0, 0, 0, 1, -0.25f, -0.25f, 0},
        // Outside the view the steps stay for whatever the mouse enters next.
        {1, 0, 0, 551, 450, 2, 0, 0, 0, 1, 0, 0, 2},
        {1, 0, 0, 300, 199, 2, 0, 0, 0, 1, 0, 0, 2},
        // A press only remembers the mouse; held, the texture follows it.
        {0.5f, 0, 0, 150, 350, 0, 1, 1, 0, 0.5f, 0, 0, 0},
        {0.5f, 0, 0, 200, 300, 0, 0, 1, 0, 0.5f, -0.05f, 0.05f, 0},
        // Released in this frame: no pan.
        {0.5f, 0, 0, 250, 250, 0, 0, 1, 1, 0.5f, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " mouse " << c.mx << ", " << c.my
                                        << " wheel " << c.wheel);
        for_tex_zoom = c.zoom;
        for_tex_x_off = c.x_off;
        for_tex_y_off = c.y_off;
        mnw.mouse_x = c.mx;
        mnw.mouse_y = c.my;
        mnw.wheel = c.wheel;
        mnw.click = c.click;
        mnw.held = c.held;
        mnw.release = c.release;
        for_tex_mouse();
        EXPECT_FLOAT_EQ(for_tex_zoom, c.want_zoom);
        EXPECT_NEAR(for_tex_x_off, c.want_x, 1e-6);
        EXPECT_NEAR(for_tex_y_off, c.want_y, 1e-6);
        EXPECT_EQ(mnw.wheel, c.want_wheel);
        // The mapping to the screen: the offsets at the bottom-left corner,
        // zoom units across the view.
        EXPECT_FLOAT_EQ(for_tex_x(for_tex_x_off), 50);
        EXPECT_FLOAT_EQ(for_tex_y(for_tex_y_off + for_tex_zoom), 700);
    }
    // Panning goes on from the last position seen inside the view (the
    // press above was at (150, 350)).
    for_reset();
}

namespace
{

class ForestPanels : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        for_reset();
        for_first_time = 0;
        stg = stg_class();
        strcpy(stg.forest_file_name, "woods/good.for");
        forest.layers.resize(2);
        tree_info_struct t;
        t.s1 = 0.1f, t.sc = 0.5f, t.s2 = 0.3f, t.t1 = 0.2f, t.t2 = 0.6f, t.quads = 2;
        t.min_h = 4, t.max_h = 8, t.percent = 50, t.comment = "oak";
        forest.layers[0].trees.push_back(t);
    }
    void TearDown() override
    {
        for_reset();
        stg = stg_class();
        WidgetTest::TearDown();
    }
    static void click(float x, float y)
    {
        frame(x, y, 1);
        handle_for();
        frame(-1000, -1000);
        handle_for();
    }
};

} // namespace

TEST_F(ForestPanels, FieldsAndButtonsMarkTheForest)
{
    handle_for();
    EXPECT_EQ(for_is_dirty, 0);

    // The upper half of S1's second cell (tenths) adds 0.1.
    click(465, 150);
    EXPECT_NEAR(forest.layers[0].trees[0].s1, 0.2f, 1e-5);
    EXPECT_EQ(for_is_dirty, 1);

    // Add Tree appends the new type without selecting it.
    for_is_dirty = 0;
    click(250, 20);
    ASSERT_EQ(forest.layers[0].trees.size(), 2u);
    EXPECT_EQ(forest.layers[0].trees[1].comment, "New Tree");
    EXPECT_EQ(for_cur_tree, 0);
    EXPECT_EQ(for_is_dirty, 1);

    // The comment field takes the keyboard with the comment as it is: a
    // click alone marks nothing.
    for_is_dirty = 0;
    click(660, 43);
    EXPECT_EQ(mnw.field_active, 1024);
    EXPECT_EQ(forest.layers[0].trees[0].comment, "oak");
    EXPECT_EQ(for_is_dirty, 0);
    mnw.field_active = -1;

    // Deleting tree 0 of two leaves no tree selected for the rest of that
    // frame (no field takes the mouse); the next frame selects the former
    // tree 1.
    frame(330, 20, 1);
    handle_for();
    ASSERT_EQ(forest.layers[0].trees.size(), 1u);
    EXPECT_EQ(forest.layers[0].trees[0].comment, "New Tree");
    EXPECT_EQ(for_cur_tree, -1);
    frame(-1000, -1000);
    handle_for();
    EXPECT_EQ(for_cur_tree, 0);

    // Deleting layer 0 of two leaves no selection for the rest of that
    // frame; the next frame selects the former layer 1.
    for_is_dirty = 0;
    frame(130, 20, 1);
    handle_for();
    EXPECT_EQ(forest.layers.size(), 1u);
    EXPECT_EQ(for_cur_layer, -1);
    EXPECT_EQ(for_is_dirty, 1);
    frame(-1000, -1000);
    handle_for();
    EXPECT_EQ(for_cur_layer, 0);
    EXPECT_TRUE(forest.layers[0].trees.empty());

    // Add layer appends an empty layer and selects it.
    click(50, 20);
    EXPECT_EQ(forest.layers.size(), 2u);
    EXPECT_EQ(for_cur_layer, 1);
}

// A click into the comment field and one away, with this typed between:
// the comment goes on from its end, and the forest is marked only when the
// text changed (a Backspace and a letter in one frame too). The field takes
// 20 characters, accented letters one each; a longer comment read from a
// file is kept whole, but typing can't lengthen it. No blank is taken as
// the first character, which the reader would skip: what is saved reads
// back as the list shows it.
TEST_F(ForestPanels, TheCommentFieldEditsTheCommentAsItIs)
{
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    const std::string c19(19, 'c'), c20(20, 'c'), c21(21, 'c');
    std::string e15; // 15 accented letters, 30 bytes
    for (int i = 0; i < 15; ++i)
        e15 += "\xC3\xA9";
    const struct {
        std::string comment; // before
        const char* typed;   // letters, '\b' a Backspace; a frame each, '+' joins two
        std::string want;
        int dirty;
    } cases[] = {
        {"oak", "", "oak", 0},    {"oak", "s", "oaks", 1},   {"oak", "\b", "oa", 1},
        {"", "", "", 0},          {"", "\b", "", 0},         {"", "fir", "fir", 1},
        {c19, "x", c19 + "x", 1}, {c20, "x", c20, 0},        {c20, "\b", c19, 1},
        {c21, "", c21, 0},        {c21, "x", c21, 0},        {c21, "\b", c20, 1},
        {c21, "\bx", c20, 1},     {"oak", "\b+t", "oat", 1}, {e15, "abcdef", e15 + "abcde", 1},
        {"", " ", "", 0},         {"", " fir", "fir", 1},    {"f", " ", "f ", 1},
        {"f", "\b ", "", 1},      {"", "f\b+ ", "", 1},      {"", " + +f", "f", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment + " + " + c.typed);
        tree_info_struct& t = forest.layers[0].trees[0];
        t.comment = c.comment;
        for_is_dirty = 0;
        mnw.field_active = -1;
        stl_input = "typed elsewhere";
        handle_for();
        click(660, 43);
        ASSERT_EQ(mnw.field_active, 1024);
        EXPECT_EQ(t.comment, c.comment);
        // As the keyboard types: the keys of a frame, then the frame.
        for (const char* k = c.typed; *k; ++k) {
            if (*k == '+') continue;
            if (*k == '\b')
                utf8_pop_back(&stl_input);
            else
                utf8_append(&stl_input, *k);
            if (k[1] != '+') handle_for();
        }
        // The click away: the frame loop takes the keyboard at the press.
        field_active_at_press = mnw.field_active;
        mnw.field_active = -1;
        click(-1000, -1000);
        field_active_at_press = -1;
        EXPECT_EQ(t.comment, c.want);
        EXPECT_EQ(GenTreeName(0), c.want);
        EXPECT_EQ(for_is_dirty, c.dirty);

        std::string why;
        ASSERT_EQ(io_write_forest("saved.for", forest, &why), 1) << why;
        forest_info_struct back;
        ASSERT_EQ(io_read_forest("saved.for", back), 1);
        EXPECT_EQ(back.layers[0].trees[0].comment, GenTreeName(0));
    }
}

// Delete layer and Delete Tree clicked in the frame after deleting the
// first item (which leaves -1 selected) delete the item the list holds
// selected then: the first.
TEST_F(ForestPanels, DeletingTwiceInARowDeletesTheFirstItemsInTurn)
{
    forest.layers.resize(3);
    forest.layers[0].trees.resize(3);
    forest.layers[0].trees[2].comment = "elm";
    handle_for();
    for (int i = 0; i < 2; ++i) {
        frame(330, 20, 1); // Delete Tree
        handle_for();
    }
    ASSERT_EQ(forest.layers[0].trees.size(), 1u);
    EXPECT_EQ(forest.layers[0].trees[0].comment, "elm");
    for (int i = 0; i < 2; ++i) {
        frame(130, 20, 1); // Delete layer
        handle_for();
    }
    EXPECT_EQ(forest.layers.size(), 1u);
    EXPECT_TRUE(forest.layers[0].trees.empty());
}

// Add Tree after Add layer fills the new layer, and its first tree is the
// selection at once, whatever tree was selected in the layer before; the
// next Add Tree leaves the selection.
TEST_F(ForestPanels, AddLayerThenAddTreeFillsAndBoxesTheNewLayer)
{
    forest.layers[0].trees.push_back(forest.layers[0].trees[0]);
    for_cur_tree = 1;
    handle_for();
    click(50, 20);
    ASSERT_EQ(forest.layers.size(), 3u);
    EXPECT_EQ(for_cur_layer, 2);

    frame(250, 20, 1);
    handle_for();
    EXPECT_EQ(forest.layers[0].trees.size(), 2u);
    ASSERT_EQ(forest.layers[2].trees.size(), 1u);
    EXPECT_EQ(for_cur_tree, 0);
    frame(-1000, -1000);
    handle_for();
    for_cur_tree = 0;
    click(250, 20);
    ASSERT_EQ(forest.layers[2].trees.size(), 2u);
    EXPECT_EQ(for_cur_tree, 0);
}

// The edge fields push each other: stepped up to the other edge or past
// it, an edge takes it along to one step of the field (0.0001) beyond; to a
// step short of it, not. A lower edge stops a step short of 1, an upper one
// a step above 0, so that no rectangle is ever less than a step wide or high.
TEST_F(ForestPanels, EdgesNeverPassEachOther)
{
    const struct {
        const char* what;
        float x, y;   // the tenths cell, its upper (up) or lower (down) half
        float lo, hi; // the edges before: s1 and s2, or t1 and t2
        float want_lo, want_hi;
        bool s; // the s edges, else the t edges
    } cases[] = {
        {"S1 up, below S2", 465, 150, 0.1f, 0.3f, 0.2f, 0.3f, true},
        {"S1 up to a step below S2", 465, 150, 0.2f, 0.3001f, 0.3f, 0.3001f, true},
        {"S1 up to S2", 465, 150, 0.2f, 0.3f, 0.3f, 0.3001f, true},
        {"S1 up past S2", 465, 150, 0.25f, 0.3f, 0.35f, 0.3501f, true},
        {"S1 up to a step below the end", 465, 150, 0.8999f, 1, 0.9999f, 1, true},
        {"S1 up past the end", 465, 150, 0.95f, 0.97f, 0.9999f, 1, true},
        {"S2 down, above S1", 465, 30, 0.1f, 0.3f, 0.1f, 0.2f, true},
        {"S2 down to a step above S1", 465, 30, 0.1999f, 0.3f, 0.1999f, 0.2f, true},
        {"S2 down to S1", 465, 30, 0.2f, 0.3f, 0.1999f, 0.2f, true},
        {"S2 down past S1", 465, 30, 0.25f, 0.3f, 0.1999f, 0.2f, true},
        {"S2 down to a step above 0", 465, 30, 0, 0.1001f, 0, 0.0001f, true},
        {"S2 down past 0", 465, 30, 0, 0.05f, 0, 0.0001f, true},
        {"T1 up to a step below T2", 565, 150, 0.5f, 0.6001f, 0.6f, 0.6001f, false},
        {"T1 up to T2", 565, 150, 0.5f, 0.6f, 0.6f, 0.6001f, false},
        {"T1 up past T2", 565, 150, 0.55f, 0.6f, 0.65f, 0.6501f, false},
        {"T1 up, below T2", 565, 150, 0.2f, 0.6f, 0.3f, 0.6f, false},
        {"T1 up past the end", 565, 150, 0.95f, 0.97f, 0.9999f, 1, false},
        {"T2 down to a step above T1", 565, 80, 0.4999f, 0.6f, 0.4999f, 0.5f, false},
        {"T2 down to T1", 565, 80, 0.5f, 0.6f, 0.4999f, 0.5f, false},
        {"T2 down past T1", 565, 80, 0.55f, 0.6f, 0.4999f, 0.5f, false},
        {"T2 down, above T1", 565, 80, 0.2f, 0.6f, 0.2f, 0.5f, false},
        {"T2 down past 0", 565, 80, 0, 0.05f, 0, 0.0001f, false},
        // Edges read from a file at or past the ends of their ranges, or in
        // the wrong order: clicked, the edge comes within its range (moved
        // the way clicked where it can) and the other gives way.
        {"S1 read at 1, up", 465, 150, 1, 1.0302f, 0.9999f, 1, true},
        {"S1 read at 1, down", 465, 130, 1, 1.0302f, 0.9f, 1, true},
        {"S1 read just below 1, up", 465, 150, 0.99995f, 1, 0.9999f, 1, true},
        {"S1 read just above 1, up", 465, 150, 1.0001f, 1.1f, 0.9999f, 1, true},
        {"S1 read just above 1, down", 465, 130, 1.0001f, 1.1f, 0.9001f, 1, true},
        {"S1 read at 0, down", 465, 130, 0, 0.3f, 0, 0.3f, true},
        {"S1 read below 0, up", 465, 150, -0.5f, 0.3f, 0, 0.3f, true},
        {"S1 read below 0, down", 465, 130, -0.5f, 0.3f, 0, 0.3f, true},
        {"S1 read inside out, down", 465, 130, 1.5f, 1.6f, 0.9999f, 1, true},
        {"S1 read inside out, up", 465, 150, 0.6f, 0.4f, 0.7f, 0.7001f, true},
        {"S2 read at 0, down", 465, 30, -0.5f, 0, 0, 0.0001f, true},
        {"S2 read at 0, up", 465, 50, -0.5f, 0, 0, 0.1f, true},
        {"S2 read just above 0, down", 465, 30, 0, 0.00005f, 0, 0.0001f, true},
        {"S2 read below 0, down", 465, 30, -0.6f, -0.5f, 0, 0.0001f, true},
        {"S2 read inside out, up", 465, 50, -0.4f, -0.5f, 0, 0.0001f, true},
        {"S2 read at 1, up", 465, 50, 0.2f, 1, 0.2f, 1, true},
        {"S2 read above 1, up", 465, 50, 0.2f, 1.5f, 0.2f, 1, true},
        {"S2 read above 1, down", 465, 30, 0.2f, 1.5f, 0.2f, 1, true},
        {"S2 read inside out, down", 465, 30, 0.6f, 0.4f, 0.2999f, 0.3f, true},
        {"T1 read at 1, up", 565, 150, 1, 1.5f, 0.9999f, 1, false},
        {"T1 read just below 1, up", 565, 150, 0.99995f, 1, 0.9999f, 1, false},
        {"T1 read inside out, down", 565, 130, 1.5f, 1.2f, 0.9999f, 1, false},
        {"T1 read below 0, up", 565, 150, -0.5f, 0.3f, 0, 0.3f, false},
        {"T2 read at 0, down", 565, 80, -0.5f, 0, 0, 0.0001f, false},
        {"T2 read just above 0, down", 565, 80, 0, 0.00005f, 0, 0.0001f, false},
        {"T2 read inside out, up", 565, 100, -0.2f, -0.5f, 0, 0.0001f, false},
        {"T2 read above 1, up", 565, 100, 0.2f, 1.5f, 0.2f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree_info_struct& t = forest.layers[0].trees[0];
        float* lo = c.s ? &t.s1 : &t.t1;
        float* hi = c.s ? &t.s2 : &t.t2;
        *lo = c.lo;
        *hi = c.hi;
        for_is_dirty = 0;
        handle_for();
        click(c.x, c.y);
        EXPECT_NEAR(*lo, c.want_lo, 1e-6);
        EXPECT_NEAR(*hi, c.want_hi, 1e-6);
        EXPECT_EQ(for_is_dirty, 1);
    }
}

// What the forest screen shows in the frame of a click on an edge's tenths
// cell, and in the next, is what the forest holds once the other edge gave
// way: the edge fields (S1 and S2 at x 450, y 140 and 40; T1 and T2 at
// x 550, y 140 and 90) and the tree list's row of the tree (its middle row,
// from x 260). The frame of the click draws what the next one draws,
// primitive by primitive: the path in the changed colour from the first
// edit on, the tree's rectangle over the texture where its edges now lie.
TEST_F(ForestPanels, TheScreenShowsWhatTheForestHoldsInTheFrameOfAClick)
{
    const struct {
        const char* what;
        float x, y;                   // the click
        float s1, s2, t1, t2;         // before
        bool s;                       // the s edges shown, else the t edges
        const char *lo, *hi;          // as shown; none: no tree's fields
        int layer = -1;               // the layer selected of three, else one layer
        int tree = 0;                 // the tree selected
        const char* button = nullptr; // the label of the button clicked
    } cases[] = {
        {"S2 down to a step above S1", 465, 30, 0.3f, 0.3001f, 0.2f, 0.6f, true, "0.2000",
         "0.2001"},
        {"S1 up past S2", 465, 150, 0.25f, 0.3f, 0.2f, 0.6f, true, "0.3500", "0.3501"},
        {"T2 down past T1", 565, 80, 0.1f, 0.3f, 0.55f, 0.6f, false, "0.4999", "0.5000"},
        // The list buttons (drawn pressed in the frame of the click alone),
        // layer 1 selected of three (the second holds
        // "oak" and "elm", the third none): the lists show the count the
        // click left, their rows and their sliders' range. The new layer
        // is selected and empty: no tree panel.
        {"Add layer", 50, 20, 0.1f, 0.3f, 0.2f, 0.6f, true, nullptr, nullptr, 1, 0, "Add layer"},
        {"Delete layer", 130, 20, 0.1f, 0.3f, 0.2f, 0.6f, true, "0.1000", "0.3000", 1, 0,
         "Delete layer"},
        {"Add Tree", 250, 20, 0.1f, 0.3f, 0.2f, 0.6f, true, "0.1000", "0.3000", 1, 0, "Add Tree"},
        {"Delete Tree", 330, 20, 0.1f, 0.3f, 0.2f, 0.6f, true, "0.1000", "0.3000", 1, 1,
         "Delete Tree"},
    };
    forest.texture = ATL_SLOT; // any picture loaded: the view is drawn
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forest.layers.resize(1);
        forest.layers.resize(c.layer >= 0 ? 3 : 2); // those after the first empty
        forest.layers[0].trees.resize(1);
        tree_info_struct& t = forest.layers[0].trees[0];
        t.s1 = c.s1, t.s2 = c.s2, t.t1 = c.t1, t.t2 = c.t2;
        for_cur_layer = 0;
        if (c.layer >= 0) {
            forest.layers[1] = forest.layers[0];
            forest.layers[1].trees.push_back(forest.layers[0].trees[0]);
            forest.layers[1].trees[1].comment = "elm";
            for_cur_layer = c.layer;
        }
        for_cur_tree = c.tree;
        for_is_dirty = 0;
        handle_for();
        auto screen = [] { handle_for(); };
        const auto shots = c.button ? button_click_frames(c.x, c.y, c.button, screen)
                                    : click_frames(c.x, c.y, screen);
        EXPECT_EQ(for_is_dirty, 1);
        const float x = c.s ? 450 : 550, y_lo = 140, y_hi = c.s ? 40 : 90;
        for (size_t i = 0; i < shots.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "in the frame of the click" : "in the frame after");
            if (!c.lo) continue;
            EXPECT_EQ(mono_text(shots[i], x - 5, x + 55, y_lo - 10, y_lo + 10), c.lo);
            EXPECT_EQ(mono_text(shots[i], x - 5, x + 55, y_hi - 10, y_hi + 10), c.hi);
            EXPECT_EQ(line_at(shots[i], 260, 390, 90, 100), "oak");
        }
    }
}

// A height stepped in its field is written as the number shown, padded to
// six places, not as its float's own digits: above 16 those are not the
// decimal (40.1 is 40.099998 to "%f").
TEST_F(ForestPanels, ASteppedHeightIsWrittenAsTheNumberShown)
{
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    const struct {
        float x, y; // the tenths cell of Min H or Max H, its upper or lower half
        bool max;   // Max H, else Min H
        float held, stepped;
        const char* heights; // as written
    } cases[] = {
        {695, 150, false, 16.1f, 16.2f, "16.200000 8.000000"},
        {695, 130, false, 32.2f, 32.1f, "32.100000 8.000000"},
        {695, 100, true, 40.0f, 40.1f, "4.000000 40.100000"},
        {695, 80, true, 99.0f, 98.9f, "4.000000 98.900000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heights);
        tree_info_struct& t = forest.layers[0].trees[0];
        t.min_h = 4;
        t.max_h = 8;
        float& h = c.max ? t.max_h : t.min_h;
        h = c.held;
        handle_for();
        click(c.x, c.y);
        EXPECT_EQ(h, c.stepped);
        ASSERT_EQ(io_write_forest("out.for", forest), 1);
        const std::string text = TempDir::read(dir.path() + "out.for");
        EXPECT_NE(text.find(std::string(" 50.000000 ") + c.heights + " 2 0 oak\n"),
                  std::string::npos)
            << text;
    }
}

TEST(ForestNames, RowsOfTheLists)
{
    EXPECT_EQ(GenLayerName(0), "Layer 1");
    EXPECT_EQ(GenLayerName(9), "Layer 10");
    for_reset();
    forest.layers.resize(1);
    forest.layers[0].trees.resize(1);
    forest.layers[0].trees[0].comment = "birch";
    EXPECT_EQ(GenTreeName(0), "birch");
    EXPECT_EQ(GenTreeName(1), "");
    for_cur_layer = 3;
    EXPECT_EQ(GenTreeName(0), "");
    for_reset();
}
