/*
 * Converts a weapon file composed in memory and checks where its values land in the weapon record.
 * SetUp fills an old_file with numbers that mostly equal their byte offsets; read() writes it in
 * the wanted byte order and length, opens it and passes it to OLD_IO_wpn, and w() shows the weapon
 * that results. Bytes and reader are members, so a test can still look at the cursor after the
 * read.
 */
#include "aircraft/old_wpn.h"

#include "aircraft/old_acf.h"
#include "aircraft/veh_record.h"
#include "foundation/xmap.h"
#include "old_file.h"
#include "veh_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class OldWpn : public VehTest
{
  protected:
    void SetUp() override
    {
        VehTest::SetUp();
        OLD_init();
        // A weapon whose numbers tell where they came from.
        f_.set_int(0, 3);
        // Negative, so that a sign lost in the conversion would show.
        f_.set_int(4, -4);
        f_.set_flt(12, 12.0f);
        f_.set_flt(24, 24.0f);
        f_.set_flt(52, 52.0f);
        f_.set_flt(56, 56.0f);
        f_.set_int(68, 68);
        f_.set_flt(72, 72.0f);
        f_.set_flt(220, 220.0f);
        f_.set_text(224, 40, "Bomb");
        f_.set_text(264, 40, "Bomb (left)");
        f_.set_text(304, 40, "Pylon");
        // Exactly 40 characters, so the field has no room for a terminator and the reader has to
        // cut the name to 39.
        f_.set_text(344, 40, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789wxyz");
        f_.set_flt(428, 428.0f);
        f_.set_flt(9556, 9556.0f);
        // Each coordinate has a block of 20 stations by 18 points, 1440 bytes. x starts at 9560
        // and z two blocks later, at 12440.
        f_.set_flt(9560 + 4 * (18 * 2 + 5), 1.5f);     // station 2, point 5: x
        f_.set_flt(12440 + 4 * (18 * 19 + 17), -2.0f); // last point: z
    }
    void TearDown() override
    {
        OLD_finish();
        VehTest::TearDown();
    }
    bool read(bool big, int keep = -1, int extra = 0, int target = 0, int weapon = 3)
    {
        bytes_ = f_.bytes(big, 1, keep, extra);
        if (!open_old(x_, bytes_, 1)) return false;
        return OLD_IO_wpn(&x_, target, weapon);
    }
    const wpn_class& w() { return v().wpn[3]; }

    old_file f_{old_wpn_size};
    std::vector<unsigned char> bytes_;
    xmap_class x_;
};

TEST_F(OldWpn, EitherByteOrderConverts)
{
    for (bool big : {true, false}) {
        // Cleared so the second byte order can't pass on values left by the first.
        v().wpn[3] = wpn_class();
        ASSERT_TRUE(read(big)) << big;
        EXPECT_EQ(x_.cursor(), x_.end());
        EXPECT_EQ(w().kind_a, 3);
        EXPECT_EQ(w().kind_b, -4);
        EXPECT_EQ(w().val_a[0], 24.0f);
        // The places run in steps of 4 bytes: 24 + 4 * 7 = 52.
        EXPECT_EQ(w().val_a[7], 52.0f);
        EXPECT_EQ(w().val_i, 68);
        EXPECT_EQ(w().val_b[0], 56.0f);
        EXPECT_EQ(w().val_c[36], 220.0f);
        EXPECT_EQ(w().val_d[11], 428.0f);
        EXPECT_EQ(w().val_e[0], 12.0f);
        EXPECT_EQ(w().val_e[3], 72.0f);
        EXPECT_EQ(w().val_f, 9556.0f);
        EXPECT_EQ(w().shape.grid[2][5][0], 1.5f);
        EXPECT_EQ(w().shape.grid[19][17][2], -2.0f);
        EXPECT_STREQ(w().name[0], "Bomb");
        EXPECT_STREQ(w().name[1], "Bomb (left)");
        EXPECT_STREQ(w().name[2], "Pylon");
        // The fourth name's last word stays reversed in a swapped file.
        EXPECT_EQ(std::string(w().name[3]), big ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789zyx"
                                                : "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789wxy");
    }
}

TEST_F(OldWpn, MeshCountsAndTextureAreAlwaysTheSame)
{
    wpn_class& d = v().wpn[3];
    // Values other than the expected ones go in first, so a reader that left these fields alone
    // would fail.
    d.mesh_n_a = 1;
    d.mesh_n_b = 2;
    d.st.s_hi[0] = 0.9f;
    ASSERT_TRUE(read(true));
    EXPECT_EQ(w().mesh_n_a, 12);
    EXPECT_EQ(w().mesh_n_b, 18);
    const veh_st_rect& r = w().st;
    const float want[8] = {0.0f, 0.0f, 0.5f, 0.0f, 0.5078125f, 0.5078125f, 1.0f, 0.5f};
    const float got[8] = {r.s_lo[0], r.s_lo[1], r.t_lo[0], r.t_lo[1],
                          r.s_hi[0], r.s_hi[1], r.t_hi[0], r.t_hi[1]};
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(got[k], want[k]) << k;
}

TEST_F(OldWpn, ShortFilesAreRefusedLongOnesReadInTheirRecord)
{
    ASSERT_TRUE(read(false));
    // From here a conversion shows as 99, so the 3 seen after the refused read proves the record
    // was left as it was.
    f_.set_int(0, 99);
    veh_alerts.clear();
    EXPECT_FALSE(read(false, old_wpn_size - 1));
    ASSERT_EQ(veh_alerts.size(), 1u);
    EXPECT_EQ(veh_alerts[0].l1, "Invalid OLD_IO_wpn read!");
    EXPECT_EQ(veh_alerts[0].kind, ALERT_warning);
    EXPECT_EQ(w().kind_a, 3); // nothing of the earlier read converted again

    ASSERT_TRUE(read(false, -1, 5000));
    EXPECT_EQ(w().kind_a, 99);
    // The cursor stands at the end even with 5000 bytes behind the record.
    EXPECT_EQ(x_.cursor(), x_.end());

    // An aircraft or weapon outside its list.
    const struct {
        int target, weapon;
    } outside[] = {{1, 0}, {-1, 0}, {0, veh_wpn_max}, {0, -1}};
    // The bytes are good in these reads, so the refusal and its single alert come from the index
    // alone.
    for (const auto& o : outside) {
        veh_alerts.clear();
        EXPECT_FALSE(read(false, -1, 0, o.target, o.weapon));
        EXPECT_EQ(veh_alerts.size(), 1u);
    }
}

} // namespace
