// Background tasks: the queue's turns, one step per call, leaving the queue,
// preload_all and a queued task destroyed.

#include "engine/bkgndtask.h"

#include "foundation/redraw.h"
#include "gfx/texture_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string g_trace; // names of the tasks as their steps ran

// A task with a given number of steps; each do_init, do_prep and do_finalize
// leaves a mark.
class CountTask : public REN_bkgndtask
{
  public:
    CountTask(const char* name, int steps, int consuming = 0)
        : name(name), steps(steps), consuming(consuming)
    {
    }
    const char* get_name() const override { return name; }
    int do_init() override
    {
        ++inits;
        return steps > 0;
    }
    void do_prep() override { g_trace += name; }
    int do_finalize() override { return --steps > 0; }
    int estimate_remaining() override { return steps; }
    int is_time_consuming() override { return consuming; }

    const char* name;
    int steps;
    int consuming;
    int inits = 0;
};

class Tasks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REN_bkgndtask::reset_queue();
        g_trace.clear();
    }
    void TearDown() override { REN_bkgndtask::reset_queue(); }
};

} // namespace

TEST_F(Tasks, QueuedOnce)
{
    CountTask a("A", 1);
    EXPECT_EQ(REN_bkgndtask::get_queue_depth(), 0);
    a.queue();
    a.queue();
    EXPECT_EQ(a.queued, 1);
    EXPECT_EQ(REN_bkgndtask::get_queue_depth(), 1);
    EXPECT_EQ(REN_bkgndtask::do_opengl_work(), 0);
    EXPECT_EQ(g_trace, "A");
    EXPECT_EQ(a.queued, 0);
    EXPECT_EQ(REN_bkgndtask::get_queue_depth(), 0);
    EXPECT_EQ(REN_bkgndtask::do_opengl_work(), 0);
    EXPECT_EQ(g_trace, "A");
}

TEST_F(Tasks, TasksTakeTurns)
{
    CountTask a("A", 3, 1), b("B", 2, 0);
    a.queue();
    b.queue();
    const int want_result[] = {1, 0, 1, 0, 1, 0};
    for (int frame = 0; frame < 6; ++frame) {
        EXPECT_EQ(REN_bkgndtask::do_opengl_work(), want_result[frame]) << frame;
        EXPECT_EQ(REN_bkgndtask::async_task_obj, nullptr);
    }
    // B's last step let it go; A went on alone.
    EXPECT_EQ(g_trace, "ABABA");
    EXPECT_EQ(a.queued, 0);
    EXPECT_EQ(b.queued, 0);
    // B's third call was A's turn; only A asked once more and found nothing.
    EXPECT_EQ(a.inits, 3);
}

TEST_F(Tasks, NothingToDoLeavesInTheSameCall)
{
    CountTask idle("I", 0), b("B", 1);
    idle.queue();
    b.queue();
    REN_bkgndtask::do_opengl_work();
    EXPECT_EQ(g_trace, "B");
    EXPECT_EQ(idle.inits, 1);
    EXPECT_EQ(idle.queued, 0);
    EXPECT_TRUE(REN_bkgndtask::task_queue.empty());
}

TEST_F(Tasks, PreloadAll)
{
    for (int show : {0, 1}) {
        g_trace.clear();
        CountTask a("A", 3), b("B", 2);
        a.queue();
        b.queue();
        REN_bkgndtask::preload_all(show);
        EXPECT_TRUE(REN_bkgndtask::task_queue.empty());
        EXPECT_EQ(a.steps, 0);
        EXPECT_EQ(b.steps, 0);
        EXPECT_EQ(a.queued, 0);
        EXPECT_EQ(b.queued, 0);
        // With progress one pass of single steps comes first.
        EXPECT_EQ(g_trace, show ? "ABAAB" : "AAABB") << show;
    }
}

TEST_F(Tasks, QueuedTaskDestroyed)
{
    CountTask b("B", 1);
    {
        CountTask a("A", 5);
        a.queue();
        b.queue();
    }
    EXPECT_EQ(REN_bkgndtask::get_queue_depth(), 1);
    REN_bkgndtask::do_opengl_work();
    EXPECT_EQ(g_trace, "B");
}

TEST_F(Tasks, ForceFinishOfAStepOnTheMainThread)
{
    // A task asking for its own finish while it is stepped: no worker call
    // to wait for, the step goes on.
    struct SelfFinish : CountTask {
        SelfFinish() : CountTask("S", 1) {}
        void do_prep() override
        {
            REN_bkgndtask::force_finish_task(this);
            REN_bkgndtask::force_finish_any();
            CountTask::do_prep();
        }
    } s;
    s.queue();
    REN_bkgndtask::do_opengl_work();
    EXPECT_EQ(g_trace, "S");
    EXPECT_EQ(s.queued, 0);
}

TEST_F(Tasks, TextureTaskWithNothingWaiting)
{
    REN_bkgndtask_loadtex t;
    EXPECT_STREQ(t.get_name(), "load textures");
    t.queue();
    EXPECT_EQ(REN_bkgndtask::do_opengl_work(), 0);
    EXPECT_EQ(t.queued, 0);
    EXPECT_EQ(REN_bkgndtask::get_queue_depth(), 0);
    t.queue();
    REN_bkgndtask::preload_all(0);
    EXPECT_EQ(t.queued, 0);
    EXPECT_EQ(t.estimate_remaining(), 0);
}

// A step that ran or finished a task changed what the window may show: it
// asks for the next frame; a call with nothing to do does not.
TEST_F(Tasks, AStepDoneAsksForTheNextFrame)
{
    CountTask a("A", 1);
    REDRAW_init();
    REN_bkgndtask::do_opengl_work();
    EXPECT_EQ(REDRAW_take(0, -1), 0);
    a.queue();
    REN_bkgndtask::do_opengl_work();
    EXPECT_EQ(REDRAW_take(0, -1), 1);
    REN_bkgndtask::do_opengl_work();
    EXPECT_EQ(REDRAW_take(0, -1), 0);
}
