// The guard that keeps program-wide records for a test and puts them back.
#include "test_support.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"

#include <gtest/gtest.h>

TEST(StateGuard, KeptRecordsComeBackWhenTheGuardGoes)
{
    const stg_class before = stg;
    const int res = mnw.tex_res;
    const std::string text = stls[607];
    {
        state_guard keep(stg, mnw.tex_res, stls[607]);
        stg.plot_mode = before.plot_mode + 1;
        stg.facade_file_name[0] = 'x';
        mnw.tex_res = res + 1;
        stls[607] = text + " changed";
    }
    EXPECT_EQ(stg.plot_mode, before.plot_mode);
    EXPECT_EQ(stg.facade_file_name[0], before.facade_file_name[0]);
    EXPECT_EQ(mnw.tex_res, res);
    EXPECT_EQ(stls[607], text);
}

// Each guard puts back what was there when it kept it: the inner one the
// outer test's change, the outer one the state before both.
TEST(StateGuard, NestedGuardsPutBackTheirOwnState)
{
    const int start = stg.plot_mode;
    {
        state_guard outer(stg);
        stg.plot_mode = start + 1;
        {
            state_guard inner(stg.plot_mode);
            stg.plot_mode = start + 2;
        }
        EXPECT_EQ(stg.plot_mode, start + 1);
    }
    EXPECT_EQ(stg.plot_mode, start);
}

// One record kept twice in one guard: the last kept goes back first, so the
// first copy is what stays.
TEST(StateGuard, TheFirstKeptCopyIsWhatStays)
{
    const int start = mnw.time_rate;
    {
        state_guard keep(mnw.time_rate);
        mnw.time_rate = start + 1;
        keep.save(mnw);
        mnw.time_rate = start + 2;
    }
    EXPECT_EQ(mnw.time_rate, start);
}

// restore() puts everything back at once; what changes after it stays.
TEST(StateGuard, RestorePutsBackOnceAndKeepsNothing)
{
    state_guard outer(stg.plot_2D); // what this test leaves goes too
    const int start = stg.plot_2D;
    state_guard keep(stg.plot_2D);
    stg.plot_2D = start + 1;
    keep.restore();
    EXPECT_EQ(stg.plot_2D, start);
    stg.plot_2D = start + 3;
    keep.restore();
    EXPECT_EQ(stg.plot_2D, start + 3);
}

TEST(StateGuard, WholeArraysComeBack)
{
    const std::string first = stls[0], last = stls[stls_count - 1];
    {
        state_guard keep(stls);
        stls[0] = "title";
        stls[stls_count - 1] = "end";
    }
    EXPECT_EQ(stls[0], first);
    EXPECT_EQ(stls[stls_count - 1], last);
}

// A record set aside is empty for the test and comes back with its own
// storage, so what points into it before the test points into it after.
TEST(StateGuard, SetAsideLeavesTheRecordEmptyAndBringsItsStorageBack)
{
    state_guard outer;
    outer.set_aside(vec_nav);
    vec_nav.resize(3);
    vec_nav[1].frequency = 11030;
    const vec_nav_struct* storage = vec_nav.data();
    {
        state_guard keep;
        keep.set_aside(vec_nav);
        EXPECT_TRUE(vec_nav.empty());
        vec_nav.resize(5);
    }
    ASSERT_EQ(vec_nav.size(), 3u);
    EXPECT_EQ(vec_nav.data(), storage);
    EXPECT_EQ(vec_nav[1].frequency, 11030);
}
