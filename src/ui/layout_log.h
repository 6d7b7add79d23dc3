// Where a frame put its texts and controls: a log that tests switch on to
// check a screen's layout (no text leaving its box, no control over
// another). Off (BTN_layout_log null), every call below returns at once.
//
// A control is one widget call (a button, a field with its arrows, a list, a
// bar, a panel) with the box the widget gives as its own: the area it is
// seen and clicked in, without the atlas pieces' transparent margins. A
// text is one OGL_string call: from its first glyph's left edge to its
// widest line's pen end, and from the lowest line's glyph foot to 9 units
// above the highest one, in window units. A text drawn inside a widget call
// belongs to that control (its label, its shown value). Main thread.
#pragma once

#include <string>
#include <vector>

struct BTN_layout_box {
    enum kind_t { control, text } kind;
    float x0, y0, x1, y1; // window units, x0 <= x1, y0 <= y1
    int owner;            // text: index of the control it belongs to, -1 none
    std::string what;     // text: the text drawn; control: the widget
};

// The log the drawing appends to; null records nothing.
extern std::vector<BTN_layout_box>* BTN_layout_log;

// Starts recording into log (emptied first), no control open; stop ends it.
void BTN_layout_start(std::vector<BTN_layout_box>* log);
void BTN_layout_stop();

// Opens a control for the widget call until the matching end; calls nested
// inside one (a field's bar inside the field) add to the outer control.
void BTN_layout_begin(const char* what);
void BTN_layout_end();

// The index in the log of the open control, -1 when none is open or the log
// is off; and the control's texts drawn after its widget call has ended (a
// list's rows that a BTN_field_group draws when it ends): from
// BTN_layout_continue(index) to the matching BTN_layout_end, the texts
// drawn belong to control index, as if its widget call were open again.
int BTN_layout_open_control();
void BTN_layout_continue(int index);

// The open control's box, [x0, x1] x [y0, y1] in interface units of the
// current screen; the outermost widget call's box is the one kept. A
// control given none has no box and is not checked.
void BTN_layout_box_at(float x0, float y0, float x1, float y1);

// A text box (window units).
void BTN_layout_text(float x0, float y0, float x1, float y1, const std::string& s);

// A widget call's control for the scope of a C++ block.
struct BTN_layout_scope {
    explicit BTN_layout_scope(const char* what) { BTN_layout_begin(what); }
    ~BTN_layout_scope() { BTN_layout_end(); }
    BTN_layout_scope(const BTN_layout_scope&) = delete;
    BTN_layout_scope& operator=(const BTN_layout_scope&) = delete;
};
