#include "engine/bkgndtask.h"

#include "engine/pmap.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/stats.h"
#include "foundation/thread.h"
#include "shell/startup.h"

#include <algorithm>

std::list<REN_bkgndtask*>& REN_bkgndtask::task_queue = *new std::list<REN_bkgndtask*>;
REN_bkgndtask* REN_bkgndtask::async_task_obj = nullptr;
THREAD_call* REN_bkgndtask::async_task_id = nullptr;

UTL_stat async_ctr("bkgndtask/queue_ctr", UTL_stat_value, 0);

REN_bkgndtask::~REN_bkgndtask()
{
    if (async_task_obj == this)
        MACIBM_alert(0, "Task destroyed whle queued", "", "", "", ALERT_fatal);
    task_queue.remove(this);
}

void REN_bkgndtask::queue()
{
    if (queued) return;
    task_queue.push_back(this);
    queued = 1;
}

// After a step's do_finalize: back to the tail with more work, else idle.
static void requeue_or_idle(REN_bkgndtask* task, int more)
{
    if (more)
        REN_bkgndtask::task_queue.push_back(task);
    else
        task->queued = 0;
}

int REN_bkgndtask::do_opengl_work()
{
    int result = 0;
    if (async_task_id) {
        if (!THREAD_is_done(async_task_id, 0)) return 0;
        THREAD_cleanup(async_task_id);
        REN_bkgndtask* task = async_task_obj;
        requeue_or_idle(task, task->do_finalize());
        result = task->is_time_consuming();
        async_task_obj = nullptr;
        async_task_id = nullptr;
        async_ctr.value += 1.0f;
        REDRAW_ask(); // what the task built or loaded shows in the next frame
        ++pmap_scene_serial;
    }
    while (!task_queue.empty()) {
        REN_bkgndtask* task = task_queue.front();
        task_queue.pop_front();
        async_task_obj = task;
        if (task->do_init() == 0) {
            task->queued = 0;
            async_task_obj = nullptr;
            continue;
        }
        task->do_prep();
        requeue_or_idle(task, task->do_finalize());
        async_task_obj = nullptr;
        REDRAW_ask();
        ++pmap_scene_serial;
        return task->is_time_consuming();
    }
    return result;
}

int REN_bkgndtask::get_queue_depth()
{
    return (int)task_queue.size() + (async_task_id ? 1 : 0);
}

void REN_bkgndtask::force_finish_task(REN_bkgndtask* task)
{
    // A task stepped on the main thread (no worker call) finishes its own
    // step: there is nothing to wait for.
    if (task != async_task_obj || !async_task_id) return;
    xer << "Forcing finish of task " << task->get_name() << "\n";
    if (!THREAD_is_done(async_task_id, 120000))
        MACIBM_alert(0, "Background processing appears to be halted.",
                     "This could be a bug in aviorne or your machine may be too overloaded.",
                     "Try turning down renderinig settings or turn off the 'do any scenery loads "
                     "in the background' rendering setting.",
                     task->get_name(), ALERT_warning);
    THREAD_cleanup(async_task_id);
    requeue_or_idle(task, task->do_finalize());
    async_task_obj = nullptr;
    async_task_id = nullptr;
}

void REN_bkgndtask::force_finish_any()
{
    if (!async_task_obj) return;
    xer << "Forcing finish of any object, now running is: " << async_task_obj->get_name() << "\n";
    force_finish_task(async_task_obj);
}

void REN_bkgndtask::preload_all(int show_progress)
{
    force_finish_any();
    float total = 0.0f;
    if (show_progress) {
        const size_t n = task_queue.size();
        for (size_t i = 0; i < n && !task_queue.empty(); ++i) {
            REN_bkgndtask* task = task_queue.front();
            task_queue.pop_front();
            task->queued = 0;
            if (task->do_init()) {
                task->do_prep();
                if (task->do_finalize()) task->queue();
            }
        }
        for (REN_bkgndtask* task : task_queue)
            total += (float)task->estimate_remaining();
    }
    int counter = 0;
    while (!task_queue.empty()) {
        REN_bkgndtask* task = task_queue.front();
        task_queue.pop_front();
        task->queued = 0;
        for (;;) {
            if (show_progress && counter % 10 == 0) {
                // With no estimate the bar shows full rather than dividing by 0.
                float fraction = total > 0.0f ? counter / total : 1.0f;
                MACIBM_show_init(std::string("Loading scenery: ") + task->get_name() + ".",
                                 &fraction);
            }
            ++counter;
            if (task->do_init() == 0) break;
            task->do_prep();
            if (task->do_finalize() == 0) break;
        }
    }
}

void* REN_bkgndtask::internal_task_proc(void* task)
{
    static_cast<REN_bkgndtask*>(task)->do_prep();
    return nullptr;
}

void REN_bkgndtask::reset_queue()
{
    for (REN_bkgndtask* task : task_queue)
        task->queued = 0;
    task_queue.clear();
    async_task_obj = nullptr;
    async_task_id = nullptr;
}

int REN_bkgndtask_loadtex::do_init()
{
    return tman.load_scenery_async_register(this);
}

void REN_bkgndtask_loadtex::do_prep()
{
    tman.load_scenery_async_work();
}

int REN_bkgndtask_loadtex::do_finalize()
{
    tman.load_scenery_async_finalize();
    return 1;
}

int REN_bkgndtask_loadtex::estimate_remaining()
{
    return tman.num_remaining_async_texes();
}

void REN_bkgndtask_loadtex::force_finish()
{
    force_finish_task(this);
}
