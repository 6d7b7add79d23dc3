// The DSF container: atoms, string tables, planar numeric tables, their
// run-length code and the writer, read back bit for bit.
#include "scenery/dsf_atoms.h"
#include "scenery/dsf_write.h"

#include "dsf_bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The container points into the caller's string and copies nothing, so the string must outlive the
// container and every atom taken from it. That is why the tests keep their bytes in named
// variables.
static XAtomContainer span_of(const std::string& s)
{
    return XAtomContainer(s.data(), s.data() + s.size());
}

// [SECTION] Atoms

TEST(DsfAtoms, IdentifiersReadLittleEndian)
{
    // The bytes 44 41 45 48 read lowest first give 0x48454144. A length of 8 counts just the
    // header, so the contents are empty while the length with header is 8.
    std::string s = std::string("DAEH") + le32(8);
    XAtom a;
    ASSERT_EQ(span_of(s).GetFirst(a), 1);
    EXPECT_EQ(a.GetID(), 0x48454144u);
    EXPECT_EQ((unsigned long)dsf_id_HEAD, 0x48454144u);
    EXPECT_EQ(a.GetContentLength(), 0);
    EXPECT_EQ(a.GetContentLengthWithHeader(), 8);
    // An atom that was never filled in reads as id 0 and length 0, without touching memory.
    XAtom empty;
    EXPECT_EQ(empty.GetID(), 0u);
    EXPECT_EQ(empty.GetContentLength(), 0);
}

TEST(DsfAtoms, Walk)
{
    // One atom of 20 bytes that exactly fills its container.
    std::string one = atom(1, std::string(12, 'x'));
    // 4 bytes of id, 4 of length and 12 of contents make 20, so the atom ends exactly where the
    // container does. That boundary has to count as inside, and index 1 then finds nothing and
    // returns 0.
    XAtom a;
    EXPECT_EQ(span_of(one).CountAtoms(), 1);
    EXPECT_EQ(span_of(one).GetNthAtom(0, a), 1);
    EXPECT_EQ(a.end - a.begin, 20);
    EXPECT_EQ(span_of(one).GetNthAtom(1, a), 0);

    // A, B, A.
    std::string aba = atom(0xA, "1") + atom(0xB, "22") + atom(0xA, "333");
    // The atoms take 9, 10 and 11 bytes, so the second A starts at offset 9 + 10 = 19.
    XAtomContainer c = span_of(aba);
    EXPECT_EQ(c.CountAtoms(), 3);
    EXPECT_EQ(c.CountAtomsOfID(0xA), 2);
    // The index counts from zero among atoms of the given id alone: index 1 is the second A
    // although it is the third atom, and index 2 is already past the end.
    ASSERT_EQ(c.GetNthAtomOfID(0xA, 1, a), 1);
    EXPECT_EQ(a.GetContentLength(), 3);
    EXPECT_EQ(a.begin, aba.data() + 9 + 10);
    EXPECT_EQ(c.GetNthAtomOfID(0xA, 2, a), 0);
    // GetContents leaves out the 8 header bytes, so the span covers just the three characters.
    XSpan contents;
    a.GetContents(contents);
    EXPECT_EQ(std::string(contents.begin, contents.end), "333");

    XAtomContainer empty;
    EXPECT_EQ(empty.CountAtoms(), 0);
    EXPECT_EQ(empty.GetFirst(a), 0);
}

