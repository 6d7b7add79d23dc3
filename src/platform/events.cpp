#include "platform/events.h"

#include "foundation/strutil.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstring>

// [SECTION] Key table
// One row per key: the platform's scan code, the virtual key code the
// keyboard layer codes keys with, and the characters of a US layout without
// and with shift (used when the platform sends no text for the key, as with
// control held). Keys not listed have no code (vk_none).
struct key_row {
    SDL_Scancode sc;
    int vk;
    char plain, shifted;
};

static const key_row key_rows[] = {
    {SDL_SCANCODE_A, 0x00, 'a', 'A'},
    {SDL_SCANCODE_S, 0x01, 's', 'S'},
    {SDL_SCANCODE_D, 0x02, 'd', 'D'},
    {SDL_SCANCODE_F, 0x03, 'f', 'F'},
    {SDL_SCANCODE_H, 0x04, 'h', 'H'},
    {SDL_SCANCODE_G, 0x05, 'g', 'G'},
    {SDL_SCANCODE_Z, 0x06, 'z', 'Z'},
    {SDL_SCANCODE_X, 0x07, 'x', 'X'},
    {SDL_SCANCODE_C, 0x08, 'c', 'C'},
    {SDL_SCANCODE_V, 0x09, 'v', 'V'},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x0A, '<', '>'},
    {SDL_SCANCODE_B, 0x0B, 'b', 'B'},
    {SDL_SCANCODE_Q, 0x0C, 'q', 'Q'},
    {SDL_SCANCODE_W, 0x0D, 'w', 'W'},
    {SDL_SCANCODE_E, 0x0E, 'e', 'E'},
    {SDL_SCANCODE_R, 0x0F, 'r', 'R'},
    {SDL_SCANCODE_Y, 0x10, 'y', 'Y'},
    {SDL_SCANCODE_T, 0x11, 't', 'T'},
    {SDL_SCANCODE_1, 0x12, '1', '!'},
    {SDL_SCANCODE_2, 0x13, '2', '@'},
    {SDL_SCANCODE_3, 0x14, '3', '#'},
    {SDL_SCANCODE_4, 0x15, '4', '$'},
    {SDL_SCANCODE_6, 0x16, '6', '^'},
    {SDL_SCANCODE_5, 0x17, '5', '%'},
    {SDL_SCANCODE_EQUALS, 0x18, '=', '+'},
    {SDL_SCANCODE_9, 0x19, '9', '('},
    {SDL_SCANCODE_7, 0x1A, '7', '&'},
    {SDL_SCANCODE_MINUS, 0x1B, '-', '_'},
    {SDL_SCANCODE_8, 0x1C, '8', '*'},
    {SDL_SCANCODE_0, 0x1D, '0', ')'},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1E, ']', '}'},
    {SDL_SCANCODE_O, 0x1F, 'o', 'O'},
    {SDL_SCANCODE_U, 0x20, 'u', 'U'},
    {SDL_SCANCODE_LEFTBRACKET, 0x21, '[', '{'},
    {SDL_SCANCODE_I, 0x22, 'i', 'I'},
    {SDL_SCANCODE_P, 0x23, 'p', 'P'},
    {SDL_SCANCODE_RETURN, vk_return, 13, 13},
    {SDL_SCANCODE_L, 0x25, 'l', 'L'},
    {SDL_SCANCODE_J, 0x26, 'j', 'J'},
    {SDL_SCANCODE_APOSTROPHE, 0x27, '\'', '"'},
    {SDL_SCANCODE_K, 0x28, 'k', 'K'},
    {SDL_SCANCODE_SEMICOLON, 0x29, ';', ':'},
    {SDL_SCANCODE_BACKSLASH, 0x2A, '\\', '|'},
    {SDL_SCANCODE_COMMA, 0x2B, ',', '<'},
    {SDL_SCANCODE_SLASH, 0x2C, '/', '?'},
    {SDL_SCANCODE_N, 0x2D, 'n', 'N'},
    {SDL_SCANCODE_M, 0x2E, 'm', 'M'},
    {SDL_SCANCODE_PERIOD, 0x2F, '.', '>'},
    {SDL_SCANCODE_TAB, vk_tab, 9, 9},
    {SDL_SCANCODE_SPACE, 0x31, ' ', ' '},
    {SDL_SCANCODE_GRAVE, 0x32, '`', '~'},
    {SDL_SCANCODE_BACKSPACE, vk_delete, 8, 8},
    {SDL_SCANCODE_ESCAPE, vk_escape, 0, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x41, '.', '.'},
    {SDL_SCANCODE_KP_MULTIPLY, 0x43, '*', '*'},
    {SDL_SCANCODE_KP_PLUS, 0x45, '+', '+'},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x47, 0, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x4B, '/', '/'},
    // The keypad's Enter is a second Return key here: it ends an entry and
    // answers a screen as Return does.
    {SDL_SCANCODE_KP_ENTER, vk_return, 13, 13},
    {SDL_SCANCODE_KP_MINUS, 0x4E, '-', '-'},
    {SDL_SCANCODE_KP_EQUALS, 0x51, '=', '='},
    {SDL_SCANCODE_KP_0, 0x52, '0', '0'},
    {SDL_SCANCODE_KP_1, 0x53, '1', '1'},
    {SDL_SCANCODE_KP_2, 0x54, '2', '2'},
    {SDL_SCANCODE_KP_3, 0x55, '3', '3'},
    {SDL_SCANCODE_KP_4, 0x56, '4', '4'},
    {SDL_SCANCODE_KP_5, 0x57, '5', '5'},
    {SDL_SCANCODE_KP_6, 0x58, '6', '6'},
    {SDL_SCANCODE_KP_7, 0x59, '7', '7'},
    {SDL_SCANCODE_KP_8, 0x5B, '8', '8'},
    {SDL_SCANCODE_KP_9, 0x5C, '9', '9'},
    {SDL_SCANCODE_F5, 0x60, 0, 0},
    {SDL_SCANCODE_F6, 0x61, 0, 0},
    {SDL_SCANCODE_F7, 0x62, 0, 0},
    {SDL_SCANCODE_F3, 0x63, 0, 0},
    {SDL_SCANCODE_F8, 0x64, 0, 0},
    {SDL_SCANCODE_F9, 0x65, 0, 0},
    {SDL_SCANCODE_F11, 0x67, 0, 0},
    {SDL_SCANCODE_F13, 0x69, 0, 0},
    {SDL_SCANCODE_F14, 0x6B, 0, 0},
    {SDL_SCANCODE_F10, 0x6D, 0, 0},
    {SDL_SCANCODE_F12, 0x6F, 0, 0},
    {SDL_SCANCODE_F15, 0x71, 0, 0},
    {SDL_SCANCODE_INSERT, 0x72, 0, 0},
    {SDL_SCANCODE_HOME, 0x73, 0, 0},
    {SDL_SCANCODE_PAGEUP, 0x74, 0, 0},
    {SDL_SCANCODE_DELETE, 0x75, 0, 0},
    {SDL_SCANCODE_F4, 0x76, 0, 0},
    {SDL_SCANCODE_END, 0x77, 0, 0},
    {SDL_SCANCODE_F2, 0x78, 0, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x79, 0, 0},
    {SDL_SCANCODE_F1, vk_f1, 0, 0},
    {SDL_SCANCODE_LEFT, vk_left, 0, 0},
    {SDL_SCANCODE_RIGHT, vk_right, 0, 0},
    {SDL_SCANCODE_DOWN, vk_down, 0, 0},
    {SDL_SCANCODE_UP, vk_up, 0, 0},
};

