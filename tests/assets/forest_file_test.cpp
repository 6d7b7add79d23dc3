#include "assets/forest_file.h"

#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/texture_manager.h"
#include "asset_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

namespace
{

// A private install folder with a forest texture in "forests/", and a
// texture manager on a GL context of its own to load it.
class ForestFile : public AssetFolderTest
{
  protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string png = test_png(20, 120, 40);
        dir.write("forests/trees.png", png);
    }
    // Reads a forest given as text from forests/test.for.
    int read_text(const std::string& text, forest_info_struct& forest)
    {
        dir.write("forests/test.for", text);
        return io_read_forest("forests:test.for", forest);
    }
    // A forest with one layer of one tree, for checking it stays as it was.
    static forest_info_struct before()
    {
        forest_info_struct f;
        f.lod = 123;
        f.spacing_x = 7;
        f.layers.resize(1);
        f.layers[0].trees.resize(1);
        f.layers[0].trees[0].comment = "kept";
        return f;
    }
    static void expect_as_before(const forest_info_struct& f)
    {
        EXPECT_EQ(f.lod, 123);
        EXPECT_EQ(f.spacing_x, 7);
        ASSERT_EQ(f.layers.size(), 1u);
        ASSERT_EQ(f.layers[0].trees.size(), 1u);
        EXPECT_EQ(f.layers[0].trees[0].comment, "kept");
    }
};

} // namespace

