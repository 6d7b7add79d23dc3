// Keyboard: one key-down or key-repeat event turned into what the program
// uses. The application gets APP_handlekey(type, value):
//
//   type 0  an ordinary key: its character (signed byte)
//   type 1  a special key: its key code (Tab, the keypad keys 1-6 and 8,
//           the arrows; the arrows with shift as 50000..50003)
//   type 2  an ordinary key with control held: for a letter key (and the
//           -/_ key) the letter rebuilt from the key's position, upper case
//           with shift; for any other key its character
//   type 3  a function key: 50..61 for F1..F12, 62..73 with shift
//
// Key codes are the virtual key code times 256 (platform/events.h). Typed
// characters also collect in the typing buffer `stl_input`, which the text
// fields and the save panel read.
#pragma once

#include "platform/events.h"

// Key codes the application sees.
enum {
    key_tab = vk_tab << 8,       // 0x3000
    key_return = vk_return << 8, // 0x2400
    key_delete = vk_delete << 8, // 0x3300
    key_escape = vk_escape << 8, // 0x3500
    key_up = vk_up << 8,         // 0x7E00 = 32256
    key_left = vk_left << 8,     // 0x7B00 = 31488
    key_down = vk_down << 8,     // 0x7D00 = 32000
    key_right = vk_right << 8,   // 0x7C00 = 31744
    key_shift_up = 50000,
    key_shift_left = 50001,
    key_shift_down = 50002,
    key_shift_right = 50003,
};

// What one key does, as the keyboard decides it from the event, the current
// screen and the active text field.
struct key_action {
    int app = 0; // 1: APP_handlekey(type, value) is called
    int type = 0;
    int value = 0;
    int character = 0;     // the key's character: a signed byte, a code point past 0xFF, 0 none
    int release_field = 0; // the text field loses the keyboard
    int return_key = 0;    // Return: sets return_hit
    int escape_key = 0;    // Escape: sets escape_hit; on a screen other than the main one, no more
    int close_screen = 0;  // Return on a screen other than the main one: handled as a click
    int type_char = 0;     // 1: character appended to stl_input
    int erase = 0;         // 1: last character of stl_input removed
};

// The decision alone, without touching any state: the coding of the key,
// and whether it reaches the application and the typing buffer. While the
// save panel (screen 999) is open or a text field has the keyboard, '+',
// '=', '-' and '_' are typed like any other character; a key held with
// control or the command key types nothing.
key_action MACIBM_code_key(const MACIBM_event& ev, int scr_id, int field_active);

class keys_class
{
  public:
    unsigned char key_list = 0; // the key-list value of a keys file; nothing reads it

    // One key-down or key-repeat event: codes it (MACIBM_code_key) and acts:
    // return_hit, escape_hit, field_active and key_char of mnw, Return on a
    // sub-screen (MACIBM_handleclick(1)), APP_handlekey, the typing buffer.
    // Escape while a choice field's pop-up is open closes it
    // (MACIBM_close_popup) and does nothing else.
    void handle_key(const MACIBM_event& ev);

    // Reads the key-list value from the keys file (version 2, no type word);
    // a missing file or a wrong header is a fatal alert. Nothing names a keys
    // file, so nothing calls it.
    void init();
};

extern keys_class keys;
