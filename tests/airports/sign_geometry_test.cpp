// Sign geometry: faces of atlas tiles made equally long, end pieces, caps,
// poles and the master scale, through a recording receiver.

#include "airports/sign_geometry.h"
#include "airports/sign_text.h"

#include "recording_receiver.h"
#include "sign_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

const float kEps = 1e-4f;

// Tile indices of the atlas used below.
const int kSmallM = 45;       // "M", set 1, 18 texels
const int kSmallOne = 3;      // "1", set 1, 12 texels
const int kSmallA = 21;       // "A", set 1, 191..208
const int kLargeA = 100;      // "A" of set 3 with both frame edges, 32 texels
const int kCloseYellow = 300; // 1016..1024
const int kOpenYellow = 301;  // 960..968

// The sign tables are set up and released around each test. gMasterScale is a global that the
// drawing calls read, so a test calling splat_sign or splat_tiles directly sets it first.
struct Signs : ::testing::Test {
    void SetUp() override { REN_signs_init(); }
    void TearDown() override { REN_signs_finish(); }
};

// The atlas texels s1..s2 of a recorded quad, and its extent along x.
struct face_quad {
    // x0 is where the quad starts in reading direction. On the back face at heading 0 it is
    // greater than x1, since that face runs along -x.
    float s1, s2, x0, x1;
};

face_quad quad_of(const RecordedPatch& p)
{
    // Vertex 0 is the lower corner at the start, 1 the one above it, and 2 is at the other end, so
    // 0 and 2 give the extent. Scaling by the atlas width turns texture coordinates into texels.
    return {p.s(0) * kSignAtlasWidth, p.s(2) * kSignAtlasWidth, p.x(0), p.x(2)};
}

void expect_quads(const std::vector<RecordedPatch>& got, size_t first,
                  const std::vector<face_quad>& want)
{
    // More primitives may follow the wanted ones, such as caps and poles, so this is a lower
    // bound. A failed ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_GE(got.size(), first + want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const RecordedPatch& p = got[first + i];
        ASSERT_EQ(p.type, REN_patch_quads);
        ASSERT_EQ(p.count, 4);
        face_quad q = quad_of(p);
        EXPECT_NEAR(q.s1, want[i].s1, 1e-3);
        EXPECT_NEAR(q.s2, want[i].s2, 1e-3);
        EXPECT_NEAR(q.x0, want[i].x0, kEps);
        EXPECT_NEAR(q.x1, want[i].x1, kEps);
    }
}