TEST_F(ForestFile, FixturesReadAndWriteBackInCanonicalForm)
{
    struct Case {
        const char* fixture;
        const char* canonical;
    } cases[] = {{"mixed.for", "mixed.canonical"}, {"bare.for", "bare.for"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string want = TempDir::read(testdata_path(std::string("forest/") + c.canonical));
        ASSERT_FALSE(want.empty());
        dir.write(std::string("forests/") + c.fixture,
                  TempDir::read(testdata_path(std::string("forest/") + c.fixture)));
        forest_info_struct f;
        ASSERT_EQ(io_read_forest(std::string("forests:") + c.fixture, f), 1);
        ASSERT_EQ(io_write_forest("forests:out.for", f), 1);
        EXPECT_EQ(TempDir::read(dir.path() + "forests/out.for"), want);

        // What was written reads back, and writes the same text again.
        forest_info_struct again;
        ASSERT_EQ(io_read_forest("forests\\out.for", again), 1);
        EXPECT_EQ(again.texture, f.texture);
        ASSERT_EQ(io_write_forest("forests/out2.for", again), 1);
        EXPECT_EQ(TempDir::read(dir.path() + "forests/out2.for"), want);
    }
    EXPECT_EQ(log(), "");
}

TEST_F(ForestFile, TreesWriteTheSameTextAfterEverySave)
{
    // The trunk is kept as a fraction of the width: far outside the
    // rectangle, each save once moved it by a float step.
    const std::string head = "A\n800\nFOREST\n\nTEXTURE trees.png\n\nLOD 20000.000000\n\n"
                             "SCALE_X 1.0\nSCALE_Y 1.0\n\n";
    // Every tree below under each grid: reals above 16 are written as the
    // decimal read, not as their floats' own six decimals (150.1 is
    // 150.100006 to "%f").
    const char* grids[] = {
        "SPACING 100.000000 100.000000\nRANDOM 0.000000 0.000000\n",
        "SPACING 150.100000 40.100000\nRANDOM 16.200000 98.900000\n",
    };
    const char* trees[] = {
        "TREE 0.500000 0.000000 0.250002 746.000000 5904.025400 0.000000 0.000000 0.000000 0 0 \n",
        "TREE 0.500000 0.000000 0.250002 746.000000 -5904.025400 0.000000 0.000000 0.000000 0 0 \n",
        "TREE 0.000000 0.000000 0.001000 0.500000 123456.000000 50.000000 5.000000 9.000000 2 0 "
        "x\n",
        "TREE 0.250000 0.125000 0.250000 0.625000 0.125000 100.000000 10.000000 20.000000 2 0 "
        "oak\n",
        "TREE 0.100000 0.200000 0.300000 0.400000 0.033333 40.000000 3.000000 7.500000 4 0 \n",
        // Narrow beside an edge far from 0: the edges' difference is not the
        // width as written (0.000025 - 0.1%), which once scaled the trunk on
        // every save.
        "TREE 0.500000 0.000000 0.000025 0.500000 0.125000 50.000000 5.000000 9.000000 2 0 "
        "narrow\n",
        "TREE 0.500000 0.000000 0.000025 0.500000 5.125000 50.000000 5.000000 9.000000 2 0 "
        "narrow\n",
        "TREE 0.750000 0.000000 0.000001 0.500000 -0.250000 50.000000 5.000000 9.000000 2 0 "
        "narrowest\n",
        // Heights above 16.
        "TREE 0.250000 0.125000 0.250000 0.625000 0.125000 100.000000 16.200000 40.100000 2 0 "
        "tall\n",
        "TREE 0.250000 0.125000 0.250000 0.625000 0.125000 100.000000 32.100000 98.900000 2 0 "
        "tallest\n",
    };
    for (const char* grid : grids)
        for (const char* tree : trees) {
            SCOPED_TRACE(std::string(grid) + tree);
            const std::string text = head + grid + tree;
            dir.write("forests/cycle.for", text);
            for (int cycle = 0; cycle < 8; ++cycle) {
                forest_info_struct f;
                ASSERT_EQ(io_read_forest("forests:cycle.for", f), 1);
                ASSERT_EQ(io_write_forest("forests:cycle.for", f), 1);
                ASSERT_EQ(TempDir::read(dir.path() + "forests/cycle.for"), text)
                    << "cycle " << cycle;
            }
        }
}

// A forest read under scales, and trees made in memory over a spread of
// edges and sizes: what the first save writes reads back as a tree that the
// next save writes byte for byte. From a far edge of 16 a float's step is
// coarser than the sixth decimal, and the edges' difference of what was
// read once missed the width written (27.272726, then 27.272724).
TEST_F(ForestFile, WhatASaveWritesTheNextSaveWritesAgain)
{
    auto resaved = [&](const forest_info_struct& f, std::string& first, std::string& second) {
        ASSERT_EQ(io_write_forest("forests:first.for", f), 1);
        first = TempDir::read(dir.path() + "forests/first.for");
        forest_info_struct back;
        ASSERT_EQ(io_read_forest("forests:first.for", back), 1);
        ASSERT_EQ(io_write_forest("forests:second.for", back), 1);
        second = TempDir::read(dir.path() + "forests/second.for");
    };
    const char* trees[] = {
        "SCALE_X 1.1\nSCALE_Y 1.1\nTREE 1.0 2.2 30.0 0.55 0.0 50 5 9 2 0 wide\n",
        "SCALE_X 1.1\nSCALE_Y 1.1\nTREE 2.2 1.0 0.55 30.0 0.0 50 5 9 2 0 tall\n",
        // The far edge below 16 and above it.
        "SCALE_X 1.1\nTREE 1.0 0 16.5 0.5 0.0 50 5 9 2 0 \n",
        "SCALE_X 1.1\nTREE 1.0 0 17.7 0.5 0.0 50 5 9 2 0 \n",
        "SCALE_Y 1.1\nTREE 0 1.0 0.5 16.5 0.0 50 5 9 2 0 \n",
        "SCALE_Y 1.1\nTREE 0 1.0 0.5 17.7 0.0 50 5 9 2 0 \n",
        // A width below a millionth beside an edge written as the decimal
        // next to it (0.123457, past the far edge): a millionth, not 0.
        "TREE 0.1234567 0 0.0000006 0.5 0 50 1 2 2 0 narrow\n",
        // A trunk whose product with the width written is a tie of six
        // places (-14.7265625): the second save took the other side.
        "SCALE_X 1.1\nSCALE_Y 0.333333\nTREE 100000 0.000001 0.500 0.0000005 -16.25 12.5 "
        "31.999999 0.0000005 2 0 t0\n",
        // The largest trunk, whose product with the width as written lies
        // past the largest float.
        "SCALE_Y 1.1\nTREE 0.123456789 0.5 3.999999 2.2 "
        "-340282346638528859811704183484516925440.0 0 0 0 1 0 t0\n",
    };
    for (const char* tree : trees) {
        SCOPED_TRACE(tree);
        forest_info_struct f;
        ASSERT_EQ(read_text(std::string("A\n800\nFOREST\n") + tree, f), 1);
        std::string first, second;
        resaved(f, first, second);
        EXPECT_EQ(second, first);
    }

    // Edges and sizes over a spread, on each side of a tree.
    const float edges[] = {0, 0.1f, 1 / 1.1f, -0.3f, 1.7f, -7.3f, 12.9f, -100.1f, 1234.5f};
    const float sizes[] = {0.001f, 0.3f,  1 / 3.f, 7.9f,        8.1f,
                           15.9f,  16.1f, 24.7f,   1000.7f / 3, 123456.7f};
    int drifted = 0;
    for (int side = 0; side < 2; ++side)
        for (float edge : edges)
            for (float size : sizes) {
                forest_info_struct f;
                f.layers.resize(1);
                tree_info_struct t;
                float& e1 = side ? t.t1 : t.s1;
                float& e2 = side ? t.t2 : t.s2;
                t.s2 = t.t2 = 0.5f;
                e1 = edge;
                e2 = edge + size;
                t.sc = 0.4f;
                t.quads = 2;
                f.layers[0].trees.push_back(t);
                std::string first, second;
                resaved(f, first, second);
                if (second != first && ++drifted <= 3)
                    ADD_FAILURE() << (side ? "T: " : "S: ") << edge << " + " << size << ":\n"
                                  << first << second;
            }
    EXPECT_EQ(drifted, 0);

    // Far edges below 16 whose width's text, read back, makes a far edge
    // that another width's text makes (6.570334, then 6.570333; 5.134685,
    // then 5.134686), as the panels may leave them.
    const float edge_pairs[][2] = {{2.47378588f, 9.04412365f}, {2.35042357f, 7.48510456f}};
    for (const auto& e : edge_pairs) {
        SCOPED_TRACE(testing::Message() << e[0] << " to " << e[1]);
        forest_info_struct f;
        f.layers.resize(1);
        tree_info_struct t;
        t.s1 = e[0];
        t.s2 = e[1];
        t.t2 = 0.5f;
        t.sc = 0.4f;
        t.quads = 2;
        f.layers[0].trees.push_back(t);
        std::string first, second;
        resaved(f, first, second);
        EXPECT_EQ(second, first);
    }
}

// Trees of a fixed pseudo-random sequence, held as the panels may leave them
// and as files under scales give them: over the texture, with far edges past
// 16 (where a float's step passes a millionth), and at the float range's
// end, where a trunk times its width may pass the largest float. The writer
// writes every one, and whatever the first save writes, the save of what it
// reads back as writes byte for byte.
TEST_F(ForestFile, EverySavedTreeIsWrittenAgainAfterARead)
{
    std::mt19937 random(20261227);
    auto in = [&](double lo, double hi) {
        return lo + (hi - lo) * (double)random() / 4294967296.0;
    };
    auto power = [&](double lo, double hi) { return std::pow(10.0, in(lo, hi)); };
    auto sign = [&]() { return random() & 1 ? 1.0 : -1.0; };
    auto up_to_largest = [](double v) {
        return (float)std::max(-3.4028234e38, std::min(v, 3.4028234e38));
    };
    forest_info_struct all;
    all.layers.resize(1);
    auto add = [&](double s1, double w, double t1, double h, double sc) {
        tree_info_struct t;
        t.s1 = up_to_largest(s1);
        t.s2 = t.s1 + up_to_largest(w);
        t.t1 = up_to_largest(t1);
        t.t2 = t.t1 + up_to_largest(h);
        t.sc = up_to_largest(sc);
        t.quads = 2;
        all.layers[0].trees.push_back(t);
    };
    for (int i = 0; i < 2000; ++i)
        add(in(-4, 12), in(0.01, 12), in(0, 2), in(0.01, 4), in(0, 1));
    // Sizes beside far edges, not lost in the edges' sum.
    for (int i = 0; i < 500; ++i) {
        const double s1 = sign() * power(1.2, 7), t1 = sign() * power(1.2, 5);
        add(s1, power(-6, 4) + std::fabs(s1) * power(-6, -5), t1,
            power(-6, 4) + std::fabs(t1) * power(-6, -5), in(-100, 100));
    }
    for (int i = 0; i < 500; ++i) {
        double s1 = sign() * power(20, 38.5);
        const double w = std::fabs(s1) * power(-6, 0.3);
        if (s1 + w > 3.4e38) s1 = -s1; // the far edge a float
        add(s1, w, in(0, 1), w * power(-6, 3), sign() * 3.4028234e38 / w * in(0.9, 1.1));
    }
    // Read under scales, as a file the artist opens gives them: a third with
    // the largest trunk.
    int taken = 0;
    for (int i = 0; i < 600; ++i) {
        const bool largest = i % 3 == 0;
        char text[600];
        snprintf(text, sizeof text,
                 "A\n800\nFOREST\nSCALE_X %.9f\nSCALE_Y %.9f\nTREE %.9f %.9f %.9f %.9f %.9f "
                 "50 5 9 2 0 \n",
                 largest ? 1.0 : in(0.3, 3), in(0.3, 3), in(-4, 12) * (i % 2 ? 1 : 1e5), in(0, 2),
                 (i % 2 ? 0 : 0.1) + power(largest ? 0 : -6, 1), power(-6, 1),
                 largest ? sign() * 3.4028234e38 : in(-10, 10));
        forest_info_struct f;
        testing::internal::CaptureStderr();
        const int read =
            io_read_forest_data("forests:t.for", (const unsigned char*)text, strlen(text), f);
        testing::internal::GetCapturedStderr();
        if (!read) continue;
        ++taken;
        all.layers[0].trees.push_back(f.layers[0].trees[0]);
    }
    EXPECT_GT(taken, 500);

    std::string why;
    ASSERT_EQ(io_write_forest("forests:first.for", all, &why), 1) << why;
    const std::string first = TempDir::read(dir.path() + "forests/first.for");
    forest_info_struct back;
    ASSERT_EQ(io_read_forest("forests:first.for", back), 1);
    ASSERT_EQ(io_write_forest("forests:second.for", back), 1);
    const std::string second = TempDir::read(dir.path() + "forests/second.for");
    std::istringstream a(first), b(second);
    std::string line_a, line_b;
    int changed = 0;
    while (std::getline(a, line_a) && std::getline(b, line_b))
        if (line_a != line_b && ++changed <= 3) ADD_FAILURE() << line_a << "\nthen\n" << line_b;
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(second.size(), first.size());
}

TEST_F(ForestFile, Fields)
{
    dir.write("forests/mixed.for", TempDir::read(testdata_path("forest/mixed.for")));
    forest_info_struct f;
    ASSERT_EQ(io_read_forest("forests:mixed.for", f), 1);
    ASSERT_GE(f.texture, tex_slot_first_auto);
    EXPECT_EQ(tman.refs[(size_t)f.texture].path, "forests/trees.png");
    EXPECT_EQ(f.lod, 8000); // a "LOD" alone on its line is no statement
    EXPECT_EQ(f.spacing_x, 30);
    EXPECT_EQ(f.spacing_z, 40);
    EXPECT_EQ(f.random_x, 5);
    EXPECT_EQ(f.random_z, 0);
    // Layer 5 comes first in the file, then layer 2; layer 5 holds two trees.
    ASSERT_EQ(f.layers.size(), 2u);
    ASSERT_EQ(f.layers[0].trees.size(), 2u);
    ASSERT_EQ(f.layers[1].trees.size(), 1u);
    const tree_info_struct& first = f.layers[0].trees[0]; // before any SCALE: fractions
    EXPECT_EQ(first.s1, 0.5f);
    EXPECT_EQ(first.s2, 0.75f);
    EXPECT_EQ(first.comment, "before any scale");
    const tree_info_struct& pine = f.layers[1].trees[0]; // s 64, w 32, offset 8 over 256
    EXPECT_EQ(pine.s1, 0.25f);
    EXPECT_EQ(pine.s2, 0.375f);
    EXPECT_EQ(pine.t1, 0);
    EXPECT_EQ(pine.t2, 0.5f);
    EXPECT_EQ(pine.sc, 0.25f);
    EXPECT_EQ(pine.aspect, 0.25f);
    EXPECT_EQ(pine.percent, 40);
    EXPECT_EQ(pine.min_h, 10);
    EXPECT_EQ(pine.max_h, 20);
    EXPECT_EQ(pine.quads, 2);
    EXPECT_EQ(pine.comment, "tall pine");
    EXPECT_EQ(f.layers[0].trees[1].comment, "round bush  ");

    // The same bytes from memory read the same.
    std::string bytes = TempDir::read(testdata_path("forest/mixed.for"));
    forest_info_struct m;
    ASSERT_EQ(io_read_forest_data("forests:mixed.for", (const unsigned char*)bytes.data(),
                                  bytes.size(), m),
              1);
    EXPECT_EQ(m.texture, f.texture);
    EXPECT_EQ(m.layers[1].trees[0].sc, 0.25f);

    // The smallest spacing written is a millionth.
    forest_info_struct fine;
    ASSERT_EQ(read_text("A\n800\nFOREST\nSPACING 0.000001 0.0000006\n", fine), 1);
    EXPECT_EQ(fine.spacing_x, 0.000001f);
    EXPECT_EQ(fine.spacing_z, 0.0000006f);

    // The largest float is a distance still.
    forest_info_struct big;
    ASSERT_EQ(read_text("A\n800\nFOREST\nLOD 340000000000000000000000000000000000000\n", big), 1);
    EXPECT_EQ(big.lod, 3.4e38f);
}

TEST_F(ForestFile, BadHeadersGiveTheDefaults)
{
    for (const char* text :
         {"A\n700\nFOREST\nLOD 5\n", "A\n800\nFACADE\nLOD 5\n", "X\n800\nFOREST\nLOD 5\n", ""}) {
        SCOPED_TRACE(text);
        forest_info_struct f = before();
        EXPECT_EQ(read_text(text, f), 0);
        EXPECT_EQ(f.lod, 20000);
        EXPECT_EQ(f.spacing_x, 100);
        EXPECT_EQ(f.spacing_z, 100);
        EXPECT_EQ(f.texture, 0);
        EXPECT_TRUE(f.layers.empty());
    }
    forest_info_struct f = before();
    EXPECT_EQ(io_read_forest("forests:missing.for", f), 0);
    EXPECT_TRUE(f.layers.empty());
}

TEST_F(ForestFile, RefusedStatementsWarnNamingTheLineAndLeaveTheForest)
{
    struct Case {
        const char* body; // from line 4
        const char* why;
    } cases[] = {
        {"TREE 0 0 0 1 0 100 1 2 1 0 no width\n",
         "Line 4: A TREE needs a width and a height greater than 0."},
        {"LOD 10\nTREE 0 0 1 0 0 100 1 2 1 0 no height\n", "Line 5: A TREE needs a width"},
        // A width lost beside a huge left edge: it would be written as 0.
        {"TREE 1000000000000000000000000000000000000 0 3 1 0 100 1 2 1 0 lost\n",
         "Line 4: A TREE needs a width and a height greater than 0."},
        {"TREE \n", "Line 4: A TREE needs"},
        // Edges in the wrong order, as given or after a scale.
        {"TREE 0.5 0 -0.25 0.5 0 100 1 2 1 0 mirrored\n", "Line 4: A TREE needs a width and a"},
        {"TREE 0 0.5 0.25 -0.5 0 100 1 2 1 0 upside down\n", "Line 4: A TREE needs a width"},
        {"SCALE_Y -2\nTREE 0 0 0.25 0.5 0 100 1 2 1 0 flipped\n", "Line 5: A TREE needs a"},
        {"SCALE_X 0\n", "Line 4: SCALE_X must not be 0."},
        {"\nSCALE_Y 0\n", "Line 5: SCALE_Y must not be 0."},
        // Words that the number scanner would turn into some number.
        {"SCALE_X nan\n", "Line 4: SCALE_X is not a number."},
        {"SCALE_Y inf\n", "Line 4: SCALE_Y is not a number."},
        {"SCALE_X abc\n", "Line 4: SCALE_X is not a number."},
        {"LOD nan\n", "Line 4: LOD is not a number."},
        {"SPACING 10 inf\n", "Line 4: SPACING is not a number."},
        {"RANDOM 1 1.2.3\n", "Line 4: RANDOM is not a number."},
        {"TREE 0 0 1 1 0 nan 1 2 1 0 leafy\n", "Line 4: A TREE value is not a number."},
        // A finite trunk (1e33) over a narrow width: the fraction kept is not.
        {"TREE 0.1 0.1 0.000001 0.2 1000000000000000000000000000000000 50 1 2 2 0 far trunk\n",
         "Line 4: A TREE value is not a number."},
        {"TREE 0 0 1 1 0 100 1 2 99999999999 0 many\n",
         "Line 4: A TREE value is too large a number."},
        // A width that would be written as 0 after the scale.
        {"SCALE_X 1000000000\nTREE 0 0 1 1 0 100 1 2 1 0 thin\n",
         "Line 5: A TREE needs a width and a height greater than 0."},
        {"SPACING 0 10\n", "Line 4: SPACING must be greater than 0."},
        {"SPACING 10 -1\n", "Line 4: SPACING must be greater than 0."},
        {"LOD 1\r\nSPACING 10\r\n", "Line 5: SPACING must be greater than 0."},
        // What the writer refuses, in its words: a spacing it would write as
        // 0, and a tree whose height as written (0.999170) divides its width
        // to infinity, though the height read (0.9991703) does not.
        {"SPACING 0.0000001 10\n",
         "Line 4: the spacing x of 1e-07 is not greater than 0 to six decimals."},
        {"SPACING 10 0.0000005\n",
         "Line 4: the spacing z of 5e-07 is not greater than 0 to six decimals."},
        {"TREE 0 0 340000000000000000000000000000000000000 0.9991703 0 50 1 2 2 0 wide\n",
         "Line 4: the width over height of inf is not a finite number."},
        // Numbers past the largest float (about 3.4028235e38).
        {"LOD 350000000000000000000000000000000000000\n", "Line 4: LOD is too large a number."},
        {"SCALE_X 0.5\nTREE 1 0 99999999999999999999999999999999999999999 1 0 1 1 1 1 0\n",
         "Line 5: A TREE value is too large a number."},
        {"SCALE_Y -350000000000000000000000000000000000000\n",
         "Line 4: SCALE_Y is too large a number."},
        {"SPACING 350000000000000000000000000000000000000 1\n",
         "Line 4: SPACING is too large a number."},
        {"RANDOM 0 350000000000000000000000000000000000000\n",
         "Line 4: RANDOM is too large a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        forest_info_struct f = before();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(std::string("A\n800\nFOREST\n") + c.body, f), 0);
        std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find("This forest file can't be read."), std::string::npos) << shown;
        EXPECT_NE(shown.find("forests:test.for"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        expect_as_before(f);
    }
}

TEST_F(ForestFile, TexturesThatCantBeFoundWarnAndLeaveTheForest)
{
    for (std::string name :
         {std::string("gone.png"), std::string("/etc/passwd"), std::string("../../trees.png"),
          dir.path() + "forests/trees.png", std::string(600, 'a') + ".png"}) {
        SCOPED_TRACE(name.substr(0, 40));
        forest_info_struct f = before();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text("A\n800\nFOREST\nTEXTURE " + name + "\nLOD 5\n", f), 0);
        std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find("Error, could not locate image for forest"), std::string::npos)
            << shown;
        expect_as_before(f);
    }
    EXPECT_NE(log().find("Failed to find resource 'gone.png'"), std::string::npos);

    // An empty name is no texture, as a forest without one is written.
    forest_info_struct f = before();
    EXPECT_EQ(read_text("A\n800\nFOREST\nTEXTURE \nLOD 5\n", f), 1);
    EXPECT_EQ(f.texture, 0);
    EXPECT_EQ(f.lod, 5);
}

// A texture that is there but can't be decoded (cut short, or a JPEG named
// ".png") leaves the forest as a missing one does, with a warning naming it.
TEST_F(ForestFile, TexturesThatCantBeDecodedWarnAndLeaveTheForest)
{
    const std::string whole = TempDir::read(dir.path() + "forests/trees.png");
    dir.write("forests/cut.png", whole.substr(0, whole.size() / 2));
    dir.write("forests/photo.png", TempDir::read(testdata_path("images/photo_jpeg.png")));
    for (const char* name : {"cut.png", "photo.png"}) {
        SCOPED_TRACE(name);
        forest_info_struct f = before();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(std::string("A\n800\nFOREST\nTEXTURE ") + name + "\nLOD 5\n", f), 0);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find(std::string("forests/") + name), std::string::npos) << shown;
        expect_as_before(f);
    }
    EXPECT_EQ(tman.has_scene_load_fail(), 0) << "warned once, by the picture's reader";
}

