#include "gfx/extensions.h"

#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "platform/gl_library.h"

#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

// Every extension name that the detection tests, for a driver that has all.
const char* kAllExtensions =
    "GL_ARB_multitexture GL_EXT_texture_edge_clamp GL_ARB_texture_env_add "
    "GL_ARB_texture_env_combine GL_NV_fog_distance GL_ARB_texture_compression "
    "GL_ARB_vertex_buffer_object GL_ARB_vertex_program GL_ARB_fragment_program "
    "GL_SGIS_generate_mipmap GL_EXT_texture_filter_anisotropic GL_ARB_multisample "
    "GL_ARB_point_sprite GL_ARB_depth_texture GL_ARB_occlusion_query GL_ARB_shader_objects "
    "GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_shading_language_100";

// The log, opened on a file of the test's own folder while the object lives.
struct LogCapture {
    TempDir dir;
    LogCapture() { xer.open(dir.path() + "Log.txt"); }
    ~LogCapture()
    {
        if (xer.is_open()) xer.close();
    }
    std::string text()
    {
        xer.close();
        return TempDir::read(dir.path() + "Log.txt");
    }
};

// The flags in their record order, as a string of digits.
std::string flags(const OGL_extensions& e)
{
    const int v[] = {e.multitex_avail, e.tex_clamp_avail, e.add_env_avail, e.combine_avail,
                     e.dis_fog_avail,  e.tex_comp_avail,  e.vbo_avail,     e.vprog_avail,
                     e.fprog_avail,    e.automini_avail,  e.aniso_avail,   e.fsaa_avail,
                     e.sprites_avail,  e.depth_tex_avail, e.occlude_avail, e.shad_objs_avail,
                     e.vshader_avail,  e.fshader_avail,   e.glsl_avail};
    std::string s;
    for (int f : v)
        s += (char)('0' + f);
    return s;
}

// The command line holds the given options while the object lives.
struct Options {
    state_guard kept{cmdline};
    explicit Options(std::initializer_list<const char*> options)
    {
        std::vector<const char*> argv = {"veldmark"};
        argv.insert(argv.end(), options.begin(), options.end());
        cmdline = UTL_cmdline();
        cmdline.init_unix((int)argv.size(), argv.data());
    }
};

const char* no_map_buffer = "glMapBufferARB";
void* lookup_without_map_buffer(const char* name)
{
    return std::strcmp(name, no_map_buffer) == 0 ? nullptr : GLLIB_proc_address(name);
}

class Extensions : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        kept_.save(ren);
    }
    void TearDown() override { kept_.restore(); }

    OGL_driver driver(const char* version, const char* extensions,
                      const char* renderer = "llvmpipe")
    {
        return OGL_driver{"Test vendor", renderer, version, extensions, GLLIB_proc_address};
    }

    TestGLContext gl{16, 16};
    state_guard kept_;
};

} // namespace

TEST(ExtensionsVersion, CodeFromTheVersionString)
{
    struct {
        const char* version;
        int code;
    } cases[] = {
        {"1.0", 100},
        {"1.1", 110},
        {"1.2.1 Vendor 3.4", 120},
        {"1.5 Mesa 6.5", 150},
        {"2.0", 200},
        {"2.1 Mesa 22.3.6", 210},
        {"3.0", 210},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 210},
        {"10.2", 210},
        {"0.9", 100},
        {"", 100},
        {"1", 100},
        {"1.", 100},
        {"OpenGL ES 3.2", 100},
        {nullptr, 100},
    };
    for (auto& c : cases)
        EXPECT_EQ(OGL_version_code(c.version), c.code) << (c.version ? c.version : "(null)");
}

TEST_F(Extensions, FlagsFromVersionAndExtensions)
{
    struct {
        const char* version;
        const char* extensions;
        const char* flags; // multitex_avail ... glsl_avail
    } cases[] = {
        // Everything from the extension list.
        {"4.5 (Compatibility Profile) Mesa", kAllExtensions, "1111111111111111111"},
        {"1.1", kAllExtensions, "1111111111111111111"},
        // 1.5 grants by version alone; queries, programs, anisotropy and
        // distance fog still need their names.
        {"1.5", "", "1111011001010100000"},
        // 2.0 grants sprites and the whole GLSL set.
        {"2.0", "", "1111011001011101111"},
        // A 1.0 driver gets only what its list names.
        {"1.0", "GL_ARB_multitexture GL_ARB_vertex_buffer_object", "1000001000000000000"},
        {"1.0", "", "0000000000000000000"},
        // Fragment programs come with the vertex-program group.
        {"1.1", "GL_ARB_fragment_program", "0000000000000000000"},
        // A longer name that begins with the tested one counts too.
        {"1.1", "GL_ARB_multitexture_plus GL_EXT_texture_env_add", "1010000000000000000"},
    };
    for (auto& c : cases) {
        LogCapture log;
        OGL_extensions e;
        e.detect(driver(c.version, c.extensions));
        EXPECT_EQ(flags(e), c.flags) << c.version << " / " << c.extensions;
    }
}

