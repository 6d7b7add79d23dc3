// Every editor screen laid out with the longest texts its fields take: each
// text inside its box and the window, no text over another or over a
// control, no control over another. The interface records where a frame put
// its texts and controls (ui/layout_log.h); screenshots are kept in the
// test's folder (and in $VELDMARK_SCREENSHOT_DIR when that is set).
#include "editor/app.h"
#include "editor/facade_doc.h"
#include "editor/facade_editor.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"
#include "editor/terrain_editor.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/world_start.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "shell/app_hooks.h"
#include "shell/startup.h"
#include "ui/layout_log.h"
#include "editor_fixture.h"
#include "layout_check.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The faults of the next frame's layout over the whole window; the layout
// into *kept when given.
std::vector<std::string> faults_of_frame(std::vector<BTN_layout_box>* kept = nullptr)
{
    std::vector<BTN_layout_box> log;
    BTN_layout_start(&log);
    frame(0, 0, 0, 0, 0);
    BTN_layout_stop();
    const float s = mnw.ui_scale;
    std::vector<std::string> faults =
        layout_faults(log, 0, 0, (float)mnw.x_res / s, (float)mnw.y_res / s);
    if (kept) *kept = log;
    return faults;
}

// A path of n characters in the settings' path fields (they hold 499).
std::string long_name(size_t n, char c = 'x')
{
    return std::string(n, c);
}

// The room between a field's label and the nearest control that starts and
// ends left of it in the same row (window units; below 0 when they overlap;
// a panel around the label is none); -1e9 when the label is not drawn.
float label_gap(const std::vector<BTN_layout_box>& log, const std::string& label)
{
    for (const BTN_layout_box& t : log) {
        if (t.kind != BTN_layout_box::text || t.what != label || t.owner < 0) continue;
        float gap = 1e9f;
        for (size_t i = 0; i < log.size(); ++i) {
            const BTN_layout_box& c = log[i];
            if (c.kind != BTN_layout_box::control || (int)i == t.owner || c.x0 >= t.x0 ||
                c.x1 >= t.x1 || c.y1 < t.y0 || c.y0 > t.y1)
                continue;
            gap = std::min(gap, t.x0 - c.x1);
        }
        return gap;
    }
    return -1e9f;
}

} // namespace

TEST(ScreenLayout, FacadeScreen)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    // The selections live for the whole run: the first LOD and wall.
    fac_selected_lod = fac_selected_wall = 0;
    setup_for_mode(mode_facade);
    frame(0, 0, 0, 0, 0);
    ASSERT_EQ(facade.lods.size(), 2u);
    std::vector<BTN_layout_box> log;
    EXPECT_EQ(listed(faults_of_frame(&log)), "") << "the sample with a wall";
    const screenshot shot = read_back();
    keep(program.dir, shot, "layout_facade.png");
    // The cut lines (magenta) run over the texture and the panel ruler, not
    // over the status line in the strip between them.
    const BTN_layout_box* status = nullptr;
    for (const BTN_layout_box& b : log)
        if (b.what.find(" floors, ") != std::string::npos) status = &b;
    ASSERT_TRUE(status);
    int magenta = 0, in_view = 0;
    const pixel_rect view = to_pixels(100, 152, 612, 530);
    const float s = mnw.ui_scale; // the log is in window units
    for (int y = (int)(status->y0 * s); y < (int)(status->y1 * s); ++y)
        for (int x = (int)(status->x0 * s); x < (int)(status->x1 * s); ++x)
            magenta += shot.at(x, y) == 0xff00ff;
    for (int y = view.y0; y < view.y1; ++y)
        for (int x = view.x0; x < view.x1; ++x)
            in_view += shot.at(x, y) == 0xff00ff;
    EXPECT_EQ(magenta, 0);
    EXPECT_GT(in_view, 500);

    // A LOD without walls shows its hint where the wall list stands.
    facade.lods.emplace_back();
    fac_selected_lod = 2;
    EXPECT_EQ(listed(faults_of_frame()), "") << "a LOD without walls";
    keep(program.dir, read_back(), "layout_facade_no_walls.png");

    facade.lods.clear();
    EXPECT_EQ(listed(faults_of_frame()), "") << "no LOD";

    // A facade path as long as the settings hold, in both path lines.
    const std::string path = "Custom Scenery/" + long_name(480) + ".fac";
    memcpy(stg.facade_file_name, path.c_str(), path.size() + 1);
    EXPECT_EQ(listed(faults_of_frame()), "") << "a path of 499 characters";
    fac_selected_lod = 0;
    MACIBM_finishup(1);
}

