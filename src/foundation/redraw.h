// What makes the frame loop draw a frame that no event asked for.
//
// The frame loop draws and presents a frame only when something that feeds
// the picture changed since the last frame it drew. Events, the mouse and
// the window it sees itself; everything else tells it here: work done
// outside the events that changes what the window shows (a background task
// finished, a tile or texture loaded), and pictures that change with time
// (a blinking caret or colour, moving cars, waves), which ask again in every
// frame they are drawn in, so they keep moving while they are on screen.
// Main thread only.
#pragma once

struct redraw_state {
    int asked = 0;    // something asked for the next frame since the last drawn one
    int presents = 0; // pictures presented in the window since the start
    int asks = 0;     // requests since the start (a drawing that asked shows by a change)
};

extern redraw_state redraw;

// The next frame is drawn.
void REDRAW_ask();

// Whether a frame was asked for since the last call; clears the request.
int REDRAW_take();

// A picture was presented in the window: the frame loop's own frame, or one
// drawn outside it (a progress line of a load, a pressed button shown before
// its command runs). After one of the latter the window no longer shows the
// last drawn frame, so the next frame is drawn.
void REDRAW_presented();

// No frame asked for: start-up and finish-up.
void REDRAW_init();
