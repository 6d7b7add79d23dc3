/*
 * Checks how an old aircraft file is turned into the current record, and how instrument
 * identifiers are renumbered from 7xx to 8xx to 830. Most tests fill an old_file by byte offset,
 * pass it to the fixture's read with a byte order and a version, and compare what arrived in the
 * target record, in old_wide or in the raw old_veh image. Both version 700 and version 740 files
 * are read, because some fixes apply to the older one alone. The identifier tables are tested
 * without a fixture, first by their overall properties and then by fixed rows. The last test
 * applies the second table to a record in place.
 */
#include "aircraft/old_acf.h"

#include "aircraft/old_ins.h"
#include "aircraft/veh_record.h"
#include "foundation/xmap.h"
#include "old_file.h"
#include "veh_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

// Holds a list of two aircraft records and the reader for one file at a time. Reads go to target 0
// unless a test names another, and a later read into the same target replaces what the earlier one
// left, so a test that needs both results copies the first.
class OldAcf : public VehTest
{
  protected:
    void SetUp() override
    {
        VehTest::SetUp();
        // The old-format reader is set up after the base fixture and finished before it, so
        // OLD_init and OLD_finish both run while the base fixture stands.
        OLD_init();
        // Two records make 0 and 1 the valid targets, with -1 and 2 the nearest ones outside.
        veh.assign(2, veh_class());
    }
    void TearDown() override
    {
        OLD_finish();
        VehTest::TearDown();
    }
    // Reads the file into veh[target]; the result of the read.
    bool read(const old_file& f, bool big, int version, int target = 0, int keep = -1)
    {
        // With keep given, the 8 bytes asked for here are taken off the end again, so the data
        // stops at the kept part and a read one byte short has nothing spare to run into.
        bytes_ = f.bytes(big, version, keep, 8);
        if (keep >= 0) bytes_.resize(bytes_.size() - 8);
        if (!open_old(x_, bytes_, version)) return false;
        // Taken after open_old, so that the cursor's distance from here counts only what
        // OLD_IO_acf consumed.
        before_ = x_.cursor();
        return OLD_IO_acf(&x_, "", target, version);
    }
    // An old aircraft-wide value as it landed in old_wide.
    std::int32_t wide(int off) { return v().old_wide[old_wide_index(off)]; }
    // The wide values are stored as 32-bit integers whatever they mean, so a float is recovered by
    // copying its bits, not by converting the number. The offset must be one that old_wide_index
    // knows: for others, such as 9508, it gives -1, which is no index.
    float wide_f(int off)
    {
        float f;
        std::int32_t i = wide(off);
        memcpy(&f, &i, 4);
        return f;
    }

    // Kept as a member so that a test can also lay out the bytes by hand and open them without
    // read.
    std::vector<unsigned char> bytes_;
    xmap_class x_;
    const unsigned char* before_ = nullptr;
};

// Byte offsets of four tables in the old record, with four bytes for each gear. gear_z is the z
// table at 23800 entered at slot 67: 23800 + 4 * 67 = 24068. Gear j is therefore slot 67 + j, and
// slot 70 is gear 3.
constexpr int gear_exists = 11220, gear_kind = 623996, gear_type = 617864, gear_z = 24068;

TEST_F(OldAcf, ReadsExactlyTheRecordAndRefusesOneByteLess)
{
    old_file f(old_veh_size);
    f.set_flt(2072, 110.0f); // vne
    ASSERT_TRUE(read(f, false, old_acf_version_740, 0, old_veh_size));
    EXPECT_EQ(x_.cursor() - before_, old_veh_size);
    EXPECT_EQ(v().vne, 110.0f);

    veh_alerts.clear();
    // A value unlike the first read's, so that vne still at 110 below proves the refused read left
    // the record alone.
    f.set_flt(2072, 50.0f);
    EXPECT_FALSE(read(f, false, old_acf_version_740, 0, old_veh_size - 1));
    // A false result alone could also come from open_old. The single alert and its text show that
    // OLD_IO_acf was the one that refused.
    ASSERT_EQ(veh_alerts.size(), 1u);
    EXPECT_EQ(veh_alerts[0].l1, "Invalid OLD_IO_acf read!");
    EXPECT_EQ(veh_alerts[0].kind, ALERT_warning);
    EXPECT_EQ(v().vne, 110.0f);
    EXPECT_EQ(x_.cursor(), before_);

    // A target outside the list likewise.
    for (int target : {-1, 2}) {
        veh_alerts.clear();
        EXPECT_FALSE(read(f, false, old_acf_version_740, target));
        EXPECT_EQ(veh_alerts.size(), 1u);
    }
}

