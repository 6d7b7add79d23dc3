#include "editor_fixture.h"

#include "assets/obj_model.h"
#include "foundation/alert.h"
#include "editor/app.h"
#include "editor/facade_editor.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"
#include "editor/terrain_editor.h"
#include "gfx/image_io.h"
#include "foundation/file_list.h"
#include "foundation/thread.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "shell/menus.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "ui/screens.h"

#include <GL/gl.h>
#include <sys/stat.h>
#ifdef VELDMARK_TEST_X11
#include <GL/glx.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <cstdlib>

#include <cstring>
#include <filesystem>

modal_script EditorTest::script;

static int scripted_question(const std::string& message)
{
    modal_script& s = EditorTest::script;
    s.questions.push_back(message);
    return s.questions.size() <= s.answers.size() ? s.answers[s.questions.size() - 1] : s.answer;
}

static int scripted_replace(const std::string& path)
{
    EditorTest::script.replaces.push_back(path);
    return EditorTest::script.replace;
}

static int scripted_panel(int open_save, int file_type, std::string* path)
{
    EditorTest::script.panels.push_back({open_save, file_type, *path});
    if (!EditorTest::script.panel_ok) return 0;
    *path = EditorTest::script.panel_path;
    return 1;
}

std::string facade_text(int width)
{
    return "A\n800\nFACADE\n\nTEXTURE \nRING 1\nTWO_SIDED 0\nLOD 0 1000\n  WALL " +
           std::to_string(width) + " 100\n    SCALE 10 10\n    CENTER 0 1\n    MIDDLE 0 1\n";
}

void EditorTest::SetUp()
{
    kept_.save(mnw, app_done);
    xer.close();
    xer.open(dir.path() + "Log.txt", std::ios::trunc);

    stg = stg_class();
    APP_reset_editors();
    fac_needs_rebuild = 0;
    mnw.wheel = 0;
    app_done = 0;

    script = modal_script();
    kept_.save(fac_question, fac_replace_question, fac_file_panel);
    fac_question = scripted_question;
    fac_replace_question = scripted_replace;
    fac_file_panel = scripted_panel;
}

void EditorTest::TearDown()
{
    xer.close();
    stg = stg_class();
    APP_reset_editors();
    kept_.restore();
}

std::string EditorTest::log() const
{
    xer.flush();
    return TempDir::read(dir.path() + "Log.txt");
}

std::string EditorTest::put_facade(const std::string& rel, int width) const
{
    return dir.write(rel, facade_text(width));
}

bool EditorTest::exists(const std::string& rel) const
{
    struct stat st;
    return stat((dir.path() + rel).c_str(), &st) == 0;
}

void EditorTest::set_path(const std::string& p)
{
    ASSERT_LT(p.size(), sizeof stg.facade_file_name);
    memcpy(stg.facade_file_name, p.c_str(), p.size() + 1);
}

void load_interface_textures(const TempDir& dir)
{
    glExt.init_extensions();
    OGL_forget_state();
    tman = tman_class();
    tex_hash.clear();
    mnw.tex_res = 5;
    mnw.col_res = 32;
    const std::string demo = std::string(VELDMARK_DEMO_DIR) + "/Resources/bitmaps/";
    dir.write("Resources/bitmaps/blank.png", TempDir::read(demo + "blank.png"));
    dir.write("Resources/bitmaps/interface.png", TempDir::read(demo + "interface.png"));
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                                "Resources:bitmaps:blank.png"),
              tex_slot_placeholder);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 375, 0x382, tex_load_now,
                                "Resources:bitmaps:interface.png"),
              375);
}

static std::string copy_of_demo(const TempDir& dir)
{
    for (const char* rel : {"Resources", "Custom Scenery"})
        dir.copy_from_demo(rel);
    return dir.path();
}

// The settings, the facade and the three other editors as at start, with
// no working file.
static void reset_editors()
{
    stg = stg_class();
    APP_reset_editors();
    wrk_path.clear();
}

