// Editor tests that draw: an offscreen OpenGL context, the interface pictures
// of the demo folder loaded into their slots as start-up loads them, and the
// main screen open on a 1024 x 768 window.
#pragma once

#include "editor_fixture.h"

#include <string>

class EditorGLTest : public EditorTest
{
  protected:
    // The context's size; drawing outside it is lost, not clipped by the
    // program.
    explicit EditorGLTest(int width = 1024, int height = 768) : gl(width, height) {}

    void SetUp() override;
    void TearDown() override;

    // Copies a file of the demo install folder into this test's install
    // folder, at the same relative path.
    void copy_from_demo(const std::string& rel) const;

    TestGLContext gl;
};
