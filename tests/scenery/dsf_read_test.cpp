// The DSF command-stream reader: frames, atoms, pools, passes and commands,
// each case a small tile image with the callbacks it gives and the lines it
// prints. Every image sits in a buffer of exactly its size, so ASan catches
// any read outside it.
#include "scenery/dsf_read.h"

#include "scenery/dsf_atoms.h"

#include "dsf_bytes.h"
#include "dsf_tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

// Values run point by point, and write_pools derives the point count as values.size() / planes, so
// a partial last point is not counted. The scaled and pairs fields keep their defaults; a case
// that needs other scaling sets them on the result.
static TestPool pool(int planes, std::vector<uint32_t> values)
{
    TestPool p;
    p.planes = planes;
    p.values = std::move(values);
    return p;
}

// Five planes, three points: point i is (i1, i2, i3, i4, i5).
static TestPool terrain_pool()
{
    return pool(5, {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 31, 32, 33, 34, 35});
}

// A pass list is a row of masks ended by 0, one pass for each mask. The expected calls show some
// of the bits: 1 gives the properties alone, 4 the patches alone, while 15 and 63 give the
// properties and the definitions too.
static const int props_only[] = {1, 0};
static const int props_then_all[] = {1, 63, 0};
static const int patches_twice[] = {4, 4, 0};
static const int three_passes[] = {15, 60, 0};

// A case edits a default TestTile through make, so it names just what differs from a tile that
// reads well. calls and printed are compared whole, which makes an extra callback or line fail as
// surely as a missing one. Passes count from 0, so a cancel_after_pass of -1 matches none.
struct ReadCase {
    const char* what;
    std::function<void(TestTile&)> make;
    int code;
    Calls calls;
    std::string printed; // the whole output
    const int* passes = nullptr;
    int cancel_after_pass = -1;
};

// Builds a fresh tile for each case, so nothing carries over from one to the next. The checks are
// EXPECT and not ASSERT: a wrong code still shows the calls and the output that came with it,
// labelled by c.what.
static void check(const ReadCase& c)
{
    TestTile t;
    c.make(t);
    DsfRecord r = dsf_record(dsf_tile_image(t), c.passes, c.cancel_after_pass);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.calls, c.calls) << c.what;
    EXPECT_EQ(r.printed, c.printed) << c.what;
}

// What the default tile delivers in a pass of everything before its commands run: the property,
// then the terrain, object, polygon and network definitions. It mirrors the defaults of TestTile,
// so a change to those has to be made here too.
static const Calls all_defs = {"prop sim/west=-118", "tert t0", "objt o0", "poly p0", "netw n0"};

static Calls with_defs(Calls tail)
{
    Calls c = all_defs;
    c.insert(c.end(), tail.begin(), tail.end());
    return c;
}

// [SECTION] Frame and atoms

TEST(DsfRead, Frame)
{
    // Cookie 8 + version 4 + trailer 16 = 28 bytes, a whole frame with no atom in it. One byte
    // less gives the "not atomic" message, exactly 28 the "no atoms" one.
    std::string valid = "QVRAEDSF" + le32(1) + std::string(16, 't');
    struct Case {
        const char* what;
        std::string image;
        int code;
        std::string printed;
    };
    // The bad-cookie image carries an empty atom, so it cannot be refused for having none and only
    // its cookie is wrong.
    const Case cases[] = {
        {"27 bytes", valid.substr(0, 27), 4, "DSF ERROR: this file appears to not be atomic.\n"},
        {"28 bytes", valid, 4, "DSF ERROR: this file appears to not to have any atoms.\n"},
        {"bad cookie", "QVRAEDSX" + le32(1) + atom(1, "") + std::string(16, 't'), 5,
         "DSF ERROR: We hit a bad cookie.  Expected: 'QVRAEDSF', got: 'QVRAEDSX'\n"},
    };
    for (const Case& c : cases) {
        DsfRecord r = dsf_record(c.image);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.printed, c.printed) << c.what;
        EXPECT_TRUE(r.calls.empty()) << c.what;
    }
    // An empty vector's data() may be null, so this buffer has to be refused by its size before
    // any byte of it is looked at.
    DsfRecord empty = dsf_record("");
    EXPECT_EQ(empty.code, dsf_ErrNoAtoms);
}