TEST_F(ForestFile, FailedWritesLeaveTheOldFile)
{
    forest_info_struct f;
    f.layers.resize(1);
    f.layers[0].trees.resize(1);
    f.layers[0].trees[0].s2 = 1;
    f.layers[0].trees[0].t2 = 1;
    std::string target = dir.write("forests/kept.for", "old");

    // The new text can't be written, as on a full disk.
    {
        ScopedFileSizeLimit full(2);
        EXPECT_EQ(io_write_forest("forests:kept.for", f), 0);
    }
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_EQ(TempDir::names(dir.path() + "forests/"), "kept.for trees.png");

    // A folder that isn't there.
    EXPECT_EQ(io_write_forest("nowhere:kept.for", f), 0);

    // Values that wouldn't read back.
    forest_info_struct bad = f;
    bad.layers[0].trees[0].max_h = INFINITY;
    EXPECT_EQ(io_write_forest("forests:kept.for", bad), 0);
    bad = f;
    bad.spacing_x = NAN;
    EXPECT_EQ(io_write_forest("forests:kept.for", bad), 0);
    bad = f;
    bad.spacing_z = 0.0000001f; // written as 0.000000, which no reading takes
    EXPECT_EQ(io_write_forest("forests:kept.for", bad), 0);
    bad = f;
    bad.spacing_x = 0.0000005f; // the float just below 5e-7: written as 0.000000 too
    EXPECT_EQ(io_write_forest("forests:kept.for", bad), 0);
    bad = f;
    bad.layers[0].trees[0].comment = "two\nTEXTURE lines";
    EXPECT_EQ(io_write_forest("forests:kept.for", bad), 0);
    EXPECT_EQ(TempDir::read(target), "old");

    ASSERT_EQ(io_write_forest("forests:kept.for", f), 1);
    EXPECT_NE(TempDir::read(target).find("TREE 0.000000 0.000000 1.000000 1.000000 0.000000"),
              std::string::npos);
    EXPECT_EQ(TempDir::names(dir.path() + "forests/"), "kept.for trees.png");
}

