#include "foundation/thread.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/queue.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

TEST(ThreadWrappers, ErrorZeroIsNoFailure)
{
    // Error 0 says nothing and the program goes on.
    testing::internal::CaptureStderr();
    UTL_os_check(0, "pthread_mutex_lock", __FILE__, __LINE__);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The wrappers lock and unlock for real.
    UTL_critical_section cs;
    UTL_critical_section_create(&cs);
    UTL_critical_section_lock(&cs);
    EXPECT_EQ(pthread_mutex_trylock(&cs), EBUSY);
    UTL_critical_section_unlock(&cs);
    ASSERT_EQ(pthread_mutex_trylock(&cs), 0);
    pthread_mutex_unlock(&cs);
    UTL_critical_section_destroy(&cs);
}

TEST(ThreadWrappersDeathTest, AFailedCallIsAFatalAlertNamingItAndTheError)
{
    EXPECT_EXIT(UTL_os_check(35, "pthread_mutex_lock", "queue.cpp", 12), testing::ExitedWithCode(1),
                "\"pthread_mutex_lock\" OS error err=35\\.000000");
}

TEST(ThreadWrappers, ThreadsRunAndJoin)
{
    static std::atomic<int> ran{0};
    UTL_thread t, id, join;
    UTL_thread_create([](void*) -> void* { ran = 1; return nullptr; }, nullptr, &t, &id, &join);
    EXPECT_TRUE(pthread_equal(t, id) && pthread_equal(t, join));
    UTL_thread_join(t, join);
    EXPECT_EQ(ran, 1);
    EXPECT_GE(UTL_count_processors(), 1);
}

// A call that waits for the test to let it go, through a queue.
static void* held_call(void* gate)
{
    return UTL_message_queue_read(static_cast<UTL_message_queue*>(gate), -1);
}

static void* ask_main_thread(void*)
{
    return (void*)(intptr_t)THREAD_is_main_thread();
}

// Frees records that never went back to the free list.
static void drop_call(THREAD_call* c)
{
    UTL_message_queue_destroy(c->reply_queue);
    UTL_critical_section_destroy(&c->lock);
    delete c;
}

// A finish-up may come before the pool started (a fatal alert early in
// start-up) or after it stopped: shutting down is then nothing at all.
TEST(WorkerPoolShutdown, APoolThatIsNotRunningHasNothingToStop)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    ASSERT_EQ(THREAD_is_inited(), 0);
    THREAD_shutdown();
    THREAD_init();
    THREAD_shutdown();
    THREAD_shutdown();
    UTL_message_queue_destroy(nullptr);
    xer.close();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt"),
              "CPU count = " + std::to_string(UTL_count_processors()) +
                  "\nClean exit from threads.\n");
}

class WorkerPool : public testing::Test {
protected:
    void SetUp() override
    {
        log_path = dir.path() + "Log.txt";
        xer.open(log_path);
        THREAD_init();
        xer.flush();
        UTL_message_queue_create(&gate);
    }
    void TearDown() override
    {
        if (THREAD_is_inited()) THREAD_shutdown();
        UTL_message_queue_destroy(gate);
        xer.close();
    }
    std::string log() { xer.flush(); return TempDir::read(log_path); }

    TempDir dir;
    std::string log_path;
    UTL_message_queue* gate = nullptr;
};

TEST_F(WorkerPool, StartsOneWorkerPerProcessorAndStopsCleanly)
{
    EXPECT_EQ(THREAD_is_inited(), 1);
    EXPECT_EQ(THREAD_is_main_thread(), 1);
    THREAD_shutdown();
    EXPECT_EQ(THREAD_is_inited(), 0);
    EXPECT_EQ(log(), "CPU count = " + std::to_string(UTL_count_processors()) +
                         "\nClean exit from threads.\n");
}

