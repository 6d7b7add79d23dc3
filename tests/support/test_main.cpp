// The entry of every test program: the offscreen video driver, so that
// drawing tests need no display; Mesa's software renderer without its
// rendering threads; death tests that re-run the program instead of forking
// a copy of a process that may hold threads; and no message box.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

// The system's message box waits for a click, which no test may wait for:
// on an X server it would stop the test program until a person came. The
// test programs' own definitions stand in for SDL's (a program's own
// definition comes before a shared library's): none can be shown, as on the
// offscreen driver, and the alert's text goes to the standard error.
extern "C" int SDL_ShowSimpleMessageBox(Uint32, const char*, const char*, SDL_Window*)
{
    return SDL_SetError("a test program shows no message box");
}

extern "C" int SDL_ShowMessageBox(const SDL_MessageBoxData*, int* buttonid)
{
    if (buttonid) *buttonid = -1;
    return SDL_SetError("a test program shows no message box");
}

int main(int argc, char** argv)
{
    // A test that wants the real X window path sets its own driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The rendering threads of the software renderer are still alive when a
    // test program ends, and the leak checker's tracer can't stop them all.
    setenv("LP_NUM_THREADS", "0", 1);
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
