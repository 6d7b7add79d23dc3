// Platform events as the frame loop dispatches them: one plain record per
// event, with the codes, key message and modifier bits the event dispatch and
// the keyboard use. The platform's own events (SDL) are translated here and
// never seen outside src/platform.
#pragma once

// Event codes (MACIBM_event::what).
enum {
    ev_null = 0,
    ev_mouse_down = 1,
    ev_mouse_up = 2,
    ev_key_down = 3,
    ev_key_up = 4,
    ev_auto_key = 5, // a key repeat
    ev_update = 6,   // the window needs redrawing (exposed)
    ev_activate = 8, // the window gained (ev_mod_active set) or lost the keyboard focus
    ev_os = 15,      // the application was put in the background
    ev_high_level = 23,
    // This platform's own: the mouse wheel (steps in message, signed, up
    // positive), the window's close request (its close button) and the
    // system's request that the program end (SIGTERM or SIGINT).
    ev_wheel = 1001,
    ev_close = 1002,
    ev_quit = 1003,
};

// Modifier bits (MACIBM_event::modifiers).
enum {
    ev_mod_active = 0x0001, // activate events: the window became active
    ev_mod_command = 0x0100,
    ev_mod_shift = 0x0200,
    ev_mod_caps = 0x0400,
    ev_mod_option = 0x0800,
    ev_mod_control = 0x1000,
};

struct MACIBM_event {
    int what = ev_null;
    // Key events: the key's virtual key code times 256 plus the character
    // byte (0 when the key types none). Wheel events: the signed steps.
    int message = 0;
    // Key events: the character typed as a Unicode code point (the byte of
    // the message for code points up to 0xFF), 0 when the key types none.
    int code_point = 0;
    int modifiers = 0;
    int h = 0, v = 0; // mouse in window pixels, from the left and from the top
};

// Virtual key codes of the keys that the keyboard layer names (the message's
// second byte).
enum {
    vk_return = 0x24,
    vk_tab = 0x30,
    vk_delete = 0x33,
    vk_escape = 0x35,
    vk_keypad_1 = 0x53,
    vk_f1 = 0x7A,
    vk_left = 0x7B,
    vk_right = 0x7C,
    vk_down = 0x7D,
    vk_up = 0x7E,
    vk_none = 0xFF, // a key this keyboard layer has no code for
};

// The virtual key code of a platform scan code (SDL_Scancode), vk_none when
// the key has none; the character it types without text input on a US
// layout (with shift when shifted), 0 for keys that type nothing.
int MACIBM_scancode_to_vk(int scancode);
int MACIBM_scancode_char(int scancode, int shifted);

// A descriptor whose readiness ends a wait for events (a download's
// socket): poll's events on fd; fd -1 for none.
struct MACIBM_wake {
    int fd = -1;
    short events = 0;
};

// Takes the next event, waiting at most ticks (1/60 s each) when none is
// pending. Returns 1 and fills *ev, or 0 when nothing came in time or the
// descriptor of `wake` became ready first. Events the program has no use
// for (plain mouse moves among them) are taken and skipped, but every mouse
// event updates the position MACIBM_get_mouse gives.
int MACIBM_wait_event(MACIBM_event* ev, int ticks, MACIBM_wake wake = MACIBM_wake());

// The mouse now, in window pixels from the left and from the top: the last
// position among the events taken and those still waiting.
void MACIBM_get_mouse(int* h, int* v);

// Shows or hides the system cursor over the window.
void MACIBM_show_cursor(int show);
