/*
 * Answers point queries on a tree of height-test triangles and drapes textured quads over such a
 * tree. The queries walk the tree with small callbacks that either stop at the first hit or
 * compare all of them, and y_for_mesh tries the caller's cached triangle before it walks.
 * push_quad takes its corner heights from the global terrain object but cuts its pieces from the
 * tree it is given.
 */
#include "airports/apt_mesh.h"

#include "assets/receivers.h"
#include "engine/drape.h"
#include "engine/ytest.h"
#include "engine/yter.h"

#include <cmath>
#include <vector>

namespace
{

// Receiver primitive types and distance ranges of the draped quads.
const int patch_triangles = 0;
const float lod_always_near = 0.0f;
const float lod_no_far_limit = -1.0f;

bool finite_xz(float x, float z)
{
    return std::isfinite(x) && std::isfinite(z);
}

// A tree that can answer: depth at least 1 and a box of some extent. Compared
// in double, so that no extent or depth reaches a conversion it can't take.
bool tree_usable(const REN_ytest_buckets* tree)
{
    // A box with a bound that is NaN fails these comparisons too, so such a tree counts as
    // unusable.
    return tree && tree->nodes && tree->depth >= 1 && tree->depth <= 31 &&
           (double)tree->max_x > (double)tree->min_x && (double)tree->max_z > (double)tree->min_z;
}

int take_first(REN_ytest_tri* t, void* found)
{
    *(REN_ytest_tri**)found = t;
    // Not 0, which ends the walk; otherwise a later triangle would overwrite the first.
    return 1;
}

// (s, t) of a point at d from corner 0 along the mean sides u and v.
void map_st(const float* st, double dx, double dz, const double* u, const double* v, float* out)
{
    // Each coordinate is a projection onto its own side. With s0 = 0, s3 = 1, u = (10, 0) and dx =
    // 2.5, s is 25 / 100 = 0.25. A side of no length keeps the value of corner 0 instead of
    // dividing by zero.
    const double s0 = st[0], t0 = st[1], t1 = st[3], s3 = st[6];
    const double uu = u[0] * u[0] + u[1] * u[1], vv = v[0] * v[0] + v[1] * v[1];
    out[0] = (float)(uu > 0 ? s0 + (s3 - s0) * (dx * u[0] + dz * u[1]) / uu : s0);
    out[1] = (float)(vv > 0 ? t0 + (t1 - t0) * (dx * v[0] + dz * v[1]) / vv : t0);
}

// The best built triangle so far and its height at the query point.
struct best_tri {
    // The query point, set before the walk; y means nothing while tri is null.
    float x, z;
    REN_ytest_tri* tri;
    float y;
};

int keep_best(REN_ytest_tri* t, void* ref)
{
    best_tri* b = (best_tri*)ref;
    const float y = y_from_tri_vec(t->pts, t->pts + 3, t->pts + 6, b->x, b->z);
    // Height counts only within a layer: a triangle of layer 2 at 9 m beats one of layer 1 at 12
    // m.
    if (!b->tri || APT_tri_layer(t) > APT_tri_layer(b->tri) ||
        (APT_tri_layer(t) == APT_tri_layer(b->tri) && y >= b->y)) {
        b->tri = t;
        b->y = y;
    }
    return 0; // every triangle on the path counts
}

} // namespace

int APT_tri_layer(const REN_ytest_tri* t)
{
    // The layer fills the bits above the low 16 and the surface code those 16, so 0x00030005 is
    // layer 3, surface 5.
    return (int)(t->surf_layer >> 16);
}

int APT_tri_surface(const REN_ytest_tri* t)
{
    return (int)(t->surf_layer & 0xFFFF);
}

REN_ytest_tri* APT_first_tri_at(REN_ytest_buckets* tree, float x, float z)
{
    if (!finite_xz(x, z) || !tree_usable(tree)) return nullptr;
    REN_ytest_tri* found = nullptr;
    tree->for_tris_at(x, z, take_first, &found);
    return found;
}

REN_ytest_tri* APT_best_tri_at(REN_ytest_buckets* tree, float x, float z, float& y)
{
    if (!finite_xz(x, z) || !tree_usable(tree)) return nullptr;
    best_tri best = {x, z, nullptr, 0.0f};
    tree->for_tris_at(x, z, keep_best, &best);
    // Written only on a hit, so the caller's y survives a miss.
    if (best.tri) y = best.y;
    return best.tri;
}