static const key_row* find_key(int scancode)
{
    for (const key_row& r : key_rows)
        if (r.sc == scancode) return &r;
    return nullptr;
}

int MACIBM_scancode_to_vk(int scancode)
{
    const key_row* r = find_key(scancode);
    return r ? r->vk : vk_none;
}

int MACIBM_scancode_char(int scancode, int shifted)
{
    const key_row* r = find_key(scancode);
    return r ? (unsigned char)(shifted ? r->shifted : r->plain) : 0;
}

// [SECTION] Translation

static int mouse_h = 0, mouse_v = 0; // the last mouse position seen in an event

static int modifiers_of(Uint16 mod)
{
    int m = 0;
    if (mod & KMOD_GUI) m |= ev_mod_command;
    if (mod & KMOD_SHIFT) m |= ev_mod_shift;
    if (mod & KMOD_CAPS) m |= ev_mod_caps;
    if (mod & KMOD_ALT) m |= ev_mod_option;
    if (mod & KMOD_CTRL) m |= ev_mod_control;
    return m;
}

// The code point of the first character of a UTF-8 text, 0 for none.
static int text_char(const char* text)
{
    size_t size = 0;
    return utf8_char(text, 0, &size);
}

// The text the platform types for a key comes as its own event right after
// the key's: take it when it is there.
static int take_following_text()
{
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return -1;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return text_char(next.text.text);
}

// A key's code and character: the character byte in the message for the
// code points up to 0xFF (0 above), the code point itself beside it.
static void set_char(MACIBM_event* ev, int vk, int c)
{
    ev->message = (vk << 8) | (c >= 0 && c <= 0xFF ? c : 0);
    ev->code_point = c > 0 ? c : 0;
}

