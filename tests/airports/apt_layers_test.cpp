// The fixed textures of airport parts: which slots ignore the overlap level
// and go to any layer of their base texture.

#include "airports/apt_layers.h"

#include <gtest/gtest.h>

namespace
{

TEST(AirportFixedTexture, IsTheBlastPadsShouldersAndHelipads)
{
    // Each member, and the slot on each side of each run of them.
    for (int slot : {1, 2, 111, 112, 125, 126, 127, 128, 129})
        EXPECT_EQ(APT_is_fixed_texture(slot), 1) << slot;
    for (int slot : {0, 3, 110, 113, 124, 130, 135, 136, 324})
        EXPECT_EQ(APT_is_fixed_texture(slot), 0) << slot;
}

} // namespace