TEST_F(OldAcf, EitherByteOrderGivesTheSameRecord)
{
    old_file f(old_veh_size);
    // Exactly 40 characters, so the field is full and has no terminator. The old image must be
    // compared by length, and the new tail_num holds 39 characters and its end.
    const std::string tail = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789wxyz";
    f.set_text(old_tail_num, 40, tail);
    f.set_text(old_afl_names + 40 * 9, 40, "wing.afl");
    f.set_text(old_text_c, 40, "TEXTC");
    f.set_int(9508, 2);              // engn_count
    f.set_flt(625216, -0.75f);       // cg_z
    f.set_int(9680 + 4, 5);          // engine 1's type
    f.set_flt(23216 + 4 * 50, 3.5f); // x of slot 50

    ASSERT_TRUE(read(f, true, old_acf_version_740));
    // A copy, since the next read goes into the same record.
    const veh_class big = v();
    // The last word of a text field comes out reversed, as older files did.
    EXPECT_EQ(std::string((const char*)old_veh + old_tail_num, 40), tail.substr(0, 36) + "zyxw");
    // (The text at 646098 is not restored: see TextCIsWordReversedLikeTheNumbers.)

    ASSERT_TRUE(read(f, false, old_acf_version_740));
    EXPECT_EQ(std::string((const char*)old_veh + old_tail_num, 40), tail);
    EXPECT_STREQ(v().text_c, "TEXTC");
    for (const veh_class* r : {&big, (const veh_class*)&v()}) {
        EXPECT_EQ(r->engn_count, 2);
        EXPECT_EQ(r->cg_z, -0.75f);
        EXPECT_EQ(r->engn[1].type, 5);
        EXPECT_EQ(r->part[62].x, 3.5f);
        EXPECT_STREQ(r->wing[9].afl_name[0], "wing.afl");
    }
    EXPECT_EQ(std::string(v().tail_num), tail.substr(0, 39));

    // The restoration on its own, over the record as the file holds it.
    const std::vector<unsigned char> file = f.bytes(true, old_acf_version_740);
    // The record starts five bytes into the file. Copying it straight into old_veh leaves out the
    // reader, so only veh_OBO_to_LBO acts on it.
    memcpy(old_veh, file.data() + 5, old_veh_size);
    veh_OBO_to_LBO();
    EXPECT_EQ(old_veh_int(9508), 2);
    EXPECT_EQ(std::string((const char*)old_veh + old_tail_num, 40), tail.substr(0, 36) + "zyxw");
}

TEST_F(OldAcf, TextCIsWordReversedLikeTheNumbers)
{
    // The file's bytes from 646096: "wx" ending the word before the text at
    // 646098, then the text "ABCDEFGHIJ". Restored from the other byte order,
    // every word of them comes out reversed, as the numbers do: the text then
    // begins with the reversed "wx".
    const std::string file_bytes = "wxABCDEFGHIJ";
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "most significant byte first" : "least significant byte first");
        bytes_ = old_file(old_veh_size).bytes(big, old_acf_version_740);
        // Written into the finished bytes, so both orders start from the same characters. In words
        // of four they are wxAB, CDEF and GHIJ, which reverse to BAxw, FEDC and JIHG; the text
        // starts two bytes into the first word and so reads xwFEDCJIHG.
        memcpy(&bytes_[5 + old_text_c - 2], file_bytes.data(), file_bytes.size());
        ASSERT_TRUE(open_old(x_, bytes_, old_acf_version_740));
        ASSERT_TRUE(OLD_IO_acf(&x_, "", 0, old_acf_version_740));
        EXPECT_STREQ(v().text_c, big ? "xwFEDCJIHG" : "ABCDEFGHIJ");
    }
}

