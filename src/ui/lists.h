// Lists: the scrolling name list and the pop-up choice field.
//
// BTN_big_name_list draws a framed list whose current item always sits on
// the middle row, rows 10 units apart, items numbered downwards, with a
// vertical slider for the current index. The item under the mouse becomes
// the highlighted one, the wheel moves the current index (up towards earlier
// items) and a click makes the highlighted item current. Both indices are
// the caller's and are clamped to first..last at the end of every call that
// has items.
//
// BTN_textlist is a one-line choice field whose items are one string, split
// at '-'. A click opens the items as the widget pop-up of the in-window menus
// (entry 1519 of `menu`) with the chosen item over the field; the menu code
// reports the pick through the pop-up globals (ui/menu_table.h), and the
// field stores it in the frame it is drawn. A field's id in those globals is
// its position folded into one int, trunc(y * 1024 + x); 0 means none.
//
// Neither looks at open menus before reacting to a click.
#pragma once

#include <string>

// Kinds of BTN_big_name_list.
enum {
    BTN_list_names = 990,    // the caller's items, text from its name function
    BTN_list_navaids = 991,  // the navaid records, with a name and a code search box
    BTN_list_airports = 992, // the airport records, with the same search boxes
    BTN_list_files = 993,    // the file panel's listing, with type icons (also 998, 999)
};

constexpr int BTN_textlist_max_items = 300;

// x is the list's left edge, y its middle row's line; a width or height of 0
// or less takes io_dx or io_dy (then half-height 110). The search text is
// used by kinds 991 and 992 only, the name function by kind 990 only.
// Called while a BTN_field_group lives (ui/numeric_fields.h), the list takes
// the mouse at once but draws its rows when the group ends: the items' texts
// as they are then, around the indices as they are then, kept within
// first..last. The name function must then take any index of that range
// (an item the caller removed since has none), and the indices must outlive
// the group.
// Returns 1 in a frame in which a row or a search box was clicked. A kind
// not listed above is a fatal alert "Bad big_name_list type!" when the first
// row is drawn.
int BTN_big_name_list(int kind, int slider_slot, float x, float y, float width, float height,
                      int* current, int* highlighted, int first, int last, std::string* search,
                      std::string (*name_of)(int));

// An index held within first..last (first when last < first), as the list
// holds its selection and its highlighted row at the end of every call.
void BTN_list_hold(int* index, int first, int last);

// What the record lists ask of the airport data, which lies above this
// layer: the name and ICAO code of airport i of the list, and the search of a
// code (type: the list's lookup mode; found: 1 with the index stored). The
// airport data installs them at start-up; while one is null the airport list
// shows empty rows and the code box finds nothing. The navaid list reads
// vec_nav itself.
struct BTN_list_hooks_t {
    void (*airport_text)(int i, std::string* name, std::string* code) = nullptr;
    int (*index_from_id)(const std::string& id, int type, int* index, float lat,
                         float lon) = nullptr;
};
extern BTN_list_hooks_t BTN_list_hooks;

// x is the centre of the field's text, y its baseline. Returns 1 in the
// frame in which a choice from the pop-up is stored in *chosen. An item
// string holding '|' or more than 300 items is a fatal alert.
int BTN_textlist(float x, float y, int* chosen, std::string items, std::string label);
