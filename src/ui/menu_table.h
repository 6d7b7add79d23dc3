// The in-window menu table: the menu bar's menus, their items and the
// choice field's pop-up in the last entry. Plain records; the shell reads
// them from the menu file, draws them and answers their clicks, and the list
// widget fills and opens the pop-up itself.
//
// Rectangles are interface units: the bar is the top 18 units of the window.
#pragma once

#include <string>
#include <vector>

constexpr int menu_count = 1520;    // entries of the table
constexpr int menu_popup = 1519;    // the choice field's pop-up
constexpr int menu_items_max = 300; // items of one menu, 0..299
constexpr int menu_title_max = 40;  // longer titles are cut
constexpr int menu_text_max = 39;   // longest item text

struct menu_rect {
    short x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct item_struct {
    std::string text;         // empty: a place that holds no item
    int id = 0;               // command number passed to APP_handlemenu
    unsigned char korean = 0; // drawn in the two-byte font, 14 units high
    menu_rect rect;
};

struct menu_struct {
    std::string title; // empty for an entry that holds no menu
    int parent = -1;   // -1 a bar menu, else the menu whose item opens it
    menu_rect rect;    // a bar menu's title; a submenu's opening item
    std::vector<item_struct> items;
};

// The table.
extern std::vector<menu_struct> menu;

// The choice field's pop-up: the field whose pop-up is open (0 none), the
// field for which an item was just chosen (0 none), and that item's index.
extern int active_popup_code;
extern int select_popup_code;
extern int popup_menu_select;