// A forest whose picture lies in a subfolder, saved unedited into its own
// folder and into others: TEXTURE names the same picture from there, or
// nothing is written and the earlier file stays.
TEST_F(ForestFile, SavedAnywhereNamesTheSamePicture)
{
    const std::string base = "top dir/a/b/";
    dir.write(base + "woods/tex/t2.png", test_png(20, 120, 40));
    const std::string deep = make_save_folders(dir, "a/b/woods/");
    const std::string text = "A\n800\nFOREST\n\nTEXTURE tex/t2.png\n\nLOD 20000.000000\n\n"
                             "SCALE_X 1.0\nSCALE_Y 1.0\n\nSPACING 100.000000 100.000000\n"
                             "RANDOM 0.000000 0.000000\nTREE 0.000000 0.000000 0.500000 "
                             "0.500000 0.250000 100.000000 5.000000 9.000000 2 0 oak\n";
    dir.write(base + "woods/w.for", text);
    forest_info_struct f;
    ASSERT_EQ(io_read_forest(base + "woods/w.for", f), 1) << log();
    const std::string picture = tman.refs[(size_t)f.texture].path;

    const struct {
        std::string folder; // below "top dir/", or from the install folder with '/' first
        const char* name;   // null: refused
        const char* why;
    } cases[] = {
        {"a/b/woods/", "tex/t2.png", nullptr},
        {"a/b/", "woods/tex/t2.png", nullptr},
        {"a/", "b/woods/tex/t2.png", nullptr},
        {"a/b/other/", "../woods/tex/t2.png", nullptr},
        {"a/b/woods/sub/", "../tex/t2.png", nullptr},
        {"/elsewhere/", nullptr, "which holds a blank"},
        {"/" + deep, nullptr, "can't be named from there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = c.folder[0] == '/' ? c.folder.substr(1) : "top dir/" + c.folder;
        dir.write(folder + "out.for", "earlier");
        std::string why;
        const int written = io_write_forest(folder + "out.for", f, &why);
        const std::string out = TempDir::read(dir.path() + folder + "out.for");
        if (!c.name) {
            EXPECT_EQ(written, 0);
            EXPECT_EQ(out, "earlier");
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            continue;
        }
        ASSERT_EQ(written, 1) << why;
        std::string want = text;
        want.replace(want.find("tex/t2.png"), 10, c.name);
        EXPECT_EQ(out, want);
        forest_info_struct back;
        ASSERT_EQ(io_read_forest(folder + "out.for", back), 1) << log();
        EXPECT_EQ(normal_path(tman.refs[(size_t)back.texture].path), normal_path(picture));
        ASSERT_EQ(io_write_forest(folder + "again.for", back), 1);
        EXPECT_EQ(TempDir::read(dir.path() + folder + "again.for"), out);
    }
}

// A picture whose full path is as long as a path may be, or a character
// shorter, is read and written back under its name, into the forest's own
// folder; one a character longer is not found. The forest file's own path
// is four characters shorter than its picture's.
TEST_F(ForestFile, APictureAtTheLongestFullPathIsReadAndWrittenBack)
{
    for (size_t full : {full_path_max - 1, full_path_max, full_path_max + 1}) {
        SCOPED_TRACE(full);
        // The picture's folder: "long/", folders of 100 characters, and a
        // last one of what the length of the row leaves.
        std::string folder = "long/";
        size_t rest = full - dir.path().size() - folder.size() - std::string("tex_t.png").size();
        for (; rest > 102; rest -= 101)
            folder += std::string(100, 'd') + "/";
        folder += std::string(rest - 1, 'e') + "/";
        ASSERT_EQ(dir.path().size() + folder.size() + std::string("tex_t.png").size(), full);
        dir.write(folder + "tex_t.png", test_png(20, 120, 40));
        dir.write(folder + "w.for", "A\n800\nFOREST\nTEXTURE tex_t.png\nLOD 5\n");
        forest_info_struct f;
        testing::internal::CaptureStderr();
        const int read = io_read_forest(folder + "w.for", f);
        testing::internal::GetCapturedStderr();
        if (full > full_path_max) {
            EXPECT_EQ(read, 0);
            continue;
        }
        ASSERT_EQ(read, 1) << log();
        std::string why;
        ASSERT_EQ(io_write_forest(folder + "w.for", f, &why), 1) << why;
        EXPECT_NE(TempDir::read(dir.path() + folder + "w.for").find("TEXTURE tex_t.png\n"),
                  std::string::npos);
    }
}

// A tree's width and height are greater than 0 as the file writes them, to
// six decimals, and the width over height, which the reader divides, is
// finite as read (a height of 0.999171 under a width of 3.4e38 keeps it so,
// the next below it doesn't): the writer writes only what the reader takes,
// and the reader takes only what the writer can write again.
TEST_F(ForestFile, TreeSizesAreGreaterThanZeroAsWritten)
{
    const struct {
        float w, h;
        bool kept;
    } cases[] = {
        {0.000001f, 0.5f, true},     {0.0000005f, 0.5f, false}, // just below 5e-7: "0.000000"
        {-0.25f, 0.5f, false},       {0.25f, 0.000001f, true},
        {0.25f, 0.0000005f, false},  {0.25f, -0.000001f, false},
        {3.4e38f, 0.999171f, true},  {3.4e38f, 0.99917f, false},   // w / h finite as read, or not
        {3.4e38f, 0.9991706f, true}, {3.4e38f, 0.9991703f, false}, // as written 0.999171, 0.999170
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        forest_info_struct f;
        f.layers.resize(1);
        tree_info_struct t;
        t.s2 = c.w;
        t.t2 = c.h;
        t.quads = 2;
        f.layers[0].trees.push_back(t);
        dir.write("forests/sized.for", "earlier");
        EXPECT_EQ(io_write_forest("forests:sized.for", f), c.kept ? 1 : 0);
        if (!c.kept) {
            EXPECT_EQ(TempDir::read(dir.path() + "forests/sized.for"), "earlier");
        }

        char tree[160];
        snprintf(tree, sizeof tree, "TREE 0 0 %.7f %.7f 0 50 1 2 2 0 sized\n", c.w, c.h);
        forest_info_struct back;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(std::string("A\n800\nFOREST\n") + tree, back), c.kept ? 1 : 0);
        testing::internal::GetCapturedStderr();
    }
}

