/*
 * Files triangles into a quadtree over a tile's x-z box and finds those that contain a given
 * point. Depth and box must be set before the first triangle is added, because filing and lookup
 * turn coordinates into cells by the same formula on them. An added triangle is copied into a
 * record, linked into the tree's list and filed by pointer in up to four cells of one level. A
 * lookup walks from the root to the finest cell under the point, and turning the tile rebuilds the
 * nodes from the list.
 */
#include "engine/ytest.h"

#include "engine/atmosphere.h"
#include "engine/cull.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

REN_ytest_buckets::REN_ytest_buckets(UTL_lazy_mempool* pool)
    : node_pool(new UTL_lazy_mempool), tri_pool(pool)
{
}

REN_ytest_buckets::~REN_ytest_buckets()
{
    delete node_pool;
}

void REN_ytest_buckets::reset(int d, float x0, float y0, float z0, float x1, float y1, float z1)
{
    if (nodes) REN_tree_reset_alert("nodes==NULL", __FILE__, __LINE__);
    depth = d;
    min_x = x0;
    min_y = y0;
    min_z = z0;
    max_x = x1;
    max_y = y1;
    max_z = z1;
}

void REN_ytest_buckets::add_tri(float* pts, int surf, int layer)
{
    // Every field is written below.
    REN_ytest_tri* t =
        static_cast<REN_ytest_tri*>(tri_pool->allocate_packed_unzeroed(sizeof(REN_ytest_tri)));
    ++tri_count;
    memcpy(t->pts, pts, sizeof(t->pts));
    // The code isn't masked, so it must lie in 0 .. 65535 or it would spill into the layer:
    // surface 4 on layer 2 packs to 0x20004.
    t->surf_layer = (uint32_t)surf | ((uint32_t)layer << 16);
    t->next = tris;
    tris = t;
    t->pass_id = pass_id;
    file_tri(t, 1);
}

void REN_ytest_buckets::add_tris(float* begin, float* end, int surf, int layer)
{
    for (float* p = begin; p + 9 <= end; p += 9)
        add_tri(p, surf, layer);
}

void REN_ytest_buckets::add_tris_with_surf(float* begin, float* end, int* surfs, int layer)
{
    // One code is consumed per nine floats; a tail shorter than nine is ignored.
    for (float* p = begin; p + 9 <= end; p += 9)
        add_tri(p, *surfs++, layer);
}

void REN_ytest_buckets::add_tri_premade(REN_ytest_tri* tri)
{
    // Blocks keep the pointer, so the record must outlive its use here; not being in this tree's
    // list, it isn't turned or refiled by rotate.
    file_tri(tri, 0);
}

void REN_ytest_buckets::file_tri(REN_ytest_tri* t, int)
{
    const float* p = t->pts;
    const float lx = std::min({p[0], p[3], p[6]}), hx = std::max({p[0], p[3], p[6]});
    const float lz = std::min({p[2], p[5], p[8]}), hz = std::max({p[2], p[5], p[8]});
    const int ni = 1 << (depth - 1);
    const float n = (float)ni;
    const int i0 = (int)floorf((lx - min_x) / (max_x - min_x) * n);
    // The high bounds are exclusive cell numbers, hence the rounding up.
    const int i1 = (int)ceilf((hx - min_x) / (max_x - min_x) * n);
    const int j0 = (int)floorf((lz - min_z) / (max_z - min_z) * n);
    const int j1 = (int)ceilf((hz - min_z) / (max_z - min_z) * n);
    // Tries cell sizes from the finest up. With depth 4 (8 fine cells a side) and an x extent of
    // fine cells 3 up to 6, k = 0 covers only 3 .. 5, while k = 1 starts at 2 and reaches 6; if z
    // fits too, the triangle goes to level 2, columns 1 and 2.
    for (int k = 0; k < depth; ++k) {
        const int s = 1 << k;
        const int a = i0 & -s, b = j0 & -s;
        const int e = std::min(std::max(a + 2 * s, 0), ni);
        const int f = std::min(std::max(b + 2 * s, 0), ni);
        if (!(i1 <= e && j1 <= f)) continue;
        const int level = depth - 1 - k;
        for (int i = std::max(a, 0) / s; i < e / s; ++i)
            for (int j = std::max(b, 0) / s; j < f / s; ++j) {
                ++rep_count;
                ++level_reps[level];
                REN_ytest_node* node = find_make_node(level, i, j);
                REN_ytest_tri_block* blk = node->blocks;
                int slot = 0;
                if (blk)
                    while (slot < 4 && blk->slots[slot])
                        ++slot;
                // Only the newest block can have room, since a new one is pushed in front just
                // when that is full.
                if (!blk || slot == 4) {
                    blk = static_cast<REN_ytest_tri_block*>(
                        node_pool->allocate_packed(sizeof(REN_ytest_tri_block)));
                    ++item_count;
                    blk->next = node->blocks;
                    node->blocks = blk;
                    slot = 0;
                }
                blk->slots[slot] = t;
            }
        return;
    }
    // The extent reaches past max_x or max_z: listed, filed nowhere.
}

