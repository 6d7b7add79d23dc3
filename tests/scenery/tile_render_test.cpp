// The demo's sample DSF tile, its sample ENV tile and a degree of water,
// each loaded through the tile load driver and drawn from straight above
// through the terrain draw pass as the flat map, read back and written as
// PNG pictures; land and water take the map's land and water colours and
// the tile fills its part of the picture.

#include "scenery/tile_load.h"

#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/graphstate_terrain.h"
#include "engine/region.h"
#include "engine/terrain_draw.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "scenery/env_load.h"

#include "demo_scenery.h"
#include "test_camera.h"
#include "test_region.h"
#include "test_support.h"
#include "tile_reference.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const int side = 128; // picture size, pixels
const unsigned land = 0x00ff00, water = 0x0000ff;

// A slot holding a 2 x 2 texture of one colour (0xRRGGBB).
void solid_texture(int slot, unsigned rgb)
{
    test_solid_texture(slot, (unsigned char)(rgb >> 16), (unsigned char)(rgb >> 8),
                       (unsigned char)rgb);
}

// Colour counts over a picture, by 0xRRGGBB.
struct census {
    int land = 0, water = 0, blank = 0, other = 0;
};

class TileRender : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        UTL_stat::init_stats();
        demo.reset(new ScopedDemoScenery(dir, package()));
        kept_.save(geoid, atmo.radius, atmo.planet, stg);
        atmo.radius = 6378145.0f;
        atmo.planet = 0;
    }
    void TearDown() override
    {
        test_region_clear();
        REN_bkgndtask::reset_queue();
        demo.reset();
        kept_.restore();
    }
    // Loads the degree from the demo's packages with the reference point at
    // its centre, draws it from above as the flat map, writes the picture
    // and counts its colours.
    census render(int lat, int lon, const std::string& picture)
    {
        tile_reference_set(lat, lon);
        IO_scene(0, lat, 0, lon, 0);
        solid_texture(tex_slot_flat_land, land);
        solid_texture(tex_slot_flat_water, water);

        xcam_class cam;
        // 140 km across, north up: the degree and a margin around it.
        cam.SetupOrtho(-70000, 70000, -70000, 70000, 1000, 400000);
        cam.LookAtPtFromPt(0, 200000, 0, 0, 0, 0, 0, 0, -1);
        test_load_camera(cam, side);
        stg.plot_mode = 2;
        OGL_terrain_grid(1, 2, 0, &cam);

        std::vector<unsigned char> px((size_t)side * side * 4);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::string png;
        EXPECT_EQ(IMG_write_png(px.data(), side, side, 4, &png), 1);
        dir.write(picture, png);
        census c;
        for (size_t i = 0; i < px.size(); i += 4) {
            const unsigned rgb = (unsigned)px[i] << 16 | (unsigned)px[i + 1] << 8 | px[i + 2];
            if (rgb == land)
                ++c.land;
            else if (rgb == water)
                ++c.water;
            else if (rgb == 0)
                ++c.blank;
            else
                ++c.other;
        }
        return c;
    }
    // The scenery package fixture added to the demo folder; none.
    virtual std::string package() const { return ""; }
    TestGLContext gl{side, side};
    TempDir dir;
    std::unique_ptr<ScopedDemoScenery> demo;
    state_guard kept_;
};

// The demo folder with a package exporting the legacy road network as a
// file that is no road network (fixture "badroadsnet").
class TileRenderBadRoads : public TileRender
{
  protected:
    std::string package() const override { return "badroadsnet"; }
};

// The degree covers about 92 x 111 km of the 140 km picture.
const int degree_pixels = (int)(side * side * (92.0 / 140) * (111.0 / 140));

} // namespace

TEST_F(TileRender, WaterDegreeIsAllWater)
{
    const census c = render(10, 10, "water.png"); // no scenery installed there
    EXPECT_EQ(c.land, 0);
    EXPECT_EQ(c.other, 0);
    EXPECT_GT(c.water, degree_pixels * 95 / 100);
    EXPECT_GT(c.blank, 0); // the margin
}

TEST_F(TileRender, SampleDsfTileIsMostlyLand)
{
    const census c = render(34, -118, "sample_dsf.png");
    EXPECT_GT(c.land, degree_pixels / 2);
    EXPECT_GT(c.water, degree_pixels / 20); // the sea along its west edge
    EXPECT_GT(c.land + c.water + c.other, degree_pixels * 95 / 100);
}

TEST_F(TileRender, SampleEnvTileIsMostlyLand)
{
    const census c = render(35, -118, "sample_env.png");
    EXPECT_GT(c.land, degree_pixels / 2);
    EXPECT_GT(c.water, degree_pixels / 20); // the coast along its west edge
    EXPECT_GT(c.land + c.water + c.other, degree_pixels * 95 / 100);
}

// The sample DSF tile names the legacy road network, which the package
// replaces with junk: the report names the package, the install's own
// network is read and the tile draws as without the package.
TEST_F(TileRenderBadRoads, SampleDsfTileKeepsItsTerrainAndTheInstallsRoads)
{
    const census c = render(34, -118, "sample_dsf_bad_roads.png");
    EXPECT_GT(c.land, degree_pixels / 2);
    EXPECT_GT(c.water, degree_pixels / 20);
    EXPECT_GT(c.land + c.water + c.other, degree_pixels * 95 / 100);
    const std::string log = demo->log();
    EXPECT_NE(log.find("***Error with scenery file \"Custom Scenery/badroadsnet/junk.net\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Could not load network def! lib/legacy/roads.net; the installed "
                       "Resources/default scenery/Sample Objects/roads/roads.net is used."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Error loading the scenery package:\nCustom Scenery/Sample Tile/"),
              std::string::npos)
        << log;
    REN_degree* deg = master_region.find_lon_lat(-118, 34);
    ASSERT_NE(deg, nullptr);
    EXPECT_FALSE(deg->road_defs.road_types.empty());
}