int y_for_mesh(float x, float z, REN_ytest_buckets* tree, float& y, float*& cache)
{
    if (!finite_xz(x, z)) return 0;
    // A hit here never looks at the tree, so the cache must come from the same tree, and it wins
    // even where another triangle overlaps it.
    if (cache && REN_ytest_inside_pts(cache, cache + 3, cache + 6, x, z)) {
        y = y_from_tri_vec(cache, cache + 3, cache + 6, x, z);
        return 1;
    }
    REN_ytest_tri* found = APT_first_tri_at(tree, x, z);
    if (!found) return 0;
    // Points into the tree's own triangle, so the cache must not be used after that triangle is
    // gone.
    cache = found->pts;
    y = y_from_tri_vec(cache, cache + 3, cache + 6, x, z);
    return 1;
}

void push_quad(float* corners, float* st, float* st2, REN_extrude_patch* out,
               REN_ytest_buckets* tree, float flatten_height, int surface, flatten_mode_t mode)
{
    // All four corners are checked before any is written, which keeps a rejected quad unchanged.
    for (int c = 0; c < 4; ++c)
        if (!finite_xz(corners[3 * c], corners[3 * c + 2])) return;
    const bool floored = mode == flatten_above_elevation;
    for (int c = 0; c < 4; ++c) {
        float* p = corners + 3 * c;
        float h = yter.ret_ter_y_hs(p[0], p[2], yter_checker_build);
        // fmax also yields the floor when the terrain height is NaN.
        if (floored) h = std::fmax(h, REN_drape_floor_y(flatten_height, p[0], p[2]));
        p[1] = h;
    }
    // The corners already have their new heights at this point, even though nothing is sent.
    if (!tree_usable(tree)) return;

    std::vector<float> pieces;
    // Both halves share the diagonal 0-2 and keep the outline order, so their winding matches the
    // quad's.
    const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& half : halves) {
        float tri[6];
        for (int v = 0; v < 3; ++v) {
            tri[2 * v] = corners[3 * half[v]];
            tri[2 * v + 1] = corners[3 * half[v] + 2];
        }
        tree->tri_split(tri, pieces, floored ? &flatten_height : nullptr);
    }
    if (pieces.empty()) return;

    // A count of vertices, not triangles: 18 floats are 6 vertices, two triangles.
    const int n = (int)(pieces.size() / 3);
    std::vector<float> normals((size_t)n * 3, 0.0f);
    for (int i = 0; i < n; ++i)
        normals[(size_t)i * 3 + 1] = 1.0f;

    // The quad's mean side vectors in x-z: U from the 0-1 side to the 3-2
    // side, V from the 0-3 side to the 1-2 side.
    const float* c0 = corners;
    const float* c1 = corners + 3;
    const float* c2 = corners + 6;
    const float* c3 = corners + 9;
    // Averages two opposite sides in component k, so sides of 10 and 14 give 12.
    auto side = [&](const float* a, const float* b, const float* c, const float* d, int k) {
        return (((double)b[k] - a[k]) + ((double)d[k] - c[k])) / 2;
    };
    const double u[2] = {side(c0, c3, c1, c2, 0), side(c0, c3, c1, c2, 2)};
    const double v[2] = {side(c0, c1, c3, c2, 0), side(c0, c1, c3, c2, 2)};
    std::vector<float> tex[2];
    float* sets[2] = {st, st2};
    for (int k = 0; k < 2; ++k) {
        if (!sets[k]) continue;
        tex[k].resize((size_t)n * 2);
        for (int i = 0; i < n; ++i) {
            const double dx = (double)pieces[(size_t)i * 3] - c0[0];
            const double dz = (double)pieces[(size_t)i * 3 + 2] - c0[2];
            map_st(sets[k], dx, dz, u, v, &tex[k][(size_t)i * 2]);
        }
    }
    out->extrude_patch(patch_triangles, n, pieces.data(), normals.data(), nullptr,
                       st ? tex[0].data() : nullptr, st2 ? tex[1].data() : nullptr, surface,
                       lod_always_near, lod_no_far_limit);
}
