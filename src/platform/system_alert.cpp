#include "platform/system_alert.h"

#include <SDL.h>

#include <cstring>

// A program told to run without a display (the offscreen or dummy video
// driver) has none to show a box on, even when a window system is reachable.
static bool display_wanted()
{
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    return !driver || (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0);
}

bool PLAT_message_box(const std::string& text)
{
    return display_wanted() &&
           SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Veldmark", text.c_str(), nullptr) == 0;
}

bool PLAT_open_url(const std::string& url)
{
    return SDL_OpenURL(url.c_str()) == 0;
}
