#include "shell/alert_screen.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "shell/frame_loop.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "ui/buttons.h"
#include "ui/draw2d.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/screens.h"
#include "ui/text.h"

#include <GL/gl.h>

// Rows of 10 units an alert line may take: its lines stand 40 apart.
static const int alert_line_rows = 4;

// Rows the save-changes question may take, from 40 units below the
// screen's top down to above the Save button (at y 60, 20 high).
static const int question_rows = 6;

// Text i of the language file.
static const std::string& text(int i)
{
    return stls[i + 1];
}

// The screens' push buttons: sized to the label, never lit, flashing the
// pressed look when clicked.
static int push_button(float x, float y, const std::string& label)
{
    return BTN_action(x, y, 0, 0, 1, label);
}

// A screen that opens inside a frame must not take that frame's press: the
// Return or click that closed the screen before it (the file panel's, say)
// would close it before it was ever seen. A screen acts only on a press made
// while it is open; and the key that answers it is forgotten as it closes,
// so that the screen it leaves for (the file panel that a Save opens, say)
// does not take the same key.
static void forget_press()
{
    return_hit = 0;
    escape_hit = 0;
    mnw.click = 0;
    mnw.release = 0;
}

void MACIBM_alert_screen(int ret_screen, const std::string& line1, const std::string& line2,
                         const std::string& line3, const std::string& line4, int kind,
                         const std::string& locator)
{
    // The failing code may have left a primitive or a display list open and
    // errors pending: close them, read the errors away, blend normally.
    glEnd();
    glEndList();
    for (int i = 0; i < 30; ++i)
        glGetError();
    OGL_nrml_colors();

    const float mouse_x = mnw.mouse_x, mouse_y = mnw.mouse_y;
    MACIBM_startwind(screen_alert);
    forget_press();
    // Each line wraps in the screen's width and keeps to the four rows
    // before the next line (the fourth, to those above the button; the
    // locator, to one): a name too long for that ends in "...".
    const float wrap = mnw.scr_dx - 20;
    const std::string lines[4] = {
        OGL_fit_lines(line1, wrap, alert_line_rows), OGL_fit_lines(line2, wrap, alert_line_rows),
        OGL_fit_lines(line3, wrap, alert_line_rows), OGL_fit_lines(line4, wrap, alert_line_rows)};
    const std::string where = OGL_fit_lines(locator, wrap, 1);
    // A quit (the system asking the program to end, or the window's close
    // button) ends the wait as the button would: the program ends, or the
    // main screen's quit runs, instead of waiting for the button.
    while (mnw.scr_id == screen_alert) {
        if (app_leave_modal()) {
            if (kind != 2) MACIBM_startwind(ret_screen);
            return;
        }
        // Nothing on it changed: the window keeps showing the last pass.
        if (!REDRAW_pass()) {
            MACIBM_event_proc();
            continue;
        }
        OGL_plot_back_col();
        BTN_fillwin(1, 21);
        std::string label;
        if (kind == 0) {
            // The language chooser.
            static const char* const names[6] = {"|English", "|French",  "|German",
                                                 "|Italian", "|Spanish", "|Portuguese"};
            for (int i = 0; i < 6; ++i)
                BTN_is_int(mnw.scr_dx * 0.5f - 25, 180 - 20 * i, &mnw.lang, i, names[i]);
            stls[0] = "Language:";
            label = "Accept";
        } else {
            for (int i = 0; i < 4; ++i)
                OGL_string(42, 10, 195 - 40 * i, lines[i], wrap, 100);
            if (kind == 2) OGL_string(42, 10, 35, where, wrap, 100);
            label = text(602);
        }
        // Return and Escape both answer the one button.
        if (push_button(mnw.scr_dx * 0.5f, 18, label) || return_hit || escape_hit) {
            forget_press();
            if (kind == 2) return; // the program ends; no screen opens
            MACIBM_startwind(ret_screen);
            mnw.mouse_x = mouse_x;
            mnw.mouse_y = mouse_y;
        }
        if (mnw.scr_id == screen_alert) MACIBM_event_proc();
    }
}