TEST(DsfRead, VersionAndMissingAtoms)
{
    check({"version 2",
           [](TestTile& t) { t.version = 2; },
           6,
           {},
           "DSF ERROR: We hit a bad version.  Expected: 1, got: 2\n"});
    const struct {
        const char* letters;
        const char* message;
    } atoms[] = {
        {"HEAD", "metadata"},    {"DEFN", "definitions"},  {"GEOD", "geodata"},
        {"CMDS", "commands"},    {"PROP", "properties"},   {"TERT", "terrain types"},
        {"OBJT", "object defs"}, {"POLY", "polygon defs"}, {"NETW", "networks"},
    };
    for (const auto& a : atoms) {
        // The pass list asks for properties alone, yet each missing atom is an error, CMDS and
        // NETW included, and no callback comes first: the atoms are looked up before anything is
        // delivered. The lambda holds a by reference, which works because check runs it within the
        // same turn of the loop.
        ReadCase c{a.letters,
                   [&](TestTile& t) { t.omit = a.letters; },
                   7,
                   {},
                   std::string("DSF ERROR: We are missing the ") + a.message + " atom.\n",
                   props_only};
        check(c);
    }
}

// An atom claiming more bytes than its container holds ends the walk: the
// atoms behind it are missing, and nothing past the image is read.
TEST(DsfRead, AtomPastItsContainer)
{
    TestTile t;
    std::string image = dsf_tile_image(t);
    // The first top-level atom (HEAD) claims the whole rest and more.
    std::string bad = image;
    // HEAD starts at offset 12, behind the 8-byte cookie and the 4-byte version; its id takes
    // bytes 12 to 15 and its length 16 to 19. A length equal to the whole image, counted from
    // offset 12 or later, must end past the image.
    bad.replace(16, 4, le32((uint32_t)image.size()));
    DsfRecord r = dsf_record(bad);
    EXPECT_EQ(r.code, dsf_ErrMissingAtom);
    EXPECT_EQ(r.printed, "DSF ERROR: We are missing the metadata atom.\n");
}

// [SECTION] Properties, definitions and passes

TEST(DsfRead, PropertiesDefinitionsAndPasses)
{
    // Commands are walked even for a mask that wants none of them: with {1, 0} the unknown 0x42
    // still fails, after the property and before pass 0 is reported. A cancel gives 12 after the
    // last pass as well, where no further pass was left to skip.
    const ReadCase cases[] = {
        {"three property strings",
         [](TestTile& t) {
             // The strings a and b pair up and are delivered before c turns out to have no value,
             // so this error comes after a callback has already run.
             t.props = {"a", "b", "c"};
         },
         8,
         {"prop a=b"},
         "DSF ERROR: We have an odd number of property strings.  The overhanging property is: "
         "c\n"},
        {"null pass list: one pass of everything",
         [](TestTile& t) {
             t.tert = {"t0", "t1"};
         },
         0,
         {"prop sim/west=-118", "tert t0", "tert t1", "objt o0", "poly p0", "netw n0", "pass 0"},
         ""},
        {"passes {1, 0}", [](TestTile&) {}, 0, {"prop sim/west=-118", "pass 0"}, "", props_only},
        {"passes {1, 0} still check the commands",
         [](TestTile& t) { t.cmds = op(0x42); },
         11,
         {"prop sim/west=-118"},
         "DSF ERROR: We have an unknown command 0x42\n",
         props_only},
        {"cancel after pass 0 of {15, 60, 0}", [](TestTile&) {}, 12, with_defs({"pass 0"}), "",
         three_passes, 0},
        {"cancel after the last pass",
         [](TestTile&) {},
         12,
         {"prop sim/west=-118", "pass 0"},
         "",
         props_only,
         0},
        {"two passes",
         [](TestTile&) {},
         0,
         {"prop sim/west=-118", "pass 0", "prop sim/west=-118", "tert t0", "objt o0", "poly p0",
          "netw n0", "pass 1"},
         "",
         props_then_all},
    };
    for (const ReadCase& c : cases)
        check(c);

    // A property table whose last string has no NUL ends at the string before.
    TestTile t;
    // With no properties HEAD is a known 16 bytes at offset 12, which the replace below can swap
    // for a hand-built atom of another size.
    t.props = {};
    std::string image = dsf_tile_image(t);
    // The explicit length 5 keeps the inner NULs, where a plain literal would stop at the first,
    // and leaves c without one. The reader drops c instead of counting it: two strings remain, an
    // even number, so the result is 0 and not the odd-count error.
    std::string prop = atom(dsf_id_PROP, std::string("a\0b\0c", 5));
    std::string head = atom(dsf_id_HEAD, prop);
    image.replace(12, 16, head); // the empty PROP inside HEAD: 8 + 8 bytes
    DsfRecord r = dsf_record(image);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.calls.front(), "prop a=b");
}

// [SECTION] Scaling atoms and pools

