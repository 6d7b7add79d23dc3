// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The height-test triangle tree: a quadtree of triangles
// over one degree tile, sorted by their extent in the horizontal x-z plane, for terrain heights and
// surfaces and for draping.
//
// With depth D, level L (0 <= L < D) has 2^L x 2^L cells; cell (i, j)
// counts i along x from min_x and j along z from min_z; child a + 2b of
// (i, j) is (2i + a, 2j + b) one level down. A triangle goes to the finest
// level whose two-by-two block of cells, starting at the cell of its low
// corner, covers its extent, and into every cell of that block inside the
// grid. Triangles are wound positively in x-z:
// (x1 - x0)(z2 - z0) - (z1 - z0)(x2 - x0) > 0.
#pragma once

#include "foundation/mempool.h"

#include <cstdint>
#include <map>
#include <vector>

class UTL_geoid;

struct REN_ytest_tri {
    REN_ytest_tri* next; // older triangle in the tree's list
    float pts[9];        // x0 y0 z0 x1 y1 z1 x2 y2 z2, metres
    uint32_t surf_layer; // surface code low 16 bits, layer number high 16 bits
    int32_t pass_id;     // the tree's pass when a draping query last visited it
};

struct REN_ytest_tri_block {
    REN_ytest_tri_block* next; // older block of the same cell
    REN_ytest_tri* slots[4];   // filled in order; a null slot ends the block
};

struct REN_ytest_node {
    REN_ytest_node* children[4];
    REN_ytest_tri_block* blocks; // newest first
};

// A tile holds millions of each: they take packed pieces.
static_assert(UTL_lazy_mempool::fits_packed_piece<REN_ytest_tri>(), "triangle fits a packed piece");
static_assert(UTL_lazy_mempool::fits_packed_piece<REN_ytest_tri_block>(),
              "block fits a packed piece");
static_assert(UTL_lazy_mempool::fits_packed_piece<REN_ytest_node>(), "node fits a packed piece");

class REN_ytest_buckets
{
  public:
    // Triangle records will come from pool (the owner's); nodes and blocks
    // from the tree's own pool.
    explicit REN_ytest_buckets(UTL_lazy_mempool* pool);
    ~REN_ytest_buckets();
    REN_ytest_buckets(const REN_ytest_buckets&) = delete;
    REN_ytest_buckets& operator=(const REN_ytest_buckets&) = delete;

    // Depth and box of a tree with no root (the minima, then the maxima); a
    // fatal alert otherwise.
    void reset(int depth, float x0, float y0, float z0, float x1, float y1, float z1);
    void add_tri(float* pts, int surf, int layer);
    void add_tris(float* begin, float* end, int surf, int layer);
    void add_tris_with_surf(float* begin, float* end, int* surfs, int layer);
    // Files an existing record without copying, listing or counting it.
    void add_tri_premade(REN_ytest_tri* tri);
    // The node of cell (i, j) of level, made with the path to it when it
    // isn't there yet.
    REN_ytest_node* find_make_node(int level, int i, int j);
    // Turns every triangle and the box about the planet's centre and files
    // everything again; other, when given, widens the x and z ranges.
    void rotate(UTL_geoid* ref, double* q, REN_ytest_buckets* other);
    // The filing statistics to the log.
    void dump();

    // Calls fn for every triangle filed on the path to the finest cell under
    // (x, z), root first, blocks newest first and slots in order, that
    // contains the point; stops when fn returns non-zero.
    void for_tris_at(float x, float z, int (*fn)(REN_ytest_tri*, void*), void* ref) const;

    // [SECTION] Draping (drape.cpp)
    // The pieces of one segment query, sorted along the segment's major axis
    // (0 x, 1 z) by the major coordinate of each piece's lower end.
    struct line_seg_5 {
        // The lower end without its major coordinate (the key), then the
        // upper end: axis 0 y, z, x, y, z; axis 1 x, y, x, y, z.
        float v[5];
    };
    struct sorted_seg_pile {
        explicit sorted_seg_pile(int major_axis) : axis(major_axis) {}
        // Files a piece with its lower end first; a piece whose key is
        // already in the pile is dropped.
        void add_seg(float x0, float y0, float z0, float x1, float y1, float z1);
        // Appends six floats a piece: by increasing key, lower end then
        // upper end; reversed, by decreasing key, upper end then lower end.
        void dump_to_vector(std::vector<float>& out, int reverse) const;

        std::map<float, line_seg_5> segs;
        int axis;
    };

    // Lays the triangle tri (x0 z0 x1 z1 x2 z2, wound positively) on the
    // terrain: appends nine floats (x y z of three vertices) per piece, each
    // piece wound like tri. floor (may be null) is an elevation in metres
    // above the planet's sphere below which no output vertex lies.
    void tri_split(float* tri, std::vector<float>& out, float* floor);
    // Lays the segment seg (x0 z0 x1 z1) on the terrain: appends six floats
    // (x y z of both ends) per piece, the pieces running from seg's start
    // towards its end.
    void line_split(float* seg, std::vector<float>& out, float* floor);
    // One node of a query and the children that overlap the query box (low
    // x, low z, high x, high z in tree units); 1 stops the query.
    int tri_split_node(REN_ytest_node* node, float* tri, std::vector<float>& out, float* query_box,
                       float* node_box, float* floor);
    // 1 when tri lies wholly on t (the query is done).
    int tri_split_one(REN_ytest_tri* t, float* tri, std::vector<float>& out, float* floor);
    int line_split_node(REN_ytest_node* node, float* seg, sorted_seg_pile& pile, int axis,
                        float* query_box, float* node_box, float* floor);
    int line_split_one(REN_ytest_tri* t, float* seg, sorted_seg_pile& pile, int axis, float* floor);

    UTL_lazy_mempool* node_pool; // owned
    REN_ytest_tri* tris = nullptr;
    REN_ytest_node* nodes = nullptr;
    float min_x = 0, max_x = 0;
    float min_y = 0, max_y = 0;
    float min_z = 0, max_z = 0;
    int32_t depth = 0;
    int32_t level_reps[32] = {};
    int32_t node_count = 0;
    int32_t item_count = 0;
    int32_t tri_count = 0;
    int32_t rep_count = 0;
    UTL_lazy_mempool* tri_pool; // not owned
    int32_t pass_id = 0;

  private:
    void file_tri(REN_ytest_tri* tri, int listed);

    // The nodes find_make_node found last, by a few low bits of their cell
    // and level: triangles come in runs over neighbouring cells, which then
    // skip the walk from the root. Emptied when the nodes go.
    struct node_memo {
        int32_t level = -1, i = 0, j = 0;
        REN_ytest_node* node = nullptr;
    };
    static const int node_memos = 64;
    node_memo memo[node_memos];
};

// 1 when (x, z) lies inside the positively wound triangle or on its edges.
int REN_ytest_inside(const REN_ytest_tri* t, float x, float z);
// The same for a triangle given by its three vertices (x, y, z each). Only x
// and z count; a triangle with two equal vertices, or wound negatively (its
// normal pointing down), holds no point.
int REN_ytest_inside_pts(const float* p0, const float* p1, const float* p2, float x, float z);
