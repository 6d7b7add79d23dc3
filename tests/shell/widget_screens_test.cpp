// Screenshots of the widgets as a user sees them: a screen holding one of
// each widget, and the file panel over a real folder, drawn on the
// interface atlas of the demo install folder, read back from GL and written
// as PNG files. They go to the folder named by VELDMARK_SHOTS when that is
// set (to look at them), else into the test's own temporary folder.
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "shell/frame_loop.h"
#include "shell/keys.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "ui/screens.h"
#include "test_support.h"
#include "ui/buttons.h"
#include "ui/char_field.h"
#include "ui/draw2d.h"
#include "ui/file_panel.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/lists.h"
#include "ui/numeric_fields.h"
#include "ui/palette.h"
#include "ui/sliders.h"
#include "ui/text_entry.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

namespace
{

class WidgetScreens : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        kept_.save(mnw, colr, ren.tex_units, wrk_path, stls[0], stls[607], stls[614]);

        ren.tex_units = 4;
        OGL_forget_state();
        mnw.x_res = gl.width();
        mnw.y_res = gl.height();
        mnw.scr_id = 0;
        mnw.menu_open = -1;
        mnw.field_active = -1;
        mnw.mouse_x = mnw.mouse_y = -1000;
        mnw.blink = 1;
        mnw.ui_scale = 1;
        OGL_pix_specs(0);
        // The window's default state as the screen mode sets it: normal
        // blending, and front faces clockwise with back faces culled.
        OGL_nrml_colors();
        glAlphaFunc(GL_GREATER, 0.0f);
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        // The interface picture and its colours, as start-up loads them.
        ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
        ASSERT_NE(tman.load_texture(tex_fail_quiet, 375, 0x382, tex_load_now,
                                    "Resources:bitmaps:interface.png"),
                  0);
        MACIBM_color colours[interface_color_count];
        MACIBM_interface_colors(scratch_array, colours);
        for (const MACIBM_color& c : colours)
            colr.assign(c.index, c.r, c.g, c.b);
        tman.bind_ref(375, 0, 0);
        MACIBM_clear_menus(1);
        MACIBM_startwind(0);
        mnw.field_active = -1;
    }

    void TearDown() override
    {
        tman.unload_texture(375);
        tman.reset_bind();
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glBlendFunc(GL_ONE, GL_ZERO);
        menu.clear();
        stl_input.clear();
        kept_.restore();
        OGL_forget_state();
    }

    // The window's back buffer as a PNG file; returns the distinct colours
    // of the picture.
    size_t shoot(const std::string& name)
    {
        const int w = gl.width(), h = gl.height();
        std::vector<unsigned char> rgb((size_t)w * h * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::string png;
        EXPECT_TRUE(IMG_write_png(rgb.data(), w, h, 3, &png));
        const char* shots = getenv("VELDMARK_SHOTS");
        std::ofstream(std::string(shots ? shots : dir.path()) + "/" + name, std::ios::binary)
            << png;
        std::set<unsigned> colours;
        for (size_t i = 0; i < rgb.size(); i += 3)
            colours.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        return colours.size();
    }

    unsigned pixel(int x, int y) const { return gl.pixel(x, y) >> 8; }

    TestGLContext gl{1024, 768};
    TempDir dir;
    state_guard kept_;
};

std::string tree_name(int i)
{
    static const char* names[] = {"Oak",    "Pine",  "Birch",  "Maple", "Spruce", "Cedar",
                                  "Willow", "Aspen", "Poplar", "Larch", "Elm",    "Beech"};
    return std::string(names[i % 12]) + " " + std::to_string(i / 12 + 1);
}

TEST_F(WidgetScreens, OneOfEachWidget)
{
    stls[0] = "Widgets";
    int snap = 1, plot = 0, side = 1, cur = 5, hil = 7, mode = 3, count = 12;
    float alpha = 0.6f, zoom = -1, height = 3.5f;
    char code[4] = {'K', 'L', 'A', 'X'};
    std::string comment = "Pine forest", object = "objects/trees/pine.obj";
    stl_input = comment;
    mnw.field_active = 1024;

    glClear(GL_COLOR_BUFFER_BIT);
    OGL_plot_back_col();
    BTN_fillwin(1, 1);
    BTN_action(120, 660, 0, 0, 1, "Add LOD");
    BTN_action(220, 660, 0, 1, 2, "Active");
    BTN_bool(140, 610, &snap, "Snap to grid", 0);
    BTN_bool(140, 580, &plot, "|plot roads & objects", 0);
    BTN_is_int(340, 610, &side, 0, "North");
    BTN_is_int(340, 580, &side, 1, "South");
    BTN_big_name_list(BTN_list_names, 0, 60, 420, 150, 110, &cur, &hil, 0, 23, nullptr, tree_name);
    BTN_horz_slider(620, 640, 100, 10, 0, 1, &alpha, 1, "Upper Left", "0.60");
    BTN_horz_slider(620, 600, 100, 10, -3, 3, &zoom, 0, "Zoom 1", "-1");
    BTN_textlist(640, 540, &mode, "Preview-Tex One-Tex Two-Alpha One-Alpha Two-Shader",
                 "Preview Mode");
    BTN_chars(620, 480, code, 4, "Code");
    BTN_flt_range(620, 420, &height, 4, 2, 0, 100, "Wall height|meters{ Height of the wall");
    BTN_int_range(620, 360, &count, 3, 0, 500, "Count|trees");
    BTN_display_number(620, 300, 42.5f, 4, 1, "Shown|m");
    BTN_enterstring(620, 240, &comment, 30, 1024, "Comment");
    BTN_select_file_stl(620, 180, 998, 1, 7, &object, "Object");

    EXPECT_GT(shoot("widgets.png"), 20u);
    const unsigned back = pixel(5, 5);
    EXPECT_NE(pixel(120, 660), back) << "the push button";
    EXPECT_NE(pixel(140, 614), back) << "the check box";
    EXPECT_NE(pixel(670, 640), back) << "the slider track";
}

TEST_F(WidgetScreens, FilePanelOverARealFolder)
{
    // The repository's own sources, listed as the install folder.
    ScopedInstallFolder repo(std::string(VELDMARK_TESTDATA_DIR) + "/../");
    stls[614] = "Choose a file";
    stls[607] = "Cancel";
    size_t colours = 0;
    static std::function<void()> step;
    step = [&] {
        colours = shoot("file_panel.png");
        MACIBM_startwind(0);
    };
    BTN_opensave_frame = [] { step(); };
    std::string path = "src:ui:lists.cpp";
    EXPECT_EQ(BTN_opensave(998, 1, 0, &path), 0);

    step = [&] {
        shoot("save_panel.png");
        MACIBM_startwind(0);
    };
    stl_input = "house";
    mnw.scr_id = 0;
    path = "tools:data:";
    // The typed name comes from the events of a frame: typed before the
    // first pass here, after the screen switch emptied the buffer.
    BTN_opensave_frame = [] {
        if (stl_input.empty()) {
            stl_input = "house";
            return;
        }
        step();
    };
    EXPECT_EQ(BTN_opensave(999, 1, 0, &path), 0);
    BTN_opensave_frame = MACIBM_event_proc;
    EXPECT_GT(colours, 20u);
}

} // namespace
