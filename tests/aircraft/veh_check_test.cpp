/*
 * Tests that check_veh raises the right warning for a faulty aircraft design and stays quiet on a
 * sound one. The fixture starts from the twin of make_twin, completed by autoset_veh; a test
 * spoils some values and calls finding(), which runs the check and turns the alert caught in
 * veh_alerts into one string. The table test puts the aircraft back after each row, so its rows do
 * not depend on one another. The last test leaves several faults in place to see which is reported
 * first.
 */
#include "aircraft/veh_record.h"

#include "shell/language.h"
#include "test_support.h"
#include "veh_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

class VehCheck : public VehTest
{
  protected:
    void SetUp() override
    {
        // Has to run first: it creates veh[0], which v() refers to, and hooks the alert screen.
        // autoset_veh comes last because it completes the values make_twin has entered.
        VehTest::SetUp();
        make_twin(v());
        v().autoset_veh(0);
    }
    // The lines of the one warning shown, or "none".
    std::string finding()
    {
        // Alerts pile up in veh_alerts until cleared, so one from an earlier call would otherwise
        // be counted again.
        veh_alerts.clear();
        v().check_veh(0);
        if (veh_alerts.empty()) return "none";
        // Does not stop the function, which has to return a string: with two alerts the test
        // fails, but the first is still returned.
        EXPECT_EQ(veh_alerts.size(), 1u);
        const shown_alert& a = veh_alerts[0];
        EXPECT_EQ(a.kind, ALERT_warning);
        EXPECT_EQ(a.l4, "");
        // An empty third line leaves a bar at the end, which is why several expected strings close
        // with one.
        return a.l1 + "|" + a.l2 + "|" + a.l3;
    }
};

TEST_F(VehCheck, TheTwinOfOursIsSound)
{
    EXPECT_EQ(finding(), "none");
}

// These strings are built in order of definition and rocket joins no_glider into itself, so
// no_glider has to stay above it.
const std::string no_glider =
    "This is not good. To fly a glider, enter a number of engines of ZERO.";
const std::string physics = "This defies the immutable laws of physics!|Please do not defy the "
                            "immutable laws of physics!";
const std::string rocket = "You requested a rocket engine in the ENGINES screen, but have entered "
                           "an engine thrust of zero!|" +
                           no_glider + "|";
const std::string sfc_zero = "Oops!|You entered a Specific Fuel Consumption of ZERO for ";

// Both engines of one type, with the values that type needs.
void engines_of(veh_class& v, int type)
{
    v.engn[0].type = v.engn[1].type = type;
    v.jet_thrust = 9000.0f;
    v.jet_area = 0.5f;
    for (float& t : v.rocket_thrust)
        t = 20000.0f;
    v.sfc_rocket = 9.97f;
    // Types 4, 5 and 8 get defaults of their own. The rest take those of type 1, which put 0.4
    // into the prop values; that serves type 2 as well, since it reads the same group.
    v.set_base_sfc(type == 8 ? 8 : (type == 4 || type == 5 ? type : 1));
}

struct check_case {
    const char* name;
    std::function<void(veh_class&)> change;
    std::string expect; // "line 1|line 2|line 3", or "none"
};