TEST(DsfRead, ScalingAndPools)
{
    // A pair is two 4-byte floats, so 12 bytes is one pair and a half. The failing cases expect no
    // calls at all, since scaling atoms and pools are checked before the first pass delivers
    // anything.
    const ReadCase cases[] = {
        {"scaling atom of 12 bytes",
         [](TestTile& t) { t.geod_extra = atom(dsf_id_SCAL, std::string(12, '\0')); },
         10,
         {},
         "DSF ERROR: We overran our 16-bit scaling atom.\n"},
        {"32-bit scaling atom of 12 bytes",
         [](TestTile& t) { t.geod_extra = atom(dsf_id_SC32, std::string(12, '\0')); },
         10,
         {},
         "DSF ERROR: We overran our 32-bit scaling atom.\n"},
        {"scaling atom with fewer pairs than its pool's planes",
         [](TestTile& t) {
             t.pools16 = {terrain_pool()};
             // Four floats make two pairs of scale and offset against five planes, so planes 2 to
             // 4 would have nothing to scale them.
             t.pools16[0].pairs = {0, 0, 0, 0};
         },
         10,
         {},
         "DSF ERROR: The 16-bit scaling atom 0 has 2 pairs for a pool of 5 planes.\n"},
        {"pool without a scaling atom",
         [](TestTile& t) {
             t.pools32 = {pool(1, {4})};
             // With scaled false, write_pools leaves the scaling atom out, and the reader counts
             // that as 0 pairs for a pool of 1 plane.
             t.pools32[0].scaled = false;
         },
         10,
         {},
         "DSF ERROR: The 32-bit scaling atom 0 has 0 pairs for a pool of 1 planes.\n"},
        {"pool of no planes needs no scaling atom",
         [](TestTile& t) {
             t.pools16 = {pool(0, {})};
             // Zero planes need zero pairs, so the rule that fails the case above lets this pool
             // through without a scaling atom.
             t.pools16[0].scaled = false;
         },
         0,
         {"prop sim/west=-118", "pass 0"},
         "",
         props_only},
        {"point count beyond what the atom can hold",
         [](TestTile& t) {
             // The one plane has four bytes of data against 4294967295 claimed points. The count
             // has to be refused before memory is sized or a plane is decoded by it.
             t.geod_extra = atom(dsf_id_SCAL, std::string(8, '\0')) +
                            atom(dsf_id_POOL, le32(0xFFFFFFFF) + "\1" + "\2\x80" + le16(7));
         },
         2,
         {},
         "DSF ERROR: The 16-bit pool 0 is too large.  Points = 4294967295.  Planes = 1.\n"},
        {"pool over the fixed limit",
         [](TestTile& t) {
             // 255 planes of 2^17 points: few enough bytes per plane, too many values.
             std::string planes;
             // Each 3-byte group is a run byte 0xFF, which repeats the 2-byte value behind it 127
             // times. 1033 groups give 131191 values, enough for 131072 points, where 1032 would
             // give 131064 and fall short. The planes are therefore complete, and what breaks the
             // limit is the total of 131072 * 255 = 33423360 values.
             for (int k = 0; k < 255; ++k)
                 planes += std::string(1, '\2') + std::string(1033 * 3, '\xFF');
             t.geod_extra = atom(dsf_id_SCAL, std::string(255 * 8, '\0')) +
                            atom(dsf_id_POOL, le32(1u << 17) + "\xFF" + planes);
         },
         2,
         {},
         "DSF ERROR: The 16-bit pool 0 is too large.  Points = 131072.  Planes = 255.\n"},
    };
    for (const ReadCase& c : cases)
        check(c);
}

// Scale and offset pairs of a 16-byte scaling atom scale the two planes of
// its pool: multiplier * (scale * x) + offset, or x itself for scale 0.
TEST(DsfRead, ScaledPointValues)
{
    TestTile t;
    t.pools16 = {pool(3, {1, 0xFFFF, 9})};
    // Plane 0 becomes 2 * 1 / 65535 + 5 and plane 2 becomes 9 / 65535 - 1. Plane 1 has scale 0, so
    // it stays 65535 and its offset of 100 is ignored; it also shows that the stored 0xFFFF is
    // read as unsigned and not as -1.
    t.pools16[0].pairs = {2.0f, 5.0f, 0.0f, 100.0f, 1.0f, -1.0f};
    t.cmds = op(1) + u16(0) + op(7) + u16(0);
    DsfRecord r = dsf_record(dsf_tile_image(t));
    // This is an ASSERT because calls[5] below, the first entry after the five of all_defs, would
    // not exist after a read that failed early.
    ASSERT_EQ(r.code, 0) << r.printed;
    char want[128];
    // std::fma rounds once for the product and the sum together, and %.17g gives enough digits to
    // tell any two doubles apart, so a difference in the last bit fails the comparison.
    snprintf(want, sizeof want, "obj 4294967295 %.17g,65535,%.17g",
             std::fma(1.0 / 65535.0, 2.0, 5.0), std::fma(1.0 / 65535.0, 9.0, -1.0));
    EXPECT_EQ(r.calls[5], want);
}

