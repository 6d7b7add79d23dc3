// Approach light systems along a profile that clears the ground, their
// flush lights on pavement, and sea-lane buoys on open water only.

#include "airports/apt_app_lights.h"

#include "airports/apt_light_place.h"

#include "airports/light_library.h"
#include "light_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

const float ft = 0.3048f;
const int FAA_5C = 34, FAA_5C_5 = 37, RAIL_rabbit = 32, app_inset = 56;
const int app_malsr = 5, app_odals = 12;

// A runway 45 m by 1000 m along z; end 0 at z = 500, its approach towards +z.
class AppLightsTest : public LightTest
{
  protected:
    void SetUp() override
    {
        LightTest::SetUp();
        rw = straight_runway(&rwy, 45, 1000);
        // The bar's flush lights as the library spells them out.
        for (float o : {1.524f, 0.0f, 0.762f, -0.762f, -1.524f})
            kLightSubs[FAA_5C].push_back({app_inset, o});
    }
    void lay(int kind, float threshold = 0, float elevation = 0, LightTree* ground = nullptr)
    {
        placer.placed.clear();
        cache = nullptr;
        splat_app_lights(&rw, threshold, 0, 0, kAppLightTables[kind], app_light_scale, elevation,
                         flatten_follow, &placer, ground ? &ground->tree : &terrain.tree,
                         &built.tree, cache);
    }
    // Distance in feet from the runway end.
    static float feet(const Placed& p) { return (p.z - 500) / ft; }

    vec_rwy_struct rwy;
    REN_runway_t rw;
};

TEST_F(AppLightsTest, MalsrOnFlatGround)
{
    terrain.bands({{-4096, 4096, 2}});
    lay(app_malsr);
    const struct {
        int model;
        float feet, tag;
    } want[] = {
        {FAA_5C, 200, 0},         {FAA_5C, 400, 0},         {FAA_5C, 600, 0},
        {FAA_5C, 800, 0},         {FAA_5C_5, 1000, 0},      {FAA_5C, 1200, 0},
        {FAA_5C, 1400, 0},        {RAIL_rabbit, 1600, 504}, {RAIL_rabbit, 1800, 503},
        {RAIL_rabbit, 2000, 502}, {RAIL_rabbit, 2200, 501}, {RAIL_rabbit, 2400, 500},
    };
    ASSERT_EQ(placer.placed.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const Placed& p = placer.placed[i];
        EXPECT_EQ(index_of(p), want[i].model);
        EXPECT_NEAR(feet(p), want[i].feet, 1e-2);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 2);
        EXPECT_EQ(p.tag, want[i].tag);
        EXPECT_FALSE(p.on_ground);
    }
}

TEST_F(AppLightsTest, TheProfileClearsTheGround)
{
    // A rise of 8 m under the 400 ft row, before the middle of the run: the
    // line runs from there to the far end's ground (2400 ft, 0 m).
    terrain.bands({{-4096, 500 + 390 * ft, 0},
                   {500 + 390 * ft, 500 + 410 * ft, 8},
                   {500 + 410 * ft, 4096, 0}});
    lay(app_malsr);
    ASSERT_EQ(placer.placed.size(), 12u);
    for (const Placed& p : placer.placed)
        EXPECT_NEAR(p.y, 8 - 8 * (feet(p) - 400) / 2000, 1e-3) << feet(p);
    EXPECT_NEAR(placer.placed[0].y, 8.8f, 1e-3); // the 200 ft light on the extension

    // A rise beyond the middle moves the far anchor instead.
    LightTree far_rise;
    far_rise.bands({{-4096, 500 + 1790 * ft, 0},
                    {500 + 1790 * ft, 500 + 1810 * ft, 4},
                    {500 + 1810 * ft, 4096, 0}});
    lay(app_malsr, 0, 0, &far_rise);
    ASSERT_EQ(placer.placed.size(), 12u);
    for (const Placed& p : placer.placed)
        EXPECT_NEAR(p.y, 4 * feet(p) / 1800, 1e-3) << feet(p);
}

