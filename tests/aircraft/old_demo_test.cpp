/*
 * Loads the demo aircraft and weapon files and checks what the old-format readers leave in the
 * vehicle records. An aircraft passes through retry, the version check, OLD_IO_acf and an
 * end-of-file check; the records from three files are then compared by expect_same and put through
 * autoset_veh and check_veh. OLD_init and OLD_finish enclose each test.
 */
#include "aircraft/old_acf.h"

#include "aircraft/old_wpn.h"
#include "aircraft/veh_record.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "test_support.h"
#include "veh_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

class OldDemo : public VehTest
{
  protected:
    void SetUp() override
    {
        VehTest::SetUp();
        OLD_init();
    }
    void TearDown() override
    {
        OLD_finish();
        VehTest::TearDown();
    }
    // Reads a demo aircraft file into veh[target] as a caller would.
    void read(const std::string& path, int target)
    {
        xmap_class x;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with whatever veh[target] held before.
        ASSERT_TRUE(x.retry(path)) << path;
        const int versions[] = {old_acf_version_700, old_acf_version_740, 0};
        const int version = x.check_file(file_kind_binary, versions);
        ASSERT_NE(version, 0) << path;
        ASSERT_TRUE(OLD_IO_acf(&x, path, target, version)) << path;
        // The reader has to consume the file to its last byte; a record size that doesn't fit the
        // version would leave some over.
        EXPECT_TRUE(x.at_end()) << path;
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the demo folder covers
    // the whole test.
    ScopedInstallFolder demo_{std::string(VELDMARK_DEMO_DIR) + "/"};
};

// The fields each version holds; a 700 file lacks the panel's places from
// 200 on, whose values keep what the block held there.
void expect_same(const veh_class& a, const veh_class& b)
{
    EXPECT_STREQ(a.tail_num, b.tail_num);
    EXPECT_STREQ(a.text_a, b.text_a);
    EXPECT_EQ(a.vne, b.vne);
    EXPECT_EQ(a.cg_z, b.cg_z);
    EXPECT_EQ(a.weight_max, b.weight_max);
    EXPECT_EQ(a.gear_main_idx, b.gear_main_idx);
    EXPECT_EQ(0, memcmp(a.old_wide, b.old_wide, sizeof a.old_wide));
    EXPECT_EQ(0, memcmp(a.panel_id, b.panel_id, sizeof a.panel_id));
    // The length is in bytes, 4 for each value, so the comparison stops after the first
    // old_ins_700 places.
    EXPECT_EQ(0, memcmp(a.panel_v1, b.panel_v1, 4 * old_ins_700));
    EXPECT_EQ(0, memcmp(a.panel_v3, b.panel_v3, 4 * old_ins_700));
    for (int e = 0; e < veh_engn_max; e++) {
        EXPECT_EQ(a.engn[e].type, b.engn[e].type);
        EXPECT_EQ(a.engn[e].pitch_coarse, b.engn[e].pitch_coarse);
    }
    for (int w = 0; w < veh_wing_max; w++) {
        EXPECT_EQ(a.wing[w].chord_root, b.wing[w].chord_root) << w;
        EXPECT_STREQ(a.wing[w].afl_name[0], b.wing[w].afl_name[0]) << w;
    }
    for (int p = 0; p < veh_part_max; p++) {
        EXPECT_EQ(a.part[p].exists, b.part[p].exists) << p;
        EXPECT_EQ(a.part[p].z, b.part[p].z) << p;
        EXPECT_EQ(0, memcmp(&a.part[p].shape, &b.part[p].shape, sizeof a.part[p].shape)) << p;
    }
    for (int g = 0; g < veh_gear_max; g++) {
        EXPECT_EQ(a.gear[g].kind_flag, b.gear[g].kind_flag) << g;
        EXPECT_EQ(a.gear[g].att_z, b.gear[g].att_z) << g;
        EXPECT_EQ(0, memcmp(a.gear[g].gear_f, b.gear[g].gear_f, sizeof a.gear[g].gear_f)) << g;
    }
    EXPECT_EQ(a.door[0].angle, b.door[0].angle);
    EXPECT_STREQ(a.att[0].path, b.att[0].path);
}

TEST_F(OldDemo, TheSampleTwinConvertsAlikeFromEveryFileAndIsSound)
{
    const char* const files[] = {
        "Aircraft:Sample Twin:Sample Twin 740a.acf",
        "Aircraft:Sample Twin:Sample Twin 740i.acf",
        "Aircraft:Sample Twin:Sample Twin 700.acf",
    };
    veh.assign(3, veh_class());
    // Reading the files over one another into record 0 first means the comparisons below start
    // from a reader and a record already used, not from fresh ones.
    for (int k = 0; k < 3; k++)
        read(files[k], 0);
    for (int k = 0; k < 3; k++) {
        read(files[k], k);
        // Record 0 holds the 740a file again by now and is the reference for the other two.
        if (k) expect_same(veh[0], veh[k]);
    }
    for (int k = 0; k < 3; k++) {
        EXPECT_STREQ(veh[k].tail_num, "N2TW");
        EXPECT_EQ(veh[k].engn_count, 2);
        EXPECT_EQ(veh[k].part[56].exists, 1);
        EXPECT_EQ(veh[k].gear[1].att_x, -1.5f);
        EXPECT_EQ(veh[k].door[0].angle, 30.0f);
        EXPECT_STREQ(veh[k].att[0].path, "Objects:beacon.obj");
        EXPECT_EQ(veh[k].panel_id[3], 210);
        veh[k].flt_ptr = nullptr;
        // Emptied for each record, so an alert found below belongs to record k alone.
        veh_alerts.clear();
        veh[k].autoset_veh(k);
        veh[k].check_veh(k);
        // The message is built only when the check fails, so veh_alerts[0] is not touched while
        // the list is empty.
        EXPECT_TRUE(veh_alerts.empty()) << k << ": " << veh_alerts[0].l1 << " " << veh_alerts[0].l2;
    }
}

TEST_F(OldDemo, TheSampleTankConverts)
{
    xmap_class x;
    ASSERT_TRUE(x.retry("Weapons:Sample Tank.wpn"));
    const int versions[] = {1, 0};
    ASSERT_EQ(x.check_file(file_kind_binary, versions), 1);
    // The two zeros are the aircraft and the weapon within it, which is why the result is looked
    // up in v().wpn[0].
    ASSERT_TRUE(OLD_IO_wpn(&x, 0, 0));
    EXPECT_STREQ(v().wpn[0].name[0], "Sample Tank");
    EXPECT_EQ(v().wpn[0].val_a[0], 120.0f);
    EXPECT_EQ(v().wpn[0].val_i, 1);
}

} // namespace
