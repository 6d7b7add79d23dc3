/*
 * Builds the menu table from the language's menu file, opens menus and takes choices on clicks,
 * and draws the result. The layout is made while reading: a menu gets its place on the bar or the
 * rectangle of the item that opens it, and an item is placed from the one before it, so both must
 * be added in order. Clicks and drawing then share those stored rectangles and mnw.menu_open, the
 * index of the open menu or -1. A choice goes to APP_handlemenu, except that one from the pop-up
 * is left in select_popup_code and popup_menu_select. Heights count upwards.
 */
#include "shell/menus.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "shell/app_hooks.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "ui/draw2d.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/screens.h"
#include "ui/text.h"

static float bar_x = 0; // right end of the last bar title: where the next one starts

int accept_menu(int)
{
    return 1;
}
int accept_item(int)
{
    return 1;
}

// In Korean the width is a flat 8 per byte of the string, so 10 bytes give 80; other languages
// measure the text itself.
float menu_dx(const std::string& text)
{
    if (mnw.lang == 6) return 8.0f * (float)text.size();
    return OGL_strwidth(text);
}

// [SECTION] The table

void MACIBM_clear_menu(int index)
{
    menu_struct& m = menu[index];
    m.title.clear();
    m.items.clear();
    m.parent = -1;
    m.rect = menu_rect();
}

void MACIBM_clear_menus(int how)
{
    // Any value but 1 leaves the table as it stands.
    if (how != 1) return;
    menu.clear();
    menu.resize(menu_count);
    for (int i = 0; i < menu_count; ++i)
        MACIBM_clear_menu(i);
}

void MACIBM_clear_items(int index)
{
    menu[index].items.clear();
}

// Menus of the table: an index below 0 or past its end holds nothing.
static bool in_table(int index)
{
    return index >= 0 && index < (int)menu.size();
}

// Code 0 puts the title on the bar; any other code names the item that opens this menu, as parent
// * menu_items_max + item.
void MACIBM_create_menu(int index, int code, std::string title)
{
    if (index > menu_popup || !in_table(index)) {
        MACIBM_alert(0, "Menu index out of range in create_menu!", "", "", title, ALERT_fatal);
        return;
    }
    if (title.size() >= (size_t)menu_title_max) title.resize(menu_title_max);
    menu_struct& m = menu[index];
    m.title = title;
    if (code == 0) {
        m.parent = -1;
        // Only menu 0 moves the start back to the left end, so bar menus have to be created from 0
        // upwards.
        if (index == 0) bar_x = 0;
        float w = menu_dx(title) + 30;
        m.rect.x1 = (short)(int)bar_x;
        m.rect.x2 = (short)(int)(bar_x + w);
        m.rect.y1 = (short)(int)(mnw.lay_y0 + 750);
        m.rect.y2 = (short)(int)(mnw.lay_y0 + 768);
        // Taken from the truncated edge, so that titles meet exactly: a first title 40.6 wide
        // spans 0 to 70, and the next starts at 70, not 70.6.
        bar_x = m.rect.x2;
    } else {
        // The reader checks that the opening item exists.
        m.parent = code / menu_items_max;
        // This is a copy: the opening item must already have its final rectangle, so the parent's
        // items are all appended before the submenu is created. Code 2 * menu_items_max + 3 takes
        // the rectangle of item 3 of menu 2.
        m.rect = menu[m.parent].items[code % menu_items_max].rect;
    }
}

