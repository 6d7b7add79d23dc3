// The tile load driver over packages in a temporary install folder: the
// degree it makes (clamped and wrapped), which sources complete it, overlays
// kept beside a whole tile or the water, a failed DSF tile followed by an ENV
// tile, and the save request.

#include "scenery/tile_load.h"

#include "engine/bkgndtask.h"
#include "engine/region.h"
#include "foundation/globals.h"

#include "env_load_fixture.h"
#include "test_region.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{

class TileLoad : public EnvLoadTest
{
  protected:
    void SetUp() override
    {
        EnvLoadTest::SetUp();
        REN_bkgndtask::reset_queue();
    }
    void TearDown() override
    {
        test_region_clear();
        IO_scene_finish();
        EXPECT_FALSE(loader_queued());
        REN_bkgndtask::reset_queue();
        EnvLoadTest::TearDown();
    }
    // A DSF tile of properties only, written as the package's tile.
    void write_dsf(const char* package, std::vector<std::pair<std::string, std::string>> props)
    {
        DSF_ComposeTile t;
        t.props = std::move(props);
        const std::string rel = std::string(package) + test_tile_name;
        dir.write(rel, "");
        ASSERT_EQ(DSF_ComposeFile(dir.path() + rel, t), 1);
    }
    // The degree that the last load made.
    REN_degree* loaded()
    {
        return master_region.degrees.empty() ? nullptr : master_region.degrees.back();
    }
    static bool has_water(const REN_degree* d)
    {
        for (REN_layer* l = d->layers; l; l = l->next)
            if (l->number == 5 && l->state && l->state->matches_base(138)) return true;
        return false;
    }
    static bool loader_queued()
    {
        for (REN_bkgndtask* t : REN_bkgndtask::task_queue)
            if (std::string(t->get_name()) == "load textures") return true;
        return false;
    }
};

} // namespace

TEST_F(TileLoad, DegreeIsClampedAndWrapped)
{
    const struct {
        int lat, lon, want_lat, want_lon;
    } cases[] = {
        {90, -118, 89, -118}, {-95, -118, -90, -118}, {34, 180, 34, -180},
        {34, -181, 34, 179},  {34, 725, 34, 5},
    };
    for (const auto& c : cases) {
        IO_scene(0, c.lat, 7, c.lon, -3);
        REN_degree* d = loaded();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lat, c.want_lat) << c.lat << " " << c.lon;
        EXPECT_EQ(d->lon, c.want_lon) << c.lat << " " << c.lon;
        EXPECT_EQ(d->lat_os, 7);
        EXPECT_EQ(d->lon_os, -3);
        EXPECT_EQ(d->has_scenery, 0); // nothing installed there: water
        EXPECT_TRUE(has_water(d));
        EXPECT_EQ(master_region.find_lon_lat(c.want_lon, c.want_lat), d);
    }
    EXPECT_EQ(stl_global, "Will read scenery file lat=34, lon=  5.");
    EXPECT_NE(log().find("DEF load time: "), std::string::npos);
    EXPECT_TRUE(loader_queued());
}

TEST_F(TileLoad, OverlayThenWholeTileKeepsBoth)
{
    write_dsf(test_overlay_package, {{"sim/overlay", "1"}, {"sim/exclude_obj", "1/2/3/4"}});
    write_dsf(test_package, {{"sim/exclude_obj", "5/6/7/8"}});
    IO_scene(0, 34, 0, -118, 0);
    REN_degree* d = loaded();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->has_scenery, 1);
    EXPECT_EQ(d->exclusions[excl_obj], (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(has_water(d));
    // The degree was completed: neither tile carried terrain to its edges.
    EXPECT_NE(log().find("WARNING: 34,-118"), std::string::npos);
}

TEST_F(TileLoad, OnlyAnOverlayGetsTheWaterBesideIt)
{
    write_dsf(test_overlay_package, {{"sim/overlay", "1"}, {"sim/exclude_obj", "1/2/3/4"}});
    IO_scene(0, 34, 0, -118, 0);
    REN_degree* d = loaded();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->has_scenery, 0);
    EXPECT_EQ(d->exclusions[excl_obj], (std::vector<float>{1, 2, 3, 4}));
    EXPECT_TRUE(has_water(d));
}

