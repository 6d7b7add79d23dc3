// Scripted input for tests that drive the frame loop: platform events pushed
// onto the queue that the next frame takes.
#pragma once

// A left-button press and release at a window pixel (h from the left, v from
// the top).
void TEST_push_click(int h, int v);

// A key press (an SDL scan code) followed by the text it types, when text is
// not null.
void TEST_push_key(int scancode, const char* text);

// A request to quit: the system's (SIGTERM or SIGINT, the platform's quit
// event) when `system` is true, else the window's close button.
void TEST_push_quit(bool system);
