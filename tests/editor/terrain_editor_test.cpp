// The terrain-texture editor on real OpenGL: every preview mode read back at
// the four corners of the square, the zooms and corner alphas of its quad,
// the texture slots and their failures, and the fragment program read from
// a file.
#include "editor/terrain_editor.h"
#include "editor/app.h"

#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "editor_fixture.h"
#include "gl_feedback.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

struct rgb {
    float r, g, b;
};

// Texture 1 is reddish and 80 % opaque, texture 2 bluish and 40 % opaque.
const rgb tex1 = {200, 40, 40};
const rgb tex2 = {40, 60, 220};
const unsigned char tex1_alpha = 204, tex2_alpha = 102;

class TerrainEditor : public EditorTest
{
  protected:
    TestGLContext gl{1024, 768};

    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(gl.ok());
        load_interface_textures(dir);
        // The 2-D view: one unit a pixel, as the program's interface sets it.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1024, 0, 768, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        put_png("ground/one.png", tex1, tex1_alpha);
        put_png("ground/two.png", tex2, tex2_alpha);
    }
    void TearDown() override
    {
        tman = tman_class();
        tex_hash.clear();
        OGL_forget_state();
        EditorTest::TearDown();
    }

    void put_png(const std::string& rel, rgb c, unsigned char a)
    {
        std::vector<unsigned char> px;
        for (int i = 0; i < 8 * 8; ++i)
            px.insert(px.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b, a});
        std::string png;
        ASSERT_TRUE(IMG_write_png(px.data(), 8, 8, 4, &png));
        dir.write(rel, png);
    }

    void load_both()
    {
        ter_tex1_path = "ground/one.png";
        ter_tex2_path = "ground/two.png";
        ter_load_texture(ter_tex1_path, &ter_tex1_ref, ter_tex2_ref);
        ter_load_texture(ter_tex2_path, &ter_tex2_ref, ter_tex1_ref);
    }

    // The four corners of the square, two pixels in: lower left, upper left,
    // upper right, lower right (the order of the corner alphas below).
    unsigned corner(int i) const
    {
        static const int xy[4][2] = {{302, 202}, {302, 697}, {797, 697}, {797, 202}};
        return gl.pixel(xy[i][0], xy[i][1]);
    }
};

rgb mix(rgb a, rgb b, float k)
{
    return {a.r * k + b.r * (1 - k), a.g * k + b.g * (1 - k), a.b * k + b.b * (1 - k)};
}

float clamp01(float v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

::testing::AssertionResult near(unsigned pixel, rgb want)
{
    const float got[3] = {(float)(pixel >> 24), (float)(pixel >> 16 & 255),
                          (float)(pixel >> 8 & 255)};
    const float w[3] = {want.r, want.g, want.b};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(got[i] - w[i]) > 4)
            return ::testing::AssertionFailure()
                   << "got " << got[0] << ", " << got[1] << ", " << got[2] << " want " << w[0]
                   << ", " << w[1] << ", " << w[2];
    return ::testing::AssertionSuccess();
}

// Corner alphas lower left, upper left, upper right, lower right.
const float fades[4] = {0.0f, 0.25f, 0.75f, 1.0f};

void set_fades()
{
    ter_fade_bl = fades[0];
    ter_fade_tl = fades[1];
    ter_fade_tr = fades[2];
    ter_fade_br = fades[3];
}

} // namespace