TEST_F(OldAcf, Version700GearFlagsAreDerivedUnlessOneIsSet)
{
    old_file f(old_veh_size);
    f.set_flt(625216, 1.0f); // cg_z
    for (int j = 0; j < 3; j++)
        f.set_int(gear_exists + 4 * j, 1);
    // Gear 0 keeps z = 0, which is also ahead of the centre of gravity at 1, so only its type can
    // hold its flag at 0.
    f.set_int(gear_type + 0, 1);  // gear 0: a kind never main
    f.set_flt(gear_z + 4, 0.5f);  // gear 1 ahead of the centre of gravity
    f.set_flt(gear_z + 8, 2.0f);  // gear 2 behind
    // This flag must not count as one that is set: if it did, the flags would be taken from the
    // file and gear 1 would stay 0.
    f.set_int(gear_kind + 20, 1); // gear 5 flagged but not there
    // A marker in one of the tables copied from. Gear 1 gets its flag by derivation here, and a
    // derived flag brings no copy with it.
    f.set_flt(618156 + 4, 7.0f);
    ASSERT_TRUE(read(f, false, old_acf_version_700));
    EXPECT_EQ(v().gear[0].kind_flag, 0);
    EXPECT_EQ(v().gear[1].kind_flag, 1);
    EXPECT_EQ(v().gear[2].kind_flag, 0);
    EXPECT_EQ(v().gear[1].gear_f[9], 0.0f); // nothing copied

    // Gear 2 flagged: every flag stays as the file has it, and the flagged
    // gear's three floats are copied.
    f.set_int(gear_kind + 8, 1);
    f.set_flt(639264 + 8, 9.0f);
    f.set_flt(618156 + 8, 7.0f);
    ASSERT_TRUE(read(f, false, old_acf_version_700));
    EXPECT_EQ(v().gear[0].kind_flag, 0);
    EXPECT_EQ(v().gear[1].kind_flag, 0);
    EXPECT_EQ(v().gear[2].kind_flag, 1);
    EXPECT_EQ(old_veh_flt(619908 + 8), 7.0f);
    EXPECT_EQ(v().gear[2].ang_src_b, 0.0f);
    EXPECT_EQ(old_veh_flt(623120 + 8), 1.0f);
    // The source for gear 1 still holds 7 from above, so 0 here shows that the copy goes gear by
    // gear and skips those without a flag.
    EXPECT_EQ(old_veh_flt(619908 + 4), 0.0f); // gear 1 unflagged
}

TEST_F(OldAcf, Version700PanelWidensAndSettingChanges)
{
    old_file f(old_veh_size);
    // Identifier 419 is read as 304 in a version 700 file. Its neighbour 420, and 303 just below
    // 304, are there to show that only 419 is changed.
    f.set_int(old_panel_id + 4 * 0, 304);
    f.set_int(old_panel_id + 4 * 1, 419);
    f.set_int(old_panel_id + 4 * 2, 303);
    f.set_int(old_panel_id + 4 * 3, 420);
    f.set_int(old_panel_id + 4 * 199, 1);
    f.set_int(old_panel_id + 4 * 200, 2); // a 700 file's first value array
    // In a version 700 file the identifiers and the three value arrays have 200 places each, so
    // the arrays start 800 bytes apart at 3108, 3908 and 4708. The larger current panel has to be
    // filled array by array, not as one block.
    f.set_flt(3108 + 4 * 5, 1.5f);
    f.set_flt(3908 + 4 * 6, 2.5f);
    f.set_flt(4708 + 4 * 199, 3.5f);
    const struct {
        int in, out;
    } settings[] = {{0, 0}, {1, 0}, {2, 1}, {3, 3}};
    for (const auto& s : settings) {
        f.set_int(old_setting, s.in);
        ASSERT_TRUE(read(f, true, old_acf_version_700));
        EXPECT_EQ(wide(old_setting), s.out) << s.in;
    }
    const int ins304 = i7x_to_8x(304);
    EXPECT_EQ(v().panel_id[0], ins304);
    EXPECT_EQ(v().panel_id[1], ins304);
    EXPECT_EQ(v().panel_id[2], i7x_to_8x(303));
    EXPECT_EQ(v().panel_id[3], i7x_to_8x(420));
    EXPECT_EQ(v().panel_id[199], i7x_to_8x(1));
    // Places the older file doesn't have must be marked empty with -1. Left alone, place 200 would
    // take the 2 written above, which in this version belongs to the first value array.
    for (int k = 200; k < veh_ins_max; k++)
        EXPECT_EQ(v().panel_id[k], -1) << k;
    EXPECT_EQ(v().panel_v1[5], 1.5f);
    EXPECT_EQ(v().panel_v2[6], 2.5f);
    EXPECT_EQ(v().panel_v3[199], 3.5f);

    // A 740 file keeps all 300 places and its setting.
    f.set_int(old_setting, 1);
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    EXPECT_EQ(v().panel_id[1], i7x_to_8x(419));
    EXPECT_EQ(v().panel_id[200], i7x_to_8x(2));
    EXPECT_EQ(wide(old_setting), 1);
}

