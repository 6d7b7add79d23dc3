// Light drawing on Mesa: the shader path read back as pixels, the software
// path through GL feedback (exact colours and corners) and pixels.

#include "lights/light_draw.h"

#include "lights_gl.h"

#include "foundation/xtime.h"
#include "gfx/display_list.h"
#include "gfx/shader.h"

#include "gl_feedback.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>

namespace
{

// Window pixel of a world x or y in the 20 m view.
float win(float v)
{
    // The view spans -10 to 10 m over 64 pixels, so -5, 0 and 5 land on pixels 16, 32 and 48, the
    // positions read back in the tests below.
    return (v + 10.0f) / 20.0f * 64.0f;
}

// The polygons drawn with a corner within 4 pixels of the light at (x, y).
std::vector<gl_fb_prim> near(const std::vector<gl_fb_prim>& prims, float x, float y)
{
    // Four pixels are 1.25 m in this view, and lights drawn together stand at least 5 m apart, so
    // a match belongs to one light. The break keeps a polygon with several near corners from being
    // added twice.
    std::vector<gl_fb_prim> out;
    for (const gl_fb_prim& p : prims)
        for (const gl_fb_vertex& v : p.v)
            if (p.kind == gl_fb_prim::polygon && std::fabs(v.x - win(x)) < 4 &&
                std::fabs(v.y - win(y)) < 4) {
                out.push_back(p);
                break;
            }
    return out;
}

// The alpha a lone light is drawn with; -1 when it is not drawn.
float alpha_of(const std::vector<gl_fb_prim>& prims)
{
    return prims.empty() ? -1.0f : prims[0].v[0].a;
}

bool lit(unsigned rgba)
{
    // Red is in the top byte and alpha in the lowest, which is masked off so that opaque black
    // counts as unlit.
    return (rgba & 0xFFFFFF00u) != 0;
}

} // namespace

TEST_F(LightsGL, TheProgramsLoadWithoutError)
{
    if (!glExt.vprog_avail || !glExt.fprog_avail) GTEST_SKIP() << "no ARB programs";
    struct {
        int type;
        const char* name;
        GLenum target;
    } programs[] = {{OGL_shader::vertex, "light_flash_v.txt", GL_VERTEX_PROGRAM_ARB},
                    {OGL_shader::vertex, "light_dir_v.txt", GL_VERTEX_PROGRAM_ARB},
                    {OGL_shader::fragment, "light_f.txt", GL_FRAGMENT_PROGRAM_ARB}};
    // The hook makes a refused program fail the test even if a retry then succeeds. FAIL returns
    // from the lambda alone, so the test still reaches the line that clears the hook; left set, it
    // would fire in later tests.
    OGL_shader::before_retry = [](const std::string& path) { FAIL() << path << " refused"; };
    for (const auto& p : programs) {
        OGL_shader s(p.type, p.name);
        s.bind();
        GLint position = 0;
        // GL reports -1 here when the last program string loaded without error.
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        EXPECT_EQ(position, -1) << p.name << ": " << glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        GLint native = 0;
        glExt.glGetProgramivARB(p.target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &native);
        EXPECT_EQ(native, 1) << p.name;
        OGL_shader::unbind_shaders();
    }
    OGL_shader::before_retry = nullptr;
}

