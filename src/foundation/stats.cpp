#include "foundation/stats.h"

// Statistics are built by start-up code of many files in an order nobody
// controls, possibly before the registry map itself exists. Until init_stats
// runs, registration is only a pointer store into this constant-initialised
// list, which is safe at any point of static initialisation.
static UTL_stat* waiting = nullptr;
static int stat_initialized = 0;

std::map<UTL_stat_type, std::set<UTL_stat*>>& UTL_all_stats()
{
    static std::map<UTL_stat_type, std::set<UTL_stat*>> all_stats;
    return all_stats;
}

UTL_stat::UTL_stat(float* target_, const char* name_, UTL_stat_type type_)
    : value(0), type(type_), next(nullptr), target(target_), name(name_)
{
    enlist();
}

UTL_stat::UTL_stat(const char* name_, UTL_stat_type type_, float default_value)
    : value(default_value), type(type_), next(nullptr), target(&value), name(name_)
{
    enlist();
}

void UTL_stat::enlist()
{
    if (stat_initialized) {
        publish();
    } else {
        next = waiting;
        waiting = this;
    }
}

// The waiting list is left as it is: it is only read here.
void UTL_stat::init_stats()
{
    for (UTL_stat* s = waiting; s; s = s->next)
        s->publish();
    stat_initialized = 1;
}

void UTL_stat::publish()
{
    UTL_all_stats()[type].insert(this);
}

void UTL_stat::reset_stats(UTL_stat_type type)
{
    for (UTL_stat* s : UTL_all_stats()[type])
        *s->target = 0;
}

// Constant-initialised, so commands built during static initialisation in
// any order get their ids and list places right.
UTL_remote_cmd* UTL_remote_cmd::cmd_list = nullptr;
int UTL_remote_cmd::free_id = 1;
static int remote_cmds_started = 0;

UTL_remote_cmd::UTL_remote_cmd(const char* name_, void (*function_)())
    : next(cmd_list), function(function_), name(name_), id(free_id++)
{
    cmd_list = this;
}

void UTL_remote_cmd::invoke(void*, int id)
{
    for (UTL_remote_cmd* c = cmd_list; c; c = c->next) {
        if (c->id == id) {
            c->function();
            return;
        }
    }
}

// Nothing reads the commands yet; a remote control would start here.
void UTL_remote_cmd::init_remote_cmds()
{
    remote_cmds_started = 1;
}

void UTL_profiler_init() {}
void UTL_profiler_start(const char*) {}
void UTL_profiler_stop() {}
