#include "ui/layout_log.h"

#include "foundation/window_state.h"

#include <algorithm>

std::vector<BTN_layout_box>* BTN_layout_log = nullptr;

namespace
{

int depth = 0;           // nesting of open controls
int open_control = -1;   // index of the outermost open control, -1 none
bool open_drawn = false; // whether it has its box yet

} // namespace

void BTN_layout_start(std::vector<BTN_layout_box>* log)
{
    log->clear();
    BTN_layout_log = log;
    depth = 0;
    open_control = -1;
    open_drawn = false;
}

void BTN_layout_stop()
{
    BTN_layout_log = nullptr;
    depth = 0;
    open_control = -1;
}

void BTN_layout_begin(const char* what)
{
    if (!BTN_layout_log) return;
    if (depth++ > 0) return;
    open_control = (int)BTN_layout_log->size();
    open_drawn = false;
    BTN_layout_log->push_back({BTN_layout_box::control, 0, 0, 0, 0, -1, what});
}

int BTN_layout_open_control()
{
    return BTN_layout_log && depth > 0 ? open_control : -1;
}

void BTN_layout_continue(int index)
{
    if (!BTN_layout_log) return;
    if (depth++ > 0) return;
    // A control of another log (one started since) is none of this one.
    open_control = index < (int)BTN_layout_log->size() ? index : -1;
    open_drawn = true; // its box was given in its widget call
}

void BTN_layout_end()
{
    if (!BTN_layout_log || depth == 0) return;
    if (--depth > 0) return;
    // A widget call that gave no box is no control; its texts then belong
    // to none.
    if (!open_drawn) {
        for (BTN_layout_box& b : *BTN_layout_log)
            if (b.owner == open_control) b.owner = -1;
        (*BTN_layout_log)[(size_t)open_control].what += " (nothing drawn)";
        (*BTN_layout_log)[(size_t)open_control].x1 = -1; // empty
    }
    open_control = -1;
}

void BTN_layout_box_at(float x0, float y0, float x1, float y1)
{
    if (!BTN_layout_log || depth == 0 || open_drawn) return;
    BTN_layout_box& c = (*BTN_layout_log)[(size_t)open_control];
    c.x0 = std::min(x0, x1) + mnw.scr_ox, c.x1 = std::max(x0, x1) + mnw.scr_ox;
    c.y0 = std::min(y0, y1) + mnw.scr_oy, c.y1 = std::max(y0, y1) + mnw.scr_oy;
    open_drawn = true;
}

void BTN_layout_text(float x0, float y0, float x1, float y1, const std::string& s)
{
    if (!BTN_layout_log) return;
    BTN_layout_log->push_back(
        {BTN_layout_box::text, x0, y0, x1, y1, depth > 0 ? open_control : -1, s});
}