// A pool whose second plane has an unknown encoding and whose third stops
// after its first value reads 0 wherever nothing was decoded.
TEST(DsfRead, UndecodedPoolValuesReadZero)
{
    TestTile t;
    const std::string raw_plane = std::string(1, '\0') + le16(11) + le16(21);
    const std::string unknown_plane = "\x07";
    // The first run gives 13 for point 0; the second has one byte of a 2-byte value and gives
    // nothing for point 1. With the raw plane's 11 and 21 and zeros for the unknown plane, the
    // points read (11,0,13) and (21,0,0). The lengths are explicit because the last byte is a NUL.
    const std::string short_plane = std::string("\2\1", 2) + le16(13) + std::string("\1\0", 2);
    t.geod_extra = atom(dsf_id_SCAL, std::string(3 * 8, '\0')) +
                   atom(dsf_id_POOL, le32(2) + "\3" + raw_plane + unknown_plane + short_plane);
    t.cmds = op(1) + u16(0) + op(7) + u16(0) + op(7) + u16(1);
    DsfRecord r = dsf_record(dsf_tile_image(t));
    ASSERT_EQ(r.code, 0) << r.printed;
    EXPECT_EQ(r.calls, with_defs({"obj 4294967295 11,0,13", "obj 4294967295 21,0,0", "pass 0"}));
}

// [SECTION] Commands