static void note_mouse(const SDL_Event& e)
{
    if (e.type == SDL_MOUSEMOTION) {
        mouse_h = e.motion.x;
        mouse_v = e.motion.y;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        mouse_h = e.button.x;
        mouse_v = e.button.y;
    }
}

// Fills *ev from one platform event; 0 for events the program ignores.
static int translate(const SDL_Event& e, MACIBM_event* ev)
{
    *ev = MACIBM_event();
    ev->h = mouse_h;
    ev->v = mouse_v;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // One button, as the interface is made for: the left one.
        if (e.button.button != SDL_BUTTON_LEFT) return 0;
        ev->what = e.type == SDL_MOUSEBUTTONDOWN ? ev_mouse_down : ev_mouse_up;
        ev->modifiers = modifiers_of(SDL_GetModState());
        return 1;
    case SDL_MOUSEWHEEL: {
        int steps = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps == 0) return 0;
        ev->what = ev_wheel;
        ev->message = steps;
        return 1;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int sc = e.key.keysym.scancode;
        int vk = MACIBM_scancode_to_vk(sc);
        // Modifier keys alone send nothing.
        if (sc == SDL_SCANCODE_CAPSLOCK || (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI))
            return 0;
        ev->modifiers = modifiers_of(e.key.keysym.mod);
        int c = 0;
        if (e.type == SDL_KEYDOWN) {
            c = take_following_text();
            if (c < 0) c = MACIBM_scancode_char(sc, (ev->modifiers & ev_mod_shift) != 0);
            ev->what = e.key.repeat ? ev_auto_key : ev_key_down;
        } else {
            ev->what = ev_key_up;
        }
        set_char(ev, vk, c);
        return 1;
    }
    case SDL_TEXTINPUT: {
        // Text without a key of its own (an input method's): a key with no
        // code that types the character.
        int c = text_char(e.text.text);
        if (c == 0) return 0;
        ev->what = ev_key_down;
        set_char(ev, vk_none, c);
        return 1;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            ev->what = ev_update;
            return 1;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ev->what = ev_activate;
            ev->modifiers = ev_mod_active;
            return 1;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ev->what = ev_os;
            return 1;
        case SDL_WINDOWEVENT_CLOSE:
            ev->what = ev_close;
            return 1;
        default:
            return 0;
        }
    case SDL_QUIT:
        // Only the system sends it (PLAT_init): a closed window is ev_close.
        ev->what = ev_quit;
        return 1;
    default:
        return 0;
    }
}

// The descriptor of the display connection, -1 where the video driver has
// none (the offscreen one).
static int display_fd()
{
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

// Waits at most ms for an event or for the wake descriptor: true once an
// event waits in the queue, false when the time is up or the descriptor is
// ready. The display connection is waited on beside the descriptor; without
// one the wait goes in steps of a millisecond, as the platform's own wait
// does there. (An event another thread pushes is seen once the wait wakes
// for either; the program pushes none.)
static bool wait_or_wake(int ms, const MACIBM_wake& wake)
{
    const Uint64 until = SDL_GetTicks64() + (Uint64)ms;
    const int display = display_fd();
    for (Uint64 now = SDL_GetTicks64(); now < until; now = SDL_GetTicks64()) {
        pollfd p[2] = {{wake.fd, wake.events, 0}, {display, POLLIN, 0}};
        const int left = display >= 0 ? (int)(until - now) : 1;
        if (poll(p, display >= 0 ? 2 : 1, left) > 0 && p[0].revents) return false;
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    }
    return false;
}

int MACIBM_wait_event(MACIBM_event* ev, int ticks, MACIBM_wake wake)
{
    // Pending events first; the wait only when there are none. Once any
    // event came, skipped ones don't start another wait: the frame goes on.
    SDL_Event e;
    bool waited = false;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) {
            if (waited || ticks <= 0) return 0;
            if (wake.fd >= 0) {
                if (!wait_or_wake(ticks * 1000 / 60, wake)) return 0;
                waited = true;
                continue;
            }
            if (!SDL_WaitEventTimeout(&e, ticks * 1000 / 60)) return 0;
        }
        waited = true;
        note_mouse(e);
        if (translate(e, ev)) return 1;
    }
}

void MACIBM_get_mouse(int* h, int* v)
{
    SDL_PumpEvents();
    SDL_Event queued[64];
    int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP);
    for (int i = 0; i < n; ++i)
        note_mouse(queued[i]);
    *h = mouse_h;
    *v = mouse_v;
}

void MACIBM_show_cursor(int show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
