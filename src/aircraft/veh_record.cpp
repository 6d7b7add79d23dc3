/*
 * Holds the global lists of aircraft and flight states and gives their records initial values,
 * defaults, existence tests and geometry. Both constructors run a clear method that sizes the
 * lists to their maxima; the other methods index those lists by fixed part and engine numbers, so
 * shortening one breaks them. Existence tests combine the design's counts and flags with the
 * failures in the flight state, which veh_state supplies even for a record that has none. The
 * engine type predicates are the common basis of these tests, the fadec choice and the consumption
 * check.
 */
#include "aircraft/veh_record.h"

#include "aircraft/veh_private.h"
#include "foundation/alert.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

std::vector<veh_class> veh;
std::vector<flt_class> flt;

// The state a record without a flight state is read against: nothing gone,
// nothing turned.
static const flt_class flt_none;

// The classes overlap: type 7 drives a prop and is a rocket too, so code that must pick one class
// has to choose the order in which it asks. A type outside 0..8 belongs to no class.
bool veh_type_drives_prop(int type)
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 7 || type == 8;
}
bool veh_type_is_recip(int type)
{
    return type == 0 || type == 1;
}
bool veh_type_is_jet(int type)
{
    return type == 4 || type == 5;
}
bool veh_type_is_rocket(int type)
{
    return type == 6 || type == 7;
}

int veh_clamp_count(int n, int max)
{
    // With a max of 8, a stored count of 12 becomes 8 and -3 becomes 0, so a loop up to the result
    // stays inside its array.
    return n < 0 ? 0 : (n > max ? max : n);
}

void veh_copy_text(char* dst, const char* src, int size)
{
    if (dst == src) return;
    // size has to be at least 1: with 0 the subtraction wraps to a huge limit. strnlen stops at
    // that limit, so src may lack a NUL.
    size_t n = strnlen(src, (size_t)size - 1);
    // memmove and not memcpy, because src may be a later part of the same field, as when a path is
    // cut down to its last component.
    memmove(dst, src, n);
    dst[n] = 0;
}

veh_class::veh_class() : veh_fields()
{
    clear_veh();
}

const flt_class& veh_state(const veh_class& v)
{
    // The result is a reference, good only as long as the flight state it refers to; the shared
    // flt_none must not be changed through it.
    return v.flt_ptr ? *v.flt_ptr : flt_none;
}

// The groups are separate members, so a table of their addresses makes them countable. n starts at
// 1: surf(1) is surf_1 and surf(12) is surf_12. The pointer leads into this wing record and dies
// with it.
veh_surf_group* veh_wing_class::surf(int n)
{
    veh_surf_group* g[veh_surf_groups] = {&surf_1, &surf_2, &surf_3, &surf_4,  &surf_5,  &surf_6,
                                          &surf_7, &surf_8, &surf_9, &surf_10, &surf_11, &surf_12};
    assert(n >= 1 && n <= veh_surf_groups);
    return g[n - 1];
}

// [SECTION] Which parts exist

int veh_class::engn_gone(int e) const
{
    assert(e >= 0 && e < veh_engn_max);
    // Engines fill the first entries of fail_stat, so the engine number is the index without an
    // offset.
    return veh_state(*this).fail_stat[e] == fail_stat_gone;
}

int veh_class::wing_gone(int w) const
{
    assert(w >= veh_part_wing && w < veh_wing_max);
    // Both bases are added to the full record number w, not to a number counted from the first
    // wing or foil of the group.
    int entry = w < veh_part_foil_a ? fail_stat_wing + w : fail_stat_foil + w;
    return veh_state(*this).fail_stat[entry] == fail_stat_gone;
}

