// Screens: opening the start screen, the main screen or a modal sub-screen.
//
// A screen has a frame in interface units, centred in the window; opening it
// fixes its title (slot 0 of the language texts), frame and interface
// origin, and resets the per-screen input: the typing buffer, the open menu,
// the active text field, the wheel and the click flags. There is no stack:
// each call replaces the current screen.
#pragma once

// Screen numbers (`scr_id` of `mnw`).
enum {
    screen_start = -1,
    screen_main = 0,
    screen_about = 994,
    screen_alert = 995,
    screen_save_question = 996,
    screen_bar = 997,
    screen_open_panel = 998,
    screen_save_panel = 999,
};

// 1 once a screen has been opened; the start-up progress draws nothing before.
extern int plot_init_lights;

// Opens the screen: its frame and title, no text field active, the typing
// buffer, the click and an Escape of this frame forgotten. The start screen
// also builds its background picture.
void MACIBM_startwind(int screen);
