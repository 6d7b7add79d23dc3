// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). Airport pieces on the ground of a tile: the
// height under a point from a tree of height-test triangles, and one textured quad draped over
// those triangles. Local metres about the reference point of geoid: x east, y up, z south.
#pragma once

class REN_extrude_patch;
class REN_ytest_buckets;
struct REN_ytest_tri;

// How airport pieces meet the terrain.
enum flatten_mode_t {
    // Pieces follow the terrain; the build record keeps the airport's elevation.
    flatten_follow = 0,
    // Pieces follow the terrain but never lie below the airport-elevation
    // sphere (nothing chooses it).
    flatten_above_elevation = 1,
    // As 0, with the airport's elevation recorded as 0: the tile is the
    // generated default one, whose ground is sea level.
    flatten_sea_level = 2,
};

// The height of the first triangle of tree under (x, z): the cached triangle
// (nine floats x0 y0 z0 .. x2 y2 z2, or null) when it holds the point, else
// the first one met on the path from the root to the point's finest cell.
// Returns 1 and sets y and cache; returns 0 and leaves both alone for a point
// off every triangle, outside the tree's box, not finite, or a tree of no
// extent. A point on an edge is inside; a triangle with an edge of no length
// in plan holds nothing.
int y_for_mesh(float x, float z, REN_ytest_buckets* tree, float& y, float*& cache);

// The point queries of a tree. Both answer nothing (null, 0) for a point that
// isn't finite, outside the tree's box, or for a tree without triangles.
// The first triangle under (x, z) on the path from the root to its finest
// cell (root first, blocks newest first).
REN_ytest_tri* APT_first_tri_at(REN_ytest_buckets* tree, float x, float z);
// Of every triangle under (x, z) on that path the best for built geometry:
// the highest layer number, and among equal layers the one whose height at
// the point is at least the best so far (a later one of equal height wins).
// Returns it and sets y to its height at the point.
REN_ytest_tri* APT_best_tri_at(REN_ytest_buckets* tree, float x, float z, float& y);
// The layer number and the surface code a triangle was filed with.
int APT_tri_layer(const REN_ytest_tri* t);
int APT_tri_surface(const REN_ytest_tri* t);

// Drapes the quad corners (four x, y, z in outline order, wound as the tree's
// triangles) over tree and sends the pieces as one primitive of separate
// triangles, normals up, to out, with surface for the height tests and no
// distance limits. Each corner's y becomes the terrain height there (mode 1:
// at least the height of the flatten_height sphere, as every piece vertex).
// st and st2 (may be null) give (s, t) for corners 0 to 3; of them s0, t0,
// t1 and s3 map each piece vertex along the quad's mean sides. Sends nothing
// when no triangle lies under the quad; a quad with a corner that isn't
// finite is left as it is.
void push_quad(float* corners, float* st, float* st2, REN_extrude_patch* out,
               REN_ytest_buckets* tree, float flatten_height, int surface, flatten_mode_t mode);
