// Named statistics, remote commands and profiler hooks: small registries that
// let code anywhere give a name to a number, a command or a stretch of work.
// Everything here is declared by its owner as a static (or function-static)
// object; the registries only hold pointers and never free them.
#pragma once

#include <map>
#include <set>

// Groups of statistics; a whole group can be zeroed at once.
enum UTL_stat_type {
    UTL_stat_value = 0,     // a plain value
    UTL_stat_per_draw = 1,  // a counter zeroed at the start of each terrain draw
    UTL_stat_per_frame = 2, // a counter zeroed once per frame
    UTL_stat_tunable = 4,   // a tunable that holds its own value with a default
};

// A named float: either a number kept in an outside variable, or one held in
// the statistic itself (its own counter, or a tunable with a default).
class UTL_stat
{
  public:
    // Reports the float at target.
    UTL_stat(float* target, const char* name, UTL_stat_type type);
    // Holds its own value, starting at default_value.
    UTL_stat(const char* name, UTL_stat_type type, float default_value);
    // The statistic stays registered: its owner lives until exit.
    ~UTL_stat() {}
    UTL_stat(const UTL_stat&) = delete;
    UTL_stat& operator=(const UTL_stat&) = delete;

    // Moves every statistic built so far into the grouped registry and
    // registers later ones there directly.
    static void init_stats();
    // Adds this statistic to the grouped registry under its type.
    void publish();
    // Writes 0 to the float of every registered statistic of that type.
    static void reset_stats(UTL_stat_type type);

    float value;
    UTL_stat_type type;
    UTL_stat* next;   // link in the list of statistics waiting for init_stats
    float* target;    // &value or the outside float
    const char* name; // by convention "group/word"

  private:
    void enlist();
};

// The grouped registry, by type; statistics are identified by address.
std::map<UTL_stat_type, std::set<UTL_stat*>>& UTL_all_stats();

// A named command with a numeric id (1, 2, 3 ... in order of construction).
class UTL_remote_cmd
{
  public:
    UTL_remote_cmd(const char* name, void (*function)());
    ~UTL_remote_cmd() {}
    UTL_remote_cmd(const UTL_remote_cmd&) = delete;
    UTL_remote_cmd& operator=(const UTL_remote_cmd&) = delete;

    // Runs the first command on the list with that id; nothing if none has it.
    static void invoke(void* data, int id);
    static void init_remote_cmds();
    void publish() {}

    UTL_remote_cmd* next;
    void (*function)();
    const char* name;
    int id;

    static UTL_remote_cmd* cmd_list; // newest first
    static int free_id;              // the id the next command gets
};

// Marks of named pieces of work for a profiler; this program has none, so
// they cost a call and do nothing.
void UTL_profiler_init();
void UTL_profiler_start(const char* name);
void UTL_profiler_stop();
