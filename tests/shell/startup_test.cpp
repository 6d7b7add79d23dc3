#include "shell/startup.h"

#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "foundation/thread.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "shell/app_hooks.h"
#include "shell/prefs.h"
#include "shell/screen.h"
#include "ui/screens.h"
#include "test_support.h"
#include "ui/palette.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A 512 x 512 interface picture, rows from the bottom up, black but for a
// colour of its own at each swatch: (i * 16 + 15, 255 - i * 8, i * 3).
std::vector<unsigned char> swatch_picture()
{
    std::vector<unsigned char> rgba(512 * 512 * 4, 0);
    for (int i = 0; i < interface_swatch_count; ++i) {
        const MACIBM_swatch& s = interface_swatches[i];
        unsigned char* p = &rgba[((size_t)s.y * 512 + s.x) * 4];
        p[0] = (unsigned char)(i * 16 + 15);
        p[1] = (unsigned char)(255 - i * 8);
        p[2] = (unsigned char)(i * 3);
        p[3] = 255;
    }
    return rgba;
}

void expect_swatch_colors(const MACIBM_color* colors)
{
    const int order[interface_color_count] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x27, 0x28,
                                              0x29, 0x2a, 0x2c, 0x2d, 0x2e, 0x2b, 0x26};
    for (int i = 0; i < interface_swatch_count; ++i) {
        EXPECT_EQ(colors[i].index, order[i]);
        EXPECT_FLOAT_EQ(colors[i].r, (i * 16 + 15) / 255.0f) << i;
        EXPECT_FLOAT_EQ(colors[i].g, (255 - i * 8) / 255.0f) << i;
        EXPECT_FLOAT_EQ(colors[i].b, (i * 3) / 255.0f) << i;
    }
    // 0x26 is the mean of 0x22 (entry 1) and 0x25 (entry 4).
    const MACIBM_color& mean = colors[interface_swatch_count];
    EXPECT_EQ(mean.index, 0x26);
    EXPECT_FLOAT_EQ(mean.r, (31 / 255.0f + 79 / 255.0f) / 2);
    EXPECT_FLOAT_EQ(mean.g, (247 / 255.0f + 223 / 255.0f) / 2);
    EXPECT_FLOAT_EQ(mean.b, (3 / 255.0f + 12 / 255.0f) / 2);
}

} // namespace

TEST(Startup, SwatchTableAsStartUpSamplesIt)
{
    const MACIBM_swatch want[] = {
        {0x21, 319, 155}, {0x22, 319, 147}, {0x23, 319, 139}, {0x24, 319, 131}, {0x25, 319, 123},
        {0x27, 319, 115}, {0x28, 319, 107}, {0x29, 319, 99},  {0x2a, 319, 91},  {0x2c, 319, 83},
        {0x2d, 319, 75},  {0x2e, 319, 67},  {0x2b, 395, 115},
    };
    for (int i = 0; i < interface_swatch_count; ++i) {
        EXPECT_EQ(interface_swatches[i].index, want[i].index);
        EXPECT_EQ(interface_swatches[i].x, want[i].x);
        EXPECT_EQ(interface_swatches[i].y, want[i].y);
    }
    const std::vector<unsigned char> rgba = swatch_picture();
    MACIBM_color colors[interface_color_count];
    MACIBM_interface_colors(rgba.data(), colors);
    expect_swatch_colors(colors);
}

// The interface picture goes through the texture loader the way start-up
// loads it; the colours are then taken from what the loader left in the
// scratch image, y counted from the picture's bottom row.
TEST(Startup, InterfaceColoursFromTheLoadedPicture)
{
    TempDir dir;
    ScopedInstallFolder install(dir.path());
    TestGLContext gl;
    ASSERT_TRUE(gl.ok());
    std::string png;
    const std::vector<unsigned char> rgba = swatch_picture();
    ASSERT_TRUE(IMG_write_png(rgba.data(), 512, 512, 4, &png));
    dir.write("Resources/bitmaps/interface.png", png);
    state_guard keep(mnw);
    mnw.tex_res = 5;
    ASSERT_NE(tman.load_texture(tex_fail_quiet, 375, 0x382, tex_load_now,
                                "Resources:bitmaps:interface.png"),
              0);
    MACIBM_color colors[interface_color_count];
    MACIBM_interface_colors(scratch_array, colors);
    expect_swatch_colors(colors);
    tman.unload_texture(375);
}