TEST_F(OldAcf, SlotsLandInTheirRecords)
{
    old_file f(old_veh_size);
    // The slots do not map by one fixed shift: 0 and 27 stay, those from 28 to 50 move up by 12
    // (30 to 42), and those from 53 to 66 by 24 (60 to 84).
    const struct {
        int slot, part;
    } slots[] = {{0, 0},   {27, 27}, {28, 40}, {30, 42}, {43, 55}, {44, 56},
                 {50, 62}, {53, 77}, {60, 84}, {61, 85}, {66, 90}};
    for (const auto& s : slots) {
        f.set_int(old_exists + 4 * s.slot, 1);
        // The slot's own number serves as its z, so a part filled from the wrong slot shows which
        // one it came from.
        f.set_flt(23800 + 4 * s.slot, (float)s.slot); // z
    }
    f.set_int(22924 + 4 * 30, 3); // piece_count of slot 30
    // An absurd count in a slot that isn't marked as existing. Its mesh size is still worked out,
    // and must come from a count held to veh_piece_max.
    f.set_int(22924 + 4 * 31, 1 << 30);
    f.set_int(638016, 70); // main gear: slot 70
    f.set_flt(24676 + 4 * 30, 4.5f);
    f.set_int(617864 + 4 * 3, 2); // gear 3 (slot 70) type
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    int present = 0;
    // Counts the parts over the whole record, so that a slot landing in a second place as well
    // would be noticed.
    for (const veh_part_class& p : v().part)
        present += p.exists;
    EXPECT_EQ(present, (int)(sizeof slots / sizeof slots[0]));
    for (const auto& s : slots) {
        EXPECT_EQ(v().part[s.part].exists, 1) << s.slot;
        EXPECT_EQ(v().part[s.part].z, (float)s.slot) << s.slot;
    }
    EXPECT_EQ(v().wing[42].piece_count, 3);
    EXPECT_EQ(v().wing[42].semilen, 4.5f);
    // Twice the piece count: 2 * 3 = 6.
    EXPECT_EQ(v().part[42].mesh_n_a, 6);
    EXPECT_EQ(v().part[42].mesh_n_b, 14);
    EXPECT_EQ(v().part[43].mesh_n_a, 2 * veh_piece_max);
    EXPECT_EQ(v().gear_main_idx, 3);
    EXPECT_EQ(v().gear[3].type, 2);
    EXPECT_EQ(v().part[56].mesh_n_a, 20);
    EXPECT_EQ(v().part[62].mesh_n_b, 18);
    EXPECT_EQ(v().part[84].mesh_n_a, 12);
    EXPECT_EQ(v().part[90].mesh_n_b, 10);
}

TEST_F(OldAcf, TheWaterRudderPositionIsNegated)
{
    old_file f(old_veh_size);
    f.set_flt(624392, 2.5f);  // wrudder_z, stored negated
    f.set_flt(624396, 0.75f); // wrudder_area
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    EXPECT_EQ(v().wrudder_z, -2.5f);
    EXPECT_EQ(v().wrudder_area, 0.75f);
}

