#include "foundation/weighted_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Every draw below the total picks what a list holding each variant as
// often as its weight holds at that index; a draw past the total the last.
TEST(WeightedList, PicksAsTheListOfCopiesWould)
{
    const std::vector<std::vector<uint64_t>> cases = {
        {1}, {3}, {1, 1, 1}, {1, 3}, {3, 1}, {2, 0, 5, 1}, {0, 4}, {7, 1, 0},
    };
    for (const auto& weights : cases) {
        SCOPED_TRACE(testing::PrintToString(weights));
        weighted_list<int> list;
        std::vector<int> copies;
        for (size_t i = 0; i < weights.size(); ++i) {
            list.add((int)i, weights[i]);
            copies.insert(copies.end(), weights[i], (int)i);
        }
        ASSERT_EQ(list.total(), copies.size());
        for (uint64_t d = 0; d < copies.size(); ++d)
            EXPECT_EQ(list.pick(d), copies[d]) << "draw " << d;
        EXPECT_EQ(list.pick(list.total()), copies.back());
        EXPECT_EQ(list.pick(UINT64_MAX), copies.back());
    }
}

TEST(WeightedList, HoldsEachVariantOnceWhateverItsWeight)
{
    weighted_list<std::string> list;
    list.add("a.obj", 0xFFFFFF);
    list.add("none.obj", 0); // never picked, not kept
    list.add("b.obj", 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.total(), 0x1000000u);
    EXPECT_EQ(list.weight(0), 0xFFFFFFu);
    EXPECT_EQ(list.weight(1), 1u);
    EXPECT_EQ(list.pick(0xFFFFFE), "a.obj");
    EXPECT_EQ(list.pick(0xFFFFFF), "b.obj");
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.total(), 0u);
}
