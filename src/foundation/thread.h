// Threads: thin wrappers over the platform's threads and mutexes that turn
// every failure into a fatal alert, and the pool of worker threads (one per
// processor) that runs calls handed to it by the main thread.
#pragma once

#include "foundation/failure.h"

#include <pthread.h>

struct UTL_message_queue;

// [SECTION] Thread and mutex wrappers

typedef pthread_t UTL_thread;
// A plain non-recursive mutex owned by the caller.
typedef pthread_mutex_t UTL_critical_section;

// A failed thread call (err != 0) is a fatal alert: line 1 names the call in
// double quotes followed by " OS error", line 2 is "err=" and the error
// number as a float. The file and line are those of the failing wrapper.
void UTL_os_check(int err, const char* call, const char* file, int line);

void UTL_critical_section_create(UTL_critical_section* cs);
void UTL_critical_section_destroy(UTL_critical_section* cs);
void UTL_critical_section_lock(UTL_critical_section* cs);
void UTL_critical_section_unlock(UTL_critical_section* cs);

// Starts func(arg) on a new thread; the one handle is given back as the
// thread, its identifier and the handle to join.
void UTL_thread_create(void* (*func)(void*), void* arg, UTL_thread* thread, UTL_thread* id,
                       UTL_thread* join);
// Waits for the thread to end and drops its result; a failure is only logged.
void UTL_thread_join(UTL_thread thread, UTL_thread join);
// Asks the platform to cancel the thread.
void UTL_thread_murder(UTL_thread thread);
UTL_thread UTL_get_current_thread();
// The number of online processors, at least 1.
int UTL_count_processors();

// [SECTION] Worker threads and calls

// One asynchronous call. Order of use: THREAD_run_async, THREAD_is_done until
// it returns 1, then exactly one THREAD_cleanup; the record is not touched
// afterwards.
struct THREAD_call {
    THREAD_call* next;              // link in the free list
    UTL_message_queue* reply_queue; // the worker posts cookie here when the call has run
    UTL_critical_section lock;      // guards result, done, has_exception, exception
    void* (*func)(void*);
    void* arg;
    void* result;
    int done;          // set by the main thread once the reply has come
    int has_exception; // func ended with a failure record
    exce_class exception;
    int cookie; // the reply message; never 0
};

// Starts one worker per processor; the calling thread becomes the main thread.
void THREAD_init();
// Lets the workers finish the calls queued, stops and joins them. Does
// nothing when the pool is not running (never started, or already stopped).
void THREAD_shutdown();
// Queues func(arg) for a worker and returns its call record.
THREAD_call* THREAD_run_async(void* (*func)(void*), void* arg);
// 1 when the call has finished, 0 when it has not within ms milliseconds
// (-1 waits without limit, 0 only polls). A failure raised inside the call is
// raised again here as a fatal alert.
int THREAD_is_done(THREAD_call* call, int ms);
// The call's result; the record goes back to the free list. The call must
// have been reported done.
void* THREAD_cleanup(THREAD_call* call);
// 1 when the caller is the thread that ran THREAD_init.
int THREAD_is_main_thread();
// 1 while the workers run.
int THREAD_is_inited();