TEST(Startup, ProgressFractionClampedAndCounted)
{
    float f = 1.7f;
    EXPECT_FLOAT_EQ(MACIBM_show_init_fraction(&f), 1.0f);
    f = -1;
    EXPECT_FLOAT_EQ(MACIBM_show_init_fraction(&f), 0.02f);
    f = 0.5f;
    EXPECT_FLOAT_EQ(MACIBM_show_init_fraction(&f), 0.5f);

    // Calls without a fraction count: 0/100 and 1/100 show 2 %, then one
    // per cent more each call, full from the 101st call on.
    float last = MACIBM_show_init_fraction(nullptr);
    int calls = 1;
    while (last <= 0.02f && calls < 5) {
        last = MACIBM_show_init_fraction(nullptr);
        ++calls;
    }
    ASSERT_GT(last, 0.02f) << "the count must pass 2 within a few calls";
    int count = (int)(last * 100 + 0.5f);
    // A call with a fraction leaves the count alone.
    f = 0.3f;
    MACIBM_show_init_fraction(&f);
    for (int i = 0; i < 150; ++i) {
        ++count;
        const float want = count >= 100 ? 1.0f : count / 100.0f;
        EXPECT_FLOAT_EQ(MACIBM_show_init_fraction(nullptr), want) << count;
    }
}

TEST(Startup, NothingShownBeforeTheStartScreen)
{
    plot_init_lights = 0;
    float f = 0.5f;
    MACIBM_show_init("x", &f); // no context: drawing would fail
    // Past the 2 % floor, so that each counted call shows.
    for (int i = 0; i < 3; ++i)
        MACIBM_show_init_fraction(nullptr);
    const float before = MACIBM_show_init_fraction(nullptr);
    MACIBM_show_init("x", nullptr); // not counted either
    const float after = MACIBM_show_init_fraction(nullptr);
    EXPECT_FLOAT_EQ(after, before >= 1 ? 1.0f : before + 0.01f);
}

namespace
{

// The whole start-up after the install folder, in a temporary install
// folder with a picture of our own as the interface, on the offscreen
// driver and Mesa's software renderer (hence "--force_run").
struct FullStartup : ::testing::Test {
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    state_guard kept{mnw, cmdline};
    FullStartup()
    {
        // The demo folder's pictures, but for an interface picture of swatches.
        dir.copy_from_demo("Resources/bitmaps");
        std::string png;
        const std::vector<unsigned char> rgba = swatch_picture();
        IMG_write_png(rgba.data(), 512, 512, 4, &png);
        dir.write("Resources/bitmaps/interface.png", png);
        mkdir((dir.path() + "Resources/preferences").c_str(), 0755);
        // The menus and texts that start-up reads last.
        for (const char* rel :
             {"Resources/menus/english/Veldmark.txt", "Resources/text/english/Veldmark.txt"})
            dir.write(rel, TempDir::read(std::string(VELDMARK_DEMO_DIR) + "/" + rel));
        // A fresh program: no window, and a state cache that remembers no
        // context's state (an earlier test's would keep the new context's
        // texturing off).
        mnw = mnw_struct();
        OGL_forget_state();
        PLAT_init();
        MACIBM_open_logs();
    }
    ~FullStartup() override
    {
        if (THREAD_is_inited()) THREAD_shutdown();
        if (mnw.win_main) MACIBM_nuke_context(0);
        xer.close();
        dat.close();
        kept.restore();
        ogl_inited = 0;
        plot_init_lights = 0;
        tman.unload_texture(375);
        tman.unload_texture(3385);
    }
    void start(std::vector<const char*> args)
    {
        args.insert(args.begin(), "veldmark");
        args.push_back("--force_run");
        MACIBM_init_window((int)args.size(), args.data());
    }
    std::string log() { return TempDir::read(dir.path() + "Log.txt"); }
    std::string settings()
    {
        return TempDir::read(dir.path() + "Resources/preferences/Set Veldmark.prf");
    }
};

} // namespace

TEST_F(FullStartup, OpensTheStartScreen)
{
    dir.write("Resources/preferences/Res Q-System.prf",
              "A\n8500 version\n_lang 3\n_x_res_req 1024\n");
    start({});
    EXPECT_EQ(mnw.x_res, 1024);
    EXPECT_EQ(mnw.y_res, 768);
    EXPECT_EQ(mnw.tex_res, 5);
    EXPECT_EQ(mnw.lang, 0); // English, whatever the preferences said
    EXPECT_EQ(ogl_inited, 1);
    EXPECT_EQ(plot_init_lights, 1);
    EXPECT_EQ(mnw.scr_id, -1);
    EXPECT_FLOAT_EQ(mnw.ui_scale, 1);
    EXPECT_NE(mnw.win_main, nullptr);
    EXPECT_TRUE(THREAD_is_inited());
    // The palette took its interface colours from the interface picture.
    MACIBM_color colors[interface_color_count];
    MACIBM_interface_colors(swatch_picture().data(), colors);
    for (const MACIBM_color& c : colors) {
        EXPECT_FLOAT_EQ(colr.rgb[c.index][0], c.r) << c.index;
        EXPECT_FLOAT_EQ(colr.rgb[c.index][1], c.g) << c.index;
        EXPECT_FLOAT_EQ(colr.rgb[c.index][2], c.b) << c.index;
    }
    xer.flush();
    const std::string text = log();
    EXPECT_NE(text.find("AGL_RGBA         :1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OpenGL Situation"), std::string::npos) << text;
}

