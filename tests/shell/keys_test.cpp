// The keyboard: platform key events through the key table and the coding
// into APP_handlekey's arguments and the typing buffer.
#include "shell/keys.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "platform/events.h"
#include "ui/screens.h"
#include "ui/text_entry.h"
#include "frame_fixture.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

class Keyboard : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        stl_input.clear();
        return_hit = escape_hit = 0;
        mnw.scr_id = 0;
        mnw.field_active = -1;
    }
    TestGLContext gl;
};

void push_key(SDL_Scancode sc, Uint16 mod, const char* text, int repeat = 0)
{
    FrameTest::push_key(sc, mod, text, repeat);
}

MACIBM_event take_event()
{
    MACIBM_event ev;
    EXPECT_EQ(MACIBM_wait_event(&ev, 0), 1);
    return ev;
}

} // namespace

TEST_F(Keyboard, KeyTableCodesKeysAsTheApplicationSeesThem)
{
    const Uint16 shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, cmd = KMOD_LGUI;
    const int none = -1;
    // app_type -1: APP_handlekey is not called. typed: the buffer "ab" after the key.
    const struct {
        SDL_Scancode sc;
        Uint16 mod;
        const char* text;
        int screen, field;
        int app_type, app_value;
        const char* typed;
        int field_after;
    } cases[] = {
        {SDL_SCANCODE_A, 0, "a", 0, none, 0, 'a', "aba", none},
        {SDL_SCANCODE_A, shift, "A", 0, none, 0, 'A', "abA", none},
        // With control the key is a command (a menu's shortcut), typed nowhere.
        {SDL_SCANCODE_A, ctrl, nullptr, 0, none, 2, 'a', "ab", none},
        {SDL_SCANCODE_A, ctrl | shift, nullptr, 0, none, 2, 'A', "ab", none},
        {SDL_SCANCODE_MINUS, ctrl | shift, nullptr, 0, none, 2, '_', "ab", none},
        {SDL_SCANCODE_1, ctrl, nullptr, 0, none, 2, '1', "ab", none},
        {SDL_SCANCODE_A, ctrl, nullptr, 0, 1024, none, 0, "ab", 1024},
        {SDL_SCANCODE_A, ctrl, nullptr, 999, none, none, 0, "ab", none},
        {SDL_SCANCODE_A, 0, "a", 0, 1024, none, 0, "aba", 1024},
        // Function keys reach the application alone, on any screen.
        {SDL_SCANCODE_F5, shift, nullptr, 995, 1024, 3, 66, "ab", 1024},
        {SDL_SCANCODE_F1, 0, nullptr, 0, none, 3, 50, "ab", none},
        {SDL_SCANCODE_F12, 0, nullptr, 0, none, 3, 61, "ab", none},
        // Arrows, Tab and the keypad are special keys.
        {SDL_SCANCODE_UP, 0, nullptr, 0, none, 1, 32256, "ab", none},
        {SDL_SCANCODE_DOWN, 0, nullptr, 0, none, 1, 32000, "ab", none},
        {SDL_SCANCODE_LEFT, 0, nullptr, 0, none, 1, 31488, "ab", none},
        {SDL_SCANCODE_RIGHT, 0, nullptr, 0, none, 1, 31744, "ab", none},
        {SDL_SCANCODE_UP, shift, nullptr, 0, 1024, 1, 50000, "ab", none},
        {SDL_SCANCODE_LEFT, shift, nullptr, 0, none, 1, 50001, "ab", none},
        {SDL_SCANCODE_DOWN, shift, nullptr, 0, none, 1, 50002, "ab", none},
        {SDL_SCANCODE_RIGHT, shift, nullptr, 0, none, 1, 50003, "ab", none},
        {SDL_SCANCODE_TAB, 0, nullptr, 0, 1024, 1, 0x3000, "ab", none},
        {SDL_SCANCODE_KP_4, 0, "4", 0, none, 1, 0x5600, "ab4", none},
        {SDL_SCANCODE_KP_8, 0, "8", 0, none, 1, 0x5B00, "ab8", none},
        {SDL_SCANCODE_KP_9, 0, "9", 0, none, 0, '9', "ab9", none},
        // Zoom keys step values on the main screen and aren't typed ...
        {SDL_SCANCODE_EQUALS, shift, "+", 0, none, 0, '+', "ab", none},
        {SDL_SCANCODE_MINUS, 0, "-", 0, none, 0, '-', "ab", none},
        // ... but a field or the save panel types them: "my_facade" keeps its "_".
        {SDL_SCANCODE_MINUS, shift, "_", 0, 1024, none, 0, "ab_", 1024},
        {SDL_SCANCODE_EQUALS, 0, "=", 0, 1024, none, 0, "ab=", 1024},
        {SDL_SCANCODE_EQUALS, shift, "+", 999, none, none, 0, "ab+", none},
        {SDL_SCANCODE_MINUS, 0, "-", 998, none, 0, '-', "ab", none},
        // A field with the keyboard only types; so does the save panel.
        {SDL_SCANCODE_X, 0, "x", 0, 1024, none, 0, "abx", 1024},
        {SDL_SCANCODE_X, 0, "x", 999, none, none, 0, "abx", none},
        // Return: return_hit, not typed; on the main screen it reaches the application.
        {SDL_SCANCODE_RETURN, 0, "\r", 0, none, 0, 13, "ab", none},
        {SDL_SCANCODE_KP_ENTER, 0, nullptr, 0, none, 0, 13, "ab", none},
        // Delete erases.
        {SDL_SCANCODE_BACKSPACE, 0, nullptr, 0, none, 0, 8, "a", none},
        {SDL_SCANCODE_BACKSPACE, 0, nullptr, 999, none, none, 0, "a", none},
        // The command key takes the key's character and position away.
        {SDL_SCANCODE_Q, cmd, nullptr, 0, none, 0, 0, "ab", none},
        {SDL_SCANCODE_Q, cmd | ctrl, nullptr, 0, none, 2, 'a', "ab", none},
        {SDL_SCANCODE_A, cmd, "a", 0, 1024, none, 0, "ab", 1024},
        // Keys that type nothing and keys without a code.
        {SDL_SCANCODE_ESCAPE, 0, nullptr, 0, none, 0, 0, "ab", none},
        // Escape on a sub-screen answers it (escape_hit) and reaches no one.
        {SDL_SCANCODE_ESCAPE, 0, nullptr, 996, none, none, 0, "ab", none},
        {SDL_SCANCODE_F20, 0, nullptr, 0, none, 0, 0, "ab", none},
        // A character beyond ASCII arrives as the text of the key: for the
        // application one byte of the interface font, signed, or its code
        // point past 0xFF; typed, UTF-8.
        {SDL_SCANCODE_E, 0, "\xC3\xA9", 0, none, 0, -23, "ab\xC3\xA9", none},
        {SDL_SCANCODE_O, 0, "\xC5\x91", 0, none, 0, 0x151, "ab\xC5\x91", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.sc) << " mod " << c.mod
                                        << " screen " << c.screen << " field " << c.field);
        push_key(c.sc, c.mod, c.text);
        MACIBM_event ev = take_event();
        EXPECT_EQ(ev.what, ev_key_down);
        key_action a = MACIBM_code_key(ev, c.screen, c.field);
        EXPECT_EQ(a.app, c.app_type >= 0);
        if (c.app_type >= 0) {
            EXPECT_EQ(a.type, c.app_type);
            EXPECT_EQ(a.value, c.app_value);
        }
        // The same key through the keyboard.
        mnw.scr_id = c.screen;
        mnw.field_active = c.field;
        stl_input = "ab";
        keys.handle_key(ev);
        EXPECT_EQ(stl_input, c.typed);
        EXPECT_EQ(mnw.field_active, c.field_after);
        EXPECT_EQ(return_hit, c.sc == SDL_SCANCODE_RETURN || c.sc == SDL_SCANCODE_KP_ENTER);
        EXPECT_EQ(escape_hit, c.sc == SDL_SCANCODE_ESCAPE);
        return_hit = escape_hit = 0;
        // Nothing is left behind in the queue.
        EXPECT_EQ(MACIBM_wait_event(&ev, 0), 0);
    }
}