TEST_F(OldAcf, DoorAnglesComeIntoAFullTurn)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The angle is the stored one plus 90, brought into a turn: 300 gives 390 and so 30, and -100
    // gives -10 and so 350. Whole turns keep the side they come from: 270 and 990 end at 360,
    // while -450 ends at 0. An infinite angle becomes 0.
    const struct {
        float in, out;
    } cases[] = {{300, 30},
                 {-100, 350},
                 {270, 360},
                 {0, 90},
                 {990, 360},
                 {-450, 0},
                 {1e30f, std::fmod(1e30f + 90.0f, 360.0f)},
                 {inf, 0},
                 {-inf, 0}};
    old_file f(old_veh_size);
    // One case for each door, so the table must keep at least nine rows.
    for (int d = 0; d < 9; d++)
        f.set_flt(625052 + 4 * d, cases[d].in);
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    for (int d = 0; d < 9; d++)
        EXPECT_EQ(v().door[d].angle, cases[d].out) << cases[d].in;
    EXPECT_EQ(old_door_angle(std::nanf("")), 0.0f);
}

TEST_F(OldAcf, DoorCornersAreStoredZFirst)
{
    old_file f(old_veh_size);
    const int c = 624572 + 48 * 2; // door 2's four corners
    // Each row is z, y, x. Taken without the exchange, x would be 0 at all four corners.
    const float z_first[4][3] = {{0, 0, 0}, {0, 0, 1}, {0, 2, 1}, {0, 2, 0}};
    for (int q = 0; q < 4; q++)
        for (int k = 0; k < 3; k++)
            f.set_flt(c + 12 * q + 4 * k, z_first[q][k]);
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    // x 0..1 by y 0..2 once exchanged: an area of 2 in the x-y plane.
    EXPECT_NEAR(v().door[2].area, 2.0f, 1e-5f);
    EXPECT_EQ(v().door[2].grid[3][3][1], 2.0f);
}

TEST_F(OldAcf, NoseStationsAreMadeToRunAft)
{
    // Point 4 of the fuselage (slot 44): stations 0..19 at z = station,
    // but stations 13 and 14 fall back behind station 12.
    old_file f(old_veh_size);
    // The shape tables hold floats by slot, then 20 stations, then 18 points; this gives the byte
    // offset of point 4 at station s of slot 44.
    auto at = [](int table, int s) { return table + 4 * ((44 * 20 + s) * 18 + 4); };
    for (int s = 0; s < 20; s++) {
        // x is 100 plus the station number, so the x found after the read tells which station it
        // was taken from.
        f.set_flt(at(old_shape_x, s), 100.0f + s);
        f.set_flt(at(old_shape_z, s), (float)s);
    }
    f.set_flt(at(old_shape_z, 13), 11.5f);
    f.set_flt(at(old_shape_z, 14), 11.0f);
    f.set_flt(at(old_shape_z, 11), 10.0f); // station 11 itself is never moved
    f.set_flt(at(old_shape_z, 17), 16.0f); // level with station 16: moved too
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    const auto& g = v().part[56].shape.grid;
    EXPECT_EQ(g[11][4][2], 10.0f);
    EXPECT_EQ(g[12][4][2], 12.0f);
    // Computed in float as the expected value, since the comparison is exact. A station that
    // doesn't lie behind the one before it takes that one's x, and its z plus 0.001.
    const float z13 = 12.0f + 0.001f;
    EXPECT_EQ(g[13][4][2], z13);
    EXPECT_EQ(g[13][4][0], 112.0f);
    // The correction runs on from the corrected value: station 14 is measured against station 13
    // as already moved, and gets 112 for x because station 13 had just taken it.
    EXPECT_EQ(g[14][4][2], z13 + 0.001f);
    EXPECT_EQ(g[14][4][0], 112.0f);
    EXPECT_EQ(g[15][4][2], 15.0f);
    EXPECT_EQ(g[15][4][0], 115.0f);
    EXPECT_EQ(g[17][4][2], 16.0f + 0.001f);
    EXPECT_EQ(g[17][4][0], 116.0f);
    EXPECT_EQ(g[18][4][2], 18.0f);
    EXPECT_EQ(g[10][4][2], 10.0f); // 10 is not after 11 but before it
}

