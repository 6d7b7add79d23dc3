/*
 * Owns a layer's drawing state and its trees of patches, objects and cars, frees their items and
 * turns them all by a given rotation. rotate_layer packs the rotation and the geoid into one
 * reference and gives each tree a callback that walks linked items; patches go one step deeper and
 * turn the vertex data of their display lists through rotate_xdl.
 */
#include "engine/layer.h"

#include "engine/atmosphere.h"
#include "engine/graphstate.h"

#include <new>

UTL_geoid* async_geoid = nullptr;
double* async_quat = nullptr;

scene_patch_struct::scene_patch_struct(xdl* l) : list(l)
{
    next = nullptr;
}

scene_patch_struct::~scene_patch_struct()
{
    if (list) xdl_destroy(list);
}

REN_layer::REN_layer(UTL_lazy_mempool* pool)
    : lit_fn(lit_for_scenery), patches(pool, kill_patches), objects(pool, kill_objects),
      cars(pool, kill_cars)
{
}

REN_layer::~REN_layer()
{
    delete state;
    // The trees go cars, objects, patches: the reverse of their order here.
}

// Takes ownership of gs. The old state is deleted first, so gs must not be the one already held;
// null leaves the layer without a state.
void REN_layer::set_graphics_state(REN_graphstate* gs)
{
    delete state;
    state = gs;
}

int lit_for_scenery(int)
{
    return 1;
}

void kill_patches(REN_bucket_item* first)
{
    while (first) {
        // The link is read before the delete, since it lies in the item being freed.
        REN_bucket_item* n = first->next;
        delete static_cast<scene_patch_struct*>(first);
        first = n;
    }
}

// Object placement and car records are plain heap records with nothing to
// destroy; they are freed as the storage they are.
void kill_objects(REN_bucket_item* first)
{
    while (first) {
        REN_bucket_item* n = first->next;
        ::operator delete(first);
        first = n;
    }
}

void kill_cars(REN_bucket_item* first)
{
    kill_objects(first);
}

void REN_layer::rotate_layer(UTL_geoid* geo, double* rotation)
{
    REN_rotate_ref ref = {rotation, geo};
    patches.iterate_all(rotate_patches, &ref);
    objects.iterate_all(rotate_objects, &ref);
    cars.iterate_all(rotate_cars, &ref);
}

void rotate_patches(REN_bucket_item* first, void* ref)
{
    const double* q = static_cast<REN_rotate_ref*>(ref)->rotation;
    for (; first; first = first->next) {
        scene_patch_struct* p = static_cast<scene_patch_struct*>(first);
        REN_turn_position(q, p->x, p->y, p->z);
        if (p->list) xdl_process(p->list, rotate_xdl, ref);
    }
}

void rotate_objects(REN_bucket_item* first, void* ref)
{
    const double* q = static_cast<REN_rotate_ref*>(ref)->rotation;
    for (; first; first = first->next) {
        REN_object_item_head* o = static_cast<REN_object_item_head*>(first);
        REN_turn_position(q, o->x, o->y, o->z);
    }
}

void rotate_cars(REN_bucket_item* first, void* ref)
{
    const double* q = static_cast<REN_rotate_ref*>(ref)->rotation;
    for (; first; first = first->next) {
        REN_car_item_head* c = static_cast<REN_car_item_head*>(first);
        REN_turn_floats(q, 0, c->leg_start);
        REN_turn_floats(q, 0, c->leg_end);
        // REN_turn_floats works in place on floats, so the first three sphere values go through a
        // float copy and back.
        float s[3] = {(float)c->sphere[0], (float)c->sphere[1], (float)c->sphere[2]};
        REN_turn_floats(q, 0, s);
        for (int i = 0; i < 3; ++i)
            c->sphere[i] = s[i];
    }
}

void rotate_xdl(float* data, int count, int stride, int is_normal, void* ref)
{
    const double* q = static_cast<REN_rotate_ref*>(ref)->rotation;
    // The stride counts floats, as data is a float pointer: with a stride of 8 the next entry
    // starts 8 floats further on.
    for (int i = 0; i < count; ++i, data += stride)
        REN_turn_floats(q, is_normal, data);
}