DemoProgram::DemoProgram() : install_(copy_of_demo(dir)), kept_(mnw, cmdline, MACIBM_hooks)
{
    mnw = mnw_struct();
    app_done = 0;
    reset_editors();
}

bool DemoProgram::start()
{
    if (!PLAT_init()) return false;
    MACIBM_open_logs();
    const char* args[] = {"veldmark", "--force_run"};
    MACIBM_init_window(2, args);
    APP_clear_settings();
    pref.IO_set(pref_op_settings, 0);
    return true;
}

DemoProgram::~DemoProgram()
{
    // A test that ends without the program's finish-up leaves the worker
    // pool running: a later start would orphan those workers on a queue
    // nobody reads, and the next finish-up would wait for them for ever.
    if (THREAD_is_inited()) THREAD_shutdown();
    // So are the logs: opening an open stream fails and would leave the next
    // test's log in this test's folder.
    if (xer.is_open()) xer.close();
    if (dat.is_open()) dat.close();
    kept_.restore();
    ogl_inited = 0;
    plot_init_lights = 0;
    app_done = 0;
    app_quit_asked = 0;
    menu.clear();
    // The textures go, and with them every cached object that names one.
    tman = tman_class();
    tex_hash.clear();
    obj_cache_reset();
    OGL_forget_state();
    reset_editors();
}

// [SECTION] Screenshots

pixel_rect to_pixels(float l, float b, float r, float t)
{
    const float s = mnw.ui_scale;
    return {(int)((l + mnw.scr_ox) * s), (int)((b + mnw.scr_oy) * s), (int)((r + mnw.scr_ox) * s),
            (int)((t + mnw.scr_oy) * s)};
}

void frame(float x, float y, int click, int held, int release)
{
    mnw.mouse_x = x;
    mnw.mouse_y = y;
    mnw.click = click;
    mnw.held = held;
    mnw.release = release;
    mnw.wheel = 0;
    APP_update();
    MACIBM_draw_menus();
}

screenshot read_back()
{
    screenshot s;
    s.w = mnw.x_res;
    s.h = mnw.y_res;
    s.rgb.assign((size_t)s.w * s.h * 3, 0);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.w, s.h, GL_RGB, GL_UNSIGNED_BYTE, s.rgb.data());
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    return s;
}

screenshot read_shown()
{
#ifdef VELDMARK_TEST_X11
    Display* dpy = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (dpy && window) {
        glFinish();
        XSync(dpy, False);
        screenshot s;
        s.w = mnw.x_res;
        s.h = mnw.y_res;
        s.rgb.assign((size_t)s.w * s.h * 3, 0);
        XImage* image =
            XGetImage(dpy, window, 0, 0, (unsigned)s.w, (unsigned)s.h, AllPlanes, ZPixmap);
        EXPECT_TRUE(image) << "the window's pixels can't be read from the X server";
        if (!image) return s;
        // The server's usual format, 32 bits a pixel, its bytes blue, green,
        // red and one unused, is read straight from the image's rows; any
        // other through the library's pixel reader.
        const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                          image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                          image->blue_mask == 0xff && image->bytes_per_line >= 4 * s.w;
        // X rows run top down, the GL's bottom up.
        for (int y = 0; y < s.h; ++y) {
            unsigned char* out = &s.rgb[(size_t)(s.h - 1 - y) * s.w * 3];
            if (bgrx) {
                const unsigned char* in =
                    (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
                for (int x = 0; x < s.w; ++x, in += 4, out += 3) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                }
                continue;
            }
            for (int x = 0; x < s.w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out[3 * x] = (unsigned char)((p & image->red_mask) >> 16);
                out[3 * x + 1] = (unsigned char)((p & image->green_mask) >> 8);
                out[3 * x + 2] = (unsigned char)(p & image->blue_mask);
            }
        }
        XDestroyImage(image);
        return s;
    }
#endif
    return read_back();
}