TEST(DsfRead, Commands)
{
    const std::string sel0 = op(1) + u16(0);
    const ReadCase cases[] = {
        {"objects: one, then a range, with the definition",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             // Object ranges are half open: 0 to 2 places points 0 and 1 with definition 300. The
             // range 2 to 2 is empty, so definition 70000 is accepted but gives no call. The three
             // definition commands take 1, 2 and 4 bytes.
             t.cmds = sel0 + op(3) + u8(2) + op(7) + u16(1) + op(4) + u16(300) + op(8) + u16(0) +
                      u16(2) + op(5) + u32(70000) + op(8) + u16(2) + u16(2);
         },
         0, with_defs({"obj 2 21,22,23", "obj 300 11,12,13", "obj 300 21,22,23", "pass 0"}), ""},
        {"pool select valid for one kind only keeps the other kind's pool",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             t.pools32 = {pool(4, {1, 2, 3, 4}), pool(4, {5, 6, 7, 8})};
             // Pool 1 exists only among the 32-bit pools, so the second select leaves 16-bit pool
             // 0 in place and the object still reads 11,12,13. An object placed before any
             // definition command carries 4294967295.
             t.cmds = sel0 + op(1) + u16(1) + op(7) + u16(0);
         },
         0, with_defs({"obj 4294967295 11,12,13", "pass 0"}), ""},
        {"pool select out of both kinds",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             t.cmds = op(1) + u16(1);
         },
         13, all_defs,
         "DSF ERROR: Pool out of range at pool select.  Desired = 1.  Normal pools = 1.  32-bit "
         "pools = 0.\n"},
        {"chain J S J",
         [&](TestTile& t) {
             // The fourth value of a point decides its part in the chain: nonzero is a junction, 0
             // a shape point. Here 7 begins the segment, 0 adds a shape point and 8 ends it.
             t.pools32 = {pool(4, {1, 1, 1, 7, 2, 2, 2, 0, 3, 3, 3, 8})};
             t.cmds = sel0 + op(3) + u8(1) + op(6) + u8(4) + op(2) + u32(0) + op(9) + u8(3) +
                      u16(0) + u16(1) + u16(2);
         },
         0, with_defs({"seg 1 4 1,1,1,7", "shape 2,2,2,0", "endseg 3,3,3,8", "pass 0"}), ""},
        {"chain J J J by range with the junction offset, and a lone junction",
         [&](TestTile& t) {
             t.pools32 = {pool(4, {9, 9, 9, 9, 1, 1, 1, 7, 2, 2, 2, 5, 3, 3, 3, 8})};
             // The offset of 1 turns the range 0 to 3 into points 1, 2 and 3, all junctions. The
             // middle one, with 5, ends the first segment and begins the second. The last command
             // is a chain of a single junction, which gives no calls.
             t.cmds = sel0 + op(2) + u32(1) + op(10) + u16(0) + u16(3) + op(11) + u8(1) + u32(0);
         },
         0,
         with_defs({"seg 4294967295 4294967295 1,1,1,7", "endseg 2,2,2,5",
                    "seg 4294967295 4294967295 2,2,2,5", "endseg 3,3,3,8", "pass 0"}),
         ""},
        {"curved at 7 planes",
         [&](TestTile& t) {
             // The curved flag follows from the 7 planes alone; the last three values are 0 in
             // both points and the calls still say curved.
             t.pools32 = {pool(7, {1, 1, 1, 7, 0, 0, 0, 2, 2, 2, 8, 0, 0, 0})};
             t.cmds = sel0 + op(11) + u8(2) + u32(0) + u32(1);
         },
         0,
         with_defs({"seg 4294967295 4294967295 1,1,1,7 curved", "endseg 2,2,2,8 curved", "pass 0"}),
         ""},
        {"polygons: a list, a range, windings of lists and of ranges",
         [&](TestTile& t) {
             t.pools16 = {pool(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4})};
             // The winding ranges share their bounds: 0, 3, 5 with a count of 2 means points 0 to
             // 2 and then 3 to 4, so n windings take n + 1 indices. A winding of no points, as in
             // the third polygon, still gives its begin and end calls.
             t.cmds = sel0 + op(3) + u8(0) + op(12) + u16(9) + u8(2) + u16(4) + u16(0) + op(13) +
                      u16(8) + u16(1) + u16(3) + op(14) + u16(7) + u8(2) + u8(1) + u16(2) + u8(0) +
                      op(15) + u16(6) + u8(2) + u16(0) + u16(3) + u16(5);
         },
         0,
         with_defs({"polygon 0 9 2", "wind",          "pt 4,4", "pt 0,0",  "endwind", "endpolygon",
                    "polygon 0 8 2", "wind",          "pt 1,1", "pt 2,2",  "endwind", "endpolygon",
                    "polygon 0 7 2", "wind",          "pt 2,2", "endwind", "wind",    "endwind",
                    "endpolygon",    "polygon 0 6 2", "wind",   "pt 0,0",  "pt 1,1",  "pt 2,2",
                    "endwind",       "wind",          "pt 3,3", "pt 4,4",  "endwind", "endpolygon",
                    "pass 0"}),
         ""},
        {"patches and their primitives",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool(), pool(5, {41, 42, 43, 44, 45})};
             // Cross-pool vertices are pairs of pool and point: (1, 0) is 41 to 45 and (0, 1) is
             // 21 to 25. The closing op(16) ends the open patch and starts another, which the end
             // of the commands closes in turn.
             t.cmds = sel0 + op(16) + op(23) + u8(2) + u16(2) + u16(0) + op(27) + u8(2) + u16(1) +
                      u16(0) + u16(0) + u16(1) + op(31) + u16(1) + u16(3) + op(16);
         },
         0,
         with_defs({"patch 4294967295 -1 -1 255 5", "prim 0", "v 31,32,33,34,35",
                    "v 11,12,13,14,15", "endprim", "prim 1", "v 41,42,43,44,45", "v 21,22,23,24,25",
                    "endprim", "prim 2", "v 21,22,23,24,25", "v 31,32,33,34,35", "endprim",
                    "endpatch", "patch 4294967295 -1 -1 255 5", "endpatch", "pass 0"}),
         ""},
        {"patch flags and LOD hold for the pass and start again in the next",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             t.cmds =
                 sel0 + op(16) + op(18) + u8(7) + lef(1.5f) + lef(2.5f) + op(16) + op(17) + u8(3);
         },
         0,
         {"patch 4294967295 -1 -1 255 5", "endpatch", "patch 4294967295 1.5 2.5 7 5", "endpatch",
          "patch 4294967295 1.5 2.5 7 5", "endpatch", "patch 4294967295 1.5 2.5 3 5", "endpatch",
          "pass 0", "patch 4294967295 -1 -1 255 5", "endpatch", "patch 4294967295 1.5 2.5 7 5",
          "endpatch", "patch 4294967295 1.5 2.5 7 5", "endpatch", "patch 4294967295 1.5 2.5 3 5",
          "endpatch", "pass 1"},
         "",
         patches_twice},
        {"comments of each size",
         [&](TestTile& t) {
             // The length field takes 1, 2 or 4 bytes. The bodies hold bytes that would run as
             // commands if they were not skipped in full: 0x01 is a pool select, which fails in a
             // tile without pools. Lengths of 0 are legal.
             t.cmds = op(32) + u8(0) + op(32) + u8(3) + "abc" + op(33) + u16(2) + "\x01\x02" +
                      op(34) + u32(1) + "\x20" + op(34) + u32(0);
         },
         0, with_defs({"pass 0"}), ""},
        {"overrunning last command after the pass's EndPatch",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             // The count says 3 but two indices follow. The operands are measured before
             // BeginPrimitive, so no primitive is recorded, and the open patch still gets its
             // endpatch before the error is returned.
             t.cmds = sel0 + op(16) + op(23) + u8(3) + u16(0) + u16(1);
         },
         9, with_defs({"patch 4294967295 -1 -1 255 5", "endpatch"}),
         "DSF ERROR: We overran the command atom.\n"},
        {"reserved command", [&](TestTile& t) { t.cmds = op(0); }, 11, all_defs,
         "DSF ERROR: We hit the reserved command.\n"},
    };
    for (const ReadCase& c : cases)
        check(c);
}