REN_ytest_node* REN_ytest_buckets::find_make_node(int level, int i, int j)
{
    node_memo& m = memo[(i & 15) | (j & 1) << 4 | (level & 1) << 5];
    if (m.node && m.level == level && m.i == i && m.j == j) return m.node;
    // Taken before the walk, which cuts i and j down to their low bits.
    const node_memo found_at{level, i, j, nullptr};
    auto make = [this]() {
        ++node_count;
        return static_cast<REN_ytest_node*>(node_pool->allocate_packed(sizeof(REN_ytest_node)));
    };
    if (!nodes) nodes = make();
    REN_ytest_node* n = nodes;
    // Each step takes one bit of i and j, highest first: cell (1, 2) of level 2 is child 2 of the
    // root, then its child 1.
    for (int t = level - 1; t >= 0; --t) {
        const int c = (i >> t) + 2 * (j >> t);
        if (!n->children[c]) n->children[c] = make();
        n = n->children[c];
        i &= (1 << t) - 1;
        j &= (1 << t) - 1;
    }
    m = found_at;
    m.node = n;
    return n;
}

void REN_ytest_buckets::rotate(UTL_geoid*, double* q, REN_ytest_buckets* other)
{
    delete node_pool;
    node_pool = new UTL_lazy_mempool;
    nodes = nullptr;
    // The remembered nodes died with the pool.
    for (node_memo& m : memo)
        m = node_memo();
    float lo[3] = {min_x, min_y, min_z}, hi[3] = {max_x, max_y, max_z};
    REN_turn_floats(q, 0, lo);
    REN_turn_floats(q, 0, hi);
    min_x = lo[0];
    min_y = lo[1];
    min_z = lo[2];
    max_x = hi[0];
    max_y = hi[1];
    max_z = hi[2];
    for (REN_ytest_tri* t = tris; t; t = t->next)
        for (int v = 0; v < 3; ++v) {
            float* p = t->pts + 3 * v;
            REN_turn_floats(q, 0, p);
            min_x = std::min(min_x, p[0]);
            max_x = std::max(max_x, p[0]);
            min_z = std::min(min_z, p[2]);
            max_z = std::max(max_z, p[2]);
        }
    if (other) {
        min_x = std::min(min_x, other->min_x);
        max_x = std::max(max_x, other->max_x);
        min_z = std::min(min_z, other->min_z);
        max_z = std::max(max_z, other->max_z);
    }
    // A second pass, because cells depend on the final box, known only after every vertex has been
    // turned.
    for (REN_ytest_tri* t = tris; t; t = t->next)
        add_tri_premade(t);
}

void REN_ytest_buckets::dump()
{
    // The filing counts aren't reset by rotate, so they add up over every filing.
    for (int l = 0; l < depth; ++l)
        xer << l << ": " << level_reps[l] << " tris\n";
    xer << "NODES: " << node_count << "\n";
    xer << "TRIS : " << tri_count << "\n";
    xer << "REPS : " << rep_count << "\n";
    xer << "ITEMS: " << item_count << "\n";
}

int REN_ytest_inside(const REN_ytest_tri* t, float x, float z)
{
    return REN_ytest_inside_pts(t->pts, t->pts + 3, t->pts + 6, x, z);
}

int REN_ytest_inside_pts(const float* p0, const float* p1, const float* p2, float x, float z)
{
    const float* v[3] = {p0, p1, p2};
    for (int e = 0; e < 3; ++e) {
        const float* a = v[e];
        const float* b = v[(e + 1) % 3];
        // Such an edge gives 0 for every point and so would reject none.
        if (a[0] == b[0] && a[2] == b[2]) return 0; // a degenerate edge
        if ((b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0]) < 0) return 0;
    }
    return 1;
}

void REN_ytest_buckets::for_tris_at(float x, float z, int (*fn)(REN_ytest_tri*, void*),
                                    void* ref) const
{
    if (!nodes || depth < 1) return;
    const int ni = 1 << (depth - 1);
    const float n = (float)ni;
    const float fi = floorf((x - min_x) / (max_x - min_x) * n);
    const float fj = floorf((z - min_z) / (max_z - min_z) * n);
    // Tested as floats before the conversion to int, and negated so that NaN fails too; a point
    // exactly on max_x or max_z finds nothing.
    if (!(fi >= 0 && fi < n && fj >= 0 && fj < n)) return;
    int i = (int)fi, j = (int)fj;
    const REN_ytest_node* node = nodes;
    for (int t = depth - 1; node;) {
        // Coarser nodes must be searched as well, since a triangle is filed at one level only.
        for (const REN_ytest_tri_block* b = node->blocks; b; b = b->next)
            for (REN_ytest_tri* tri : b->slots) {
                if (!tri) break;
                if (REN_ytest_inside(tri, x, z) && fn(tri, ref)) return;
            }
        if (t == 0) break;
        --t;
        node = node->children[(i >> t) + 2 * (j >> t)];
        i &= (1 << t) - 1;
        j &= (1 << t) - 1;
    }
}
