/*
 * Tries the shared test helpers: files in nested folders, and an offscreen GL context.
 */
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

TEST(Support, TempDirWritesAndReadsBack)
{
    TempDir dir;
    std::string p = dir.write("a/b/c.txt", "hello");
    EXPECT_EQ(TempDir::read(p), "hello");
}

TEST(Support, OffscreenContextDrawsOnRealGL)
{
    TestGLContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Packed as RGBA, opaque green is 0x00ff00ff.
    EXPECT_EQ(gl.pixel(5, 5), 0x00ff00ffu);
}
