// Beach definitions read from files of ours, the files refused, and beach
// strips built along shores: the slots of a run, the transition tiles
// chosen, and the shore line splitting each tile across the strip.
#include "assets/beach.h"

#include "asset_folder.h"
#include "recording_receiver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A private install folder with a sand texture in "beaches/", and a texture
// manager on a GL context of its own to load it.
class BeachFile : public AssetFolderTest
{
  protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        const std::string png = test_png(220, 200, 150);
        dir.write("beaches/sand.png", png);
    }
    int read_text(const std::string& text, BeachDef_t& def)
    {
        dir.write("beaches/test.bch", text);
        return LoadBeachDef("beaches:test.bch", def);
    }
    // A definition with one tile, for checking it stays as it was.
    static BeachDef_t before()
    {
        BeachDef_t d;
        d.texture = 77;
        d.size_x = 5;
        d.tiles.emplace(9u, BeachTile_t());
        return d;
    }
    static void expect_as_before(const BeachDef_t& d)
    {
        EXPECT_EQ(d.texture, 77);
        EXPECT_EQ(d.size_x, 5);
        EXPECT_EQ(d.tiles.size(), 1u);
        EXPECT_EQ(d.tiles.count(9u), 1u);
        EXPECT_TRUE(d.xonl.empty());
    }
};

unsigned key(int other, int code)
{
    return ((unsigned)other << 16) | (unsigned)code;
}

} // namespace

TEST_F(BeachFile, Fields)
{
    dir.write("beaches/shore.bch", TempDir::read(testdata_path("beach/shore.bch")));
    BeachDef_t d;
    ASSERT_EQ(LoadBeachDef("beaches:shore.bch", d), 1);
    ASSERT_GE(d.texture, tex_slot_first_auto);
    EXPECT_EQ(tman.refs[(size_t)d.texture].path, "beaches/sand.png");
    EXPECT_EQ(d.size_x, 60);
    EXPECT_EQ(d.size_y, 30);

    // Two tiles of code 3 in file order; the sizes come from the last one.
    ASSERT_EQ(d.tiles.count(3u), 2u);
    auto t = d.tiles.lower_bound(3u);
    EXPECT_EQ(t->second.s1, 0);
    EXPECT_EQ(t->second.s2, 0.25f);
    EXPECT_EQ(t->second.t2, 0.25f);
    EXPECT_EQ(t->second.t3, 1);
    EXPECT_EQ((++t)->second.s1, 0.5f);
    EXPECT_EQ(d.tile_length[3], 30);
    EXPECT_EQ(d.upper_width[3], 22.5f);
    EXPECT_EQ(d.lower_width[3], 7.5f);
    EXPECT_EQ(d.tile_length[5], 60);
    EXPECT_EQ(d.lower_width[5], 15);

    // XONL under (next << 16) | code, first in file order before the XONLG
    // entry of the same key; XONLG of groups of 2 and 3 codes adds 6.
    EXPECT_EQ(d.xonl.size(), 7u);
    EXPECT_EQ(d.xonl.count(key(5, 3)), 2u);
    EXPECT_EQ(d.xonl.lower_bound(key(5, 3))->second.s1, 0.25f);
    for (int a : {3, 4})
        for (int b : {5, 6, 7})
            EXPECT_EQ(d.xonl.count(key(b, a)), a == 3 && b == 5 ? 2u : 1u) << a << " " << b;
    EXPECT_EQ(d.xonr.size(), 7u);
    EXPECT_EQ(d.xonr.lower_bound(key(5, 3))->second.s1, 80.0f / 256);
    EXPECT_EQ(d.xonr.count(key(3, 6)), 1u);
    EXPECT_EQ(d.xonl2.count(3u), 1u);
    EXPECT_EQ(d.xonr2.lower_bound(3u)->second.s1, 112.0f / 256);
    EXPECT_EQ(d.tiles.count(9u), 0u); // "TILES" is no TILE statement
    EXPECT_EQ(log(), "");

    // The same bytes from memory read the same.
    const std::string bytes = TempDir::read(testdata_path("beach/shore.bch"));
    BeachDef_t m;
    ASSERT_EQ(
        LoadBeachDefData("beaches/shore.bch", (const unsigned char*)bytes.data(), bytes.size(), m),
        1);
    EXPECT_EQ(m.texture, d.texture);
    EXPECT_EQ(m.xonl.size(), 7u);
}