bool same_frame_over_any_depth()
{
    screenshot seen[2];
    for (int i = 0; i < 2; ++i) {
        glDepthMask(GL_TRUE);
        glClearDepth(i == 0 ? 1.0 : 0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        frame(0, 0, 0, 0, 0);
        seen[i] = read_back();
    }
    return seen[0].rgb == seen[1].rgb;
}

void keep(const TempDir& dir, const screenshot& s, const std::string& name)
{
    // A window larger than a picture may be is kept in pieces, each named by
    // its piece's column and row from the bottom left.
    const bool pieces = s.w > IMG_MAX_DIM || s.h > IMG_MAX_DIM;
    for (int y0 = 0; y0 < s.h; y0 += IMG_MAX_DIM) {
        for (int x0 = 0; x0 < s.w; x0 += IMG_MAX_DIM) {
            const int w = std::min(IMG_MAX_DIM, s.w - x0), h = std::min(IMG_MAX_DIM, s.h - y0);
            std::vector<unsigned char> rgb((size_t)w * h * 3);
            for (int y = 0; y < h; ++y)
                std::copy_n(&s.rgb[((size_t)(y0 + y) * s.w + x0) * 3], (size_t)w * 3,
                            &rgb[(size_t)y * w * 3]);
            std::string png;
            ASSERT_TRUE(IMG_write_png(rgb.data(), w, h, 3, &png));
            const std::string piece = pieces ? name + "_" + std::to_string(x0 / IMG_MAX_DIM) + "_" +
                                                   std::to_string(y0 / IMG_MAX_DIM)
                                             : name;
            const std::string path = dir.write(piece, png);
            if (const char* keep_dir = getenv("VELDMARK_SCREENSHOT_DIR"))
                std::filesystem::copy_file(path, std::string(keep_dir) + "/" + piece,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
}

static unsigned long long rotl(unsigned long long v, int n)
{
    return v << n | v >> (64 - n);
}

unsigned long long picture_hash(const screenshot& s)
{
    // Eight bytes at a time into four lanes, each word multiplied into its
    // lane, turned and multiplied again: every step undoes nothing of the
    // lane before it, so two pictures that differ in one word always hash
    // apart, and in more words nearly always. The lanes, the length and the
    // bytes left over then mix into one value.
    const unsigned long long p1 = 11400714785074694791ull, p2 = 14029467366897019727ull,
                             p3 = 1609587929392839161ull;
    const unsigned char* b = s.rgb.data();
    const size_t n = s.rgb.size();
    unsigned long long lane[4] = {p1 + p2, p2, 0, 0 - p1};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            unsigned long long w;
            memcpy(&w, b + i + 8 * k, 8);
            lane[k] = rotl(lane[k] + w * p2, 31) * p1;
        }
    unsigned long long h =
        rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18) + n;
    for (; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ull;
    h ^= h >> 33;
    h *= p2;
    h ^= h >> 29;
    h *= p3;
    h ^= h >> 32;
    return h;
}

std::set<unsigned> colours_in(const screenshot& s, const pixel_rect& r)
{
    // A run of one colour along a row is taken in once.
    std::set<unsigned> c;
    for (int y = r.y0 + 2; y < r.y1 - 2; ++y) {
        unsigned last = ~0u; // no pixel's colour: those have 24 bits
        for (int x = r.x0 + 2; x < r.x1 - 2; ++x) {
            const unsigned colour = s.at(x, y);
            if (colour != last) c.insert(colour);
            last = colour;
        }
    }
    return c;
}

int differing(const screenshot& a, const screenshot& b, const pixel_rect& r)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        // A row the same in both is passed over whole.
        if (r.x1 > r.x0 &&
            memcmp(&a.rgb[((size_t)y * a.w + r.x0) * 3], &b.rgb[((size_t)y * b.w + r.x0) * 3],
                   (size_t)(r.x1 - r.x0) * 3) == 0)
            continue;
        for (int x = r.x0; x < r.x1; ++x)
            n += a.at(x, y) != b.at(x, y);
    }
    return n;
}
