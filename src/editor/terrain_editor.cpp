#include "editor/terrain_editor.h"

#include "editor/app.h"
#include "editor/facade_doc.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/shader.h"
#include "gfx/texture_manager.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/lists.h"
#include "ui/sliders.h"
#include "ui/text.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>

std::string ter_tex1_path;
std::string ter_tex2_path;
std::string ter_shader_path;
int ter_tex1_ref = 0;
int ter_tex2_ref = 0;
unsigned ter_shader = 0;

int ter_preview_mode = ter_mode_preview;
int ter_unsafe_combine = 0;
int ter_zap_alpha = 0;
float ter_zoomm = 0, ter_zoom1 = 0, ter_zoom2 = 0;
float ter_fade_tl = 0.5f, ter_fade_tr = 0.5f, ter_fade_bl = 0.5f, ter_fade_br = 0.5f;

// The texture loads' flags: RGBA with mipmaps.
static const int ter_tex_flags = 2 | tex_flag_mipmap;

void ter_reset()
{
    ter_tex1_path.clear();
    ter_tex2_path.clear();
    ter_shader_path.clear();
    ter_tex1_ref = ter_tex2_ref = 0;
    ter_shader = 0;
    ter_preview_mode = ter_mode_preview;
    ter_unsafe_combine = ter_zap_alpha = 0;
    ter_zoomm = ter_zoom1 = ter_zoom2 = 0;
    ter_fade_tl = ter_fade_tr = ter_fade_bl = ter_fade_br = 0.5f;
}

// [SECTION] Files

// Unloads a texture's slot unless it holds nothing of its own or the other
// texture shows it too.
static void ter_unload(int ref, int other_ref)
{
    if (ref == 0 || ref == tex_slot_placeholder || ref == other_ref) return;
    if (ref < (int)tman.refs.size()) tman.unload_texture(ref);
}

int ter_load_texture(const std::string& path, int* ref, int other_ref)
{
    // The picture shown already is read anew: its file may have changed.
    if (*ref > 0 && *ref < (int)tman.refs.size() && tman.refs[(size_t)*ref].path == path) {
        ter_unload(*ref, other_ref);
        *ref = 0;
    }
    // A picture that exists but can't be decoded is a warning, as for a
    // missing one, and the load fails.
    int undecodable = 0;
    int slot =
        tman.load_user_texture(tex_fail_quiet, ter_tex_flags, tex_load_now, path, &undecodable);
    // A failed load into an automatic slot hands the slot back showing the
    // placeholder; the slot is given up again.
    if (slot && !APP_slot_loaded(slot)) {
        if (slot != *ref) ter_unload(slot, other_ref);
        slot = 0;
    }
    if (!slot) {
        // The picture shown before stays.
        if (!undecodable) MACIBM_alert(0, "Could not open texture", "", "", path, ALERT_warning);
        return 0;
    }
    if (slot != *ref) ter_unload(*ref, other_ref);
    *ref = slot;
    return 1;
}

int ter_pick_texture(const std::string& chosen, std::string* path, int* ref, int other_ref)
{
    if (!ter_load_texture(chosen, ref, other_ref)) return 0;
    *path = chosen;
    return 1;
}

// Drops the GL's error flags: a refused program text leaves one, which
// must not be taken for a later call's.
static void ter_clear_gl_errors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

