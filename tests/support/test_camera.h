// For tests that draw the scenery through a camera of their own, on their
// own GL context.
#pragma once

class xcam_class;

// Clears a square viewport of size x size pixels at the window's origin to
// black (colour and depth), loads cam's projection and model-view matrices,
// and sets the drawing free of fog and in full ambient light, both of which
// the world's set-ups switch on.
void test_load_camera(const xcam_class& cam, int size);
