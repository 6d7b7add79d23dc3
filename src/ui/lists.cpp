#include "ui/lists.h"

#include "foundation/alert.h"
#include "foundation/file_list.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "foundation/window_state.h"
#include "ui/atlas_cells.h"
#include "ui/draw2d.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/menu_table.h"
#include "ui/numeric_fields.h"
#include "ui/sliders.h"
#include "ui/text.h"
#include "ui/widget_common.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <vector>

// [SECTION] Scrolling name list

BTN_list_hooks_t BTN_list_hooks;

namespace
{

bool file_kind(int kind)
{
    return kind == BTN_list_files || kind == 998 || kind == 999;
}

// Name and identifier (or airport code) of record i of the navigation data:
// kind 991 the navaids, 992 the airports, in their stored order; empty past
// the end.
void record_text(int kind, int i, std::string* name, std::string* code)
{
    name->clear();
    code->clear();
    if (kind == BTN_list_navaids) {
        if (i < 0 || i >= (int)vec_nav.size()) return;
        *name = vec_nav[i].name;
        *code = vec_nav[i].id;
    } else if (BTN_list_hooks.airport_text) {
        BTN_list_hooks.airport_text(i, name, code);
    }
}

// The text of an item and, for the record lists, its second column.
std::string item_text(int kind, int item, std::string (*name_of)(int), std::string* code)
{
    std::string name;
    code->clear();
    if (kind == BTN_list_names)
        name = name_of(item);
    else if (kind == BTN_list_navaids || kind == BTN_list_airports)
        record_text(kind, item, &name, code);
    else if (file_kind(kind))
        name = g_file[item];
    else
        MACIBM_alert(0, "Bad big_name_list type!", "", "", "", ALERT_fatal);
    return name;
}

// The name and code boxes under the record lists; 1 when one was clicked.
int search_boxes(int kind, float X, float Y, int* current, int last, std::string* search)
{
    int result = 0;
    BTN_frame1(9, X + 116, Y - 128, 232, 0);
    BTN_frame1(9, X + 260, Y - 128, 40, 0);

    if (mnw.click) {
        // The frame loop has taken the keyboard from every field at the
        // press, so a click anywhere else leaves both boxes.
        if (BTN_mouse_in(X, X + 232, Y - 138, Y - 118)) {
            mnw.field_active = 0;
            search->clear();
            result = 1;
        } else if (BTN_mouse_in(X + 240, X + 280, Y - 138, Y - 118)) {
            mnw.field_active = 1;
            search->clear();
            result = 1;
        }
    }

    const int field = mnw.field_active;
    if (field != 0 && field != 1) return result;
    if (field == 1) {
        if (search->size() > 4) search->resize(4);
        for (char& c : *search)
            c = (char)toupper((unsigned char)c);
    }
    if (return_hit) {
        *current = 0;
        if (field == 0) {
            std::string name, code;
            for (;;) {
                record_text(kind, *current, &name, &code);
                if (*current >= last || strcasecmp(name.c_str(), search->c_str()) >= 0) break;
                ++*current;
            }
        } else {
            if (BTN_list_hooks.index_from_id)
                BTN_list_hooks.index_from_id(*search, mnw.apt_lookup_mode, current, 0, 0);
        }
    }
    const float tx = field == 0 ? X + 6 : X + 246;
    OGL_string(44, tx, Y - 132, *search, OGL_nowrap, 100);
    const float cx = tx + OGL_strwidth(*search);
    BTN_caret(cx, Y - 126, Y - 132);
    return result;
}

} // namespace

int BTN_big_name_list(int kind, int slider_slot, float x, float y, float width, float height,
                      int* current, int* highlighted, int first, int last, std::string* search,
                      std::string (*name_of)(int))
{
    BTN_layout_scope control("list");
    const float X = BTN_nearest(x), Y = BTN_nearest(y);
    const float W = width > 0 ? width : io_dx;
    const float H = height > 0 ? height : io_dy;
    const float h = height > 0 ? height / 2 : 110;
    BTN_layout_box_at(X, Y - h, X + W + (last > first ? 22 : 0), Y + h);

    BTN_frame2(16, X, Y - h, W, H, "");
    if (last < first) return 0;
    if (last > first) BTN_vert_slider(slider_slot, X + W + 16, Y - h, Y + h, first, last, current);

    int result = 0;
    if (BTN_mouse_in(X, X + W, Y - h, Y + h)) {
        // A wheel step up (positive) moves to earlier items.
        *current -= mnw.wheel;
        mnw.wheel = 0;
        const int row = (int)BTN_nearest((mnw.mouse_y - Y) / 10);
        *highlighted = *current - row;
        if (mnw.click) {
            *current = *highlighted;
            result = 1;
        }
    }

    if (kind == BTN_list_navaids || kind == BTN_list_airports)
        result |= search_boxes(kind, X, Y, current, last, search);

    BTN_list_hold(current, first, last);
    BTN_list_hold(highlighted, first, last);

    // The rows show the items as they are once the rules that follow a
    // click have run (BTN_field_group): the texts then, around the indices
    // then, kept within this call's range. Their texts belong to the list.
    const int in_log = BTN_layout_open_control();
    BTN_group_draw([=] {
        BTN_layout_continue(in_log);
        const int centre = std::min(last, std::max(first, *current));
        const int lit = std::min(last, std::max(first, *highlighted));
        const int n = (int)(H / 20 - 1);
        // Names end inside the list's frame (and before the code column).
        float name_width = W - 24;
        if (kind == BTN_list_navaids || kind == BTN_list_airports)
            name_width = std::min(name_width, 242.0f - 20 - 4);
        std::string code;
        for (int i = -n; i <= n; ++i) {
            const int item = centre + i;
            if (item < first || item > last) continue;
            const float line = Y - 10 * (float)i;
            OGL_string(44, X + 20, line - 3,
                       OGL_fit_string(item_text(kind, item, name_of, &code), name_width),
                       OGL_nowrap, 100);
            if (kind == BTN_list_navaids || kind == BTN_list_airports) {
                OGL_string(44, X + 242, line - 3, code, OGL_nowrap, 100);
            } else if (file_kind(kind)) {
                atlas_rect_t icon;
                if (ATL_file_icon(g_file_type[item], &icon)) BTN_piece(icon, X + 10, line, 0);
            }
            if (item == lit) OGL_fillrect(12, 0.25f, X + 18, line - 5, W - 22, 10);
        }
        OGL_framerect(44, 1, X + 18, Y - 5, W - 22, 10);
        BTN_layout_end();
    });
    return result;
}