void load_shader()
{
    if (!glExt.fprog_avail) return;
    if (ter_shader) glExt.glDeleteProgramsARB(1, &ter_shader);
    GLuint program = 0;
    glExt.glGenProgramsARB(1, &program);
    glExt.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    ter_shader = program;

    ter_clear_gl_errors();
    xmap_class file(ter_shader_path);
    GLint position = -1;
    if (file.begin()) {
        glExt.glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                                 (GLsizei)(file.end() - file.begin()), file.begin());
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        if (position == -1) {
            GLint instructions = 0;
            glExt.glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_INSTRUCTIONS_ARB,
                                    &instructions);
            xer << "Shader has " << instructions << " instructions.\n";
        } else {
            char at[32];
            std::snprintf(at, sizeof at, "%d", (int)position);
            const char* message = (const char*)glGetString(GL_PROGRAM_ERROR_STRING_ARB);
            MACIBM_alert(0, "There was an error with your fragment program", at, "",
                         message ? message : "", ALERT_warning);
        }
    } else {
        // A program object without a program text would make every draw of
        // the Shader mode fail: without a file there is no program.
        MACIBM_alert(0, "Could not open fragment program", "", "", ter_shader_path, ALERT_warning);
    }
    if (!file.begin() || position != -1) {
        glExt.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        glExt.glDeleteProgramsARB(1, &program);
        ter_shader = 0;
    }
    glExt.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    ter_clear_gl_errors();
}

// [SECTION] The preview square

void ter_zoom_range(float z, float* lo, float* hi)
{
    const float s = std::pow(2.0f, z);
    *lo = 0.5f - s / 2;
    *hi = 0.5f + s / 2;
}

void ter_draw_preview()
{
    OGL_setstate(1, 0, 3, 7, 9, 11);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(300, 200);
    glVertex2f(300, 700);
    glVertex2f(800, 700);
    glVertex2f(800, 200);
    glEnd();

    if (!ter_tex1_ref) ter_tex1_ref = tex_slot_placeholder;
    if (!ter_tex2_ref) ter_tex2_ref = tex_slot_placeholder;
    tman.reset_bind();

    const int mode = ter_preview_mode;
    const int alpha = ter_zap_alpha ? 7 : 4;
    // Texture 2 lies on unit 0 in the modes that show it alone.
    const bool two_on_0 = mode == ter_mode_tex_two || mode == ter_mode_alpha_two;
    bool program = false;
    switch (mode) {
    case ter_mode_preview:
        OGL_setstate(1, 2, 3, 4, 9, 11);
        tman.bind_ref(ter_tex1_ref, 0, 2);
        tman.bind_ref(ter_tex2_ref, 1, 4);
        if (ter_unsafe_combine) glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 4.0f);
        break;
    case ter_mode_tex_one:
    case ter_mode_tex_two:
        OGL_setstate(1, 1, 3, alpha, 9, 11);
        tman.bind_ref(two_on_0 ? ter_tex2_ref : ter_tex1_ref, 0, 15);
        break;
    case ter_mode_alpha_one:
    case ter_mode_alpha_two:
        OGL_setstate(1, 1, 3, alpha, 9, 11);
        tman.bind_ref(two_on_0 ? ter_tex2_ref : ter_tex1_ref, 0, 16);
        break;
    case ter_mode_shader:
        OGL_setstate(1, 2, 3, alpha, 9, 11);
        tman.bind_ref(ter_tex1_ref, 0, 0);
        tman.bind_ref(ter_tex2_ref, 1, 0);
        if (ter_shader) {
            // The program is bound here by its own name, past the shader
            // class's record of the current program: that record is cleared
            // first so that it never names a program no longer bound.
            OGL_shader::unbind_shaders();
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
            glExt.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, ter_shader);
            program = true;
        }
        break;
    default:
        break;
    }

    float lo1, hi1, lo2, hi2;
    ter_zoom_range(ter_zoomm + ter_zoom1, &lo1, &hi1);
    ter_zoom_range(ter_zoomm + ter_zoom2, &lo2, &hi2);
    if (two_on_0) lo1 = lo2, hi1 = hi2;
    // The corner alphas blend only in the Preview and Shader modes.
    const bool faded = mode == ter_mode_preview || mode == ter_mode_shader;
    struct corner {
        float x, y;
        bool right, top;
        float fade;
    } corners[4] = {{300, 200, false, false, ter_fade_bl},
                    {300, 700, false, true, ter_fade_tl},
                    {800, 700, true, true, ter_fade_tr},
                    {800, 200, true, false, ter_fade_br}};
    glBegin(GL_QUADS);
    for (const corner& c : corners) {
        glMultiTexCoord2f(GL_TEXTURE0, c.right ? hi1 : lo1, c.top ? hi1 : lo1);
        glMultiTexCoord2f(GL_TEXTURE1, c.right ? hi2 : lo2, c.top ? hi2 : lo2);
        glColor4f(1, 1, 1, faded ? c.fade : 1.0f);
        glVertex2f(c.x, c.y);
    }
    glEnd();

    if (program) {
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glExt.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    }
    // The bind cache would not set unit 0's environment again for the next
    // bind of the same texture and mode: its alpha scale goes back here.
    if (mode == ter_mode_preview && ter_unsafe_combine)
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
}