// type is one of the veh_engn_ search classes, not an engine type number. A record at or beyond
// engn_count gives 0 for each class, and so does an engine that is gone; an unknown class raises a
// fatal alert, but only if the engine is not gone.
int veh_class::has_this_engn(int e, int type)
{
    if (engn_gone(e)) return 0;
    const int t = engn[e].type;
    switch (type) {
    case veh_engn_any:
        return e < engn_count;
    case veh_engn_prop:
        return e < engn_count && veh_type_drives_prop(t);
    case veh_engn_recip:
        return e < engn_count && veh_type_is_recip(t);
    case veh_engn_jet:
        return e < engn_count && veh_type_is_jet(t);
    case veh_engn_rocket:
        return e < engn_count && veh_type_is_rocket(t);
    }
    MACIBM_alert(0, "Bad has_this_engn search type!", "", "", "", ALERT_fatal);
    return 0;
}

int veh_class::has_this_thru(int i, int type)
{
    if (engn_gone(i)) return 0;
    // A prop turned out of sight by 90 degrees or more counts as absent, provided the design has
    // the hiding feature.
    if (prop_hide_flag && veh_state(*this).engn[i].prop_hide_deg >= 90.0f) return 0;
    switch (type) {
    case veh_thru_prop:
        return i < prop_count;
    case veh_thru_driven:
        // A prop with an engine of its own number depends on that engine's type; one beyond the
        // engines depends on its prop type. With 1 engine and 2 props, prop 0 needs engine 0 to
        // drive a prop, and prop 1 needs a prop_type other than none.
        if (i < engn_count) return i < prop_count && veh_type_drives_prop(engn[i].type);
        return i < prop_count && engn[i].prop_type != prop_type_none;
    }
    MACIBM_alert(0, "Bad has_this_thru search type!", "", "", "", ALERT_fatal);
    return 0;
}

int veh_class::has_this_wing(int w)
{
    assert(w >= 0 && w < veh_part_max);
    if (w < veh_part_wing) return has_this_thru(w, veh_thru_driven);
    // The range test has to come first, since wing_gone accepts wing records only; later parts are
    // answered by their exists flag.
    if (w < veh_wing_max && wing_gone(w)) return 0;
    return part[w].exists;
}

int veh_class::has_this_body(int b)
{
    assert(b >= 0 && b < veh_part_max);
    // The bodies from veh_part_prop_body on belong to the engines one by one, so such a body
    // vanishes with its engine.
    if (b >= veh_part_prop_body && b < veh_part_prop_body + veh_engn_max &&
        engn_gone(b - veh_part_prop_body))
        return 0;
    return part[b].exists;
}

// Sends the part number to the test for its range. The comparisons run upward and each relies on
// the ones before it, so their order matters.
int veh_class::has_this_part(int i)
{
    assert(i >= 0);
    if (i < veh_part_wing) return has_this_thru(i, veh_thru_driven);
    if (i < veh_wing_max) return has_this_wing(i);
    if (i < veh_part_max) return has_this_body(i);
    MACIBM_alert(0, "Bad has_this_part search type!", "", "", "", ALERT_fatal);
    return 0;
}

bool veh_class::eng_has_helo_fadec(int e)
{
    return has_this_engn(e, veh_engn_any) && (fadec_flag || helo_prop) &&
           veh_type_drives_prop(engn[e].type);
}

int veh_class::eng_has_plane_fadec(int e)
{
    // The complement of eng_has_helo_fadec among engines that exist: a jet gets 1 here even with
    // fadec_flag set, and a missing engine gets 0 from both.
    return has_this_engn(e, veh_engn_any) && !eng_has_helo_fadec(e) ? 1 : 0;
}

int veh_class::zero_sfc(int e)
{
    assert(e >= 0 && e < veh_engn_max);
    const int t = engn[e].type;
    // Type 7 is answered here by its rocket figure and does not reach the prop figures.
    if (veh_type_is_rocket(t)) return sfc_rocket == 0.0f;
    if (veh_type_is_jet(t))
        return sfc_jet_a == 0.0f || sfc_jet_b == 0.0f || sfc_jet_c == 0.0f || sfc_jet_d == 0.0f;
    // Type 3 is left out because set_base_sfc gives it a consumption of zero on purpose; it falls
    // through to 0, no fault.
    if (t == 0 || t == 1 || t == 2 || t == 8)
        return sfc_prop_a == 0.0f || sfc_prop_b == 0.0f || sfc_prop_c == 0.0f || sfc_prop_d == 0.0f;
    return 0;
}

