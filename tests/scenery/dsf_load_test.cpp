// The tile loader's entry, passes and properties: results, the log lines,
// exclusions reaching the degree only after the whole file, required
// levels, the first pass's layer bookkeeping and local coordinates.
#include "scenery/dsf_load.h"

#include "engine/graphstate_water.h"
#include "engine/yter.h"

#include "dsf_idle_client.h"
#include "dsf_load_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

DSF_ComposeTile props_tile(std::vector<std::pair<std::string, std::string>> props)
{
    DSF_ComposeTile t;
    t.props = std::move(props);
    return t;
}

// Every height-test triangle of the degree, newest first: its nine
// coordinates, then its surface and layer.
std::vector<float> ytest_tris(const REN_degree& d)
{
    std::vector<float> out;
    for (const REN_ytest_tri* r = d.terrain_tree.tris; r; r = r->next) {
        out.insert(out.end(), r->pts, r->pts + 9);
        out.push_back((float)r->surf_layer);
    }
    return out;
}

const float no_ground = -1e9f;

// The ground at the centres of an n x n grid over the tile: the height of
// the first terrain triangle the degree's tree finds there, or no_ground.
std::vector<float> ground_grid(const REN_degree& d, int n)
{
    std::vector<float> out;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double p[3];
            DSF_LonLatToLocal(-118 + (i + 0.5) / n, 34 + (j + 0.5) / n, 0.0, p);
            const float x = (float)p[0], z = (float)p[2];
            REN_ytest_tri* t = nullptr;
            d.terrain_tree.for_tris_at(
                x, z,
                [](REN_ytest_tri* t, void* ref) {
                    *static_cast<REN_ytest_tri**>(ref) = t;
                    return 1;
                },
                &t);
            out.push_back(t ? y_from_tri_vec(t->pts, t->pts + 3, t->pts + 6, x, z) : no_ground);
        }
    return out;
}

// cells x cells cells of two triangles over the whole tile on rolling
// ground, each row a physical water patch of one strip (south-west,
// north-west, south-east first: wound positively in x-z).
DSF_ComposeTile rolling_tile(int cells)
{
    DSF_ComposeTile t;
    t.terrain = {"terrain_Water"};
    const double step = 1.0 / cells;
    for (int r = 0; r < cells; ++r) {
        DSF_ComposePatch p;
        DSF_ComposePrimitive strip;
        strip.type = 1;
        for (int c = 0; c <= cells; ++c)
            for (int k = 0; k < 2; ++k) {
                const double lon = -118 + c * step, lat = 34 + (r + k) * step;
                strip.values.insert(
                    strip.values.end(),
                    {lon, lat, 100 + 50 * std::sin(lon * 40) * std::cos(lat * 30), 0.0, 0.0});
            }
        p.primitives.push_back(strip);
        t.patches.push_back(p);
    }
    return t;
}

} // namespace

TEST_F(DsfLoadTest, NoFileLeavesTheDegreeAndTheLogAlone)
{
    EXPECT_EQ(read_DSF_file(34, -118, deg.get(), test_package), 0);
    EXPECT_EQ(deg->layers, nullptr);
    EXPECT_EQ(log().find("DSF"), std::string::npos);
}

TEST_F(DsfLoadTest, OverlayPropertyDecidesTheResult)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> props;
        int result;
    } cases[] = {
        {{}, 2},
        {{{"sim/overlay", "0"}}, 2},
        {{{"sim/overlay", "1"}}, 3},
        {{{"sim/overlay", "7"}}, 3},
        {{{"sim/Overlay", "1"}}, 2}, // names are compared with case
    };
    for (const auto& c : cases) {
        REN_degree d;
        d.lat = 34;
        d.lon = -118;
        const std::string rel = std::string(test_package) + test_tile_name;
        dir.write(rel, "");
        ASSERT_EQ(DSF_ComposeFile(dir.path() + rel, props_tile(c.props)), 1);
        EXPECT_EQ(read_DSF_file(34, -118, &d, test_package), c.result)
            << (c.props.empty() ? "" : c.props[0].first + "=" + c.props[0].second);
    }
    EXPECT_NE(log().find("DSF load time: "), std::string::npos);
    EXPECT_NE(log().find(" for file Custom Scenery/Test/Earth nav data/+30-120/+34-118.dsf\n"),
              std::string::npos);
}