TEST_F(Signs, OneTileFrontAndAnEmptyBackGetTwoEndPieces)
{
    RecordingReceiver out;
    SignLog log;
    // The tile is 32 texels, which is 0.61 m, or 0.305 to each side of x = 10. The empty back must
    // match that length, so it gets two pieces of 16 texels each.
    REN_extrude_sign(10, 5, 20, 0, 0, 0, "{@L}A", &out);
    EXPECT_FLOAT_EQ(gMasterScale, 0.61f);
    const std::vector<RecordedPatch> prims = out.primitives();
    ASSERT_EQ(prims.size(), 6u); // front tile, two end pieces, caps and top, two poles
    // Heading 0: the front runs along +x, the back along -x.
    expect_quads(prims, 0,
                 {{0, 32, 10 - 0.305f, 10 + 0.305f},
                  {608, 624, 10 + 0.305f, 10},
                  {624, 640, 10, 10 - 0.305f}});
    // The panel starts on top of the 0.3 m poles, 5 + 0.3, and is as high as the scale: 5.3 + 0.61
    // = 5.91.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(prims[i].y(0), 5.3f, kEps);
        EXPECT_NEAR(prims[i].y(1), 5.91f, kEps);
        EXPECT_EQ(prims[i].surface, 0);
        EXPECT_EQ(prims[i].lod_far, 3000);
        EXPECT_FALSE(prims[i].has_rgba);
        EXPECT_FALSE(prims[i].has_st2);
    }
    // The front's outer side is +z, its normal tilted up by the narrower top.
    EXPECT_NEAR(prims[0].z(0), 20.08f, kEps);
    EXPECT_NEAR(prims[0].z(1), 20.04f, kEps);
    EXPECT_GT(prims[0].normals[2], 0.99f);
    EXPECT_GT(prims[0].normals[1], 0);
    EXPECT_NEAR(prims[1].z(0), 19.92f, kEps);
    EXPECT_LT(prims[1].normals[2], -0.99f);
    // Caps at both ends and the top, then poles 20 % in from each end.
    const RecordedPatch& caps = prims[3];
    ASSERT_EQ(caps.type, REN_patch_quads);
    // Twelve vertices are three quads: the +x cap, the top and the -x cap. The normals hold three
    // floats per vertex, so index 13 is the y of vertex 4, the first one of the top.
    ASSERT_EQ(caps.count, 12);
    EXPECT_NEAR(caps.x(0), 10.305f, kEps); // the end of the back face's start
    EXPECT_NEAR(caps.x(8), 9.695f, kEps);
    EXPECT_NEAR(caps.y(5), 5.91f, kEps);
    EXPECT_NEAR(caps.normals[0], 1, 0.01);  // the cap at +x faces +x
    EXPECT_NEAR(caps.normals[13], 1, kEps); // the top faces up
    for (int i = 4; i < 6; ++i) {
        ASSERT_EQ(prims[i].type, REN_patch_quad_strip);
        // Five pairs of a lower and an upper vertex make four sides, the last pair closing the
        // pole. Index 6 of the normals is the x of vertex 2, the second pair.
        ASSERT_EQ(prims[i].count, 10);
        EXPECT_NEAR(prims[i].y(0), 5, kEps);
        EXPECT_NEAR(prims[i].y(1), 5.3f, kEps);
        EXPECT_NEAR(prims[i].z(0), 20.04f, kEps);
        EXPECT_NEAR(prims[i].x(2) - prims[i].x(0), 0.04f, kEps); // round by +x
        EXPECT_EQ(prims[i].normals[6], 1);
        EXPECT_NEAR(prims[i].s(8) * kSignAtlasWidth, 736, 1e-3);
    }
    // 20 % of 0.61 is 0.122, and 0.305 - 0.122 leaves 0.183 on either side of the centre.
    EXPECT_NEAR(prims[4].x(0), 10 + 0.183f, kEps);
    EXPECT_NEAR(prims[5].x(0), 10 - 0.183f, kEps);
    EXPECT_EQ(log.text(), "");
}

TEST_F(Signs, AllPrimitivesComeBetweenOneModeSetAndOneReset)
{
    RecordingReceiver out;
    REN_extrude_sign(0, 0, 0, 30, 0, 2, "{@Y}A|{@R}09L{@@}{@B}12", &out);
    ASSERT_GE(out.calls.size(), 3u);
    EXPECT_EQ(out.calls.front().type, REN_patch_begin_state);
    EXPECT_EQ(out.calls.front().count, REN_list_quads);
    EXPECT_EQ(out.calls.back().type, REN_patch_reset);
    EXPECT_EQ(out.calls.back().count, 0);
    // The two extra calls are the mode set and the reset, so no further state change can hide
    // between the primitives.
    EXPECT_EQ(out.primitives().size(), out.calls.size() - 2);
}

struct pad_case {
    const char* name;
    std::vector<int> front, back;
    // Quads of the back face, in order, as atlas texels s1..s2 and x extent.
    std::vector<face_quad> back_quads;
};

