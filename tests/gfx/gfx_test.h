// Helpers shared by the drawing tests of this folder.
#pragma once

#include "foundation/stats.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

// A fresh offscreen context with glExt detected on it and the state cache
// forgotten (a new context starts from the GL's defaults).
class GfxTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        ASSERT_EQ(glExt.vbo_avail, 1);
        OGL_forget_state();
    }
    void TearDown() override { OGL_forget_state(); }

    TestGLContext gl{32, 32};
};

// The value of a statistic of the per-draw group; 0 before it is created.
inline float stat_value(const char* name)
{
    UTL_stat::init_stats();
    for (UTL_stat* s : UTL_all_stats()[UTL_stat_per_draw])
        if (std::strcmp(s->name, name) == 0) return s->value;
    return 0.0f;
}