TEST_F(DsfLoadTest, ReadErrorIsLoggedAndFails)
{
    EXPECT_EQ(load_bytes("QVRAEDSX" + std::string(40, '\0')), 1);
    EXPECT_NE(log().find("DSF load failed, file=Custom Scenery/Test/Earth nav "
                         "data/+30-120/+34-118.dsf, err=5 ("),
              std::string::npos);
}

TEST_F(DsfLoadTest, ExclusionsReachTheDegreeInFileOrder)
{
    DSF_ComposeTile t = props_tile({{"sim/exclude_obj", "-118/34/-117.5/34.5"},
                                    {"sim/exclude_fac", "-118/34/-117.5"}, // three: ignored
                                    {"sim/exclude_obj", "-117.5/34.5/-117/35"},
                                    {"sim/exclude_str", "1/2/3/4"}});
    ASSERT_EQ(load(t), 2);
    EXPECT_EQ(deg->exclusions[excl_obj],
              (std::vector<float>{-118, 34, -117.5f, 34.5f, -117.5f, 34.5f, -117, 35}));
    EXPECT_TRUE(deg->exclusions[excl_fac].empty());
    EXPECT_EQ(deg->exclusions[excl_str], (std::vector<float>{1, 2, 3, 4}));
    // A second file's rectangles follow the first's.
    ASSERT_EQ(load(props_tile({{"sim/exclude_obj", "5/6/7/8"}}), test_overlay_package), 2);
    EXPECT_EQ(deg->exclusions[excl_obj].size(), 12u);
    EXPECT_EQ(deg->exclusions[excl_obj][8], 5.0f);
}

TEST_F(DsfLoadTest, PropertiesTakenInTheFirstPassOnly)
{
    DSF_LoadState s;
    DSF_CleanLoadState(&s);
    DSF_AcceptProperty("sim/require_object", "3/10", &s);
    DSF_AcceptProperty("sim/require_object", "5/4", &s);
    DSF_AcceptProperty("sim/require_object", "7/1", &s);  // no such level
    DSF_AcceptProperty("sim/require_object", "-1/1", &s); // no such level
    DSF_AcceptProperty("sim/require_object", "2", &s);    // one number
    DSF_AcceptProperty("sim/require_facade", "6/20", &s);
    DSF_AcceptProperty("sim/west", "-118.25", &s);
    DSF_AcceptProperty("sim/north", "35", &s);
    const int objects[7] = {-1, -1, -1, 10, 10, 4, 4};
    const int facades[7] = {-1, -1, -1, -1, -1, -1, 20};
    for (int l = 0; l < 7; ++l) {
        EXPECT_EQ(s.required_object[l], objects[l]) << "level " << l;
        EXPECT_EQ(s.required_facade[l], facades[l]) << "level " << l;
    }
    EXPECT_EQ(s.west, -118.25);
    EXPECT_EQ(s.north, 35.0);

    const struct {
        const char* name;
        const char* value;
        int own;
    } agents[] = {
        {"sim/creation_agent", "Aviorne Scenery Creator 0.9", 1},
        {"sim/creation_agent", "Aviorne Scenery Creator 0.9 ", 0},
        {"brevant/internal_revision", "0", 1},
        {"brevant/internal_revision", "00", 0},
    };
    for (const auto& a : agents) {
        DSF_CleanLoadState(&s);
        DSF_AcceptProperty(a.name, a.value, &s);
        EXPECT_EQ(s.own_output, a.own) << a.name << "=" << a.value;
    }

    DSF_CleanLoadState(&s);
    s.pass = 1;
    DSF_AcceptProperty("sim/overlay", "1", &s);
    DSF_AcceptProperty("sim/exclude_obj", "1/2/3/4", &s);
    EXPECT_EQ(s.overlay, 0);
    EXPECT_TRUE(s.exclusions[excl_obj].empty());
}

