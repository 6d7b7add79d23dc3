// The ENV tile format: header, field decoding, the land-use table and the
// validating walk over objects, segment lists and custom texture names.
#include "scenery/env_format.h"

#include "env_compose.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

// Both helpers below use this degree, so composed tiles and the degree the parser is asked for
// agree; a test that wants a misplaced point has to move the point itself.
const int tile_lat = 34, tile_lon = -118;

// Callers that don't look at the fault text may leave out problem; the local string then takes it,
// so the parser is handed a real string either way.
int parse(const std::string& bytes, ENV_tile* t, std::string* problem = nullptr, int planet = 0)
{
    std::string p;
    return ENV_parse((const unsigned char*)bytes.data(), bytes.size(), tile_lat, tile_lon, planet,
                     t, problem ? problem : &p);
}

ENV_ComposeTile earth_tile()
{
    ENV_ComposeTile t;
    t.lat = tile_lat;
    t.lon = tile_lon;
    return t;
}

// Seven lines of text stand before the entries, with two empty lines mixed in, and the entries
// must still be found after them.
std::string land_use_text(const std::string& entries)
{
    return "A\n3 land uses\n\nskip 1\nskip 2\nskip 3\n\nskip 4\nskip 5\n" + entries;
}

} // namespace

TEST(EnvFormat, HeaderMarksAndVersions)
{
    struct Case {
        // Built with explicit lengths below, because the literals contain NUL bytes that would end
        // a plain C string early.
        std::string bytes;
        // A known mark and version whose body can't be read is refused. An unknown mark, an
        // unknown version such as 700, or fewer than the five header bytes counts as absent.
        int result;
    } cases[] = {
        // A known header without its grid is refused: the grid is cut short.
        {std::string("a\x00\x00\x02\x8a", 5), env_refused}, // 650, most significant first
        {std::string("i\x8a\x02\x00\x00", 5), env_refused}, // 650, least significant first
        {std::string("i\x77\x02\x00\x00", 5), env_refused}, // 631
        {std::string("a\x00\x00\x00\x3d", 5), env_refused}, // 61
        {std::string("i\xbc\x02\x00\x00", 5), env_absent},  // 700
        {std::string("A\x00\x00\x02\x8a", 5), env_absent},
        {std::string("a\x00\x00\x02", 4), env_absent},
        {std::string(), env_absent},
    };
    for (const Case& c : cases) {
        ENV_tile t;
        EXPECT_EQ(parse(c.bytes, &t), c.result) << (int)c.bytes.size();
    }
}

TEST(EnvFormat, PositionCodesAndElevations)
{
    struct Case {
        // Four digits of latitude, then four of longitude, in steps of 1/9999 degree: 50004999 is
        // 5000 and 4999 steps, both half a degree within the tolerance. For -1 the expected parts
        // are 0 and 9999, which is the south-east corner.
        long long code;
        double lat, lon;
    } cases[] = {{0, 34, -118}, {99999999, 35, -117}, {-1, 34, -117}, {50004999, 34.5, -117.5}};
    for (const Case& c : cases) {
        double lat, lon;
        ENV_decode_position(c.code, tile_lat, tile_lon, &lat, &lon);
        EXPECT_NEAR(lat, c.lat, 1e-4) << c.code;
        EXPECT_NEAR(lon, c.lon, 1e-4) << c.code;
    }
    // The high byte comes first and the value is biased by 10000: 0x2710 is 10000, so it means 0,
    // and 0xffff gives 65535 - 10000 = 55535.
    EXPECT_EQ(ENV_decode_elevation(0x27, 0x10), 0);
    EXPECT_EQ(ENV_decode_elevation(0, 0), -10000);
    EXPECT_EQ(ENV_decode_elevation(0xff, 0xff), 55535);
}

