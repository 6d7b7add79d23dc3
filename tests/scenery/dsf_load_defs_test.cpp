// Definitions of DSF tiles (water shared, virtual ortho, ".ter" and image
// terrain, polygon kinds by ending) and hostile tiles: each fails the file
// alone, the degree's earlier overlay intact.
#include "scenery/dsf_load.h"

#include "engine/graphstate_terrain.h"
#include "engine/graphstate_water.h"
#include "gfx/texture_manager.h"

#include "dsf_load_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::string pkg = test_package;

// A base and an overlay patch over the whole tile for definition def.
void both_patches(DSF_ComposeTile& t, int def, int depth = 5)
{
    // Flag 1 makes the base patch and flag 3 the overlay patch. depth is the number of values
    // stored for each vertex.
    t.patches.push_back(whole_tile_patch(def, 1, depth));
    t.patches.push_back(whole_tile_patch(def, 3, depth));
}

int patch_count(REN_layer* l)
{
    int n = 0;
    // The callback receives the head of a chain and follows next itself. It captures nothing, so
    // the counter travels through the void pointer.
    l->patches.iterate_all(
        [](REN_bucket_item* i, void* r) {
            for (; i; i = i->next)
                ++*static_cast<int*>(r);
        },
        &n);
    return n;
}

} // namespace

TEST_F(DsfLoadTest, WaterSharedAndTerrainFilesGetTwoLayers)
{
    write_ter(pkg + "terrain/grass.ter", "");
    write_ter(pkg + "terrain/rock.ter", "COMPOSITE_TEX ground.png\nBORDER_TEX ground.png\n");
    DSF_ComposeTile t;
    // Definitions 0 and 3 are both water under different names; 1 and 2 are files. Each gets a
    // base and an overlay patch.
    t.terrain = {"terrain_Water", "terrain/grass.ter", "terrain/rock.ter", "water"};
    for (int d = 0; d < 4; ++d)
        both_patches(t, d, 7);
    ASSERT_EQ(load(t), 2);
    const std::vector<REN_layer*> ls = layers();
    // One water layer shared by both names, then a base and an overlay layer for each of the two
    // .ter files: 1 + 2 * 2.
    ASSERT_EQ(ls.size(), 5u);
    for (REN_layer* l : ls)
        EXPECT_EQ(l->number, 5);
    EXPECT_EQ(ls[0]->state->get_type(), REN_graphstate_water().get_type());
    EXPECT_EQ(ls[0]->surface, 1);
    // In order: grass base, grass overlay, rock base, rock overlay. Each format is checked at
    // index i + 1, since the water layer comes first. The colour adds 4 bytes to a vertex (56 to
    // 60), and a second pair of texture coordinates adds 8 (60 to 68).
    const struct {
        int st, rgba, vertex_size;
    } formats[4] = {{1, 0, 56}, {1, 0, 56}, {1, 1, 60}, {2, 1, 68}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ls[i + 1]->st_count, formats[i].st) << "layer " << i + 1;
        EXPECT_EQ(ls[i + 1]->rgba_count, formats[i].rgba) << "layer " << i + 1;
        EXPECT_EQ(ls[i + 1]->vertex_size, formats[i].vertex_size) << "layer " << i + 1;
        EXPECT_EQ(ls[i + 1]->surface, 11);
    }
    // The overlay layer takes its base layer's id.
    EXPECT_EQ(ls[2]->serial, ls[1]->serial);
    EXPECT_EQ(ls[4]->serial, ls[3]->serial);
    EXPECT_EQ(patch_count(ls[0]), 4); // both water definitions, both slots
    for (REN_layer* l : ls)
        xdl_finalize_group(l->group);
    // A later file's water draws into the same layer.
    DSF_ComposeTile w;
    w.terrain = {"water"};
    w.patches = {whole_tile_patch(0, 1)};
    REN_degree* d = deg.get();
    // These groups have just been finalized, so the layers let go of them and the second load has
    // to start with fresh ones.
    for (REN_layer* l : ls)
        l->group = nullptr;
    ASSERT_EQ(load(w, test_overlay_package), 2);
    // The second file adds no layer, and its single patch brings the water layer from 4 to 5.
    EXPECT_EQ(layers(), ls);
    EXPECT_EQ(patch_count(ls[0]), 5);
    xdl_finalize_group(d->layers->group);
}

