#include "foundation/stats.h"

#include <gtest/gtest.h>

// Statistics stay registered until exit, so the ones used here are statics.
// Registration switches phase once per process: this test covers both phases.
TEST(Stats, ResetTakesEffectOnlyAfterInitStats)
{
    static float outside = 7;
    static UTL_stat counter(&outside, "terrain/num_layers", UTL_stat_per_draw);
    static UTL_stat frame_ctr("cars/num_target", UTL_stat_per_frame, 5);
    static UTL_stat twin("cars/num_target", UTL_stat_per_frame, 6);
    static UTL_stat tunable("water/stretch_ratio", UTL_stat_tunable, 0.5f);
    EXPECT_EQ(counter.target, &outside);
    EXPECT_EQ(tunable.target, &tunable.value);
    EXPECT_EQ(tunable.value, 0.5f);

    UTL_stat::reset_stats(UTL_stat_per_draw);
    UTL_stat::reset_stats(UTL_stat_per_frame);
    EXPECT_EQ(outside, 7);
    EXPECT_EQ(frame_ctr.value, 5);

    UTL_stat::init_stats();
    // Two statistics of one name are both kept: they differ by address.
    EXPECT_EQ(UTL_all_stats()[UTL_stat_per_frame].size(), 2u);

    UTL_stat::reset_stats(UTL_stat_per_draw);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(frame_ctr.value, 5); // other groups untouched
    UTL_stat::reset_stats(UTL_stat_per_frame);
    EXPECT_EQ(frame_ctr.value, 0);
    EXPECT_EQ(twin.value, 0);
    UTL_stat::reset_stats(UTL_stat_value); // an empty group
    EXPECT_EQ(tunable.value, 0.5f);
    UTL_stat::reset_stats(UTL_stat_tunable); // a tunable loses its default
    EXPECT_EQ(tunable.value, 0);

    // Built after init_stats: registered at once.
    static UTL_stat late("object/num_tris", UTL_stat_per_draw, 3);
    UTL_stat::reset_stats(UTL_stat_per_draw);
    EXPECT_EQ(late.value, 0);
}

static int calls[2];
static void cmd_a()
{
    ++calls[0];
}
static void cmd_b()
{
    ++calls[1];
}

TEST(Stats, RemoteCommandsRunByTheirIds)
{
    int first = UTL_remote_cmd::free_id;
    static UTL_remote_cmd a("Remove Sun Reflection Texture", cmd_a);
    static UTL_remote_cmd b("Reload Sun Reflection Texture...", cmd_b);
    EXPECT_EQ(a.id, first);
    EXPECT_EQ(b.id, first + 1);
    EXPECT_EQ(UTL_remote_cmd::cmd_list, &b);

    UTL_remote_cmd::invoke(nullptr, b.id);
    UTL_remote_cmd::invoke(nullptr, 0);
    UTL_remote_cmd::invoke(nullptr, UTL_remote_cmd::free_id);
    EXPECT_EQ(calls[0], 0);
    EXPECT_EQ(calls[1], 1);
    UTL_remote_cmd::invoke(nullptr, a.id);
    EXPECT_EQ(calls[0], 1);
}
