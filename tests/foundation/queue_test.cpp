#include "foundation/queue.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

static void* msg(intptr_t n)
{
    return (void*)n;
}

// Returns once n readers wait inside UTL_message_queue_read.
static void wait_for_readers(UTL_message_queue* q, int n)
{
    for (int waiting = 0; waiting < n; std::this_thread::yield()) {
        pthread_mutex_lock(&q->mutex);
        waiting = q->waiters;
        pthread_mutex_unlock(&q->mutex);
    }
}

struct Queue {
    UTL_message_queue* q = nullptr;
    Queue() { UTL_message_queue_create(&q); }
    ~Queue() { UTL_message_queue_destroy(q); }
};

TEST(Queue, TimeOutZeroOnlyPolls)
{
    Queue q;
    EXPECT_EQ(UTL_message_queue_read(q.q, 0), nullptr);
    EXPECT_EQ(q.q->waiters, 0);
    UTL_message_queue_write(q.q, msg(7));
    EXPECT_EQ(UTL_message_queue_read(q.q, 0), msg(7));
    EXPECT_EQ(q.q->waiters, 0);
}

// Correctness of the wait, not its speed: it must not come back before the
// time-out has passed when nothing is written.
TEST(Queue, TimedReadWaitsItsTimeThenReturnsNull)
{
    Queue q;
    auto start = Clock::now();
    EXPECT_EQ(UTL_message_queue_read(q.q, 150), nullptr);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(q.q->waiters, 0);
}

TEST(Queue, TimedReadTakesAMessageWrittenDuringTheWait)
{
    Queue q;
    std::thread writer([&] {
        wait_for_readers(q.q, 1);
        UTL_message_queue_write(q.q, msg(42));
    });
    EXPECT_EQ(UTL_message_queue_read(q.q, 60000), msg(42));
    writer.join();
}

TEST(Queue, MessagesComeOutInTheOrderWritten)
{
    Queue q;
    for (intptr_t i = 1; i <= 5; ++i)
        UTL_message_queue_write(q.q, msg(i));
    for (intptr_t i = 1; i <= 5; ++i)
        EXPECT_EQ(UTL_message_queue_read(q.q, -1), msg(i));
}

// Several readers waiting without limit: each message reaches exactly one of
// them, and every reader comes back.
TEST(Queue, EachWaitingReaderGetsExactlyOneMessage)
{
    Queue q;
    const int readers = 3;
    std::vector<void*> got(readers);
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i)
        threads.emplace_back([&, i] { got[i] = UTL_message_queue_read(q.q, -1); });
    wait_for_readers(q.q, readers);
    for (intptr_t i = 1; i <= readers; ++i)
        UTL_message_queue_write(q.q, msg(i));
    for (std::thread& t : threads)
        t.join();
    std::set<void*> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct, (std::set<void*>{msg(1), msg(2), msg(3)}));
    EXPECT_EQ(q.q->waiters, 0);
}

// Several readers on one queue: messages are handed out oldest first, so
// every reader receives its share in the order written, and none is lost.
TEST(Queue, FirstInFirstOutWithSeveralReaders)
{
    Queue q;
    const int readers = 4, total = 2000;
    std::vector<std::vector<intptr_t>> seen(readers);
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r)
        threads.emplace_back([&, r] {
            for (;;) {
                intptr_t m = (intptr_t)UTL_message_queue_read(q.q, -1);
                if (m < 0) return;
                seen[r].push_back(m);
            }
        });
    for (intptr_t i = 1; i <= total; ++i)
        UTL_message_queue_write(q.q, msg(i));
    for (int r = 0; r < readers; ++r)
        UTL_message_queue_write(q.q, msg(-1));
    for (std::thread& t : threads)
        t.join();

    std::set<intptr_t> all;
    for (const auto& s : seen) {
        for (size_t i = 1; i < s.size(); ++i)
            EXPECT_LT(s[i - 1], s[i]);
        all.insert(s.begin(), s.end());
    }
    EXPECT_EQ(all.size(), (size_t)total);
}

TEST(Queue, DestroyDropsUnreadMessagesButNotWhatTheyPointTo)
{
    int target = 5;
    {
        Queue q;
        UTL_message_queue_write(q.q, &target);
        UTL_message_queue_write(q.q, &target);
    }
    EXPECT_EQ(target, 5);
}