TEST(ScreenLayout, ForestScreenWithATreeCommentOfFiveThousandCharacters)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    const TempDir& dir = program.dir;
    dir.write("Custom Scenery/Long/tree.png",
              TempDir::read(dir.path() + "Custom Scenery/Sample Facade/textures/townhouse.png"));
    dir.write("Custom Scenery/Long/long.for",
              "A\n800\nFOREST\n\nTEXTURE tree.png\nLOD 20000\nSPACING 100 100\nRANDOM 100 "
              "100\nTREE 0 0 128 128 64 50 4 6 2 0 " +
                  long_name(5000, 'C') + "\n");
    const std::string path = "Custom Scenery/Long/long.for";
    memcpy(stg.forest_file_name, path.c_str(), path.size() + 1);
    setup_for_mode(mode_forest);
    frame(0, 0, 0, 0, 0);
    ASSERT_EQ(forest.layers.size(), 1u);
    ASSERT_EQ(forest.layers[0].trees[0].comment.size(), 5000u);
    std::vector<BTN_layout_box> log;
    EXPECT_EQ(listed(faults_of_frame(&log)), "");
    keep(dir, read_back(), "layout_forest.png");
    // The tree fields stand in columns, each label right of the field before
    // it, and at least 10 units clear of it.
    for (const char* label : {"T1", "T2", "Min H", "Max H", "Percent", "Quads"})
        EXPECT_GE(label_gap(log, label), 10.0f) << label;

    // The path line, once the forest is read, with a path of 499 characters.
    const std::string long_path = "Custom Scenery/" + long_name(480) + ".for";
    memcpy(stg.forest_file_name, long_path.c_str(), long_path.size() + 1);
    EXPECT_EQ(listed(faults_of_frame()), "") << "a path of 499 characters";
    MACIBM_finishup(1);
}

TEST(ScreenLayout, TerrainScreen)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    setup_for_mode(mode_terrain);
    frame(0, 0, 0, 0, 0);
    EXPECT_EQ(listed(faults_of_frame()), "") << "no textures";
    keep(program.dir, read_back(), "layout_terrain.png");
    ter_tex1_path = long_name(499);
    ter_tex2_path = long_name(499, 'M');
    EXPECT_EQ(listed(faults_of_frame()), "") << "paths of 499 characters";
    MACIBM_finishup(1);
}

TEST(ScreenLayout, RoadScreen)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    setup_for_mode(mode_road);
    frame(0, 0, 0, 0, 0);
    EXPECT_EQ(listed(faults_of_frame()), "") << "no road file";

    // The sample roads, each kind of part in the editing panel.
    road_path = "Resources/default scenery/Sample Objects/roads/roads.net";
    ASSERT_TRUE(roa_reread());
    for (int kind : {roa_kind_segments, roa_kind_wires, roa_kind_objects, roa_kind_cars}) {
        roa_play_type = kind;
        EXPECT_EQ(listed(faults_of_frame()), "") << "kind " << kind;
    }
    keep(program.dir, read_back(), "layout_road.png");

    // An object name as long as its field takes (499 characters).
    roa_play_type = roa_kind_objects;
    ASSERT_TRUE(roa_chain);
    RoadDef_t::RoadType& type = roads.road_types[roa_chain->type];
    ASSERT_FALSE(type.objects.empty());
    type.objects[0].name = "../objects/" + long_name(484) + ".obj";
    EXPECT_EQ(listed(faults_of_frame()), "") << "an object name of 499 characters";
    MACIBM_finishup(1);
}

// The degree view with its start tile loaded, as the program shows it: the
// frames that load the tile (and show the load's progress) come first.
TEST(ScreenLayout, DegreeView)
{
    state_guard keep(MACIBM_world_hooks, geoid, pmap);
    {
        DemoProgram program;
        if (!program.start()) GTEST_SKIP() << "no video driver here";
        APP_install_hooks();
        init_world_rendering();
        setup_for_mode(mode_degree);
        for (int i = 0; i < 3; ++i)
            frame(0, 0, 0, 0, 0);
        EXPECT_EQ(listed(faults_of_frame()), "");
        master_region.mark_all_for_death();
        master_region.start_region();
        master_region.finish_region();
        MACIBM_finishup(1);
    }
}