// Between the passes: a layer no slot fills goes, a filled one gets a
// display-list group, a layer shared by two slots counts once, and the
// counters restart for the second pass.
TEST_F(DsfLoadTest, FirstPassEndDeletesEmptyLayersAndGroupsTheRest)
{
    DSF_LoadState s;
    s.degree = deg.get();
    DSF_CleanLoadState(&s);
    REN_layer* water = deg->UTIL_find_build_layer(5, new REN_graphstate_water, nullptr, 0);
    REN_layer* empty = deg->UTIL_find_build_layer(5, new REN_graphstate_water, nullptr, 1);
    REN_layer* stateless = deg->UTIL_find_build_layer(5, nullptr, nullptr, 1);
    s.made = {water, empty, stateless};
    s.layer_pairs = {water, water, empty, empty, stateless, stateless};
    s.slot_vertex_counts = {0, 6, 0, 0, 9, 9};
    s.patch_triangle_counts = {2, 0, 3};
    s.patch_index = 4;
    s.object_counter = 2;
    EXPECT_EQ(DSF_NextPass(0, &s), 1);
    EXPECT_EQ(s.pass, 1);
    EXPECT_EQ(s.patch_index, 0);
    EXPECT_EQ(s.object_counter, 0);
    EXPECT_EQ(layers(), (std::vector<REN_layer*>{water}));
    ASSERT_NE(water->group, nullptr);
    EXPECT_EQ(s.base_layers, (std::vector<REN_layer*>{water, nullptr, nullptr}));
    EXPECT_EQ(s.overlay_layers, (std::vector<REN_layer*>{water, nullptr, nullptr}));
    EXPECT_GE(s.patch_records.capacity(), 3u);
    // The second pass's end only raises the pass.
    EXPECT_EQ(DSF_NextPass(1, &s), 1);
    EXPECT_EQ(s.pass, 2);
    EXPECT_EQ(layers().size(), 1u);
    xdl_finalize_group(water->group); // empty: destroyed
    water->group = nullptr;
}

// A layer of an earlier file of the degree that still has its group open
// keeps it and stays, even when this file draws nothing into it.
TEST_F(DsfLoadTest, EarlierFilesLayerKeepsItsOpenGroup)
{
    DSF_LoadState s;
    s.degree = deg.get();
    DSF_CleanLoadState(&s);
    REN_layer* earlier = deg->UTIL_find_build_layer(5, new REN_graphstate_water, nullptr, 0);
    xdl_group* open = xdl_allocate_group(xdl_store_memory);
    earlier->group = open;
    s.layer_pairs = {earlier, earlier};
    s.slot_vertex_counts = {0, 0};
    EXPECT_EQ(DSF_NextPass(0, &s), 1);
    EXPECT_EQ(layers(), (std::vector<REN_layer*>{earlier}));
    EXPECT_EQ(earlier->group, open);
    EXPECT_EQ(s.base_layers[0], nullptr); // nothing of this file goes there
    xdl_finalize_group(open);
    earlier->group = nullptr;
}

