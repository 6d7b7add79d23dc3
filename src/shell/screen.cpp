#include "shell/screen.h"

#include "foundation/alert.h"
#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/sdl_window.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

int g_mon_x_res_now = 0;
int g_mon_y_res_now = 0;

void MACIBM_setres(int set)
{
    mnw.x_res = mnw.x_res_req;
    mnw.y_res = mnw.y_res_req;
    mnw.col_res = mnw.col_res_req;

    int w = 0, h = 0, depth = 0;
    PLAT_display_mode(&w, &h, &depth);
    if (set) PLAT_menu_bar(0);
    g_mon_x_res_now = w;
    g_mon_y_res_now = h;

    // A display smaller than the layout always gets its depth set.
    const int effective = (w < 1024 || h < 768) ? 1 : mnw.set_res;
    static const int cres_orig = depth;
    static const int sres_orig = effective;

    const int target = set ? mnw.col_res_req : cres_orig;
    const int deciding = set ? effective : sres_orig;
    if (deciding && depth != target) PLAT_set_display_depth(target);
}

int MACIBM_windowed(int w, int h, int mon_w, int mon_h)
{
    return (w + 40 < mon_w && h + 40 < mon_h) ? 1 : 0;
}

int MACIBM_alias_ladder(int alias_req, int levels[5])
{
    int n = 0;
    for (int level = 4; level >= 1; --level)
        if (alias_req >= level) levels[n++] = level;
    levels[n++] = 0;
    return n;
}

// The pixel format's lines in the log, for the attributes it can describe.
static void log_format()
{
    static const struct {
        int attr;
        const char* label;
    } lines[] = {
        {PLAT_attr_rgba, "AGL_RGBA         :"},
        {PLAT_attr_double_buffer, "AGL_DOUBLEBUFFER :"},
        {PLAT_attr_red, "AGL_RED_SIZE     :"},
        {PLAT_attr_green, "AGL_GREEN_SIZE   :"},
        {PLAT_attr_blue, "AGL_BLUE_SIZE    :"},
        {PLAT_attr_alpha, "AGL_ALPHA_SIZE   :"},
        {PLAT_attr_depth, "AGL_DEPTH_SIZE   :"},
    };
    for (const auto& l : lines) {
        int value = 0;
        if (PLAT_gl_describe(l.attr, &value)) xer << l.label << value << "\n";
    }
    xer.flush();
}

static void set_default_gl_state()
{
    const GLfloat black[4] = {0, 0, 0, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glHint(GL_FOG_HINT, GL_FASTEST);
    // Front faces wind clockwise in every model the program draws.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DITHER);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_NORMALIZE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    if (mnw.alias_got > 0)
        glEnable(GL_MULTISAMPLE_ARB);
    else
        glDisable(GL_MULTISAMPLE_ARB); // the GL starts with it on
    glDepthMask(GL_FALSE);
}

int MACIBM_make_context(int index)
{
    const int left = index == 0 ? 0 : mnw.x_res;
    const int w = mnw.x_res, h = mnw.y_res;
    const int windowed = MACIBM_windowed(w, h, g_mon_x_res_now, g_mon_y_res_now);

    // Before a second context is made: fog, texturing, lighting, blending,
    // alpha and depth test and depth writes off.
    if (index == 1) OGL_setstate(1, 0, 3, 4, 9, 11);

    // A movable window shows its content 40 pixels down, below the desktop's
    // own bar; the box covers the display's top left.
    const int top = windowed ? 40 : 0;
    const char* title = windowed ? "Veldmark" : "Main";

    // Pixel formats from the most samples down; each one tried is a fresh
    // window and context. The depth buffer asks for 24 bits at least: the
    // deepest that desktop drivers commonly offer.
    int levels[5];
    const int count = MACIBM_alias_ladder(mnw.alias_req, levels);
    void* win = nullptr;
    void* ctx = nullptr;
    int granted = 0;
    for (int i = 0; i < count && !granted; ++i) {
        PLAT_gl_request request;
        request.depth_bits = 24;
        request.samples = levels[i] > 0 ? 1 << levels[i] : 0;
        mnw.alias_got = levels[i];
        granted = PLAT_window_open(title, left, top, w, h, windowed ? 0 : 1, request, index == 1,
                                   &win, &ctx);
    }
    if (!granted) {
        xer << "No pixel format: " << PLAT_error() << "\n";
        xer.flush();
        return 0;
    }
    if (index == 0) {
        mnw.win_main = win;
        mnw.ctx_main = ctx;
    } else {
        mnw.win_sec = win;
        mnw.ctx_sec = ctx;
    }
    log_format();
    if (!PLAT_make_current(win, ctx)) return 0;

    // The GL library, opened for entry-point look-ups.
    const int err = glExt.init_entry_points();
    if (err != 0) {
        char text[64];
        snprintf(text, sizeof text, "Error=%f", (double)err);
        stl_global = text;
        MACIBM_alert(0, "Could not open OpenGL framework", "", stl_global, "", ALERT_fatal);
    }

    // The display-list workaround for one old system's drivers has no
    // counterpart: the system version is not read here.

    std::string renderer;
    if (!PLAT_gl_accelerated(&renderer)) {
        if (!cmdline.has_option("--force_run")) return 0;
        xer << "Software renderer " << renderer << " accepted because of --force_run.\n";
        xer.flush();
    }

    set_default_gl_state();
    // The new context has no texture bound.
    if (index == 1) tman.reset_bind();
    return 1;
}

void MACIBM_nuke_context(int index)
{
    void*& win = index == 0 ? mnw.win_main : mnw.win_sec;
    PLAT_window_close(win);
    win = nullptr;
    if (index != 0) return;
    // Every texture went with the main context, and the state the cache
    // remembers: a later start-up loads and sets them all anew.
    tman = tman_class();
    tex_hash.clear();
    OGL_forget_state();
}