// [SECTION] Per frame

// The three buttons right of the path lines, 20 units high, stacked one
// unit apart from two units above the window's bottom edge.
static const float ter_button_y[3] = {54, 33, 12}; // Shader, Texture 1, Texture 2

// A texture button with its path line: the panel on the path, then the load.
static void ter_texture_row(float y, float button_y, const char* label, std::string* path, int* ref,
                            int other)
{
    std::string chosen = *path;
    if (BTN_action(953, button_y, 0, 0, 1, label) && fac_file_panel(998, 2, &chosen))
        ter_pick_texture(chosen, path, ref, other);
    BTN_frame1(9, 487, y + 3, 580, 0);
    OGL_string(44, 202, y, OGL_fit_string_end(*path, APP_path_line_width), OGL_nowrap, 100);
}

void handle_ter()
{
    if (glExt.fprog_avail && BTN_action(953, ter_button_y[0], 0, 0, 1, "Shader") &&
        fac_file_panel(998, 0, &ter_shader_path))
        load_shader();
    ter_texture_row(25, ter_button_y[1], "Texture 1", &ter_tex1_path, &ter_tex1_ref, ter_tex2_ref);
    ter_texture_row(10, ter_button_y[2], "Texture 2", &ter_tex2_path, &ter_tex2_ref, ter_tex1_ref);

    BTN_horz_slider(100, 140, 100, 10, 0, 1, &ter_fade_tl, 1, "Upper Left", "");
    BTN_horz_slider(100, 110, 100, 10, 0, 1, &ter_fade_tr, 1, "Upper Right", "");
    BTN_horz_slider(100, 80, 100, 10, 0, 1, &ter_fade_bl, 1, "Lower Left", "");
    BTN_horz_slider(100, 50, 100, 10, 0, 1, &ter_fade_br, 1, "Lower Right", "");
    // At x 110, not 100: its label, right-aligned to the field, would start
    // left of the window.
    BTN_textlist(110, 170, &ter_preview_mode, "Preview-Tex One-Tex Two-Alpha One-Alpha Two-Shader",
                 "Preview Mode");
    BTN_bool(100, 200, &ter_unsafe_combine, "Unsafe blending", 0);
    BTN_horz_slider(100, 290, 100, 10, -3, 3, &ter_zoomm, 1, "Master Zoom", "");
    BTN_horz_slider(100, 260, 100, 10, -3, 3, &ter_zoom1, 1, "Zoom 1", "");
    BTN_horz_slider(100, 230, 100, 10, -3, 3, &ter_zoom2, 1, "Zoom 2", "");
    BTN_bool(200, 200, &ter_zap_alpha, "Show Alpha", 0);

    ter_draw_preview();
    mnw.wheel = 0;
}

void handle_ter_key(int kind, int key)
{
    if (kind != 0 || APP_wheel_key(key)) return;
    if (key == ' ') {
        if (!ter_shader_path.empty()) load_shader();
        ter_unload(ter_tex1_ref, 0);
        if (ter_tex2_ref != ter_tex1_ref) ter_unload(ter_tex2_ref, 0);
        ter_tex1_ref = ter_tex2_ref = 0;
        ter_load_texture(ter_tex1_path, &ter_tex1_ref, 0);
        ter_load_texture(ter_tex2_path, &ter_tex2_ref, ter_tex1_ref);
    }
}
