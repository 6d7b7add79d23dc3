// The program as main starts it, with its world, on the degree view, driven
// by the frame loop on the test's own clock, and the events a person makes.
#pragma once

#include "editor_fixture.h"
#include "state_guard.h"

// The test's frame clock, seconds; the frame loop reads it while a
// ProgramOnTestClock lives.
extern double clock_now;

// A window pixel of an interface point of the main screen.
int win_h(float x);
int win_v(float y);

// The mouse moved to an interface point.
void push_move(float x, float y);

// The program in a copy of the demo install folder, in a window of w x h
// pixels, on the degree view, the frame loop on the test's clock (from 0);
// the destructor empties the region and puts back what the other tests
// expect.
class ProgramOnTestClock
{
  public:
    ProgramOnTestClock(const ProgramOnTestClock&) = delete;
    ProgramOnTestClock& operator=(const ProgramOnTestClock&) = delete;
    ProgramOnTestClock() = default;
    ~ProgramOnTestClock();
    // False without a video driver.
    bool start(int w = 1024, int h = 768);

    DemoProgram program;

  private:
    bool started = false;
    state_guard kept_;
};

// The map's water starts its animation afresh on the test's clock.
void restart_water();
