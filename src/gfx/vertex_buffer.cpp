/*
 * Gathers the data of many subregions in chunks and packs it into one store, a heap block or a GL
 * buffer object. Subregions draw chunks from the buffer's shared slabs through take_chunk, so one
 * subregion's chunks may lie in several slabs. Both finalize methods run the same sequence:
 * calc_offsets while the chunk lists still exist, the store's allocation, drain_chunks to fill it,
 * then free_slabs. The destructor copes with a buffer at any stage, finalised or not.
 */
#include "gfx/vertex_buffer.h"

#include "gfx/extensions.h"
#include "gfx/gl_state.h"

#include "foundation/mempool.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// take_chunk places the first chunk directly behind the slab header, so a header size that broke
// this would misalign every chunk.
static_assert(sizeof(chunky_slab_t) % alignof(chunky_chunk_t) == 0,
              "the chunks after a slab's header are aligned");

// A chunk that took three 4-byte values has 1012 bytes free, which gives 1024 - 1012 = 12.
static uint32_t used_bytes(const chunky_chunk_t* c)
{
    return (uint32_t)sizeof(c->bytes) - c->free_bytes;
}

// The chunk left behind keeps its free_bytes, from which the packing later learns how much of it
// to copy.
void chunky_new_chunk(chunky_subregion_t* sub)
{
    chunky_chunk_t* c = sub->owner->take_chunk();
    sub->cur_chunk->next = c;
    sub->cur_chunk = c;
    sub->cursor = c->bytes;
}

OGL_chunkybuffer::OGL_chunkybuffer()
    : data(nullptr), vbo_name(0), total_bytes(0), first_subregion(nullptr), last_subregion(nullptr),
      slabs(nullptr), slab_cursor(nullptr), slab_left(0)
{
}

// A new slab is taken only when the newest has no chunk left, so every older slab is fully handed
// out; drain_chunks counts on this. Slabs hold 4, 8, 16 and so on up to 256 chunks, then 256 each.
chunky_chunk_t* OGL_chunkybuffer::take_chunk()
{
    if (slab_left == 0) {
        // Each slab twice the one before, up to the largest.
        const size_t n =
            slabs ? std::min(2 * slabs->chunks, chunky_slab_max_chunks) : chunky_slab_min_chunks;
        void* block = std::malloc(sizeof(chunky_slab_t) + n * sizeof(chunky_chunk_t));
        if (!block) throw std::bad_alloc();
        chunky_slab_t* slab = static_cast<chunky_slab_t*>(block);
        slab->next = slabs;
        slab->chunks = n;
        slabs = slab;
        slab_cursor = reinterpret_cast<chunky_chunk_t*>(slab + 1);
        slab_left = n;
    }
    chunky_chunk_t* c = slab_cursor++;
    --slab_left;
    // The slab is raw malloc memory, so both fields must be set here; the bytes stay uninitialised
    // until written.
    c->next = nullptr;
    c->free_bytes = sizeof(c->bytes);
    return c;
}

void OGL_chunkybuffer::free_slabs()
{
    for (chunky_slab_t* s = slabs; s;) {
        chunky_slab_t* next = s->next;
        std::free(s);
        s = next;
    }
    // The reset lets the destructor call this again after a finalize, and finds nothing to free.
    slabs = nullptr;
    slab_cursor = nullptr;
    slab_left = 0;
}

OGL_chunkybuffer::~OGL_chunkybuffer()
{
    if (vbo_name != 0) {
        // A mapped buffer object's address is the GL's, not a heap block.
        if (data) unmap();
        OGL_bind_vbo(0);
        OGL_bind_vbo_ind(0);
        glExt.glDeleteBuffersARB(1, &vbo_name);
    }
    // Here data is the heap block or null, as unmap has cleared a mapped address.
    std::free(data);
    for (chunky_subregion_t* s = first_subregion; s;) {
        chunky_subregion_t* next = s->next;
        delete s;
        s = next;
    }
    free_slabs();
}

chunky_subregion_t* OGL_chunkybuffer::new_subregion()
{
    chunky_subregion_t* s = new chunky_subregion_t;
    s->next = nullptr;
    s->owner = this;
    // Even an empty subregion takes a chunk, so appending never has to test for a null cur_chunk.
    s->first_chunk = s->cur_chunk = take_chunk();
    s->cursor = s->first_chunk->bytes;
    s->offset = 0;
    if (last_subregion)
        last_subregion->next = s;
    else
        first_subregion = s;
    last_subregion = s;
    return s;
}

