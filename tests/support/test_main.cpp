// The entry of every test program: the offscreen video driver, so that
// drawing tests need no display.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // A test that wants the real X window path sets its own driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
