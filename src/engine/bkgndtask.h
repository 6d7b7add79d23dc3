// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Background tasks: work too large for one frame, cut
// into steps. Every live task with work to do sits once in one first-in, first-out queue; the
// frame loop calls do_opengl_work once per frame, which runs at most one step of one task, so
// queued tasks take turns.
//
// A step is do_init (0: nothing to do, the task leaves the queue), do_prep
// (the work that could run on a worker) and do_finalize (non-zero: more to
// do, back to the tail of the queue). Nothing hands a do_prep to a worker
// yet: every step runs on the main thread and async_task_id stays null.
#pragma once

#include "foundation/stats.h"
#include "gfx/texture_manager.h"

#include <list>

struct THREAD_call;

class REN_bkgndtask
{
  public:
    REN_bkgndtask() {}
    // Fatal while the task is being stepped or in flight; a merely queued
    // task leaves the queue.
    virtual ~REN_bkgndtask();
    REN_bkgndtask(const REN_bkgndtask&) = delete;
    REN_bkgndtask& operator=(const REN_bkgndtask&) = delete;

    virtual const char* get_name() const = 0;
    virtual int do_init() = 0;
    virtual void do_prep() = 0;
    virtual int do_finalize() = 0;
    virtual int estimate_remaining() = 0; // steps still to come
    virtual int is_time_consuming() = 0;

    // Appends the task to the queue unless it is queued already.
    void queue();

    // One step of background work; the stepped task's is_time_consuming,
    // else 0.
    static int do_opengl_work();
    // Queue entries, plus 1 for a task in flight.
    static int get_queue_depth();
    // Waits for and finalises task when it is in flight on a worker; a task
    // being stepped on the main thread has no call to wait for and is left
    // alone.
    static void force_finish_task(REN_bkgndtask* task);
    static void force_finish_any();
    // Runs every queued task to its end now, with a progress screen every
    // ten steps when show_progress is non-zero.
    static void preload_all(int show_progress);
    // The body of a worker call: do_prep on the task.
    static void* internal_task_proc(void* task);
    // Empties the queue (the tasks stay as they are, unqueued) and forgets
    // the task being stepped: the queue's state as at start.
    static void reset_queue();

    int queued = 0; // 1 while in the queue or being stepped through it

    // Queue order; not owned. Never destroyed: tasks held by globals of other
    // files (the loaded region's tiles) leave it while the program exits, in
    // whatever order the globals go.
    static std::list<REN_bkgndtask*>& task_queue;
    static REN_bkgndtask* async_task_obj; // being stepped or in flight
    static THREAD_call* async_task_id;    // the in-flight worker call
};

// Completed asynchronous tasks ("bkgndtask/queue_ctr"); none runs
// asynchronously here, so it stays 0.
extern UTL_stat async_ctr;

// Loads the scenery textures that wait for background loading, one per
// step. One instance, made by the tile loader and queued after every load.
class REN_bkgndtask_loadtex : public REN_bkgndtask, public tman_force_finish_obj
{
  public:
    const char* get_name() const override { return "load textures"; }
    int do_init() override;
    void do_prep() override;
    int do_finalize() override;
    int estimate_remaining() override;
    int is_time_consuming() override { return 0; }
    void force_finish() override;
};