TEST(DsfRead, UndefinedOpcodesInHex)
{
    // For 255 the opcode has to be taken as an unsigned byte; sign extension would print
    // 0xFFFFFFFF instead of 0xFF.
    for (int code : {19, 22, 35, 255}) {
        char want[64];
        snprintf(want, sizeof want, "DSF ERROR: We have an unknown command 0x%02X\n", code);
        check({"undefined", [&](TestTile& t) { t.cmds = op(code); }, 11, all_defs, want});
    }
}

// Every operand of every command is checked against the end of CMDS before
// it is read.
TEST(DsfRead, TruncatedOperands)
{
    // Each entry is a complete command, with counts of 1 or 2 where it has them, so cutting it at
    // any point removes bytes that it needs.
    const std::string full[] = {
        op(1) + u16(0),
        op(2) + u32(1),
        op(3) + u8(1),
        op(4) + u16(1),
        op(5) + u32(1),
        op(6) + u8(1),
        op(7) + u16(0),
        op(8) + u16(0) + u16(1),
        op(9) + u8(1) + u16(0),
        op(10) + u16(0) + u16(1),
        op(11) + u8(1) + u32(0),
        op(12) + u16(0) + u8(1) + u16(0),
        op(13) + u16(0) + u16(0) + u16(1),
        op(14) + u16(0) + u8(1) + u8(1) + u16(0),
        op(15) + u16(0) + u8(1) + u16(0) + u16(1),
        op(17) + u8(1),
        op(18) + u8(1) + lef(1) + lef(2),
        op(23) + u8(1) + u16(0),
        op(24) + u8(1) + u16(0) + u16(0),
        op(25) + u16(0) + u16(1),
        op(32) + u8(2) + "ab",
        op(33) + u16(2) + "ab",
        op(34) + u32(2) + "ab",
    };
    for (const std::string& cmd : full)
        for (size_t cut = 1; cut < cmd.size(); ++cut) {
            // The cut starts at 1 to keep the opcode. No pool is selected before the command, so
            // the length check has to win over the pool check. The 16-byte trailer follows CMDS,
            // so a short over-read would stay inside the buffer; the code and the message are what
            // reveal it.
            TestTile t;
            t.pools16 = {terrain_pool()};
            t.pools32 = {pool(4, {1, 1, 1, 1})};
            t.cmds = cmd.substr(0, cut);
            DsfRecord r = dsf_record(dsf_tile_image(t));
            EXPECT_EQ(r.code, dsf_ErrMisformattedCommandAtom)
                << "opcode " << (int)(unsigned char)cmd[0] << " cut at " << cut;
            EXPECT_EQ(r.printed, "DSF ERROR: We overran the command atom.\n");
        }
}