TEST_F(OldAcf, EmptyAirfoilNamesBecomeTheSymmetricalFoil)
{
    old_file f(old_veh_size);
    f.set_text(old_afl_names + 40 * 8, 40, "root.afl"); // slot 8, first name
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    // The one name that was set has to survive among the filled ones, in its own wing and its own
    // place.
    for (int w = 0; w < veh_wing_max; w++)
        for (int n = 0; n < veh_afl_names; n++)
            EXPECT_STREQ(v().wing[w].afl_name[n],
                         w == 8 && n == 0 ? "root.afl" : "NACA 0009 (symmetrical).afl")
                << w << " " << n;
    EXPECT_EQ(v().wing[33].foil_f3, 0.25f);
}

TEST_F(OldAcf, SixFloatsGetDefaultsOrAFloor)
{
    // Six tiny values count as not set: at 0.004 each is above the floor of 0.001, yet all are
    // replaced by the defaults. One value of 0.01 is enough to keep the set, and then the smaller
    // ones are only raised to 0.001.
    const struct {
        float in[6], out[6];
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, {0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f}},
        {{0.01f, 0, 0, 0, 0.0005f, 0}, {0.01f, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f}},
        {{0.004f, 0.004f, 0.004f, 0.004f, 0.004f, 0.004f},
         {0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const auto& c : cases) {
        old_file f(old_veh_size);
        for (int k = 0; k < 6; k++)
            f.set_flt(639980 + 4 * k, c.in[k]);
        ASSERT_TRUE(read(f, false, old_acf_version_740));
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(wide_f(639980 + 4 * k), c.out[k]) << k;
    }
}

TEST_F(OldAcf, ValueAt2228MovesOnlyOntoZero)
{
    // The value moves only when 640984 holds 0: 3 and 0 become 0 and 3, and 555 is written at two
    // further offsets. With 4 already there nothing moves, and with nothing to move no 555 is
    // written.
    const struct {
        float at2228, at640984, out2228, out640984, mark;
    } cases[] = {{3.0f, 0.0f, 0.0f, 3.0f, 555.0f},
                 {3.0f, 4.0f, 3.0f, 4.0f, 0.0f},
                 {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        old_file f(old_veh_size);
        f.set_flt(2228, c.at2228);
        f.set_flt(640984, c.at640984);
        ASSERT_TRUE(read(f, false, old_acf_version_740));
        EXPECT_EQ(wide_f(2228), c.out2228);
        EXPECT_EQ(wide_f(640984), c.out640984);
        EXPECT_EQ(wide_f(640988), c.mark);
        EXPECT_EQ(wide_f(641012), c.mark);
    }
}

TEST_F(OldAcf, ThresholdsCompareTheStoredSingle)
{
    // As singles, 0.01 lies slightly below its decimal value and 0.1 slightly above. The two rows
    // that sit on a limit differ accordingly: 0.01 is replaced, 0.1 stays.
    const struct {
        int off;
        float in, out;
    } cases[] = {
        {644540, 0.01f, 9999.0f}, {644540, 0.0101f, 0.0101f}, {625428, 0.0f, 9999.0f},
        {624336, 0.1f, 0.1f},     {624336, 0.099f, 1.0f},     {645188, 0.0f, 680.0f},
        {645196, 0.0f, 5.0f},     {645196, 2.0f, 2.0f},       {640720, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        old_file f(old_veh_size);
        f.set_flt(c.off, c.in);
        ASSERT_TRUE(read(f, false, old_acf_version_740));
        // The value at 645188 lands in a field of its own, so it is read there and not through
        // old_wide.
        const float got = c.off == 645188 ? v().engn_limit[0] : wide_f(c.off);
        EXPECT_EQ(got, c.out) << c.off << " " << c.in;
    }
    // The chord and gear floors, and the ramp held to its size.
    old_file f(old_veh_size);
    f.set_flt(24092 + 4 * 9, 0.01f);
    f.set_flt(622976 + 4 * 2, 0.005f);
    // A count far beyond the array. Once it is held to the size, the ramp still runs from 0 in the
    // first element to 1 in the last.
    f.set_int(624332, 1 << 30);
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    EXPECT_EQ(v().wing[9].chord_root, 0.01f);
    EXPECT_EQ(v().gear[2].gear_f[0], 0.01f);
    EXPECT_EQ(v().old_ramp[0], 0.0f);
    EXPECT_EQ(v().old_ramp[veh_old_ramp_max - 1], 1.0f);
}

TEST_F(OldAcf, TargetChoosesTheTextureLayout)
{
    old_file f(old_veh_size);
    // The same file goes into both records, so the target is the only thing that can make their
    // texture coordinates differ.
    ASSERT_TRUE(read(f, false, old_acf_version_740, 0));
    ASSERT_TRUE(read(f, false, old_acf_version_740, 1));
    EXPECT_FLOAT_EQ(veh[0].st_misc.s_lo[0], 522.0f / 1024);
    EXPECT_FLOAT_EQ(veh[1].st_misc.s_lo[0], 0.0f);
    EXPECT_FLOAT_EQ(veh[1].st_misc.t_lo[1], 40.0f / 1024);
}

TEST_F(OldAcf, LongObjectPathsAreLeftEmpty)
{
    old_file f(old_veh_size);
    // The longest path that comes through has 39 characters. One more leaves the field empty
    // instead of cutting the path, which would name another file.
    f.set_text(old_att_path, 500, std::string(39, 'p'));
    f.set_text(old_att_path + 500, 500, std::string(40, 'q'));
    // Fills its field completely, so the search for the text's end has to stop at the field's
    // edge.
    f.set_text(old_att_path + 1000, 500, std::string(500, 'r')); // no NUL
    ASSERT_TRUE(read(f, false, old_acf_version_740));
    EXPECT_EQ(std::string(v().att[0].path), std::string(39, 'p'));
    EXPECT_STREQ(v().att[1].path, "");
    EXPECT_STREQ(v().att[2].path, "");
}

TEST_F(OldAcf, WideValuesHaveOnePlaceEach)
{
    const int* offs = old_wide_offsets();
    // Strictly rising offsets mean that no value is listed twice.
    for (int k = 1; k < veh_old_wide_max; k++)
        ASSERT_LT(offs[k - 1], offs[k]);
    EXPECT_EQ(old_wide_index(9508), -1); // engn_count has its own field
    EXPECT_EQ(old_wide_index(old_panel_id), -1);
    EXPECT_GE(old_wide_index(2276), 0);
    EXPECT_EQ(old_wide_index(offs[veh_old_wide_max - 1]), veh_old_wide_max - 1);
}

// [SECTION] Instrument identifiers

TEST(OldIns, TablesHoldTheirProperties)
{
    // Sized for the 830 identifiers, the largest of the sets, so the same vector can count hits
    // for either table.
    std::vector<int> seen(ins_830_count, 0);
    for (int k = 0; k < ins_7x_count; k++) {
        const int v = i7x_to_8x(k);
        // An assertion that stops the test, because v is used as an index on the next line.
        ASSERT_TRUE(v >= 0 && v < ins_8x_count) << k;
        EXPECT_EQ(seen[v]++, 0) << v;
        EXPECT_TRUE(v != k || k == 0) << k;
    }
    int unused = 0;
    for (int v = 0; v < ins_8x_count; v++)
        unused += seen[v] == 0;
    // No two 7xx identifiers share a target, so the rest is a plain difference: 758 less 613
    // leaves 145.
    EXPECT_EQ(unused, 145);
    // Examples of 8xx identifiers without a 7xx source: 20 and the runs 30
    // to 33, 379 to 394, 420 to 433 and 746 to 752.
    const struct {
        int first, last;
    } no_source[] = {{20, 20}, {30, 33}, {379, 394}, {420, 433}, {746, 752}};
    for (const auto& r : no_source)
        for (int v = r.first; v <= r.last; v++)
            EXPECT_EQ(seen[v], 0) << v;

    seen.assign(ins_830_count, 0);
    for (int k = 0; k < ins_8x_count; k++) {
        const int v = i8x_to_i830(k);
        ASSERT_TRUE(v >= 0 && v < ins_830_count) << k;
        EXPECT_EQ(seen[v]++, 0) << v;
    }
    // The second table reaches every 830 identifier but 608, so a target lost or used twice would
    // show here.
    for (int v = 0; v < ins_830_count; v++)
        EXPECT_EQ(seen[v] == 0, v == 608) << v;

    // Rows the numbering fixes: from, to, run length.
    const struct {
        int (*fn)(int);
        int from, to, n;
    } rows[] = {
        {i7x_to_8x, 0, 0, 1},        {i7x_to_8x, 1, 5, 1},        {i7x_to_8x, 2, 40, 1},
        {i7x_to_8x, 3, 107, 1},      {i7x_to_8x, 4, 103, 1},      {i7x_to_8x, 5, 28, 1},
        {i7x_to_8x, 110, 673, 12},   {i7x_to_8x, 211, 210, 20},   {i7x_to_8x, 304, 371, 1},
        {i7x_to_8x, 422, 89, 12},    {i7x_to_8x, 612, 271, 1},    {i8x_to_i830, 0, 0, 6},
        {i8x_to_i830, 6, 28, 1},     {i8x_to_i830, 7, 29, 1},     {i8x_to_i830, 8, 22, 1},
        {i8x_to_i830, 97, 127, 45},  {i8x_to_i830, 158, 195, 49}, {i8x_to_i830, 557, 673, 57},
        {i8x_to_i830, 614, 733, 11}, {i8x_to_i830, 757, 442, 1},
    };
    // A run keeps its distance: the row 110, 673, 12 stands for 110 to 121 becoming 673 to 684.
    for (const auto& r : rows)
        for (int k = 0; k < r.n; k++)
            EXPECT_EQ(r.fn(r.from + k), r.to + k) << r.from + k;
    for (int id : {-1, -2, 613, 1 << 30})
        EXPECT_EQ(i7x_to_8x(id), -1) << id;
    for (int id : {-1, 758, 1 << 30})
        EXPECT_EQ(i8x_to_i830(id), -1) << id;
}

TEST_F(OldAcf, PanelRenumbersOncePerCall)
{
    // An empty place is -1. Zero wouldn't do, being a real identifier that is renumbered to
    // itself.
    for (int& id : v().panel_id)
        id = -1;
    OLD_ins_to_830(0);
    for (int id : v().panel_id)
        EXPECT_EQ(id, -1);
    // Identifiers whose first and second renumbering the table's rows give.
    const struct {
        // The results of the first call are themselves valid 8xx identifiers, so a second call
        // moves them again: 97 becomes 127, and 127, lying in the same run, becomes 157. The
        // renumbering must therefore be applied once to a panel, not repeated.
        int id, once, twice; // twice -2: the rows don't give it
    } places[] = {
        {97, 127, 157},  // 97 to 141 -> 127 to 171
        {158, 195, 232}, // 158 to 206 -> 195 to 243
        {5, 5, 5},       // 0 to 5 stay
        {758, -1, -1},   // no such 8xx identifier
        {6, 28, -2},     // 6 -> 28; 28's row is not among them
        {757, 442, -2},  // 757 -> 442
    };
    const int n = (int)(sizeof places / sizeof places[0]);
    for (int k = 0; k < n; k++)
        v().panel_id[k] = places[k].id;
    OLD_ins_to_830(0);
    for (int k = 0; k < n; k++)
        EXPECT_EQ(v().panel_id[k], places[k].once) << places[k].id;
    OLD_ins_to_830(0);
    for (int k = 0; k < n; k++)
        if (places[k].twice != -2) {
            EXPECT_EQ(v().panel_id[k], places[k].twice) << places[k].id;
        }
    EXPECT_EQ(veh[1].panel_id[0], 0); // only the target
}

} // namespace
