// Checks of a frame's layout as the interface recorded it (ui/layout_log.h):
// every text inside the area, inside the control it starts in, and over no
// other text or control; no control partly over another (one inside another,
// a field in a panel, is allowed).
#pragma once

#include "ui/layout_log.h"

#include <string>
#include <vector>

// The faults found, one line each, none when the layout is sound. The area
// is in window units.
std::vector<std::string> layout_faults(const std::vector<BTN_layout_box>& log, float x0, float y0,
                                       float x1, float y1);

// The faults, one a line, for messages; empty when there are none.
std::string listed(const std::vector<std::string>& faults);

// One box as text, for messages.
std::string describe(const BTN_layout_box& b);