TEST_F(FullStartup, FinishUpAfterANormalQuit)
{
    start({});
    stg = stg_class();
    stg.plot_roads = 1;
    MACIBM_finishup(1);
    EXPECT_FALSE(THREAD_is_inited());
    EXPECT_EQ(mnw.win_main, nullptr);
    EXPECT_FALSE(xer.is_open());
    EXPECT_NE(settings().find("\n_plot_roads 1\n"), std::string::npos) << settings();
}

// The program's own quit at the end of main ends the process with code 0
// (a sanitized build's leak check passed), the settings and the log written,
// without taking the world apart: the system takes its memory and GL names
// back.
TEST_F(FullStartup, FinishUpAtTheProgramsEndLeavesTheWorldToTheSystem)
{
    // The finish-up stops the worker threads, which a forked child lacks.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start({});
    stg = stg_class();
    stg.plot_roads = 1;
    state_guard hooks(MACIBM_world_hooks);
    MACIBM_world_hooks.unload_world = [] { _exit(3); };
    EXPECT_EXIT(MACIBM_finishup_and_exit(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_NE(settings().find("\n_plot_roads 1\n"), std::string::npos) << settings();
    EXPECT_NE(log().find("Clean exit from threads."), std::string::npos) << log();
}

// Start, finish and start again in one process: the second start-up's
// textures live in its own context, and its clock starts at 0 again.
TEST_F(FullStartup, StartFinishAndStartAgain)
{
    start({});
    xtim.sec_since_start = 50;
    MACIBM_finishup(1);
    EXPECT_EQ(xtim.sec_since_start, 0);
    MACIBM_open_logs();
    start({});
    ASSERT_GT(tman.refs.size(), 375u);
    EXPECT_EQ(tman.refs[375].load_time, tex_load_now);
    EXPECT_TRUE(glIsTexture(tman.refs[375].tex_name));
    float half = 0.5f;
    MACIBM_draw_init("Again.", &half);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(FullStartup, FinishUpInFrameRateTestModeSavesNothing)
{
    start({"--fps_test=1"});
    MACIBM_finishup(1);
    EXPECT_FALSE(THREAD_is_inited());
    EXPECT_EQ(mnw.win_main, nullptr);
    EXPECT_FALSE(xer.is_open());
    EXPECT_EQ(settings(), "");
}

// Finish-up works at every stage of start-up: here before the window and the
// worker pool, as when the program must end at once.
TEST_F(FullStartup, FinishUpBeforeTheWindowAndTheWorkers)
{
    ASSERT_FALSE(THREAD_is_inited());
    MACIBM_finishup(1);
    EXPECT_FALSE(THREAD_is_inited());
    EXPECT_EQ(mnw.win_main, nullptr);
    EXPECT_FALSE(xer.is_open());
    EXPECT_EQ(log().find("Clean exit from threads."), std::string::npos) << log();
}

TEST_F(FullStartup, FinishUpOnTheFatalPathLeavesTheWorkers)
{
    start({});
    MACIBM_finishup(0);
    EXPECT_TRUE(THREAD_is_inited());
    EXPECT_EQ(mnw.win_main, nullptr);
    EXPECT_FALSE(xer.is_open());
    EXPECT_EQ(settings(), "");
}

// The start screen as start-up draws it, read back from GL before it is
// presented (what a swap leaves behind is undefined) and written as a PNG
// file into the test's folder (and to the path in VELDMARK_SCREENSHOT, when
// that is set, for a person to look at).
TEST_F(FullStartup, ScreenshotOfTheStartScreen)
{
    namespace fs = std::filesystem;
    fs::copy_file(std::string(VELDMARK_DEMO_DIR) + "/Resources/bitmaps/interface.png",
                  dir.path() + "Resources/bitmaps/interface.png",
                  fs::copy_options::overwrite_existing);
    start({});
    ASSERT_EQ(mnw.scr_id, -1);
    std::vector<unsigned char> pixels((size_t)mnw.x_res * mnw.y_res * 3, 0);
    float half = 0.5f;
    MACIBM_draw_init("Starting application.", &half);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, mnw.x_res, mnw.y_res, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    auto at = [&](int x, int y) {
        const unsigned char* p = &pixels[((size_t)y * mnw.x_res + x) * 3];
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    };
    EXPECT_NE(at(700, 600), 0u) << "the start picture fills the window";
    // The bar runs from 8 to 1016 at y 15, filled halfway: the filled and
    // the empty part differ, and each is even along its length.
    EXPECT_EQ(at(100, 15), at(400, 15));
    EXPECT_EQ(at(600, 15), at(900, 15));
    EXPECT_NE(at(400, 15), at(600, 15));
    std::string png;
    ASSERT_TRUE(IMG_write_png(pixels.data(), mnw.x_res, mnw.y_res, 3, &png));
    const std::string shot = dir.write("start_screen.png", png);
    EXPECT_EQ(png.compare(0, 4, "\x89PNG"), 0);
    if (const char* keep = getenv("VELDMARK_SCREENSHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
}