// Atoms that are not well formed end the walk before them.
TEST(DsfAtoms, MalformedAtomsEndTheWalk)
{
    // count is the number of well-formed atoms that stand before the bad one.
    struct Case {
        const char* what;
        std::string bytes;
        int count;
    };
    const std::string good = atom(1, "ab");
    // A length below 8 would not even cover the atom's own header, and one beyond the container
    // would lead the walk out of the buffer. Both stop it, as does a header with fewer than 8
    // bytes left. The trailing x bytes in the length 4 cases leave enough room, so that it is the
    // length itself that ends the walk.
    const Case cases[] = {
        {"second atom of length 4", good + le32(2) + le32(4) + std::string(20, 'x'), 1},
        {"second atom reaching past the container", good + le32(2) + le32(40) + "xxxx", 1},
        {"second header cut off", good + le32(2) + "xx", 1},
        {"first atom of length 4", le32(1) + le32(4) + std::string(20, 'x'), 0},
        {"first atom reaching past the container", le32(1) + le32(100) + "xx", 0},
        {"container shorter than a header", "abc", 0},
        {"length 0xFFFFFFFF", le32(1) + le32(0xFFFFFFFF) + "xx", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(span_of(c.bytes).CountAtoms(), c.count) << c.what;
        XAtom a;
        // Access by index has to stop at the same atom as the count does; otherwise a caller
        // looping until GetNthAtom returns 0 would see an atom that CountAtoms left out.
        EXPECT_EQ(span_of(c.bytes).GetNthAtom(c.count, a), 0) << c.what;
    }
}

TEST(DsfAtoms, StringTables)
{
    struct Case {
        const char* what;
        std::string contents;
        std::vector<std::string> strings;
    };
    // The contents with NULs inside pass their size explicitly, since a std::string built from a
    // plain literal would stop at the first NUL. A string counts when its NUL lies within the
    // atom, so "a\0bc" yields just "a", while a lone NUL is one empty string and not an empty
    // table.
    const Case cases[] = {
        {"two strings", std::string("a\0b\0", 4), {"a", "b"}},
        {"empty", "", {}},
        {"one empty string", std::string("\0", 1), {""}},
        {"last string without its NUL", std::string("a\0bc", 4), {"a"}},
        {"no NUL at all", "abc", {}},
        {"spare bytes after the last NUL", std::string("a\0b\0zz", 6), {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::string bytes = atom(dsf_id_PROP, c.contents);
        XAtomStringTable t;
        // The string table is filled in through GetFirst like a plain atom, which sets its bounds
        // to the whole atom, header included.
        ASSERT_EQ(span_of(bytes).GetFirst(t), 1);
        std::vector<std::string> got;
        // Each step passes the previous pointer back in to find the next string, and a null
        // pointer ends the loop.
        for (const char* s = t.GetFirstString(); s; s = t.GetNextString(s))
            got.push_back(s);
        EXPECT_EQ(got, c.strings) << c.what;
        // The index one past the last string gives null, also for the tables that hold no string
        // at all, where that index is 0.
        EXPECT_EQ(t.GetNthString((int)c.strings.size()), nullptr) << c.what;
        if (!c.strings.empty()) {
            EXPECT_STREQ(t.GetNthString(0), c.strings[0].c_str()) << c.what;
        }
    }
    // With neither bounds nor a previous string there is nothing to step from, and the result is
    // null.
    XAtomStringTable t;
    EXPECT_EQ(t.GetNextString(nullptr), nullptr);
}

TEST(DsfAtoms, SwapValueTyped)
{
    EXPECT_EQ(SwapValueTyped((short)0x0102), (short)0x0201);
    EXPECT_EQ(SwapValueTyped((unsigned short)0xFF01), (unsigned short)0x01FF);
    EXPECT_EQ(SwapValueTyped((int)0x01020304), 0x04030201);
    EXPECT_EQ(SwapValueTyped(0x01020384u), 0x84030201u);
    // Swapping twice has to restore the bits. memcmp checks this because == would fail for the NaN
    // and would take -0.0 for 0.0. In the float half 1e-300 is too small and becomes 0.
    for (double d : {1.0, -0.0, 1e-300, std::numeric_limits<double>::quiet_NaN()}) {
        double back = SwapValueTyped(SwapValueTyped(d));
        EXPECT_EQ(memcmp(&back, &d, 8), 0);
        float f = (float)d;
        float fback = SwapValueTyped(SwapValueTyped(f));
        EXPECT_EQ(memcmp(&fback, &f, 4), 0);
    }
    // 1.0f has the bits 0x3F800000, whose bytes reversed are 0x0000803F. The result is looked at
    // through memcpy, as bits and not as a number.
    float one = 1.0f;
    float swapped = SwapValueTyped(one);
    uint32_t bits;
    memcpy(&bits, &swapped, 4);
    EXPECT_EQ(bits, 0x0000803Fu);
}

// [SECTION] Planar numeric tables: hand-made bytes

static std::string table(uint32_t points, int planes, const std::string& body)
{
    // The contents are a 32-bit point count, one byte for the plane count, and then the body: for
    // each plane an encoding byte followed by its data. Points and planes are free parameters, so
    // a test can make them disagree with the body.
    return atom(dsf_id_POOL, le32(points) + std::string(1, (char)planes) + body);
}

// Sets the bounds directly instead of walking to the atom, so a table gets decoded whatever its
// header says. The table points into bytes, which must stay alive while it is used.
static XAtomPlanerNumericTable table_atom(const std::string& bytes)
{
    XAtomPlanerNumericTable t;
    t.begin = bytes.data();
    t.end = bytes.data() + bytes.size();
    return t;
}

// Multiplying by this maps the unsigned 16-bit range 0 to 65535 onto 0 to 1.
static const double recip_16 = 1.0 / 65535.0;

TEST(DsfTables, Counts)
{
    // 70000 does not fit into 16 bits, so a point count read too narrowly would show up as 4464.
    std::string bytes = table(70000, 3, "");
    XAtomPlanerNumericTable t = table_atom(bytes);
    EXPECT_EQ(t.GetArraySize(), 70000u);
    EXPECT_EQ(t.GetPlaneCount(), 3);
    // Contents too short for the counts.
    std::string cut = atom(dsf_id_POOL, "abcd");
    // The counts need 5 bytes of contents and there are 4. The point count alone would fit, yet
    // both read as 0.
    EXPECT_EQ(table_atom(cut).GetArraySize(), 0u);
    EXPECT_EQ(table_atom(cut).GetPlaneCount(), 0);
}

TEST(DsfTables, InterleavedAndPlaneMajor)
{
    // Plane 0 raw 1, 2, 3; plane 1 differenced 10, 1, 1.
    std::string bytes = table(3, 2,
                              std::string("\0", 1) + le16(1) + le16(2) + le16(3) + "\1" + le16(10) +
                                  le16(1) + le16(1));
    XAtomPlanerNumericTable t = table_atom(bytes);
    short out[6];
    // With the third argument 1 the output goes point after point, so plane k of point p lands at
    // p * 2 + k; with 0 each plane is stored whole. The differences 10, 1, 1 add up to 10, 11, 12
    // in both layouts, since the running sum follows the plane and not the output order.
    EXPECT_EQ(t.DecompressShort(2, 3, 1, out), 2);
    EXPECT_EQ(std::vector<short>(out, out + 6), (std::vector<short>{1, 10, 2, 11, 3, 12}));
    EXPECT_EQ(t.DecompressShort(2, 3, 0, out), 2);
    EXPECT_EQ(std::vector<short>(out, out + 6), (std::vector<short>{1, 2, 3, 10, 11, 12}));
}

TEST(DsfTables, RunLengthPlanes)
{
    struct Case {
        const char* what;
        int encoding;
        std::string blocks;
        std::vector<int> values;
    };
    // The high bit of a block byte marks a run and the low 7 bits hold the count: 0x82 repeats 7
    // twice, 0x02 gives the literals 1 and 2, and 0x81 is a run of one 3. That makes the 5 points.
    const std::string blocks = "\x82" + le16(7) + "\x02" + le16(1) + le16(2) + "\x81" + le16(3);
    // Encoding 3 expands the blocks first and then sums: 7, 7, 1, 2, 3 become 7, 14, 15, 17, 20. A
    // block of count 0 does not stand for nothing here: it supplies all 5 points of the plane, for
    // a run as for literals.
    const Case cases[] = {
        {"run-length", 2, blocks, {7, 7, 1, 2, 3}},
        {"run-length of differences", 3, blocks, {7, 14, 15, 17, 20}},
        {"run block of count 0", 2, std::string("\x80", 1) + le16(7), {7, 7, 7, 7, 7}},
        {"literal block of count 0",
         2,
         std::string("\0", 1) + le16(1) + le16(2) + le16(3) + le16(4) + le16(5),
         {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        std::string bytes = table(5, 1, std::string(1, (char)c.encoding) + c.blocks);
        int out[5] = {};
        short s[5] = {};
        EXPECT_EQ(table_atom(bytes).DecompressShort(1, 5, 0, s), 1) << c.what;
        for (int i = 0; i < 5; ++i)
            out[i] = s[i];
        EXPECT_EQ(std::vector<int>(out, out + 5), c.values) << c.what;
    }
}

// The to-double decoder reads the blocks as the plain one does: a run the
// plane ends inside keeps its element unread for the next plane, a literal
// block reads only what it gives.
TEST(DsfTables, ToDoubleReadsTheBlocksOfThePlainDecoder)
{
    // The element 0x8302 read as the next plane's start is a run-length
    // plane (2) whose run of 3 (0x83) gives 9.
    const struct {
        std::string bytes;
        int planes; // decoded
    } tables[] = {
        // Plane 0: a run of 5 over 3 points.
        {table(3, 2, "\2\x85" + le16(0x8302) + le16(9)), 2},
        // Plane 0: a literal block of 4 over 3 points.
        {table(3, 2, "\2\x04" + le16(1) + le16(2) + le16(3) + le16(0x8302) + le16(9)), 2},
        // Plane 0: a literal block of 3 cut after 2 (the values stay written).
        {table(3, 2, "\2\x03" + le16(1) + le16(2)), 0},
    };
    // In the first table plane 0 takes 0x8302 three times and leaves it unread; in the second the
    // literals 1, 2, 3 are consumed and the fourth is left over. Either way plane 1 begins at the
    // bytes 02 83 09 00. Both decoders must agree on this position, or they would read different
    // planes from the same table.
    for (const auto& t : tables) {
        short plain[6] = {};
        double scaled[6] = {};
        const double scale[2] = {0.0, 0.0}, offset[2] = {0.0, 0.0}; // values as they are
        EXPECT_EQ(table_atom(t.bytes).DecompressShort(2, 3, 1, plain), t.planes);
        EXPECT_EQ(table_atom(t.bytes).DecompressShortToDoubleInterleaved(2, 3, scaled, scale,
                                                                         recip_16, offset),
                  t.planes);
        // Index 5 is point 2 of plane 1 in the interleaved output, the last value of the run of
        // nines. In the cut table plane 1 is not reached.
        if (t.planes == 2) {
            EXPECT_EQ(plain[5], 9);
        }
        // The plain decoder gives 0x8302 as the negative short -31998 while the other gives 33538,
        // so the short is turned back into unsigned before comparing. In the cut table this also
        // checks that both leave the same partial values.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(scaled[i], (double)(uint16_t)plain[i]) << "value " << i;
    }
}

TEST(DsfTables, ToDoubleElementsAreUnsigned)
{
    const double zero[1] = {0.0}, none[1] = {0.0};
    struct Case {
        const char* what;
        int encoding;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"raw", 0, {1, 65535, 32768}},
        {"differenced, wrapping", 1, {1, 0, 32768}},
    };
    // Both cases share the element bytes 1, 0xFFFF, 0x8000 and differ in the encoding byte.
    // Differenced, 1 + 0xFFFF wraps to 0 in 16 bits and 0 + 0x8000 is 32768. The sum has to wrap
    // before it becomes a double, or the second value would be 65536.
    for (const Case& c : cases) {
        std::string bytes =
            table(3, 1, std::string(1, (char)c.encoding) + le16(1) + le16(0xFFFF) + le16(0x8000));
        double out[3] = {};
        EXPECT_EQ(
            table_atom(bytes).DecompressShortToDoubleInterleaved(1, 3, out, zero, recip_16, none),
            1);
        EXPECT_EQ(std::vector<double>(out, out + 3), c.values) << c.what;
    }

    // 32-bit: all bits set, and a differenced sum of 2^31.
    std::string raw = table(1, 1, std::string("\0", 1) + le32(0xFFFFFFFF));
    // 0x40000000 twice sums to 0x80000000, which would be negative in a signed 32-bit integer. The
    // expected 2147483648 shows that the conversion takes the sum as unsigned.
    std::string diff = table(2, 1, "\1" + le32(0x40000000) + le32(0x40000000));
    double out[2] = {};
    table_atom(raw).DecompressIntToDoubleInterleaved(1, 1, out, zero, 1.0 / 4294967295.0, none);
    EXPECT_EQ(out[0], 4294967295.0);
    table_atom(diff).DecompressIntToDoubleInterleaved(1, 2, out, zero, 1.0 / 4294967295.0, none);
    EXPECT_EQ(out[1], 2147483648.0);
}

TEST(DsfTables, Scaling)
{
    // A scale of zero, negative zero included, means the element is passed through: plane 1 keeps
    // 3 and 4, and its offset of 100 is not added.
    const double scale[2] = {2.0, -0.0}, offset[2] = {5.0, 100.0};
    // Plane 0 raw 1, 0xFFFF; plane 1 (scale -0.0) raw 3, 4.
    std::string bytes = table(2, 2,
                              std::string("\0", 1) + le16(1) + le16(0xFFFF) + std::string("\0", 1) +
                                  le16(3) + le16(4));
    double out[4] = {};
    EXPECT_EQ(
        table_atom(bytes).DecompressShortToDoubleInterleaved(2, 2, out, scale, recip_16, offset),
        2);
    // The decoder multiplies by the reciprocal, then applies scale and offset in one fused step
    // with a single rounding. The exact comparison holds it to that, since a separate multiply and
    // add may differ in the last bit; the next line checks the same value within tolerance.
    EXPECT_EQ(out[0], std::fma(recip_16, 2.0, 5.0));
    EXPECT_DOUBLE_EQ(out[0], 5.0 + 2.0 / 65535.0);
    // The full range has to reach its end exactly: 65535 maps to 1, and 1 * 2 + 5 is 7. Output is
    // interleaved, so plane 0 is at indices 0 and 2 and plane 1 at 1 and 3.
    EXPECT_EQ(out[2], 7.0);
    EXPECT_EQ(out[1], 3.0);
    EXPECT_EQ(out[3], 4.0);
    // A differenced sum of 0xFFFF also scales to 7.
    std::string diff = table(2, 1, "\1" + le16(0xFFFE) + le16(1));
    table_atom(diff).DecompressShortToDoubleInterleaved(1, 2, out, scale, recip_16, offset);
    EXPECT_EQ(out[1], 7.0);
}

TEST(DsfTables, FloatingElements)
{
    std::string raw = table(1, 1, std::string("\0", 1) + lef(1.5f));
    // 1.5, 0.25 and their sum 1.75 are exact in binary, which is what allows the comparison with
    // ==.
    std::string diff = table(2, 1, "\1" + lef(1.5f) + lef(0.25f));
    float out[2] = {};
    EXPECT_EQ(table_atom(raw).DecompressFloat(1, 1, 0, out), 1);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(table_atom(diff).DecompressFloat(1, 2, 0, out), 1);
    EXPECT_EQ(out[1], 1.75f);
}

// How inconsistent tables decode: the result counts the planes decoded, and
// nothing is read outside the atom (ASan holds the image to its size).
TEST(DsfTables, InconsistentTables)
{
    struct Case {
        const char* what;
        // The number of planes asked for, which need not match the plane byte stored in the table.
        int planes_arg;
        int points;
        std::string bytes;
        int result;
        std::vector<short> values; // plane-major; -1 where untouched
    };
    // Each string is a complete raw plane with its encoding byte in front, so raw12 takes 5 bytes
    // and raw123 takes 7.
    const std::string raw12 = std::string("\0", 1) + le16(1) + le16(2);
    const std::string raw123 = raw12 + le16(3);
    // The decoder follows its arguments, not the stored plane byte. An unknown encoding uses up
    // its encoding byte alone, leaves the output untouched and still counts as a decoded plane. A
    // raw plane that does not fit writes nothing, while a run-length plane keeps the values
    // written before its data ran out. In both failures the plane is not counted and decoding
    // stops.
    const Case cases[] = {
        {"plane count 0", 0, 2, table(2, 1, raw12), 0, {-1, -1}},
        {"point count 0", 2, 0, table(0, 2, std::string("\0\0", 2)), 2, {}},
        {"cut off after plane 0", 2, 2, table(2, 2, raw12), 1, {1, 2, -1, -1}},
        {"unknown encoding 7, then a raw plane",
         2,
         2,
         table(2, 2, "\7" + raw12),
         2,
         {-1, -1, 1, 2}},
        {"plane count byte 1, decoded with 2", 2, 2, table(2, 1, raw12 + raw12), 2, {1, 2, 1, 2}},
        // The run's element 02 00 is read again as the next plane's encoding
        // byte (run-length) and a literal block of count 0.
        {"run block longer than its plane",
         2,
         3,
         table(3, 2, "\2\x85" + le16(2) + le16(5) + le16(6) + le16(7)),
         2,
         {2, 2, 2, 5, 6, 7}},
        {"raw plane passing the end", 2, 3, table(3, 2, raw123 + raw12), 1, {1, 2, 3, -1, -1, -1}},
        {"literal block passing the end",
         1,
         3,
         table(3, 1, "\2\3" + le16(1) + le16(2)),
         0,
         {1, 2, -1}},
        {"block byte missing", 1, 3, table(3, 1, "\2\x82" + le16(9)), 0, {9, 9, -1}},
        {"run element cut", 1, 2, table(2, 1, "\2\x82\x01"), 0, {-1, -1}},
        {"table shorter than its counts", 1, 2, atom(dsf_id_POOL, "abc"), 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        // A buffer of exactly the atom's size, so that ASan sees any read past it.
        std::vector<char> image(c.bytes.begin(), c.bytes.end());
        XAtomPlanerNumericTable t;
        t.begin = image.data();
        t.end = image.data() + image.size();
        // No case decodes to -1, so a -1 left in the output marks an element that was not written.
        // The vector has one element for each expected value, which also bounds what the decoder
        // may write.
        std::vector<short> out(c.values.size(), -1);
        EXPECT_EQ(t.DecompressShort(c.planes_arg, c.points, 0, out.data()), c.result) << c.what;
        EXPECT_EQ(out, c.values) << c.what;
    }
}

// [SECTION] Writer

TEST(DsfWriter, PrimitiveWriters)
{
    // 1.0 is 0x3FF0000000000000, written lowest byte first; -2 below is 0xFFFE and becomes FE FF.
    EXPECT_EQ(hex(written([](FILE* f) { WriteFloat64(f, 1.0); })), "00 00 00 00 00 00 F0 3F");
    EXPECT_EQ(hex(written([](FILE* f) { WriteSInt16(f, -2); })), "FE FF");
    EXPECT_EQ(hex(written([](FILE* f) {
                  WriteUInt8(f, 0xAB);
                  WriteSInt8(f, 'x');
                  WriteUInt16(f, 0x1234);
                  WriteUInt32(f, 0x01020304);
                  WriteSInt32(f, -1);
                  WriteFloat32(f, 1.0f);
              })),
              "AB 78 34 12 04 03 02 01 FF FF FF FF 00 00 80 3F");
}

TEST(DsfWriter, Atoms)
{
    long pos = -1;
    std::string empty = written([&](FILE* f) {
        {
            // The length is unknown when the atom opens, so it is settled when the writer object
            // goes out of scope. The inner braces make that happen before ftell is called.
            StAtomWriter a(f, dsf_id_HEAD);
        }
        // Once the length is filled in, the stream has to stand at the end of the atom again. At
        // any other position the next write would land inside the header.
        pos = ftell(f);
    });
    EXPECT_EQ(hex(empty), "44 41 45 48 08 00 00 00");
    EXPECT_EQ(pos, 8);

    std::string nested = written([](FILE* f) {
        // Four bytes ahead of the outer atom make sure lengths are counted from the atom's own
        // start and not from the start of the file.
        WriteUInt32(f, 0xEEEEEEEE);
        {
            StAtomWriter outer(f, dsf_id_DEFN);
            {
                // The inner atom closes first with 8 + 4 = 12 bytes (0C), then the outer one with
                // 8 + 12 = 20 (14). The byte 99 written afterwards follows both and is counted in
                // neither.
                StAtomWriter inner(f, dsf_id_TERT);
                WriteUInt32(f, 0x61616161);
            }
        }
        WriteUInt8(f, 0x99);
    });
    EXPECT_EQ(hex(nested), "EE EE EE EE 4E 46 45 44 14 00 00 00 54 52 45 54 0C 00 00 00 "
                           "61 61 61 61 99");
}

static std::string encoded(const std::vector<int16_t>& v)
{
    return hex(written([&](FILE* f) {
        RLEEncoder<int16_t> e(f);
        for (int16_t x : v)
            e.Accum(x);
        // The encoder holds back a block until it knows where the block ends, so Flush has to
        // follow the last value. With no values accumulated nothing is written.
        e.Flush();
    }));
}

// Gives 1 to n, so no two neighbours are equal and no run can form. The 128th value is 128, the 80
// 00 expected below.
static std::vector<int16_t> distinct(int n)
{
    std::vector<int16_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back((int16_t)(i + 1));
    return v;
}

// Takes the half-open range from..to. hex leaves no space at the end, so the callers put the
// spaces between the pieces themselves.
static std::string hex_values(const std::vector<int16_t>& v, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to; ++i)
        s += le16((uint16_t)v[i]);
    return hex(s);
}

TEST(DsfWriter, RunLengthBlocks)
{
    std::vector<int16_t> d127 = distinct(127), d128 = distinct(128);
    std::vector<int16_t> rep = d127;
    rep.push_back(d127.back());
    struct Case {
        const char* what;
        std::vector<int16_t> values;
        std::string bytes;
    };
    // The count has 7 bits, so a block ends at 127 elements: FF is a full run and 7F a full
    // literal block. One value left over after a full run becomes a literal (01), two become a run
    // again (82). When the last of 127 distinct values repeats, it leaves the literal block, which
    // shrinks to 126 (7E), and joins its twin in a run.
    const Case cases[] = {
        {"127 equal", std::vector<int16_t>(127, 5), "FF 05 00"},
        {"128 equal", std::vector<int16_t>(128, 5), "FF 05 00 01 05 00"},
        {"129 equal", std::vector<int16_t>(129, 5), "FF 05 00 82 05 00"},
        {"127 distinct", d127, "7F " + hex_values(d127, 0, 127)},
        {"128 distinct", d128, "7F " + hex_values(d128, 0, 127) + " 01 80 00"},
        {"127 distinct, last repeated", rep,
         "7E " + hex_values(rep, 0, 126) + " 82 " + hex_values(rep, 126, 127)},
        {"a b b", {1, 2, 2}, "01 01 00 82 02 00"},
        {"a a b", {1, 1, 2}, "82 01 00 01 02 00"},
        {"single", {3}, "01 03 00"},
        {"two equal", {3, 3}, "82 03 00"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoded(c.values), c.bytes) << c.what;
}

TEST(DsfWriter, FloatingRunsCompareBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string bytes = written([&](FILE* f) {
        RLEEncoder<float> e(f);
        // With == the two zeros would merge into one run and lose a sign, and no NaN would ever
        // equal the next. Comparing bits gives two literals and then a run of three NaNs.
        for (float x : {0.0f, -0.0f, nan, nan, nan})
            e.Accum(x);
        e.Flush();
    });
    EXPECT_EQ(hex(bytes), "02 " + hex(lef(0.0f) + lef(-0.0f)) + " 83 " + hex(lef(nan)));
}

TEST(DsfWriter, WorkedExamples)
{
    const int16_t v[5] = {7, 7, 7, 9, 4};
    std::string rl = written([&](FILE* f) {
        StAtomWriter a(f, dsf_id_POOL);
        WritePlanarNumericAtomShort(f, 1, 5, 2, 0, v);
    });
    // 0x16 is 22: 8 bytes of header, 5 of counts, 1 of encoding, 3 for the run of three sevens and
    // 5 for the literals 9 and 4.
    EXPECT_EQ(hex(rl.substr(4, 4)), "16 00 00 00");
    EXPECT_EQ(hex(rl.substr(8)), "05 00 00 00 01 02 83 07 00 02 09 00 04 00");
    // The differences are 7, 0, 0, 2, -5, the first one taken from 0. They give a literal, a run
    // of two zeros and two literals, with -5 as FB FF. No atom writer is open here, so the output
    // starts at the point count.
    std::string rld = written([&](FILE* f) { WritePlanarNumericAtomShort(f, 1, 5, 3, 0, v); });
    EXPECT_EQ(hex(rld), "05 00 00 00 01 03 01 07 00 82 00 00 02 02 00 FB FF");
}

TEST(DsfWriter, PlanarTables)
{
    // The ramp is stored as 10, 2, 2. From 32767 to -32768 the difference is -65535, which is 1 in
    // 16 bits, and adding it back wraps to the right value.
    const int16_t ramp[3] = {10, 12, 14}, wrap[2] = {32767, -32768};
    EXPECT_EQ(hex(written([&](FILE* f) { WritePlanarNumericAtomShort(f, 1, 3, 1, 0, ramp); })),
              "03 00 00 00 01 01 0A 00 02 00 02 00");
    EXPECT_EQ(hex(written([&](FILE* f) { WritePlanarNumericAtomShort(f, 1, 2, 1, 0, wrap); })),
              "02 00 00 00 01 01 FF 7F 01 00");
    // Without points each plane still writes its encoding byte. An encoding the writer does not
    // know likewise leaves just that byte for each plane, the form in which the decoder skips an
    // unknown plane.
    EXPECT_EQ(hex(written([&](FILE* f) { WritePlanarNumericAtomShort(f, 3, 0, 2, 0, ramp); })),
              "00 00 00 00 03 02 02 02");
    EXPECT_EQ(hex(written([&](FILE* f) { WritePlanarNumericAtomShort(f, 2, 1, 9, 0, ramp); })),
              "01 00 00 00 02 09 09");

    // Two planes, each one value repeated: one run block per plane.
    for (int n : {2, 127}) {
        // All 2 * n values are equal, yet a run must not go on from one plane into the next,
        // because the decoder starts each plane at an encoding byte. The count 127 is the longest
        // that still fits into one block.
        std::vector<int16_t> same(2 * n, 4);
        std::string body =
            written([&](FILE* f) { WritePlanarNumericAtomShort(f, 2, n, 2, 0, same.data()); });
        std::string run = hex(std::string(1, (char)(0x80 + n)) + le16(4));
        EXPECT_EQ(hex(body.substr(5)), "02 " + run + " 02 " + run) << n;
    }

    // The same planes laid out separately and interleaved give the same bytes.
    const int32_t separate[6] = {1, 2, 3, -7, -7, 100}, inter[6] = {1, -7, 2, -7, 3, 100};
    for (int enc = 0; enc < 4; ++enc) {
        std::string a =
            written([&](FILE* f) { WritePlanarNumericAtomInt(f, 2, 3, enc, 0, separate); });
        std::string b =
            written([&](FILE* f) { WritePlanarNumericAtomInt(f, 2, 3, enc, 1, inter); });
        EXPECT_EQ(a, b) << enc;
    }
}

// [SECTION] Round trips: written by the writer, decoded bit for bit.

template <typename T> static std::vector<T> sample(int planes, int points)
{
    // Runs, distinct stretches and the integer types' extremes, so that every
    // encoding meets run and literal blocks and integer differences wrap.
    // Floating differences are exact only where the sums are, so floating
    // tables take small dyadic values.
    const bool integer = std::numeric_limits<T>::is_integer;
    // The largest and the lowest value stand next to each other, for instance at points 21 and 22,
    // so an integer difference between them wraps. The floating values are chosen so that their
    // differences and sums come out exact.
    const T high = integer ? std::numeric_limits<T>::max() : (T)1024.25;
    const T low = integer ? std::numeric_limits<T>::lowest() : (T)-0.5;
    std::vector<T> v;
    for (int k = 0; k < planes; ++k)
        for (int p = 0; p < points; ++p) {
            T x;
            // The first 20 of every 50 points form a run. Its value depends on the plane, so
            // planes that were mixed up would be noticed.
            if (p % 50 < 20)
                x = (T)(k + 3);
            else if (p % 7 == 0)
                x = high;
            else if (p % 7 == 1)
                x = low;
            else
                x = (T)((p * 37 + k) % 1000 - 500);
            // Values are appended plane by plane; round_trips reorders them for the interleaved
            // layout.
            v.push_back(x);
        }
    return v;
}

// Declared without a body: each specialisation below picks the decoder method for its element
// type, and a type without one would not link. The result comes back through a pointer beside the
// output.
template <typename T>
static void decode(const XAtomPlanerNumericTable& t, int planes, int points, int interleaved,
                   T* out, int* result);
template <>
void decode(const XAtomPlanerNumericTable& t, int planes, int points, int il, int16_t* out,
            int* result)
{
    *result = t.DecompressShort(planes, points, il, out);
}
template <>
void decode(const XAtomPlanerNumericTable& t, int planes, int points, int il, int32_t* out,
            int* result)
{
    *result = t.DecompressInt(planes, points, il, out);
}
template <>
void decode(const XAtomPlanerNumericTable& t, int planes, int points, int il, float* out,
            int* result)
{
    *result = t.DecompressFloat(planes, points, il, out);
}
template <>
void decode(const XAtomPlanerNumericTable& t, int planes, int points, int il, double* out,
            int* result)
{
    *result = t.DecompressDouble(planes, points, il, out);
}

template <typename T> static void round_trips()
{
    // 127, 128 and 129 lie around the longest block, 0 and 1 are the smallest tables, and 1000
    // needs many blocks in a plane.
    for (int points : {0, 1, 127, 128, 129, 1000})
        for (int planes : {1, 3})
            for (int enc = 0; enc < 4; ++enc)
                for (int il = 0; il < 2; ++il) {
                    std::vector<T> v = sample<T>(planes, points);
                    if (il) { // the same values, point after point
                        std::vector<T> w(v.size());
                        for (int k = 0; k < planes; ++k)
                            for (int p = 0; p < points; ++p)
                                w[(size_t)p * planes + k] = v[(size_t)k * points + p];
                        v = w;
                    }
                    std::string bytes = written([&](FILE* f) {
                        // The atom writer goes out of scope at the end of the lambda, while the
                        // file is still open, so the length is in place before the bytes are read
                        // back. The same id serves every element type, because the decoder is
                        // chosen by the caller and not by the id.
                        StAtomWriter a(f, dsf_id_PO32);
                        WritePlanarNumericAtom<T>(f, planes, points, enc, il, v.data());
                    });
                    XAtomPlanerNumericTable t;
                    ASSERT_EQ(span_of(bytes).GetFirst(t), 1);
                    EXPECT_EQ(t.GetArraySize(), (unsigned)points);
                    EXPECT_EQ(t.GetPlaneCount(), planes);
                    std::vector<T> back(v.size(), (T)1);
                    int result = -1;
                    decode<T>(t, planes, points, il, back.data(), &result);
                    EXPECT_EQ(result, planes);
                    // With zero points the vectors are empty and their data pointers may be null,
                    // so memcmp is not called. Comparing bytes is stricter than ==, which would
                    // accept a zero of the wrong sign.
                    EXPECT_TRUE(v.empty() ||
                                memcmp(back.data(), v.data(), v.size() * sizeof(T)) == 0)
                        << "points " << points << " planes " << planes << " encoding " << enc
                        << " interleaved " << il;
                }
}

TEST(DsfRoundTrip, Short)
{
    round_trips<int16_t>();
}
TEST(DsfRoundTrip, Int)
{
    round_trips<int32_t>();
}
TEST(DsfRoundTrip, Float)
{
    round_trips<float>();
}
TEST(DsfRoundTrip, Double)
{
    round_trips<double>();
}

// The to-double decoders read what the signed writers wrote as unsigned.
TEST(DsfRoundTrip, ToDouble)
{
    // As unsigned, -1 is 65535 and -32768 is 32768. Differenced, the stored elements are -1, 1,
    // 32767 and 1, and their 16-bit sums 65535, 0, 32767, 32768 match the raw ones.
    const int16_t v[4] = {-1, 0, 32767, -32768};
    const double zero[1] = {0.0};
    for (int enc = 0; enc < 4; ++enc) {
        std::string bytes = written([&](FILE* f) {
            StAtomWriter a(f, dsf_id_POOL);
            WritePlanarNumericAtomShort(f, 1, 4, enc, 0, v);
        });
        XAtomPlanerNumericTable t;
        ASSERT_EQ(span_of(bytes).GetFirst(t), 1);
        double out[4];
        t.DecompressShortToDoubleInterleaved(1, 4, out, zero, recip_16, zero);
        EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{65535, 0, 32767, 32768}))
            << enc;
    }
}

// A file composed with the writers replaces the old one only when every
// write succeeded, and keeps its permissions.
TEST(DsfWriter, ReplaceFile)
{
    TempDir dir;
    std::string path = dir.write("tile.dsf", "old");
    // Read and write for the owner and read for the group, a mode that a newly created file would
    // not normally get, so finding it again after the replacement shows it was carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    auto good = [](FILE* f, void*) { WriteUInt32(f, 0x0A0B0C0D); };
    auto bad = [](FILE* f, void*) {
        WriteUInt32(f, 1);
        fgetc(f); // reading a stream open for writing sets its error state
    };
    // The callback returns nothing, so the failure can be seen just in the stream's error state.
    // The old contents must survive it, and no half-written file may stay in the folder.
    EXPECT_EQ(DSF_ReplaceFile(path.c_str(), bad, nullptr), 0);
    EXPECT_EQ(TempDir::read(path), "old");
    EXPECT_EQ(TempDir::names(dir.path()), "tile.dsf");
    EXPECT_EQ(DSF_ReplaceFile(path.c_str(), good, nullptr), 1);
    EXPECT_EQ(hex(TempDir::read(path)), "0D 0C 0B 0A");
    EXPECT_EQ(TempDir::names(dir.path()), "tile.dsf");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A name the folder holds that leaves no room for anything added to it.
    const std::string longest = dir.write(std::string(251, 't') + ".dsf", "old");
    EXPECT_EQ(DSF_ReplaceFile(longest.c_str(), good, nullptr), 1);
    EXPECT_EQ(hex(TempDir::read(longest)), "0D 0C 0B 0A");
    EXPECT_EQ(TempDir::names(dir.path()), "tile.dsf " + std::string(251, 't') + ".dsf");
    EXPECT_EQ(DSF_ReplaceFile((dir.path() + "no/such/folder/tile.dsf").c_str(), good, nullptr), 0);
}
