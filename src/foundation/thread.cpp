/*
 * Wraps POSIX threads and mutexes and runs queued calls on a pool of workers. THREAD_run_async
 * fills a call record and writes it to the shared call queue; a worker runs it, stores the outcome
 * under the record's lock and posts the cookie to that record's own reply queue, where
 * THREAD_is_done waits. THREAD_cleanup then hands out the result and puts the record on a free
 * list, which has its own mutex, for a later call. THREAD_init has to come before the first call,
 * and THREAD_shutdown ends the workers before it destroys the queue they read.
 */
#include "foundation/thread.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/queue.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// [SECTION] Thread and mutex wrappers

// The number is formatted into a local buffer, not a shared scratch string:
// two threads may fail at once.
void UTL_os_check(int err, const char* call, const char* file, int line)
{
    // The pthread functions return the error number instead of setting errno, so the wrappers pass
    // their return value straight in; 22 is shown as err=22.000000.
    if (err == 0) return;
    char num[64];
    snprintf(num, sizeof num, "err=%f", (double)(float)err);
    __MACIBM_alert(0, std::string("\"") + call + "\" OS error", num, "", "", 2, file, line);
}

void UTL_critical_section_create(UTL_critical_section* cs)
{
    UTL_os_check(pthread_mutex_init(cs, nullptr), "::pthread_mutex_init", __FILE__, __LINE__);
}

void UTL_critical_section_destroy(UTL_critical_section* cs)
{
    UTL_os_check(pthread_mutex_destroy(cs), "::pthread_mutex_destroy", __FILE__, __LINE__);
}

void UTL_critical_section_lock(UTL_critical_section* cs)
{
    UTL_os_check(pthread_mutex_lock(cs), "pthread_mutex_lock", __FILE__, __LINE__);
}

void UTL_critical_section_unlock(UTL_critical_section* cs)
{
    UTL_os_check(pthread_mutex_unlock(cs), "pthread_mutex_unlock", __FILE__, __LINE__);
}

void UTL_thread_create(void* (*func)(void*), void* arg, UTL_thread* thread, UTL_thread* id,
                       UTL_thread* join)
{
    UTL_thread t{};
    UTL_os_check(pthread_create(&t, nullptr, func, arg), "pthread_create", __FILE__, __LINE__);
    *thread = *id = *join = t;
}

// The first handle is not used; only join is waited on.
void UTL_thread_join(UTL_thread, UTL_thread join)
{
    int err = pthread_join(join, nullptr);
    if (err) xer << "Warning: wait on thread cleanup failed with error " << err << "\n";
}

void UTL_thread_murder(UTL_thread thread)
{
    pthread_cancel(thread);
}

UTL_thread UTL_get_current_thread()
{
    return pthread_self();
}

int UTL_count_processors()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell; the floor of 1 keeps the pool from starting without a
    // worker.
    return n > 0 ? (int)n : 1;
}

// [SECTION] Worker threads and calls

// The call queue's message that tells one worker to end.
static void* const quit_message = (void*)(intptr_t)-1;

static UTL_thread main_thread;
static int threads_inited = 0;
static UTL_message_queue* call_queue = nullptr;
// Records that went through THREAD_cleanup, linked by next. Each keeps its reply queue and mutex,
// so reuse creates neither.
static THREAD_call* free_calls = nullptr;
static UTL_critical_section free_calls_lock;
static int next_cookie = 0;
static std::vector<UTL_thread> worker_threads, worker_threads_join, worker_threads_id;

static void* xtaskproc(void*)
{
    for (;;) {
        void* msg = UTL_message_queue_read(call_queue, -1);
        if (msg == quit_message) return nullptr;
        THREAD_call* call = static_cast<THREAD_call*>(msg);
        void* result = nullptr;
        // The failure is kept in the record for the thread that asks for the result, and result
        // stays null.
        try {
            result = call->func(call->arg);
        } catch (const exce_class& e) {
            UTL_critical_section_lock(&call->lock);
            call->has_exception = 1;
            call->exception = e;
            UTL_critical_section_unlock(&call->lock);
        }
        UTL_critical_section_lock(&call->lock);
        call->result = result;
        UTL_critical_section_unlock(&call->lock);
        // The reply goes last: whoever reads it finds the result or the failure already stored,
        // and the worker does not touch the record again.
        UTL_message_queue_write(call->reply_queue, (void*)(intptr_t)call->cookie);
    }
}

// POSIX threads need no readiness test, so the pool starts at once.
void THREAD_init()
{
    main_thread = UTL_get_current_thread();
    UTL_critical_section_create(&free_calls_lock);
    // The queue has to exist before the first worker starts, since xtaskproc reads it at once.
    UTL_message_queue_create(&call_queue);
    int n = UTL_count_processors();
    xer << "CPU count = " << n << "\n";
    for (int i = 0; i < n; ++i) {
        UTL_thread t, id, join;
        UTL_thread_create(xtaskproc, nullptr, &t, &id, &join);
        worker_threads.push_back(t);
        worker_threads_join.push_back(join);
        worker_threads_id.push_back(id);
    }
    threads_inited = 1;
}

