// The polygon rasterizer: walks scanlines across a set of closed windings and
// yields, per scanline, the runs of whole-number x inside them by the even-odd
// rule, so inner windings cut holes.
//
// The forest builder walks its tree rows with it: the rasterizer's x is the
// builder's x, its scanline coordinate y is the builder's z.
//
// Calling order: append the edges to masters (lower end first, no
// horizontal edge); SortMasters; StartScanline(first y); then GetRange until
// it returns 0 and AdvanceScanline(next, larger y), again and again. The walk
// is over when Done(). A rasterizer serves one set of edges: SortMasters
// leaves the active queue as it is.
#pragma once

#include <vector>

// One edge, its lower end first: y1 < y2.
struct PolyRasterSeg_t {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double cur_x = 0; // x on the current scanline (CalcCurX)

    PolyRasterSeg_t() = default;
    PolyRasterSeg_t(double ax1, double ay1, double ax2, double ay2)
        : x1(ax1), y1(ay1), x2(ax2), y2(ay2)
    {
    }

    // cur_x at y; beyond the ends the edge's line extrapolates.
    void CalcCurX(double y);
    // x one unit of y beyond the current scanline.
    double X_InFuture() const;
    // Edges sort by their lower end alone.
    bool operator<(const PolyRasterSeg_t& o) const { return y1 < o.y1; }
};

struct PolyRasterizer {
    std::vector<PolyRasterSeg_t> masters; // every edge; never moved once sorted
    std::vector<int> actives; // indices into masters crossing cur_y, by increasing cur_x
    int master_cursor = 0;    // first master not yet taken into the active queue
    double cur_y = 0;
    int range_cursor = 0; // position in actives of the next pair GetRange looks at

    void SortMasters();
    void StartScanline(double y);
    void AdvanceScanline(double y);
    // 1 with the next non-empty run of the scanline: the whole numbers x with
    // x_lo <= x < x_hi. Each end is its crossing truncated toward zero, plus 1
    // when not whole: the ceiling for x >= 0, one more than the ceiling for a
    // negative x that is not whole. 0 when no run is left.
    int GetRange(int& x_lo, int& x_hi);
    void InsertNewMasters();
    void CleanupFinishedMasters();
    void RecalcActiveCurX();
    // Checks the active queue (an even count, in order of cur_x) and prints a
    // report to standard output when it is wrong. Changes nothing.
    void Validate() const;
    // True when every edge has been taken in and has left again.
    bool Done() const { return master_cursor >= (int)masters.size() && actives.empty(); }
};