TEST(EnvFormat, TerrainCodes)
{
    struct Case {
        int code;
        // The body packs the first three arguments of ENV_TerrainCode as decimal digits and keeps
        // 8 bits of them: 4, 1, 3 make 413, and 413 - 256 = 157. Land uses of 1000 and up keep
        // their rotation class but are expected to have body 0, whatever the digits.
        int rot_class, land_use, body;
    } cases[] = {
        {12, 0, 12, 0},
        {ENV_TerrainCode(0, 0, 1, 4, 12), 4, 12, 1},
        {ENV_TerrainCode(4, 1, 3, 0, 12), 0, 12, 157}, // 413 in 8 bits
        {1234, 0, 1234, 0},                            // custom texture 234
        {ENV_TerrainCode(2, 1, 3, 2, 1234), 2, 1234, 0},
    };
    for (const Case& c : cases) {
        const ENV_terrain_code t = ENV_decode_terrain(c.code);
        EXPECT_EQ(t.rot_class, c.rot_class) << c.code;
        EXPECT_EQ(t.land_use, c.land_use) << c.code;
        EXPECT_EQ(t.body, c.body) << c.code;
    }
}

TEST(EnvFormat, PieceCoordinatesByRotationClass)
{
    // Piece (1, 0) of a texture cut 2 x 2: upright, then a quarter, a half
    // and three quarters turned. Corners SW, NW, NE, SE.
    struct Case {
        int rot_class;
        // Each turn is about the texture's centre. From the upright (s, t), class 1 gives (t, 1 -
        // s), class 2 gives (1 - s, 1 - t) and class 3 gives (1 - t, s). The SW corner (0.5, 0)
        // thus becomes (0, 0.5), (0.5, 1) and (1, 0.5), while the NW corner is the centre itself
        // and stays put.
        float st[4][2];
    } cases[] = {
        {4, {{0.5f, 0}, {0.5f, 0.5f}, {1, 0.5f}, {1, 0}}},
        {1, {{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}}},
        {2, {{0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}, {0, 1}}},
        {3, {{1, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        float st[4][2] = {};
        ASSERT_EQ(ENV_piece_st(ENV_decode_terrain(ENV_TerrainCode(1, 0, 1, c.rot_class, 12)), st),
                  1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(st[k][0], c.st[k][0]) << c.rot_class << " corner " << k;
            EXPECT_FLOAT_EQ(st[k][1], c.st[k][1]) << c.rot_class << " corner " << k;
        }
    }
    // The 7s are markers outside the range of texture coordinates, so a write by class 0 would
    // show.
    float st[4][2] = {{7, 7}};
    EXPECT_EQ(ENV_piece_st(ENV_decode_terrain(12), st), 0);
    EXPECT_EQ(st[0][0], 7); // class 0 sets nothing
    // x = 0, y = 0, n = 1, class 4.
    ASSERT_EQ(ENV_piece_st(ENV_decode_terrain(ENV_TerrainCode(0, 0, 1, 4, 12)), st), 1);
    EXPECT_FLOAT_EQ(st[1][1], 0.5f);
    EXPECT_FLOAT_EQ(st[2][0], 0.5f);
}

TEST(EnvFormat, LandUseTable)
{
    // The table lives in globals shared with other tests, so it is emptied before and after.
    landuse_path.clear();
    landuse_rank.clear();
    // Covers a doubled space before a name, a space inside a name, a repeated code and a last line
    // without a newline.
    const std::string text =
        land_use_text("lu 20 grass\nlu 30  rock face\nlu 20 sand\nlu 14 water");
    ENV_read_land_use_mem((const unsigned char*)text.data(), text.size(), "t.txt");
    EXPECT_EQ(landuse_path[20], "Resources:bitmaps:terrain:grass0_000");
    EXPECT_EQ(landuse_path[30], "Resources:bitmaps:terrain:rock face0_000");
    EXPECT_EQ(landuse_rank[20], 0); // the second entry for 20 changes nothing
    EXPECT_EQ(landuse_rank[30], 1);
    // The rank is the entry's place in the file, and the ignored duplicate still uses one up:
    // grass 0, rock face 1, sand 2, water 3.
    EXPECT_EQ(landuse_rank[14], 3);
    EXPECT_EQ(landuse_path.size(), 3u); // a short table leaves the rest absent
    landuse_path.clear();
    landuse_rank.clear();
}

// EXPECT_EXIT runs each call in a child process, so entries read before the fatal one don't reach
// this process's tables and nothing needs clearing.
TEST(EnvFormatDeathTest, BrokenLandUseTablesAreFatal)
{
    const std::string bad_code = land_use_text("lu 20 grass\nlu 98 lava\n");
    EXPECT_EXIT(
        ENV_read_land_use_mem((const unsigned char*)bad_code.data(), bad_code.size(), "t.txt"),
        testing::ExitedWithCode(1), "Invalid land-use!");
    const std::string bad_version = "A\n2\n";
    EXPECT_EXIT(ENV_read_land_use_mem((const unsigned char*)bad_version.data(), bad_version.size(),
                                      "t.txt"),
                testing::ExitedWithCode(1), "Could not open the land_use7 file!");
}

TEST(EnvFormat, ObjectAndSegmentLists)
{
    ENV_ComposeTile c = earth_tile();
    c.objects = {{2, 34.5f, -117.5f, 90}, {8, 35, -117, 0, "houses/barn"}};
    c.lists.resize(6);
    // A negative key marks the last point of its segment and is read back as its positive value.
    // The third point starts a new segment that is never closed, so its last stays 0.
    c.lists[0] = {{10001000}, {-20002000}, {30003000}};
    // The fifth list holds float positions instead of position codes; its points get key -1, and
    // 'e' closes the segment.
    c.lists[4] = {{0, 34.25f, -117.75f, 'x'}, {0, 34.5f, -117.5f, 'e'}};
    c.lists[5] = {{5}};
    // A name field is 150 bytes, so the last name leaves no room for a terminator. "UNTITLED"
    // stands for no texture and reads back empty.
    c.custom_names = {"mine", "UNTITLED", "", std::string(150, 'q')};
    ENV_tile t;
    ASSERT_EQ(parse(ENV_ComposeBytes(c), &t), env_parsed);
    ASSERT_EQ(t.objects.size(), 2u);
    EXPECT_EQ(t.objects[1].name, "houses/barn");
    ASSERT_EQ(t.lists.size(), 6u);
    ASSERT_EQ(t.lists[0].size(), 3u);
    EXPECT_EQ(t.lists[0][1].key, 20002000);
    EXPECT_EQ(t.lists[0][1].last, 1);
    EXPECT_EQ(t.lists[0][2].last, 0);
    ASSERT_EQ(t.lists[4].size(), 2u); // the 'g' record adds no point
    EXPECT_EQ(t.lists[4][0].key, -1);
    EXPECT_EQ(t.lists[4][1].last, 1);
    EXPECT_EQ(t.lists[5].size(), 1u);
    ASSERT_EQ(t.custom_names.size(), 500u);
    EXPECT_EQ(t.custom_names[0], "mine");
    EXPECT_EQ(t.custom_names[1], "");
    EXPECT_EQ(t.custom_names[3], std::string(150, 'q')); // no NUL: the whole field
    EXPECT_EQ(t.custom_names[4], "");                    // past the end of the file

    // An object list that begins with 99; version 61 has four integer lists
    // and its names follow the fourth.
    ENV_ComposeTile old = earth_tile();
    old.version = 61;
    old.mark = 'a';
    old.lists = {{{40004000}}, {}, {}, {{-1}}};
    old.custom_names = {"old"};
    // The same ENV_tile is parsed into again, so the objects, lists and names of the first tile
    // must be gone afterwards.
    ASSERT_EQ(parse(ENV_ComposeBytes(old), &t), env_parsed);
    EXPECT_TRUE(t.objects.empty());
    ASSERT_EQ(t.lists.size(), 4u);
    EXPECT_EQ(t.lists[3].size(), 1u);
    EXPECT_EQ(t.custom_names[0], "old");
}

TEST(EnvFormat, ListsEndingEarly)
{
    // A list without its end marker ends at the end of the data; a record
    // cut short is dropped.
    ENV_ComposeTile c = earth_tile();
    c.objects = {{3, 34.5f, -117.5f, 0}};
    std::string bytes = ENV_ComposeBytes(c);
    // Five header bytes, then 151 x 201 vertices of 10 bytes each: 303515.
    const size_t grid_end = 5 + 151 * 201 * 10;
    struct Case {
        size_t cut;
        size_t objects;
    } cases[] = {{grid_end + 16, 1}, {grid_end + 15, 0}, {grid_end + 20, 1}, {grid_end + 2, 0}};
    for (const Case& k : cases) {
        ENV_tile t;
        ASSERT_EQ(parse(bytes.substr(0, k.cut), &t), env_parsed) << k.cut;
        EXPECT_EQ(t.objects.size(), k.objects) << k.cut;
    }
    // A type-8 record cut inside its name.
    c.objects = {{8, 34.5f, -117.5f, 0, "barn"}};
    bytes = ENV_ComposeBytes(c);
    ENV_tile t;
    // The 100 bytes kept hold all of "barn", yet the record is dropped because its fixed-length
    // name field is incomplete.
    ASSERT_EQ(parse(bytes.substr(0, grid_end + 16 + 100), &t), env_parsed);
    EXPECT_TRUE(t.objects.empty());
}

TEST(EnvFormat, PositionsOutsideTheTileAreRefused)
{
    struct Case {
        const char* what;
        ENV_ComposeTile tile;
        const char* problem;
    };
    ENV_ComposeTile grid = earth_tile();
    // Code 0 puts every vertex on the south-west corner, which is in range, so the one changed
    // below is the only fault.
    grid.pos.assign(151 * 201, 0);
    grid.pos[500] = 101000000; // 10100 / 9999 north of the south edge
    ENV_ComposeTile object = earth_tile();
    object.objects = {{2, 35.01f, -117.5f, 0}};
    ENV_ComposeTile nan_object = earth_tile();
    // Comparisons with NaN are false, so a check that only asks whether a value is below or above
    // the limits would let it through.
    nan_object.objects = {{2, std::stof("nan"), -117.5f, 0}};
    ENV_ComposeTile point = earth_tile();
    // 10000 steps of 1/9999 is one step past the north edge. Segment points get no slack, unlike
    // the grid vertices further down.
    point.lists = {{}, {}, {{100000000}}};
    ENV_ComposeTile lowest = earth_tile();
    // INT_MIN has no positive counterpart in an int, so taking the sign off as for other last
    // points would overflow.
    lowest.lists = {{{INT_MIN}}};
    ENV_ComposeTile float_point = earth_tile();
    float_point.lists.resize(5);
    float_point.lists[4] = {{0, 34.5f, -118.5f, 'x'}};
    Case cases[] = {
        {"grid", grid, "Terrain lat/lon out of range!"},
        {"object", object, "Found an object outside of the ENV file!"},
        {"nan object", nan_object, "Found an object outside of the ENV file!"},
        {"point", point, "Lat lon out of range for linear segment!"},
        {"lowest point", lowest, "Lat lon out of range for linear segment!"},
        {"float point", float_point, "Lat lon out of range for linear segment!"},
    };
    for (const Case& c : cases) {
        ENV_tile t;
        std::string problem;
        EXPECT_EQ(parse(ENV_ComposeBytes(c.tile), &t, &problem), env_refused) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
    // Within 0.001 of the tile a grid vertex passes; an object on the
    // north-east corner does too.
    ENV_ComposeTile edge = earth_tile();
    edge.pos.assign(151 * 201, 0);
    // The code is 100009999: 10000 steps north and 9999 east.
    edge.pos[7] = 99999999 + 10000; // 1.0001 north
    edge.objects = {{2, 35, -117, 0}};
    ENV_tile t;
    EXPECT_EQ(parse(ENV_ComposeBytes(edge), &t), env_parsed);
}

TEST(EnvFormat, MarsReadsOnlyItsGrid)
{
    ENV_ComposeTile c;
    c.planet = 1;
    c.lat = tile_lat;
    c.lon = tile_lon;
    // Trailing bytes that an Earth tile would go on to read as objects; as floats they are about
    // 3.4e38, far outside any tile.
    std::string bytes = ENV_ComposeBytes(c) + std::string(40, '\x7f');
    ENV_tile t;
    ASSERT_EQ(parse(bytes, &t, nullptr, 1), env_parsed);
    EXPECT_EQ(t.grid.size(), 65u * 65u);
    EXPECT_NEAR(t.grid.back().lat, 35, 1e-9);
    EXPECT_TRUE(t.objects.empty());
    EXPECT_TRUE(t.lists.empty());
}

TEST(EnvFormat, TileNames)
{
    // The folder is the south-west corner of the ten-degree block, rounded down and not towards
    // zero: -118 goes to -120, 34 to +30.
    EXPECT_EQ(ENV_tile_name(34, -118), "+30-120/+34-118.env");
    EXPECT_EQ(ENV_tile_path(34, -118, 1, "Custom Scenery/X/"),
              "Custom Scenery/X/Mars nav data/+30-120/+34-118.env");
}
