#include "foundation/mempool.h"

#include "foundation/alert.h"
#include "foundation/globals.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

UTL_lazy_mempool::~UTL_lazy_mempool()
{
    char* b = blocks;
    while (b) {
        char* older;
        memcpy(&older, b, sizeof older);
        free(b);
        b = older;
    }
}

// A request that does not fit the newest block (or an empty pool): the
// block's free tail is given up and a new block taken (uncleared: pieces are
// cleared as they are handed out). A size of 0 gets the smallest piece, so
// every piece has its own address.
void* UTL_lazy_mempool::allocate_slow(size_t n, size_t step)
{
    if (n > piece_max) {
        MACIBM_alert(0, "The memory pool was asked for more than one block holds.",
                     "Asked for " + std::to_string(n) + " bytes; a block serves at most " +
                         std::to_string(piece_max) + ".",
                     "", "", 2);
        return nullptr;
    }
    if (n == 0) return step == piece_align ? allocate_unzeroed(1) : allocate_packed_unzeroed(1);
    size_t r = round_up(n, step);
    char* b = static_cast<char*>(malloc(block_size));
    if (!b) throw std::bad_alloc();
    memcpy(b, &blocks, sizeof blocks);
    wasted += left;
    blocks = b;
    cursor = b + link_size + r;
    left = piece_max - r;
    allocated += r;
    return b + link_size;
}

void UTL_lazy_mempool::dump() const
{
    xer << "Total memory allocated: " << allocated << "\n";
    xer << "Total wasted memory: " << wasted << "\n";
    xer << "Total ready memory: " << left << "\n";
}

void UTL_set_heap_policy()
{
    mallopt(M_TRIM_THRESHOLD, (int)heap_keep_bytes);
    mallopt(M_MMAP_THRESHOLD, (int)heap_own_pages_bytes);
}

void UTL_release_pages(void* begin, size_t bytes)
{
    static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t b = ((uintptr_t)begin + page - 1) & ~(page - 1);
    const uintptr_t e = ((uintptr_t)begin + bytes) & ~(page - 1);
    if (e > b) madvise((void*)b, e - b, MADV_DONTNEED);
}
