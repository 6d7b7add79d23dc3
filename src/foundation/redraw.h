// What makes the frame loop draw a frame that no event asked for.
//
// The frame loop (shell/frame_loop.cpp) draws and presents a frame only when
// something that feeds the picture changed since the last frame it drew.
//
// Who asks. Events, the mouse, the screen and the window the frame loop sees
// itself. Work done outside the events that changes what the window shows
// (a background task finished, a tile or texture loaded) asks with
// REDRAW_ask. A picture that is a function of the clock (a blinking caret
// or colour, a driving car) asks, each frame it is drawn in, for the frame
// at the time it next shows otherwise: REDRAW_ask_at, or REDRAW_ask_at_in
// naming the window box its change lies in. A picture with a state that
// moves on in every frame while it is on screen (the water's sea frame and
// waves) names its step with REDRAW_animated or REDRAW_animated_in.
//
// Who polls. Every loop of the frame loop, drawn or not, asks the pictures
// of the last drawn frame: REDRAW_take for the times asked (a time inside a
// box stays asked until a frame is drawn: its picture may show nothing
// otherwise then, a car outside the view, and asks again only when drawn),
// REDRAW_step_animations for the steps (taken in every loop, so a frame not
// drawn moves them as drawing it would), REDRAW_areas_box for the boxes.
// At most redraw_max_pictures pictures of each kind are kept; more make
// every frame they could change in whole.
//
// Who draws. A frame anything but boxed pictures asked for is drawn whole.
// One that only boxed pictures asked for is drawn inside the union of their
// boxes (the frame's clip, ui/interface_space.h), over the last frame, when
// the back buffer still holds that frame; it is not drawn at all when the
// union is empty. Pictures that change with time are drawn at most 30
// times a second (redraw_min_period). Every drawn frame calls
// REDRAW_frame_begin, after which its pictures ask anew.
//
// Who presents. The frame loop presents a drawn frame: swapped, or, while
// boxed pictures are on screen and the window can present a box of its back
// buffer (X11 with the GL's copy of a part of the buffer), copied, so that
// the back buffer keeps the frame for the next one drawn in part; a frame
// drawn in part is presented in its box alone. A picture presented outside
// the frame loop (a progress line of a load, a pressed button shown before
// its command) calls REDRAW_presented: the window then no longer shows the
// last drawn frame and the next frame is drawn whole. Main thread only.
#pragma once

struct redraw_state {
    int asked = 0;    // something asked for the next frame since the last drawn one
    int presents = 0; // pictures presented in the window since the start
    int asks = 0;     // requests since the start (a drawing that asked shows by a change)
    double due = -1;  // frame clock seconds of the earliest frame asked for by time, -1 none
    // The earliest of those asked while no frame was drawn, not yet taken, -1 none.
    double held_due = -1;
    // The same for the pictures that change inside a part of the window
    // (REDRAW_ask_at_in), -1 none.
    double area_due = -1;
    // A picture was presented in the window outside the frame loop's own
    // present while the frame loop drew a frame (a progress line of a tile
    // load): what that frame drew before it is lost from the window's buffer.
    int torn = 0;
    int drawing = 0; // the frame loop is drawing a frame
    // A modal screen's passes (REDRAW_pass): the next one draws; what the
    // last one did (pass_none when no pass ran since the last frame).
    int pass_due = 1;
    int pass = 0;
};

// What the last pass of a modal screen did (redraw_state::pass).
enum { pass_none = 0, pass_drawn = 1, pass_skipped = 2 };

extern redraw_state redraw;

// The least time between two frames drawn for pictures that change with
// time, in seconds: 30 frames a second.
constexpr double redraw_min_period = 1.0 / 30.0;

// The pictures of a frame kept of each kind (boxes asked by time, steps):
// a frame with more is drawn whole whenever any of them could change.
constexpr int redraw_max_pictures = 8;

// The next frame is drawn.
void REDRAW_ask();

// The frame at frame clock `seconds` is drawn (a picture that changes with
// time shows otherwise then); no sooner than redraw_min_period after the
// last drawn frame. A time asked while a frame is drawn is one of that
// frame's pictures': the next drawn frame drops it, as its pictures ask
// anew, so code that draws nothing asks between frames (an event, a
// background step), and such a time stays asked until a frame takes it.
void REDRAW_ask_at(double seconds);