// Keys held with control or the command key, through the frame loop into
// the comment field that has the keyboard: none of them is typed; the keys
// around them are.
class KeyboardFrames : public FrameTest
{
};

TEST_F(KeyboardFrames, AKeyWithControlOrCommandTypesNothingIntoAField)
{
    std::string comment = "old";
    mnw.field_active = 1024;
    stl_input.clear();
    push_key(SDL_SCANCODE_N, 0, "n");
    push_key(SDL_SCANCODE_A, KMOD_LCTRL, nullptr);
    push_key(SDL_SCANCODE_A, KMOD_RCTRL | KMOD_LSHIFT, nullptr);
    push_key(SDL_SCANCODE_O, 0, "o");
    push_key(SDL_SCANCODE_A, KMOD_LGUI, "a");
    push_key(SDL_SCANCODE_V, KMOD_LCTRL, nullptr);
    frame();
    BTN_enterstring(100, 100, &comment, 30, 1024, "Comment");
    EXPECT_EQ(comment, "no");
    EXPECT_EQ(mnw.field_active, 1024);
}

// The window uncovered in the middle of the typing into a tab's text field
// (the forest's comment, field 1024) draws it again as it stands: the
// field keeps the keyboard and what was typed, and the typing goes on.
// Opening the screen anew still forgets both.
TEST_F(KeyboardFrames, TheWindowUncoveredKeepsWhatIsTypedAndTheField)
{
    std::string comment = "old";
    mnw.field_active = 1024;
    stl_input.clear();
    push_key(SDL_SCANCODE_C, 0, "C");
    push_key(SDL_SCANCODE_A, 0, "a");
    frame();
    BTN_enterstring(100, 100, &comment, 20, 1024, "Comment:");
    push_window(SDL_WINDOWEVENT_EXPOSED);
    frame();
    EXPECT_EQ(mnw.field_active, 1024);
    push_key(SDL_SCANCODE_F, 0, "f");
    push_key(SDL_SCANCODE_E, 0, "e");
    frame();
    BTN_enterstring(100, 100, &comment, 20, 1024, "Comment:");
    EXPECT_EQ(comment, "Cafe");
    EXPECT_EQ(mnw.field_active, 1024);
    MACIBM_startwind(screen_main);
    EXPECT_EQ(mnw.field_active, -1);
    EXPECT_EQ(stl_input, "");
}

