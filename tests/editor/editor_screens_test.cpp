// The terrain, forest and road screens as the artist sees them, in a copy of the
// demo install folder after the program's own start-up. Each screenshot is
// read back before the frame is presented and kept in the test's folder
// (and in $VELDMARK_SCREENSHOT_DIR when that is set).
//
// Runs on whatever video driver the environment names: offscreen by default,
// the X server as the registration "EditorScreensOnX11" asks.
#include "editor/app.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"
#include "editor/terrain_editor.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "shell/startup.h"
#include "editor_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

TEST(TerrainScreen, TwoTexturesOfTheDemoFolderBlended)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    setup_for_mode(mode_terrain);
    ter_tex1_path = "Custom Scenery/Sample Facade/textures/townhouse.png";
    ter_tex2_path = "Resources/bitmaps/intro.png";
    APP_handlekey(0, ' '); // reads both again
    ASSERT_TRUE(APP_slot_loaded(ter_tex1_ref));
    ASSERT_TRUE(APP_slot_loaded(ter_tex2_ref));

    // The square lies at raw window pixels, no interface offset added.
    const pixel_rect square = {300, 200, 800, 700};
    screenshot shots[3];
    const int modes[3] = {ter_mode_preview, ter_mode_tex_one, ter_mode_tex_two};
    for (int i = 0; i < 3; ++i) {
        ter_preview_mode = modes[i];
        frame(0, 0, 0, 0, 0);
        shots[i] = read_back();
    }
    keep(program.dir, shots[0], "terrain_screen.png");

    // Half of each picture under the even corner alphas: many colours, and
    // not the same as either picture alone anywhere over most of the square.
    EXPECT_GT(colours_in(shots[0], square).size(), 40u);
    EXPECT_GT(differing(shots[0], shots[1], square), 200000);
    EXPECT_GT(differing(shots[0], shots[2], square), 200000);
    // The corner sliders beside the square and the path lines are drawn the
    // same in every mode.
    EXPECT_EQ(differing(shots[0], shots[1], to_pixels(20, 40, 280, 150)), 0);
    EXPECT_EQ(differing(shots[0], shots[1], to_pixels(190, 5, 780, 35)), 0);
    MACIBM_finishup(1);
}

// The forest screen with the demo's sample forest: the first forest frame
// reads it with its texture.
static void open_sample_forest()
{
    strcpy(stg.forest_file_name, "Resources/default scenery/Sample Forest/mixed_woods.for");
    setup_for_mode(mode_forest);
    frame(0, 0, 0, 0, 0);
}

TEST(ForestScreen, TheSampleForestsRectanglesOverItsTexture)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    // The second forest frame draws what the artist sees.
    open_sample_forest();
    ASSERT_GE(forest.layers.size(), 2u);
    ASSERT_TRUE(APP_slot_loaded(forest.texture));
    EXPECT_EQ(for_is_dirty, 0);
    frame(0, 0, 0, 0, 0);
    const screenshot before = read_back();
    keep(program.dir, before, "forest_screen.png");

    // The texture fills the view, with the selected tree type's rectangle in
    // red and the others in green drawn over it.
    const pixel_rect view = to_pixels(50, 200, 550, 700);
    const std::set<unsigned> seen = colours_in(before, view);
    EXPECT_GT(seen.size(), 40u);
    EXPECT_EQ(seen.count(0xff0000u), 1u);
    EXPECT_EQ(seen.count(0x00ff00u), 1u);

    // The next tree type selected with the wheel over the tree list (a step
    // back moves down the list): the red rectangle moves, and nothing changes
    // outside the view but the list and the fields.
    mnw.mouse_x = 300;
    mnw.mouse_y = 100;
    mnw.wheel = -1;
    APP_update();
    frame(0, 0, 0, 0, 0);
    EXPECT_EQ(for_cur_tree, 1);
    const screenshot after = read_back();
    keep(program.dir, after, "forest_screen_next_tree.png");
    EXPECT_GT(differing(before, after, view), 20);
    EXPECT_EQ(differing(before, after, to_pixels(600, 200, 1000, 700)), 0);
    MACIBM_finishup(1);
}

// The selected rectangle is drawn over the others: the oak with both its
// edges stepped to 0.75 lies on the edges of the birch and of the bush and
// the fern, and shows in red there.
TEST(ForestScreen, TheSelectedRectangleShowsOverItsNeighbours)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    open_sample_forest();
    ASSERT_GE(forest.layers.size(), 2u);
    ASSERT_EQ(forest.layers[0].trees.at(1).comment, "oak");
    for_cur_layer = 0;
    for_cur_tree = 1;
    forest.layers[0].trees[1].s1 = forest.layers[0].trees[1].s2 = 0.75f;
    frame(0, 0, 0, 0, 0);
    const screenshot shot = read_back();
    keep(program.dir, shot, "forest_screen_oak_at_0.75.png");
    // s 0.75 lies at x 425 of the view; t 0.28 to 0.4 at y 340 to 400, above
    // the edge between the bush and the fern at t 0.25.
    const std::set<unsigned> seen = colours_in(shot, to_pixels(422, 340, 428, 400));
    EXPECT_EQ(seen.count(0xff0000u), 1u);
    EXPECT_EQ(seen.count(0x00ff00u), 0u);
    MACIBM_finishup(1);
}

