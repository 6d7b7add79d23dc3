// The frame loop: one call of MACIBM_event_proc is one frame of the program.
//
// Order within a frame: the one-shot timer flags, the per-frame input flags
// cleared, the mouse position of mnw, every pending event (keys through the
// keyboard to APP_handlekey, clicks through the in-window menus to
// APP_handlemenu), texture-load failures reported, the clock, the frame
// periods tuned, the click state, the blink colours, menu tracking, then the
// application draws its screen (APP_update, unless a modal screen is open),
// the menus and the hover help are drawn over it, the frame is presented and
// one step of background work runs. So every widget of a frame sees the same
// mouse state, and keys and menu commands act before the frame is drawn.
//
// Steps 16-20 (drawing and presenting the frame) run only when
// something that feeds the picture changed since the last drawn frame (see
// frame_due and foundation/redraw.h); the window keeps showing that frame
// otherwise, and the frame still handles events, the clock, the cursor and
// background work.
//
// The main entry calls it until app_done is set; each modal screen (alerts,
// the save-changes question, the about screen, the file panel) calls it in a
// loop of its own after drawing itself.
#pragma once

#include "platform/events.h"

// One frame.
void MACIBM_event_proc();

// Forgets what the frame loop kept between frames (the first frame's screen
// and clock reading, the frame-period tuning, the mouse, the one-shot
// timers, a close request still pending) and sets the clock, with the times
// of the last press and move, back to 0: start-up and finish-up call it, so
// the next first frame is a first frame again.
void MACIBM_frame_loop_init();

// Dispatches one event: keys to the keyboard, mouse down to the menus (after
// setting click), mouse up, window updates (the screen drawn again as it stands),
// activation, the wheel, the window's close request (menu command 305 on the
// main screen; on another, app_quit_asked, so that the modal screen closes
// and the frame loop runs 305 once the main screen is back) and the system's
// request to end (app_done set: the program ends without asking).
void APL_handlewin(const MACIBM_event& ev);

// The wheel handler: adds the steps, with their sign (up positive), to the
// wheel counter of mnw.
void APL_HandleWheel(int delta);

// The mouse position of mnw from a window-local point (pixels from the left
// and from the top) of the main window (window 0) or the second window (1).
// Heights count up from the main window's bottom edge, where the drawing
// stands, whatever height the window really has.
void MACIBM_load_mxy(int window, int h, int v);

// The next frame's wait for events also ends once the descriptor is ready
// (poll's events): a modal screen that polls a download asks it in each
// pass, so that the download goes at its server's pace while the screen
// draws nothing. The last descriptor asked before the wait counts.
void MACIBM_wake_on(int fd, short events);

// The frames drawn and presented since the frame loop's start (frames that
// were not drawn count in xtim.frame_count alone).
int MACIBM_frames_drawn();

// Of those, the frames drawn in part: only the box where pictures that
// change inside boxes (REDRAW_ask_at_in, REDRAW_animated_in) changed, over the last frame the
// window's back buffer still held, and only that box presented.
int MACIBM_frames_drawn_in_part();

// Non-zero: every frame is drawn, whatever changed (for comparisons with
// the frames that are drawn only on a change).
extern int MACIBM_draw_every_frame;

// The clock the frame loop reads, in seconds (by default the program's
// microsecond clock). A test may put a clock of its own here.
extern double (*MACIBM_frame_clock)();