TEST_F(Keyboard, ReturnOnASubScreenIsAClickAndReachesNoOne)
{
    for (int screen : {994, 995, 999}) {
        push_key(SDL_SCANCODE_RETURN, 0, "\r");
        key_action a = MACIBM_code_key(take_event(), screen, -1);
        EXPECT_EQ(a.return_key, 1);
        EXPECT_EQ(a.close_screen, 1);
        EXPECT_EQ(a.app, 0);
        EXPECT_EQ(a.type_char, 0);
    }
}

TEST_F(Keyboard, RepeatsModifiersAloneAndReleases)
{
    push_key(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, nullptr);
    push_key(SDL_SCANCODE_J, 0, "j", 1);
    MACIBM_event ev = take_event();
    EXPECT_EQ(ev.what, ev_auto_key);
    EXPECT_EQ(ev.message, 0x2600 | 'j');

    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_J;
    SDL_PushEvent(&e);
    ev = take_event();
    EXPECT_EQ(ev.what, ev_key_up);
    EXPECT_EQ(ev.message >> 8, 0x26);

    // Text that comes without a key of its own types its character.
    memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    strcpy(e.text.text, "\xC3\xBC");
    SDL_PushEvent(&e);
    ev = take_event();
    EXPECT_EQ(ev.what, ev_key_down);
    EXPECT_EQ(ev.message, vk_none << 8 | 0xFC);
}

TEST(KeyTable, EveryPositionHasOneCode)
{
    int seen[256] = {};
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        int vk = MACIBM_scancode_to_vk(sc);
        if (vk == vk_none || vk == vk_return) continue; // two Return keys
        EXPECT_EQ(seen[vk]++, 0) << "virtual key " << vk;
    }
    EXPECT_EQ(MACIBM_scancode_to_vk(SDL_SCANCODE_F3), 0x63);
    EXPECT_EQ(MACIBM_scancode_to_vk(SDL_SCANCODE_KP_1), 0x53);
    EXPECT_EQ(MACIBM_scancode_char(SDL_SCANCODE_9, 1), '(');
}