TEST_F(DsfLoadTest, VirtualOrthoBindsToTheFirstTerrainLayer)
{
    write_ter(pkg + "lib/terrain/rock_gray.ter", "");
    DSF_ComposeTile t;
    t.terrain = {"unknown token", "terrain_VirtualOrtho01"};
    // One base patch uses the unknown token, then a base and an overlay patch use the ortho
    // definition. All three end up in the same layer, the overlay patch included, which gives the
    // count of 3 below.
    t.patches = {whole_tile_patch(0, 1, 7), whole_tile_patch(1, 1, 7), whole_tile_patch(1, 3, 7)};
    ASSERT_EQ(load(t), 2);
    const std::vector<REN_layer*> ls = layers();
    ASSERT_EQ(ls.size(), 1u); // the .ter's overlay layer got nothing
    EXPECT_EQ(ls[0]->surface, 1);
    EXPECT_EQ(patch_count(ls[0]), 3);
    xdl_finalize_group(ls[0]->group);
}

TEST_F(DsfLoadTest, ImageTerrainWithAndWithoutLitTexture)
{
    // Day has a companion with the _LIT ending and dusk has none. The missing companion must leave
    // lit_tex at 0 without raising an alert.
    write_png(pkg + "images/day.png");
    write_png(pkg + "images/day_LIT.png");
    write_png(pkg + "images/dusk.png");
    DSF_ComposeTile t;
    t.terrain = {"images/day.png", "images/dusk.png"};
    both_patches(t, 0, 7);
    both_patches(t, 1, 7);
    ASSERT_EQ(load(t), 2);
    const std::vector<REN_layer*> ls = layers();
    // Each image gets a base layer followed by an overlay layer, so indices 0 and 1 belong to day
    // and 2 and 3 to dusk.
    ASSERT_EQ(ls.size(), 4u);
    auto terrain = [](REN_layer* l) { return static_cast<REN_graphstate_terrain*>(l->state); };
    EXPECT_NE(terrain(ls[0])->lit_tex, 0);
    EXPECT_EQ(tman.refs[(size_t)terrain(ls[0])->lit_tex].path, pkg + "images/day_LIT.png");
    EXPECT_EQ(tman.refs[(size_t)terrain(ls[0])->base_tex].flags, 29);
    EXPECT_EQ(tman.refs[(size_t)terrain(ls[0])->lit_tex].flags, 28);
    EXPECT_EQ(terrain(ls[1])->offset, 1);
    EXPECT_EQ(terrain(ls[2])->lit_tex, 0);
    EXPECT_TRUE(alerts().empty());
    for (REN_layer* l : ls) {
        EXPECT_EQ(l->st_count, 1);
        EXPECT_EQ(l->surface, 11);
        xdl_finalize_group(l->group);
    }
}

TEST_F(DsfLoadTest, PolygonKindByEndingWithoutCase)
{
    // One ending is in capitals and one in small letters, and both must be taken for facades. Two
    // definitions and no alerts show that neither was turned away.
    dir.write(pkg + "fac/house.FAC", TempDir::read(testdata_path("facade/house.fac")));
    dir.write(pkg + "fac/bare.fac", TempDir::read(testdata_path("facade/bare.fac")));
    write_png(pkg + "fac/house.png");
    write_png(pkg + "fac/house_lit.png");
    DSF_ComposeTile t;
    t.polygons = {"fac/house.FAC", "fac/bare.fac"};
    ASSERT_EQ(load(t), 2);
    EXPECT_EQ(deg->facade_defs.size(), 2u);
    EXPECT_TRUE(alerts().empty());
}

