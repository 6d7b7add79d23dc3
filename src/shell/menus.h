// In-window menus: the program's own menu bar, drawn inside the window.
//
// The menus are read from the menu file of the current language into a table
// of 1520 entries; the last entry is the pop-up of a choice field, which the
// list widget fills and opens itself. A click on a bar title opens its menu;
// a click on an item passes its command number to APP_handlemenu. While a
// menu is open, moving over another bar title switches to it (frame loop).
//
// Menu file ("Resources:menus:<language>:Veldmark.txt"): the standard text
// header with version 1 and no type word, then one block per menu, numbered
// 0, 1, 2 ... in file order. A block's first line is a code, blanks and the
// title: code 0 makes a bar menu, a code c > 0 a submenu opened by item
// c % 300 of menu c / 300 (read before it). Each following line is an item:
// the command number, blanks and the text ("-" first makes a separator, "="
// first a label that can't be chosen, a "[" not first starts a key hint
// drawn at the right). A line "-" ends the block; the end of the data ends
// the file's menus.
//
// Rectangles are interface units: the bar is the top 18 units of the window.
#pragma once

#include "ui/menu_table.h"

#include <string>

// Width of a menu text in interface units: 8 per byte in Korean (language 6),
// otherwise the sum of the proportional font's advances.
float menu_dx(const std::string& text);

// Reads folder + the language's menu folder + file into the table. A file
// that can't be opened, has a wrong header or is malformed (a code that is
// not a number, a submenu whose opening item wasn't read) is a fatal alert.
void MACIBM_read_menus(std::string folder, std::string file);

// Fills entry index as a bar menu (code 0) or a submenu (code > 0). Bar
// menus line up from the left, each as wide as its title + 30.
void MACIBM_create_menu(int index, int code, std::string title);

// Fills item item_index of menu menu_index; latin keeps a Korean item on the
// proportional font. Does nothing when an index is negative; indices beyond
// the table and texts of 40 characters or more are fatal alerts.
void MACIBM_append_menu(int menu_index, int item_index, int id, std::string text, int latin);

// With 1, the table becomes 1520 empty entries; any other value does nothing.
void MACIBM_clear_menus(int how);
void MACIBM_clear_menu(int index);
void MACIBM_clear_items(int index);

int accept_menu(int);
int accept_item(int);

// A click at the mouse position of mnw (force: Return on a sub-screen):
// opens and closes bar menus and submenus on the main screen, closes the
// start and about screens through their corner boxes (or force), chooses an
// item of the open menu, or closes the open menu and leaves the click to
// the widgets.
void MACIBM_handleclick(int force);

// Closes the choice field's pop-up, no item picked, when it is the open
// menu: the field shows its value again from its next frame. Returns 1
// when it was open, else 0 (nothing changed).
int MACIBM_close_popup();

// Draws the menu bar and the open menu over this frame's screen, as the
// frame loop asks for the current screen.
void MACIBM_draw_menus();