TEST_F(LightsGL, ProgramParametersFollowTheNightRatio)
{
    if (!REN_lights_can_accelerate()) GTEST_SKIP() << "no point sprites or ARB programs";
    // Vertex parameter 0 starts with the night ratio capped at 1, except that 0 goes in as -1.
    // Parameter 1 ends with the minimum size, raised to at least 1, and its inverse: 2 gives 2 and
    // 0.5, while 0.5 gives 1 and 1. Night vision turns the fragment colour from white to green,
    // and 0.75 is the master brightness passed in.
    struct {
        float night, minimum;
        int night_vision;
        float vertex0[4], vertex1_tail[2], fragment1[4];
    } cases[] = {
        {0.0f, 2.0f, 0, {-1, 0, 0.0001f, 1}, {2, 0.5f}, {1, 1, 1, 0.75f}},
        {0.5f, 0.5f, 0, {0.5f, 0, 0.0001f, 1}, {1, 1}, {1, 1, 1, 0.75f}},
        {1.5f, 1.0f, 1, {1, 0, 0.0001f, 1}, {1, 1}, {0, 1, 0, 0.75f}},
    };
    g_light_info.x_step = 0.25f;
    g_light_info.y_step = 0.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.night);
        light_minimum_size.value = c.minimum;
        ren.night_vision = c.night_vision;
        REN_lights_setup_ogl_fast_light(light_kind_flashing, 0.75f, c.night, 0, &cam);
        float v0[4], v1[4], f0[4], f1[4];
        glExt.glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 0, v0);
        glExt.glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 1, v1);
        glExt.glGetProgramLocalParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 0, f0);
        glExt.glGetProgramLocalParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 1, f1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v0[i], c.vertex0[i]) << i;
            EXPECT_FLOAT_EQ(f1[i], c.fragment1[i]) << i;
        }
        EXPECT_FLOAT_EQ(v1[0], 0.48f);
        // This comes to about 97.2, the constant part of the size formula that
        // SoftwareSizeFallsWithDistance checks for the other path.
        EXPECT_NEAR(v1[1], std::pow(3000.0f, 0.48f) / 0.48f, 1e-3);
        EXPECT_FLOAT_EQ(v1[2], c.vertex1_tail[0]);
        EXPECT_FLOAT_EQ(v1[3], c.vertex1_tail[1]);
        EXPECT_FLOAT_EQ(f0[0], 0.25f);
        EXPECT_FLOAT_EQ(f0[1], 0.5f);
        EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE_ARB));
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE_ARB));
        // Each setup needs its matching cleanup: point sprites or programs left enabled would
        // affect whatever is drawn next.
        REN_lights_clean_ogl_fast_light(light_kind_flashing);
        EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
        EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    }
}

// Both paths light the pixels where a light stands, and nothing where its
// alpha is 0.
TEST_F(LightsGL, LightsShowWhereTheyStand)
{
    for (int no_shaders : {0, 1}) {
        SCOPED_TRACE(no_shaders ? "software" : "shaders");
        if (!no_shaders && !REN_lights_can_accelerate()) continue;
        glClear(GL_COLOR_BUFFER_BIT);
        // About 3.4 pixels across at 10 m on the software path, 6.4 as sprites.
        const float size = no_shaders ? 5.0f : 0.2f;
        REN_lightinfo l[] = {flashing_light(-5, -5, -10, size, 1),
                             flashing_light(5, 5, -10, size, 0), // alpha 0
                             directional_light(5, -5, -10, size, 1, 0, 0, 1, 0)};
        REN_lights_draw_lights(3, l, 1.0f, 1.0f, 0, no_shaders, &cam);
        EXPECT_TRUE(lit(gl.pixel(16, 16)));
        EXPECT_TRUE(lit(gl.pixel(48, 16)));
        EXPECT_FALSE(lit(gl.pixel(48, 48)));
        EXPECT_FALSE(lit(gl.pixel(32, 32)));
        EXPECT_FALSE(lit(gl.pixel(16, 48)));
    }
}

TEST_F(LightsGL, TheNoShadersFlagDrawsQuadsForThisCallOnly)
{
    // The global switch allows shaders, so the quads can come only from the flag of the call.
    // Sprites would show up in the feedback as points, and the switch must still read 1
    // afterwards.
    light_allow_shaders.value = 1.0f;
    REN_lightinfo l = flashing_light(0, 0, -10, 1, 1);
    auto prims = gl_feedback([&] { REN_lights_draw_lights(1, &l, 1.0f, 1.0f, 0, 1, &cam); });
    EXPECT_FALSE(near(prims, 0, 0).empty());
    EXPECT_TRUE(std::none_of(prims.begin(), prims.end(),
                             [](const gl_fb_prim& p) { return p.kind == gl_fb_prim::point; }));
    EXPECT_EQ(light_allow_shaders.value, 1.0f);
}