TEST_F(TerrainEditor, EveryModeReadBackAtTheFourCorners)
{
    load_both();
    ASSERT_GT(ter_tex1_ref, 0);
    ASSERT_GT(ter_tex2_ref, 0);
    set_fades();

    const float a1 = tex1_alpha / 255.0f;
    const rgb modulated = {tex1.r * tex2.r / 255, tex1.g * tex2.g / 255, tex1.b * tex2.b / 255};
    const struct {
        int mode, unsafe;
        const char* what;
    } cases[] = {
        {ter_mode_preview, 0, "Preview"},     {ter_mode_preview, 1, "Preview, unsafe"},
        {ter_mode_tex_one, 0, "Tex One"},     {ter_mode_tex_two, 0, "Tex Two"},
        {ter_mode_alpha_one, 0, "Alpha One"}, {ter_mode_alpha_two, 0, "Alpha Two"},
        {ter_mode_shader, 0, "Shader, none"},
    };
    for (const auto& c : cases) {
        ter_preview_mode = c.mode;
        ter_unsafe_combine = c.unsafe;
        glClear(GL_COLOR_BUFFER_BIT);
        ter_draw_preview();
        for (int i = 0; i < 4; ++i) {
            rgb want{};
            switch (c.mode) {
            case ter_mode_preview:
                // Texture 1 where its alpha passes the corner's, by the
                // difference (four times it when unsafe), clamped.
                want = mix(tex1, tex2, clamp01((a1 - fades[i]) * (c.unsafe ? 4 : 1)));
                break;
            case ter_mode_tex_one:
                want = tex1;
                break;
            case ter_mode_tex_two:
                want = tex2;
                break;
            case ter_mode_alpha_one:
                want = {(float)tex1_alpha, (float)tex1_alpha, (float)tex1_alpha};
                break;
            case ter_mode_alpha_two:
                want = {(float)tex2_alpha, (float)tex2_alpha, (float)tex2_alpha};
                break;
            case ter_mode_shader:
                want = modulated;
                break;
            }
            EXPECT_TRUE(near(corner(i), want)) << c.what << ", corner " << i;
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TerrainEditor, ZoomsAndCornerAlphasOfTheQuad)
{
    set_fades();
    const struct {
        int mode;
        float master, zoom1, zoom2;
        float lo, hi; // unit 0's texture coordinates at the square's edges
    } cases[] = {
        {ter_mode_preview, 0, 0, 0, 0, 1},
        {ter_mode_preview, 0, 1, 0, -0.5f, 1.5f}, // two repetitions across
        {ter_mode_preview, -1, 0, 3, 0.25f, 0.75f},
        {ter_mode_tex_one, 1, -1, 2, 0, 1},
        {ter_mode_tex_two, 0, 0, 1, -0.5f, 1.5f}, // texture 2 on unit 0 takes zoom 2
        {ter_mode_alpha_one, 0, 0, 1, 0, 1},
        {ter_mode_alpha_two, 0, -3, 1, -0.5f, 1.5f},
        {ter_mode_shader, 0, 1, 0, -0.5f, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " zooms " << c.master << " "
                                        << c.zoom1 << " " << c.zoom2);
        ter_preview_mode = c.mode;
        ter_zoomm = c.master;
        ter_zoom1 = c.zoom1;
        ter_zoom2 = c.zoom2;
        const std::vector<gl_fb_prim> prims = gl_feedback(ter_draw_preview);
        int seen = 0;
        // The black background, then the square's white quad.
        for (const gl_fb_prim& p : prims)
            for (const gl_fb_vertex& v : p.v) {
                if (v.r < 0.5f) continue;
                const bool right = v.x > 550, top = v.y > 450;
                EXPECT_NEAR(v.s, right ? c.hi : c.lo, 1e-5);
                EXPECT_NEAR(v.t, top ? c.hi : c.lo, 1e-5);
                const int i = right ? (top ? 2 : 3) : (top ? 1 : 0);
                const bool faded = c.mode == ter_mode_preview || c.mode == ter_mode_shader;
                EXPECT_NEAR(v.a, faded ? fades[i] : 1.0f, 1e-3);
                ++seen;
            }
        EXPECT_GE(seen, 4);
    }
    // With nothing chosen both textures show the placeholder.
    EXPECT_EQ(ter_tex1_ref, tex_slot_placeholder);
    EXPECT_EQ(ter_tex2_ref, tex_slot_placeholder);
}

TEST_F(TerrainEditor, EachTextureKeepsItsOwnSlot)
{
    load_both();
    const int one = ter_tex1_ref, two = ter_tex2_ref;
    ASSERT_NE(one, two);
    ASSERT_TRUE(APP_slot_loaded(one));
    ASSERT_TRUE(APP_slot_loaded(two));

    // Another picture for texture 2 leaves texture 1 as it was and frees
    // texture 2's old slot.
    put_png("ground/three.png", {0, 255, 0}, 255);
    ter_tex2_path = "ground/three.png";
    ter_load_texture(ter_tex2_path, &ter_tex2_ref, ter_tex1_ref);
    EXPECT_TRUE(APP_slot_loaded(one));
    EXPECT_EQ(ter_tex1_ref, one);
    EXPECT_EQ(tex_hash.count("ground/two.png"), 0u);
    EXPECT_TRUE(APP_slot_loaded(ter_tex2_ref));
    EXPECT_EQ(tman.refs[(size_t)ter_tex2_ref].path, "ground/three.png");

    // The same picture for both: one slot, which stays while the other
    // texture moves on.
    ter_tex2_path = ter_tex1_path;
    ter_load_texture(ter_tex2_path, &ter_tex2_ref, ter_tex1_ref);
    EXPECT_EQ(ter_tex2_ref, one);
    ter_tex1_path = "ground/two.png";
    ter_load_texture(ter_tex1_path, &ter_tex1_ref, ter_tex2_ref);
    EXPECT_TRUE(APP_slot_loaded(one));
    EXPECT_EQ(ter_tex2_ref, one);
    EXPECT_NE(ter_tex1_ref, one);

    // Space reads both files again: a picture changed on disk shows.
    ter_preview_mode = ter_mode_tex_two;
    ter_draw_preview();
    ASSERT_TRUE(near(corner(0), tex1));
    put_png("ground/one.png", {0, 0, 255}, 255);
    handle_ter_key(0, ' ');
    ter_draw_preview();
    EXPECT_TRUE(near(corner(0), {0, 0, 255}));
    EXPECT_TRUE(APP_slot_loaded(ter_tex1_ref));
    EXPECT_TRUE(log().find("Could not open texture") == std::string::npos) << log();
}

TEST_F(TerrainEditor, TexturesThatCannotBeReadWarnWithTheirPath)
{
    load_both();
    const int one = ter_tex1_ref, two = ter_tex2_ref;
    ter_preview_mode = ter_mode_tex_two;

    // A picture that is missing, cut short, or a JPEG named ".png" warns,
    // naming it (the image reader's warning for the two that exist), and
    // fails the pick: screen and path keep the picture before.
    const std::string whole = TempDir::read(dir.path() + "ground/one.png");
    dir.write("ground/cut.png", whole.substr(0, whole.size() / 2));
    dir.write("ground/photo.png", TempDir::read(testdata_path("images/photo_jpeg.png")));
    const struct {
        const char* path;
        const char* warning;
    } cases[] = {{"ground/missing.png", "Could not open texture\n\n\nground/missing.png\n"},
                 {"ground/cut.png", "ground/cut.png"},
                 {"ground/photo.png", "ground/photo.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t at = log().size();
        EXPECT_EQ(ter_pick_texture(c.path, &ter_tex2_path, &ter_tex2_ref, ter_tex1_ref), 0);
        const std::string added = log().substr(at);
        EXPECT_NE(added.find(c.warning), std::string::npos) << added;
        if (c.path != std::string("ground/missing.png")) {
            const bool warned = added.find("PNG error!") != std::string::npos ||
                                added.find("PING-FILE ERROR!") != std::string::npos;
            EXPECT_TRUE(warned) << added;
        }
        EXPECT_EQ(ter_tex2_path, "ground/two.png");
        EXPECT_EQ(ter_tex2_ref, two);
        EXPECT_TRUE(APP_slot_loaded(two));
        EXPECT_EQ(tman.refs[(size_t)two].path, "ground/two.png");
        EXPECT_TRUE(APP_slot_loaded(one));
        ter_draw_preview();
        EXPECT_TRUE(near(corner(0), tex2));
    }

    // A good pick names the new picture and shows it.
    put_png("ground/three.png", {0, 255, 0}, 255);
    EXPECT_EQ(ter_pick_texture("ground/three.png", &ter_tex2_path, &ter_tex2_ref, ter_tex1_ref), 1);
    EXPECT_EQ(ter_tex2_path, "ground/three.png");
    EXPECT_EQ(tex_hash.count("ground/two.png"), 0u);
    ter_draw_preview();
    EXPECT_TRUE(near(corner(0), {0, 255, 0}));

    // The shown picture picked again after its file went bad: neither
    // screen nor path shows another picture than the file's.
    dir.write("ground/three.png", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(ter_pick_texture("ground/three.png", &ter_tex2_path, &ter_tex2_ref, ter_tex1_ref), 0);
    EXPECT_EQ(ter_tex2_path, "ground/three.png");
    EXPECT_EQ(ter_tex2_ref, 0);
    EXPECT_TRUE(APP_slot_loaded(one));

    // Space before anything was chosen: two warnings with empty paths.
    ter_reset();
    const size_t before = log().size();
    handle_ter_key(0, ' ');
    const std::string added = log().substr(before);
    const std::string warning = "Could not open texture\n\n\n\n";
    const size_t first = added.find(warning);
    ASSERT_NE(first, std::string::npos) << added;
    EXPECT_NE(added.find(warning, first + warning.size()), std::string::npos) << added;
    EXPECT_EQ(ter_tex1_ref, 0);
    EXPECT_EQ(ter_tex2_ref, 0);
}

TEST_F(TerrainEditor, TheTextureButtonPicksThroughThePanel)
{
    load_both();
    const int two = ter_tex2_ref;
    const std::string whole = TempDir::read(dir.path() + "ground/one.png");
    dir.write("ground/cut.png", whole.substr(0, whole.size() / 2));
    const struct {
        const char* chosen;
        const char* path_after; // "Texture 2"'s path after the click
    } cases[] = {{"ground/cut.png", "ground/two.png"}, {"ground/one.png", "ground/one.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const std::string before = ter_tex2_path;
        script = modal_script();
        script.panel_ok = 1;
        script.panel_path = c.chosen;
        mnw.menu_open = -1;
        mnw.mouse_x = 953;
        mnw.mouse_y = 10;
        mnw.click = 1;
        handle_ter();
        mnw.click = 0;
        ASSERT_EQ(script.panels.size(), 1u);
        EXPECT_EQ(script.panels[0].start, before);
        EXPECT_EQ(ter_tex2_path, c.path_after);
    }
    // The failed pick left texture 2's slot; the good one shares texture 1's.
    EXPECT_FALSE(APP_slot_loaded(two));
    EXPECT_EQ(ter_tex2_ref, ter_tex1_ref);
}

TEST_F(TerrainEditor, KeysFeedTheWheelAndTheFrameDropsIt)
{
    const struct {
        int kind, key, wheel;
    } cases[] = {{0, '=', 1}, {0, '+', 2}, {0, '-', -1}, {0, '_', -2}, {1, '=', 0}, {0, 'a', 0}};
    for (const auto& c : cases) {
        mnw.wheel = 0;
        handle_ter_key(c.kind, c.key);
        EXPECT_EQ(mnw.wheel, c.wheel) << c.kind << " " << c.key;
    }
    mnw.wheel = 3;
    handle_ter();
    EXPECT_EQ(mnw.wheel, 0);
}

TEST_F(TerrainEditor, FragmentProgramFromAFile)
{
    if (!glExt.fprog_avail) GTEST_SKIP() << "no ARB fragment programs here";
    load_both();
    set_fades();
    ter_preview_mode = ter_mode_shader;

    // A good program: logged, and the square shows what it computes (the
    // corner alpha as a grey).
    dir.write("shaders/alpha.txt", "!!ARBfp1.0\nMOV result.color, fragment.color.wwww;\nEND\n");
    ter_shader_path = "shaders/alpha.txt";
    load_shader();
    ASSERT_NE(ter_shader, 0u);
    const size_t logged = log().find("Shader has ");
    ASSERT_NE(logged, std::string::npos) << log();
    EXPECT_NE(log().find(" instructions.\n", logged), std::string::npos) << log();
    const unsigned first = ter_shader;
    ter_draw_preview();
    for (int i = 0; i < 4; ++i) {
        const float g = fades[i] * 255;
        EXPECT_TRUE(near(corner(i), {g, g, g})) << "corner " << i;
    }

    // Loading again replaces the program: the earlier object is deleted.
    load_shader();
    ASSERT_NE(ter_shader, 0u);
    EXPECT_FALSE(glExt.glIsProgramARB(first));

    // A program the GL refuses: a warning with the error position as a
    // whole number and the GL's message; no program, so plain modulation.
    dir.write("shaders/bad.txt", "!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n");
    ter_shader_path = "shaders/bad.txt";
    load_shader();
    EXPECT_EQ(ter_shader, 0u);
    const std::string l = log();
    const size_t at = l.find("There was an error with your fragment program\n");
    ASSERT_NE(at, std::string::npos) << l;
    const size_t line2 = l.find('\n', at) + 1;
    // The error lies at "nonsense", 29 bytes into the text.
    EXPECT_EQ(l.substr(line2, l.find('\n', line2) - line2), "29");
    ter_draw_preview();
    EXPECT_TRUE(
        near(corner(0), {tex1.r * tex2.r / 255, tex1.g * tex2.g / 255, tex1.b * tex2.b / 255}));

    // A file that can't be read: no program either, and a warning.
    ter_shader_path = "shaders/missing.txt";
    load_shader();
    EXPECT_EQ(ter_shader, 0u);
    EXPECT_NE(log().find("Could not open fragment program\n\n\nshaders/missing.txt\n"),
              std::string::npos);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
