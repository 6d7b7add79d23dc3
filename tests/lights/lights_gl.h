// The drawing tests' fixture: an offscreen context with glExt detected, a
// temporary install folder holding the demo folder's light programs and a
// white light texture of one cell, its definition file read, and a view of
// 20 x 20 m (3.2 pixels a metre) looking down -z from the origin.
#pragma once

#include "lights/light_defs.h"
#include "lights/light_draw.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"

#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class LightsGL : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 5;
        mnw.col_res = 32;
        unsigned char no_key[4] = {0, 0, 0, 0};
        tman.set_chroma_key(no_key);
        xer.open(dir.path() + "Log.txt");
        kept_.save(light_decay_exponent.value, light_intensity_scale.value,
                   light_minimum_size.value, light_allow_shaders.value,
                   software_scale_factor.value);

        for (const char* name : {"light_flash_v.txt", "light_dir_v.txt", "light_f.txt"})
            dir.write(std::string("Resources/shaders/") + name,
                      TempDir::read(std::string(VELDMARK_DEMO_DIR) + "/Resources/shaders/" + name));
        put_texture("Resources/bitmaps/world/lites/lights.png", 255, 255, 255);
        dir.write(
            "Resources/bitmaps/world/lites/lights.txt",
            "A\n850 Version\nLIGHT_SPECS\nTEXTURE lights.png\nX_DIVISIONS 1\nY_DIVISIONS 1\n");
        REN_lights_init_from_disk("Resources:bitmaps:world:lites:lights.txt");
        ASSERT_NE(g_light_info.texture, 0);

        view(10.0);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // What the state cache takes the depth mask to be; light drawing
        // never writes depth, so clearing the colour is enough from here.
        glDepthMask(GL_FALSE);
        cam.fetch_modelview = 1;
    }
    void TearDown() override
    {
        REN_lights_release_programs();
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 0;
        OGL_forget_state();
        kept_.restore();
        ren.night_vision = 0;
        g_light_info = REN_light_table();
        xer.close();
    }

    // An orthographic view of 2 half metres a side down -z.
    void view(double half)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-half, half, -half, half, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // A 4 x 4 opaque texture of one colour at the install-folder path rel.
    void put_texture(const std::string& rel, unsigned char r, unsigned char g, unsigned char b)
    {
        std::vector<unsigned char> px;
        for (int i = 0; i < 16; ++i)
            px.insert(px.end(), {r, g, b, 255});
        std::string png;
        ASSERT_TRUE(IMG_write_png(px.data(), 4, 4, 4, &png));
        dir.write(rel, png);
    }

    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    TestGLContext gl{64, 64};
    xcam_class cam;
    state_guard kept_;
};

// Light records of the three drawn kinds, in the light texture's one cell.
inline REN_lightinfo flashing_light(float x, float y, float z, float size, float intensity,
                                    float phase = 0, float depth = 0, float off = 1)
{
    REN_lightinfo l = {light_kind_flashing,
                       {x, y, z, 1, 1, 1, 0, size, intensity, 0, 0, phase, 0, depth, off}};
    return l;
}

inline REN_lightinfo directional_light(float x, float y, float z, float size, float intensity,
                                       float dx, float dy, float dz, float offset)
{
    REN_lightinfo l = {light_kind_directional,
                       {x, y, z, 1, 1, 1, 0, size, intensity, 0, 0, dx, dy, dz, offset}};
    return l;
}

inline REN_lightinfo custom_light(float x, float y, float z, int slot, float r, float g, float b,
                                  float a, float size)
{
    REN_lightinfo l = {light_kind_custom, {x, y, z, 0, 0, 0, r, g, b, a, size, 0, 0, 1, 1}};
    REN_lightinfo_set_int(l, 5, slot);
    REN_lightinfo_set_int(l, 6, 1);
    return l;
}
