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
// Boxes empty in one direction alone: no pixel either.
int no_rows(double, int box[4])
{
    box[0] = 0, box[1] = 100, box[2] = 200, box[3] = 100;
    return 1;
}
int no_columns(double, int box[4])
{
    box[0] = 100, box[1] = 0, box[2] = 100, box[3] = 200;
    return 1;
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
    // A time without a box is taken once; one inside a box stays asked
    // until a frame is drawn (its pictures then ask anew), as the frame it
    // was due in may show nothing otherwise.
    REDRAW_init();
    REDRAW_frame_begin();
    REDRAW_ask_at(1.0);
    int only_in = -1;
    EXPECT_EQ(REDRAW_take(5.0, 0, &only_in), 1);
    EXPECT_EQ(REDRAW_take(5.0, 0, &only_in), 0);
    REDRAW_ask_at_in(1.0, box_a);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(REDRAW_take(5.0 + i, 0, &only_in), 1) << i;
        EXPECT_EQ(only_in, 1) << i;
    }
    REDRAW_frame_begin();
    EXPECT_EQ(REDRAW_take(9.0, 0, &only_in), 0);
    EXPECT_EQ(only_in, 0);
    // Not sooner than a 30th of a second after the last drawn frame.
    REDRAW_frame_begin();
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

    // A box empty in one direction adds nothing, before another or after it.
    const redraw_area flat[] = {no_rows, no_columns};
    for (redraw_area f : flat)
        for (int first : {0, 1}) {
            REDRAW_frame_begin();
            REDRAW_ask_at_in(1, first ? f : box_a);
            REDRAW_ask_at_in(1, first ? box_a : f);
            ASSERT_TRUE(REDRAW_areas_box(0, box));
            EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{10, 20, 30, 40}))
                << (f == no_rows ? "no rows" : "no columns") << ", first " << first;
        }

    // A frame drawn: its pictures name their boxes anew.
    REDRAW_frame_begin();
    EXPECT_FALSE(REDRAW_has_areas());
    EXPECT_EQ(redraw.area_due, -1);
}

namespace
{

int step_moves(double, int)
{
    return 1;
}
int other_moves(double, int)
{
    return 1;
}
int step_stays(double, int)
{
    return 0;
}

} // namespace

// A picture that moves on from frame to frame inside a box: its change is
// told apart from that of one without a box, and its box joins the others;
// shown in one frame with a box and without, or with two, it has none.
TEST_F(Redraw, AnimatedPicturesInsideABox)
{
    struct row {
        const char* name;
        redraw_area first, second; // the areas it is shown with, in order
        redraw_step other;         // another picture, without a box; nullptr none
        int only_in, has_areas, bounded;
    };
    const row rows[] = {
        {"boxed", box_a, box_a, nullptr, 1, 1, 1},
        {"boxed, another still", box_a, box_a, step_stays, 1, 1, 0},
        {"boxed, another moving", box_a, box_a, other_moves, 0, 1, 0},
        {"then without", box_a, nullptr, nullptr, 0, 0, 0},
        {"without, then boxed", nullptr, box_a, nullptr, 0, 0, 0},
        {"two boxes", box_a, box_b, nullptr, 0, 0, 0},
    };
    for (const row& r : rows) {
        REDRAW_init();
        REDRAW_frame_begin();
        REDRAW_animated_in(step_moves, r.first);
        REDRAW_animated_in(step_moves, r.second);
        if (r.other) REDRAW_animated(r.other);
        int only_in = -1, box[4];
        EXPECT_EQ(REDRAW_step_animations(1.0, 0, &only_in), 1) << r.name;
        EXPECT_EQ(only_in, r.only_in) << r.name;
        EXPECT_EQ(REDRAW_has_areas(), r.has_areas) << r.name;
        EXPECT_EQ(REDRAW_areas_box(1.0, box), r.bounded) << r.name;
        if (r.bounded) {
            EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{10, 20, 30, 40}));
        }
    }
    // Joined with the box of a picture asked for by time.
    REDRAW_init();
    REDRAW_frame_begin();
    REDRAW_animated_in(step_moves, box_a);
    REDRAW_ask_at_in(1, box_b);
    int box[4];
    ASSERT_TRUE(REDRAW_areas_box(60, box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{5, 20, 50, 60}));
    // None moved: no change at all.
    REDRAW_init();
    REDRAW_frame_begin();
    REDRAW_animated_in(step_stays, box_a);
    int only_in = -1;
    EXPECT_EQ(REDRAW_step_animations(1.0, 0, &only_in), 0);
    EXPECT_EQ(only_in, 0);
}

namespace
{

// Pictures enough to fill the kept lists and one more: each its own
// function, as pictures are told apart by them.
template <int N> int box_n(double, int box[4])
{
    box[0] = N, box[1] = 0, box[2] = N + 1, box[3] = 1;
    return 1;
}
template <int N> int step_n(double, int)
{
    return N == 0; // only the first moves
}
const redraw_area boxes[] = {box_n<0>, box_n<1>, box_n<2>, box_n<3>, box_n<4>,
                             box_n<5>, box_n<6>, box_n<7>, box_n<8>};
const redraw_step steps[] = {step_n<0>, step_n<1>, step_n<2>, step_n<3>, step_n<4>,
                             step_n<5>, step_n<6>, step_n<7>, step_n<8>};
static_assert(sizeof boxes / sizeof boxes[0] == redraw_max_pictures + 1, "one over the cap");

} // namespace