// Points, pools and planes the file does not have.
TEST(DsfRead, PoolsPointsAndPlanesOutOfRange)
{
    const std::string sel0 = op(1) + u16(0);
    const std::string none = "DSF ERROR: We hit a command before any pool was selected.\n";
    const ReadCase cases[] = {
        {"object before any pool is selected",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             t.cmds = op(7) + u16(0);
         },
         13, all_defs, none},
        {"patch before any pool is selected", [&](TestTile& t) { t.cmds = op(16); }, 13, all_defs,
         none},
        {"polygon before any pool is selected",
         [&](TestTile& t) { t.cmds = op(12) + u16(0) + u8(0); }, 13, all_defs, none},
        {"object index outside its pool",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             t.cmds = sel0 + op(7) + u16(3);
         },
         13, all_defs, "DSF ERROR: Point out of range.  Desired = 3.  Pool points = 3.\n"},
        {"object range reaching outside its pool",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             // The range 1 to 4 ends at point 3, one past the last. Points 1 and 2 exist, yet no
             // object is recorded: the range is checked whole before the first call.
             t.cmds = sel0 + op(8) + u16(1) + u16(4);
         },
         13, all_defs, "DSF ERROR: Point out of range.  Desired = 3.  Pool points = 3.\n"},
        {"polygon winding range outside its pool",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             // The first winding, 0 to 2, is valid, but the last bound 9 asks for point 8, and the
             // command fails before BeginPolygon.
             t.cmds = sel0 + op(15) + u16(0) + u8(2) + u16(0) + u16(2) + u16(9);
         },
         13, all_defs, "DSF ERROR: Point out of range.  Desired = 8.  Pool points = 3.\n"},
        {"chain index plus junction offset past 2^32",
         [&](TestTile& t) {
             t.pools32 = {pool(4, {1, 1, 1, 1})};
             // 1 + 0xFFFFFFFF is 4294967296, which 32-bit arithmetic would wrap to 0, a point that
             // exists. The sum has to be made in a wider type.
             t.cmds = sel0 + op(2) + u32(0xFFFFFFFF) + op(9) + u8(1) + u16(1);
         },
         13, all_defs, "DSF ERROR: Point out of range.  Desired = 4294967296.  Pool points = 1.\n"},
        {"curved test with a pool number outside the 32-bit pools",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool(), terrain_pool()};
             t.pools32 = {pool(4, {1, 1, 1, 1})};
             // The second select is valid for the 16-bit pools alone, but the curved test goes by
             // the number last selected, 1, and not by the 32-bit pool 0 chosen earlier.
             t.cmds = sel0 + op(1) + u16(1) + op(11) + u8(1) + u32(0);
         },
         13, all_defs,
         "DSF ERROR: Pool out of range at network chain.  Desired = 1.  32-bit pools = 1.\n"},
        {"chain before any pool is selected",
         [&](TestTile& t) {
             t.pools32 = {pool(4, {1, 1, 1, 1})};
             t.cmds = op(11) + u8(1) + u32(0);
         },
         13, all_defs,
         "DSF ERROR: Pool out of range at network chain.  Desired = 65535.  32-bit pools = 1.\n"},
        {"cross-pool triangle",
         [&](TestTile& t) {
             t.pools16 = {terrain_pool()};
             t.cmds = op(24) + u8(1) + u16(1) + u16(0);
         },
         13, all_defs,
         "DSF ERROR: Pool out of range at triange cross-pool.  Desired = 1.  Normal pools = 1.\n"},
        {"cross-pool strip", [&](TestTile& t) { t.cmds = op(27) + u8(1) + u16(0) + u16(0); }, 13,
         all_defs,
         "DSF ERROR: Pool out of range at triange strip cross-pool.  Desired = 0.  Normal pools = "
         "0.\n"},
        {"cross-pool fan, checked in a pass without patches",
         [&](TestTile& t) { t.cmds = op(30) + u8(1) + u16(5) + u16(0); },
         13,
         {"prop sim/west=-118"},
         "DSF ERROR: Pool out of range at triange fan cross-pool.  Desired = 5.  Normal pools = "
         "0.\n",
         props_only},
        {"objects from a pool of two planes",
         [&](TestTile& t) {
             t.pools16 = {pool(2, {1, 2})};
             t.cmds = sel0 + op(7) + u16(0);
         },
         13, all_defs, "DSF ERROR: Too few planes.  Desired = 3.  Pool planes = 2.\n"},
        {"chains from a pool of three planes",
         [&](TestTile& t) {
             t.pools32 = {pool(3, {1, 2, 3})};
             t.cmds = sel0 + op(11) + u8(1) + u32(0);
         },
         13, all_defs, "DSF ERROR: Too few planes.  Desired = 4.  Pool planes = 3.\n"},
        {"patch vertices from a pool of four planes",
         [&](TestTile& t) {
             t.pools16 = {pool(4, {1, 2, 3, 4})};
             // A patch may begin with 4 planes, as its recorded call shows; the need for 5 applies
             // at the first vertex. Unlike the overrun of the command atom, this error returns
             // without an endpatch.
             t.cmds = sel0 + op(16) + op(23) + u8(1) + u16(0);
         },
         13, with_defs({"patch 4294967295 -1 -1 255 4"}),
         "DSF ERROR: Too few planes.  Desired = 5.  Pool planes = 4.\n"},
        {"cross-pool vertex with fewer planes than the patch's depth",
         [&](TestTile& t) {
             t.pools16 = {pool(6, {1, 2, 3, 4, 5, 6}), pool(5, {1, 2, 3, 4, 5})};
             // The patch's depth is fixed at 6 by the pool selected when it begins. The vertex
             // callback is not told a depth of its own, so a 5-plane vertex would leave the client
             // one value short.
             t.cmds = sel0 + op(16) + op(24) + u8(1) + u16(1) + u16(0);
         },
         13, with_defs({"patch 4294967295 -1 -1 255 6"}),
         "DSF ERROR: Too few planes.  Desired = 6.  Pool planes = 5.\n"},
        {"vertex of a newly selected pool with fewer planes than the patch's depth",
         [&](TestTile& t) {
             t.pools16 = {pool(6, {1, 2, 3, 4, 5, 6}), pool(5, {1, 2, 3, 4, 5})};
             // Selecting a pool inside a patch does not lower the patch's depth, so the 5-plane
             // pool is refused here as well.
             t.cmds = sel0 + op(16) + op(1) + u16(1) + op(25) + u16(0) + u16(1);
         },
         13, with_defs({"patch 4294967295 -1 -1 255 6"}),
         "DSF ERROR: Too few planes.  Desired = 6.  Pool planes = 5.\n"},
    };
    for (const ReadCase& c : cases)
        check(c);
}