// Adds item k of menu m and places it under item k - 1, which must therefore be there already. A
// negative m or k is ignored without an alert.
void MACIBM_append_menu(int m, int k, int id, std::string text, int latin)
{
    if (m < 0 || k < 0) return;
    if (m > menu_popup || !in_table(m)) {
        MACIBM_alert(0, "Menu index out of range in append_menu!", "", "", text, ALERT_fatal);
        return;
    }
    if (k >= menu_items_max) {
        MACIBM_alert(0, "Item index out of range in append_menu!", "", "", text, ALERT_fatal);
        return;
    }
    if (text.size() > (size_t)menu_text_max) {
        MACIBM_alert(0, "Menu name too long in append_menu!", "", "", text, ALERT_fatal);
        return;
    }
    menu_struct& mm = menu[m];
    if ((int)mm.items.size() <= k) mm.items.resize(k + 1);
    item_struct& it = mm.items[k];
    it.text = text;
    it.id = id;
    it.korean = (mnw.lang == 6 && latin == 0) ? 1 : 0;

    int h = it.korean ? 14 : 12;
    if (!text.empty() && text[0] == '-') h = 2;
    // The first item hangs below a bar title, while in a submenu it covers the height of the
    // opening item. With a title whose y1 is 750, two plain items get 738 to 750 and 726 to 738.
    if (k == 0) {
        if (mm.parent == -1) {
            it.rect.y1 = (short)(mm.rect.y1 - h);
            it.rect.y2 = mm.rect.y1;
        } else {
            it.rect.y1 = mm.rect.y1;
            it.rect.y2 = mm.rect.y2;
        }
    } else {
        it.rect.y1 = (short)(mm.items[k - 1].rect.y1 - h);
        it.rect.y2 = mm.items[k - 1].rect.y1;
    }

    // All items share the width of the widest text plus 30, so a new item can widen the earlier
    // ones: texts 50 and 90 wide make both items 120 wide.
    float w = 0;
    for (int i = 0; i <= k; ++i) {
        float wi = mm.items[i].text.empty() ? 30 : menu_dx(mm.items[i].text) + 30;
        if (wi > w) w = wi;
    }
    for (int i = 0; i <= k; ++i) {
        mm.items[i].rect.x1 = mm.rect.x1;
        mm.items[i].rect.x2 = (short)(int)(mm.rect.x1 + w);
    }
}

// [SECTION] The menu file

// A line's number and text: the text before the first space and what follows
// the spaces after it. A line without a space is all number, with no text.
static void split_line(const std::string& line, std::string* number, std::string* text)
{
    size_t sp = line.find(' ');
    if (sp == std::string::npos) {
        *number = line;
        text->clear();
        return;
    }
    *number = line.substr(0, sp);
    size_t start = line.find_first_not_of(' ', sp);
    *text = start == std::string::npos ? std::string() : line.substr(start);
}

// A block is one line with a code and a title, then one line per item with its id and text, closed
// by a line that is just "-". A separator item has a number before its dash, as in "0 -", and so
// does not end the block. An empty line where a title is due ends the file.
void MACIBM_read_menus(std::string folder, std::string file)
{
    MACIBM_clear_menus(2);
    if (const char* name = MACIBM_lang_folder(mnw.lang))
        folder += std::string("menus:") + name + ":";
    const std::string path = folder + file;

    static const int versions[] = {1, 0};
    xmap_class x;
    if (!x.retry(path) || !x.check_file(file_kind_text, versions)) {
        MACIBM_alert(0, "Cannot open file!", path, "Trash this copy and re-install Aviorne.", "",
                     ALERT_fatal);
        return;
    }
    const bool korean = mnw.lang == 6;
    std::string line, number, text;
    // The position of a block in the file is its menu index, which the codes of later submenus
    // refer to.
    for (int i = 0;; ++i) {
        x.TXT_str_scan_eoln(&line);
        if (line.empty()) break;
        split_line(line, &number, &text);
        int code = str_to_int(number);
        // A code that is no number, or a submenu whose opening item hasn't
        // been read, makes a file this program can't use.
        bool bad = code < 0;
        if (!bad && code > 0) {
            int parent = code / menu_items_max;
            // A submenu may only hang from an earlier block; testing that first keeps menu[parent]
            // from being looked up for a menu not yet read.
            bad = parent >= i || code % menu_items_max >= (int)menu[parent].items.size();
        }
        if (bad) {
            MACIBM_alert(0, "Cannot open file!", path, "Trash this copy and re-install Aviorne.",
                         "", ALERT_fatal);
            return;
        }
        // Converted before the menu is created, because the width is worked out from the converted
        // string.
        if (korean) char_string_to_int_string(&text);
        MACIBM_create_menu(i, code, text);
        for (int j = 0;; ++j) {
            x.TXT_str_scan_eoln(&line);
            if (line == "-") break;
            if (line.empty()) return; // the data ended inside the block
            split_line(line, &number, &text);
            if (korean) char_string_to_int_string(&text);
            MACIBM_append_menu(i, j, str_to_int(number), text, 0);
        }
    }
}

// [SECTION] Clicks