// A value that can't be written so that it reads back is named with its part
// (the lists' rows, counted from 1), its field and what it holds; nothing is
// written, and errno stays as it was (the texture's look-ups before leave
// their own there), so that a caller can't take the system's word on some
// other file for the reason.
TEST_F(ForestFile, RefusedValuesAreNamedAndLeaveErrnoAsItWas)
{
    // A picture in a subfolder: naming it from the file's folder tries names
    // that aren't there, which leaves ENOENT in errno.
    dir.write("forests/tex/t2.png", test_png(20, 120, 40));
    forest_info_struct f;
    ASSERT_EQ(read_text("A\n800\nFOREST\nTEXTURE tex/t2.png\n"
                        "TREE 0.1 0.1 0.2 0.2 0.1 50 4 8 2 0 oak\n"
                        "TREE 0.5 0.5 0.25 0.25 0.1 50 4 8 2 1 \n"
                        "TREE 0.5 0.5 0.25 0.25 0.1 50 4 8 2 1 birch\n",
                        f),
              1);
    ASSERT_NE(f.texture, 0);
    const struct {
        void (*edit)(forest_info_struct&);
        const char* why;
    } cases[] = {
        {[](forest_info_struct& b) { b.spacing_z = 0.0000001f; },
         "The spacing z of 1e-07 is not greater than 0 to six decimals."},
        {[](forest_info_struct& b) { b.random_x = INFINITY; },
         "The random x of inf is not a finite number."},
        {[](forest_info_struct& b) { b.layers[0].trees[0].max_h = NAN; },
         "Layer 1, tree 1 (oak): the Max H of nan is not a finite number."},
        {[](forest_info_struct& b) { b.layers[1].trees[1].s1 = b.layers[1].trees[1].s2; },
         "Layer 2, tree 2 (birch): the width (S2 - S1) of 0 is not greater than 0 to six "
         "decimals."},
        {[](forest_info_struct& b) { b.layers[1].trees[0].t1 = 1; },
         "Layer 2, tree 1: the height (T2 - T1) of -0.25 is not greater than 0 to six "
         "decimals."},
        {[](forest_info_struct& b) { b.layers[1].trees[1].sc = INFINITY; },
         "Layer 2, tree 2 (birch): the trunk (SC x width) of inf is not a finite number."},
        // Every value finite, but the width over height divides to infinity
        // once read: a left edge far below 0, and T2 clicked down to a step
        // above 0, which takes T1 up to 0.
        {[](forest_info_struct& b) {
             tree_info_struct& t = b.layers[0].trees[0];
             t.s1 = -3.4e38f, t.s2 = 0, t.t1 = 0, t.t2 = 0.0001f;
         },
         "Layer 1, tree 1 (oak): the width over height of inf is not a finite number."},
        // Finite as the floats divide (2^127 over 0.5000004), not as the
        // text reads back (over 0.500000).
        {[](forest_info_struct& b) {
             tree_info_struct& t = b.layers[0].trees[0];
             t.s1 = -0x1p127f, t.s2 = 0, t.t1 = 0, t.t2 = 0.5000004f;
         },
         "Layer 1, tree 1 (oak): the width over height of inf is not a finite number."},
        {[](forest_info_struct& b) { b.layers[0].trees[0].comment = "two\nlines"; },
         "Layer 1, tree 1: the comment holds a line end."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        forest_info_struct bad = f;
        c.edit(bad);
        EXPECT_EQ(io_forest_unwritable(bad), c.why);
        dir.write("forests/kept.for", "earlier");
        std::string why;
        errno = 0;
        EXPECT_EQ(io_write_forest("forests:kept.for", bad, &why), 0);
        EXPECT_EQ(errno, 0) << strerror(errno);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(TempDir::read(dir.path() + "forests/kept.for"), "earlier");
    }
    EXPECT_EQ(io_forest_unwritable(f), "");
}
