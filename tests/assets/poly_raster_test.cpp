/*
 * Feeds edges to a PolyRasterizer, walks it over chosen scanlines and compares the runs it hands
 * out. Edges go into masters first, then SortMasters, then StartScanline for the first row and
 * AdvanceScanline for later ones; GetRange is called until it returns 0. The table test turns that
 * walk into one string per shape, while the later tests look directly at the order of the active
 * edges, the complaints of Validate and the limits put on far crossings.
 */
#include "assets/poly_raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

typedef std::vector<std::vector<double>> RasterWindings; // x, y per point

// Edges of the windings as the forest builder makes them: lower end first,
// horizontal edges left out.
void add_windings(PolyRasterizer& r, const RasterWindings& windings)
{
    for (const std::vector<double>& w : windings) {
        size_t n = w.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Point 0 pairs with the last point, so a winding is closed without repeating its
            // first point.
            size_t p = i ? i - 1 : n - 1;
            double px = w[p * 2], py = w[p * 2 + 1], x = w[i * 2], y = w[i * 2 + 1];
            // A level edge has no single x for a scanline, so the edges that meet it must give the
            // runs at its height.
            if (py == y) continue;
            if (py < y)
                r.masters.emplace_back(px, py, x, y);
            else
                r.masters.emplace_back(x, y, px, py);
        }
    }
}

// The runs of each scanline, "y: lo-hi lo-hi; y: ..."; stops early when the
// walk is over.
std::string scan(const RasterWindings& windings, const std::vector<double>& ys)
{
    PolyRasterizer r;
    add_windings(r, windings);
    r.SortMasters();
    std::string out;
    for (size_t i = 0; i < ys.size(); ++i) {
        if (i == 0)
            r.StartScanline(ys[i]);
        else
            r.AdvanceScanline(ys[i]);
        // Leaves before the row's label is written: the triangle ending at its apex gets no "10:",
        // while a row that is still active but has no run shows a bare "0:".
        if (r.Done()) break;
        out += (i ? "; " : "") + std::to_string((int)ys[i]) + ":";
        int lo, hi;
        while (r.GetRange(lo, hi))
            out += " " + std::to_string(lo) + "/" + std::to_string(hi);
    }
    return out;
}

} // namespace

