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

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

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

TEST(ForestScreen, TheSampleForestsRectanglesOverItsTexture)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    strcpy(stg.forest_file_name, "Resources/default scenery/Sample Forest/mixed_woods.for");
    setup_for_mode(mode_forest);

    // The first forest frame reads the sample with its texture; the second
    // draws what the artist sees.
    frame(0, 0, 0, 0, 0);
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
