// The demo install folder's sample beach, line paint, draped polygon and
// string of lights read with their textures and objects, and build.
#include "assets/beach.h"
#include "assets/feature_defs.h"

#include "assets/obj_model.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "recording_receiver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Counts the objects a build places and keeps nothing else about them. Only the local-coordinate
// call adds to the count; the lon/lat one is ignored.
class CountingPlacer : public REN_extrude_object
{
  public:
    int count = 0;
    float extrude_obj(float, float, float, float, bool, float, obj_mod_struct*) override
    {
        ++count;
        return 0;
    }
    void extrude_obj_lonlat(double, double, float, float, obj_mod_struct*, float*) override {}
};

} // namespace

TEST(SampleFeatures, ReadWithTheirResourcesAndBuild)
{
    const std::string demo = std::string(VELDMARK_DEMO_DIR) + "/";
    TestGLContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    OGL_forget_state();
    // These tables are globals that outlive a test, and a failed ASSERT leaves a test before its
    // closing resets, so they are emptied before reading as well.
    tman = tman_class();
    tex_hash.clear();
    obj_cache_reset();
    g_light_info = REN_light_table();
    // Puts the old texture resolution back on every way out, early returns included.
    state_guard keep(mnw.tex_res);
    mnw.tex_res = 5;
    {
        ScopedInstallFolder inst(demo);
        const std::string folder = "Resources:default scenery:Sample Features:";

        BeachDef_t beach;
        ASSERT_EQ(LoadBeachDef(folder + "shore.bch", beach), 1);
        // The texture is an index into tman.refs. The stored path has slashes for the colons, with
        // the picture in the definition's own folder.
        EXPECT_EQ(tman.refs[(size_t)beach.texture].path,
                  "Resources/default scenery/Sample Features/beach.png");
        EXPECT_EQ(beach.tile_length[1], 20);
        // Sand meeting shingle along a 100 m shore: each run ends or starts
        // with its transition tile.
        RecordingReceiver r;
        // Three points make two 50 m pieces, and {1, 2} has one entry for each.
        EXPECT_EQ(
            BuildBeach(beach, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, {}, {1, 2}, false, false, &r),
            1);
        const std::vector<RecordedPatch> quads = r.primitives();
        // Stops here on an empty list, where front() and back() would be undefined.
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(quads.front().s(0), 0.5f); // the first sand tile
        EXPECT_EQ(quads.back().s(3), 0.5f);  // the last shingle tile ends at its s1

        REN_line_paint_def paint;
        ASSERT_EQ(REN_read_line_paint(0, 0, folder + "edge_line.lin", paint), 1);
        EXPECT_EQ(paint.s_right, std::vector<float>({0.25f, 0.5f}));

        REN_draped_poly_def apron;
        ASSERT_EQ(REN_read_draped_poly(0, 0, folder + "apron.pol", apron), 1);
        EXPECT_EQ(apron.layer, 1001);

        REN_obj_string_def lamps;
        ASSERT_EQ(REN_read_obj_string(
                      0, 0, "Resources:default scenery:Sample Objects:lamp_string.str", lamps),
                  1);
        ASSERT_EQ(lamps.groups.size(), 1u);
        EXPECT_EQ(obj_get_path(lamps.groups[0][0]),
                  "Resources/default scenery/Sample Objects/objects/kiosk.obj");
        REN_bezier_placement line;
        line.param = 25;
        line.chains = {{0, 0, 0, 100, 0, 0}};
        CountingPlacer placer;
        EXPECT_EQ(REN_build_obj_string(lamps, line, &placer), 1);
        // 100 / 25 = 4 objects along the line; one at both ends would make 5.
        EXPECT_EQ(placer.count, 4);
    }
    // Runs while gl is still alive, since locals are destroyed only when the function returns, and
    // leaves empty tables to the next test.
    obj_cache_reset();
    tman = tman_class();
    tex_hash.clear();
    g_light_info = REN_light_table();
}
