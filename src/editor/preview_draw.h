// What the editors' 3-D previews share: drawing a builder's primitive in
// immediate mode and measuring the bounds of what was drawn, from which
// each preview frames its camera.
//
// Main thread only, with the GL context current.
#pragma once

// Widens the bounds min / max (x, y, z each) by n positions of xyz.
void PRV_widen_bounds(int n, const float* xyz, float* min, float* max);

// Draws one primitive of n vertices between glBegin(prim) and glEnd: per
// vertex the texture coordinate, the normal and the colour where given (st,
// normals, rgba may be null), then the position; widens the bounds by them.
void PRV_draw_primitive(unsigned prim, int n, const float* xyz, const float* normals,
                        const float* rgba, const float* st, float* min, float* max);
