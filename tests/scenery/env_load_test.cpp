// Loading ENV tiles into a degree: terrain layers and their cells, custom
// textures, Mars tiles and refused files.
#include "env_load_fixture.h"

#include "engine/layer_draw.h"
#include "engine/region.h"
#include "foundation/globals.h"
#include "gfx/camera.h"
#include "gfx/image_io.h"
#include "scenery/water_tile.h"

#include "tile_edges.h"

#include <GL/gl.h>

#include <filesystem>
#include <functional>

TEST_F(EnvLoadTest, OneLandUseGivesOneBaseLayerAndTheWaterLayer)
{
    ASSERT_EQ(load_env(tile()), 2);
    const std::vector<REN_layer*> ls = layers();
    ASSERT_EQ(ls.size(), 2u);
    // The water layer ranks -1, below every land use, and stays empty.
    EXPECT_EQ(ls[0]->number, 5);
    EXPECT_TRUE(ls[0]->state->matches_base(env_water_tex));
    EXPECT_EQ(patches_of(ls[0]), 0);
    EXPECT_EQ(ls[1]->number, 5);
    EXPECT_TRUE(ls[1]->state->matches_base(tex_of(grass)));
    EXPECT_EQ(patches_of(ls[1]), 100); // 10 x 10 blocks
    EXPECT_TRUE(texref_rank.empty());
    // Every cell is plain, and the terrain answers height tests.
    EXPECT_EQ(cell(70, 90)[1].tex, 0);
    int i = 0, j = 0;
    const float* mid = plane_xyz7[env_index(75, 100)];
    EXPECT_NEAR(find_local_y(mid[0] + 3, mid[2] - 3, &i, &j), mid[1], 1.0);
}

// The tile's ground 300 m up and water tiles to its north and east, loaded
// before it or after: every border point lies on its side, and the later
// tile's sides run through the earlier's points.
TEST_F(EnvLoadTest, BorderVerticesLieOnTheirSidesAndWeldToTheNeighbours)
{
    ENV_ComposeTile t = tile();
    t.elevation.assign((size_t)(cols * rows), 300);
    dir.write(env_tile_rel, ENV_ComposeBytes(t));
    const struct {
        int lat, lon, towards_env;
    } waters[] = {{35, -118, dir_south}, {34, -117, dir_west}};
    for (bool env_first : {true, false}) {
        SCOPED_TRACE(env_first ? "the ENV tile first" : "the water first");
        REN_region region;
        REN_degree* env = new REN_degree;
        env->lat = 34;
        env->lon = -118;
        REN_degree* water[2] = {};
        auto load_waters = [&] {
            for (int k = 0; k < 2; ++k) {
                water[k] = new REN_degree;
                water[k]->lat = waters[k].lat;
                water[k]->lon = waters[k].lon;
                region.add_degree(water[k]);
                make_DEF_file(waters[k].lat, waters[k].lon, water[k]);
            }
        };
        if (!env_first) load_waters();
        region.add_degree(env);
        ASSERT_EQ(read_ENV_file(34, -118, env, test_package), 2);
        if (env_first) load_waters();
        expect_edges_on_the_border(*env, 34, -118);
        for (int k = 0; k < 2; ++k) {
            expect_edges_on_the_border(*water[k], waters[k].lat, waters[k].lon);
            if (env_first)
                expect_no_seam(*env, *water[k], waters[k].towards_env);
            else
                expect_no_seam(*water[k], *env, (waters[k].towards_env + 4) % dir_count);
        }
    }
}

// A vertex of each side half a row or column off the lattice along its side:
// the point recorded for the side is where that vertex lies.
TEST_F(EnvLoadTest, BorderPointsKeyedWhereTheirVerticesLie)
{
    const struct {
        const char* side;
        int i, j;
        int lat_off, lon_off; // in position-code steps of 1/9999 degree
    } cases[] = {{"west", 0, 100, 25, 0},
                 {"east", cols - 1, 100, 25, 0},
                 {"south", 75, 0, 0, 33},
                 {"north", 75, rows - 1, 0, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        ENV_ComposeTile t = tile();
        t.pos.resize((size_t)(cols * rows));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i)
                t.pos[(size_t)vertex(i, j)] = ENV_LatticeCode(i, j, 0);
        t.pos[(size_t)vertex(c.i, c.j)] += c.lat_off * 10000 + c.lon_off;
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        ASSERT_EQ(load_env(t), 2);
        expect_edges_on_the_border(*deg, 34, -118);
    }
}