TEST(PolyRaster, RunsOverWindings)
{
    const std::vector<double> square = {0, 0, 10, 0, 10, 10, 0, 10};
    // Both ends of a run are rounded alike. The triangle with its vertex at (5, 0) has crossings
    // 2.5 and 7.5 on row 5, giving 3/8; crossings 2.2 and 2.8 both give 3, and such an empty run
    // is left out.
    struct Case {
        const char* what;
        RasterWindings windings;
        std::vector<double> ys;
        const char* runs;
    } cases[] = {
        {"square", {square}, {5}, "5: 0/10"},
        {"square with a hole", {square, {3, 3, 7, 3, 7, 7, 3, 7}}, {5}, "5: 0/3 7/10"},
        {"hole walked through: its bottom and top rows are outside it",
         {square, {3, 3, 7, 3, 7, 7, 3, 7}},
         {0, 3, 5, 7, 10},
         "0: 0/10; 3: 0/3 7/10; 5: 0/3 7/10; 7: 0/10"},
        {"triangle at its lowest vertex, then halfway up",
         {{5, 0, 10, 10, 0, 10}},
         {0, 5},
         "0:; 5: 3/8"},
        {"triangle on its base, ending at its apex",
         {{0, 0, 10, 0, 5, 10}},
         {0, 5, 10},
         "0: 0/10; 5: 3/8"},
        // The notch's floor is horizontal and left out; its walls start on row 3.
        {"concave U",
         {{0, 0, 9, 0, 9, 9, 6, 9, 6, 3, 3, 3, 3, 9, 0, 9}},
         {1, 3, 5},
         "1: 0/9; 3: 0/3 6/9; 5: 0/3 6/9"},
        {"touching edges",
         {{0, 0, 5, 0, 5, 10, 0, 10}, {5, 0, 10, 0, 10, 10, 5, 10}},
         {5},
         "5: 0/5 5/10"},
        {"fractional x", {{2.3, 0, 7, 0, 7, 10, 2.3, 10}}, {5}, "5: 3/7"},
        {"whole x", {{2, 0, 7.5, 0, 7.5, 10, 2, 10}}, {5}, "5: 2/8"},
        // Truncated toward zero, plus one when not whole: -2.3 gives -1.
        {"negative x", {{-2.3, 0, 4.5, 0, 4.5, 10, -2.3, 10}}, {5}, "5: -1/5"},
        {"negative x both ends", {{-7.5, 0, -2.3, 0, -2.3, 10, -7.5, 10}}, {5}, "5: -6/-1"},
        {"negative whole x", {{-3, 0, 0, 0, 0, 10, -3, 10}}, {5}, "5: -3/0"},
        {"run without a whole number", {{2.2, 0, 2.8, 0, 2.8, 10, 2.2, 10}}, {5}, "5:"},
        // The bump's two edges begin and end between rows 0 and 5.
        {"short edges jumped over",
         {{0, 0, 10, 0, 10, 2, 12, 3, 10, 4, 10, 10, 0, 10}},
         {0, 5},
         "0: 0/10; 5: 0/10"},
        {"empty", {}, {0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scan(c.windings, c.ys), c.runs);
    }
}

TEST(PolyRaster, EdgesLeavingOneVertexGoLeftFirst)
{
    // Either winding of the same triangle: both edges start at (5, 0).
    for (const std::vector<double>& w :
         {std::vector<double>{5, 0, 10, 10, 0, 10}, std::vector<double>{5, 0, 0, 10, 10, 10}}) {
        PolyRasterizer r;
        add_windings(r, {w});
        r.SortMasters();
        r.StartScanline(0);
        // Both edges have x 5 on row 0, so their order can't come from the crossing and has to
        // come from where they lead. An active entry is an index into masters.
        ASSERT_EQ(r.actives.size(), 2u);
        EXPECT_EQ(r.masters[r.actives[0]].x2, 0);
        EXPECT_EQ(r.masters[r.actives[1]].x2, 10);
    }
    PolyRasterSeg_t s(5, 0, 0, 10);
    s.CalcCurX(0);
    // The edge moves from x 5 to 0 over 10 rows, -0.5 a row, so one row on from y 0 it is at 4.5.
    EXPECT_EQ(s.X_InFuture(), 4.5);
    s.CalcCurX(20); // beyond the end the line extrapolates
    EXPECT_EQ(s.cur_x, -5);
}

TEST(PolyRaster, ValidateReportsAnOddOrCrossedQueue)
{
    // A bow tie: its two slanted edges cross at y 5.
    PolyRasterizer r;
    add_windings(r, {{0, 0, 10, 0, 0, 10, 10, 10}});
    r.SortMasters();
    r.StartScanline(0);
    testing::internal::CaptureStdout();
    r.Validate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // At y 8 the edges are at 8 and 2, but the queue still holds them in their order from row 0,
    // which Validate reports.
    r.AdvanceScanline(8);
    testing::internal::CaptureStdout();
    r.Validate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Out of order active queue!At pos 8.000000:\n"
              "0) 0.000000,0.000000 -> 10.000000, 10.000000,   NOW 8.000000\n"
              "1) 10.000000,0.000000 -> 0.000000, 10.000000,   NOW 2.000000\n");

    PolyRasterizer odd;
    // A lone edge has no partner to end a run, so GetRange yields nothing.
    odd.masters.emplace_back(0, 0, 0, 10);
    odd.SortMasters();
    odd.StartScanline(5);
    int lo, hi;
    EXPECT_EQ(odd.GetRange(lo, hi), 0);
    testing::internal::CaptureStdout();
    odd.Validate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Odd number of elements in the active queue!\nAt pos 5.000000:\n"
              "0) 0.000000,0.000000 -> 0.000000, 10.000000,   NOW 0.000000\n");
}

TEST(PolyRaster, FarCrossingsStayWithinIntRange)
{
    PolyRasterizer r;
    // Crossings of 1e12 don't fit an int, and converting such a double is undefined in C++, so the
    // expected ends are held at 2^30 either way.
    add_windings(r, {{-1e12, 0, 1e12, 0, 1e12, 10, -1e12, 10}});
    r.SortMasters();
    r.StartScanline(5);
    int lo, hi;
    ASSERT_EQ(r.GetRange(lo, hi), 1);
    EXPECT_EQ(lo, -(1 << 30));
    EXPECT_EQ(hi, 1 << 30);
}