// [SECTION] Defaults

void veh_class::set_base_sfc(int type)
{
    // A negative prop marks that the type uses the jet figures. The mark has to be below zero,
    // because zero is a real value for type 3.
    float prop = -1.0f, prop_min = 0.25f, jet = -1.0f;
    switch (type) {
    case 0:
        prop = 0.44f;
        break;
    case 1:
        prop = 0.4f;
        break;
    case 2:
        prop = 0.7f;
        break;
    case 8:
        prop = 0.6f;
        break;
    case 3:
        prop = prop_min = 0.0f;
        break;
    case 4:
        jet = 0.85f;
        break;
    case 5:
        jet = 0.55f;
        break;
    case 6:
        sfc_rocket = 9.97f;
        return;
    case 7:
        sfc_rocket = 13.5f;
        return;
    default:
        // An unknown type leaves the stored figures as they were.
        return;
    }
    if (prop >= 0.0f) {
        sfc_prop_a = sfc_prop_b = sfc_prop_c = sfc_prop_d = prop;
        sfc_prop_min = prop_min;
    } else {
        sfc_jet_a = sfc_jet_b = sfc_jet_c = sfc_jet_d = jet;
        sfc_jet_min = 0.1f;
    }
}

void veh_class::set_cus_fadec()
{
    fadec_a = 0.004f;
    fadec_b = 0.01f;
    fadec_c = 0.01f;
}

void veh_class::set_cus_auto()
{
    const float w = weight_max * kgstolbs; // pounds
    // Heavier aircraft get a smaller big and a larger g. At 100000 pounds f is 0.88, so big is
    // 26.4, and g is 2.8, so ap_4 is 0.56. Both reach their limits, 12 and 10, at about 500000
    // pounds, without a jump.
    const float f = 1.0f - 0.0000012f * w;
    const float big = f < 0.4f ? 12.0f : (f > 1.0f ? 30.0f : 30.0f * f);
    const float g = std::min(std::max(1.0f + 0.000018f * w, 1.0f), 10.0f);
    ap_0 = 0.1f;
    ap_1 = 10.0f;
    ap_2 = 20.0f;
    ap_3 = 10.0f;
    ap_4 = 0.2f * g;
    ap_5 = big;
    ap_6 = 4.0f;
    ap_7 = 10.0f;
    ap_8 = 8.0f;
    ap_10 = 4.0f;
    ap_11 = 0.1f * g;
    ap_12 = big;
    ap_13 = 4.0f;
    ap_14 = 0.2f;
}

// Texture coordinates are pixel positions on a sheet of 1024 (the t of some
// parts on one of 256).
constexpr float st_sheet = 1024.0f;
constexpr float st_sheet_small = 256.0f;

// Takes pixels, stores fractions of the 1024 sheet, and gives both faces the same rectangle;
// callers then change face 1 where it differs.
static void st_both(veh_st_rect& r, float s_lo, float s_hi, float t_lo, float t_hi)
{
    for (int f = 0; f < 2; f++) {
        r.s_lo[f] = s_lo / st_sheet;
        r.s_hi[f] = s_hi / st_sheet;
        r.t_lo[f] = t_lo / st_sheet;
        r.t_hi[f] = t_hi / st_sheet;
    }
}

void veh_set_gear_st(veh_class& v)
{
    for (int g = 0; g < veh_gear_max; g++) {
        v.st_gear_s_lo[g] = 0.0f;
        v.st_gear_s_hi[g] = 16.0f / st_sheet;
        v.st_gear_t_lo[g] = 132.0f / st_sheet;
        v.st_gear_t_hi[g] = 259.0f / st_sheet;
    }
}

