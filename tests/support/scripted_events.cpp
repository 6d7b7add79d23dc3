/*
 * Builds SDL events by hand and pushes them onto SDL's queue, each zeroed first so that fields not
 * set here, such as the window id, read as 0.
 */
#include "scripted_events.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>

void TEST_push_click(int h, int v)
{
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = h;
        e.button.y = v;
        SDL_PushEvent(&e);
    }
}

void TEST_push_key(int scancode, const char* text)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = (SDL_Scancode)scancode;
    SDL_PushEvent(&e);
    if (!text) return;
    memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the field holds; the zeroed last byte keeps a cut text
    // terminated.
    strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

void TEST_push_quit(bool system)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    if (system) {
        e.type = SDL_QUIT;
    } else {
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
    }
    SDL_PushEvent(&e);
}
