// The design checks of an aircraft definition: the first fault found is
// shown to the designer as a warning, and nothing is changed.

#include "aircraft/veh_private.h"
#include "aircraft/veh_record.h"
#include "foundation/alert.h"
#include "foundation/globals.h"

#include <cassert>
#include <cstring>

// Below these a value counts as zero. Vne and the weights are compared as
// the stored single against the double, so a stored 0.01 counts as zero.
constexpr double zero_weight = 0.01;
// The tests using this are strict, so exactly 0.001 passes, and a negative entry counts as zero as
// well.
constexpr float zero_value = 0.001f; // throttles, thrust, power, pressure, areas, chords
constexpr float zero_rpm = 1.0f;
constexpr float pitch_step = 0.01f; // least difference of coarse and fine pitch
constexpr float tank_sum_lo = 0.995f, tank_sum_hi = 1.005f;
constexpr int wing_name_text = 1200; // text index of wing record w is 1200 + w

// A finding: lines 1 to 3 of the warning, the fourth is always empty.
#define VEH_FAULT(l1, l2, l3)                                                                      \
    do {                                                                                           \
        MACIBM_alert(0, l1, l2, l3, "", ALERT_warning);                                            \
        return;                                                                                    \
    } while (0)

// A field of blanks counts as having no text, so a tail number of spaces is refused like an empty
// one.
static bool has_text(const char* s, int size)
{
    // The size bound is tested before the read, so a field filled to its last byte without a NUL
    // is not read past its end.
    for (int i = 0; i < size && s[i]; i++)
        if (s[i] != ' ') return true;
    return false;
}

