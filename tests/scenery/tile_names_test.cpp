/*
 * Checks the relative tile path built from a degree's corner, over a table of ordinary corners and
 * then for numbers with too many digits.
 */
#include "scenery/tile_names.h"

#include <gtest/gtest.h>

#include <string>

TEST(TileNames, SouthWestCornerAndTenDegreeFolder)
{
    struct Case {
        int lat, lon;
        const char* name;
    };
    // The folder rounds down, not towards zero: latitude -11 belongs to -20.
    const Case cases[] = {
        {34, -118, "+30-120/+34-118.dsf"}, {-1, -1, "-10-010/-01-001.dsf"},
        {0, 0, "+00+000/+00+000.dsf"},     {-90, -180, "-90-180/-90-180.dsf"},
        {-10, 9, "-10+000/-10+009.dsf"},   {-11, 179, "-20+170/-11+179.dsf"},
        {89, 10, "+80+010/+89+010.dsf"},
    };
    for (const Case& c : cases) {
        // Old text must be replaced, not appended to.
        std::string out = "left over";
        return_latlon_str_dsf(c.lat, c.lon, &out);
        EXPECT_EQ(out, c.name) << c.lat << ", " << c.lon;
    }
}

// A number too large for its digit positions keeps its lower digits.
TEST(TileNames, DigitsThatDoNotFit)
{
    std::string out;
    return_latlon_str_dsf(123, 1234, &out);
    EXPECT_EQ(out.size(), 19u);
    // Skips the folder and its slash, eight characters, so their digits stay unchecked.
    EXPECT_EQ(out.substr(8), "+03+034.dsf");
}
