// The lazy memory pool: many small zeroed pieces handed out from large
// blocks, all freed at once when the pool goes. Pieces are never freed one
// by one. One thread at a time uses a pool.
//
// A piece is cleared as it is handed out, not its block as it is taken, so
// that records which write every field of their own (allocate_unzeroed)
// never pay for clearing.
//
// Records of many thousands alike that hold nothing wider than a pointer
// take packed pieces (allocate_packed), aligned and rounded to a pointer's
// size only: a 40-byte record takes 40 bytes, not 48.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class UTL_lazy_mempool
{
  public:
    // Bytes of one block taken from the heap.
    static constexpr size_t block_size = 32768;
    // Every piece starts at this alignment, so any scalar (double, pointer)
    // can live in it; sizes are rounded up to it.
    static constexpr size_t piece_align = alignof(std::max_align_t);
    // The start of each block holds the link to the block taken before it,
    // padded so that the first piece is aligned.
    static constexpr size_t link_size =
        (sizeof(void*) + piece_align - 1) / piece_align * piece_align;
    // The largest request a block can serve.
    static constexpr size_t piece_max = block_size - link_size;
    // The alignment and size step of packed pieces.
    static constexpr size_t packed_align = alignof(void*);

    UTL_lazy_mempool() {}
    ~UTL_lazy_mempool();
    UTL_lazy_mempool(const UTL_lazy_mempool&) = delete;
    UTL_lazy_mempool& operator=(const UTL_lazy_mempool&) = delete;

    // Returns n zeroed bytes, aligned for any scalar. A request of more than
    // piece_max bytes is a fatal alert; nothing is written past a block.
    void* allocate(size_t n)
    {
        void* piece = allocate_unzeroed(n);
        if (piece) std::memset(piece, 0, n);
        return piece;
    }

    // The same piece, its bytes left as they are: for a record whose every
    // field the caller writes at once.
    void* allocate_unzeroed(size_t n)
    {
        // After packed pieces the cursor may sit short of the alignment: the
        // gap counts as wasted.
        const size_t gap = (size_t)(-(uintptr_t)cursor) & (piece_align - 1);
        size_t r = n <= piece_max ? round_up(n) : 0;
        if (r == 0 || r + gap > left) return allocate_slow(n, piece_align);
        cursor += gap;
        left -= gap;
        wasted += gap;
        void* piece = cursor;
        cursor += r;
        left -= r;
        allocated += r;
        return piece;
    }

    // A packed piece of n zeroed bytes, aligned for a pointer (a record
    // with nothing of a larger alignment); the same limit on n.
    void* allocate_packed(size_t n)
    {
        void* piece = allocate_packed_unzeroed(n);
        if (piece) std::memset(piece, 0, n);
        return piece;
    }

    // The same piece, its bytes left as they are.
    void* allocate_packed_unzeroed(size_t n)
    {
        // Every piece's size is a multiple of packed_align, so the cursor
        // always is aligned for a packed piece.
        size_t r = n <= piece_max ? round_up(n, packed_align) : 0;
        if (r == 0 || r > left) return allocate_slow(n, packed_align);
        void* piece = cursor;
        cursor += r;
        left -= r;
        allocated += r;
        return piece;
    }

    // Whether a record of type T fits one piece, at the pieces' alignment.
    template <typename T> static constexpr bool fits_piece()
    {
        return sizeof(T) <= piece_max && alignof(T) <= piece_align;
    }
    // Whether it fits a packed piece.
    template <typename T> static constexpr bool fits_packed_piece()
    {
        return sizeof(T) <= piece_max && alignof(T) <= packed_align;
    }

    // Writes the totals to the log.
    void dump() const;

    // Totals in bytes, sizes counted as rounded up: all that the pool has
    // taken is allocated + wasted + left.
    size_t allocated = 0;   // pieces handed out
    size_t wasted = 0;      // free tails of blocks given up
    char* blocks = nullptr; // the newest block; its link leads to the older ones
    char* cursor = nullptr; // the next free byte of the newest block
    size_t left = 0;        // bytes still free in the newest block

  private:
    static size_t round_up(size_t n, size_t step = piece_align)
    {
        return (n + step - 1) / step * step;
    }
    // A request the newest block can't serve; sizes go up in steps of step.
    void* allocate_slow(size_t n, size_t step);
};

// The heap's policy for a program that loads large tiles and frees them
// again, over and over: up to heap_keep_bytes freed at the top of the heap
// stay with the process for the next load, instead of going back to the
// system at once and being faulted in again page by page; requests of
// heap_own_pages_bytes and more come straight from the system and go back to
// it when freed. Called once, at start-up, before the first tile.
const size_t heap_keep_bytes = (size_t)128 << 20;
const size_t heap_own_pages_bytes = (size_t)32 << 20;
void UTL_set_heap_policy();

// Gives the whole pages inside the heap memory [begin, begin + bytes) back to
// the system: they stay allocated, read as zero and take memory again only
// when written.
void UTL_release_pages(void* begin, size_t bytes);