void BTN_list_hold(int* index, int first, int last)
{
    *index = std::max(first, std::min(last, *index));
}

// [SECTION] Choice field

int BTN_textlist(float x, float y, int* chosen, std::string items, std::string label)
{
    BTN_layout_scope control("choice field");
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);

    std::vector<std::string> list(1);
    for (char c : items) {
        if (c == '|')
            MACIBM_alert(0, "Found | char in text string!", items, "", label, ALERT_fatal);
        if (c == '-')
            list.emplace_back();
        else
            list.back() += c;
        if ((int)list.size() > BTN_textlist_max_items) {
            MACIBM_alert(0, "BTN_text_list overflow!", items, "", label, ALERT_fatal);
            return 0;
        }
    }
    const int last = (int)list.size() - 1;
    *chosen = std::min(last, std::max(0, *chosen));

    float m = 0;
    for (const std::string& s : list)
        m = std::max(m, (float)(int)OGL_strwidth(s));

    BTN_layout_box_at(x - m / 2 - 4, y - 2, x + m / 2 + 24, y + 12);
    BTN_frame1(10, x + 10, y + 5, m + 28, 0);
    BTN_util_draw_label(x - m / 2 - 5, y, 0, name, 0);
    BTN_util_draw_label(x + m / 2 + 25, y, 2, unit, 0);

    const int id = (int)(y * 1024 + x);
    const bool over = BTN_mouse_in(x - m / 2 - 5, x + m / 2 + 25, y - 2, y + 8);
    if (mnw.click && id != active_popup_code && over) active_popup_code = id;

    int result = 0;
    if (id == select_popup_code) {
        *chosen = popup_menu_select;
        select_popup_code = 0;
        result = 1;
    }

    if (id == active_popup_code) {
        // The pop-up is open: rebuilt every frame over the field, the chosen
        // row on the field's line, earlier rows above it.
        mnw.menu_open = menu_popup;
        if ((int)menu.size() <= menu_popup) return result;
        menu_struct& pop = menu[menu_popup];
        pop.parent = -1;
        const int left = (int)(x - m / 2 - 3);
        const int bottom = (int)(y - 12 * (float)(last - *chosen) - 4);
        pop.rect.x1 = (short)left;
        pop.rect.y1 = (short)bottom;
        pop.rect.x2 = (short)(left + (int)m + 8);
        pop.rect.y2 = (short)(bottom + 12 * last + 14);
        pop.items.assign(list.size(), item_struct());
        int lowest = 384, highest = 384;
        for (int i = 0; i <= last; ++i) {
            item_struct& it = pop.items[i];
            it.text = list[i];
            it.korean = 0;
            it.rect.x1 = pop.rect.x1;
            it.rect.x2 = pop.rect.x2;
            it.rect.y1 = (short)(int)(y - 12 * (float)(i - *chosen));
            it.rect.y2 = (short)(int)(y - 12 * (float)(i - *chosen) + 12);
            lowest = std::min(lowest, (int)it.rect.y1);
            highest = std::max(highest, (int)it.rect.y2);
        }
        // A pop-up that leaves the window moves one row a frame, by way of
        // the chosen index, until it fits.
        if (lowest < 0) ++*chosen;
        if (highest > mnw.y_res) --*chosen;
        // On a sub-screen (the file panel's folder field) the pop-up keeps
        // below the title bar: it moves down by what it would cover of it,
        // as far as the screen's bottom allows, the chosen index unchanged.
        if (mnw.scr_modal) {
            const int limit = (int)mnw.scr_dy - BTN_title_bar;
            const int shift = std::min(pop.rect.y2 - limit, (int)pop.rect.y1);
            if (shift > 0) {
                pop.rect.y1 = (short)(pop.rect.y1 - shift);
                pop.rect.y2 = (short)(pop.rect.y2 - shift);
                for (item_struct& it : pop.items) {
                    it.rect.y1 = (short)(it.rect.y1 - shift);
                    it.rect.y2 = (short)(it.rect.y2 - shift);
                }
            }
        }
        return result;
    }

    // A pick from a pop-up of other items may lie outside this list until
    // the next frame's clamp.
    const std::string& shown = list[std::min(last, std::max(0, *chosen))];
    OGL_string(37, x - OGL_strwidth(shown) / 2, y, shown, OGL_nowrap, 100);
    if (over) BTN_set_help(help);
    return result;
}
