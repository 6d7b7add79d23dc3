// The entry of every test program: the sanitizers' settings, and the
// offscreen video driver so that drawing tests need no display.

#include "../../cmake/sanitizer_suppressions.h"

#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

extern "C" const char* __lsan_default_suppressions() { return VELDMARK_LSAN_SUPPRESSIONS; }

int main(int argc, char** argv)
{
    // A test that wants the real X window path sets its own driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
