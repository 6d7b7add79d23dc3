// The asks of pictures that change inside a box of the window: a frame they
// alone asked for is told apart from one anything else asked for, and their
// boxes are joined, or none when one of them can't bound its change.
#include "foundation/redraw.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

int box_a(double, int box[4])
{
    box[0] = 10, box[1] = 20, box[2] = 30, box[3] = 40;
    return 1;
}
int box_b(double now, int box[4])
{
    box[0] = 5, box[1] = 30, box[2] = 50, box[3] = (int)now;
    return 1;
}
int no_change(double, int box[4])
{
    box[0] = box[1] = box[2] = box[3] = 0;
    return 1;
}
int unbounded(double, int box[4])
{
    box[0] = box[1] = box[2] = box[3] = 0;
    return 0;
}

class Redraw : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REDRAW_init();
        REDRAW_frame_begin();
    }
    void TearDown() override { REDRAW_init(); }
};

} // namespace

TEST_F(Redraw, AFrameAskedForByBoxesAloneIsToldApart)
{
    struct row {
        int ask, ask_at_in; // REDRAW_ask; REDRAW_ask_at_in at 1 s
        double ask_at;      // REDRAW_ask_at, -1 none
        double now;
        int took, only_in;
    };
    const row rows[] = {
        {0, 1, -1, 1.0, 1, 1},  // the box's time reached
        {0, 1, -1, 0.99, 0, 0}, // not yet
        {1, 1, -1, 1.0, 1, 0},  // and something else asked
        {0, 1, 1.0, 1.0, 1, 0}, // and a time without a box
        {0, 1, 2.0, 1.0, 1, 1}, // one without a box not yet reached
        {0, 0, 1.0, 1.0, 1, 0}, // a time without a box alone
    };
    for (const row& r : rows) {
        REDRAW_init();
        REDRAW_frame_begin();
        if (r.ask) REDRAW_ask();
        if (r.ask_at_in) REDRAW_ask_at_in(1.0, box_a);
        if (r.ask_at >= 0) REDRAW_ask_at(r.ask_at);
        int only_in = -1;
        EXPECT_EQ(REDRAW_take(r.now, 0, &only_in), r.took) << r.now << " " << r.ask;
        EXPECT_EQ(only_in, r.only_in) << r.now << " " << r.ask << " " << r.ask_at;
    }
    // Taken once: the next take finds nothing.
    REDRAW_ask_at_in(1.0, box_a);
    int only_in = -1;
    EXPECT_EQ(REDRAW_take(5.0, 0, &only_in), 1);
    EXPECT_EQ(only_in, 1);
    EXPECT_EQ(REDRAW_take(5.0, 0, &only_in), 0);
    EXPECT_EQ(only_in, 0);
    // Not sooner than a 30th of a second after the last drawn frame.
    REDRAW_ask_at_in(1.0, box_a);
    EXPECT_EQ(REDRAW_take(5.0, 5.0 - redraw_min_period / 2, &only_in), 0);
    EXPECT_EQ(REDRAW_take(5.0, 5.0 - 2 * redraw_min_period, &only_in), 1);
}

TEST_F(Redraw, TheBoxesAreJoined)
{
    int box[4];
    EXPECT_FALSE(REDRAW_has_areas());
    ASSERT_TRUE(REDRAW_areas_box(0, box));
    EXPECT_GE(box[0], box[2]); // none: empty

    REDRAW_ask_at_in(1, box_a);
    REDRAW_ask_at_in(1, no_change);
    REDRAW_ask_at_in(1, box_a); // named once
    EXPECT_TRUE(REDRAW_has_areas());
    ASSERT_TRUE(REDRAW_areas_box(0, box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{10, 20, 30, 40}));

    REDRAW_ask_at_in(1, box_b);
    ASSERT_TRUE(REDRAW_areas_box(60, box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{5, 20, 50, 60}));

    // One that can't bound its change: no box.
    REDRAW_ask_at_in(1, unbounded);
    EXPECT_FALSE(REDRAW_areas_box(60, box));

    // A frame drawn: its pictures name their boxes anew.
    REDRAW_frame_begin();
    EXPECT_FALSE(REDRAW_has_areas());
    EXPECT_EQ(redraw.area_due, -1);
}
