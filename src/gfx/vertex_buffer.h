// Chunked vertex buffers: vertex or index data of many display lists,
// appended in any interleaving while the lists are filled, then packed into
// one contiguous store (one heap block or one GL buffer object).
//
// Each list writes into a subregion of its own, which grows by chunks of
// 1024 bytes, so appending never moves written data and never needs the
// final size. Finalising makes each subregion's data one contiguous run of
// the store and records its byte offset there.
//
// The chunks of all subregions are carved from slabs that the buffer takes
// from the heap in growing steps (a few chunks for a small buffer, up to
// chunky_slab_max_chunks for a big one). Packing gives each slab's pages back
// to the system as soon as its chunks are copied, and frees the slabs once
// the data is packed; they also go when the buffer goes.
#pragma once

#include <cstdint>
#include <cstring>

struct chunky_chunk_t {
    chunky_chunk_t* next;
    uint32_t free_bytes; // 1024 in a new chunk
    unsigned char bytes[1024];
};

class OGL_chunkybuffer;

// A heap block of chunks, chained newest first; the chunks follow it.
struct chunky_slab_t {
    chunky_slab_t* next;
    size_t chunks;
};

// The chunks of a buffer's first slab and of its largest.
const size_t chunky_slab_min_chunks = 4;
const size_t chunky_slab_max_chunks = 256;

struct chunky_subregion_t {
    chunky_subregion_t* next;    // next subregion of the same buffer
    chunky_chunk_t* first_chunk; // null once the data is in the store
    chunky_chunk_t* cur_chunk;   // the chunk being written
    unsigned char* cursor;       // where the next value goes in cur_chunk
    int offset;                  // byte offset of the data in the finalised store
    OGL_chunkybuffer* owner;     // the buffer whose slabs hold the chunks
};

class OGL_chunkybuffer
{
  public:
    unsigned char* data; // the heap block, or the buffer object's address while mapped
    uint32_t vbo_name;   // GL buffer object; 0 when the data is not in one
    int total_bytes;     // set by the offset pass
    chunky_subregion_t* first_subregion;
    chunky_subregion_t* last_subregion;
    chunky_slab_t* slabs;        // newest first
    chunky_chunk_t* slab_cursor; // the next free chunk of the newest slab
    size_t slab_left;            // chunks still free in it

    OGL_chunkybuffer();
    // Releases the chunks, the heap block and the buffer object; a mapped
    // buffer object is unmapped first. Leaves no array or element-array
    // buffer bound when it had a buffer object.
    ~OGL_chunkybuffer();
    OGL_chunkybuffer(const OGL_chunkybuffer&) = delete;
    OGL_chunkybuffer& operator=(const OGL_chunkybuffer&) = delete;

    // A new, empty subregion at the end of the list.
    chunky_subregion_t* new_subregion();
    // A fresh, empty chunk from the newest slab, or from a new one.
    chunky_chunk_t* take_chunk();

    // The offset pass alone: each subregion's offset and total_bytes.
    void calc_offsets();
    // Packs all data into one heap block (data). Nothing may be appended
    // afterwards. A buffer is finalised once.
    void finalize_mem();
    // Packs all data into a new buffer object (vbo_name), static or stream
    // usage; it stays bound as the array buffer. Needs glExt.vbo_avail.
    void finalize_vbo(int static_draw);

    // Map the buffer object for reading and writing (data = its address) and
    // unmap it again; nothing for a buffer without a buffer object.
    void map();
    void unmap();

  private:
    void free_slabs();
    template <class Put> void drain_chunks(Put put);
};

// Starts a new chunk when the current one has no room left. Values are 4
// bytes and chunks 1024, so a chunk is filled completely (256 values) and no
// value is ever split.
void chunky_new_chunk(chunky_subregion_t* sub);

// Appends one 32-bit value.
inline void chunky_append_word(chunky_subregion_t* sub, uint32_t word)
{
    if (sub->cur_chunk->free_bytes < 4) chunky_new_chunk(sub);
    std::memcpy(sub->cursor, &word, 4);
    sub->cur_chunk->free_bytes -= 4;
    sub->cursor += 4;
}

inline void chunky_append_word(chunky_subregion_t* sub, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    chunky_append_word(sub, word);
}