TEST_F(DsfLoadTest, FailedFileCancelsAtThePassEnd)
{
    DSF_LoadState s;
    DSF_CleanLoadState(&s);
    s.file = "Custom Scenery/Test/x.dsf";
    DSF_FAIL(&s, "Bad thing %d", 1);
    DSF_FAIL(&s, "Second thing");
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(DSF_NextPass(0, &s), 0);
    EXPECT_EQ(log().find("Second thing"), std::string::npos);
    EXPECT_NE(log().find("Bad thing 1"), std::string::npos);
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(DsfLoadTest, LocalCoordinatesAndBack)
{
    double p[3];
    DSF_LonLatToLocal(-117.5, 34.5, 0.0, p);
    EXPECT_NEAR(p[0], 0.0, 1e-6);
    EXPECT_NEAR(p[1], 0.0, 1e-6);
    EXPECT_NEAR(p[2], 0.0, 1e-6);
    DSF_LonLatToLocal(-117.5, 34.5, 100.0, p);
    EXPECT_NEAR(p[1], 100.0, 1e-6);
    DSF_LonLatToLocal(-117.0, 35.0, 0.0, p); // north-east: x east, z south
    EXPECT_GT(p[0], 40000.0);
    EXPECT_LT(p[2], -50000.0);
    EXPECT_LT(p[1], 0.0); // below the reference's tangent plane
    const double points[][3] = {{-118, 34, 0}, {-117, 35, 250}, {-117.25, 34.75, -30}};
    for (const auto& q : points) {
        DSF_LonLatToLocal(q[0], q[1], q[2], p);
        double lon, lat;
        DSF_LocalToLonLat(p[0], p[1], p[2], &lon, &lat);
        EXPECT_NEAR(lon, q[0], 1e-9);
        EXPECT_NEAR(lat, q[1], 1e-9);
    }
    // Across the date line the longitude difference wraps.
    geoid.lon_rad = 179.5 * 3.14159265358979323846 / 180.0;
    DSF_LonLatToLocal(-179.5, 34.5, 0.0, p);
    EXPECT_GT(p[0], 0.0);
    EXPECT_LT(p[0], 100000.0);
    double lon, lat;
    DSF_LocalToLonLat(p[0], p[1], p[2], &lon, &lat);
    EXPECT_NEAR(lon, -179.5, 1e-9);
}

// The bytes the load is done with are handed back as it goes: the pools'
// atoms once decoded, then the whole file before the terrain is filed.
// Scribbled over when handed back, they change nothing the degree holds.
TEST_F(DsfLoadTest, BytesHandedBackAsTheLoadIsDoneWithThem)
{
    DSF_ComposeTile t;
    t.terrain = {"terrain_Water"};
    t.patches = {whole_tile_patch(0, 1)};
    const std::string rel = std::string(test_package) + test_tile_name;
    dir.write(rel, "");
    ASSERT_EQ(DSF_ComposeFile(dir.path() + rel, t), 1);
    const std::string image = TempDir::read(dir.path() + rel);
    ASSERT_EQ(
        read_DSF_mem(image.data(), image.data() + image.size(), "x.dsf", deg.get(), test_package),
        2);
    const std::vector<float> plain = ytest_tris(*deg);
    ASSERT_EQ(plain.size(), 2u * 10);
    for (REN_layer* l : layers())
        xdl_finalize_group(l->group);

    deg.reset(new REN_degree);
    deg->lat = 34;
    deg->lon = -118;
    struct Handed {
        std::vector<char> bytes;
        std::vector<std::pair<long, long>> parts; // offsets in bytes
    } h{std::vector<char>(image.begin(), image.end()), {}};
    auto hand_back = [](const char* b, const char* e, void* ref) {
        Handed& h = *static_cast<Handed*>(ref);
        h.parts.push_back({b - h.bytes.data(), e - h.bytes.data()});
        std::memset(const_cast<char*>(b), 0xA5, (size_t)(e - b));
    };
    ASSERT_EQ(read_DSF_mem(h.bytes.data(), h.bytes.data() + h.bytes.size(), "x.dsf", deg.get(),
                           test_package, hand_back, &h),
              2);
    EXPECT_EQ(ytest_tris(*deg), plain);
    ASSERT_EQ(h.parts.size(), 2u);
    EXPECT_GT(h.parts[0].first, 0);
    EXPECT_LT(h.parts[0].second, (long)image.size());
    EXPECT_EQ(h.parts[1], std::make_pair(0L, (long)image.size()));
    for (REN_layer* l : layers())
        xdl_finalize_group(l->group);
}

// The height-test list gives its pages back to the system as its triangles
// are filed, when it is as large as the heap's lists of pages of their own:
// lowered to this small tile's list, the release runs and the tree holds
// every triangle, and finds the same ground, as a load that keeps its pages.
// One byte more than the list keeps them.
TEST_F(DsfLoadTest, HeightTestPagesGoBackOnlyOnceTheirTrianglesAreFiled)
{
    const int cells = 32, grid = 64;
    const size_t list_bytes = (size_t)2 * cells * cells * 9 * sizeof(float);
    ASSERT_LT(list_bytes, dsf_tris_release.own_pages);
    const std::string rel = std::string(test_package) + test_tile_name;
    dir.write(rel, "");
    ASSERT_EQ(DSF_ComposeFile(dir.path() + rel, rolling_tile(cells)), 1);
    auto load = [this] {
        for (REN_layer* l : layers())
            xdl_finalize_group(l->group);
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        return read_DSF_file(34, -118, deg.get(), test_package);
    };
    ASSERT_EQ(load(), 2);
    const std::vector<float> kept = ytest_tris(*deg), ground = ground_grid(*deg, grid);
    ASSERT_EQ(kept.size(), (size_t)2 * cells * cells * 10);
    ASSERT_EQ(std::count(ground.begin(), ground.end(), no_ground), 0);

    state_guard keep(dsf_tris_release);
    dsf_tris_release.step = 4096; // a page
    for (size_t own_pages : {list_bytes, list_bytes + 1}) {
        SCOPED_TRACE(own_pages);
        dsf_tris_release.own_pages = own_pages;
        ASSERT_EQ(load(), 2);
        const std::vector<float> tris = ytest_tris(*deg);
        ASSERT_EQ(tris.size(), kept.size());
        int differ = 0;
        for (size_t i = 0; i < tris.size(); i += 10)
            differ += !std::equal(&tris[i], &tris[i] + 10, &kept[i]);
        EXPECT_EQ(differ, 0) << "triangles of " << tris.size() / 10;
        const std::vector<float> at = ground_grid(*deg, grid);
        int moved = 0;
        for (size_t i = 0; i < at.size(); ++i)
            moved += at[i] != ground[i];
        EXPECT_EQ(std::count(at.begin(), at.end(), no_ground), 0);
        EXPECT_EQ(moved, 0) << "grid points of " << at.size();
    }
    for (REN_layer* l : layers())
        xdl_finalize_group(l->group);
}

// The release itself, at the threshold's edge: a list of own_pages bytes or
// more gives back the pages of every triangle filed (its rows two to a
// page here, the last ending the list); one byte smaller than own_pages, it
// gives back nothing.
TEST_F(DsfLoadTest, HeightTestPagesGoBackFromAListOfTheThresholdsSize)
{
    const int cells = 32;
    const size_t list_bytes = (size_t)2 * cells * cells * 9 * sizeof(float);
    const std::string rel = std::string(test_package) + test_tile_name;
    dir.write(rel, "");
    ASSERT_EQ(DSF_ComposeFile(dir.path() + rel, rolling_tile(cells)), 1);
    state_guard keep(dsf_tris_release);
    dsf_tris_release.step = 4096; // a page
    const struct {
        size_t own_pages;
        size_t released;
    } rows[] = {
        {list_bytes - 1, list_bytes},
        {list_bytes, list_bytes},
        {list_bytes + 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "own pages from " << row.own_pages << " bytes, list " << list_bytes);
        for (REN_layer* l : layers())
            xdl_finalize_group(l->group);
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        dsf_tris_release.own_pages = row.own_pages;
        dsf_tris_release.released = 1; // written by the load
        ASSERT_EQ(read_DSF_file(34, -118, deg.get(), test_package), 2);
        EXPECT_EQ(dsf_tris_release.released, row.released);
        EXPECT_EQ(ytest_tris(*deg).size(), (size_t)2 * cells * cells * 10);
    }
    for (REN_layer* l : layers())
        xdl_finalize_group(l->group);
}

// A load shows a progress line at each multiple of the step of the reader's
// work done, then at each multiple of the step of the triangles filed (the
// rolling tile's 2 x 32 x 32), never counted on from the last line. The
// reader's work on the load's passes is read off the reader at a step of 1.
TEST_F(DsfLoadTest, ProgressLinesComeAtEachStepOfTheWork)
{
    const int cells = 32;
    const unsigned long long tris = 2ull * cells * cells;
    const std::string rel = std::string(test_package) + test_tile_name;
    dir.write(rel, "");
    ASSERT_EQ(DSF_ComposeFile(dir.path() + rel, rolling_tile(cells)), 1);
    const std::string image = TempDir::read(dir.path() + rel);
    DSFCallbacks_t cb = dsf_idle_callbacks();
    cb.ProgressStep = 1;
    unsigned long long work = 0;
    cb.Progress = [](float, unsigned long long done, void* ref) {
        *static_cast<unsigned long long*>(ref) = done;
        return 1;
    };
    ASSERT_EQ(DSFReadMem(image.data(), image.data() + image.size(), &cb, kLoadPasses, &work),
              dsf_ErrOK);
    ASSERT_GT(work, tris);

    state_guard keep(dsf_progress);
    for (unsigned long long step : {100ull, tris - 1, tris, tris + 1, work, work + 1}) {
        SCOPED_TRACE(testing::Message() << "step " << step << ", work " << work);
        for (REN_layer* l : layers())
            xdl_finalize_group(l->group);
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        dsf_progress.step = step;
        dsf_progress.lines = 0;
        ASSERT_EQ(read_DSF_file(34, -118, deg.get(), test_package), 2);
        EXPECT_EQ(dsf_progress.lines, work / step + tris / step);
    }
    for (REN_layer* l : layers())
        xdl_finalize_group(l->group);
}
