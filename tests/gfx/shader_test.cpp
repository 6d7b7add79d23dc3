/*
 * Runs OGL_shader against a live OpenGL context, with ARB program files written to a temporary
 * install folder. The tests compare three views of the same state: the class's static
 * current_shader and shader list, the bindings GL reports, and a running count of GL calls that
 * exposes redundant ones. Loading happens in the constructor, so files and the retry hook have to
 * be in place before a shader is made. The static state outlives a test, so the fixture clears it
 * afterwards.
 */
#include "gfx/shader.h"

#include "foundation/globals.h"

#include "gfx_test.h"
#include "test_support.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace
{

const char* kFragment = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
// Ignores the vertex colour and paints solid red, so a drawn pixel tells which program text was
// loaded.
const char* kFragment2 = "!!ARBfp1.0\nMOV result.color, {1, 0, 0, 1};\nEND\n";
const char* kVertex =
    "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, vertex.color;\nEND\n";

// A shader folder in the test's own install folder, and the log beside it.
class Shader : public GfxTest
{
  protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        // The old app_path has to be saved before the next line replaces it; TearDown puts it
        // back.
        kept_.save(app_path);
        app_path = dir.path();
        xer.open(dir.path() + "Log.txt");
    }
    void TearDown() override
    {
        OGL_shader::unbind_shaders();
        // The hook installed by the retry test writes through a pointer to that test's folder,
        // which is gone once the fixture is destroyed.
        OGL_shader::before_retry = nullptr;
        xer.close();
        kept_.restore();
        GfxTest::TearDown();
    }
    void write(const char* name, const std::string& text)
    {
        dir.write(std::string("Resources/shaders/") + name, text);
    }
    std::string log()
    {
        // The log is still open for writing here, so buffered text has to reach the file before it
        // is read.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    // Type 0 asks for the fragment program and any other value for the vertex program, matching
    // the indexes of current_shader. GL answers 0 when none is bound; the initial -1 keeps a
    // failed query from looking like that.
    static GLint bound(int type)
    {
        GLint name = -1;
        glExt.glGetProgramivARB(type ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB,
                                GL_PROGRAM_BINDING_ARB, &name);
        return name;
    }
    template <class F> unsigned long calls(F f)
    {
        // The counter runs on across tests, so only the difference around f means anything.
        unsigned long before = OGL_state_gl_calls;
        f();
        return OGL_state_gl_calls - before;
    }

    TempDir dir;
    state_guard kept_;
};

} // namespace

TEST_F(Shader, BindsWithoutRepeats)
{
    write("a_f.txt", kFragment);
    write("b_f.txt", kFragment2);
    write("c_v.txt", kVertex);
    OGL_shader a(OGL_shader::fragment, "a_f.txt"), b(OGL_shader::fragment, "b_f.txt");
    OGL_shader c(OGL_shader::vertex, "c_v.txt");
    EXPECT_EQ(a.path(), "Resources:shaders:a_f.txt");
    // Constructing shaders has to leave no program bound, although three were just loaded.
    EXPECT_EQ(bound(0), 0);

    EXPECT_EQ(calls([&] { a.bind(); }), 2u);
    // A second bind of the current shader is answered from the recorded state and costs no GL
    // call.
    EXPECT_EQ(calls([&] { a.bind(); }), 0u);
    EXPECT_EQ(bound(0), (GLint)a.program());
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(calls([&] { b.bind(); }), 2u);
    EXPECT_EQ(bound(0), (GLint)b.program());
    EXPECT_EQ(OGL_shader::current_shader[0], &b);

    // Reloading another program of the type leaves the current one bound.
    a.reload();
    // GL loads ARB program text into whichever program is bound, so a reload has to put the former
    // binding back.
    EXPECT_EQ(bound(0), (GLint)b.program());
    c.bind();
    OGL_shader::reload_all_shaders();
    EXPECT_EQ(bound(0), (GLint)b.program());
    EXPECT_EQ(bound(1), (GLint)c.program());

    OGL_shader::unbind_shaders();
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_EQ(bound(0), 0);
    EXPECT_EQ(calls([] { OGL_shader::unbind_shaders(); }), 0u);
}

