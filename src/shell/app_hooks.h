// The application's hooks, called by the platform shell: the frame loop
// draws the main screen through APP_update, the keyboard passes keys to
// APP_handlekey, the in-window menus pass chosen items to APP_handlemenu.
#pragma once

// Draws the main screen for this frame: the background with the top bar and
// the mode tabs, then the current mode's screen. Draws nothing while a
// screen other than the main one is current.
void APP_update();

// One key as the keyboard codes it (shell/keys.h): type 0 a character,
// 1 a special key code, 2 a character with control, 3 a function key.
void APP_handlekey(int type, int value);

// One menu command, by the item's command number from the menu file:
// 0 about, 300/301 the planets Earth and Mars, 305 quit, 400..402 new, open
// and save facade, 500..502 new, open and save forest. Other numbers do
// nothing.
void APP_handlemenu(int id);