TEST_F(Extensions, DriverThatLacksOneExtension)
{
    std::string list = kAllExtensions;
    list.erase(list.find("GL_ARB_occlusion_query"), std::strlen("GL_ARB_occlusion_query"));
    LogCapture log;
    OGL_extensions e;
    e.detect(driver("2.1", list.c_str()));
    EXPECT_EQ(flags(e), "1111111111111101111");
    EXPECT_EQ(e.glGenQueriesARB, nullptr);
    EXPECT_NE(e.glGetProgramivARB, nullptr);
    EXPECT_NE(e.glGetAttribLocationARB, nullptr);
}

TEST_F(Extensions, MissingEntryPointClearsItsGroupOnly)
{
    LogCapture log;
    OGL_extensions e;
    OGL_driver d = driver("2.1", kAllExtensions);
    d.lookup = lookup_without_map_buffer;
    e.detect(d);
    EXPECT_EQ(e.vbo_avail, 0);
    EXPECT_EQ(e.vprog_avail, 1);
    EXPECT_EQ(e.glMapBufferARB, nullptr);
    EXPECT_NE(e.glBindBufferARB, nullptr);
    EXPECT_NE(e.glUnmapBufferARB, nullptr);
    EXPECT_NE(e.glGetBufferPointervARB, nullptr);
    std::string text = log.text();
    EXPECT_NE(text.find("WARNING: extension missing proc glMapBufferARB\n"), std::string::npos);
    EXPECT_EQ(text.find("WARNING: extension missing proc", text.find("glMapBufferARB")),
              std::string::npos);
    EXPECT_NE(text.find("vbo_avail      =0\n"), std::string::npos);
}