// One row of the parts' texture table, in pixels.
struct st_row {
    float s_lo, s_hi, t_lo, t_hi;
};

// The ranges are tested upward, so each line covers only what the earlier ones left. Wing 23 takes
// column 3, s 383 to 512. The t values of parts on page 1 are pixels of the 256 sheet, which
// set_base_st allows for.
static st_row part_st_row(int i, int alt)
{
    // The eight columns of the further wings 20..27 and bodies 57..64.
    static const float col_lo[8] = {0, 127, 255, 383, 511, 639, 767, 895};
    static const float col_hi[8] = {128, 256, 384, 512, 640, 768, 896, 1024};
    // The alternate layout has s_lo above s_hi, which mirrors the texture.
    if (i < 8) return alt ? st_row{16, 0, 262, 389} : st_row{0, 16, 262, 390};
    if (i < 10) return {774, 1024, 0, 393};
    if (i < 12) return {522, 772, 0, 259};
    if (i < 14) return alt ? st_row{522, 646, 262, 393} : st_row{522, 646, 305, 520};
    if (i < 16) return alt ? st_row{648, 772, 262, 393} : st_row{648, 772, 305, 520};
    if (i < 18) return {774, 1024, 522, 772};
    if (i == 18) return {18, 268, 0, 259};
    if (i == 19) return {18, 268, 261, 520};
    if (i < 28) return {col_lo[i - 20], col_hi[i - 20], 129, 256};
    if (i < 40) return {895, 1024, 129, 256};
    if (i < 48) return {774, 1024, 458, 520};
    if (i < 56) return {774, 1024, 395, 456};
    if (i == 56) return {0, 772, 774, 1024};
    // Must stand before the general row for 57..64, which would otherwise catch these two bodies.
    if (alt && (i == 57 || i == 58)) return {522, 772, 395, 520};
    if (i < 65) return {col_lo[i - 57], col_hi[i - 57], 0, 127};
    if (i < 77) return {895, 1024, 0, 127};
    if (i < 85) return {774, 1024, 900, 1024};
    return {648, 772, 261, 303};
}

void veh_class::set_base_st(int alt)
{
    if (alt) {
        st_both(st_misc, 0, 10, 0, 10);
        // Face 1 gets its own t range after st_both has filled both faces; the other order would
        // lose it.
        st_misc.t_lo[1] = 40.0f / st_sheet;
        st_misc.t_hi[1] = 80.0f / st_sheet;
    } else {
        st_both(st_misc, 522, 564, 261, 303);
        st_misc.s_lo[1] = 566.0f / st_sheet;
        st_misc.s_hi[1] = 646.0f / st_sheet;
    }
    veh_set_gear_st(*this);
    for (veh_door_class& d : door)
        st_both(d.st, 0, 16, 393, 520);
    for (veh_door_class& d : door2)
        st_both(d.st, 0, 16, 0, 129);
    // The last weapon keeps its own.
    const int weapons = std::min((int)wpn.size(), veh_wpn_max - 1);
    for (int k = 0; k < weapons; k++) {
        veh_st_rect& r = wpn[k].st;
        for (int f = 0; f < 2; f++) {
            r.s_lo[f] = 0.0f;
            r.s_hi[f] = 0.5078125f;
        }
        r.t_lo[0] = 0.5f;
        r.t_hi[0] = 1.0f;
        r.t_lo[1] = 0.0f;
        r.t_hi[1] = 0.5f;
    }
    const int parts = std::min((int)part.size(), veh_part_max);
    for (int i = 0; i < parts; i++) {
        veh_part_class& pt = part[i];
        pt.st_page = (i >= 20 && i <= 39) || (i >= 57 && i <= 76) ? 1 : 0;
        // Their alternate rows reach t 520, beyond a sheet of 256, so they move to page 0. This
        // has to happen before t_sheet is chosen from the page.
        if (alt && (i == 57 || i == 58)) pt.st_page = 0;
        const float t_sheet = pt.st_page == 1 ? st_sheet_small : st_sheet;
        const st_row row = part_st_row(i, alt);
        for (int f = 0; f < 2; f++) {
            pt.tex_s_lo[f] = row.s_lo / st_sheet;
            pt.tex_s_hi[f] = row.s_hi / st_sheet;
            pt.tex_t_lo[f] = row.t_lo / t_sheet;
            pt.tex_t_hi[f] = row.t_hi / t_sheet;
        }
        // The second face of some parts lies beside or above the first.
        if (i == 18 || i == 19) {
            // Part 18 has s 18 to 268 on face 0 and so 270 to 520 on face 1.
            pt.tex_s_lo[1] += 252.0f / st_sheet;
            pt.tex_s_hi[1] += 252.0f / st_sheet;
        } else if (i == veh_part_body) {
            pt.tex_t_lo[1] -= 252.0f / t_sheet;
            pt.tex_t_hi[1] -= 252.0f / t_sheet;
        } else if (i >= veh_part_prop_body && i < veh_part_gear_body) {
            pt.tex_t_lo[1] -= 126.0f / t_sheet;
            pt.tex_t_hi[1] -= 126.0f / t_sheet;
        }
    }
}

