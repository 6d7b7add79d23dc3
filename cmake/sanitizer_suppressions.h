// Leaks inside the system's graphics, window and bus libraries, not ours:
// the leak checker's suppressions of the test programs and of the sanitizer
// build of the executable.
#pragma once

#define VELDMARK_LSAN_SUPPRESSIONS \
    "leak:libGLX_mesa.so\n"        \
    "leak:libGLX.so\n"             \
    "leak:libEGL_mesa.so\n"        \
    "leak:libEGL.so\n"             \
    "leak:swrast_dri.so\n"         \
    "leak:libgallium\n"            \
    "leak:libLLVM\n"               \
    "leak:libSDL2\n"               \
    "leak:libdbus\n"               \
    "leak:libX11.so\n"             \
    "leak:libxcb\n"
