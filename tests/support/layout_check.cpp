/*
 * Finds layout faults by comparing the logged boxes with the area, with their owners and with one
 * another. Small predicates decide how two boxes lie, layout_faults combines them and words its
 * messages through describe, and listed joins the result. A box's owner is an index into the same
 * log, negative for none, so the log must be passed whole and in its order.
 */
#include "layout_check.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace
{

bool empty(const BTN_layout_box& b)
{
    return b.x1 <= b.x0 || b.y1 <= b.y0;
}

// Whether the two boxes share an area more than a unit across both ways
// (widgets placed edge to edge at half units touch, they do not overlap).
bool overlap(const BTN_layout_box& a, const BTN_layout_box& b)
{
    // Spans 0 to 10 and 9 to 20 share exactly 1 and don't count; 0 to 10 and 8.5 to 20 share 1.5
    // and do, if the other direction does too.
    return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) + 1 &&
           std::min(a.y1, b.y1) > std::max(a.y0, b.y0) + 1;
}

bool inside(const BTN_layout_box& a, const BTN_layout_box& b)
{
    return a.x0 >= b.x0 && a.x1 <= b.x1 && a.y0 >= b.y0 && a.y1 <= b.y1;
}

bool starts_in(const BTN_layout_box& t, const BTN_layout_box& c)
{
    // The middle height decides, so a text slightly taller than its control still starts in it.
    const float y = (t.y0 + t.y1) / 2;
    return t.x0 >= c.x0 && t.x0 < c.x1 && y >= c.y0 && y <= c.y1;
}

} // namespace

std::string listed(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    return all;
}

std::string describe(const BTN_layout_box& b)
{
    std::ostringstream o;
    std::string what = b.what.size() > 40 ? b.what.substr(0, 37) + "..." : b.what;
    o << (b.kind == BTN_layout_box::text ? "text \"" + what + "\"" : what) << " [" << b.x0 << ", "
      << b.y0 << " - " << b.x1 << ", " << b.y1 << "]";
    return o.str();
}

std::vector<std::string> layout_faults(const std::vector<BTN_layout_box>& log, float x0, float y0,
                                       float x1, float y1)
{
    std::set<std::string> seen;
    std::vector<std::string> faults;
    auto fault = [&](const std::string& f) {
        // The set drops repeated messages while the vector keeps the order in which they were
        // found.
        if (seen.insert(f).second) faults.push_back(f);
    };
    const BTN_layout_box area{BTN_layout_box::control, x0, y0, x1, y1, -1, "the screen"};
    for (size_t i = 0; i < log.size(); ++i) {
        const BTN_layout_box& a = log[i];
        if (empty(a)) continue;
        if (a.kind == BTN_layout_box::text) {
            if (!inside(a, area)) fault(describe(a) + " leaves " + describe(area));
            if (a.owner >= 0 && starts_in(a, log[(size_t)a.owner]) &&
                !inside(a, log[(size_t)a.owner]))
                fault(describe(a) + " leaves its " + describe(log[(size_t)a.owner]));
        }
        // Scans the whole log, not just the later boxes: a text and a control are compared only
        // with the text as a, whichever was logged first.
        for (size_t j = 0; j < log.size(); ++j) {
            const BTN_layout_box& b = log[j];
            if (j == i || empty(b) || !overlap(a, b)) continue;
            if (a.kind == BTN_layout_box::text && b.kind == BTN_layout_box::control) {
                // A text wholly within a control it doesn't own is accepted; only one that crosses
                // the control's edge is a fault.
                if (a.owner != (int)j && !inside(a, b))
                    fault(describe(a) + " runs over " + describe(b));
            } else if (a.kind == BTN_layout_box::text && b.kind == BTN_layout_box::text) {
                // A screen drawn twice (a modal screen's frames) repeats its texts.
                const bool repeat = a.what == b.what && a.x0 == b.x0 && a.y0 == b.y0;
                // j > i reports a pair once. Texts of one owner may overlap, but two texts without
                // an owner may not.
                if (j > i && !repeat && (a.owner != b.owner || a.owner < 0))
                    fault(describe(a) + " runs over " + describe(b));
            } else if (a.kind == BTN_layout_box::control && b.kind == BTN_layout_box::control) {
                if (j > i && !inside(a, b) && !inside(b, a))
                    fault(describe(a) + " overlaps " + describe(b));
            }
        }
    }
    return faults;
}