// [SECTION] Geometry

float veh_class::get_foil_loc(int w, float pos, const char& axis)
{
    assert(w >= 0 && w < veh_wing_max);
    const veh_wing_class& wg = wing[w];
    if (w < veh_engn_max) {
        // Whole pieces by truncation, held to the ten pieces of the foil.
        const int last = veh_piece_max - 1;
        // Negative and not-a-number positions go to piece 0, and the limit is applied before the
        // cast, which would be undefined for a value too large for int.
        const int n = !(pos > 0.0f) ? 0 : (pos >= (float)last ? last : (int)pos);
        // The rest within the piece: 2.25 gives piece 2 and r 0.25. Position 10 gives piece 9 and
        // r 1, the far end of the last piece; beyond the ends the line of the end piece is
        // extended.
        const float r = pos - (float)n;
        const float a = engn[w].piece_angle[n] * degtorad;
        if (axis == 'X') return r * wg.piece_len * cosf(a) + wg.sta_x[n];
        if (axis == 'Y') return wg.sta_y[n];
        return r * wg.piece_len * sinf(a) + wg.sta_z[n];
    }
    const flt_wing_class& fw = veh_state(*this).wing[w];
    const veh_part_class& pt = part[w];
    float s = pos * wg.piece_len;
    // In this mode position 0 lies semilen * tip_scale before the part's origin instead of on it.
    if (wg.tip_mode) s -= wg.semilen * wg.tip_scale;
    // side enters the X coordinate alone, so it mirrors the wing left to right.
    if (axis == 'X') return s * fw.span_f * fw.dir_x * wg.side + pt.x;
    if (axis == 'Y') return s * fw.span_f * fw.dir_y + pt.y;
    // The nearest station, halves away from zero, held to the eleven.
    const int last = veh_sta_max - 1;
    const int m = !(pos > 0.0f) ? 0 : (pos >= (float)last ? last : (int)lroundf(pos));
    // foil_station_z is a fraction of chord, scaled here by the mean of root and tip chord.
    return foil_station_z[w][m] * (wg.chord_root + wg.chord_tip) * 0.5f + s * fw.dir_z + pt.z;
}

static float clamp_between(float v, float e0, float e1)
{
    // The ends may come in either order, as door corners do.
    return std::min(std::max(v, std::min(e0, e1)), std::max(e0, e1));
}

// Half the area of the parallelogram of u and v in the first two coordinates.
static float tri_area(const float* p, const float* q, const float* r)
{
    const float u0 = q[0] - p[0], u1 = q[1] - p[1];
    const float v0 = r[0] - p[0], v1 = r[1] - p[1];
    // A side of zero length makes the product zero, so collapsed doors give no area and no error.
    return 0.5f * sqrtf(u0 * u0 + u1 * u1) * sqrtf(v0 * v0 + v1 * v1) *
           fabsf(sinf(atan2f(u1, u0) - atan2f(v1, v0)));
}

