// A main screen of 1024 x 768 (drawn into a small offscreen window), driven frame by frame
// with scripted platform events and a clock the test moves.
#pragma once

#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

class FrameTest : public testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the frame loop, dt seconds after the previous one.
    void frame(double dt = 0.02);
    // One frame with a press and a release at a point.
    void click_at(float x, float y);
    void move_to(float x, float y);

    TestGLContext gl{320, 240}; // small: what is drawn is not read back here

  public:
    static double now; // the test's clock, seconds
    // Events for the next frame; points are interface units of the main
    // screen (window pixels with y from the bottom). A key's text follows
    // it as the platform's text event.
    static void push_mouse(Uint32 type, float x, float y);
    static void push_key(SDL_Scancode sc, Uint16 mod, const char* text, int repeat = 0);
    static void push_window(Uint8 event);
};
