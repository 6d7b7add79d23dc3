/*
 * Gives a test one aircraft with its flight state and catches the alerts it raises. SetUp installs
 * a hook that appends an alert to veh_alerts, and TearDown puts the old hooks back. make_twin
 * fills a record with a sound design, whose values tests can then spoil.
 */
#include "veh_fixture.h"

#include <cstring>

std::vector<shown_alert> veh_alerts;

void VehTest::SetUp()
{
    veh.assign(1, veh_class());
    flt.assign(1, flt_class());
    // Points into flt, so flt has to be filled first.
    veh[0].flt_ptr = &flt[0];
    veh_alerts.clear();
    // Saved before the lines below change both, so that TearDown can bring the old values back.
    kept_.save(MACIBM_hooks, ogl_inited);
    ogl_inited = 1;
    MACIBM_hooks.alert_screen = [](int, const std::string& l1, const std::string& l2,
                                   const std::string& l3, const std::string& l4, int kind,
                                   const std::string&) {
        veh_alerts.push_back({l1, l2, l3, l4, kind});
    };
}

void VehTest::TearDown()
{
    kept_.restore();
    veh.clear();
    flt.clear();
}

static void make_wing(veh_class& v, int w, float semilen, float chord, int pieces)
{
    v.wing[w].semilen = semilen;
    v.wing[w].chord_root = chord;
    v.wing[w].chord_tip = chord * 0.6f;
    v.wing[w].piece_count = pieces;
}

void make_twin(veh_class& v)
{
    strcpy(v.tail_num, "N2TW");
    v.vne = 110.0f;
    v.weight_empty = 1500.0f;
    v.weight_max = 2300.0f;
    v.cg_z = 0.2f;
    v.engn_count = 2;
    v.prop_count = 2;
    v.throttle_max = 1.0f;
    v.engn_power = 190.0f;
    v.mp_max = 29.92f;
    v.rpm_idle = 700.0f;
    v.rpm_redline = 2700.0f;
    for (int e = 0; e < 2; e++) {
        v.engn[e].type = 1;
        v.engn[e].prop_type = 1;
        v.engn[e].pitch_fine = 12.0f;
        v.engn[e].pitch_coarse = 32.0f;
    }
    v.set_base_sfc(1);
    v.fuel_max = 400.0f;
    v.tank_count = 2;
    // Halves, because check_veh wants the tank ratios to add up to 1.
    v.tank_ratio[0] = 0.5f;
    v.tank_ratio[1] = 0.5f;
    // Props at the wings, each with its blade foil.
    for (int k = 0; k < 2; k++) {
        const float side = k == 0 ? -2.0f : 2.0f;
        v.part[k].x = side;
        make_wing(v, k, 0.9f, 0.2f, 4);
        v.part[veh_part_foil_a + k].exists = 1;
        make_wing(v, veh_part_foil_a + k, 0.9f, 0.2f, 4);
        v.part[veh_part_prop_body + k].exists = 1;
    }
    make_wing(v, 9, 5.5f, 1.6f, 5);  // right wing, copied onto 8
    make_wing(v, 17, 2.0f, 0.9f, 2); // right tailplane, copied onto 16
    make_wing(v, 18, 1.5f, 1.1f, 2); // fin
    v.part[9].x = 0.6f;
    v.part[17].x = 0.3f;
    v.part[17].z = 6.0f;
    v.part[18].z = 6.0f;
    v.part[veh_part_body].exists = 1;
    for (int g = 0; g < 3; g++) {
        v.gear[g].type = 2;
        v.gear[g].kind_flag = 1;
        v.gear[g].leg_len = 0.8f;
        // Gear 0 is the nose gear on the centre line, 2 ahead of the origin; gears 1 and 2 stand
        // 1.5 to either side, slightly behind it.
        v.gear[g].att_x = g == 0 ? 0.0f : (g == 1 ? -1.5f : 1.5f);
        v.gear[g].att_z = g == 0 ? -2.0f : 0.5f;
        v.part[veh_part_gear_body + g].exists = 1;
    }
}