// Each hostile tile fails alone: result 1, a report, and the overlay loaded
// before it keeps its layer, lists, definitions and exclusions.
TEST_F(DsfLoadTest, HostileTilesFailAndKeepTheEarlierOverlay)
{
    // Definitions are looked up in the package of the tile that names them, so the overlay's
    // package needs its own copy of the facade.
    dir.write(std::string(test_overlay_package) + "fac/bare.fac",
              TempDir::read(testdata_path("facade/bare.fac")));
    write_ter(pkg + "terrain/grass.ter", "");
    // The file exists and names a texture that does not, which sets this case apart from the one
    // where the terrain file itself is missing.
    dir.write(pkg + "terrain/broken.ter", "A\n800\nTERRAIN\n\nBASE_TEX nowhere.png\n");
    dir.write(pkg + "fac/bare.fac", TempDir::read(testdata_path("facade/bare.fac")));
    DSF_ComposeTile ok;
    ok.terrain = {"terrain/grass.ter", "terrain_Water"};
    both_patches(ok, 0, 7);
    ok.patches.push_back(whole_tile_patch(1, 1));
    ok.polygons = {"fac/bare.fac"};

    std::vector<std::pair<std::string, DSF_ComposeTile>> cases;
    // Every case is a copy of the good tile with one change, so a failed load can be put down to
    // that change.
    auto add = [&](const char* what, auto change) {
        DSF_ComposeTile t = ok;
        change(t);
        cases.push_back({what, t});
    };
    // The good tile declares two terrains, numbers 0 and 1, so 2 is the first number without a
    // definition.
    add("undeclared definition", [](DSF_ComposeTile& t) { t.patches[1].def = 2; });
    add("depth 4", [](DSF_ComposeTile& t) {
        DSF_ComposePatch p;
        p.depth = 4;
        p.primitives.push_back({0, {-118, 34, 0, 0, -117, 34, 0, 0, -117, 35, 0, 0}, {}});
        t.patches.push_back(p);
    });
    add("vertex far outside",
        [](DSF_ComposeTile& t) { t.patches.back().primitives[0].values[0] = -125; });
    add("terrain missing", [](DSF_ComposeTile& t) { t.terrain.push_back("terrain/none.ter"); });
    add("terrain unreadable",
        [](DSF_ComposeTile& t) { t.terrain.push_back("terrain/broken.ter"); });
    add("image missing", [](DSF_ComposeTile& t) { t.terrain.push_back("images/none.png"); });
    add("polygon of no kind",
        [](DSF_ComposeTile& t) { t.polygons.push_back("terrain/grass.ter"); });
    add("polygon missing", [](DSF_ComposeTile& t) { t.polygons.push_back("fac/none.fac"); });
    add("object missing", [](DSF_ComposeTile& t) { t.objects.push_back("objects/none.obj"); });
    add("network missing", [](DSF_ComposeTile& t) { t.networks.push_back("roads/none.net"); });

    DSF_ComposeTile over;
    // The overlay property is what makes the load return 3; without it a good tile returns 2, and
    // a failed one 1.
    over.props = {{"sim/overlay", "1"}, {"sim/exclude_pol", "-118/34/-117/35"}};
    over.terrain = {"water"};
    over.patches = {whole_tile_patch(0, 1)};
    over.polygons = {"fac/bare.fac"};
    const std::string good_image = [&] {
        const std::string rel = pkg + test_tile_name;
        dir.write(rel, "");
        EXPECT_EQ(DSF_ComposeFile(dir.path() + rel, ok), 1);
        return TempDir::read(dir.path() + rel);
    }();
    std::vector<std::pair<std::string, std::string>> images;
    for (const auto& c : cases) {
        const std::string rel = pkg + test_tile_name;
        // All cases are composed at the same path, each over the one before, so the bytes are read
        // back at once and kept in memory.
        ASSERT_EQ(DSF_ComposeFile(dir.path() + rel, c.second), 1) << c.first;
        images.push_back({c.first, TempDir::read(dir.path() + rel)});
    }
    images.push_back({"cut in half", good_image.substr(0, good_image.size() / 2)});
    // Exactly the first 8 bytes are exchanged, which leaves the rest of the file at its offsets.
    images.push_back({"bad cookie", "QVRAEDSX" + good_image.substr(8)});

    for (const auto& c : images) {
        // Every image starts from a new degree holding just the overlay, so nothing left by one
        // case can hide or cause a result in the next.
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        ASSERT_EQ(load(over, test_overlay_package), 3) << c.first;
        const std::vector<REN_layer*> before = layers();
        ASSERT_EQ(before.size(), 1u);
        alerts().clear();
        package_problems = {0, 0};
        EXPECT_EQ(load_bytes(c.second), 1) << c.first;
        EXPECT_EQ(layers(), before) << c.first;
        EXPECT_EQ(patch_count(before[0]), 1) << c.first;
        EXPECT_EQ(deg->facade_defs.size(), 1u) << c.first;
        // One excluded rectangle is kept as four numbers: west, south, east and north.
        EXPECT_EQ(deg->exclusions[excl_pol].size(), 4u) << c.first;
        EXPECT_EQ(deg->exclusions[excl_obj].size(), 0u) << c.first;
        EXPECT_NE(log().find("DSF load failed"), std::string::npos) << c.first;
        // The overlay's group must still be open and usable after the failure, which finalizing it
        // shows.
        ASSERT_NE(xdl_finalize_group(before[0]->group), nullptr);
    }
    // And the good tile loads after the overlay.
    deg.reset(new REN_degree);
    deg->lat = 34;
    deg->lon = -118;
    ASSERT_EQ(load(over, test_overlay_package), 3);
    EXPECT_EQ(load_bytes(good_image), 2);
    // The water of both files shares a layer and the grass adds a base and an overlay layer, which
    // makes 3. Each file brings one facade definition, which makes 2.
    EXPECT_EQ(layers().size(), 3u);
    EXPECT_EQ(deg->facade_defs.size(), 2u);
    for (REN_layer* l : layers())
        xdl_finalize_group(l->group);
}