void THREAD_shutdown()
{
    // A finish-up can come before the pool started (a fatal alert early in
    // start-up) or after it was shut down: there is nothing to stop then.
    if (!threads_inited) return;
    // A worker takes one quit message and ends, so there must be as many messages as workers.
    for (size_t i = 0; i < worker_threads.size(); ++i)
        UTL_message_queue_write(call_queue, quit_message);
    // All workers must have ended before the call queue is destroyed below, because each of them
    // may still be reading it.
    for (size_t i = 0; i < worker_threads.size(); ++i)
        UTL_thread_join(worker_threads[i], worker_threads_join[i]);
    worker_threads.clear();
    worker_threads_join.clear();
    worker_threads_id.clear();
    UTL_critical_section_destroy(&free_calls_lock);
    UTL_message_queue_destroy(call_queue);
    call_queue = nullptr;
    // Only records given back through THREAD_cleanup are on this list; each owns its reply queue
    // and mutex, which go before the record itself.
    while (free_calls) {
        THREAD_call* c = free_calls;
        free_calls = c->next;
        UTL_message_queue_destroy(c->reply_queue);
        UTL_critical_section_destroy(&c->lock);
        delete c;
    }
    threads_inited = 0;
    xer << "Clean exit from threads.\n";
}

// Cookies run 4, 8, 12 ... through the negative multiples of 4 and past 0
// back to 4, so a cookie is never 0 (the empty result of a timed read) nor
// -1. The sum is taken unsigned so that passing the largest int is defined.
static int following_cookie(int cookie)
{
    int next = (int)((unsigned)cookie + 4u);
    return next == 0 ? 4 : next;
}

THREAD_call* THREAD_run_async(void* (*func)(void*), void* arg)
{
    // One lock covers both the cookie counter and the free list, so two callers can get neither
    // the same cookie nor the same record.
    UTL_critical_section_lock(&free_calls_lock);
    next_cookie = following_cookie(next_cookie);
    int cookie = next_cookie;
    THREAD_call* call = free_calls;
    if (call) free_calls = call->next;
    UTL_critical_section_unlock(&free_calls_lock);

    // With no record to reuse, a new one is built outside the lock, as no other thread knows of it
    // yet.
    if (!call) {
        call = new THREAD_call;
        call->next = nullptr;
        UTL_message_queue_create(&call->reply_queue);
        UTL_critical_section_create(&call->lock);
    }
    call->func = func;
    call->arg = arg;
    // A reused record still holds the outcome of its last call, so these fields are reset before
    // the write to call_queue hands the record to a worker.
    call->has_exception = 0;
    call->result = nullptr;
    call->done = 0;
    call->cookie = cookie;
    UTL_message_queue_write(call_queue, call);
    return call;
}

int THREAD_is_done(THREAD_call* call, int ms)
{
    UTL_critical_section_lock(&call->lock);
    // The flag is cleared and the lock released before raising, so the failure is raised once and
    // not with the mutex held. A failure stored while the read below waits is not seen in this
    // pass; the flag stays set for the next call here or for THREAD_cleanup.
    if (call->has_exception) {
        call->has_exception = 0;
        UTL_critical_section_unlock(&call->lock);
        call->exception.RaiseFatal();
    }
    // The worker posts a single reply. Once it has been read, done answers later calls, which
    // would otherwise wait for a second reply that never comes.
    if (call->done) {
        UTL_critical_section_unlock(&call->lock);
        return 1;
    }
    UTL_critical_section_unlock(&call->lock);
    // A null message means the time ran out; a cookie is never 0, so a real reply cannot be
    // mistaken for that.
    if (!UTL_message_queue_read(call->reply_queue, ms)) return 0;
    UTL_critical_section_lock(&call->lock);
    call->done = 1;
    UTL_critical_section_unlock(&call->lock);
    return 1;
}

void* THREAD_cleanup(THREAD_call* call)
{
    UTL_critical_section_lock(&call->lock);
    int done = call->done;
    UTL_critical_section_unlock(&call->lock);
    if (!done) MACIBM_alert(0, "Thread cleanup called on not-done call.", "", "", "", 2);
    if (call->has_exception) call->exception.RaiseFatal();

    // The result is copied out before the record joins the free list, because from then on another
    // THREAD_run_async may take it and reset the field.
    void* result = call->result;
    UTL_critical_section_lock(&free_calls_lock);
    call->next = free_calls;
    free_calls = call;
    UTL_critical_section_unlock(&free_calls_lock);
    return result;
}

int THREAD_is_main_thread()
{
    // pthread_t is an opaque type, so handles are compared with pthread_equal and not with ==.
    return pthread_equal(UTL_get_current_thread(), main_thread) ? 1 : 0;
}

int THREAD_is_inited()
{
    return threads_inited;
}
