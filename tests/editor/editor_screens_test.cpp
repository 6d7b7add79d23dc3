// The terrain and forest screens as the artist sees them, in a copy of the
// demo install folder after the program's own start-up. Each screenshot is
// read back before the frame is presented and kept in the test's folder
// (and in $VELDMARK_SCREENSHOT_DIR when that is set).
//
// Runs on whatever video driver the environment names: offscreen by default,
// the X server as the registration "EditorScreensOnX11" asks.
#include "editor/app.h"
#include "editor/terrain_editor.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "shell/startup.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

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
