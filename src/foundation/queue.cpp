/*
 * Passes pointers between threads under one mutex and one condition variable. Writers append at
 * the back and signal if a reader is counted in waiters; readers take from the front, or sleep
 * until a message or their deadline comes. A queue must be created before its first use and
 * destroyed after its last.
 */
#include "foundation/queue.h"

#include "foundation/thread.h"

#include <cerrno>
#include <ctime>

void UTL_message_queue_create(UTL_message_queue** q)
{
    UTL_message_queue* n = new UTL_message_queue;
    n->waiters = 0;
    UTL_os_check(pthread_mutex_init(&n->mutex, nullptr), "::pthread_mutex_init", __FILE__,
                 __LINE__);
    // Time-outs run on the monotonic clock: setting the wall clock must not
    // stretch or cut a wait.
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    UTL_os_check(pthread_cond_init(&n->condition, &attr), "::pthread_cond_init", __FILE__,
                 __LINE__);
    pthread_condattr_destroy(&attr);
    *q = n;
}

void UTL_message_queue_destroy(UTL_message_queue* q)
{
    if (!q) return;
    UTL_os_check(pthread_mutex_destroy(&q->mutex), "::pthread_mutex_destroy", __FILE__, __LINE__);
    UTL_os_check(pthread_cond_destroy(&q->condition), "::pthread_cond_desroy", __FILE__, __LINE__);
    delete q;
}

void UTL_message_queue_write(UTL_message_queue* q, void* msg)
{
    UTL_os_check(pthread_mutex_lock(&q->mutex), "pthread_mutex_lock", __FILE__, __LINE__);
    // The signal may come before the append because the mutex is still held: a woken reader cannot
    // look at the deque until the unlock.
    if (q->waiters > 0)
        UTL_os_check(pthread_cond_signal(&q->condition), "pthread_cond_signal", __FILE__, __LINE__);
    q->messages.push_back(msg);
    UTL_os_check(pthread_mutex_unlock(&q->mutex), "pthread_mutex_unlock", __FILE__, __LINE__);
}

void* UTL_message_queue_read(UTL_message_queue* q, int ms)
{
    UTL_os_check(pthread_mutex_lock(&q->mutex), "pthread_mutex_lock", __FILE__, __LINE__);
    q->waiters += 1;
    timespec deadline{};
    if (ms < -1) ms = 0; // a time-out already past
    if (ms != -1) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        // Whole seconds are carried over so that tv_nsec stays below 1000000000: with ms 1500 and
        // tv_nsec 700000000, ns is 1200000000, which adds 1 + 1 seconds and leaves 200000000.
        long long ns = deadline.tv_nsec + (long long)(ms % 1000) * 1000000;
        deadline.tv_sec += ms / 1000 + ns / 1000000000;
        deadline.tv_nsec = ns % 1000000000;
    }
    // Waking up does not prove a message is there, as another reader may have taken it, so each
    // round tests the deque again against the same deadline.
    for (;;) {
        if (!q->messages.empty()) {
            q->waiters -= 1;
            void* msg = q->messages.front();
            q->messages.pop_front();
            pthread_mutex_unlock(&q->mutex);
            return msg;
        }
        int err = ms == -1 ? pthread_cond_wait(&q->condition, &q->mutex)
                           : pthread_cond_timedwait(&q->condition, &q->mutex, &deadline);
        // A message that arrived just as the wait timed out is still taken in the next round.
        if (err == ETIMEDOUT && q->messages.empty()) {
            q->waiters -= 1;
            UTL_os_check(pthread_mutex_unlock(&q->mutex), "pthread_mutex_unlock", __FILE__,
                         __LINE__);
            return nullptr;
        }
        if (err != ETIMEDOUT) UTL_os_check(err, "pthread_cond_timedwait", __FILE__, __LINE__);
    }
}
