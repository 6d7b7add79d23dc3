// The whole facade screen as the artist sees it, in a copy of the demo
// install folder: the program's start-up, the facade tab on the sample
// town-house, and a field changed with the mouse. Each screenshot is read back
// before the frame is presented and written into the test's folder (and into
// $VELDMARK_SCREENSHOT_DIR when that is set, for a person to look at).
//
// Runs on whatever video driver the environment names: offscreen by default,
// the X server as the registration "FacadeScreenOnX11" asks.
#include "editor/app.h"
#include "editor/facade_doc.h"
#include "editor/facade_editor.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/image_io.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "editor_fixture.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

const std::string screen_sample = "Custom Scenery/Sample Facade/townhouse.fac";

} // namespace

TEST(FacadeScreen, TheSampleInThePreviewAndAnEditInTheNextFrame)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    const TempDir& dir = program.dir;
    ASSERT_EQ(std::string(stg.facade_file_name), screen_sample);
    setup_for_mode(mode_facade);

    // The first facade frame reads the sample with its texture and builds
    // the preview; the second draws what the artist sees.
    frame(0, 0, 0, 0, 0);
    ASSERT_EQ(facade.lods.size(), 2u);
    ASSERT_GT(facade.tex_ref, 0);
    EXPECT_EQ(fac_needs_rebuild, 0);
    frame(0, 0, 0, 0, 0);
    const screenshot before = read_back();
    keep(dir, before, "facade_screen_before.png");

    // The building stands in the preview, textured: many colours of the
    // brick and windows, not a flat shape; the texture panel shows the same
    // picture flat.
    const pixel_rect preview = to_pixels(650, 200, 950, 500);
    const pixel_rect texture = to_pixels(100, 150, 612, 534);
    EXPECT_GT(colours_in(before, preview).size(), 40u);
    EXPECT_GT(colours_in(before, texture).size(), 40u);

    // One floor more, clicked on the upper half of the Floors field's last
    // cell: the next frame shows a taller building; the texture panel and
    // the path lines stay as they were. A preview setting, not an edit of
    // the document.
    const float h = (float)mnw.scr_dy;
    frame(595, h - 180, 1, 1, 0);
    EXPECT_EQ(fac_show_floors, 3);
    EXPECT_EQ(fac_is_dirty, 0);
    frame(595, h - 180, 0, 0, 1);
    frame(0, 0, 0, 0, 0);
    const screenshot after = read_back();
    keep(dir, after, "facade_screen_after.png");
    EXPECT_GT(differing(before, after, preview), 500);
    EXPECT_EQ(differing(before, after, texture), 0);
    EXPECT_EQ(differing(before, after, to_pixels(190, 5, 780, 35)), 0);

    MACIBM_finishup(1);
}

// The sample with a distance finer than its field shows, every LOD and wall
// shown in the fields and saved with no edit: the file Save writes straight
// after Open, and the document stays unchanged.
TEST(FacadeScreen, ShownFieldsLeaveTheSavedSampleAsRead)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    const TempDir& dir = program.dir;
    std::string text = TempDir::read(dir.path() + screen_sample);
    const size_t far = text.find("LOD 2000.000000 10000.000000");
    ASSERT_NE(far, std::string::npos);
    text.replace(far, 28, "LOD 2000.000000 10000.250000");
    dir.write(screen_sample, text);
    setup_for_mode(mode_facade);
    frame(0, 0, 0, 0, 0);
    ASSERT_EQ(facade.lods.size(), 2u);
    ASSERT_EQ(handle_save_facade(), 1);
    const std::string straight = TempDir::read(dir.path() + screen_sample);
    ASSERT_NE(straight.find("10000.25"), std::string::npos);

    for (size_t l = 0; l < facade.lods.size(); ++l)
        for (size_t w = 0; w < facade.lods[l].walls.size(); ++w) {
            fac_selected_lod = (int)l;
            fac_selected_wall = (int)w;
            frame(0, 0, 0, 0, 0);
            frame(0, 0, 0, 0, 0);
        }
    EXPECT_EQ(fac_is_dirty, 0);
    ASSERT_EQ(handle_save_facade(), 1);
    EXPECT_EQ(TempDir::read(dir.path() + screen_sample), straight);
    MACIBM_finishup(1);
}