// The road screen with the demo's sample network: the first road frame
// makes the test road; Space reads the sample.
static void open_sample_roads()
{
    setup_for_mode(mode_road);
    frame(0, 0, 0, 0, 0);
    road_path = "Resources/default scenery/Sample Objects/roads/roads.net";
    APP_handlekey(0, ' ');
}

TEST(RoadScreen, TheSampleNetworksHighwayInThePreviewTurnedByADrag)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    open_sample_roads();
    ASSERT_EQ(roads.road_types.size(), 3u);
    ASSERT_EQ(roads.textures.size(), 2u); // the sheet and the power lines
    ASSERT_TRUE(APP_slot_loaded(roads.textures[0]));
    ASSERT_EQ(roads.car_models.size(), 1u);
    ASSERT_FALSE(roads.car_models[0].empty());
    EXPECT_EQ(roa_is_dirty, 0);

    // The highway: lamp posts along both verges, power lines and four lanes
    // of cars. The first frame frames it, the second shows it framed.
    ASSERT_TRUE(roa_chain);
    roa_chain->type = 2;
    frame(0, 0, 0, 0, 0);
    frame(0, 0, 0, 0, 0);
    const screenshot before = read_back();
    keep(program.dir, before, "road_screen.png");
    size_t lamps = 0;
    for (const VmkObjPlacement& p : sObjs)
        lamps += p.object != nullptr && p.on_ground == 1 && p.y == 0;
    EXPECT_GE(lamps, 6u);
    // Framed on the 200 m road with its verges and wires.
    EXPECT_NEAR(roa_model_ctr[0], 0, 1);
    EXPECT_GT(roa_model_radius_sqr, 200.f * 200.f);

    // The road's texture in the preview: many colours, among them the
    // highway's asphalt and its white edge lines.
    const pixel_rect preview = to_pixels(10, 300, 1014, 708);
    const std::set<unsigned> seen = colours_in(before, preview);
    EXPECT_GT(seen.size(), 40u);
    auto near = [&seen](unsigned want, int tol) {
        for (unsigned c : seen) {
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d = std::max(
                    d, std::abs((int)((c >> (8 * k)) & 255) - (int)((want >> (8 * k)) & 255)));
            if (d <= tol) return true;
        }
        return false;
    };
    EXPECT_TRUE(near(0x424245u, 3)) << "no asphalt";
    EXPECT_TRUE(near(0xebebe5u, 12)) << "no edge line";

    // A drag across the preview turns the view: another picture in the
    // preview, the panels below as they were.
    frame(400, 500, 1, 1, 0);
    frame(600, 450, 0, 1, 0);
    frame(600, 450, 0, 0, 1);
    EXPECT_NEAR(roa_preview_psi, 10 + 200.0f / 1004 * 90, 1e-3);
    EXPECT_NEAR(roa_preview_the, 20 + 50.0f / 408 * 90, 1e-3);
    frame(0, 0, 0, 0, 0);
    const screenshot after = read_back();
    keep(program.dir, after, "road_screen_turned.png");
    EXPECT_GT(differing(before, after, preview), 20000);
    EXPECT_EQ(differing(before, after, to_pixels(10, 10, 1014, 285)), 0);
    MACIBM_finishup(1);
}

// The road preview clears the depth it and its objects' lights draw over
// itself: the frame is the same whatever depth the window held.
TEST(RoadScreen, SameFrameOverAnyDepthLeftInTheWindow)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    open_sample_roads();
    ASSERT_TRUE(roa_chain);
    roa_chain->type = 2; // the highway with its lamp posts
    frame(0, 0, 0, 0, 0);
    EXPECT_TRUE(same_frame_over_any_depth());
    MACIBM_finishup(1);
}

// [SECTION] Saves write what was edited, and only that

// The save panel answered with one path, as the artist would type it.
static std::string panel_answer;
static int answer_panel(int, int, std::string* path)
{
    *path = panel_answer;
    return 1;
}

// The lines of a file below the install folder.
static std::vector<std::string> lines_of(const TempDir& dir, const std::string& rel)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : TempDir::read(dir.path() + rel)) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The lines that differ between two files of as many lines.
static std::vector<std::string> changed_lines(const std::vector<std::string>& a,
                                              const std::vector<std::string>& b)
{
    std::vector<std::string> out;
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) out.push_back(a[i] + " -> " + b[i]);
    return out;
}