TEST_F(VehCheck, EachFaultAloneGivesItsWarning)
{
    // Several rows probe both sides of a limit. Weights and Vne count as zero up to and including
    // the single nearest 0.01, and std::nextafter gives the very next value, which passes. A pitch
    // range of 0.005 counts as no range. Tank ratios have some slack: 0.5 + 0.499 = 0.999 and 0.5
    // + 0.504 = 1.004 pass, while 0.99 and 1.01 are reported.
    const check_case cases[] = {
        {"empty tail number", [](veh_class& v) { v.tail_num[0] = 0; },
         "This plane has no tail number!|You must have a tail number!|This is needed for ATC, "
         "logbooks, etc."},
        {"blank tail number", [](veh_class& v) { strcpy(v.tail_num, "   "); },
         "This plane has no tail number!|You must have a tail number!|This is needed for ATC, "
         "logbooks, etc."},
        {"blank then letters", [](veh_class& v) { strcpy(v.tail_num, " N1"); }, "none"},
        {"Vne zero", [](veh_class& v) { v.vne = 0.009f; },
         "You entered a Vne of zero!|You need to change this or the plane will over-stress just "
         "sitting there!|"},
        // A stored 0.01 counts as zero; the next single above it does not.
        {"Vne 0.01", [](veh_class& v) { v.vne = 0.01f; },
         "You entered a Vne of zero!|You need to change this or the plane will over-stress just "
         "sitting there!|"},
        {"Vne above 0.01", [](veh_class& v) { v.vne = std::nextafter(0.01f, 1.0f); }, "none"},
        {"empty weight zero", [](veh_class& v) { v.weight_empty = 0.0f; },
         "You have entered an empty weight of zero!|" + physics},
        {"empty weight 0.01", [](veh_class& v) { v.weight_empty = 0.01f; },
         "You have entered an empty weight of zero!|" + physics},
        {"empty weight above 0.01",
         [](veh_class& v) { v.weight_empty = std::nextafter(0.01f, 1.0f); }, "none"},
        {"maximum weight zero", [](veh_class& v) { v.weight_max = 0.0f; },
         "You have entered a maximum weight of zero!|" + physics},
        {"maximum weight 0.01", [](veh_class& v) { v.weight_max = 0.01f; },
         "You have entered a maximum weight of zero!|" + physics},
        {"both weights above 0.01",
         [](veh_class& v) { v.weight_empty = v.weight_max = std::nextafter(0.01f, 1.0f); }, "none"},
        {"equal weights", [](veh_class& v) { v.weight_empty = v.weight_max; }, "none"},
        {"empty weight above maximum",
         [](veh_class& v) { v.weight_empty = v.weight_max + 0.001f * v.weight_max; },
         "You have selected an empty weight that is greater than the maximum weight for this "
         "airplane!|I know some planes cannot carry much, but this is out of control!|"},
        {"water rudder of no area ahead", [](veh_class& v) { v.wrudder_z = v.cg_z - 1.0f; },
         "none"},
        {"water rudder at the centre of gravity",
         [](veh_class& v) {
             // Without an area the rudder's place raises nothing, as the row before shows, so the
             // area has to be set for the position to count. Equal z is not yet ahead.
             v.wrudder_area = 1.0f;
             v.wrudder_z = v.cg_z;
         },
         "none"},
        {"water rudder ahead",
         [](veh_class& v) {
             v.wrudder_area = 1.0f;
             // Smaller z lies further forward, as with the twin's nose gear at -2 and its tail at
             // 6.
             v.wrudder_z = v.cg_z - 1.0f;
         },
         "You put a water rudder in front of the center of gravity!|There is no way you will be "
         "able to steer this thing on the water!|"},
        {"reverse without reverse throttle", [](veh_class& v) { v.has_reverse = 1; },
         "This aircraft has reverse-thrust capability as decided in the ENGINES screen.|But there "
         "is a problem: The max THROTTLE available for reverse thrust as decided in the ENGINES "
         "screen is ZERO PERCENT! OOPS!|We won't get much reverse thrust when the maximum "
         "allowable throttle while in reverse is zero percent!"},
        {"no throttle", [](veh_class& v) { v.throttle_max = 0.0005f; },
         "Problem: The max THROTTLE available as decided in Fuselor is ZERO PERCENT! "
         "OOPS!|Fix this in the ENGINES screen in Fuselor.|If you are trying to make a glider, "
         "enter a number of engines of zero."},
        {"no throttle, no engines",
         [](veh_class& v) {
             v.throttle_max = 0.0f;
             // The zero throttle would raise the warning of the row before; with no engines the
             // aircraft is a glider and needs no throttle.
             v.engn_count = 0;
         },
         "none"},
        {"rocket thrust 0 zero",
         [](veh_class& v) {
             // The three rocket rows zero one entry each and leave the other two at 20000, so a
             // single zero must be enough for the warning.
             engines_of(v, 6);
             v.rocket_thrust[0] = 0.0f;
         },
         rocket},
        {"rocket thrust 1 zero",
         [](veh_class& v) {
             engines_of(v, 6);
             v.rocket_thrust[1] = 0.0f;
         },
         rocket},
        {"rocket thrust 2 zero",
         [](veh_class& v) {
             engines_of(v, 6);
             v.rocket_thrust[2] = 0.0f;
         },
         rocket},
        {"jet thrust zero",
         [](veh_class& v) {
             engines_of(v, 4);
             v.jet_thrust = 0.0f;
         },
         "You requested a jet engine in the ENGINES screen, but have entered an engine thrust of "
         "zero!|" +
             no_glider + " To fly a prop plane, enter that as the engine type.|"},
        {"type 7 without power",
         [](veh_class& v) {
             engines_of(v, 7);
             v.engn_power = 0.0f;
         },
         "You requested a reciprocating or turbine engine in the ENGINES screen, but have "
         "entered an engine power of zero!|" +
             no_glider + " To fly a jet, enter that as the engine type.|"},
        {"no manifold pressure", [](veh_class& v) { v.mp_max = 0.0f; },
         "You have entered a maximum manifold pressure in the ENGINES screen of 0!|It is not "
         "possible for a reciprocating engine to operate at full power with zero manifold "
         "pressure!|Enter a correct maximum manifold pressure in the ENGINES screen... probably "
         "29.92 for normally-aspirated engines."},
        {"turbine needs no manifold pressure",
         [](veh_class& v) {
             engines_of(v, 2);
             v.mp_max = 0.0f;
         },
         "none"},
        {"jet without area",
         [](veh_class& v) {
             engines_of(v, 5);
             v.jet_area = 0.0f;
         },
         "Do not enter zero as a compressor area for a jet engine!|You are asking for thrust "
         "from zero area!|I hate it when my users try to break the laws of physics!"},
        {"redline 0.5", [](veh_class& v) { v.rpm_redline = 0.5f; },
         "You have entered zero for the redline engine RPM in the ENGINES screen in Fuselor!|Do "
         "not tell me the props turn at zero rpm in flight!|"},
        {"redline 1 and idle 1",
         [](veh_class& v) {
             // A redline of 0.5 counts as zero but 1 does not. The idle must come down from the
             // twin's 700 as well, or it would lie above the redline and raise the warning of the
             // next row.
             v.rpm_redline = 1.0f;
             v.rpm_idle = 1.0f;
         },
         "none"},
        {"idle above redline",
         [](veh_class& v) {
             v.rpm_idle = 2700.0f;
             // Lowered from 2700, because an idle equal to the redline is accepted.
             v.rpm_redline = 2600.0f;
         },
         "You entered an idle rpm greater then the maximum engine rpm in the ENGINES "
         "screen!|That is not possible.|You must fix this."},
        {"variable pitch without range",
         [](veh_class& v) { v.engn[0].pitch_coarse = v.engn[0].pitch_fine + 0.005f; },
         "This design is either a helicopter or a plane with a variable-pitch prop.|The problem "
         "is, you have entered the same coarse and fine pitch!|This will make prop or rotor "
         "control impossible!"},
        {"fixed pitch with a range", [](veh_class& v) { v.engn[0].prop_type = 0; },
         "This design has a fixed-pitch prop, but you entered different fine and coarse pitches "
         "in the props screen!|Duh-OH!|"},
        {"second prop fixed with a range, first adjustable",
         [](veh_class& v) {
             v.engn[0].pitch_coarse = 30.0f;
             v.engn[0].pitch_fine = 10.0f;
             // This prop has two different pitches, 12 and 32 from make_twin. On engine 0 that
             // would raise the fixed-pitch warning; on engine 1 it must not.
             v.engn[1].prop_type = 0;
         },
         "none"},
        {"jets with a fixed-pitch prop record of two pitches",
         [](veh_class& v) {
             engines_of(v, 4);
             v.engn[0].prop_type = 0;
         },
         "none"},
        {"tanks adding up to 0.999", [](veh_class& v) { v.tank_ratio[1] = 0.499f; }, "none"},
        {"tanks adding up to 1.004", [](veh_class& v) { v.tank_ratio[1] = 0.504f; }, "none"},
        {"tanks adding up to 1.01", [](veh_class& v) { v.tank_ratio[1] = 0.51f; },
         "Look at the WEIGHT AND BALANCE window. Then look at the RATIO of fuel in each fuel "
         "tank.|Those numbers indicate the fraction of your total fuel in each tank. Those "
         "ratios must all add up to 1.00... right now they do not!|Your fuel must be 100% "
         "distributed across the fuel tanks!"},
        {"tanks adding up to 0.99", [](veh_class& v) { v.tank_ratio[1] = 0.49f; },
         "Look at the WEIGHT AND BALANCE window. Then look at the RATIO of fuel in each fuel "
         "tank.|Those numbers indicate the fraction of your total fuel in each tank. Those "
         "ratios must all add up to 1.00... right now they do not!|Your fuel must be 100% "
         "distributed across the fuel tanks!"},
        {"tanks without fuel",
         [](veh_class& v) {
             v.tank_ratio[1] = 0.49f;
             // A sum of 0.5 + 0.49 = 0.99 is reported when there is fuel; with a capacity of zero
             // there is nothing to share out.
             v.fuel_max = 0.0f;
         },
         "none"},
        {"wing without chord", [](veh_class& v) { v.wing[17].chord_root = 0.0005f; },
         "Oops!|You entered a wing with a root chord of zero! You cannot have a wing with zero "
         "chord! The wing is:|Right Horizontal Stabilizer"},
        {"absent wing without chord", [](veh_class& v) { v.wing[30].chord_root = 0.0f; }, "none"},
        {"rocket without fuel consumption",
         [](veh_class& v) {
             engines_of(v, 6);
             v.sfc_rocket = 0.0f;
         },
         sfc_zero + "a rocket engine!|You cannot do that!"},
        {"jet without fuel consumption",
         [](veh_class& v) {
             engines_of(v, 5);
             // One zero is enough, though the rest of the jet values keep type 5's 0.55.
             v.sfc_jet_b = 0.0f;
         },
         sfc_zero + "a jet engine!|You cannot do that!"},
        {"piston without fuel consumption", [](veh_class& v) { v.sfc_prop_c = 0.0f; },
         sfc_zero + "a recip or turboprop engine!|You cannot do that!"},
        {"type 8 without fuel consumption",
         [](veh_class& v) {
             engines_of(v, 8);
             v.sfc_prop_d = 0.0f;
         },
         sfc_zero + "a recip or turboprop engine!|You cannot do that!"},
        {"rotor engine without fuel consumption",
         [](veh_class& v) {
             engines_of(v, 3);
             // Has to follow engines_of, whose call of set_base_sfc(1) fills these four with 0.4.
             // Type 3 must pass even with the whole group at zero.
             v.sfc_prop_a = v.sfc_prop_b = v.sfc_prop_c = v.sfc_prop_d = 0.0f;
         },
         "none"},
    };
    state_guard keep(stls);
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    MACIBM_read_texts(MACIBM_text_path(0));
    // Shows at once whether the texts were loaded, before the rows run; one of them expects a wing
    // to be named in its warning.
    EXPECT_EQ(stls[1209], "Left Wing 1");
    for (const check_case& c : cases) {
        // A full copy from before the change. Assigning it back below keeps a fault from reaching
        // the next row, where it could be reported in place of that row's own.
        veh_class good = v();
        c.change(v());
        EXPECT_EQ(finding(), c.expect) << c.name;
        v() = good;
    }
    EXPECT_EQ(finding(), "none"); // the changes were undone
}

TEST_F(VehCheck, OnlyTheFirstFaultIsShown)
{
    // Three faults at once, of which one may be shown: finding() fails on a second alert.
    v().vne = 0.0f;
    v().sfc_prop_a = 0.0f;
    v().wing[9].chord_root = 0.0f;
    EXPECT_EQ(finding(), "You entered a Vne of zero!|You need to change this or the plane will "
                         "over-stress just sitting there!|");
    v().vne = 100.0f;
    EXPECT_EQ(finding().substr(0, 6), "Oops!|");
    // With Vne in order, the wing and the fuel consumption remain, and both warnings open with
    // "Oops!". The one for fuel contains "Specific Fuel Consumption", so the absence of "Fuel"
    // shows that the wing is reported first.
    EXPECT_EQ(finding().find("Fuel"), std::string::npos);
}

} // namespace
