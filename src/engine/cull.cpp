#include "engine/cull.h"

#include "engine/atmosphere.h"
#include "foundation/alert.h"

#include <algorithm>
#include <cmath>

namespace
{

template <typename T> T* pool_new(UTL_lazy_mempool* pool)
{
    return static_cast<T*>(pool->allocate(sizeof(T)));
}

// Turns a double triple as a position, through single precision.
void turn_doubles(const double* q, double* p)
{
    float f[3] = {(float)p[0], (float)p[1], (float)p[2]};
    REN_turn_floats(q, 0, f);
    p[0] = f[0];
    p[1] = f[1];
    p[2] = f[2];
}

} // namespace

REN_buckets::REN_buckets(UTL_lazy_mempool* p, void (*d)(REN_bucket_item*)) : destroy(d), pool(p) {}

REN_buckets::~REN_buckets()
{
    if (root) remove_and_delete_recursive(root, destroy);
}

void REN_buckets::remove_and_delete_recursive(REN_bucket_node* node,
                                              void (*destroy)(REN_bucket_item*))
{
    if (node->items) destroy(node->items);
    for (REN_bucket_node* c : node->child)
        if (c) remove_and_delete_recursive(c, destroy);
}

void REN_buckets::iterate_all(void (*fn)(REN_bucket_item*, void*), void* ref)
{
    if (root) iterate_all_bucket(root, fn, ref);
}

void REN_buckets::iterate_all_bucket(REN_bucket_node* node, void (*fn)(REN_bucket_item*, void*),
                                     void* ref)
{
    if (node->items) fn(node->items, ref);
    for (REN_bucket_node* c : node->child)
        if (c) iterate_all_bucket(c, fn, ref);
}

REN_bucket_node* REN_buckets::find_make_bucket(int level, int ix, int iz)
{
    if (!root) root = pool_new<REN_bucket_node>(pool);
    REN_bucket_node* n = root;
    for (int s = level - 1; s >= 0; --s) {
        const int k = ((ix >> s) & 1) + 2 * ((iz >> s) & 1);
        if (!n->child[k]) n->child[k] = pool_new<REN_bucket_node>(pool);
        n = n->child[k];
    }
    return n;
}

REN_cull::REN_cull(UTL_lazy_mempool* p) : pool(p) {}

void REN_cull::reset(int d, double x0, double y0, double z0, double x1, double y1, double z1)
{
    if (root) REN_tree_reset_alert("spheres==NULL", __FILE__, __LINE__);
    // The layer drawing walks a tree with a stack of one entry per level.
    if (d < 0 || d > cull_max_depth) REN_tree_reset_alert("depth<=31", __FILE__, __LINE__);
    depth = d;
    x_min = x0;
    y_min = y0;
    z_min = z0;
    x_max = x1;
    y_max = y1;
    z_max = z1;
}

REN_bucket_node* REN_cull::insert(double* sphere, double far2, REN_bucket_item* item,
                                  REN_buckets* buckets)
{
    const double ex = x_max - x_min, ez = z_max - z_min;
    const double r = sphere[3];
    const double f = std::max(r / ex, r / ez);
    int level = 0;
    if (depth > 0 && !(2 * f > 1)) {
        level = 1;
        for (int l = depth; l >= 1; --l)
            if (f * std::ldexp(1.0, l) <= 1) {
                level = l;
                break;
            }
    }
    const int n = 1 << level;
    auto cell = [n](double v) {
        v = std::min(std::max(v, 0.0), (double)(n - 1));
        return (int)v;
    };
    const int ix = cell((sphere[0] - x_min) / ex * n);
    const int iz = cell((sphere[2] - z_min) / ez * n);

    REN_bucket_node* node = buckets->find_make_bucket(level, ix, iz);
    item->next = node->items;
    node->items = item;
    if (far2 == -1 || buckets->max_far2 == -1)
        buckets->max_far2 = -1;
    else
        buckets->max_far2 = std::max(buckets->max_far2, far2);

    if (!root) root = pool_new<REN_cull_node>(pool);
    find_make_sphere_recursive(root, level, ix, iz, sphere);
    return node;
}

void REN_cull::remove(REN_bucket_node* node, REN_bucket_item* item, REN_buckets*)
{
    for (REN_bucket_item** p = &node->items; *p; p = &(*p)->next)
        if (*p == item) {
            *p = item->next;
            return;
        }
}

void REN_cull::find_make_sphere(int level, int ix, int iz, double* sphere)
{
    if (!root) root = pool_new<REN_cull_node>(pool);
    find_make_sphere_recursive(root, level, ix, iz, sphere);
}

void REN_cull::find_make_sphere_recursive(REN_cull_node* node, int level, int ix, int iz,
                                          double* sphere)
{
    if (level > 0) {
        const int s = level - 1;
        const int k = (ix >> s) + 2 * (iz >> s);
        if (!node->child[k]) node->child[k] = pool_new<REN_cull_node>(pool);
        const int mask = (1 << s) - 1;
        find_make_sphere_recursive(node->child[k], s, ix & mask, iz & mask, sphere);
        grow_sphere(node->sphere, node->child[k]->sphere);
    } else {
        grow_sphere(node->sphere, sphere);
    }
}

void REN_cull::rotate(UTL_geoid* geoid, double* q)
{
    if (root) rotate_recursive(root, geoid, q);
    double lo[3] = {x_min, y_min, z_min}, hi[3] = {x_max, y_max, z_max};
    turn_doubles(q, lo);
    turn_doubles(q, hi);
    x_min = lo[0];
    y_min = lo[1];
    z_min = lo[2];
    x_max = hi[0];
    y_max = hi[1];
    z_max = hi[2];
}

void REN_cull::rotate_recursive(REN_cull_node* node, UTL_geoid* geoid, double* q)
{
    turn_doubles(q, node->sphere);
    for (REN_cull_node* c : node->child)
        if (c) rotate_recursive(c, geoid, q);
}

void REN_tree_reset_alert(const char* test, const char* file, int line)
{
    __MACIBM_alert(
        0, "Error! Possibly an out of range vector! Attach the debugger and see who called this!",
        test, "reset", "Please report this problem to the makers of this program.", ALERT_fatal,
        file, line);
}

void grow_sphere(double* a, double* b)
{
    if (b[3] == 0) return;
    if (a[3] == 0) {
        std::copy(b, b + 4, a);
        return;
    }
    const float dx = (float)(b[0] - a[0]), dy = (float)(b[1] - a[1]), dz = (float)(b[2] - a[2]);
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float dr = (float)(a[3] - b[3]);
    if (dr * dr >= d2) {
        // One lies inside the other.
        if (!(b[3] <= a[3])) std::copy(b, b + 4, a);
        return;
    }
    double u[3] = {dx, dy, dz};
    const double d = std::sqrt((double)d2);
    if (d != 0)
        for (double& c : u)
            c /= d;
    double pb[3], pa[3];
    for (int i = 0; i < 3; ++i) {
        pb[i] = b[i] + b[3] * u[i];
        pa[i] = a[i] - a[3] * u[i];
    }
    const float ex = (float)(pb[0] - pa[0]), ey = (float)(pb[1] - pa[1]),
                ez = (float)(pb[2] - pa[2]);
    for (int i = 0; i < 3; ++i)
        a[i] = (pa[i] + pb[i]) / 2;
    a[3] = std::sqrt(ex * ex + ey * ey + ez * ez) / 2;
}