// VEH_FAULT returns from here, so the order of the tests decides which of several faults the
// designer sees: tail number, speed and weights first, then engines, props, fuel, wings and last
// fuel consumption. Apart from the assert, p serves the wing test alone; the other values come
// from the object itself, so p has to be this aircraft's own index in veh or the wing test would
// mix two designs.
void veh_class::check_veh(int p)
{
    assert(p >= 0 && p < (int)veh.size());
    if (!has_text(tail_num, veh_name_size))
        VEH_FAULT("This plane has no tail number!", "You must have a tail number!",
                  "This is needed for ATC, logbooks, etc.");
    if ((double)vne < zero_weight)
        VEH_FAULT("You entered a Vne of zero!",
                  "You need to change this or the plane will over-stress just sitting there!", "");
    if ((double)weight_empty < zero_weight)
        VEH_FAULT("You have entered an empty weight of zero!",
                  "This defies the immutable laws of physics!",
                  "Please do not defy the immutable laws of physics!");
    if ((double)weight_max < zero_weight)
        VEH_FAULT("You have entered a maximum weight of zero!",
                  "This defies the immutable laws of physics!",
                  "Please do not defy the immutable laws of physics!");
    // Equal weights pass. Both weights have passed their zero tests by now, so a maximum left at
    // zero gets its own message instead of this one.
    if (weight_max < weight_empty)
        VEH_FAULT("You have selected an empty weight that is greater than the maximum weight for "
                  "this airplane!",
                  "I know some planes cannot carry much, but this is out of control!", "");
    // z grows toward the tail: with the center of gravity at z 10 and the rudder at 8, the rudder
    // is ahead of it and the warning is shown. An area of zero means no water rudder, and its
    // position is then ignored.
    if (wrudder_area > 0.0f && cg_z > wrudder_z)
        VEH_FAULT("You put a water rudder in front of the center of gravity!",
                  "There is no way you will be able to steer this thing on the water!", "");

    // The values are the aircraft's, shared by every engine; only the type
    // is the engine's own.
    const int engines = veh_clamp_count(engn_count, veh_engn_max);
    // With a count of zero the body never runs, which is why a glider passes with zero throttle,
    // thrust and power.
    for (int e = 0; e < engines; e++) {
        const int t = engn[e].type;
        if (has_reverse && throttle_rev_max < zero_value)
            VEH_FAULT("This aircraft has reverse-thrust capability as decided in the ENGINES "
                      "screen.",
                      "But there is a problem: The max THROTTLE available for reverse thrust as "
                      "decided in the ENGINES screen is ZERO PERCENT! OOPS!",
                      "We won't get much reverse thrust when the maximum allowable throttle while "
                      "in reverse is zero percent!");
        if (throttle_max < zero_value)
            VEH_FAULT("Problem: The max THROTTLE available as decided in Fuselor is ZERO PERCENT! "
                      "OOPS!",
                      "Fix this in the ENGINES screen in Fuselor.",
                      "If you are trying to make a glider, enter a number of engines of zero.");
        // One zero among the three thrust entries is enough: 5000, 5000, 0 gives the warning at k
        // = 2.
        for (int k = 0; k < 3; k++)
            if (veh_type_is_rocket(t) && rocket_thrust[k] < zero_value)
                VEH_FAULT("You requested a rocket engine in the ENGINES screen, but have entered "
                          "an engine thrust of zero!",
                          "This is not good. To fly a glider, enter a number of engines of ZERO.",
                          "");
        if (veh_type_is_jet(t) && jet_thrust < zero_value)
            VEH_FAULT("You requested a jet engine in the ENGINES screen, but have entered an "
                      "engine thrust of zero!",
                      "This is not good. To fly a glider, enter a number of engines of ZERO. To "
                      "fly a prop plane, enter that as the engine type.",
                      "");
        // Type 7 is in both the rocket and the prop class, so it has to pass this power test as
        // well as the thrust test above.
        if (veh_type_drives_prop(t) && engn_power < zero_value)
            VEH_FAULT("You requested a reciprocating or turbine engine in the ENGINES screen, but "
                      "have entered an engine power of zero!",
                      "This is not good. To fly a glider, enter a number of engines of ZERO. To "
                      "fly a jet, enter that as the engine type.",
                      "");
        // Only types 0 and 1 are held to a manifold pressure; the other prop drivers, 2, 3, 7 and
        // 8, skip this test.
        if (veh_type_is_recip(t) && mp_max < zero_value)
            VEH_FAULT("You have entered a maximum manifold pressure in the ENGINES screen of 0!",
                      "It is not possible for a reciprocating engine to operate at full power "
                      "with zero manifold pressure!",
                      "Enter a correct maximum manifold pressure in the ENGINES screen... "
                      "probably 29.92 for normally-aspirated engines.");
        if (veh_type_is_jet(t) && jet_area < zero_value)
            VEH_FAULT("Do not enter zero as a compressor area for a jet engine!",
                      "You are asking for thrust from zero area!",
                      "I hate it when my users try to break the laws of physics!");
        // Runs before the idle comparison, so that a redline left at zero gets its own message and
        // not the one about idle speed.
        if (veh_type_drives_prop(t) && rpm_redline < zero_rpm)
            VEH_FAULT("You have entered zero for the redline engine RPM in the ENGINES screen in "
                      "Fuselor!",
                      "Do not tell me the props turn at zero rpm in flight!", "");
        if (veh_type_drives_prop(t) && rpm_redline < rpm_idle)
            VEH_FAULT("You entered an idle rpm greater then the maximum engine rpm in the ENGINES "
                      "screen!",
                      "That is not possible.", "You must fix this.");
    }

    // Every prop is judged by engine record 0's prop and pitches.
    const int props = veh_clamp_count(prop_count, veh_engn_max);
    const veh_engn_class& first = engn[0];
    // The sign is kept: a coarse pitch below the fine one gives a negative range, which the
    // adjustable test below treats like equal pitches.
    const float pitch_range = first.pitch_coarse - first.pitch_fine;
    const int pt = first.prop_type;
    // These prop types need a range of pitch to work in, while prop_type_fixed must not have one.
    // A type in neither group gets no pitch test.
    const bool adjustable = pt == 1 || pt == 2 || pt == prop_type_helo || pt == 4 || pt == 7;
    for (int i = 0; i < props; i++) {
        // The engine type is that of record i although the pitches are those of record 0, so a
        // slot with a jet is passed over and the next one is still judged.
        if (!veh_type_drives_prop(engn[i].type)) continue;
        if (adjustable && pitch_range < pitch_step)
            VEH_FAULT("This design is either a helicopter or a plane with a variable-pitch prop.",
                      "The problem is, you have entered the same coarse and fine pitch!",
                      "This will make prop or rotor control impossible!");
        if (pt == prop_type_fixed && pitch_range > pitch_step)
            VEH_FAULT("This design has a fixed-pitch prop, but you entered different fine and "
                      "coarse pitches in the props screen!",
                      "Duh-OH!", "");
    }

    // Without fuel there is nothing to share out, so the ratios are not looked at.
    if (fuel_max > 0.0f) {
        float sum = 0.0f;
        // The clamp keeps the sum within the veh_tank_max ratios whatever count is stored; ratios
        // beyond the count are not added.
        const int tanks = veh_clamp_count(tank_count, veh_tank_max);
        for (int k = 0; k < tanks; k++)
            sum += tank_ratio[k];
        // The range is negated as a whole so that a sum that is not a number fails too; two
        // separate out-of-range comparisons would let it through.
        if (!(sum >= tank_sum_lo && sum <= tank_sum_hi))
            VEH_FAULT("Look at the WEIGHT AND BALANCE window. Then look at the RATIO of fuel in "
                      "each fuel tank.",
                      "Those numbers indicate the fraction of your total fuel in each tank. Those "
                      "ratios must all add up to 1.00... right now they do not!",
                      "Your fuel must be 100% distributed across the fuel tanks!");
    }

    // Records below veh_part_wing are prop foils and are not examined. has_this_wing also answers
    // no for a wing that the flight state marks as gone, so a zero chord there is not reported.
    for (int w = veh_part_wing; w < veh_wing_max; w++)
        if (veh[p].has_this_wing(w) && wing[w].chord_root < zero_value)
            VEH_FAULT("Oops!",
                      "You entered a wing with a root chord of zero! You cannot have a wing with "
                      "zero chord! The wing is:",
                      stls[wing_name_text + w + 1]);

    // A second pass over the engines, so a wing fault is shown before a consumption fault.
    // zero_sfc compares with exactly zero, not with zero_value, so a figure of 0.0005 passes.
    for (int e = 0; e < engines; e++) {
        if (!zero_sfc(e)) continue;
        const int t = engn[e].type;
        // Rocket is asked first, as in zero_sfc, so type 7 is named after the rocket figure that
        // was actually tested.
        const char* kind = veh_type_is_rocket(t) ? "a rocket engine"
                           : veh_type_is_jet(t)  ? "a jet engine"
                                                 : "a recip or turboprop engine";
        VEH_FAULT("Oops!",
                  std::string("You entered a Specific Fuel Consumption of ZERO for ") + kind + "!",
                  "You cannot do that!");
    }
}