// On the real driver: the render record and the log block.
TEST_F(Extensions, OpenGLSituationOnTheRealDriver)
{
    LogCapture log;
    OGL_extensions e;
    e.init_extensions();
    // Mesa grants every feature this program uses.
    EXPECT_EQ(e.multitex_avail, 1);
    EXPECT_EQ(e.vbo_avail, 1);
    EXPECT_EQ(e.vprog_avail, 1);
    EXPECT_EQ(e.fprog_avail, 1);
    EXPECT_EQ(e.sprites_avail, 1);
    EXPECT_EQ(e.combine_avail, 1);
    EXPECT_EQ(e.aniso_avail, 1);
    EXPECT_NE(e.glBindBufferARB, nullptr);
    EXPECT_NE(e.glProgramStringARB, nullptr);

    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_EQ(ren.tex_units, units);
    EXPECT_GE(ren.tex_image_units, units);
    EXPECT_GT(ren.max_aniso, 1.0f);
    EXPECT_STREQ(ren.gl_renderer, (const char*)glGetString(GL_RENDERER));

    std::string text = log.text();
    std::string head = std::string("OpenGL Situation :\n") +
                       "OpenGL Vendor    :" + (const char*)glGetString(GL_VENDOR) + "\n" +
                       "OpenGL Render    :" + (const char*)glGetString(GL_RENDERER) + "\n" +
                       "OpenGL Version   :" + (const char*)glGetString(GL_VERSION) + "\n" +
                       "OpenGL Extensions:" + (const char*)glGetString(GL_EXTENSIONS) + "\n" +
                       "tex_clamp_avail=1\n" + "add_env_avail  =1\n" + "combine_avail  =1\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    for (const char* line :
         {"\nvbo_avail      =1\n", "\nvprog_avail    =1 (", "\nfprog_avail    =1 (",
          "\nautomini_avail =1\n", "\naniso_avail    =1\n", "\nsprites_avail  =1\n",
          "\nocclude_avail  =1\n", "\nglsl_avail     =1 (", "\nmax tex units    :",
          "\nmax iso filtering:", "\nmax texture size :", "\nmax point size   :"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    std::string tail = "\nmax tex units    :" + std::to_string(ren.tex_units) + " (" +
                       std::to_string(ren.tex_image_units) + "/" +
                       std::to_string(ren.tex_coord_sets) + ")\n";
    EXPECT_NE(text.find(tail), std::string::npos) << tail;
}

TEST_F(Extensions, GenericRendererIsWarnedAboutAndStartUpGoesOn)
{
    for (const char* renderer : {"GDI Generic", "Mesa GLX Indirect", "generic soft"}) {
        LogCapture log;
        OGL_extensions e;
        OGL_driver d = driver("2.1", kAllExtensions, renderer);
        e.detect(d);
        testing::internal::CaptureStderr();
        e.check_hardware(d);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(log.text().find("I can not find a 3-D accelerator card that can handle OpenGL "
                                  "that has correctly installed drivers.\n"),
                  std::string::npos)
            << renderer;
    }
}

TEST_F(Extensions, TheRealDriverPassesTheHardwareCheck)
{
    LogCapture log;
    OGL_extensions e;
    testing::internal::CaptureStderr();
    e.init_extensions();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string text = log.text();
    EXPECT_EQ(text.find("Your graphics hardware"), std::string::npos);
    EXPECT_EQ(text.find("I can not find"), std::string::npos);
}

TEST_F(Extensions, WeakHardwareEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct {
        const char* version;
        const char* extensions;
    } cases[] = {{"1.0", "GL_ARB_multitexture"}, {"1.2", ""}};
    for (auto& c : cases) {
        OGL_extensions e;
        OGL_driver d = driver(c.version, c.extensions);
        EXPECT_EXIT(
            {
                e.detect(d);
                e.check_hardware(d);
            },
            testing::ExitedWithCode(1), "Your graphics hardware cannot support Aviorne")
            << c.version;
    }
}

// Each option clears its flags after the limits are read; the dependencies
// between flags are not applied again.
TEST_F(Extensions, OptionsClearFlags)
{
    struct {
        std::initializer_list<const char*> options;
        const char* flags; // multitex_avail ... glsl_avail
        const char* log_line;
    } cases[] = {
        {{}, "1111111111111111111", "\nvbo_avail      =1\n"},
        {{"--no_vbos"}, "1111110111111111111", "\nvbo_avail      =0\n"},
        {{"--no_sprites"}, "1111111111110111111", "\nsprites_avail  =0\n"},
        {{"--no_pixel_counters"}, "1111111111111101111", "\nocclude_avail  =0\n"},
        {{"--no_aniso_filtering"}, "1111111111011111111", "\nmax iso filtering:1\n"},
        {{"--no_hw_mipmap"}, "1111111110111111111", "\nautomini_avail =0\n"},
        {{"--no_vshaders"}, "1111111011111111111", "\nvprog_avail    =0 ("},
        {{"--no_fshaders"}, "1111111101111111111", "\nfprog_avail    =0 ("},
        {{"--no_glsl"}, "1111111111111111110", "\nglsl_avail     =0 ("},
        {{"--no_vbos", "--no_glsl", "--use_sprites"},
         "1111110111111111110",
         "\nglsl_avail     =0 ("},
    };
    for (auto& c : cases) {
        LogCapture log;
        Options options(c.options);
        OGL_extensions e;
        e.init_extensions();
        EXPECT_EQ(flags(e), c.flags) << c.log_line;
        EXPECT_NE(log.text().find(c.log_line), std::string::npos) << c.log_line;
    }
}

TEST_F(Extensions, ForceRunTurnsWeakHardwareIntoAWarning)
{
    LogCapture log;
    Options options({"--force_run"});
    OGL_extensions e;
    OGL_driver d = driver("1.0", "GL_ARB_multitexture");
    e.detect(d);
    testing::internal::CaptureStderr();
    e.check_hardware(d);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Your graphics hardware cannot support"),
              std::string::npos);
    EXPECT_NE(log.text().find("You have used the force-run command inline option to run Aviorne "
                              "anyway, but it may crash.\n"),
              std::string::npos);
}

TEST_F(Extensions, EntryPointsOpenOnceAContextExists)
{
    OGL_extensions e;
    EXPECT_EQ(e.init_entry_points(), 0);
    EXPECT_NE(GLLIB_proc_address("glBindBufferARB"), nullptr);
}

// Without a video system there is no GL library to open: a fatal alert.
TEST(ExtensionsDeathTest, NoGLLibraryIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OGL_extensions e;
    EXPECT_EXIT(e.init_entry_points(), testing::ExitedWithCode(1),
                "Could not find the OpenGL framework");
}