TEST(DsfRead, ReadFile)
{
    TempDir dir;
    TestTile t;
    std::string path = dir.write("+30-120/+34-118.dsf", dsf_tile_image(t));
    DSFCallbacks_t cb = dsf_recording_callbacks();
    DsfRecorder r;
    EXPECT_EQ(DSFReadFile(path.c_str(), &cb, props_only, &r), 0);
    EXPECT_EQ(r.calls, (Calls{"prop sim/west=-118", "pass 0"}));
    EXPECT_EQ(DSFReadFile((dir.path() + "missing.dsf").c_str(), &cb, nullptr, &r), 1);
    std::string bad = dir.write("bad.dsf", "QVRAEDSF");
    testing::internal::CaptureStdout();
    // The printed line is the one that gives code 4 when read from memory; DSFReadFile returns 1
    // for it, the same as for a file it cannot open.
    EXPECT_EQ(DSFReadFile(bad.c_str(), &cb, nullptr, &r), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DSF ERROR: this file appears to not be atomic.\n");
    EXPECT_STREQ(dsfErrorMessages[dsf_ErrPoolOutOfRange], "dsf_ErrPoolOutOfRange");
}

// A client that lets the pools' bytes go gets them once, after the pools are
// decoded and before the first pass: scribbled over then, they change
// nothing the passes deliver, in either pass.
TEST(DsfRead, PoolBytesReleasedOnceBeforeThePasses)
{
    TestTile t;
    t.pools16 = {terrain_pool(), pool(5, {41, 42, 43, 44, 45})};
    t.pools32 = {pool(4, {1, 1, 1, 7, 2, 2, 2, 0})};
    t.cmds = op(1) + u16(0) + op(16) + op(23) + u8(2) + u16(2) + u16(0) + op(27) + u8(2) + u16(1) +
             u16(0) + u16(0) + u16(1) + op(31) + u16(1) + u16(3) + op(16);
    const std::string image = dsf_tile_image(t);
    const DsfRecord plain = dsf_record(image, patches_twice);
    ASSERT_EQ(plain.code, 0);

    std::vector<char> buf(image.begin(), image.end());
    // rec has to stay the first member: the recording callbacks cast ref to DsfRecorder*, and here
    // ref points to the whole Client.
    struct Client {
        DsfRecorder rec;
        const char *begin, *end;
    } client{{}, buf.data(), buf.data() + buf.size()};
    DSFCallbacks_t cb = dsf_recording_callbacks();
    cb.ReleaseBytes = [](const char* b, const char* e, void* ref) {
        Client& c = *static_cast<Client*>(ref);
        // An empty range or one that reaches outside the buffer is recorded under another name and
        // not written to, so a wrong release fails the comparison instead of corrupting memory.
        const bool inside = c.begin <= b && b < e && e <= c.end;
        c.rec.calls.push_back(inside ? "release" : "release outside the image");
        if (inside) std::memset(const_cast<char*>(b), 0xA5, (size_t)(e - b));
    };
    testing::internal::CaptureStdout();
    const int code = DSFReadMem(buf.data(), buf.data() + buf.size(), &cb, patches_twice, &client);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    // The comparison is whole, so a second release, or one after the first pass has begun, fails
    // it.
    Calls want = {"release"};
    want.insert(want.end(), plain.calls.begin(), plain.calls.end());
    EXPECT_EQ(client.rec.calls, want);
}
