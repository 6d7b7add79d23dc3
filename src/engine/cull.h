// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The culling tree and the bucket trees of a degree
// tile: two parallel quadtrees over the tile's local box. A bucket node and the cull node at the
// same path cover the same square cell, so one culling pass over the tile's
// cull tree serves every layer's bucket trees.
//
// Nodes come zero-filled from the tile's pool and go with it. Spheres are
// four doubles: centre x, y, z and radius in local metres (x east, y up,
// z south); radius 0 means empty. Child index = x bit + 2 * z bit.
#pragma once

#include "foundation/mempool.h"

class UTL_geoid;

struct REN_cull_node {
    REN_cull_node* child[4];
    double dist2;     // per frame: -1 out of view, else squared eye distance to the sphere
    double sphere[4]; // encloses every item filed at or below this node
};

// The start of every record filed in a bucket tree.
struct REN_bucket_item {
    REN_bucket_item* next;
};

struct REN_bucket_node {
    REN_bucket_node* child[4];
    REN_bucket_item* items; // head of the node's list
};

// Every record lives in one piece of the tile's pool.
static_assert(UTL_lazy_mempool::fits_piece<REN_cull_node>(), "cull node fits a pool piece");
static_assert(UTL_lazy_mempool::fits_piece<REN_bucket_node>(), "bucket node fits a pool piece");

class REN_buckets
{
  public:
    REN_buckets(UTL_lazy_mempool* pool, void (*destroy)(REN_bucket_item*));
    // Runs the destroy function once per non-empty node list.
    ~REN_buckets();
    REN_buckets(const REN_buckets&) = delete;
    REN_buckets& operator=(const REN_buckets&) = delete;

    static void remove_and_delete_recursive(REN_bucket_node* node,
                                            void (*destroy)(REN_bucket_item*));
    // Pre-order: fn(first item, ref) for every node whose list is not empty.
    void iterate_all(void (*fn)(REN_bucket_item*, void*), void* ref);
    static void iterate_all_bucket(REN_bucket_node* node, void (*fn)(REN_bucket_item*, void*),
                                   void* ref);
    // The node of cell (ix, iz) at level, made with its path when missing.
    REN_bucket_node* find_make_bucket(int level, int ix, int iz);

    void (*destroy)(REN_bucket_item*); // disposes of a node's whole chain
    REN_bucket_node* root = nullptr;
    UTL_lazy_mempool* pool; // not owned
    // Largest squared far distance filed; -1 for good once an item has no limit.
    double max_far2 = 0;
};

// The deepest level of a culling tree; its bucket trees have at most
// cull_max_depth + 1 levels.
const int cull_max_depth = 31;

class REN_cull
{
  public:
    explicit REN_cull(UTL_lazy_mempool* pool);
    ~REN_cull() {}
    REN_cull(const REN_cull&) = delete;
    REN_cull& operator=(const REN_cull&) = delete;

    // Depth and box of an empty tree (the minima, then the maxima); a fatal
    // alert when the tree already holds spheres or the depth lies outside
    // 0 .. cull_max_depth.
    void reset(int depth, double x_min, double y_min, double z_min, double x_max, double y_max,
               double z_max);
    // Files item with its sphere into buckets at the deepest level whose
    // cells are at least as wide as the radius, grows the cull spheres on the
    // path and returns the bucket node that holds the item. far2 is the
    // squared far distance, -1 for none.
    REN_bucket_node* insert(double* sphere, double far2, REN_bucket_item* item,
                            REN_buckets* buckets);
    // Unlinks item from node's list; spheres and max_far2 stay as they are.
    void remove(REN_bucket_node* node, REN_bucket_item* item, REN_buckets* buckets);
    void find_make_sphere(int level, int ix, int iz, double* sphere);
    void find_make_sphere_recursive(REN_cull_node* node, int level, int ix, int iz, double* sphere);
    // Turns every centre and the box about the planet's centre.
    void rotate(UTL_geoid* geoid, double* quaternion);
    void rotate_recursive(REN_cull_node* node, UTL_geoid* geoid, double* quaternion);

    REN_cull_node* root = nullptr;
    int depth = 0; // 0 .. 31; level L has 2^L x 2^L cells
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
    UTL_lazy_mempool* pool; // not owned
};

// The fatal alert of a tree reset while it holds something; test names the
// check that failed ("spheres==NULL"), file and line are the caller's.
void REN_tree_reset_alert(const char* test, const char* file, int line);

// Grows sphere a to enclose sphere b.
void grow_sphere(double* a, double* b);