TEST_F(WorkerPool, CallRunsPollsAndCleansUp)
{
    THREAD_call* call = THREAD_run_async(held_call, gate);
    EXPECT_EQ(THREAD_is_done(call, 0), 0);  // still held: polling returns at once
    UTL_message_queue_write(gate, (void*)(intptr_t)99);
    EXPECT_EQ(THREAD_is_done(call, -1), 1);
    EXPECT_EQ(THREAD_is_done(call, 0), 1);  // again: no second reply needed
    EXPECT_EQ(THREAD_cleanup(call), (void*)(intptr_t)99);

    // The record comes back from the free list with its queue and a new cookie.
    UTL_message_queue* reply = call->reply_queue;
    int cookie = call->cookie;
    THREAD_call* again = THREAD_run_async(ask_main_thread, nullptr);
    EXPECT_EQ(again, call);
    EXPECT_EQ(again->reply_queue, reply);
    EXPECT_EQ(again->cookie, cookie + 4);
    EXPECT_EQ(THREAD_is_done(again, -1), 1);
    EXPECT_EQ(THREAD_cleanup(again), nullptr);  // a worker is not the main thread
}

TEST_F(WorkerPool, ShutdownRunsTheCallsStillQueued)
{
    static std::atomic<int> ran;
    ran = 0;
    THREAD_call* calls[20];
    for (THREAD_call*& c : calls) c = THREAD_run_async([](void*) -> void* { ++ran; return nullptr; }, nullptr);
    THREAD_shutdown();
    EXPECT_EQ(ran, 20);
    for (THREAD_call* c : calls) drop_call(c);
}

static int raise_line;

static void* raise_and_catch(void*)
{
    try {
        raise_line = __LINE__ + 1;
        MACIBM_alert(0, "Worker failed", "second", "third", "fourth", 1);
    } catch (const exce_class& e) {
        return new exce_class(e);
    }
    return nullptr;
}

// On a worker the alert only throws its record: nothing is logged.
TEST_F(WorkerPool, AlertOnAWorkerThrowsTheFailureRecord)
{
    THREAD_call* call = THREAD_run_async(raise_and_catch, nullptr);
    ASSERT_EQ(THREAD_is_done(call, -1), 1);
    exce_class* e = static_cast<exce_class*>(THREAD_cleanup(call));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->line1, "Worker failed");
    EXPECT_EQ(e->line4, "fourth");
    EXPECT_STREQ(e->file, __FILE__);
    EXPECT_EQ(e->line, raise_line);
    delete e;
    EXPECT_EQ(log().find("Worker failed"), std::string::npos);
}

static void* raise_warning(void*)
{
    MACIBM_alert(0, "Worker failed", "second", "", "", 1);
    return nullptr;
}

// A failure on a worker comes back to the main thread as a fatal alert,
// whatever kind the worker asked for, from the poll or from the clean-up.
TEST(WorkerPoolDeathTest, FailureOnAWorkerBecomesAFatalAlertOnTheMainThread)
{
    // The logs are looked at after both death tests: a death-test child runs
    // the test again up to its own death test, and must get there.
    TempDir dir;
    for (bool poll : {true, false}) {
        SCOPED_TRACE(poll ? "THREAD_is_done" : "THREAD_cleanup");
        std::string log_path = dir.path() + (poll ? "poll.txt" : "cleanup.txt");
        EXPECT_EXIT(
            {
                xer.open(log_path);
                THREAD_init();
                THREAD_call* call = THREAD_run_async(raise_warning, nullptr);
                if (poll) {
                    // The first poll may come before the worker failed.
                    THREAD_is_done(call, -1);
                    THREAD_is_done(call, -1);
                } else {
                    // Wait for the reply without looking at the record's flags.
                    UTL_message_queue_read(call->reply_queue, -1);
                    call->done = 1;
                    THREAD_cleanup(call);
                }
            },
            testing::ExitedWithCode(1), "Worker failed second");
    }
    for (const char* name : {"poll.txt", "cleanup.txt"}) {
        SCOPED_TRACE(name);
        std::string log = TempDir::read(dir.path() + name);
        size_t at = log.find("Worker failed\nsecond\n\n\n(");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find("failure.cpp line ", at), std::string::npos) << log;
    }
}

TEST(WorkerPoolDeathTest, CleanupOfACallNotDoneIsFatal)
{
    EXPECT_EXIT(
        {
            THREAD_init();
            UTL_message_queue* gate;
            UTL_message_queue_create(&gate);
            THREAD_cleanup(THREAD_run_async(held_call, gate));
        },
        testing::ExitedWithCode(1), "Thread cleanup called on not-done call\\.");
}