TEST_F(AppLightsTest, AValleyDropsTheLightsHangingOverIt)
{
    terrain.bands({{-4096, 500 + 900 * ft, 0},
                   {500 + 900 * ft, 500 + 1500 * ft, -12},
                   {500 + 1500 * ft, 4096, 0}});
    lay(app_malsr);
    ASSERT_EQ(placer.placed.size(), 9u);
    for (const Placed& p : placer.placed) {
        EXPECT_TRUE(feet(p) < 900 || feet(p) > 1500) << feet(p);
        EXPECT_EQ(p.y, 0);
    }
}

TEST_F(AppLightsTest, BarsOnTheRunwayBecomeFlushLights)
{
    terrain.bands({{-4096, 4096, 0}});
    built.rect(-22.5f, -500, 22.5f, 500, 0.3f, 2, 1100);
    lay(app_malsr, 500 * ft); // rows at 200 and 400 ft fall 300 and 100 ft inside the runway
    std::vector<Placed> flush;
    for (const Placed& p : placer.placed)
        if (index_of(p) == app_inset) flush.push_back(p);
    ASSERT_EQ(flush.size(), 10u);
    ASSERT_EQ(placer.placed.size(), 20u); // and the ten bars beyond the end
    const float across[5] = {1.524f, 0, 0.762f, -0.762f, -1.524f};
    for (int bar = 0; bar < 2; ++bar)
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(bar * 5 + k);
            const Placed& p = flush[bar * 5 + k];
            EXPECT_NEAR(p.x, across[k], 1e-4);
            EXPECT_NEAR(feet(p), bar ? -100 : -300, 1e-2);
            // The first is set on the runway, the others by the receiver.
            EXPECT_EQ(p.on_ground, k > 0);
            if (k == 0) {
                EXPECT_FLOAT_EQ(p.y, 0.3f);
            }
        }
}

TEST_F(AppLightsTest, WithoutGroundAtTheEndTheAirportElevationStartsTheLine)
{
    terrain.bands({{510, 4096, 0}});
    lay(app_odals, 0, 3);
    ASSERT_EQ(placer.placed.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(index_of(placer.placed[i]), ODAL_rabbit);
        EXPECT_NEAR(feet(placer.placed[i]), 300 * (i + 1), 1e-2);
        EXPECT_EQ(placer.placed[i].y, 3);
        EXPECT_EQ(placer.placed[i].tag, 604 - i);
    }
}

TEST_F(AppLightsTest, AZeroLengthRunwayPutsEveryLightAtItsEnd)
{
    terrain.bands({{-4096, 4096, 0}});
    rw = straight_runway(&rwy, 45, 0, 100, 200);
    lay(app_malsr);
    ASSERT_EQ(placer.placed.size(), 12u);
    for (const Placed& p : placer.placed) {
        EXPECT_EQ(p.x, 100);
        EXPECT_EQ(p.z, 200);
    }
}

TEST_F(AppLightsTest, EveryTableEndsAndRunsOutwards)
{
    const int rows[app_light_kind_count] = {0, 24, 24, 30, 30, 12, 7, 7, 15, 12, 7, 7, 5, 5};
    EXPECT_EQ(kAppLightTables[0], nullptr);
    for (int kind = 1; kind < app_light_kind_count; ++kind) {
        SCOPED_TRACE(kind);
        const app_light_placement_t* t = kAppLightTables[kind];
        int n = 0;
        for (; t[n].model != -1; ++n) {
            EXPECT_GT(t[n].distance, n ? t[n - 1].distance : 0);
            EXPECT_EQ(t[n].lateral, 0);
            // Flashers fire from the far end in.
            if (n && t[n].parameter && t[n - 1].parameter) {
                EXPECT_EQ(t[n].parameter, t[n - 1].parameter - 1);
            }
        }
        EXPECT_EQ(n, rows[kind]);
    }
}

