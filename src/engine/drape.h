// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Draping: flat triangles and segments given in the
// horizontal x-z plane are cut along the height-test triangles beneath them and take the terrain's
// heights (REN_ytest_buckets::tri_split and line_split, declared with the tree).
//
// Side value of a point v against a directed edge a -> b, in doubles:
// (b.x - a.x)(v.z - b.z) - (b.z - a.z)(v.x - b.x); positive on the inner side
// of an edge of a positively wound triangle, 0 on the edge's line. Every test
// compares exactly with 0: draping has no tolerance.
#pragma once

#include "assets/geometry.h"

#include <cstdint>

// One point of the polygon being clipped; the last point joins the first.
struct cutlist_node {
    cutlist_node* next;
    Point2 pt;    // x, z
    int32_t side; // against the current cutting line: -1 inside, 0 on it, 1 outside
};

// The work array of one clip: the triangle's three points, then the points
// that cuts make (three cuts of a triangle make at most six).
const int drape_cut_nodes = 100;

// Keeps the part of the polygon list on the inner side of the line a -> b
// (points on it stay); crossing points come from *pool, which advances.
// Returns the new first point, null when nothing remains.
cutlist_node* cut_by(cutlist_node* list, const Point2& a, const Point2& b, cutlist_node** pool);

// A point's place against a triangle from its sides against the three edges
// (-1 inside, 0 on, 1 outside): 1 outside any, -1 inside all, else 0.
int tri_inside(int s0, int s1, int s2);

// The local y at (x, z) of the point h metres above the planet's sphere
// (radius of atmo, reference point of geoid).
float REN_drape_floor_y(float h, float x, float z);

// Installs draping and the sea-level height as the builders' draping service
// (assets/paint_drape.h).
void REN_install_drape_hooks();