// Must run before drain_chunks, which empties the chunk lists; afterwards every offset would come
// out 0. If the first subregion holds 300 values, the second starts at 1200. An empty subregion
// shares its offset with the next one.
void OGL_chunkybuffer::calc_offsets()
{
    int total = 0;
    for (chunky_subregion_t* s = first_subregion; s; s = s->next) {
        s->offset = total;
        for (chunky_chunk_t* c = s->first_chunk; c; c = c->next)
            total += (int)used_bytes(c);
    }
    total_bytes = total;
}

// Hands each chunk's used bytes, in store order, to put(offset, bytes,
// count); the subregions keep no chunks after. A slab whose every chunk has
// been handed over gives its pages back to the system at once (the heap
// block stays until free_slabs), so that the store being filled and the
// chunks it is filled from are never both held whole.
template <class Put> void OGL_chunkybuffer::drain_chunks(Put put)
{
    // The slabs by address, each with its chunks still to hand over.
    struct slab_left_t {
        const unsigned char* begin;
        const unsigned char* end;
        size_t left;
    };
    std::vector<slab_left_t> left;
    for (chunky_slab_t* s = slabs; s; s = s->next) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(s + 1);
        // Only the newest slab can have chunks never handed out: with 8 chunks and slab_left 3, 5
        // are awaited. Counting all 8 would keep its count from reaching 0.
        const size_t taken = s == slabs ? s->chunks - slab_left : s->chunks;
        left.push_back({b, b + s->chunks * sizeof(chunky_chunk_t), taken});
    }
    std::sort(left.begin(), left.end(),
              [](const slab_left_t& a, const slab_left_t& b) { return a.begin < b.begin; });
    slab_left_t* last = nullptr;
    int at = 0;
    for (chunky_subregion_t* s = first_subregion; s; s = s->next) {
        for (chunky_chunk_t* c = s->first_chunk; c;) {
            // Read before the slab's pages can be released below, since the chunk's contents can't
            // be relied on after that.
            chunky_chunk_t* next = c->next;
            uint32_t n = used_bytes(c);
            if (n) put(at, c->bytes, n);
            at += (int)n;
            const unsigned char* p = reinterpret_cast<const unsigned char*>(c);
            // Neighbouring chunks often share a slab, so the last one found is tried first.
            // Otherwise the search finds the first slab beginning beyond p, and the one before it
            // holds the chunk.
            if (!last || p < last->begin || p >= last->end) {
                last = &*std::upper_bound(left.begin(), left.end(), p,
                                          [](const unsigned char* q, const slab_left_t& e) {
                                              return q < e.begin;
                                          }) -
                       1;
            }
            // Empty chunks count too, as they were taken from the slab. The released range starts
            // after the header, which free_slabs still reads.
            if (--last->left == 0)
                UTL_release_pages(const_cast<unsigned char*>(last->begin),
                                  (size_t)(last->end - last->begin));
            c = next;
        }
        s->first_chunk = nullptr;
        s->cur_chunk = nullptr;
    }
}

void OGL_chunkybuffer::finalize_mem()
{
    calc_offsets();
    // An empty buffer asks for 1 byte, because malloc(0) may return null.
    data = (unsigned char*)std::malloc(total_bytes > 0 ? (size_t)total_bytes : 1);
    unsigned char* block = data;
    drain_chunks([block](int at, const unsigned char* bytes, uint32_t n) {
        std::memcpy(block + at, bytes, n);
    });
    free_slabs();
}

void OGL_chunkybuffer::finalize_vbo(int static_draw)
{
    calc_offsets();
    glExt.glGenBuffersARB(1, &vbo_name);
    unsigned long name = vbo_name;
    OGL_bind_vbo(name);
    // The null pointer reserves the store without filling it; the drain then writes each chunk at
    // its offset into the buffer bound here.
    glExt.glBufferDataARB(GL_ARRAY_BUFFER_ARB, total_bytes, nullptr,
                          static_draw ? GL_STATIC_DRAW_ARB : GL_STREAM_DRAW_ARB);
    data = nullptr;
    drain_chunks([](int at, const unsigned char* bytes, uint32_t n) {
        glExt.glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, at, n, bytes);
    });
    free_slabs();
}

// Leaves the buffer object bound as the array buffer; GL returns null when it can't map, and data
// is then null.
void OGL_chunkybuffer::map()
{
    if (vbo_name == 0) return;
    unsigned long name = vbo_name;
    OGL_bind_vbo(name);
    data = (unsigned char*)glExt.glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_WRITE_ARB);
}

void OGL_chunkybuffer::unmap()
{
    // Returning early also keeps data intact for a heap store, whose block the destructor must
    // still free.
    if (vbo_name == 0) return;
    unsigned long name = vbo_name;
    OGL_bind_vbo(name);
    glExt.glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
    OGL_bind_vbo(0);
    data = nullptr;
}