// Fills the grid between four corners given in order around the door: a is grid[0][0], b
// grid[0][3], c grid[3][3] and d grid[3][0]. Each row i first finds its two ends on the sides a-d
// and b-c, then spaces its points between them. The clamps keep rounding from pushing a point past
// a corner.
void veh_door_class::set_door_geo(float* a, float* b, float* c, float* d)
{
    constexpr int n = 4;              // grid points along each side
    constexpr float steps = n - 1.0f; // cells along each side
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) {
            const float l = clamp_between(a[k] + (d[k] - a[k]) / steps * i, a[k], d[k]);
            const float r = clamp_between(b[k] + (c[k] - b[k]) / steps * i, b[k], c[k]);
            for (int j = 0; j < n; j++)
                grid[i][j][k] = clamp_between(l + (r - l) / steps * j, l, r);
        }
    area = 0.0f;
    for (int i = 0; i < n - 1; i++)
        for (int j = 0; j < n - 1; j++) {
            const float* p = grid[i][j];
            // Each of the nine cells is split along one diagonal into two triangles, so a cell
            // that is not a parallelogram is still measured. Depth in the third coordinate does
            // not count.
            area += tri_area(p, grid[i + 1][j], grid[i + 1][j + 1]);
            area += tri_area(p, grid[i + 1][j + 1], grid[i][j + 1]);
        }
}

// [SECTION] Clearing

void veh_class::clear_veh()
{
    // Resets the base fields in one assignment; the lists are then refilled, which drops old
    // contents and restores the lengths that the index asserts assume.
    static_cast<veh_fields&>(*this) = veh_fields();
    engn.assign(veh_engn_max, veh_engn_class());
    wing.assign(veh_wing_max, veh_wing_class());
    part.assign(veh_part_max, veh_part_class());
    gear.assign(veh_gear_max, veh_gear_class());
    door.assign(veh_door_max, veh_door_class());
    door2.assign(veh_door2_max, veh_door_class());
    att.assign(veh_att_max, veh_att_class());
    att2.assign(veh_att_max, veh_att_class());
    afl.assign(veh_wing_max, afl_class());
    wpn.assign(veh_wpn_max, wpn_class());
    obj.assign(veh_obj_max, obj_class());
    tail_word_a = 0;
    tail_word_b = 0;
}

void veh_class::IO_coc(int) {}

int VEH_viewer(double* xyz)
{
    // Without a flight state xyz is left untouched, so the caller has to look at the result before
    // using it. xyz needs room for three values.
    if (flt.empty()) return 0;
    xyz[0] = flt[0].local_x;
    xyz[1] = flt[0].local_y;
    xyz[2] = flt[0].local_z;
    return 1;
}

flt_class::flt_class() : flt_fields()
{
    clear_flt();
}

void flt_class::clear_flt()
{
    static_cast<flt_fields&>(*this) = flt_fields();
    engn.assign(veh_engn_max, flt_engn_class());
    wing.assign(veh_wing_max, flt_wing_class());
    gear.assign(veh_gear_max, flt_gear_class());
    part.assign(veh_part_max, flt_part_class());
    // Half of each angle, in radians, as the attitude quaternion needs. It is built from the
    // angles just reset, so it has to follow the reset to agree with them: all angles zero give 1,
    // 0, 0, 0, and a psi of 90 alone would give 0.707, 0, 0, 0.707.
    const float h = 0.5f * degtorad;
    const float cp = cosf(phi * h), sp = sinf(phi * h);
    const float ct = cosf(theta * h), st = sinf(theta * h);
    const float cs = cosf(psi * h), ss = sinf(psi * h);
    q[0] = cs * ct * cp + ss * st * sp;
    q[1] = cs * ct * sp - ss * st * cp;
    q[2] = cs * st * cp + ss * ct * sp;
    q[3] = ss * ct * cp - cs * st * sp;
}