// A picture that changes with time inside a part of the window (a car of a
// preview): the window pixel box [box[0], box[2]) x [box[1], box[3]) outside
// which a frame drawn at `now` shows the same as the last drawn frame;
// returns 0 when it can't bound the change (the whole frame is drawn then).
typedef int (*redraw_area)(double now, int box[4]);

// REDRAW_ask_at for a picture whose change at that time lies inside the box
// `area` gives.
void REDRAW_ask_at_in(double seconds, redraw_area area);

// Whether a frame was asked for since the last call, by REDRAW_ask or by a
// time of REDRAW_ask_at or REDRAW_ask_at_in that `now` has reached with at
// least redraw_min_period since `last_drawn`; clears what it answers for,
// except the times inside a box, which stay until REDRAW_frame_begin.
// With `only_in` given it is set to 1 when the frame was asked for by times
// of REDRAW_ask_at_in alone, 0 otherwise.
int REDRAW_take(double now, double last_drawn, int* only_in = nullptr);

// Whether the pictures of the last drawn frame that asked with
// REDRAW_ask_at_in or were shown with REDRAW_animated_in bound their change
// at `now`, and no picture of it moves on from frame to frame without a
// box: then `box` is the union of their boxes (empty, x0 >= x1, when none
// changes).
int REDRAW_areas_box(double now, int box[4]);

// Whether a picture of the frame being drawn (or the last drawn one) asked
// with REDRAW_ask_at_in or was shown with REDRAW_animated_in.
int REDRAW_has_areas();

// A picture was presented in the window: the frame loop's own frame, or one
// drawn outside it (a progress line of a load, a pressed button shown before
// its command runs). After one of the latter the window no longer shows the
// last drawn frame, so the next frame is drawn.
void REDRAW_presented();

// The step of a picture with a state that moves on from frame to frame:
// with `take` 1 it moves the state on as drawing the picture at `now`
// would, with 0 it leaves it; it returns non-zero when the picture, moved
// on, shows otherwise than when last drawn.
typedef int (*redraw_step)(double now, int take);

// The picture of `step` is in the frame being drawn (a drawing calls it
// each time it shows the picture).
void REDRAW_animated(redraw_step step);

// REDRAW_animated for a picture that shows otherwise only inside the box
// `area` gives (the water of a map under its kept terrain); shown in the
// same frame also without a box, or with another, it is not bounded.
void REDRAW_animated_in(redraw_step step, redraw_area area);

// Whether a picture of the last drawn frame would show otherwise in a
// frame drawn at `now`; with `take` 1 their states move on (a frame that
// is not drawn moves them as drawing it would have). With `only_in` given
// it is set to 1 when each picture that shows otherwise was shown with a
// box (REDRAW_animated_in), 0 otherwise.
int REDRAW_step_animations(double now, int take, int* only_in = nullptr);

// The frame loop starts or ends drawing a frame: the pictures of the frame
// name their steps and areas anew, and a present outside the frame loop's
// own while drawing tears the frame.
void REDRAW_frame_begin();
void REDRAW_frame_end();

// A modal screen (an alert, a question, a file panel, the about screen)
// draws itself, in a loop of its own, before each frame of the frame loop,
// which presents it.
// Each pass asks first whether it draws: 1 when something that feeds the
// screen changed since the last pass drawn (the frame loop decides it as
// for a frame, after the events of the frame before the pass), when
// anything asked for a frame (REDRAW_ask), the screen was just opened or
// changed without an event (REDRAW_pass_ask), and when no frame ran since
// the last pass (a test's scripted frame); the pass's pictures then ask
// anew as a frame's do. On 0 the pass draws nothing, takes no input (a pass
// without events has none), and the frame after it presents nothing.
int REDRAW_pass();

// The next pass of a modal screen draws: the screen was opened, or what it
// shows changed without an event before the pass (the about screen's
// version check got through, its download moved on).
void REDRAW_pass_ask();

// No frame asked for: start-up and finish-up.
void REDRAW_init();
