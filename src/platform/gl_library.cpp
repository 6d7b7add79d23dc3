#include "platform/gl_library.h"

#include <SDL.h>

int GLLIB_open()
{
    // SDL keeps a reference count: when the window layer has loaded the
    // library already, this only adds a reference to it.
    return SDL_GL_LoadLibrary(nullptr) == 0 ? 0 : -1;
}

void* GLLIB_proc_address(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}
