// The automatic settings of an aircraft definition: which parts exist, the
// parts that follow other parts, the spanwise geometry of the wings, the
// summary flags, defaults for what the designer left at zero and the engine
// levers.

#include "aircraft/veh_autoset.h"

#include "aircraft/veh_private.h"
#include "aircraft/veh_record.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

// Derives the values of an aircraft record that follow from what the designer entered, and fills
// in those left at zero. autoset_veh at the end runs the steps in a fixed order, because later
// steps read what earlier ones wrote. Geometry flows from the right-hand wings and the first
// prop's foils through copy_foil to their counterparts, then through place_prop_foils to
// shape_wing, which needs final x positions to tell left from right. Gauge scales feed gauge
// ranges, and those feed the limits. Presence queries and the lever map go through the list entry
// veh[p]; the other steps write to the object itself.
constexpr float min_semilen = 0.05f; // a wing shorter than this is absent
constexpr float min_chord_ratio = 0.001f;
constexpr float left_of_centre = -0.001f; // a per-prop foil left of this is on the left
constexpr float gate_on = 0.01f;
constexpr float min_colour = 0.01f;     // a colour darker than this is unset
constexpr float jet_alt_hi = 35000.0f;  // top of the fuel-consumption altitudes, jets
constexpr float prop_alt_hi = 10000.0f; // and prop engines
constexpr int mesh_cols = 14;
constexpr int opt_engines = 4;      // engines with options of their own
constexpr int jet_body_engines = 7; // engine records whose jet drops its prop body's aux