TEST_F(Signs, TheShorterFacePadsItsFrameEndsThenGetsEndPieces)
{
    // splat_sign takes no size, so the scale comes from the global. The factor m below has to be
    // derived from the same value.
    gMasterScale = 0.61f;
    const float m = 0.61f / 32; // metres per texel
    // A padded tile can take up to 28 texels, and what is still missing is split between two end
    // pieces. In the third case the front is 18 + 18 + 12 = 48 and the back 8: 28 of the missing
    // 40 widen the tile to 988..1024, and the other 12 become pieces of 6. With no tile to pad,
    // all 54 go into two pieces of 27.
    const pad_case cases[] = {
        {"equal: nothing added", {kSmallM}, {kSmallM}, {{415, 433, 9 * m, -9 * m}}},
        {"28 texels short: all padding",
         {kSmallM, kSmallM},
         {kCloseYellow},
         {{988, 1024, 18 * m, -18 * m}}},
        {"40 texels short: padding and two 6-texel pieces",
         {kSmallM, kSmallM, kSmallOne},
         {kCloseYellow},
         {{608, 624, 24 * m, 18 * m}, {988, 1024, 18 * m, -18 * m}, {624, 640, -18 * m, -24 * m}}},
        {"no padded tile: two 27-texel pieces",
         {kSmallM, kSmallM, kSmallM},
         {},
         {{640, 672, 27 * m, 0}, {672, 704, 0, -27 * m}}},
    };
    for (const pad_case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReceiver out;
        SignLog log;
        splat_sign(0, 0, 0, 0, c.front, c.back, &out);
        const std::vector<RecordedPatch> prims = out.primitives();
        // Each front tile is one quad and they come first, so the back face starts at that index.
        // Padding widens the tile's own quad and adds none.
        expect_quads(prims, c.front.size(), c.back_quads);
        // The 3 are the caps with the top and the two poles.
        EXPECT_EQ(prims.size(), c.front.size() + c.back_quads.size() + 3);
        EXPECT_EQ(log.text(), "");
    }
}

struct row_case {
    const char* name;
    std::vector<int> tiles;
    float pad_texels;
    std::vector<float> s; // s1, s2 of each emitted tile
    const char* log;
};

