#include "platform/sdl_window.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <SDL.h>

#include <cctype>
#include <cstring>

int PLAT_init()
{
    // Closing the window is a close request of its own, never a quit: the
    // quit event then comes only from the system (SIGTERM, SIGINT), which
    // ends the program without asking, while the close button may ask first.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const Uint32 wanted = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_WasInit(wanted) == wanted) return 1;
    if (SDL_InitSubSystem(wanted) != 0) return 0;
    // The GL library stays loaded for the whole run, whatever windows come
    // and go (a window refused on the way to a pixel format must not unload
    // it). A driver without GL fails later, when the window is made.
    SDL_GL_LoadLibrary(nullptr);
    return 1;
}

std::string PLAT_error()
{
    return SDL_GetError();
}

void PLAT_flush_events()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void PLAT_take_in_events()
{
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_PumpEvents();
}

int PLAT_quit_waiting()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return 0;
    SDL_Event quit;
    if (SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return plat_quit_system;
    SDL_Event window[256];
    const int n = SDL_PeepEvents(window, 256, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (window[i].window.event == SDL_WINDOWEVENT_CLOSE) return plat_quit_close;
    return 0;
}

void PLAT_arrow_cursor()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

void PLAT_menu_bar(int) {}

// [SECTION] Display

int PLAT_display_mode(int* width, int* height, int* depth)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    *width = mode.w;
    *height = mode.h;
    *depth = (int)SDL_BITSPERPIXEL(mode.format);
    return 1;
}

void PLAT_set_display_depth(int) {}

// [SECTION] Windows and OpenGL contexts

int PLAT_window_open(const char* title, int x, int y, int width, int height, int box,
                     const PLAT_gl_request& request, int share, void** window, void** context)
{
    // The pixel format is fixed when the window is made, so every format
    // tried gets a window of its own.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.double_buffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depth_bits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples > 0 ? request.samples : 0);
    // The program draws with the fixed-function pipeline: no core profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (box) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* win = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!win) return 0;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        SDL_DestroyWindow(win);
        return 0;
    }
    // A multisampled format that the driver quietly turned into a plain one
    // counts as refused.
    int buffers = 0, samples = 0;
    if (request.samples > 0 &&
        (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) != 0 || buffers < 1 ||
         SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) != 0 ||
         samples < request.samples)) {
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(win);
        SDL_SetError("%d samples refused", request.samples);
        return 0;
    }
    SDL_ShowWindow(win);
    SDL_RaiseWindow(win);
    *window = win;
    *context = ctx;
    return 1;
}

int PLAT_window_size(void* window, int* width, int* height)
{
    if (!window) return 0;
    SDL_GetWindowSize((SDL_Window*)window, width, height);
    return 1;
}

void PLAT_window_close(void* window)
{
    if (window) SDL_DestroyWindow((SDL_Window*)window);
}

int PLAT_make_current(void* window, void* context)
{
    return SDL_GL_MakeCurrent((SDL_Window*)window, (SDL_GLContext)context) == 0 ? 1 : 0;
}

int PLAT_gl_describe(int attribute, int* value)
{
    SDL_GLattr attr;
    switch (attribute) {
    case PLAT_attr_rgba:
        // Every context made here is an RGBA one.
        if (!SDL_GL_GetCurrentContext()) return 0;
        *value = 1;
        return 1;
    case PLAT_attr_double_buffer:
        attr = SDL_GL_DOUBLEBUFFER;
        break;
    case PLAT_attr_red:
        attr = SDL_GL_RED_SIZE;
        break;
    case PLAT_attr_green:
        attr = SDL_GL_GREEN_SIZE;
        break;
    case PLAT_attr_blue:
        attr = SDL_GL_BLUE_SIZE;
        break;
    case PLAT_attr_alpha:
        attr = SDL_GL_ALPHA_SIZE;
        break;
    case PLAT_attr_depth:
        attr = SDL_GL_DEPTH_SIZE;
        break;
    case PLAT_attr_sample_buffers:
        attr = SDL_GL_MULTISAMPLEBUFFERS;
        break;
    case PLAT_attr_samples:
        attr = SDL_GL_MULTISAMPLESAMPLES;
        break;
    default:
        return 0;
    }
    if (!SDL_GL_GetCurrentContext()) return 0;
    int v = 0;
    if (SDL_GL_GetAttribute(attr, &v) != 0) return 0;
    *value = v;
    return 1;
}

