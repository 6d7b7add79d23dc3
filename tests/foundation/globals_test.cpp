/*
 * Compares the shared unit constants with formulas built from a few base values, and checks the
 * state the global objects have before anything uses them. The later tests read process-wide
 * globals, so they rely on no earlier test in the same process leaving entries or an open log
 * behind. The one test that adds entries clears them before it ends.
 */
#include "foundation/globals.h"

#include "foundation/window_state.h"

#include <gtest/gtest.h>

#include <cmath>

// Each stored constant is the float rounding of its formula; a typo in one
// digit shows here.
TEST(Globals, UnitConstantsMatchTheirFormulas)
{
    // The formulas share these base values, so a pair such as lbstontn and ntntolbs is held
    // against the same lbf and its reciprocal.
    const double pi = 3.14159265358979;
    const double ft = 0.3048, lb = 0.4535925, g = 9.79828, kts = 1.6878098;
    const double sm = 5280 * ft, lbf = lb * g, hg = 101325 / 29.92;
    const struct {
        const char* name;
        float stored;
        double formula;
    } cases[] = {
        {"kgstolbs", kgstolbs, 1 / lb},
        {"mtrstoft", mtrstoft, 1 / ft},
        {"watttohp", watttohp, 1 / 745.7},
        {"radtodeg", radtodeg, 180 / pi},
        {"degtorad", degtorad, pi / 180},
        {"fpstokts", fpstokts, 1 / kts},
        {"ktstomsc", ktstomsc, kts * ft},
        {"msctokts", msctokts, 1 / (kts * ft)},
        {"rpmtorsc", rpmtorsc, 2 * pi / 60},
        {"rsctorpm", rsctorpm, 60 / (2 * pi)},
        {"fpmtomsc", fpmtomsc, ft / 60},
        {"msctofpm", msctofpm, 60 / ft},
        {"nmtomtrs", nmtomtrs, 1852},
        {"mtrstonm", mtrstonm, 1 / 1852.0},
        {"smtomtrs", smtomtrs, sm},
        {"mtrstosm", mtrstosm, 1 / sm},
        {"sftosmtr", sftosmtr, ft * ft},
        {"smtrtosf", smtrtosf, 1 / (ft * ft)},
        {"lbstontn", lbstontn, lbf},
        {"ntntolbs", ntntolbs, 1 / lbf},
        {"ftlbtonm", ftlbtonm, ft * lbf},
        {"nmtoftlb", nmtoftlb, 1 / (ft * lbf)},
        {"endtomed", endtomed, lbf / ft / (ft * ft * ft)},
        {"medtoend", medtoend, ft * ft * ft * ft / lbf},
        {"enptomep", enptomep, lbf / (ft * ft)},
        {"meptoenp", meptoenp, ft * ft / lbf},
        {"enItomtI", enItomtI, lb * ft * ft},
        {"mtltoenl", mtltoenl, 1 / (lb * ft * ft)},
        {"pasto_hg", pasto_hg, 1 / hg},
        {"hg_topas", hg_topas, hg},
        {"milto_hg", milto_hg, 100 / hg},
        {"hg_tomil", hg_tomil, hg / 100},
        {"sm_to_nm", sm_to_nm, 1 / 1.1507795},
        {"lbhtokgs", lbhtokgs, lb / 3600},
        {"kgstolbh", kgstolbh, 3600 / lb},
        {"pastopsi", pastopsi, 1 / 6895.0},
        {"msctomph", msctomph, 3600 / sm},
        {"mphtomsc", mphtomsc, sm / 3600},
        {"scn_vis_ele", scn_vis_ele, 100000 * ft},
    };
    // Dividing makes the tolerance relative, so 2e-6 suits degtorad (about 0.017) as well as
    // scn_vis_ele (30480). Float rounding alone costs about 6e-8.
    for (const auto& c : cases)
        EXPECT_NEAR(c.stored / c.formula, 1.0, 2e-6) << c.name;
}

TEST(Globals, StartAsConstructed)
{
    EXPECT_EQ(mnw.keylist_up, 1);
    EXPECT_FALSE(xer.is_open());
    // A hash container may round a requested bucket count up, so only a lower bound is checked.
    EXPECT_GE(nav_freq_hash.bucket_count(), 100u);
    xer << "dropped"; // a closed log swallows writes
}

TEST(Globals, NavigationListsStartEmpty)
{
    EXPECT_TRUE(vec_nav.empty());
    EXPECT_TRUE(vec_fix.empty());
    EXPECT_TRUE(vec_loa.empty());
    EXPECT_TRUE(vec_hia.empty());
    // Two navaids may share a frequency.
    nav_freq_hash.insert({11030, 7});
    // With unique keys this second insert would be dropped and the count below would be 1.
    nav_freq_hash.insert({11030, 9});
    EXPECT_EQ(nav_freq_hash.count(11030), 2u);
    nav_freq_hash.clear();
}