// Which tiles the driver reads, in which order, and whether the degree ends
// complete, for the tiles that the two packages (the overlay package first)
// hold. The log names each tile read and the water tile.
TEST_F(TileLoad, PackagesAreReadInOrderUntilOneCompletesTheDegree)
{
    enum { none = 0, base = 1, overlay = 2, env = 4 };
    const struct {
        int first, second;
        const char* reads;
        int has_scenery;
    } cases[] = {
        {none, none, "DEF", 0},
        {base, overlay, "DSF Over", 1},
        {overlay, base, "DSF Over, DSF Test", 1},
        {overlay, none, "DSF Over, DEF", 0},
        {overlay, overlay, "DSF Over, DSF Test, DEF", 0},
        {overlay | env, none, "DSF Over, DEF", 0}, // an overlay's package is done with
        {overlay | env, env, "DSF Over, ENV Test", 1},
        {base | env, none, "DSF Over", 1},
        {env, base, "ENV Over", 1},
        {none, env, "ENV Test", 1},
        {none, overlay | env, "DSF Test, DEF", 0},
    };
    const struct {
        const char* package;
        const char* name;
    } packages[2] = {{test_overlay_package, "Over"}, {test_package, "Test"}};
    const std::string env_tile = "Earth nav data/+30-120/+34-118.env";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        for (int k = 0; k < 2; ++k) {
            const int holds = k == 0 ? c.first : c.second;
            const std::string p = packages[k].package;
            std::remove((dir.path() + p + test_tile_name).c_str());
            std::remove((dir.path() + p + env_tile).c_str());
            if (holds & base) write_dsf(p.c_str(), {{"sim/exclude_obj", "1/2/3/4"}});
            if (holds & overlay) write_dsf(p.c_str(), {{"sim/overlay", "1"}});
            if (holds & env) dir.write(p + env_tile, ENV_ComposeBytes(tile()));
        }
        const size_t before = log().size();
        test_region_clear();
        IO_scene(0, 34, 0, -118, 0);
        REN_degree* d = loaded();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->has_scenery, c.has_scenery);
        // The tiles read, from the load-time lines of the log.
        std::istringstream lines(log().substr(before));
        std::string line, reads;
        while (std::getline(lines, line)) {
            const size_t at = line.find(" load time: ");
            if (at == std::string::npos) continue;
            std::string read = line.substr(0, at);
            for (const auto& p : packages)
                if (line.find(p.package) != std::string::npos) read += std::string(" ") + p.name;
            reads += (reads.empty() ? "" : ", ") + read;
        }
        EXPECT_EQ(reads, c.reads);
    }
}

TEST_F(TileLoad, FailedDsfThenEnvCompletesWithOneWarning)
{
    dir.write(std::string(test_package) + test_tile_name, "QVRAEDSX" + std::string(40, '\0'));
    dir.write(env_tile_rel, ENV_ComposeBytes(tile()));
    IO_scene(0, 34, 0, -118, 0);
    REN_degree* d = loaded();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->has_scenery, 1);
    EXPECT_NE(d->layers, nullptr);
    EXPECT_EQ(log().find(" for water."), std::string::npos); // no water tile
    const std::string warning = "WARNING: got error on DSF load for 34,-118,Custom Scenery/Test/\n";
    const std::string text = log();
    ASSERT_NE(text.find(warning), std::string::npos);
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos);
    EXPECT_EQ(text.find("WARNING: got error on DSF load", text.find(warning) + 1),
              std::string::npos);
}

TEST_F(TileLoad, SaveRequestOnlyWarnsAndQueuesTheLoader)
{
    IO_scene(1, 34, 0, -118, 0);
    EXPECT_TRUE(master_region.degrees.empty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("DSF-file saving not yet supported!"), std::string::npos);
    EXPECT_TRUE(loader_queued());
    // Any other mode loads nothing either.
    REN_bkgndtask::reset_queue();
    IO_scene(2, 34, 0, -118, 0);
    EXPECT_TRUE(master_region.degrees.empty());
    EXPECT_TRUE(loader_queued());
}