TEST_F(LightsGL, RecordsAreDrawnInRunsOfOneKind)
{
    light_allow_shaders.value = 0.0f;
    REN_lightinfo ground = {light_kind_ground, {-5, 5, -10, 0, 0, 0, 0, 1}};
    REN_lightinfo four = flashing_light(0, 5, -10, 1, 1);
    // Apart from its kind this is a flashing light like the ones that are drawn, so only the kind
    // can keep it off the screen; the same holds for the next record.
    four.kind = 4;
    REN_lightinfo none = flashing_light(5, 5, -10, 1, 1);
    none.kind = 0;
    // The kinds that are drawn stand at y = -5 and 0, the skipped ones at y = 5. Skipped records
    // lie between drawn ones, so a skipped run must not stop the runs after it.
    REN_lightinfo l[] = {flashing_light(-5, -5, -10, 1, 1),
                         flashing_light(0, -5, -10, 1, 1),
                         ground,
                         custom_light(5, -5, -10, g_light_info.texture, 1, 1, 1, 1, 1),
                         four,
                         directional_light(-5, 0, -10, 1, 1, 0, 0, 1, 0),
                         none};
    auto prims = gl_feedback([&] { REN_lights_draw_lights(7, l, 1.0f, 1.0f, 0, 0, &cam); });
    for (float x : {-5.0f, 0.0f, 5.0f})
        EXPECT_FALSE(near(prims, x, -5).empty()) << x;
    EXPECT_FALSE(near(prims, -5, 0).empty());
    for (float x : {-5.0f, 0.0f, 5.0f})
        EXPECT_TRUE(near(prims, x, 5).empty()) << x;
}

TEST_F(LightsGL, NightTest)
{
    // The cases fit a threshold equal to the fractional part of x + y + z, wrapped into 0 to 1,
    // with the light on while the threshold is below the night ratio. 0.3 + 0.3 + 0.1 = 0.7 is off
    // at 0.5 and on at 1; -0.3 wraps to 0.7, off at 0.6 and on at 0.75. The comparison is strict,
    // so a threshold of 0 is off at ratio 0.
    struct {
        float xyz[3];
        float night;
        int on;
    } cases[] = {
        {{0.1f, 0.1f, 0.1f}, 0.5f, 1},  {{0.3f, 0.3f, 0.1f}, 0.5f, 0},
        {{0.3f, 0.3f, 0.1f}, 1.0f, 1},  {{0.3f, 0.3f, 0.1f}, 7.0f, 1},
        {{0.0f, 0.0f, 0.0f}, 0.0f, 0},  {{0.0f, 0.0f, 0.0f}, -1.0f, 0},
        {{-0.3f, 0.0f, 0.0f}, 0.6f, 0}, {{-0.3f, 0.0f, 0.0f}, 0.75f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(REN_lights_is_on(c.xyz, c.night), c.on)
            << c.xyz[0] << " " << c.xyz[1] << " " << c.xyz[2] << " at " << c.night;
}

TEST_F(LightsGL, FlashingLightsBrightness)
{
    light_allow_shaders.value = 0.0f;
    // Fixes the clock, so the pulse depends on the light's phase alone.
    xtim.anim_time = 0.0f;
    // Alpha is level x intensity x master, capped at 1. While the light is on, the level is 1 -
    // depth x (1 - pulse): phase 0.25 with depth 0.5 gives 1 - 0.5 x 0.5 = 0.75. While it is off,
    // the level is the off value. Whole turns of the phase drop out, so 1.25 acts like 0.25.
    struct {
        float phase, depth, off, night, intensity, master, alpha; // -1: not drawn
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 0.0f, 0.7f, 0.5f, 0.35f}, // steady whatever the night
        {0.0f, 0.0f, 1.0f, 1.0f, 0.7f, 0.5f, 0.35f},
        {0.25f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f}, // pulse |2 x 0.25 - 1|
        {1.25f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f},
        {0.25f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 0.75f},
        {0.0f, 0.0f, 0.2f, 0.0f, 1.0f, 1.0f, 0.2f},  // off: the off level
        {0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 1.0f, 1.0f},  // never above 1
        {0.5f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, -1.0f}, // pulse 0: not drawn
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f}, // off, off level 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " depth " << c.depth << " off "
                                        << c.off << " night " << c.night);
        REN_lightinfo l = flashing_light(0, 0, -10, 1, c.intensity, c.phase, c.depth, c.off);
        auto prims =
            gl_feedback([&] { REN_lights_draw_lights(1, &l, c.master, c.night, 0, 0, &cam); });
        EXPECT_NEAR(alpha_of(prims), c.alpha, 1e-3);
    }
}

