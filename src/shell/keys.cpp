#include "shell/keys.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "shell/app_hooks.h"
#include "shell/menus.h"
#include "ui/screens.h"

keys_class keys;

// Function keys F1..F12 by virtual key code.
static const int function_vk[12] = {0x7A, 0x78, 0x63, 0x76, 0x60, 0x61,
                                    0x62, 0x64, 0x65, 0x6D, 0x67, 0x6F};

// The letter of a key position with control held (lower case; the -/_ key
// gives '-'), or 0 for a key that is not in the table.
static int control_letter(int vk)
{
    static const char letters[0x2F] = {'a', 's', 'd', 'f', 'h', 'g', 'z', 'x', 'c', 'v', 0,   'b',
                                       'q', 'w', 'e', 'r', 'y', 't', 0,   0,   0,   0,   0,   0,
                                       0,   0,   0,   '-', 0,   0,   0,   'o', 'u', 0,   'i', 'p',
                                       0,   'l', 'j', 0,   'k', 0,   0,   0,   0,   'n', 'm'};
    return vk >= 0 && vk < 0x2F ? letters[vk] : 0;
}

static bool is_keypad(int k)
{
    switch (k) {
    case 0x5300:
    case 0x5400:
    case 0x5500:
    case 0x5600:
    case 0x5700:
    case 0x5800:
    case 0x5B00:
        return true;
    default:
        return false;
    }
}

static int shifted_arrow(int k)
{
    switch (k) {
    case key_up:
        return key_shift_up;
    case key_left:
        return key_shift_left;
    case key_down:
        return key_shift_down;
    case key_right:
        return key_shift_right;
    default:
        return 0;
    }
}

key_action MACIBM_code_key(const MACIBM_event& ev, int scr_id, int field_active)
{
    key_action a;
    int c = (signed char)(ev.message & 0xFF);
    if (ev.code_point > 0xFF) c = ev.code_point; // beyond the message's byte
    int k = ev.message & 0xFF00;
    if (ev.modifiers & ev_mod_command) c = k = 0;
    const bool shift = (ev.modifiers & ev_mod_shift) != 0;
    const bool control = (ev.modifiers & ev_mod_control) != 0;

    int letter = control ? control_letter(k >> 8) : 0;
    if (letter) {
        c = letter == '-' ? (shift ? '_' : '-') : (shift ? letter - 'a' + 'A' : letter);
    } else {
        for (int n = 0; n < 12; ++n)
            if (k == function_vk[n] << 8) {
                a.app = 1;
                a.type = 3;
                a.value = (shift ? 62 : 50) + n;
                return a;
            }
    }

    int t = control ? 2 : 0;
    bool arrow = shifted_arrow(k) != 0;
    if (k == key_tab || is_keypad(k) || arrow) t = 1;
    if (arrow && shift) k = shifted_arrow(k);
    a.character = c;
    if (k == key_return) a.return_key = 1;
    if (k == key_escape) a.escape_key = 1;

    // Tab and the arrows take the keyboard from a text field so that they
    // step values and move selections; so do the zoom keys, except while a
    // name is being typed into the save panel or a field.
    const bool typing = scr_id == screen_save_panel || field_active >= 0;
    const bool zoom_char = c == '+' || c == '=' || c == '-' || c == '_';
    const bool stepping = k == key_tab || arrow || (zoom_char && !typing);
    if (stepping) {
        a.release_field = 1;
        field_active = -1;
    }

    if (scr_id != 0 && a.return_key) {
        a.close_screen = 1;
        return a;
    }
    // Escape answers a sub-screen (escape_hit) and nothing else.
    if (scr_id != 0 && a.escape_key) return a;
    if (scr_id != screen_save_panel && field_active < 0) {
        a.app = 1;
        a.type = t;
        a.value = t == 1 ? k : c;
    }
    // A key held with control or the command key is a command, never a
    // character of a text field or the save panel's name.
    const bool command = (ev.modifiers & (ev_mod_control | ev_mod_command)) != 0;
    if (!stepping) {
        if (k == key_delete)
            a.erase = 1;
        else if (k != key_return && c != 0 && !command)
            a.type_char = 1;
    }
    return a;
}

void keys_class::handle_key(const MACIBM_event& ev)
{
    if ((ev.message & 0xFF00) == key_escape && MACIBM_close_popup()) return;
    key_action a = MACIBM_code_key(ev, mnw.scr_id, mnw.field_active);
    if (a.return_key) return_hit = 1;
    if (a.escape_key) escape_hit = 1;
    if (a.release_field) mnw.field_active = -1;
    if (a.close_screen) {
        MACIBM_handleclick(1);
        return;
    }
    if (a.character != 0) mnw.key_char = a.character;
    if (a.app) APP_handlekey(a.type, a.value);
    // The typing buffer holds UTF-8: Delete takes its last character whole.
    if (a.erase && !stl_input.empty()) utf8_pop_back(&stl_input);
    if (a.type_char) utf8_append(&stl_input, a.character < 0 ? a.character & 0xFF : a.character);
}

void keys_class::init()
{
    const std::string path; // no keys file is named
    static const int versions[] = {2, 0};
    xmap_class x;
    if (!x.retry(path) || !x.check_file(file_kind_text, versions)) {
        MACIBM_alert(0, "Cannot open the keys file!", path, "", "", ALERT_fatal);
        return;
    }
    key_list = x.TXT_byt_scan();
    x.TXT_str_scan_eoln();
}