// Up to the cap, the pictures of a frame bound its change; one more and the
// frame is drawn whole, until a frame drawn with fewer.
TEST_F(Redraw, PicturesOverTheCapMakeTheFrameWhole)
{
    for (int n : {redraw_max_pictures, redraw_max_pictures + 1}) {
        const bool over = n > redraw_max_pictures;
        // Boxes asked by time.
        REDRAW_frame_begin();
        for (int i = 0; i < n; ++i)
            REDRAW_ask_at_in(1.0, boxes[i]);
        int box[4];
        EXPECT_EQ(REDRAW_areas_box(1.0, box), !over) << n;
        if (!over) {
            EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, 0, n, 1}));
        }
        // Steps of pictures that move on from frame to frame, in boxes:
        // one left out may have moved.
        REDRAW_frame_begin();
        for (int i = n - 1; i >= 0; --i)
            REDRAW_animated_in(steps[i], boxes[i]);
        int only_in = -1;
        EXPECT_EQ(REDRAW_step_animations(1.0, 0, &only_in), 1) << n;
        EXPECT_EQ(only_in, over ? 0 : 1) << n;
        EXPECT_EQ(REDRAW_areas_box(1.0, box), !over) << n;
        // Without the one that moves, kept only under the cap.
        REDRAW_frame_begin();
        for (int i = 1; i <= n && i <= redraw_max_pictures; ++i)
            REDRAW_animated_in(steps[i], boxes[i]);
        if (over) REDRAW_animated_in(steps[0], boxes[0]); // the ninth, left out
        EXPECT_EQ(REDRAW_step_animations(1.0, 0, &only_in), over ? 1 : 0) << n;
    }
    // The next frame with one picture bounds its change again.
    REDRAW_frame_begin();
    REDRAW_ask_at_in(1.0, boxes[3]);
    REDRAW_animated_in(steps[0], boxes[0]);
    int box[4];
    ASSERT_TRUE(REDRAW_areas_box(1.0, box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, 0, 4, 1}));
}

// Of two times asked in a frame the earlier is due, in either order: one
// inside a box stays asked until a frame is drawn, one without is taken
// once (the frame's pictures ask for their later times anew).
TEST_F(Redraw, TheEarlierOfTwoTimesIsDue)
{
    for (int boxed : {0, 1})
        for (int later_first : {0, 1}) {
            REDRAW_init();
            REDRAW_frame_begin();
            for (double t :
                 later_first ? std::vector<double>{3.0, 1.0} : std::vector<double>{1.0, 3.0}) {
                if (boxed)
                    REDRAW_ask_at_in(t, box_a);
                else
                    REDRAW_ask_at(t);
            }
            std::vector<int> took;
            for (double now : {1.0, 2.0, 3.0})
                took.push_back(REDRAW_take(now, 0));
            EXPECT_EQ(took, boxed ? (std::vector<int>{1, 1, 1}) : (std::vector<int>{1, 0, 0}))
                << "boxed " << boxed << ", later first " << later_first;
        }
}

// A time asked between frames (an event, a background step) stays asked
// through frames drawn before it, which don't ask it again, and is taken
// once; one asked while a frame is drawn is that frame's, which the next
// drawn frame drops.
TEST_F(Redraw, ATimeAskedBetweenFramesStaysAsked)
{
    REDRAW_frame_end();
    REDRAW_ask_at(2.0);
    REDRAW_frame_begin(); // a frame drawn at 1 s for another reason
    EXPECT_EQ(REDRAW_take(1.0, 0.5), 0);
    REDRAW_frame_end();
    EXPECT_EQ(REDRAW_take(1.5, 1.0), 0);
    EXPECT_EQ(REDRAW_take(2.0, 1.0), 1);
    REDRAW_frame_begin();
    REDRAW_frame_end();
    EXPECT_EQ(REDRAW_take(9.0, 2.0), 0);

    // The frame's own earlier time taken, the one asked between frames stays.
    REDRAW_ask_at(3.0);
    REDRAW_frame_begin();
    REDRAW_ask_at(2.0);
    REDRAW_frame_end();
    EXPECT_EQ(REDRAW_take(2.0, 1.0), 1);
    EXPECT_EQ(REDRAW_take(2.5, 1.0), 0);
    EXPECT_EQ(REDRAW_take(3.0, 1.0), 1);
    EXPECT_EQ(REDRAW_take(3.5, 1.0), 0);

    // Asked while a frame is drawn: dropped by the next one.
    REDRAW_frame_begin();
    REDRAW_ask_at(2.0);
    REDRAW_frame_end();
    REDRAW_frame_begin();
    REDRAW_frame_end();
    EXPECT_EQ(REDRAW_take(2.0, 1.0), 0);
    EXPECT_EQ(redraw.due, -1);
}