TEST_F(Signs, RowTilesGrowBesideBlanksShrinkAtDividersAndTakePadding)
{
    gMasterScale = 0.61f;
    // A small tile gains 3 texels on a side facing a blank, so 191..208 becomes 191..211. Where
    // two frame ends meet, each loses 1 texel. A frame end does not grow on its framed side, even
    // towards a blank. Padding of 5 is shared as 2 for the first frame end and 3 for the last, and
    // 2.5 is cut to 2 with a warning.
    const row_case cases[] = {
        {"blank between", {kSmallA, kBlankTile, kSmallA}, 0, {191, 211, 188, 208}, ""},
        {"blank first", {kBlankTile, kSmallA}, 0, {188, 208}, ""},
        {"blank last", {kSmallA, kBlankTile}, 0, {191, 211}, ""},
        {"divider", {kCloseYellow, kOpenYellow}, 0, {1016, 1023, 961, 968}, ""},
        {"frame ends grow outward only",
         {kBlankTile, kCloseYellow, kOpenYellow, kBlankTile},
         0,
         {1013, 1023, 961, 971},
         ""},
        {"frame ends facing a blank",
         {kCloseYellow, kBlankTile, kOpenYellow},
         0,
         {1016, 1024, 960, 968},
         ""},
        {"shares 2 and 3",
         {kOpenYellow, kSmallM, kCloseYellow},
         5,
         {960, 970, 415, 433, 1013, 1024},
         ""},
        {"no bracket on a large tile", {kLargeA}, 0, {0, 32}, ""},
        {"a padding of a fraction",
         {kCloseYellow},
         2.5f,
         {1014, 1024},
         "WARNING: padding is not integral!\n"},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReceiver out;
        SignLog log;
        // Starting at -1 shows that the total is written even where the expected value is 0.
        float total = -1;
        float end =
            splat_tiles(c.tiles, 1, c.pad_texels * gMasterScale / 32, 0, 0, 0, 0, 0, gPoleHeight,
                        gMasterScale, gWidthBottom, gWidthTop, 1, 0, &out, &total);
        std::vector<float> s;
        for (const RecordedPatch& p : out.primitives()) {
            // Rounding removes the error of dividing by the atlas width and multiplying back, so
            // whole texels compare exactly.
            s.push_back(std::round(p.s(0) * kSignAtlasWidth));
            s.push_back(std::round(p.s(2) * kSignAtlasWidth));
        }
        EXPECT_EQ(s, c.s);
        float texels = 0;
        for (size_t i = 0; i < s.size(); i += 2)
            texels += s[i + 1] - s[i];
        // The returned end is the start, 1, plus the length drawn. In the fraction case that is 10
        // texels, not 10.5, so the cut padding also counts in the position.
        EXPECT_NEAR(end, 1 + texels * gMasterScale / 32, kEps);
        int padded = 0;
        for (int t : c.tiles)
            padded += t != kBlankTile && kGlyphs[t].padded;
        // The total is the room for padding, 28 texels for each padded tile, whatever padding was
        // asked for. Blanks are skipped before the glyph table is read.
        EXPECT_NEAR(total, padded * 28 * gMasterScale / 32, kEps);
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST_F(Signs, EndPiecesOf24To32TexelsTakeTheWidePiece)
{
    // At a scale of 0.5 the pieces' lengths in texels come out exact.
    gMasterScale = 0.5f;
    // 24 and 32 are the inclusive limits of the wide texture, and 23 and 33 lie just outside. The
    // piece keeps its length in either case; only the texels stretched over it change.
    const struct {
        float texels;
        float left_s, right_s; // the first texel of each piece's texture
    } cases[] = {{23, 608, 624}, {24, 640, 672}, {32, 640, 672}, {33, 608, 624}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texels);
        RecordingReceiver out;
        const float cap = c.texels * gMasterScale / 32;
        const float end = splat_tiles({}, 0, 0, cap, cap, 0, 0, 0, gPoleHeight, gMasterScale,
                                      gWidthBottom, gWidthTop, 1, 0, &out, nullptr);
        // One texel is 0.5 / 32 = 1/64 m, a power of two, so the sum is exact and can be compared
        // without a tolerance.
        EXPECT_EQ(end, 2 * cap);
        const float wide = c.left_s >= 640 ? 32 : 16;
        EXPECT_EQ(out.primitives().size(), 2u);
        expect_quads(
            out.primitives(), 0,
            {{c.left_s, c.left_s + wide, 0, cap}, {c.right_s, c.right_s + wide, cap, end}});
    }
}

TEST_F(Signs, SizeSetsTheScaleFirstAndAnUnknownSizeKeepsIt)
{
    struct size_case {
        int size;
        const char* text;
        float scale;
        bool builds;
    };
    // The order of the rows matters, because the scale lasts from one call to the next: -1 and 5
    // expect the 0.76 that size 3 left behind. Sizes 1, 3 and 2 show that the scale is set even
    // when the text builds no sign.
    const size_case cases[] = {
        {4, "A", 1.22f, true},   {7, "A", 1.22f, true},  {1, "abc", 0.46f, false},
        {3, "", 0.76f, false},   {-1, "A", 0.76f, true}, {5, "A", 0.76f, true},
        {2, "{A", 0.61f, false},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.size);
        RecordingReceiver out;
        SignLog log;
        REN_extrude_sign(0, 0, 0, 0, 0, c.size, c.text, &out);
        EXPECT_FLOAT_EQ(gMasterScale, c.scale);
        EXPECT_EQ(!out.calls.empty(), c.builds);
        if (c.builds) {
            // With the sign at height 0, the top of its first tile is the pole height of 0.3 plus
            // the scale, so the new scale was used for this sign already.
            EXPECT_NEAR(out.primitives()[0].y(1), 0.3f + c.scale, kEps);
        }
    }
}

} // namespace
