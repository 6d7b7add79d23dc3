#include "platform/system_alert.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The system's message box on the X server's driver, which shows one where
// the test command runs under an X server (and the server has the box's
// fonts): a test program opens no box that waits for a click, it reports
// none shown and returns, and says why.
TEST(SystemAlert, ATestProgramOpensNoBoxThatWaits)
{
    struct driver_kept {
        std::string was;
        bool set;
        driver_kept() : set(getenv("SDL_VIDEODRIVER") != nullptr)
        {
            if (set) was = getenv("SDL_VIDEODRIVER");
        }
        ~driver_kept()
        {
            if (set)
                setenv("SDL_VIDEODRIVER", was.c_str(), 1);
            else
                unsetenv("SDL_VIDEODRIVER");
        }
    } kept;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    EXPECT_FALSE(PLAT_message_box("This box would wait for a click."));
    EXPECT_STREQ(SDL_GetError(), "a test program shows no message box");
}