// The light bars of each table by their names in the light library, a run
// of n equal bars written name*n.
TEST_F(AppLightsTest, EveryTableNamesItsBars)
{
    const std::string calvert_tail = " calvert_2C*4 calvert_2C_6 calvert_2C*4 calvert_3C_7"
                                     " calvert_3C*4 calvert_3C_8 calvert_3C*5";
    const std::string malsr = "FAA_5C*4 FAA_5C_5 FAA_5C*2 RAIL_rabbit*5";
    const std::string malsf = "FAA_5C*4 FAA_5C_rabbit_5 FAA_5C_rabbit*2";
    const std::string mals = "FAA_5C*4 FAA_5C_5 FAA_5C*2";
    const std::string bars[app_light_kind_count] = {
        "",
        "FAA_5R FAA_5CR_3R FAA_5C*7 FAA_5C_rabbit_8 FAA_5C_rabbit*14",
        "FAA_5C_3R*4 FAA_5C_4_3R FAA_5C_3R*4 FAA_5C_rabbit_8 FAA_5C_rabbit*14",
        "calvert_1C*4 calvert_1C_4 calvert_1C*4 calvert_1C_5" + calvert_tail,
        "calvert_5C_3R*4 calvert_5C_4_3R calvert_5C_3R*4 calvert_5C_5" + calvert_tail,
        malsr,
        malsf,
        mals,
        "FAA_5R FAA_5CR_3R FAA_5C*7 FAA_5C_8 FAA_5C*5",
        malsr,
        malsf,
        mals,
        "ODAL_rabbit*5",
        "RAIL_rabbit*5",
    };
    const std::string folder = "lib/airport/lights/slow/";
    for (int kind = 1; kind < app_light_kind_count; ++kind) {
        SCOPED_TRACE(kind);
        const app_light_placement_t* t = kAppLightTables[kind];
        std::string runs;
        for (int n = 0; t[n].model != -1;) {
            int same = 1;
            while (t[n + same].model == t[n].model)
                ++same;
            ASSERT_GE(t[n].model, 0);
            ASSERT_LT(t[n].model, light_model_count);
            std::string name = kLightModelNamesSlow[t[n].model];
            ASSERT_EQ(name.rfind(folder, 0), 0u) << name;
            name = name.substr(folder.size(), name.size() - folder.size() - 4);
            runs += (runs.empty() ? "" : " ") + name;
            if (same > 1) runs += "*" + std::to_string(same);
            n += same;
        }
        EXPECT_EQ(runs, bars[kind]);
    }
}

TEST_F(AppLightsTest, BuoysOnlyOnOpenWater)
{
    terrain.rect(-4096, -4096, 0, 4096, -1, 1, 0);   // water to the west
    terrain.rect(0, -4096, 4096, 4096, 3, 4, 0);     // land to the east
    built.rect(-200, -100, -100, 100, 0.5f, 1, 50);  // low built water
    built.rect(-400, -100, -300, 100, 0.5f, 1, 100); // pavement, even of a water surface
    const struct {
        const char* name;
        float x;
        bool placed;
        float y;
    } cases[] = {
        {"water", -1000, true, -1},        {"land", 1000, false, 0},
        {"built water", -150, true, 0.5f}, {"pavement over water", -350, false, 0},
        {"outside", -5000, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placer.placed.clear();
        splat_buoy(c.x, 0, &placer, &terrain.tree, &built.tree);
        ASSERT_EQ(placer.placed.size(), c.placed ? 1u : 0u);
        if (!c.placed) continue;
        EXPECT_EQ(placer.placed[0].y, c.y);
        EXPECT_EQ(placer.placed[0].x, c.x);
        EXPECT_EQ(index_of(placer.placed[0]), 100 + bm_buoy);
    }
}

} // namespace