TEST_F(Shader, DestroyingTheCurrentProgramUnbindsEveryType)
{
    write("a_f.txt", kFragment);
    write("c_v.txt", kVertex);
    OGL_shader frag(OGL_shader::fragment, "a_f.txt");
    // Later counts are compared with this one rather than with fixed numbers, so other registered
    // shaders do no harm.
    size_t registered = OGL_shader::shaders().size();
    {
        // Made on the heap so that it can be destroyed while vert, loaded from the same file, is
        // current.
        auto* other = new OGL_shader(OGL_shader::vertex, "c_v.txt");
        EXPECT_EQ(OGL_shader::shaders().size(), registered + 1);
        OGL_shader vert(OGL_shader::vertex, "c_v.txt");
        frag.bind();
        vert.bind();
        // other is not current: its end touches no binding; vert's end does.
        EXPECT_EQ(calls([&] { delete other; }), 0u);
        EXPECT_EQ(bound(1), (GLint)vert.program());
    }
    // vert was current when its scope ended. That clears the fragment binding too, although frag
    // itself lives on and stays registered.
    EXPECT_EQ(OGL_shader::shaders().size(), registered);
    EXPECT_EQ(OGL_shader::current_shader[0], nullptr);
    EXPECT_EQ(OGL_shader::current_shader[1], nullptr);
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(bound(0), 0);
}

// The author fixes the file after the warning; the fixed text is loaded.
TEST_F(Shader, ErrorAtAKnownByteIsShownThenTheFixIsLoaded)
{
    // The GL reports the unknown opcode on line 4 at byte 57 of the text.
    std::string bad =
        std::string("!!ARBfp1.0\nMOV result.color, fragment.color;\n# another one.\n") +
        "FOO result.color, fragment.color;\nEND\n";
    write("fix_f.txt", bad);
    // The hook captures nothing, so it reaches the folder and the counter through statics. They
    // are assigned below instead of initialised, as an initialiser would run only once even if the
    // test is repeated in one process.
    static TempDir* folder;
    static int retries;
    folder = &dir;
    retries = 0;
    OGL_shader::before_retry = [](const std::string& path) {
        EXPECT_EQ(path, "Resources:shaders:fix_f.txt");
        ++retries;
        folder->write("Resources/shaders/fix_f.txt", kFragment2);
    };
    testing::internal::CaptureStderr();
    OGL_shader s(OGL_shader::fragment, "fix_f.txt");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(retries, 1);
    EXPECT_NE(log().find("There was an error with your fragment program\n57.000000\n\nline 4"),
              std::string::npos);
    EXPECT_EQ(bound(0), 0);

    // The loaded program is the fixed one: it paints red.
    s.bind();
    // Black background and default white vertex colour both differ from red, so neither a missing
    // quad nor a program passing the colour through can pass.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    // Full red and alpha with no green or blue.
    EXPECT_EQ(gl.pixel(16, 16), 0xff0000ffu);
}

TEST_F(Shader, TextTheGLKeepsRefusingIsFatal)
{
    // This style starts the test program afresh for the child instead of continuing from a fork,
    // which matters when a GL driver runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write("bad_v.txt", "!!ARBvp1.0\nFOO;\nEND\n");
    // No retry hook is set, so the file stays bad and the constructor has to end the process with
    // code 1.
    EXPECT_EXIT(OGL_shader(OGL_shader::vertex, "bad_v.txt"), testing::ExitedWithCode(1),
                "Unable to load shader");
}

TEST_F(Shader, MissingFileIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message gives the path in colon form, as path() does.
    EXPECT_EXIT(OGL_shader(OGL_shader::fragment, "none.txt"), testing::ExitedWithCode(1),
                "Unable to load shader Resources:shaders:none.txt");
}
