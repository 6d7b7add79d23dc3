/*
 * Checks a pool that cuts zeroed pieces from fixed-size blocks: its layout constants, its totals
 * and the memory it returns. A piece comes from the current block while it fits; otherwise the
 * rest of that block is counted as wasted and a new block is taken. Expected totals are written in
 * terms of the pool's own constants, not as byte counts. The dump test also goes through the
 * global log xer.
 */
#include "foundation/mempool.h"

#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using Pool = UTL_lazy_mempool;

static bool zeroed(const void* p, size_t n)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST(Mempool, BlockLayoutHoldsAPointerLinkAndAlignsPieces)
{
    // The link takes up the front of a block and the pieces follow it, so its size must hold a
    // pointer and also be a multiple of the alignments, or the first piece would start misaligned.
    EXPECT_GE(Pool::link_size, sizeof(void*));
    EXPECT_EQ(Pool::link_size % alignof(double), 0u);
    EXPECT_EQ(Pool::link_size % alignof(void*), 0u);
    EXPECT_EQ(Pool::piece_max, Pool::block_size - Pool::link_size);
}

// Each row: the request sizes in order, then the totals expected after them.
struct PoolCase {
    const char* name;
    std::vector<size_t> sizes;
    // Bytes after rounding: handed out, given up at the end of blocks, and still free in the
    // current block.
    size_t allocated, wasted, left;
};

// Traced for {A, M, 3 * A}: A leaves M - A, too little for M, so M - A is wasted and a second
// block is filled. The last request opens a third block, giving 4 * A + M allocated and M - 3 * A
// left.
TEST(Mempool, ArithmeticOfRequests)
{
    const size_t A = Pool::piece_align, M = Pool::piece_max;
    const PoolCase cases[] = {
        {"first request takes a block", {A}, A, 0, M - A},
        {"sizes round up to the alignment", {1, A + 1}, 3 * A, 0, M - 3 * A},
        {"a zero request gets the smallest piece", {0}, A, 0, M - A},
        {"exactly what is left stays in the block", {A, M - A}, M, 0, 0},
        {"the next request then wastes nothing", {A, M - A, A}, M + A, 0, M - A},
        {"a full-block request fills a block by itself", {M}, M, 0, 0},
        {"a request that doesn't fit gives up the tail", {A, M}, A + M, M - A, 0},
        {"and the block after continues", {A, M, 3 * A}, 4 * A + M, M - A, M - 3 * A},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool;
        size_t blocks = 0;
        for (size_t n : c.sizes) {
            char* before = pool.blocks;
            void* p = pool.allocate(n);
            // pool.blocks changes when a request takes a new block, so comparing it before and
            // after counts the blocks.
            if (pool.blocks != before) ++blocks;
            EXPECT_EQ((uintptr_t)p % alignof(std::max_align_t), 0u);
            EXPECT_TRUE(zeroed(p, n));
        }
        EXPECT_EQ(pool.allocated, c.allocated);
        EXPECT_EQ(pool.wasted, c.wasted);
        EXPECT_EQ(pool.left, c.left);
        // Each usable byte of each block is in exactly one total. For {A, M} that is (A + M) + (M
        // - A) + 0 = 2 * M.
        EXPECT_EQ(pool.allocated + pool.wasted + pool.left, blocks * M);
    }
}