TEST_F(BeachFile, BadHeadersAndMissingFilesLeaveTheDefinition)
{
    for (const char* text : {"A\n700\nBEACH\nSIZE_X 5\n", "A\n800\nFOREST\nSIZE_X 5\n",
                             "X\n800\nBEACH\nSIZE_X 5\n", ""}) {
        SCOPED_TRACE(text);
        BeachDef_t d = before();
        EXPECT_EQ(read_text(text, d), 0);
        expect_as_before(d);
    }
    BeachDef_t d = before();
    EXPECT_EQ(LoadBeachDef("beaches:missing.bch", d), 0);
    expect_as_before(d);
}

TEST_F(BeachFile, RefusedStatementsWarnNamingTheLine)
{
    std::string many_groups; // 257 x 256 codes: one pair too many
    for (int i = 0; i < 257; ++i)
        many_groups += "GROUP 1 " + std::to_string(i) + "\nGROUP 2 " + std::to_string(i) + "\n";
    many_groups.resize(many_groups.size() - std::string("GROUP 2 256\n").size());
    struct Case {
        std::string body; // from line 5
        const char* why;
    } cases[] = {
        {"TILE 65536 0 1 0 1 1\n", "Line 5: A beach code must be from 0 to 65535."},
        {"SIZE_X 1\nTILE -1 0 1 0 1 1\n", "Line 6: A beach code must be"},
        {"XONL 3 70000 0 1 0 1 1\n", "Line 5: A beach code must be"},
        {"XONR2 -2 0 1 0 1 1\n", "Line 5: A beach code must be"},
        {"GROUP 1 99999\n", "Line 5: A beach code must be"},
        {"GROUP 1 3\nXONLG 1 2 0 1 0 1 1\n", "Line 6: The group has no GROUP statement"},
        {"XONRG 4 4 0 1 0 1 1\n", "Line 5: The group has no GROUP statement"},
        {"SCALE_X 0\n", "Line 5: SCALE_X must not be 0."},
        {"\r\nSCALE_Y 0\r\n", "Line 6: SCALE_Y must not be 0."},
        {"SIZE_Y 99999999999999999999999999999999999999999\n",
         "Line 5: SIZE_Y is too large a number."},
        {"TILE 3 0 1 0 1\n", ""}, // a missing value reads 0: taken
        {"SCALE_X 0.0000000000000000000000000000001\nTILE 3 0 99999999 0 1 1\n",
         "Line 6: A tile value is not a number."},
        {many_groups + "XONLG 1 2 0 1 0 1 1\n", "The two groups make more than 65536 transitions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        BeachDef_t d = before();
        testing::internal::CaptureStderr();
        const int got = read_text("A\n800\nBEACH\nBASE_TEX sand.png\n" + c.body, d);
        const std::string shown = testing::internal::GetCapturedStderr();
        if (!*c.why) {
            EXPECT_EQ(got, 1) << shown;
            continue;
        }
        EXPECT_EQ(got, 0);
        EXPECT_NE(shown.find("This beach file can't be read."), std::string::npos) << shown;
        EXPECT_NE(shown.find("beaches/test.bch"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        expect_as_before(d);
    }
}

TEST_F(BeachFile, TexturesThatCantBeFoundWarnAndLeaveTheDefinition)
{
    for (std::string name : {std::string("gone.png"), std::string("/etc/passwd"),
                             std::string("../../sand.png"), dir.path() + "beaches/sand.png"}) {
        SCOPED_TRACE(name);
        BeachDef_t d = before();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text("A\n800\nBEACH\nBASE_TEX " + name + "\nSIZE_X 5\n", d), 0);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find("Error, could not locate image for beach"), std::string::npos)
            << shown;
        expect_as_before(d);
    }
    EXPECT_NE(log().find("Failed to find resource 'gone.png'"), std::string::npos);

    BeachDef_t d = before();
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_text("A\n800\nBEACH\nSIZE_X 5\nTILE 1 0 1 0 0.5 1\n", d), 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Error: beach contained no texture."), std::string::npos) << shown;
    EXPECT_NE(shown.find("beaches/test.bch"), std::string::npos) << shown;
    expect_as_before(d);
}

// [SECTION] Building

namespace
{

// Tiles told apart by their s: ordinary tiles of code 1 at 0..0.25 and
// 0.25..0.5; the transitions each an s range of their own.
BeachTile_t tile(float s1, float s2)
{
    BeachTile_t t;
    t.s1 = s1;
    t.s2 = s2;
    t.t1 = 0.1f;
    t.t2 = 0.4f;
    t.t3 = 0.9f;
    return t;
}

BeachDef_t straight_def(float tile_length)
{
    BeachDef_t d;
    d.texture = 1;
    d.tiles.emplace(1u, tile(0, 0.25f));
    d.tiles.emplace(1u, tile(0.25f, 0.5f));
    d.tile_length[1] = tile_length;
    d.upper_width[1] = 6;
    d.lower_width[1] = 3;
    return d;
}

// Where each quad starts and ends along x, and the s at its start.
struct Span {
    float x0, x1, s0;
};

std::vector<Span> spans(const RecordingReceiver& r)
{
    std::vector<Span> out;
    for (const RecordedPatch& p : r.primitives())
        out.push_back({p.x(0), p.x(3), p.s(0)});
    return out;
}

} // namespace

TEST(BeachBuild, SlotsOfARun)
{
    // One straight run along +x of an open shore: previous and next code 0,
    // so the transitions are looked up under the code alone.
    struct Case {
        const char* name;
        float length, tile_length;
        bool start, start2, end;
        std::vector<Span> want;
    } cases[] = {
        {"N = 3, S = 6",
         100,
         30,
         false,
         false,
         false,
         {{0, 100.f / 3, 0.25f}, {100.f / 3, 200.f / 3, 0.5f}, {200.f / 3, 100, 0.25f}}},
        {"two transitions, S = 6",
         100,
         30,
         true,
         false,
         true,
         {{0, 100.f / 6, 0.7f},
          {100.f / 6, 50, 0.25f},
          {50, 500.f / 6, 0.5f},
          {500.f / 6, 100, 0.9f}}},
        {"N = 0, S = 2", 10, 30, false, false, false, {{0, 10, 0.25f}}},
        {"three transitions, S = 7",
         100,
         30,
         true,
         true,
         true,
         {{0, 100.f / 7, 0.7f},
          {100.f / 7, 200.f / 7, 0.8f},
          {200.f / 7, 400.f / 7, 0.25f},
          {400.f / 7, 600.f / 7, 0.5f},
          {600.f / 7, 100, 0.9f}}},
        {"no tile length", 100, 0, false, false, false, {{0, 100, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeachDef_t d = straight_def(c.tile_length);
        if (c.start) d.xonr.emplace(key(0, 1), tile(0.6f, 0.7f));
        if (c.start2) d.xonr2.emplace(1u, tile(0.7f, 0.8f));
        if (c.end) d.xonl.emplace(key(0, 1), tile(0.8f, 0.9f));
        d.xonl2.emplace(0u, tile(0.95f, 1)); // only for a run whose next code is its own
        RecordingReceiver r;
        EXPECT_EQ(BuildBeach(d, {{0, 0, 0}, {c.length, 0, 0}}, {}, {1}, false, false, &r), 1);
        const std::vector<Span> got = spans(r);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].x0, c.want[i].x0, 1e-4);
            EXPECT_NEAR(got[i].x1, c.want[i].x1, 1e-4);
            EXPECT_NEAR(got[i].s0, c.want[i].s0, 1e-6);
        }
    }
}

TEST(BeachBuild, SquareShoreBothHalves)
{
    // A ring of 40 m sides, one code, tiles of 40 m: one run of 8 slots, one
    // tile on each side. The group is quad lists, closed by a type 9.
    BeachDef_t d = straight_def(40);
    const Polygon3 ring = {{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};
    const Polygon3 ups(4, Point3(0, 1, 0));
    const float h = (float)std::sqrt(0.5);
    for (bool upper : {false, true}) {
        SCOPED_TRACE(upper);
        RecordingReceiver r;
        EXPECT_EQ(BuildBeach(d, ring, ups, {1, 1, 1, 1}, true, upper, &r), 1);
        ASSERT_EQ(r.calls.size(), 6u);
        EXPECT_EQ(r.calls.front().type, REN_patch_begin_state);
        EXPECT_EQ(r.calls.front().count, REN_list_quads);
        EXPECT_EQ(r.calls.back().type, REN_patch_reset);
        const std::vector<RecordedPatch> quads = r.primitives();
        ASSERT_EQ(quads.size(), 4u);
        for (const RecordedPatch& q : quads) {
            EXPECT_EQ(q.type, REN_patch_quads);
            EXPECT_EQ(q.count, 4);
            EXPECT_EQ(q.normals, std::vector<float>({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
            EXPECT_FALSE(q.has_rgba);
            EXPECT_FALSE(q.has_st2);
            EXPECT_EQ(q.lod_far, -1);
            // The shore line t2 lies on the shore points, the tile's far
            // edge (t1 below, t3 above) on the strip's outer edge.
            const float shore = 0.4f, outer = upper ? 0.9f : 0.1f;
            EXPECT_EQ(q.t(0), upper ? outer : shore);
            EXPECT_EQ(q.t(1), upper ? shore : outer);
            EXPECT_EQ(q.t(2), upper ? shore : outer);
            EXPECT_EQ(q.t(3), upper ? outer : shore);
        }
        // The first side, from (0, 0) to (40, 0): the corners move along the
        // mitre, (1/sqrt 2, 0, 1/sqrt 2) at the first point, the lower half
        // (3 m) against it, the upper half (6 m) with it.
        const RecordedPatch& q = quads[0];
        const float a = upper ? 6.0f : 0.0f, b = upper ? 0.0f : 3.0f;
        const float want[12] = {a * h,      0, a * h,  -b * h,     0, -b * h,
                                40 + b * h, 0, -b * h, 40 - a * h, 0, a * h};
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(q.xyz[(size_t)i], want[i], 1e-5) << i;
        EXPECT_EQ(q.s(0), 0.25f); // s2 at the start of the tile, s1 at its end
        EXPECT_EQ(q.s(3), 0);
        EXPECT_EQ(quads[1].s(0), 0.5f); // the code's tiles in turn
        EXPECT_EQ(quads[2].s(0), 0.25f);
    }
}

TEST(BeachBuild, ShoreWhoseCodeChangesTakesItsTransitions)
{
    // Code 1 for 60 m, then code 2 for 40 m, on an open shore: the run of
    // code 1 ends with the tile kept for "1 before 2", the run of code 2
    // starts with the one for "2 after 1".
    BeachDef_t d = straight_def(30);
    d.tiles.emplace(2u, tile(0.5f, 0.6f));
    d.tile_length[2] = 40;
    d.lower_width[2] = 3;
    d.xonl.emplace(key(2, 1), tile(0.8f, 0.9f));
    d.xonl.emplace(key(2, 1), tile(0.1f, 0.2f)); // second under the key: not used
    d.xonl.emplace(key(3, 1), tile(0.2f, 0.3f)); // another next code: not used
    d.xonr.emplace(key(1, 2), tile(0.6f, 0.7f));
    d.xonr2.emplace(2u, tile(0.7f, 0.75f)); // the previous code differs: used
    d.xonl2.emplace(0u, tile(0.75f, 0.8f)); // the next code is 0, not 2: not used
    RecordingReceiver r;
    EXPECT_EQ(BuildBeach(d, {{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {100, 0, 0}}, {}, {1, 1, 2}, false,
                         false, &r),
              1);
    // Code 1: N = 2, k = 1, S = 5; the ordinary tiles cross the segment
    // boundary at 30 m and split there. Code 2: N = 1, k = 2, S = 2.
    const std::vector<Span> want = {{0, 24, 0.25f}, {24, 30, 0.5f}, {30, 48, 0.4375f},
                                    {48, 60, 0.9f}, {60, 80, 0.7f}, {80, 100, 0.75f}};
    const std::vector<Span> got = spans(r);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x0, want[i].x0, 1e-4);
        EXPECT_NEAR(got[i].x1, want[i].x1, 1e-4);
        EXPECT_NEAR(got[i].s0, want[i].s0, 1e-6);
    }
}

TEST(BeachBuild, SpanOverSeveralQuads)
{
    // Three quads along x taking 0.25, 0.5 and 0.25 of the run; a tile from
    // 0.1 to 0.9 is split in proportion to the lengths covered.
    const float quads[36] = {0,  0, 0, 0,  0, 1, 25,  0, 1, 25,  0, 0, //
                             25, 0, 0, 25, 0, 1, 75,  0, 1, 75,  0, 0, //
                             75, 0, 0, 75, 0, 1, 100, 0, 1, 100, 0, 0};
    const double fractions[3] = {0.25, 0.5, 0.25};
    const float st[8] = {1, 0.4f, 1, 0.1f, 0, 0.1f, 0, 0.4f};
    RecordingReceiver r;
    {
        StQuadMerger m(&r);
        m.AddMultiQuadScaled(quads, fractions, 3, 0.1, 0.9, st);
        EXPECT_EQ(r.calls.size(), 2u); // the last piece is held
    }
    ASSERT_EQ(r.calls.size(), 3u); // and emitted by the destructor
    const float want[3][4] = {
        {10, 25, 1, 0.8125f}, {25, 75, 0.8125f, 0.1875f}, {75, 90, 0.1875f, 0}}; // x0, x1, s0, s1
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RecordedPatch& p = r.calls[(size_t)i];
        EXPECT_NEAR(p.x(0), want[i][0], 1e-4);
        EXPECT_NEAR(p.x(3), want[i][1], 1e-4);
        EXPECT_NEAR(p.s(0), want[i][2], 1e-6);
        EXPECT_NEAR(p.s(1), want[i][2], 1e-6);
        EXPECT_NEAR(p.s(2), want[i][3], 1e-6);
        EXPECT_EQ(p.t(0), 0.4f);
        EXPECT_EQ(p.t(1), 0.1f);
    }

    // Fractions that add up to a little under 1 with a last quad of no
    // length: the span ends in the last quad that has one.
    const double short_sum[3] = {0.7, 0.2999999, 0};
    RecordingReceiver r2;
    {
        StQuadMerger m(&r2);
        m.AddMultiQuadScaled(quads, short_sum, 3, 0.5, 1.0, st);
    }
    ASSERT_EQ(r2.calls.size(), 2u);
    for (const RecordedPatch& p : r2.calls)
        for (float v : p.xyz)
            EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(r2.calls[1].x(3), 75, 1e-4);
}

TEST(BeachBuild, TooLittleToBuild)
{
    BeachDef_t d = straight_def(30);
    RecordingReceiver r;
    // A ring of 2 points and a line of 1 build nothing at all.
    EXPECT_EQ(BuildBeach(d, {{0, 0, 0}, {10, 0, 0}}, {}, {1, 1}, true, false, &r), 1);
    EXPECT_EQ(BuildBeach(d, {{0, 0, 0}}, {}, {}, false, false, &r), 1);
    // Fewer codes than segments, or no normals for the upper half: refused.
    EXPECT_EQ(BuildBeach(d, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {}, {1}, false, false, &r), 0);
    EXPECT_EQ(BuildBeach(d, {{0, 0, 0}, {10, 0, 0}}, {}, {1}, false, true, &r), 0);
    EXPECT_TRUE(r.calls.empty());

    // A run of no length emits nothing; a code without tiles leaves its
    // ordinary slots empty.
    EXPECT_EQ(BuildBeach(d, {{5, 0, 5}, {5, 0, 5}}, {}, {1}, false, false, &r), 1);
    EXPECT_EQ(BuildBeach(d, {{0, 0, 0}, {10, 0, 0}}, {}, {4}, false, false, &r), 1);
    EXPECT_TRUE(r.primitives().empty());

    // A tile length that would cut a run into more slots than the limit
    // leaves that run out.
    BeachDef_t tiny = straight_def(1e-6f);
    RecordingReceiver r2;
    EXPECT_EQ(BuildBeach(tiny, {{0, 0, 0}, {1000, 0, 0}}, {}, {1}, false, false, &r2), 0);
    EXPECT_TRUE(r2.primitives().empty());
}
