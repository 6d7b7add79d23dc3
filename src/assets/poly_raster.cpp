#include "assets/poly_raster.h"

#include <algorithm>
#include <climits>
#include <cstdio>

void PolyRasterSeg_t::CalcCurX(double y)
{
    if (y == y1)
        cur_x = x1;
    else if (y == y2)
        cur_x = x2;
    else if (y1 == y2)
        cur_x = x1;
    else
        cur_x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
}

double PolyRasterSeg_t::X_InFuture() const
{
    if (y1 == y2 || x1 == x2) return x1;
    return cur_x + (x2 - x1) / (y2 - y1);
}

void PolyRasterizer::SortMasters()
{
    // Stable, so that edges starting on the same y keep the order they were
    // given in on every platform.
    std::stable_sort(masters.begin(), masters.end());
    master_cursor = 0;
    cur_y = 0;
    range_cursor = 0;
}

void PolyRasterizer::StartScanline(double y)
{
    cur_y = y;
    InsertNewMasters();
    CleanupFinishedMasters();
    range_cursor = 0;
}

void PolyRasterizer::AdvanceScanline(double y)
{
    cur_y = y;
    RecalcActiveCurX();
    CleanupFinishedMasters();
    InsertNewMasters();
    CleanupFinishedMasters();
    range_cursor = 0;
}

void PolyRasterizer::InsertNewMasters()
{
    while (master_cursor < (int)masters.size() && masters[master_cursor].y1 <= cur_y) {
        PolyRasterSeg_t& seg = masters[master_cursor];
        seg.CalcCurX(cur_y);
        const double future = seg.X_InFuture();
        // Before the first edge further right (or level with it and leaving
        // further right); among equal keys the newcomer goes last.
        auto at = std::find_if(actives.begin(), actives.end(), [&](int i) {
            const PolyRasterSeg_t& other = masters[i];
            return other.cur_x > seg.cur_x ||
                   (other.cur_x == seg.cur_x && other.X_InFuture() > future);
        });
        actives.insert(at, master_cursor);
        ++master_cursor;
    }
}

void PolyRasterizer::CleanupFinishedMasters()
{
    // An edge ending on the scanline leaves, one starting on it stays: a
    // vertex on the scanline counts once.
    actives.erase(
        std::remove_if(actives.begin(), actives.end(),
                       [this](int i) { return masters[i].y2 <= cur_y && masters[i].y1 < cur_y; }),
        actives.end());
}

void PolyRasterizer::RecalcActiveCurX()
{
    for (int i : actives)
        masters[i].CalcCurX(cur_y);
}

// A crossing as a run end: truncated toward zero, plus 1 when not whole.
// Crossings far outside any real area (or not numbers at all) are held to
// +-run_end_limit first, so the conversion to int is always defined.
static int run_end(double v)
{
    const double run_end_limit = 1 << 30;
    if (!(v > -run_end_limit)) v = -run_end_limit; // NaN too
    if (v > run_end_limit) v = run_end_limit;
    int i = (int)v;
    if ((double)i != v) ++i;
    return i;
}

int PolyRasterizer::GetRange(int& x_lo, int& x_hi)
{
    while (range_cursor + 1 < (int)actives.size()) {
        const double a = masters[actives[range_cursor]].cur_x;
        const double b = masters[actives[range_cursor + 1]].cur_x;
        range_cursor += 2;
        x_lo = run_end(a);
        x_hi = run_end(b);
        if (x_lo < x_hi) return 1;
    }
    return 0;
}

void PolyRasterizer::Validate() const
{
    bool bad = false;
    if (actives.size() % 2) {
        printf("ERROR: Odd number of elements in the active queue!\n");
        bad = true;
    }
    for (size_t i = 1; i < actives.size(); ++i)
        if (masters[actives[i]].cur_x < masters[actives[i - 1]].cur_x) {
            printf("ERROR: Out of order active queue!");
            bad = true;
        }
    if (!bad) return;
    printf("At pos %f:\n", cur_y);
    // Each line leads with the entry's position in the active queue.
    for (size_t i = 0; i < actives.size(); ++i) {
        const PolyRasterSeg_t& s = masters[actives[i]];
        printf("%d) %f,%f -> %f, %f,   NOW %f\n", (int)i, s.x1, s.y1, s.x2, s.y2, s.cur_x);
    }
}