static bool holds(const menu_rect& r, float x, float y)
{
    // Both edges count, so neighbouring items share a line. With items at 738 to 750 and 726 to
    // 738, a click at 738 goes to the upper one, which is tried first.
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

static bool choosable(const item_struct& it)
{
    return !it.text.empty() && it.text[0] != '-' && it.text[0] != '=';
}

// Handles a click at the mouse position in mnw: first menu titles or the closing corners, then the
// items of the open menu. A non-zero force stands for Return and closes a start or about screen
// wherever the mouse is.
void MACIBM_handleclick(int force)
{
    const float mx = mnw.mouse_x, my = mnw.mouse_y;
    const int menus = (int)menu.size() < menu_popup ? (int)menu.size() : menu_popup;

    if (mnw.scr_id == 0) {
        for (int i = 0; i < menus; ++i) {
            // Entries without a title hold no menu (their rectangle is empty).
            const menu_struct& m = menu[i];
            // A submenu has the rectangle of its opening item and is tested before the items, so a
            // click there opens the submenu instead of sending that item's id.
            if (!m.title.empty() && (m.parent == -1 || m.parent == mnw.menu_open) &&
                holds(m.rect, mx, my)) {
                // A second click on the title of the open menu closes it. Clearing click keeps the
                // widgets drawn later in the frame from taking the same click.
                mnw.menu_open = i == mnw.menu_open ? -1 : i;
                mnw.click = 0;
                return;
            }
        }
    } else if (mnw.scr_id < screen_alert) {
        // The start and about screens close through the boxes in their top
        // corners, or by Return.
        bool corner = (mx >= 0 && mx <= 25) || (mx >= mnw.scr_dx - 25 && mx <= mnw.scr_dx);
        // On a screen 400 by 300 the corners are x 0 to 25 and 375 to 400, with y from 280 to 300.
        if ((corner && my >= mnw.scr_dy - 20 && my <= mnw.scr_dy) || force) {
            BTN_zap_boxes(1);
            OGL_sbuf();
            // The keyboard sets return_hit before it calls here, so without this the main screen
            // would still find the Return that closed the other one.
            return_hit = 0;
            MACIBM_startwind(screen_main);
            return;
        }
    }

    if (in_table(mnw.menu_open)) {
        const menu_struct& m = menu[mnw.menu_open];
        for (int k = 0; k < (int)m.items.size(); ++k) {
            const item_struct& it = m.items[k];
            if (choosable(it) && holds(it.rect, mx, my)) {
                // The pop-up reports the item's position k, not its id, together with the code
                // that was active when it was open.
                if (mnw.menu_open == menu_popup) {
                    select_popup_code = active_popup_code;
                    active_popup_code = 0;
                    popup_menu_select = k;
                } else {
                    APP_handlemenu(it.id);
                }
                mnw.click = 0;
                mnw.menu_open = -1;
                return;
            }
        }
    }
    // A click beside the menu, or on an item that can't be chosen, closes the menu but leaves
    // click set.
    mnw.menu_open = -1;
}

// Closes the pop-up without a choice: select_popup_code stays as it was. The result 1 tells the
// keyboard that Escape has been used up.
int MACIBM_close_popup()
{
    if (mnw.menu_open != menu_popup) return 0;
    active_popup_code = 0;
    mnw.menu_open = -1;
    return 1;
}

// [SECTION] Drawing

// The planet shown ticked in the items 300 (Earth) and 301 (Mars): the
// scenery engine's, Earth while it has not told.
static int current_planet()
{
    int planet = 0;
    float lon_wes, lat_sou;
    if (MACIBM_world_hooks.get_reference)
        MACIBM_world_hooks.get_reference(&planet, &lon_wes, &lat_sou);
    return planet;
}

static void draw_text(const std::string& s, float x, float y, int korean)
{
    OGL_string(0x25, x, y, s, OGL_nowrap, korean ? 103 : 100);
}

// Draws the open menu from back to front, so the box comes first and the texts last. The caller
// makes sure that mnw.menu_open is in the table.
static void draw_open_menu()
{
    const int open = mnw.menu_open;
    const menu_struct& m = menu[open];
    const float mx = mnw.mouse_x, my = mnw.mouse_y;

    // The drop-down's box around every item that has a text.
    bool any = false;
    float bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    for (const item_struct& it : m.items) {
        if (it.text.empty()) continue;
        // The first item with a text sets all four edges; otherwise the zeros they start from
        // would stretch the box to the origin.
        if (!any || it.rect.x1 < bx1) bx1 = it.rect.x1;
        if (!any || it.rect.y1 < by1) by1 = it.rect.y1;
        if (!any || it.rect.x2 > bx2) bx2 = it.rect.x2;
        if (!any || it.rect.y2 > by2) by2 = it.rect.y2;
        any = true;
    }
    BTN_layout_scope control("menu");
    BTN_layout_box_at(bx1, by1, bx2, by2);
    BTN_frame2(17, bx1, by1, bx2 - bx1, by2 - by1, "");

    if (m.parent == -1)
        OGL_fillrect(0x23, 0.25f, m.rect.x1, m.rect.y1, m.rect.x2 - m.rect.x1,
                     m.rect.y2 - m.rect.y1);

    // The top line of an item is left out here, so on a shared edge the upper item lights up, the
    // same one a click would choose.
    const item_struct* hovered = nullptr;
    for (const item_struct& it : m.items)
        if (choosable(it) && mx >= it.rect.x1 && mx <= it.rect.x2 && my >= it.rect.y1 &&
            my <= it.rect.y2 - 1)
            hovered = &it;
    if (hovered)
        OGL_fillrect(0x23, 0.25f, hovered->rect.x1, hovered->rect.y1,
                     hovered->rect.x2 - hovered->rect.x1, hovered->rect.y2 - hovered->rect.y1);

    // A change of x1 between neighbours marks a new column and gets a dividing line.
    // MACIBM_append_menu gives all items of a menu one x1, so menus laid out by it alone have
    // none.
    for (size_t i = 1; i < m.items.size(); ++i) {
        const item_struct& it = m.items[i];
        if (it.text.empty() || it.rect.x1 == m.items[i - 1].rect.x1) continue;
        OGL_line(0x22, 1.0f, it.rect.x1 - 1, by1 - 1, it.rect.x1 - 1, by2);
        OGL_line(0x24, 1.0f, it.rect.x1, by2, it.rect.x1, by1 - 1);
    }

    const int planet = current_planet();
    for (const item_struct& it : m.items) {
        if (it.text.empty()) continue;
        const menu_rect& r = it.rect;
        if (it.text[0] == '-') {
            OGL_line(0x22, 1.0f, r.x1, r.y1 + 1, r.x2 - 1, r.y1 + 1);
            OGL_line(0x24, 1.0f, r.x1, r.y1, r.x2 - 1, r.y1);
            continue;
        }
        // A "[" after the first character starts a key hint, drawn at the right.
        size_t bracket = it.text.rfind('[');
        std::string label = it.text, hint;
        if (bracket != std::string::npos && bracket > 0) {
            label = it.text.substr(0, bracket);
            hint = it.text.substr(bracket);
        }
        draw_text(label, r.x1 + (open == menu_popup ? 3 : 18), r.y1 + 3, it.korean);
        // The 30 added to the item width covers the 18 left of the label and the 10 right of the
        // hint. A label of 60 and a hint of 20 make an item 110 wide: the label ends at 78 and the
        // hint starts at 80.
        if (!hint.empty()) draw_text(hint, r.x2 - menu_dx(hint) - 10, r.y1 + 3, it.korean);
        if (it.id == 300 || it.id == 301) {
            bool ticked = (it.id == 300 && planet == 0) || (it.id == 301 && planet == 1);
            BTN_util_element(r.x1 + 8, r.y1 + 6, 109, ticked ? 206 : 187, 9, 9, 0);
        }
    }

    // Marks the items that open a submenu; the submenu's own rectangle, copied from its opening
    // item, gives the place at the right end.
    for (const menu_struct& sub : menu)
        if (sub.parent == open)
            BTN_util_element(sub.rect.x2 - 8, sub.rect.y1 + 6, 167, 187, 9, 9, 0);
}

static void draw_bar()
{
    BTN_layout_scope control("menu bar");
    BTN_layout_box_at(0, mnw.lay_y0 + 750, (float)mnw.x_res, mnw.lay_y0 + 768);
    BTN_frame1(0, mnw.x_res * 0.5f, mnw.lay_y0 + 759, (float)mnw.x_res, 0);
    const int font = mnw.lang == 6 ? 103 : 100;
    for (const menu_struct& m : menu)
        if (!m.title.empty() && m.parent == -1)
            OGL_string(0x25, m.rect.x1 + 10, m.rect.y1 + 6, m.title, OGL_nowrap, font);
}

void MACIBM_draw_menus()
{
    const bool open = in_table(mnw.menu_open);
    // On other screens the bar shows only while one of its menus or submenus is open, not for a
    // pop-up. It is drawn first so that the open menu lies over it.
    if (mnw.scr_id == 0 || (open && mnw.menu_open != menu_popup)) draw_bar();
    if (open) draw_open_menu();
}