int PLAT_gl_accelerated(std::string* renderer)
{
    if (!SDL_GL_GetCurrentContext()) return 0;
    const char* name = (const char*)glGetString(GL_RENDERER);
    std::string lower = name ? name : "";
    if (renderer) *renderer = lower;
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    static const char* const software[] = {"llvmpipe", "softpipe", "swrast", "software"};
    for (const char* s : software)
        if (lower.find(s) != std::string::npos) return 0;
    return name ? 1 : 0;
}

void PLAT_swap_buffers()
{
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    if (win) SDL_GL_SwapWindow(win);
}

namespace
{

// The GLX calls of a box present, looked up by name (the program links no
// GLX library of its own); null where the window system has none.
struct glx_box_present {
    typedef Display* (*current_display_t)();
    typedef GLXDrawable (*current_drawable_t)();
    typedef const char* (*extensions_t)(Display*, int);
    typedef void (*copy_sub_buffer_t)(Display*, GLXDrawable, int, int, int, int);
    current_display_t current_display = nullptr;
    current_drawable_t current_drawable = nullptr;
    copy_sub_buffer_t copy_sub_buffer = nullptr;
};

// The calls for the current context, looked up once per context; null
// members when its window can't present a box.
const glx_box_present& box_present_calls()
{
    static glx_box_present calls;
    static SDL_GLContext looked_up_for = nullptr;
    SDL_GLContext ctx = SDL_GL_GetCurrentContext();
    if (ctx == looked_up_for) return calls;
    looked_up_for = ctx;
    calls = glx_box_present();
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!ctx || !win || !driver || strcmp(driver, "x11") != 0) return calls;
    glx_box_present found;
    found.current_display =
        (glx_box_present::current_display_t)SDL_GL_GetProcAddress("glXGetCurrentDisplay");
    found.current_drawable =
        (glx_box_present::current_drawable_t)SDL_GL_GetProcAddress("glXGetCurrentDrawable");
    const auto extensions =
        (glx_box_present::extensions_t)SDL_GL_GetProcAddress("glXQueryExtensionsString");
    if (!found.current_display || !found.current_drawable || !extensions) return calls;
    // A context of EGL has no GLX display or drawable.
    Display* dpy = found.current_display();
    if (!dpy || !found.current_drawable()) return calls;
    const char* names = extensions(dpy, DefaultScreen(dpy));
    const char* want = "GLX_MESA_copy_sub_buffer";
    const size_t n = strlen(want);
    bool listed = false;
    for (const char* p = names; p && (p = strstr(p, want)) != nullptr; p += n)
        if ((p == names || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) listed = true;
    if (!listed) return calls;
    found.copy_sub_buffer =
        (glx_box_present::copy_sub_buffer_t)SDL_GL_GetProcAddress("glXCopySubBufferMESA");
    if (found.copy_sub_buffer) calls = found;
    return calls;
}

} // namespace

int PLAT_can_present_box()
{
    return box_present_calls().copy_sub_buffer != nullptr;
}

int PLAT_present_box(int x, int y, int w, int h)
{
    const glx_box_present& calls = box_present_calls();
    if (!calls.copy_sub_buffer) return 0;
    Display* dpy = calls.current_display();
    const GLXDrawable drawable = calls.current_drawable();
    if (!dpy || !drawable) return 0;
    if (w > 0 && h > 0) calls.copy_sub_buffer(dpy, drawable, x, y, w, h);
    return 1;
}
