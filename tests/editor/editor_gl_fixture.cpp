/*
 * Empties the cached GL state and texture records before and after each drawing test, since they
 * describe one context and the next test has another.
 */
#include "editor_gl_fixture.h"

#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/start_screen.h"
#include "ui/interface_space.h"

void EditorGLTest::SetUp()
{
    EditorTest::SetUp();
    // A failed assertion returns at once, so nothing below runs without a context.
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    OGL_forget_state();
    tman = tman_class();
    tex_hash.clear();
    mnw.tex_res = 5;
    mnw.col_res = 32;
    // Both pictures must be in the temporary install folder before the loads below.
    copy_from_demo("Resources/bitmaps/blank.png");
    copy_from_demo("Resources/bitmaps/interface.png");
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                                "Resources:bitmaps:blank.png"),
              tex_slot_placeholder);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 375, 0x382, tex_load_now,
                                "Resources:bitmaps:interface.png"),
              375);
    mnw.x_res = 1024;
    mnw.y_res = 768;
    MACIBM_startwind(screen_main);
    OGL_pix_specs(0);
}

void EditorGLTest::TearDown()
{
    // The context still exists here: gl is destroyed with the fixture, after TearDown.
    tman = tman_class();
    tex_hash.clear();
    OGL_forget_state();
    EditorTest::TearDown();
}

void EditorGLTest::copy_from_demo(const std::string& rel) const
{
    dir.write(rel, TempDir::read(std::string(VELDMARK_DEMO_DIR) + "/" + rel));
}