// The sample network with every type, part kind and part shown in its
// fields: saved, it is the file Save writes straight after Open. The width
// raised 8 to 9 and "edit objects" clicked: only the width's line changes,
// and the house keeps its lateral position of -1.5, beyond its field's -1.
TEST(RoadScreen, ShownFieldsLeaveTheSavedNetworkAsRead)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    open_sample_roads();
    ASSERT_TRUE(roa_chain);
    ASSERT_EQ(roads.road_types.size(), 3u);
    state_guard panel(fac_file_panel);
    fac_file_panel = answer_panel;
    const std::string folder = "Resources/default scenery/Sample Objects/roads/";

    panel_answer = folder + "straight.net";
    ASSERT_EQ(roa_save(), 1);
    for (const auto& entry : roads.road_types) {
        roa_chain->type = entry.first;
        const RoadDef_t::RoadType& t = entry.second;
        const size_t counts[4] = {t.segments.size(), t.wires.size(), t.objects.size(),
                                  t.cars.size()};
        int* indices[4] = {&roa_ed_seg, &roa_ed_wire, &roa_ed_obj, &roa_ed_car};
        for (int kind = 0; kind < 4; ++kind)
            for (size_t i = 0; i < counts[kind]; ++i) {
                roa_play_type = kind;
                *indices[kind] = (int)i;
                frame(0, 0, 0, 0, 0);
            }
    }
    EXPECT_EQ(roa_is_dirty, 0);
    panel_answer = folder + "shown";
    ASSERT_EQ(roa_save(), 1);
    EXPECT_EQ(TempDir::read(program.dir.path() + folder + "shown.net"),
              TempDir::read(program.dir.path() + folder + "straight.net"));

    roa_chain->type = 1;
    roa_play_type = roa_kind_segments;
    frame(0, 0, 0, 0, 0);
    frame(215, 160, 1, 1, 0); // the width's units cell, upper half
    frame(360, 222, 1, 1, 0); // "edit objects"
    frame(0, 0, 0, 0, 0);
    EXPECT_EQ(roa_play_type, roa_kind_objects);
    EXPECT_EQ(roads.road_types[1].objects[0].lat, -1.5f);
    EXPECT_EQ(roa_is_dirty, 1);
    panel_answer = folder + "edited.net";
    ASSERT_EQ(roa_save(), 1);
    const std::vector<std::string> changed =
        changed_lines(lines_of(program.dir, folder + "straight.net"),
                      lines_of(program.dir, folder + "edited.net"));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].find("ROAD_TYPE 1 "), 0u) << changed[0];
    EXPECT_NE(changed[0].find(" 9.0"), std::string::npos) << changed[0];

    panel.restore();
    MACIBM_finishup(1);
}

// A forest in texture pixels (SCALE 1024) with values finer than its fields
// show: every tree shown in its fields and saved with no edit (the name stays
// unchanged-green) is the file Save writes straight after Open; a percent
// stepped changes its tree's line alone.
TEST(ForestScreen, ShownTreesLeaveTheSavedForestAsRead)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    const std::string rel = "Resources/default scenery/Sample Forest/pixels.for";
    program.dir.write(rel, "A\n800\nFOREST\n\nTEXTURE trees.png\n\nLOD 4000\n\n"
                           "SCALE_X 1024\nSCALE_Y 1024\n\nSPACING 12 12\nRANDOM 4 0\n"
                           "TREE 0 0 253 512 128 12.5 7.25 18.75 2 0 fir\n"
                           "TREE 256 0 256 512 100 35 8 14 3 0 oak\n"
                           "TREE 768 256 256 255 64 30 0.5 1.55 1 1 fern\n");
    strcpy(stg.forest_file_name, rel.c_str());
    setup_for_mode(mode_forest);
    frame(0, 0, 0, 0, 0);
    ASSERT_EQ(forest.layers.size(), 2u);
    ASSERT_EQ(handle_save_forest(), 1);
    const std::string straight = TempDir::read(program.dir.path() + rel);
    const std::vector<std::string> straight_lines = lines_of(program.dir, rel);

    for (size_t l = 0; l < forest.layers.size(); ++l)
        for (size_t i = 0; i < forest.layers[l].trees.size(); ++i) {
            for_cur_layer = (int)l;
            for_cur_tree = (int)i;
            frame(0, 0, 0, 0, 0);
            frame(0, 0, 0, 0, 0);
        }
    EXPECT_EQ(for_is_dirty, 0);
    ASSERT_EQ(handle_save_forest(), 1);
    EXPECT_EQ(TempDir::read(program.dir.path() + rel), straight);

    for_cur_layer = 0;
    for_cur_tree = 0;
    frame(0, 0, 0, 0, 0);
    frame(795, 150, 1, 1, 0); // the percent's last cell, upper half: 13 shown, 14 stored
    frame(0, 0, 0, 0, 0);
    EXPECT_EQ(forest.layers[0].trees[0].percent, 14.0f);
    EXPECT_EQ(for_is_dirty, 1);
    ASSERT_EQ(handle_save_forest(), 1);
    const std::vector<std::string> changed =
        changed_lines(straight_lines, lines_of(program.dir, rel));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_NE(changed[0].find(" fir -> TREE"), std::string::npos) << changed[0];
    MACIBM_finishup(1);
}