// Packed pieces (P) take a pointer's size steps and alignment; a plain piece
// after them starts at the plain alignment again, the gap counted as wasted.
TEST(Mempool, PackedPiecesTakeTheirOwnSize)
{
    const size_t A = Pool::piece_align, P = Pool::packed_align, M = Pool::piece_max;
    // With equal alignments the gap A - P would be 0, and the row about skipping it would show
    // nothing.
    static_assert(Pool::packed_align < Pool::piece_align, "packing saves something here");
    struct Request {
        size_t n;
        bool packed;
    };
    struct {
        const char* name;
        std::vector<Request> requests;
        // In the gap row the packed piece ends at P and the plain one must start at A, so A - P is
        // wasted and 2 * A of the block is gone.
        size_t allocated, wasted, left;
    } cases[] = {
        {"packed sizes round up to a pointer", {{5 * P - 1, true}, {1, true}}, 6 * P, 0, M - 6 * P},
        {"a zero request gets the smallest packed piece", {{0, true}}, P, 0, M - P},
        {"a plain piece after an odd packed one skips the gap",
         {{P, true}, {A, false}},
         P + A,
         A - P,
         M - 2 * A},
        {"a packed piece that doesn't fit takes a new block",
         {{M - P, true}, {2 * P, true}},
         M + P,
         P,
         M - 2 * P},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool;
        for (const Request& r : c.requests) {
            void* p = r.packed ? pool.allocate_packed(r.n) : pool.allocate(r.n);
            EXPECT_EQ((uintptr_t)p % (r.packed ? P : A), 0u);
            EXPECT_TRUE(zeroed(p, r.n));
            // Dirties the piece, so that a later one overlapping these bytes fails its zero check.
            memset(p, 0xCD, r.n);
        }
        EXPECT_EQ(pool.allocated, c.allocated);
        EXPECT_EQ(pool.wasted, c.wasted);
        EXPECT_EQ(pool.left, c.left);
    }
}

// Pieces hold doubles and pointers, never overlap, and stay inside their
// block (the sanitizer checks every write below).
TEST(Mempool, PiecesHoldScalarsWithoutOverlap)
{
    Pool pool;
    std::vector<std::pair<char*, size_t>> pieces;
    for (size_t i = 0; i < 3000; ++i) {
        // Scattered sizes from 1 to 200: i = 0 asks for 1 byte, i = 6 for 1 + 222 % 200 = 23.
        size_t n = 1 + (i * 37) % 200;
        char* p = static_cast<char*>(pool.allocate(n));
        ASSERT_TRUE(zeroed(p, n));
        // The fill comes before the double, which would otherwise be overwritten. Even a one-byte
        // request has room for the double, as sizes round up to the piece alignment.
        memset(p, 0xAB, n);
        *reinterpret_cast<double*>(p) = 1.5;
        pieces.push_back({p, n});
    }
    for (size_t i = 1; i < pieces.size(); ++i) {
        char* a = pieces[i - 1].first;
        char* b = pieces[i].first;
        // Within one block pieces follow each other; across blocks they don't meet.
        if (b > a) {
            EXPECT_GE((size_t)(b - a), pieces[i - 1].second);
        }
        // Read back once all requests are done, so damage done by any later piece can show, not
        // just by the next one.
        EXPECT_EQ(*reinterpret_cast<double*>(a), 1.5);
    }
}

// Also runs the destructor of a pool that never took a block; the first block comes with the first
// request.
TEST(Mempool, EmptyPoolFreesNothing)
{
    Pool pool;
    EXPECT_EQ(pool.blocks, nullptr);
    EXPECT_EQ(pool.allocated + pool.wasted + pool.left, 0u);
}

TEST(Mempool, DumpWritesTheTotalsToTheLog)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    Pool pool;
    // Leaves one alignment step free. The next request needs two, so that step is wasted and a
    // second block opened, which gives each of the three logged totals a nonzero value.
    pool.allocate(Pool::piece_max - Pool::piece_align);
    pool.allocate(2 * Pool::piece_align);
    pool.dump();
    // Closing flushes the log, so the read below sees the whole text.
    xer.close();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt"),
              "Total memory allocated: " + std::to_string(Pool::piece_max + Pool::piece_align) +
                  "\nTotal wasted memory: " + std::to_string(Pool::piece_align) +
                  "\nTotal ready memory: " +
                  std::to_string(Pool::piece_max - 2 * Pool::piece_align) + "\n");
}

// One byte over piece_max wouldn't fit even an empty block. The pool ends the program with status
// 1 instead of returning null, so callers get no null to test for on this path.
TEST(MempoolDeathTest, OversizeRequestIsAFatalAlert)
{
    EXPECT_EXIT(
        {
            Pool pool;
            pool.allocate(Pool::piece_max + 1);
        },
        testing::ExitedWithCode(1), "memory pool was asked for more than one block holds");
}
