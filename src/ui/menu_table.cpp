/*
 * Defines the menu table, empty at start, and the pop-up codes.
 */
#include "ui/menu_table.h"

std::vector<menu_struct> menu;
int active_popup_code = 0;
int select_popup_code = 0;
int popup_menu_select = 0;