// A failure in the second pass, with a patch of this file open in a layer
// this file made and finished patches in an earlier file's layer: the
// made layer goes, the earlier layer keeps only its own lists.
TEST_F(DsfLoadTest, SecondPassFailureTakesOutOnlyThisFilesPatches)
{
    deg->cull.reset(7, -1000, -10, -1000, 1000, 10, 1000);
    // Stands for the layer an earlier file left behind: it has its own group with one finished
    // list and one patch in the cull structure, and these must survive.
    REN_layer* earlier = deg->UTIL_find_build_layer(5, new REN_graphstate_water, nullptr, 0);
    earlier->group = xdl_allocate_group(xdl_store_memory);
    xdl* kept = xdl_allocate(earlier->group, GL_TRIANGLES, 1, 0, 0, 0);
    xdl_finish(kept);
    scene_patch_struct* own = new scene_patch_struct(kept);
    double sphere[4] = {0, 0, 0, 10};
    deg->cull.insert(sphere, -1, own, &earlier->patches);

    // No file is read here. The state is filled by hand as the first pass would leave it, and the
    // callbacks are then called in the reader's order.
    DSF_LoadState s;
    s.degree = deg.get();
    DSF_CleanLoadState(&s);
    s.file = "x.dsf";
    // Same number and same kind of state as the earlier layer; the different last argument makes
    // it a layer of its own.
    REN_layer* made = deg->UTIL_find_build_layer(5, new REN_graphstate_water, nullptr, 1);
    s.made = {made};
    // Definition 0 draws its base patches into the earlier layer and its overlay patches into the
    // made one. The triangle counts have one entry for each of the three patches begun below.
    s.layer_pairs = {earlier, made};
    s.slot_vertex_counts = {3, 3};
    s.patch_triangle_counts = {1, 1, 1};
    ASSERT_EQ(DSF_NextPass(0, &s), 1);
    ASSERT_NE(made->group, nullptr);
    const double v[15] = {-117.5, 34.5, 0, 0, 0, -117.4, 34.5, 0, 0, 0, -117.4, 34.6, 0, 0, 0};
    // Flag 1 puts a finished patch into the earlier layer, next to the one that has to stay, and
    // flag 3 puts one into the made layer.
    for (unsigned char flags : {1, 3}) {
        DSF_BeginPatch(0, -1, -1, flags, 5, &s);
        DSF_BeginPrimitive(0, &s);
        for (int i = 0; i < 3; ++i)
            DSF_AddPatchVertex(const_cast<double*>(v + 5 * i), &s);
        DSF_EndPrimitive(&s);
        DSF_EndPatch(&s);
    }
    DSF_BeginPatch(0, -1, -1, 3, 5, &s); // left open
    // The failure is recorded in the state, and the next call of DSF_NextPass returns 0 because of
    // it, which ends the reading.
    DSF_FAIL(&s, "A placement went wrong");
    EXPECT_EQ(DSF_NextPass(1, &s), 0);
    DSF_CleanLoadStateFromError(&s);
    EXPECT_EQ(layers(), (std::vector<REN_layer*>{earlier}));
    // The earlier layer held two patches and two lists before the cleanup. Both counts have to
    // drop to 1: a patch left in the cull structure would point to a list that is gone.
    EXPECT_EQ(patch_count(earlier), 1);
    EXPECT_EQ(earlier->group->list_count, 1);
    xdl_finalize_group(earlier->group);
}