TEST_F(LightsGL, DirectionalLightsShineAlongTheirDirection)
{
    light_allow_shaders.value = 0.0f;
    // The eye is at the origin: a light at z = -10 is seen along +z.
    struct {
        // The intensity of 0.5 is scaled by how directly the light faces the eye, plus the offset:
        // 0.5 x (1 + 0) = 0.5 and 0.5 x (0 + 0.5) = 0.25. A light facing away gives a negative sum
        // and is not drawn.
        float dz, offset, night, alpha;
    } cases[] = {
        {1, 0, 1, 0.5f},
        {-1, 0, 1, -1},
        {0, 0.5f, 1, 0.25f},
        {1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dz " << c.dz << " offset " << c.offset);
        REN_lightinfo l = directional_light(0, 0, -10, 1, 0.5f, 0, 0, c.dz, c.offset);
        auto prims = gl_feedback([&] { REN_lights_draw_lights(1, &l, 1.0f, c.night, 0, 0, &cam); });
        EXPECT_NEAR(alpha_of(prims), c.alpha, 1e-3);
    }

    // The first light of the run is off at night ratio 0.5, the second on.
    REN_lightinfo run[] = {directional_light(-5, 0.7f, -10, 1, 1, 0, 0, 1, 0),
                           directional_light(5, 0.2f, -10, 1, 1, 0, 0, 1, 0)};
    // x + y + z is -14.3 and -4.8, so the thresholds are 0.7 and 0.2, one on each side of 0.5. An
    // unlit first light must not hide the rest of its run.
    auto prims = gl_feedback([&] { REN_lights_draw_lights(2, run, 1.0f, 0.5f, 0, 0, &cam); });
    EXPECT_TRUE(near(prims, -5, 0.7f).empty());
    EXPECT_FALSE(near(prims, 5, 0.2f).empty());
}

TEST_F(LightsGL, SoftwareSizeFallsWithDistance)
{
    light_allow_shaders.value = 0.0f;
    view(1.0); // 32 pixels a metre
    auto width = [&](float z) {
        REN_lightinfo l = flashing_light(0, 0, z, 1, 1);
        auto prims = gl_feedback([&] { REN_lights_draw_lights(1, &l, 1.0f, 1.0f, 0, 0, &cam); });
        // The bounds start inverted so that the first corner sets both. If nothing is drawn, the
        // width comes out hugely negative and the check fails.
        float lo = 1e9f, hi = -1e9f;
        for (const gl_fb_prim& p : prims)
            for (const gl_fb_vertex& v : p.v) {
                lo = std::min(lo, v.x);
                hi = std::max(hi, v.x);
            }
        return (hi - lo) / 32.0f; // metres
    };
    // Half-size = size x d^(1 - decay) x 3000^decay / decay / 3000.
    EXPECT_NEAR(width(-10.0f), 2 * 0.107f, 0.005f);
    // At 10 m the formula gives 10^0.52 x 97.2 / 3000 = 0.107. At 0.05 m it would shrink the light
    // to about 0.007, so the given half-size of 1 is used instead, 2 m across.
    EXPECT_NEAR(width(-0.05f), 2.0f, 0.01f); // near the eye the size is kept
}

TEST_F(LightsGL, CustomLightsBindTheirOwnTexture)
{
    put_texture("red.png", 255, 0, 0);
    put_texture("green.png", 0, 255, 0);
    const int red = tman.load_texture(tex_fail_fatal, 0, 0x28D, tex_load_now, "red.png");
    const int green = tman.load_texture(tex_fail_fatal, 0, 0x28D, tex_load_now, "green.png");
    // Red, green, red in one run changes the slot twice, so a texture bound once for the whole run
    // would colour a light wrongly.
    REN_lightinfo l[] = {custom_light(-5, 0, -10, red, 1, 1, 1, 1, 5),
                         custom_light(0, 0, -10, green, 1, 1, 1, 1, 5),
                         custom_light(5, 0, -10, red, 1, 1, 1, 1, 5),
                         custom_light(0, 5, -10, red, 1, 1, 1, 0, 5)}; // alpha 0
    ASSERT_NE(red, green);
    for (int restart : {0, 1}) {
        SCOPED_TRACE(restart);
        glClear(GL_COLOR_BUFFER_BIT);
        // Master brightness and night ratio are both 0, yet the lights must show: custom lights
        // follow neither.
        REN_lights_draw_lights(4, l, 0.0f, 0.0f, restart, 0, &cam);
        EXPECT_EQ(gl.pixel(16, 32) & 0xFFFFFF00u, 0xFF000000u);
        EXPECT_EQ(gl.pixel(32, 32) & 0xFFFFFF00u, 0x00FF0000u);
        EXPECT_EQ(gl.pixel(48, 32) & 0xFFFFFF00u, 0xFF000000u);
        EXPECT_FALSE(lit(gl.pixel(32, 48)));
    }
}

TEST_F(LightsGL, NightVisionDrawsInGreen)
{
    ren.night_vision = 1;
    // Green is r + g + b held between 0.01 and 1: 0.8 + 0.5 is capped at 1, black still gives
    // 0.01, and 0.1 + 0.2 + 0.1 gives 0.4.
    struct {
        float r, g, b, green;
    } cases[] = {{0.8f, 0.5f, 0.0f, 1.0f}, {0, 0, 0, 0.01f}, {0.1f, 0.2f, 0.1f, 0.4f}};
    for (const auto& c : cases) {
        REN_lightinfo l = custom_light(0, 0, -10, g_light_info.texture, c.r, c.g, c.b, 1, 1);
        auto prims = gl_feedback([&] { REN_lights_draw_lights(1, &l, 1, 1, 0, 0, &cam); });
        ASSERT_FALSE(prims.empty());
        EXPECT_NEAR(prims[0].v[0].r, 0.0f, 1e-4);
        EXPECT_NEAR(prims[0].v[0].g, c.green, 1e-3);
        EXPECT_NEAR(prims[0].v[0].b, 0.0f, 1e-4);
    }
}

TEST_F(LightsGL, LayerListsDrawThroughTheSoftwareFunctions)
{
    light_allow_shaders.value = 0.0f;
    EXPECT_EQ(light_funcs[0], REN_lights_draw_flashing);
    EXPECT_EQ(light_funcs[1], REN_lights_draw_directional);
    EXPECT_EQ(light_funcs[2], xdl_draw);

    // Two flashing lights in the display-list layout of a light layer.
    float xyz[] = {-5, 0, -10, 5, 0, -10};
    float rgb[] = {1, 1, 1, 1, 1, 1};
    float params[] = {0, 0, 0, 1, 0, 0, 0, 1}; // steady
    float cell[] = {0, 0, 0, 0};
    float size_int[] = {1, 1, 1, 0}; // the second has intensity 0
    xdl_group* group = xdl_allocate_group(xdl_store_memory);
    xdl* list = xdl_allocate(group, GL_POINTS, 1, 1, 1, 1);
    // Each point takes 3 floats of position, 3 of colour, 4 parameters, 2 for the cell and 2 for
    // size and intensity, so each array must hold twice its share for the count of 2.
    xdl_add_command(list, GL_POINTS, 2, xyz, rgb, params, cell, size_int);
    xdl_finish(list);
    ASSERT_EQ(xdl_finalize_group(group), group);

    auto prims = gl_feedback([&] {
        // A list function is handed only the list, so brightness, night ratio and camera have to
        // come from the setup call before it, and the cleanup must wait until the list is drawn.
        REN_lights_setup_ogl_fast_light(light_kind_flashing, 1.0f, 0.0f, 0, &cam);
        light_funcs[0](list);
        REN_lights_clean_ogl_fast_light(light_kind_flashing);
    });
    EXPECT_FALSE(near(prims, -5, 0).empty());
    EXPECT_TRUE(near(prims, 5, 0).empty());
    xdl_destroy(list);
}