// Shading exaggerates the ground: a vertex's normal leans as a slope twice as
// steep would have it.
TEST_F(EnvLoadTest, NormalsLeanTwiceAsFarAsTheGround)
{
    ENV_ComposeTile t = tile();
    t.elevation.resize((size_t)(cols * rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            t.elevation[(size_t)vertex(i, j)] = 60 * i; // rising to the east
    ASSERT_EQ(load_env(t), 2);
    // At the reference point, where local y is up.
    const float* w = plane_xyz7[env_index(74, 100)];
    const float* e = plane_xyz7[env_index(76, 100)];
    const float* n = plane_nrm7[env_index(75, 100)];
    const float slope = (e[1] - w[1]) / (e[0] - w[0]);
    ASSERT_GT(slope, 0.05f);
    EXPECT_NEAR(-n[0] / n[1], 2 * slope, 0.01f * slope);
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
}

TEST_F(EnvLoadTest, CornerOfAHigherRankBlendsWithItsPattern)
{
    ENV_ComposeTile t = tile();
    t.ter[(size_t)vertex(41, 50)] = rock; // the SE corner of cell (40, 50)
    ASSERT_EQ(load_env(t), 2);
    const std::vector<layer_view> c = cell(40, 50);
    EXPECT_EQ(c[0].tex, tex_of(grass));
    EXPECT_EQ(c[0].border, 0);
    EXPECT_EQ(c[1].tex, tex_of(rock));
    EXPECT_EQ(c[1].border, border_of(rock));
    EXPECT_EQ(c[1].pattern, 6);
    EXPECT_EQ(c[2].tex, 0);
    // Base layers by rank (rock is nobody's base), then the border layer.
    const std::vector<REN_layer*> ls = layers();
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_TRUE(ls[0]->state->matches_base(env_water_tex));
    EXPECT_TRUE(ls[1]->state->matches_base(tex_of(grass)));
    EXPECT_TRUE(ls[2]->state->matches_base(tex_of(rock)));
    EXPECT_EQ(patches_of(ls[2]), 1);
}

TEST_F(EnvLoadTest, DiagonalsByBodyCode)
{
    struct Case {
        int body_n;
        std::vector<int> patterns; // of layers 1 .. 3, 0 for none
    } cases[] = {{2, {13, 0, 0}}, {1, {8, 6, 0}}, {3, {13, 6, 0}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body_n);
        ENV_ComposeTile t = tile();
        t.ter[(size_t)vertex(40, 50)] = ENV_TerrainCode(0, 0, k.body_n, 0, grass);
        t.ter[(size_t)vertex(40, 51)] = rock;
        t.ter[(size_t)vertex(41, 50)] = rock;
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        ASSERT_EQ(load_env(t), 2);
        const std::vector<layer_view> c = cell(40, 50);
        EXPECT_EQ(c[0].tex, tex_of(grass));
        for (int l = 1; l < 4; ++l) {
            EXPECT_EQ(c[(size_t)l].pattern, k.patterns[(size_t)l - 1]) << l;
            EXPECT_EQ(c[(size_t)l].tex, k.patterns[(size_t)l - 1] ? tex_of(rock) : 0) << l;
        }
    }
}

TEST_F(EnvLoadTest, CustomAndUnknownLandUsesBecomeWater)
{
    write_png("Custom Scenery/Test/custom terrain textures/rocks.png");
    ENV_ComposeTile t = tile();
    t.ter[(size_t)vertex(40, 50)] = ENV_TerrainCode(1, 0, 1, 4, 1000); // piece (1, 0) of 2 x 2
    t.ter[(size_t)vertex(60, 50)] = 1600;
    t.ter[(size_t)vertex(80, 50)] = 1001; // names no texture
    t.ter[(size_t)vertex(100, 50)] = 500;
    t.custom_names = {"rocks", "untitled"};
    ASSERT_EQ(load_env(t), 2);
    const int rocks = slot_of("Custom Scenery/Test/custom terrain textures/rocks.png");
    ASSERT_NE(rocks, 0);
    EXPECT_EQ(deg->textures, std::vector<int>{rocks});
    struct Case {
        int i;
        int layer0, layer1;
    } cases[] = {{40, env_water_tex, rocks},
                 {60, env_water_tex, 0},
                 {80, env_water_tex, 0},
                 {100, tex_of(grass), env_water_tex}};
    for (const Case& c : cases) {
        EXPECT_EQ(plane_tex_ref7[env_index(c.i, 50)][0], c.layer0) << c.i;
        EXPECT_EQ(plane_tex_ref7[env_index(c.i, 50)][1], c.layer1) << c.i;
    }
    EXPECT_EQ(land_use7[env_index(100, 50)], 15); // water blending in at its corner
    const float piece[4][2] = {{0.5f, 0}, {0.5f, 0.5f}, {1, 0.5f}, {1, 0}};
    EXPECT_TRUE(std::equal(&piece[0][0], &piece[0][0] + 8, &color_st7[env_index(40, 50)][1][0][0]));
    // The neighbour sharing the custom corner stays plain.
    EXPECT_EQ(cell(39, 50)[1].tex, 0);
    EXPECT_EQ(cell(39, 50)[0].tex, tex_of(grass));
}

TEST_F(EnvLoadTest, MarsTilesHaveSixteenBlocksAndNoObjects)
{
    atmo.planet = 1;
    ENV_ComposeTile t;
    t.planet = 1;
    t.lat = 34;
    t.lon = -118;
    t.ter = ENV_UniformTerrain(1, rock);
    dir.write("Custom Scenery/Test/Mars nav data/+30-120/+34-118.env",
              ENV_ComposeBytes(t) + std::string(64, '\x01'));
    ASSERT_EQ(read_ENV_file(34, -118, deg.get(), test_package), 2);
    const std::vector<REN_layer*> ls = layers();
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(patches_of(ls[1]), 16);
    for (const auto& bin : deg->object_bins)
        EXPECT_TRUE(bin.empty());
}

TEST_F(EnvLoadTest, HostileTilesAreRefusedWithTheDegreeUntouched)
{
    ENV_ComposeTile outside = tile();
    outside.objects = {{2, 34.5f, -116.5f, 0}};
    ENV_ComposeTile far_grid = tile();
    far_grid.pos.assign((size_t)(cols * rows), 0);
    far_grid.pos.back() = 200000000;
    ENV_ComposeTile far_point = tile();
    far_point.lists = {{{10001000}, {-2147483647}}};
    for (const ENV_ComposeTile& t : {outside, far_grid, far_point}) {
        alerts().clear();
        EXPECT_EQ(load_env(t), 1);
        EXPECT_EQ(deg->layers, nullptr);
        EXPECT_TRUE(deg->roads.junctions_by_id.empty());
        ASSERT_EQ(alerts().size(), 1u);
        package_problems = {0, 0}; // one warning per package
    }
    EXPECT_EQ(load_env(tile()), 2); // the degree takes a good tile afterwards
    dir.write(env_tile_rel, "i\xbc\x02\x00\x00");
    EXPECT_EQ(read_ENV_file(34, -118, deg.get(), test_package), 0);
}

TEST_F(EnvLoadTest, BandBordersDrawBlendedThroughTheLayerDrawing)
{
    // Grass (0, 200, 0) west of column 75, rock (200, 0, 0) from it on; the
    // rock's border atlas is half alpha everywhere, so a cell with rock
    // corners shows both.
    auto picture = [&](const std::string& rel, unsigned char r, unsigned char g, unsigned char b,
                       unsigned char a) {
        unsigned char px[4 * 4 * 4];
        for (int k = 0; k < 16; ++k) {
            px[4 * k] = r, px[4 * k + 1] = g, px[4 * k + 2] = b, px[4 * k + 3] = a;
        }
        std::string png;
        ASSERT_EQ(IMG_write_png(px, 4, 4, 4, &png), 1);
        dir.write(rel, png);
    };
    picture("Resources/bitmaps/terrain/grass0_000.png", 0, 200, 0, 255);
    picture("Resources/bitmaps/terrain/rock0_000.png", 200, 0, 0, 255);
    picture("Resources/bitmaps/terrain/rock0_000_C.png", 128, 128, 128, 128);
    ENV_ComposeTile t = tile();
    for (int j = 0; j < rows; ++j)
        for (int i = 75; i < cols; ++i)
            t.ter[(size_t)vertex(i, j)] = rock;
    ASSERT_EQ(load_env(t), 2);
    ASSERT_EQ(cell(74, 100)[1].pattern, 4); // rock on the cell's NE and SE corners

    REN_region region;
    REN_degree* d = deg.release();
    region.degrees.push_back(d);
    d->visible = 1;
    std::function<void(REN_cull_node*)> in_view = [&](REN_cull_node* n) {
        if (!n) return;
        n->dist2 = 0;
        for (REN_cull_node* c : n->child)
            in_view(c);
    };
    in_view(d->cull.root);
    for (REN_layer* l = d->layers; l; l = l->next)
        if (l->group) xdl_finalize_group(l->group);

    // Straight down on vertex (75, 100): 16 pixels over 3 km, north up.
    const float* c = plane_xyz7[env_index(75, 100)];
    xcam_class cam;
    cam.SetupOrtho(-1500, 1500, -1500, 1500, -1000, 1000);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(cam.proj_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
    glTranslatef(-c[0], -c[1], -c[2]);
    glGetDoublev(GL_MODELVIEW_MATRIX, cam.mv_matrix);
    ren.tex_units = std::max(ren.tex_units, 2);
    stg.plot_mode = 0;
    glFogf(GL_FOG_DENSITY, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // as the screen's set-up leaves it
    const float white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    plot_group_layers(&region, 0, 59, 0, 0, 0, &cam);
    auto red = [&](int x) { return (gl.pixel(x, 8) >> 24) & 0xff; };
    auto green = [&](int x) { return (gl.pixel(x, 8) >> 16) & 0xff; };
    EXPECT_LT(red(3), 40u);    // cell 73: grass
    EXPECT_GT(green(3), 150u); //
    EXPECT_GT(red(6), 60u);    // cell 74: rock over grass at half alpha
    EXPECT_GT(green(6), 60u);  //
    EXPECT_GT(red(10), 150u);  // cell 75: rock
    EXPECT_LT(green(10), 40u); //
    const float grey[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
}

// Tiles that can't be read whole are refused with the non-fatal report:
// logged with the file and the fault, and one alert naming the package.
TEST_F(EnvLoadTest, RefusedTilesAreReportedOnce)
{
    const std::string dsf_rel = std::string(test_package) + test_tile_name;
    ASSERT_EQ(load(DSF_ComposeTile()), 2);
    const std::string dsf = TempDir::read(dir.path() + dsf_rel);
    const std::string env = ENV_ComposeBytes(tile());
    const struct {
        const char* what;
        bool is_env;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"a DSF cut in half", false, dsf.substr(0, dsf.size() / 2), "The DSF file can't be read"},
        {"a DSF of garbage", false, "QVRAEDSX" + std::string(40, '\0'),
         "The DSF file can't be read"},
        {"an ENV of garbage", true, std::string(300, 'x'), "This is not an ENV file"},
        {"an ENV cut to a third", true, env.substr(0, env.size() / 3),
         "The terrain grid of the ENV file is cut short."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        package_problems = {0, 0};
        alerts().clear();
        const size_t before = log().size();
        const std::string rel = c.is_env ? env_tile_rel : dsf_rel;
        dir.write(rel, c.bytes);
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        if (c.is_env)
            read_ENV_file(34, -118, deg.get(), test_package);
        else
            read_DSF_file(34, -118, deg.get(), test_package);
        dir.write(rel, "");
        std::filesystem::remove(dir.path() + rel);
        const std::string said = log().substr(before);
        EXPECT_NE(said.find("***Error with scenery file \"" + rel + "\""), std::string::npos)
            << said;
        EXPECT_NE(said.find(c.fault), std::string::npos) << said;
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_NE(alerts()[0].find(test_package), std::string::npos) << alerts()[0];
    }
}