// Zero counts as positive, so a prop on the centreline is on the same side as one to the right.
static float sign_of(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// Takes the separators of Windows, Unix and classic Mac OS paths alike, so the cut does not depend
// on the system that wrote the name.
static bool is_separator(char c)
{
    return c == '\\' || c == ':' || c == '/';
}

// Cuts a path down to its last component, in place. "foils/n12.afl" has 13 characters and its
// separator at 5, so start is 6 and "n12.afl" remains. A name already without separators stays as
// it is, so running this again on a plain file name changes nothing.
void set_afl_path(char* name, int size)
{
    assert(size > 0);
    int n = (int)strnlen(name, (size_t)size);
    if (n == size) n = size - 1; // a field without its NUL loses its last byte
    if (n == 0) return;
    int start = 0;
    // The scan below starts at n - 2 and would never run for a single character; such a name is
    // emptied instead.
    if (n == 1)
        start = 1;
    else
        for (int i = n - 2; i >= 1; i--)
            if (is_separator(name[i])) {
                start = i + 1;
                break;
            }
    // Index 0 is outside the scan, so a lone leading separator is dropped here. This also empties
    // a name that ends in two separators: "ab//" gives start 3, then 4.
    if (start < n && is_separator(name[start])) start++;
    // Source and destination overlap, which memmove allows and memcpy does not.
    memmove(name, name + start, (size_t)(n - start));
    name[n - start] = 0;
}

// Makes wing `to` a copy of wing `from`, with x negated when `mirror` is set. The exists flag is
// not copied, and neither are the results of shape_wing such as side, area and surface spans,
// which are worked out for each wing afterwards. Piece entries past the source's count keep their
// old values in the destination.
void veh_class::copy_foil(int from, int to, int mirror)
{
    assert(from >= 0 && from < veh_wing_max && to >= 0 && to < veh_wing_max);
    veh_wing_class& src = wing[from];
    veh_wing_class& dst = wing[to];
    for (int k = 0; k < veh_afl_names; k++)
        veh_copy_text(dst.afl_name[k], src.afl_name[k], veh_name_size);

    const veh_part_class& ps = part[from];
    veh_part_class& pd = part[to];
    pd.x = mirror ? -ps.x : ps.x;
    pd.y = ps.y;
    pd.z = ps.z;
    pd.st_page = ps.st_page;
    // The per-prop foils keep their own place on the texture.
    if (to < veh_part_foil_a || to >= veh_wing_max) {
        for (int f = 0; f < 2; f++) {
            pd.tex_s_lo[f] = ps.tex_s_lo[f];
            pd.tex_t_lo[f] = ps.tex_t_lo[f];
            pd.tex_s_hi[f] = ps.tex_s_hi[f];
            pd.tex_t_hi[f] = ps.tex_t_hi[f];
        }
    }

    // The raw count is copied; only the loops below use the clamped one, so an oversized count
    // reaches the copy unchanged.
    dst.piece_count = src.piece_count;
    dst.chord_root = src.chord_root;
    dst.chord_tip = src.chord_tip;
    dst.semilen = src.semilen;
    dst.foil_f1 = src.foil_f1;
    dst.foil_f2 = src.foil_f2;
    dst.foil_f3 = src.foil_f3;
    dst.foil_f4 = src.foil_f4;
    dst.foil_f5 = src.foil_f5;
    dst.foil_f6 = src.foil_f6;
    dst.foil_f7 = src.foil_f7;
    dst.dihedral = src.dihedral;
    dst.tip_mode = src.tip_mode;
    dst.tip_value = src.tip_value;

    const int pieces = veh_clamp_count(src.piece_count, veh_piece_max);
    for (int k = 0; k < pieces; k++) {
        dst.piece_v1[k] = src.piece_v1[k];
        dst.piece_v2[k] = src.piece_v2[k];
        dst.piece_v3[k] = src.piece_v3[k];
        dst.piece_v4[k] = src.piece_v4[k];
        dst.piece_v5[k] = src.piece_v5[k];
        dst.piece_v6[k] = src.piece_v6[k];
        dst.piece_v7[k] = src.piece_v7[k];
        dst.piece_v8[k] = src.piece_v8[k];
        dst.piece_v9[k] = src.piece_v9[k];
        dst.surf_flags_x[k] = src.surf_flags_x[k];
        for (int g = 1; g <= veh_surf_groups; g++)
            dst.surf(g)->on[k] = src.surf(g)->on[k];
    }
    // A wing of n pieces has n + 1 stations, hence `<=`: shape_wing reads ratio[k + 1] for the
    // outer edge of the last piece.
    for (int j = 0; j <= pieces; j++) {
        foil_chord_ratio[to][j] = foil_chord_ratio[from][j];
        foil_station_z[to][j] = foil_station_z[from][j];
    }
    afl[to].afl_a = afl[from].afl_a;
    afl[to].afl_b = afl[from].afl_b;
}

// [SECTION] The steps of autoset_veh

// Which parts exist, from the wings' lengths and the prop count.
static void set_presence(veh_class& v)
{
    // Slots below the first wing are switched off here whatever their flags said before.
    for (int i = 0; i < veh_part_wing; i++)
        v.part[i].exists = 0;
    for (int i = veh_part_wing; i < veh_part_foil_a; i++)
        v.part[i].exists = v.wing[i].semilen > min_semilen;
    // Per-prop foils and prop bodies keep their own flag as a further condition, so this step can
    // only clear it. With prop_count 2, the foils and bodies of props 2 and up go absent, and
    // raising the count later does not bring them back.
    for (int k = 0; k < veh_engn_max; k++) {
        for (int w : {veh_part_foil_a + k, veh_part_foil_b + k})
            v.part[w].exists =
                v.part[w].exists && v.prop_count > k && v.wing[w].semilen > min_semilen;
        veh_part_class& body = v.part[veh_part_prop_body + k];
        body.exists = body.exists && v.prop_count > k;
    }
}

// The per-prop foils follow their prop as the first prop's foils follow it.
static void place_prop_foils(veh_class& v, veh_class& q)
{
    // Prop 0 and its foil are the pattern, so the loop starts at prop 1 and leaves them where the
    // designer put them.
    const veh_part_class p0 = v.part[0];
    for (int first : {veh_part_foil_a, veh_part_foil_b}) {
        const veh_part_class f0 = v.part[first];
        for (int k = 1; k < veh_engn_max; k++) {
            if (!q.has_this_wing(first + k)) continue;
            const veh_part_class& pk = v.part[k];
            veh_part_class& fk = v.part[first + k];
            // The sideways offset flips when the prop is on the other side from prop 0. With prop
            // 0 at x 2, its foil at 2.5 and this prop at -2, s is -1 and the foil lands at -0.5 -
            // 2 = -2.5. The y and z offsets are never flipped.
            const float s = sign_of(pk.x) == sign_of(p0.x) ? 1.0f : -1.0f;
            fk.x = s * (f0.x - p0.x) + pk.x;
            fk.y = (f0.y - p0.y) + pk.y;
            fk.z = (f0.z - p0.z) + pk.z;
        }
    }
}

// Stations of the prop foils along their pieces, from the current piece length.
static void set_prop_stations(veh_class& v)
{
    for (int i = 0; i < veh_engn_max; i++) {
        veh_wing_class& w = v.wing[i];
        const float* angle = v.engn[i].piece_angle;
        // Walks a chain of pieces of equal length, each turned by its own angle: station j is the
        // sum of the j pieces before it. With piece_len 1, angles 0 and 90 and no chord offset,
        // station 2 is at x 1, z 1. All stations are filled, whatever the piece count.
        for (int j = 0; j < veh_piece_max; j++) {
            w.sta_x[j] = 0.0f;
            w.sta_y[j] = 0.0f;
            // The station's own z is a fraction of the mean of root and tip chord; the chain's
            // rise is added to it below.
            w.sta_z[j] = v.foil_station_z[i][j] * (w.chord_root + w.chord_tip) * 0.5f;
            for (int k = 0; k < j; k++) {
                w.sta_x[j] += w.piece_len * cosf(angle[k] * degtorad);
                w.sta_z[j] += w.piece_len * sinf(angle[k] * degtorad);
            }
        }
    }
}

// Puts each gear body at the end of its leg. The leg hangs down from the attachment point, swung
// sideways by ang_a and along z by ang_b. With both angles 0 the body is straight below, at att_y
// + y_off - leg_len. The three components keep the leg's length at any pair of angles.
static void place_gear(veh_class& v)
{
    for (int g = 0; g < veh_gear_max; g++) {
        veh_gear_class& gr = v.gear[g];
        gr.ang_a = gr.ang_src_a;
        gr.ang_b = gr.ang_src_b;
        // A ratio of 1 is the full leg: the leg_sub term below becomes 0 and len equals leg_len.
        gr.leg_ratio = 1.0f;
        const float len = gr.leg_len - gr.leg_sub * (1.0f - gr.leg_ratio);
        const float a = gr.ang_a * degtorad, b = gr.ang_b * degtorad;
        veh_part_class& body = v.part[veh_part_gear_body + g];
        body.x = len * sinf(a) * cosf(b) + gr.att_x;
        body.y = gr.att_y + gr.y_off - len * cosf(a) * cosf(b);
        body.z = gr.att_z - len * sinf(b);
    }
}

// Any gear of a type other than 0 sets has_gear, but the main index goes to the qualifying gear
// farthest from z 0, in either direction. The comparison is strict, so on a tie the lower index
// wins. An index of 0 can also mean that no gear qualified.
static void sum_gear(veh_class& v)
{
    v.has_gear = 0;
    v.gear_main_idx = 0;
    float reach = 0.0f;
    for (int g = 0; g < veh_gear_max; g++) {
        const veh_gear_class& gr = v.gear[g];
        if (gr.type != 0) v.has_gear = 1;
        if (gr.type == 0 || gr.type == 1 || !gr.kind_flag) continue;
        if (fabsf(gr.att_z) > reach) {
            reach = fabsf(gr.att_z);
            v.gear_main_idx = g;
        }
    }
}

// Collects over all present wings whether any piece carries a surface of a kind. Groups 1 and 2
// count only while their gate value is above gate_on, while groups 9 and 10 count by themselves.
// Doors of door2 share has_surf_c with group 11.
static void sum_surfaces(veh_class& v, veh_class& q)
{
    v.has_surf_a = v.has_surf_b = v.has_surf_c = 0;
    for (const veh_door_class& d : v.door2)
        if (d.present) v.has_surf_c = 1;
    for (int w = veh_part_wing; w < veh_wing_max; w++) {
        if (!q.has_this_wing(w)) continue;
        veh_wing_class& wg = v.wing[w];
        const int pieces = veh_clamp_count(wg.piece_count, veh_piece_max);
        for (int k = 0; k < pieces; k++) {
            if (wg.surf_9.on[k] || wg.surf_10.on[k] ||
                (wg.surf_1.on[k] && v.surf_gate_a > gate_on) ||
                (wg.surf_2.on[k] && v.surf_gate_b > gate_on))
                v.has_surf_a = 1;
            if (wg.surf_flags_x[k]) v.has_surf_b = 1;
            if (wg.surf_11.on[k]) v.has_surf_c = 1;
            // Compares a point on the root chord with the centre of gravity. A cg_frac of 0 gives
            // a quarter of the chord and 1 gives half of it: with chord 2 and cg_frac 0 the point
            // is 0.5 behind the part's z.
            wg.ahead_of_cg = wg.chord_root * (wg.cg_frac * 0.25f + 0.25f) + v.part[w].z < v.cg_z;
        }
    }
}

// Only props that pass the driven query count. With several helo props the index is that of the
// last one; an index of 0 means something only when helo_prop is set.
static void sum_props(veh_class& v, veh_class& q)
{
    v.has_prop5 = v.helo_prop = v.helo_prop_idx = 0;
    const int props = veh_clamp_count(v.prop_count, veh_engn_max);
    for (int i = 0; i < props; i++) {
        if (!q.has_this_thru(i, veh_thru_driven)) continue;
        if (v.engn[i].prop_type == prop_type_other) v.has_prop5 = 1;
        if (v.engn[i].prop_type == prop_type_helo) {
            v.helo_prop = 1;
            v.helo_prop_idx = i;
        }
    }
}

// The spanwise geometry of one present wing record. A count above the ten
// pieces a wing holds counts as ten; a wing without pieces has no piece
// geometry and a piece length of 0.
static void shape_wing(veh_class& v, int w)
{
    veh_wing_class& wg = v.wing[w];
    // Even slots below 18 are left wings, matching autoset_veh, which copies each odd slot from 9
    // to 17 onto the even one before it. Per-prop foils have no such rule and go by their x, so
    // they must be placed before this runs. Slots from 20 up to the foils keep the is_left they
    // had.
    if (w < 18)
        wg.is_left = w % 2 == 0;
    else if (w < 20)
        wg.is_left = 0;
    else if (w >= veh_part_foil_a)
        wg.is_left = v.part[w].x < left_of_centre;
    wg.side = wg.is_left ? -1.0f : 1.0f;
    for (int g = 1; g <= veh_surf_groups; g++) {
        // Start at the maximum and end at 0 form an empty span that the min and max below can only
        // widen. Pieces 2 and 4 give start 2 and end 5, gap included; a group with no pieces keeps
        // start greater than end.
        wg.surf(g)->start = (float)veh_piece_max;
        wg.surf(g)->end = 0.0f;
    }
    const int n = veh_clamp_count(wg.piece_count, veh_piece_max);
    wg.piece_len = n > 0 ? wg.semilen / (float)n : 0.0f;
    // A ratio near 0 is taken as not set and becomes 1, so it does not collapse the chord at that
    // station.
    float* ratio = v.foil_chord_ratio[w];
    for (int j = 0; j <= n; j++)
        if (fabsf(ratio[j]) < min_chord_ratio) ratio[j] = 1.0f;
    const float cos_dihedral = cosf(wg.dihedral * degtorad);
    for (int k = 0; k < n; k++) {
        for (int g = 1; g <= veh_surf_groups; g++) {
            veh_surf_group* s = wg.surf(g);
            if (!s->on[k]) continue;
            s->start = std::min(s->start, (float)k);
            s->end = std::max(s->end, (float)(k + 1));
        }
        // Chords run evenly from root to tip and are then scaled by each station's ratio. The area
        // is that of a trapezoid, shortened by the dihedral. One piece with root 2, tip 1, semilen
        // 5, ratios 1 and no dihedral has area 1.5 * 5 = 7.5.
        const float step = (wg.chord_tip - wg.chord_root) / (float)n;
        const float c0 = (wg.chord_root + step * (float)k) * ratio[k];
        const float c1 = (wg.chord_root + step * (float)(k + 1)) * ratio[k + 1];
        wg.piece_area[k] = (c0 + c1) * 0.5f * wg.semilen * cos_dihedral / (float)n;
        const float sum = c0 + c1;
        // Mean aerodynamic chord of a trapezoid: chords 2 and 1 give 2 * (3 - 2/3) / 3, about
        // 1.56. Two chords that sum to 0 would divide by zero, so they give 0.
        wg.piece_mac[k] = sum == 0.0f ? 0.0f : 2.0f * (sum - c0 * c1 / sum) / 3.0f;
    }
}

// Clears the shared option values only when no option is on at all; a single one, on any of the
// first four engines, keeps all of them.
static void set_options(veh_class& v)
{
    const int n = std::min(veh_clamp_count(v.engn_count, veh_engn_max), opt_engines);
    bool any = v.opt_a_on || v.opt_b_on;
    for (int e = 0; e < n; e++)
        any = any || v.opt_c_on[e] || v.opt_d_on[e];
    if (!any) v.opt_val_d = v.opt_aux = v.opt_val_a = v.opt_val_b = v.opt_val_c = 0;
}

// The largest ratio among the options that are on, never below 1. For options c and d only engine
// 0 is asked.
static void set_ratio(veh_class& v)
{
    v.opt_ratio = 1.0f;
    if (v.opt_a_on) v.opt_ratio = std::max(v.opt_ratio, v.opt_a_ratio);
    if (v.opt_b_on) v.opt_ratio = std::max(v.opt_ratio, v.opt_b_ratio);
    if (v.opt_c_on[0]) v.opt_ratio = std::max(v.opt_ratio, v.opt_c_ratio);
    if (v.opt_d_on[0]) v.opt_ratio = std::max(v.opt_ratio, v.opt_d_ratio);
}

// Fills in consumption for engine types whose figure is still zero. Jets and the other engines
// have separate altitude ranges, and rockets get none, so they skip that part.
static void fill_sfc(veh_class& v)
{
    const int engines = veh_clamp_count(v.engn_count, veh_engn_max);
    for (int e = 0; e < engines; e++) {
        if (!v.zero_sfc(e)) continue;
        const int t = v.engn[e].type;
        v.set_base_sfc(t);
        if (veh_type_is_rocket(t)) continue;
        if (veh_type_is_jet(t)) {
            v.sfc_jet_alt_lo = 0.0f;
            v.sfc_jet_alt_hi = jet_alt_hi;
        } else {
            v.sfc_prop_alt_lo = 0.0f;
            v.sfc_prop_alt_hi = prop_alt_hi;
        }
    }
}

// A gauge's range; a scaled gauge keeps its scale.
template <class gauge> static void set_range(gauge& g, float lo, float mid, float hi)
{
    g.lo = lo;
    g.mid = mid;
    g.hi = hi;
}

// Fuel flow at full power of engine record 0, for the fuel-flow gauge.
static float full_fuel_flow(const veh_class& v)
{
    const int t = v.engn[0].type;
    float ff = 0.0f;
    // These are separate ifs on purpose: a type that meets several conditions takes the last one,
    // so the prop rule must stay below the rocket rule. A type that meets none gives 0.
    if (veh_type_is_rocket(t)) ff = v.sfc_rocket * v.rocket_thrust[1];
    if (veh_type_is_jet(t)) ff = v.sfc_jet_d * v.jet_thrust;
    if (veh_type_drives_prop(t)) { // type 7 is a rocket that takes this rule
        ff = v.sfc_prop_d * v.engn_power;
        if (veh_type_is_recip(t)) ff /= 6.0f;
    }
    return ff;
}

// Sets default ranges for the whole panel or for none of it: a single nonzero lo or mid in the
// listed gauges counts as the designer's work and leaves them all alone. A hi is not looked at, so
// a hi entered alone is overwritten.
static void set_gauges(veh_class& v)
{
    const veh_gauge* plain[] = {&v.gauge_1, &v.gauge_4, &v.gauge_5,  &v.gauge_6,  &v.gauge_7,
                                &v.gauge_8, &v.gauge_9, &v.gauge_10, &v.gauge_15, &v.gauge_16};
    const veh_gauge_scaled* scaled[] = {&v.gauge_11, &v.gauge_12, &v.gauge_13, &v.gauge_14};
    for (const veh_gauge* g : plain)
        if (g->lo != 0.0f || g->mid != 0.0f) return;
    for (const veh_gauge_scaled* g : scaled)
        if (g->lo != 0.0f || g->mid != 0.0f) return;

    const float ff = full_fuel_flow(v);
    const float* l = v.engn_limit;
    set_range(v.gauge_1, 0.5f * v.mp_max, v.mp_max, v.mp_max);
    set_range(v.gauge_4, 0.15f * ff, 0.75f * ff, ff);
    // The usual pattern is a share of the limit for lo and mid, and the limit itself for hi: l[0]
    // = 1000 gives 400, 800 and 1000.
    set_range(v.gauge_5, 0.4f * l[0], 0.8f * l[0], l[0]);
    set_range(v.gauge_6, 0.0f, 0.0f, l[1]);
    set_range(v.gauge_7, 0.4f * l[2], 0.8f * l[2], l[2]);
    set_range(v.gauge_8, 0.4f * l[4], l[4], l[4]);
    set_range(v.gauge_9, 0.4f * l[3], 0.8f * l[3], l[3]);
    set_range(v.gauge_10, 0.4f * l[5], 0.8f * l[5], l[5]);
    set_range(v.gauge_11, 0.0f, 0.0f, v.gauge_11.scale);
    set_range(v.gauge_12, 0.0f, 0.0f, v.gauge_12.scale);
    const float s13 = v.gauge_13.scale, s14 = v.gauge_14.scale;
    set_range(v.gauge_13, 0.8f * s13, s13, s13);
    set_range(v.gauge_14, 0.4f * s14, 0.6f * s14, s14);
    v.gauge_15.hi = 100.0f;
    v.gauge_16.hi = 100.0f;
}

// Lifts each limit that is on to at least the top of its gauge, and never lowers one. A limit that
// is off keeps its value. It reads the hi values, so set_gauges has to come first.
static void raise_limits(veh_class& v)
{
    struct raise {
        int k;
        float at_least;
    };
    // Pairs a limit index with its gauge. The order is not regular (7 goes with gauge 9, 8 with
    // gauge 8), and limit 17 serves two gauges, so it takes the higher.
    const raise rows[] = {
        {0, v.gauge_1.hi},
        {4, v.gauge_5.hi},
        {5, v.gauge_6.hi},
        {6, v.gauge_7.hi},
        {7, v.gauge_9.hi},
        {8, v.gauge_8.hi},
        {17, std::max(v.gauge_11.hi, v.gauge_12.hi)},
        {18, v.gauge_13.hi},
        {19, v.gauge_14.hi},
        {20, v.gauge_10.hi},
    };
    for (const raise& r : rows)
        if (v.limit_on[r.k]) v.limit_val[r.k] = std::max(v.limit_val[r.k], r.at_least);
}

// Judges the colour by the length of its vector, not by each channel: 0.005 in all three gives
// about 0.0087, below min_colour, and is replaced.
static void default_colour(float* c)
{
    if (sqrtf(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) >= min_colour) return;
    c[0] = 0.8f;
    c[1] = 0.2f;
    c[2] = 0.2f;
}

// Values the designer left at zero.
static void fill_defaults(veh_class& v)
{
    v.floor_a = std::max(v.floor_a, 1.0f);
    v.floor_b = std::max(v.floor_b, 1.0f);
    // The *_set flags make these fills happen once. After that the values belong to the designer,
    // and a zero entered on purpose survives the next run.
    if (!v.pair_set) {
        v.pair_set = 1;
        v.pair_a = v.aux_src_a;
        v.pair_b = v.aux_src_b;
    }
    if (!v.st_gear_set) {
        veh_set_gear_st(v);
        v.st_gear_set = 1;
    }
    if (v.ref_value_b == 0.0f) v.ref_value_b = v.ref_value_a;
    // The scales must be filled before set_gauges, which takes the ranges of gauges 11 to 14 from
    // them: a scale of 24 gives gauge 13 the range 19.2, 24, 24.
    if (v.gauge_11.scale == 0.0f) v.gauge_11.scale = 60.0f;
    if (v.gauge_12.scale == 0.0f) v.gauge_12.scale = 60.0f;
    if (v.gauge_13.scale == 0.0f) v.gauge_13.scale = 24.0f;
    if (v.gauge_14.scale == 0.0f) v.gauge_14.scale = 8.0f;
    set_gauges(v);
    // This block has no flag of its own, so all zeros stand for "not set"; one nonzero entry keeps
    // the whole block.
    if (std::all_of(std::begin(v.trim_block), std::end(v.trim_block),
                    [](float f) { return f == 0.0f; })) {
        const float trim[9] = {0, 1, 0, 1, 1, 0, 1, 0, 0};
        std::copy(std::begin(trim), std::end(trim), v.trim_block);
    }
    raise_limits(v);
    v.engn_min_ratio = std::max(v.engn_min_ratio, 0.01f);
    if (v.def_ten == 0.0f) v.def_ten = 10.0f;
    if (!v.aux_set) {
        v.aux_set = 1;
        const float* s = v.src_block;
        // Nine source values spread over fifteen places: s[3] and s[6] are each used twice, three
        // places are fixed at 0 and the first comes from aux_src_c.
        const float aux[15] = {v.aux_src_c, s[0], 0,    s[1], s[2], s[3], s[3], 0,
                               s[4],        s[5], s[6], s[6], 0,    s[7], s[8]};
        std::copy(std::begin(aux), std::end(aux), v.aux_block);
    }
    if (v.trim_c == 0.0f) v.trim_c = 3.0f;
    if (v.trim_d == 0.0f) v.trim_d = 3.0f;
    default_colour(v.col_a);
    default_colour(v.col_b);
    if (!v.unit_set) {
        v.unit_set = 1;
        std::fill(std::begin(v.unit_block), std::end(v.unit_block), 1.0f);
    }
}

// Carries out a pending lever request: 0 gives each engine its own lever, 1 puts every engine on
// lever 0 and every prop on engine 0. Other values leave the present map alone.
static void map_levers(veh_class& q)
{
    const int engines = veh_clamp_count(q.engn_count, veh_engn_max);
    const int props = veh_clamp_count(q.prop_count, veh_engn_max);
    if (q.lever_map_req == 0) {
        q.lever_count = engines;
        for (int e = 0; e < engines; e++) {
            q.engn_lever_flag[e] = 0;
            q.engn_lever[e] = e;
        }
        // Props beyond the last engine share that engine: four props and two engines give 0, 1, 1,
        // 1. With no engines the result is -1.
        for (int i = 0; i < props; i++)
            q.prop_engn[i] = std::min(i, engines - 1);
    } else if (q.lever_map_req == 1) {
        q.lever_count = 1;
        for (int e = 0; e < veh_engn_max; e++) {
            q.engn_lever_flag[e] = 1;
            q.engn_lever[e] = 0;
            q.prop_engn[e] = 0;
        }
    }
    // The request is used up here, so later runs keep any changes made to the map.
    q.lever_map_req = -1;
}

void veh_class::autoset_veh(int p)
{
    assert(p >= 0 && p < (int)veh.size());
    veh_class& q = veh[p]; // the presence queries and the levers ask the list's record

    set_presence(*this);
    // Names are shortened before the copies below, so the copied wings receive the short names as
    // well.
    for (veh_wing_class& w : wing)
        for (char* name : w.afl_name)
            set_afl_path(name, veh_name_size);
    // The odd slot is the master: whatever was entered in the even slot's copied fields is
    // overwritten on each run.
    for (int right = 9; right <= 17; right += 2)
        copy_foil(right, right - 1, 1);
    for (int first : {veh_part_foil_a, veh_part_foil_b})
        for (int k = 1; k < veh_engn_max; k++)
            copy_foil(first, first + k, sign_of(part[k].x) != sign_of(part[0].x));
    set_prop_stations(*this);
    // Has to follow the foil copies, which give each foil the position of the first one; this step
    // then moves the present foils to their own props.
    place_prop_foils(*this, q);
    for (int k = 0; k < veh_engn_max; k++) {
        veh_part_class& body = part[veh_part_prop_body + k];
        body.x = part[k].x;
        body.y = part[k].y;
        body.z = part[k].z;
    }
    place_gear(*this);

    // Forces a terminator into the last byte of each text, so code that reads them as C strings
    // stops inside the field.
    tail_num[veh_name_size - 1] = 0;
    text_c[veh_name_size - 1] = 0;
    text_a[veh_text_size - 1] = 0;
    text_b[veh_text_size - 1] = 0;
    for (int i = 0; i < veh_wing_max; i++) {
        part[i].mesh_n_a = 2 * veh_clamp_count(wing[i].piece_count, veh_piece_max);
        part[i].mesh_n_b = mesh_cols;
    }

    sum_gear(*this);
    sum_surfaces(*this, q);
    sum_props(*this, q);
    has_surf_d = 0;
    const veh_wing_class& w16 = wing[16];
    for (int k = 0; k < veh_clamp_count(w16.piece_count, veh_piece_max); k++)
        if (w16.piece_v8[k] != 0.0f) has_surf_d = 1;
    for (int e = 0; e < jet_body_engines; e++)
        if (veh_type_is_jet(engn[e].type)) part[veh_part_prop_body + e].part_aux = 0;
    // Runs after place_prop_foils because the side of a per-prop foil is read from its final x.
    for (int w = 0; w < veh_wing_max; w++)
        if (q.has_this_wing(w)) shape_wing(*this, w);

    set_options(*this);
    if (!cus_auto) set_cus_auto();
    if (!cus_fadec) set_cus_fadec();
    set_ratio(*this);
    fill_sfc(*this);
    fill_defaults(*this);
    map_levers(q);
}