// The question naming a file: text before, the name, a blank and text
// after, in its rows in the screen's width. A name too long for them is cut
// in its middle, so that both the question and the name's end (the file)
// stay in view.
static std::string question_text(int before, const std::string& name, int after)
{
    const float wrap = mnw.scr_dx - 40;
    auto fitted = [&](const std::string& shown, bool* cut) {
        return OGL_fit_lines(text(before) + shown + " " + text(after), wrap, question_rows, cut);
    };
    bool cut = false;
    std::string message = fitted(name, &cut);
    // Keep the most of the name that still fits: k characters, half from
    // its start and half from its end.
    size_t lo = 0, hi = name.size();
    while (cut && lo < hi) {
        const size_t k = (lo + hi + 1) / 2;
        const std::string shown = name.substr(0, k / 2) + "..." + name.substr(name.size() - k / 2);
        bool c = false;
        std::string m = fitted(shown, &c);
        if (c) {
            hi = k - 1;
        } else {
            lo = k;
            message = m;
        }
    }
    if (cut && lo == 0) message = fitted("...", nullptr);
    return message;
}

// The key that answers a question as one of its buttons.
enum question_key { by_click_only, by_return, by_escape };

// A button of a question on screen 996: its label text, whether it stands
// right-aligned 20 units from the frame's right edge (else left-aligned 20
// from its left edge), its height, the answer it gives and the key that
// answers as it does.
struct question_button {
    int label;
    bool right;
    float y;
    int answer;
    question_key key;
};

// Runs screen 996 with the question on name (question_text) and the
// buttons until one is pressed or its key (its answer), or the screen is
// left another way or a quit closes it (left_answer); the main screen opens
// either way. A title text other than 0 replaces the screen's own.
static int ask(int title, int before, const std::string& name, int after,
               const question_button* buttons, int count, int left_answer)
{
    MACIBM_startwind(screen_save_question);
    if (title) stls[0] = text(title);
    forget_press();
    const std::string message = question_text(before, name, after);
    for (;;) {
        if (mnw.scr_id != screen_save_question) return left_answer;
        // A quit cancels the question: nothing is saved, dropped or replaced
        // by it.
        if (app_leave_modal()) {
            MACIBM_startwind(screen_main);
            return left_answer;
        }
        if (!REDRAW_pass()) {
            MACIBM_event_proc();
            continue;
        }
        OGL_plot_back_col();
        BTN_fillwin(1, 21);
        OGL_string(42, 20, mnw.scr_dy - 40, message, mnw.scr_dx - 40, 100);
        const question_key key = return_hit ? by_return : escape_hit ? by_escape : by_click_only;
        int answer = -1;
        for (int b = 0; b < count; ++b) {
            const std::string& label = text(buttons[b].label);
            const float half = OGL_strwidth(label) * 0.5f;
            const float x = buttons[b].right ? mnw.scr_dx - 20 - half : 20 + half;
            if ((push_button(x, buttons[b].y, label) ||
                 (key != by_click_only && buttons[b].key == key)) &&
                answer < 0)
                answer = buttons[b].answer;
        }
        if (answer >= 0) {
            forget_press();
            MACIBM_startwind(screen_main);
            return answer;
        }
        MACIBM_event_proc();
    }
}

int MACIBM_nuke_alert(std::string name, int with_cancel)
{
    // Save and Don't Save left-aligned, Cancel right-aligned; Return saves.
    static const question_button buttons[3] = {{607, false, 60, 1, by_return},
                                               {608, false, 25, 2, by_click_only},
                                               {609, true, 25, 3, by_escape}};
    return ask(0, 610, name, 611, buttons, with_cancel ? 3 : 2, 3);
}

int MACIBM_replace_alert(std::string name)
{
    // Replace left-aligned, Cancel right-aligned, on one row; Return
    // replaces, as Save is the save question's answer to it: the user has
    // just asked for a save under this name.
    static const question_button buttons[2] = {{617, false, 25, 1, by_return},
                                               {609, true, 25, 0, by_escape}};
    return ask(614, 615, name, 616, buttons, 2, 0);
}
