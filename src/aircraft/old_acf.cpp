/*
 * Turns the fixed-layout binary record of an old aircraft file, version 700 or 740, into an entry
 * of veh. OLD_IO_acf reads the bytes into the shared buffer old_veh and puts its texts back in
 * order if the file was byte-swapped. A 700 record is then lifted in place to the 740 layout, and
 * veh_740_to_800 copies it field by field into the target. Fields are reached by byte offset, and
 * words without a field of their own travel as raw bits in old_wide. Several steps rewrite old_veh
 * itself, so their order matters and one read serves one conversion.
 */
#include "aircraft/old_acf.h"

#include "aircraft/old_ins.h"
#include "aircraft/old_wpn.h"
#include "aircraft/veh_private.h"
#include "aircraft/veh_record.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/xmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Holds one record at a time: a new read overwrites it, so two files can't be converted side by
// side. The bare numbers used as offsets below are byte positions from its start.
alignas(4) unsigned char old_veh[old_veh_buf];

// [SECTION] Field access

std::int32_t old_veh_int(int off)
{
    // memcpy takes the four bytes without reading them through a pointer of another type. The
    // offset isn't checked, so the caller must leave four bytes inside the buffer, already in the
    // machine's byte order.
    std::int32_t v;
    memcpy(&v, old_veh + off, sizeof v);
    return v;
}

float old_veh_flt(int off)
{
    float v;
    memcpy(&v, old_veh + off, sizeof v);
    return v;
}

void old_veh_set_int(int off, std::int32_t v)
{
    memcpy(old_veh + off, &v, sizeof v);
}

void old_veh_set_flt(int off, float v)
{
    memcpy(old_veh + off, &v, sizeof v);
}

// Entry `index` of a 32-bit array at `off`; row `index` of a table of ten.
static int at(int off, int index)
{
    return off + 4 * index;
}
static int row(int off, int index)
{
    // A row is ten 32-bit entries, 40 bytes, however many the caller reads: row(10288, 2) is
    // 10368, and entry 3 of that row is at 10380. A piece count above ten would run into the next
    // slot's row.
    return off + 40 * index;
}

// [SECTION] Byte order

// The text fields of the record: where, how many, how long each.
struct old_text_run {
    int off, count, len;
};
// Reversing words scrambles characters in groups of four, so a text field needs an entry here to
// come out readable from a swapped file.
static const old_text_run old_texts[] = {
    {old_tail_num, 1, old_name_len},
    {old_text_a, 2, old_text_len},
    {old_afl_names, 4 * old_slot_count, old_name_len},
    {old_att_path, old_att_count, old_text_len},
};

static void reverse_words(unsigned char* p, int bytes)
{
    // Each group turns end for end, 1 2 3 4 into 4 3 2 1, so a second pass over the same groups
    // undoes the first. One to three bytes left over at the end stay as they are.
    for (int i = 0; i + 4 <= bytes; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

// Undoes on the texts what the reversal of the record's words did to them: "ABCD" came in as
// "DCBA" and turns back. The groups match those of the first reversal only if a field starts at a
// multiple of four, and a further call would scramble the texts again.
void veh_OBO_texts()
{
    for (const old_text_run& t : old_texts)
        for (int k = 0; k < t.count; k++)
            reverse_words(old_veh + t.off + k * t.len, t.len - 4);
}

// For a buffer still wholly in the other byte order: everything is reversed, texts included, and
// the texts are then turned back. OLD_IO_acf doesn't come through here, because its read has
// already reversed the words and a second reversal would spoil the numbers.
void veh_OBO_to_LBO()
{
    reverse_words(old_veh, old_veh_buf);
    veh_OBO_texts();
}

// [SECTION] Reading

bool OLD_IO_acf(xmap_class* file, std::string, int target, int version)
{
    // Target and remaining length are tested before anything is written, so a refused read leaves
    // both old_veh and the target as they were.
    if (target < 0 || target >= (int)veh.size() || file->end() - file->cursor() < old_veh_size) {
        MACIBM_alert(0, "Invalid OLD_IO_acf read!", "", "", "", ALERT_warning);
        return false;
    }
    // The read reverses the words of a file of the other byte order; what
    // is left of the restoration is the texts'.
    file->read_n_rev(old_veh, old_veh_size);
    if (file->swapped()) veh_OBO_texts();
    // veh_740_to_800 takes the 740 layout for granted, so a 700 record has to be lifted first. A
    // record of another version goes straight on as 740.
    if (version == old_acf_version_700) veh_700_to_740();
    veh_740_to_800(target);
    return true;
}

// [SECTION] Version 700 to 740

// Gear quantities of version 700 (offsets of the arrays' gear 0 entries).
constexpr int o7_gear_exists = 11220;
constexpr int o7_gear_kind = 623996;
constexpr int o7_gear_type = 617864;
constexpr int o7_gear_z = 24068;
constexpr int o7_gear_zero = 639264;
constexpr int o7_gear_one = 623120;
constexpr int o7_cg_z = 625216;
static const int o7_gear_copy[3][2] = {{618156, 619908}, {618448, 620200}, {618740, 620492}};
// The panel of version 700: four arrays of 200 from 2308.
constexpr int o7_panel_v1 = 3108, o7_panel_v2 = 3908, o7_panel_v3 = 4708;
constexpr int o7_ins_lo = 304, o7_ins_hi = 419;

// Edits the record in place and must run once per read. A second pass would move the panel arrays
// from places that hold other data by then, and would turn a setting of 2, already made 1, into 0.
void veh_700_to_740()
{
    // Set when an existing gear has a nonzero kind. In that case the stored kinds stand and just
    // the gears with a kind get the fill-ins; otherwise the kinds are worked out in the loop
    // further down.
    bool flagged = false;
    for (int j = 0; j < old_gear_count; j++) {
        if (!old_veh_int(at(o7_gear_exists, j)) || !old_veh_int(at(o7_gear_kind, j))) continue;
        flagged = true;
        old_veh_set_flt(at(o7_gear_zero, j), 0.0f);
        old_veh_set_flt(at(o7_gear_one, j), 1.0f);
        for (const auto& c : o7_gear_copy)
            old_veh_set_flt(at(c[1], j), old_veh_flt(at(c[0], j)));
    }
    if (!flagged)
        for (int j = 0; j < old_gear_count; j++) {
            if (!old_veh_int(at(o7_gear_exists, j))) continue;
            // Type 1 gets kind 0. For other types the position decides: with the cg at z 5.0, a
            // gear at 2.0 gets 1 and one at 8.0, or at exactly 5.0, gets 0.
            int kind = 0;
            if (old_veh_int(at(o7_gear_type, j)) != 1)
                kind = old_veh_flt(at(o7_gear_z, j)) < old_veh_flt(o7_cg_z) ? 1 : 0;
            old_veh_set_int(at(o7_gear_kind, j), kind);
        }

    // The value arrays move from back to front: the 740 places of each lie
    // at or after its 700 places.
    const int bytes = 4 * old_ins_700;
    // memmove, because the old and new places of one array may overlap. Moving v1 first could
    // overwrite v2 values that haven't been moved yet.
    memmove(old_veh + old_panel_v3, old_veh + o7_panel_v3, bytes);
    memmove(old_veh + old_panel_v2, old_veh + o7_panel_v2, bytes);
    memmove(old_veh + old_panel_v1, old_veh + o7_panel_v1, bytes);
    // The id array keeps its start and grows to veh_ins_max entries. In version 700 the v1 values
    // begin right behind the ids, so writing the -1s before the moves above would destroy them.
    for (int k = old_ins_700; k < veh_ins_max; k++)
        old_veh_set_int(at(old_panel_id, k), -1);

    // Read once into a local, so that an old 2 ends as 1 and doesn't go on to 0. Other values
    // stay.
    const int setting = old_veh_int(old_setting);
    if (setting == 1) old_veh_set_int(old_setting, 0);
    if (setting == 2) old_veh_set_int(old_setting, 1);

    for (int k = 0; k < old_ins_700; k++) {
        // The ids 304 to 419, both ends included, fall together into 304: 350 becomes 304, while
        // 420 stays.
        const int id = old_veh_int(at(old_panel_id, k));
        if (id >= o7_ins_lo && id <= o7_ins_hi) old_veh_set_int(at(old_panel_id, k), o7_ins_lo);
    }
}

// [SECTION] The aircraft-wide values

// Ranges of aircraft-wide words, and the arrays and texts inside them.
struct old_range {
    int lo, hi; // bytes [lo, hi)
};
static const old_range wide_ranges[] = {
    {2044, 2308},     {7108, 9680},     {10928, 10952},
    {624316, 624412}, {625212, 625700}, {637700, 647096},
};
// Single values between the per-slot arrays.
static const int wide_singles[] = {54232, 64784, 68332, 71260};
static const old_range not_wide[] = {
    {637700, 637988}, {638112, 638988}, {638996, 639872}, {640012, 640304},
    {640756, 640980}, {641020, 644524}, {644884, 645176}, {645292, 645388},
    {645396, 645688}, {645716, 645908}, {646096, 646140}, {646140, 647060},
};

// Offsets of the old values that have a named field of their own.
enum : int {
    // An offset that gets a field of its own must be known to is_named too, or its word is also
    // filed in old_wide. o_from_2228, o_ramp_count and o_at_least_one are not in that list and so
    // remain wide words.
    o_ref_value = 2060, // also ref_value_b
    o_vne = 2072,
    o_from_2228 = 2228,
    o_engn_count = 9508,
    o_prop_count = 9512,
    o_throttle_max = 9516,
    o_throttle_rev_max = 9520,
    o_has_reverse = 9544,
    o_engn_power = 9576,
    o_mp_max = 9584,
    o_rpm_idle = 9592,
    o_rpm_redline = 9596,
    o_jet_thrust = 9636,
    o_jet_area = 9648,
    o_rocket_thrust = 9660, // three
    o_engn_min_ratio = 10932,
    o_has_surf_c = 64784,
    o_has_surf_a = 68332,
    o_has_surf_b = 71260,
    o_part_ref = 624312,
    o_ramp_count = 624332,
    o_at_least_one = 624388,
    o_wrudder_z = 624392,
    o_wrudder_area = 624396,
    o_cg_z = 625216,
    o_weight_empty = 625228,
    o_fuel_max = 625232,
    o_weight_max = 625240,
    o_tank_count = 625260,
    o_tank_ratio = 625264,
    o_prop_hide_flag = 625524,
    o_gear_main_idx = 638016,
    o_helo_prop_idx = 639876,
    o_has_surf_d = 639880,
    o_has_gear = 640304,
    o_cus_auto = 645212,
};
// In the order of engn_limit, not of offset: the last two change places. A record with zeros in
// these five words ends up with 680, 1450, 500, 115, 245 after the defaults, and engn_limit_last
// follows as the sixth.
static const int engn_limit_src[5] = {645188, 645192, 645688, 645696, 645692};
constexpr float engn_limit_last = 30.0f;
static const int old_switch_value[veh_old_switches] = {1, 1, 1, 1, 1, 0, 1, 0, 1, 1};

static bool is_named(int off)
{
    static const int named[] = {
        o_ref_value,        o_vne,           o_engn_count, o_prop_count,     o_throttle_max,
        o_throttle_rev_max, o_has_reverse,   o_engn_power, o_mp_max,         o_rpm_idle,
        o_rpm_redline,      o_jet_thrust,    o_jet_area,   o_engn_min_ratio, o_has_surf_c,
        o_has_surf_a,       o_has_surf_b,    o_wrudder_z,  o_wrudder_area,   o_cg_z,
        o_weight_empty,     o_fuel_max,      o_weight_max, o_tank_count,     o_prop_hide_flag,
        o_gear_main_idx,    o_helo_prop_idx, o_has_surf_d, o_has_gear,       o_cus_auto,
    };
    for (int n : named)
        if (n == off) return true;
    for (int n : engn_limit_src)
        if (n == off) return true;
    // The rocket thrusts and tank ratios are arrays, so they are tested as ranges instead of being
    // listed word by word.
    if (off >= o_rocket_thrust && off < at(o_rocket_thrust, 3)) return true;
    return off >= o_tank_ratio && off < at(o_tank_ratio, veh_tank_max);
}

static std::vector<int> build_wide()
{
    std::vector<int> offs;
    // Keeps an offset that is outside not_wide and has no named field. So 637700 is dropped as
    // part of an array, 637988 is kept, and 638016 is dropped as named. Of the four singles, three
    // are named, which leaves 54232.
    auto take = [&](int off) {
        for (const old_range& r : not_wide)
            if (off >= r.lo && off < r.hi) return;
        if (!is_named(off)) offs.push_back(off);
    };
    for (const old_range& r : wide_ranges)
        for (int off = r.lo; off < r.hi; off += 4)
            take(off);
    for (int off : wide_singles)
        take(off);
    // The place in this list is the index into old_wide, and old_wide_index searches by halving,
    // so the list must be sorted.
    std::sort(offs.begin(), offs.end());
    return offs;
}

// Fixed data, built once and never changed.
static const std::vector<int> wide_offsets = build_wide();
// copy_wide reads veh_old_wide_max entries of the list: a shorter list would be read past its end,
// a longer one would lose words. A change to the tables above that alters the count therefore
// stops the program at start-up. It must stay defined below wide_offsets, since initialization
// runs in that order.
static const bool wide_count_ok = [] {
    if ((int)wide_offsets.size() != veh_old_wide_max) abort(); // the record's place count
    return true;
}();

const int* old_wide_offsets()
{
    return wide_offsets.data();
}

// Gives the index in old_wide, or -1 for an offset that isn't a wide word, so the result can't be
// used as an index unless the offset is known to be one.
int old_wide_index(int off)
{
    auto it = std::lower_bound(wide_offsets.begin(), wide_offsets.end(), off);
    return it != wide_offsets.end() && *it == off ? (int)(it - wide_offsets.begin()) : -1;
}

// [SECTION] Default fill-ins in the old record

// The thresholds compare the stored single with the double constant, as
// the files were written against: a stored 0.01 counts below 0.01.
static bool below(int off, double limit)
{
    return (double)old_veh_flt(off) < limit;
}

static void fill_if_zero(int off, float v)
{
    // A negative zero counts as zero too; a NaN compares unequal and stays.
    if (old_veh_flt(off) == 0.0f) old_veh_set_flt(off, v);
}

static void fill_if_below(int off, double limit, float v)
{
    if (below(off, limit)) old_veh_set_flt(off, v);
}

constexpr int o_six = 639980; // six floats
static const float six_defaults[6] = {0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f};
constexpr double six_unset = 0.005, six_floor = 0.001;
constexpr int o_moved_to = 640984, o_moved_marks = 640988, moved_marks = 7;
constexpr float moved_mark = 555.0f;
constexpr double big_below = 0.01;
constexpr float big_value = 9999.0f;
constexpr double one_below = 0.1;
constexpr int nose_slot = 44, nose_first_sta = 11, nose_last_sta = 18;
constexpr float nose_step = 0.001f;

static int shape_at(int table, int slot, int sta, int pt)
{
    // The grid is stored by slot, then station, then point: the next point is 4 bytes on, the next
    // station veh_grid_pts points on.
    return table + 4 * ((slot * veh_grid_sta + sta) * veh_grid_pts + pt);
}

// Works on old_veh before anything is copied out of it, so named fields and old_wide words alike
// receive the filled-in values.
static void fill_defaults()
{
    fill_if_zero(645196, 5.0f);
    fill_if_zero(644880, 10.0f);
    for (int off : {9628, 9652, 644876, 645200})
        fill_if_zero(off, 1.0f);

    // The six count as unset only if each of them is below 0.005, and then they are replaced
    // together. If one is 0.3 and the others 0, the 0.3 stays and the zeros are just raised to
    // 0.001.
    bool unset = true;
    for (int k = 0; k < 6; k++)
        unset = unset && below(at(o_six, k), six_unset);
    for (int k = 0; k < 6; k++) {
        if (unset) old_veh_set_flt(at(o_six, k), six_defaults[k]);
        fill_if_below(at(o_six, k), six_floor, (float)six_floor);
    }

    for (int off : {640716, 640720, 640724})
        fill_if_zero(off, 1.0f);

    // The nose body's stations must run aft.
    for (int s = nose_first_sta; s <= nose_last_sta; s++)
        for (int p = 0; p < veh_grid_pts; p++) {
            // A station not behind the one before it takes that station's x and y and a z 0.001
            // further on. The corrected station is the measure for the next: z values 2.0, 1.5,
            // 2.0005 become 2.0, 2.001, 2.002. The loop must therefore run upward through the
            // stations.
            const int z0 = shape_at(old_shape_z, nose_slot, s, p);
            const int z1 = shape_at(old_shape_z, nose_slot, s + 1, p);
            if (old_veh_flt(z1) > old_veh_flt(z0)) continue;
            old_veh_set_flt(shape_at(old_shape_x, nose_slot, s + 1, p),
                            old_veh_flt(shape_at(old_shape_x, nose_slot, s, p)));
            old_veh_set_flt(shape_at(old_shape_y, nose_slot, s + 1, p),
                            old_veh_flt(shape_at(old_shape_y, nose_slot, s, p)));
            old_veh_set_flt(z1, old_veh_flt(z0) + nose_step);
        }

    // Moves the value only if its new place is still zero, so a value already there is kept.
    // Clearing the source keeps the quantity from being present twice.
    if (old_veh_flt(o_from_2228) != 0.0f && old_veh_flt(o_moved_to) == 0.0f) {
        old_veh_set_flt(o_moved_to, old_veh_flt(o_from_2228));
        old_veh_set_flt(o_from_2228, 0.0f);
        for (int k = 0; k < moved_marks; k++)
            old_veh_set_flt(at(o_moved_marks, k), moved_mark);
    }

    // Zero and negative values become 9999 as well; 0.02 stays.
    for (int off : {644540, 625428, 639972, 644536})
        fill_if_below(off, big_below, big_value);

    // Taken over as a pair: if either value is nonzero, both stay as stored.
    if (old_veh_flt(645176) == 0.0f && old_veh_flt(645180) == 0.0f) {
        old_veh_set_flt(645176, old_veh_flt(625532));
        old_veh_set_flt(645180, old_veh_flt(625536));
    }

    fill_if_zero(645188, 680.0f);
    fill_if_zero(645192, 1450.0f);
    fill_if_zero(645688, 500.0f);
    fill_if_zero(645692, 245.0f);
    fill_if_zero(645696, 115.0f);

    fill_if_below(624336, one_below, 1.0f);
    for (int j = 0; j < old_gear_count; j++)
        fill_if_below(at(624288, j), one_below, 1.0f);
}

// [SECTION] Texts

// A text of a field `len` wide: at most `len` bytes, never past the field.
static std::string old_text(int off, int len)
{
    // A stored text may fill its field without an ending zero, so the length is searched for
    // within the field only.
    const char* p = (const char*)old_veh + off;
    return std::string(p, strnlen(p, (size_t)len));
}

static void copy_text(char* dst, int size, int off, int len)
{
    // A text as long as the destination is too long already, since the ending zero needs a place:
    // with a size of 40, at most 39 characters fit.
    const std::string t = old_text(off, len);
    if ((int)t.size() >= size)
        xer << "Text at " << off << " without its end: cut to " << size - 1 << " characters\n";
    veh_copy_text(dst, t.c_str(), size);
}

// An attached object's path that does not fit its field would name another
// file when cut: it is left empty, and the log says so.
static void copy_path(char* dst, int k)
{
    const std::string t = old_text(at(old_att_path, 0) + k * old_text_len, old_text_len);
    if ((int)t.size() >= veh_name_size) {
        xer << "Attached object " << k << ": path too long for its field, left empty: " << t
            << "\n";
        dst[0] = 0;
        return;
    }
    veh_copy_text(dst, t.c_str(), veh_name_size);
}

// [SECTION] The records

// Old slot i's wing and part records.
static int wing_of_slot(int i)
{
    return i < 28 ? i : i + 12; // 28..43 are the per-prop foils 40..55
}
static int part_of_slot(int i)
{
    // Slot 28 becomes part 40, 44 becomes 56, 53 becomes 77 and 61 becomes 85. Wing slots get the
    // same number as wing and as part, which lets copy_wing and copy_part fill the same part
    // record.
    if (i < old_wing_slots) return wing_of_slot(i);
    if (i <= 52) return i + 12; // bodies 56..64
    if (i <= 60) return i + 24; // prop bodies 77..84
    return i + 24;              // gear bodies 85..90
}

static void copy_engine(veh_engn_class& e, int i)
{
    // Listed in the order of engn_v, which isn't that of the offsets: 9744 lies before the others
    // in the record but goes to the ninth place.
    static const int more[13] = {9808,  9936, 9968,  10000, 10032, 10064, 10096,
                                 10128, 9744, 10160, 10192, 10224, 10256};
    e.type = old_veh_int(at(9680, i));
    e.prop_type = old_veh_int(at(9712, i));
    e.pitch_fine = old_veh_flt(at(9840, i));
    e.engn_i1 = old_veh_int(at(640756, i));
    e.pitch_coarse = old_veh_flt(at(9872, i));
    e.engn_i2 = old_veh_int(at(9776, i));
    for (int k = 0; k < 13; k++)
        e.engn_v[k] = old_veh_flt(at(more[k], i));
    for (int k = 0; k < veh_piece_max; k++) {
        e.piece_angle[k] = old_veh_flt(at(row(10288, i), k));
        e.piece_b[k] = old_veh_flt(at(row(10608, i), k));
    }
}

static void float_row(float* dst, int table, int slot)
{
    for (int k = 0; k < veh_piece_max; k++)
        dst[k] = old_veh_flt(at(row(table, slot), k));
}
static void int_row(int* dst, int table, int slot)
{
    for (int k = 0; k < veh_piece_max; k++)
        dst[k] = old_veh_int(at(row(table, slot), k));
}
// A table of ints into a row of floats, value for value.
static void int_row_f(float* dst, int table, int slot)
{
    // Converts the number, so 1 becomes 1.0f. Reading the same word with old_veh_flt would take
    // its bits as a float and give a value close to zero.
    for (int k = 0; k < veh_piece_max; k++)
        dst[k] = (float)old_veh_int(at(row(table, slot), k));
}

constexpr double chord_floor = 0.01;
constexpr int wing_mesh_b = 14;

static void copy_wing(veh_class& v, int i)
{
    veh_wing_class& w = v.wing[wing_of_slot(i)];
    w.is_left = old_veh_int(at(639288, i));
    w.side = old_veh_flt(at(639580, i));
    // The names are stored by kind first: name n of each slot in turn, then name n + 1. Hence n is
    // multiplied by the slot count, and i is added.
    for (int n = 0; n < veh_afl_names; n++)
        copy_text(w.afl_name[n], veh_name_size,
                  old_afl_names + (n * old_slot_count + i) * old_name_len, old_name_len);
    w.piece_count = old_veh_int(at(22924, i));
    w.chord_root = old_veh_flt(at(24092, i));
    // Zero and negative chords are raised as well. The tip chord is taken as stored.
    if ((double)w.chord_root < chord_floor) w.chord_root = (float)chord_floor;
    w.chord_tip = old_veh_flt(at(24384, i));
    w.semilen = old_veh_flt(at(24676, i));
    w.piece_len = old_veh_flt(at(24968, i));
    w.foil_f1 = old_veh_flt(at(645396, i));
    w.foil_f2 = old_veh_flt(at(25260, i));
    w.dihedral = old_veh_flt(at(26428, i));
    w.foil_f4 = old_veh_flt(at(26720, i));
    w.foil_f5 = old_veh_flt(at(27012, i));
    w.wing_i1 = old_veh_int(at(27304, i));
    w.foil_f6 = old_veh_flt(at(27600, i));
    w.foil_f7 = old_veh_flt(at(27892, i));
    w.cg_frac = old_veh_flt(at(28184, i));
    w.wing_i2 = old_veh_int(at(28476, i));
    w.wing_f1[0] = old_veh_flt(at(638112, i));
    w.wing_f1[1] = old_veh_flt(at(638404, i));
    w.wing_i3 = old_veh_int(at(638696, i));
    static const int f2[9] = {28772, 29064, 640012, 29356, 29648, 29940, 30232, 30816, 31108};
    for (int k = 0; k < 9; k++)
        w.wing_f2[k] = old_veh_flt(at(f2[k], i));
    w.ahead_of_cg = old_veh[old_ahead + i] != 0;
    float_row(w.piece_area, 31400, i);
    float_row(w.piece_mac, 34320, i);
    float_row(w.piece_v1, 37240, i);
    float* ints[6] = {w.piece_v2, w.piece_v3, w.piece_v4, w.piece_v5, w.piece_v6, w.piece_v7};
    static const int int_tables[6] = {71264, 74184, 77104, 80024, 82944, 85864};
    for (int k = 0; k < 6; k++)
        int_row_f(ints[k], int_tables[k], i);
    // Control surfaces: the per-piece table, then the first and last piece.
    static const int groups[9][3] = {
        {40160, 43080, 43372},    {43680, 46600, 46892}, {54236, 57156, 57448},
        {641020, 643940, 644232}, {57752, 60672, 60964}, {47200, 50120, 50412},
        {50720, 53640, 53932},    {64788, 67708, 68000}, {61268, 64188, 64480},
    };
    // Matched with groups by position, so the two lists must change together. surf_9 is left out
    // because only its per-piece table is filled, below; the last group therefore belongs to
    // surf_10.
    veh_surf_group* dst[9] = {&w.surf_1, &w.surf_2, &w.surf_3, &w.surf_4, &w.surf_5,
                              &w.surf_6, &w.surf_7, &w.surf_8, &w.surf_10};
    for (int g = 0; g < 9; g++) {
        int_row(dst[g]->on, groups[g][0], i);
        dst[g]->start = old_veh_flt(at(groups[g][1], i));
        dst[g]->end = old_veh_flt(at(groups[g][2], i));
    }
    int_row(w.surf_9.on, 68336, i);

    veh_part_class& pt = v.part[part_of_slot(i)];
    // Two mesh rows for each piece: a count of 5 gives 10. The count is limited for the mesh only;
    // w.piece_count keeps the file's number.
    pt.mesh_n_a = 2 * veh_clamp_count(w.piece_count, veh_piece_max);
    pt.mesh_n_b = wing_mesh_b;
}

static void copy_part(veh_class& v, int i)
{
    veh_part_class& p = v.part[part_of_slot(i)];
    p.exists = old_veh_int(at(old_exists, i));
    p.x = old_veh_flt(at(23216, i));
    p.shape.x_b = old_veh_flt(at(646140, i));
    p.shape.x_c = old_veh_flt(at(25552, i));
    p.y = old_veh_flt(at(23508, i));
    p.shape.y_b = old_veh_flt(at(646432, i));
    p.shape.y_c = old_veh_flt(at(25844, i));
    p.z = old_veh_flt(at(23800, i));
    p.shape.z_b = old_veh_flt(at(646724, i));
    p.shape.z_c = old_veh_flt(at(26136, i));
    p.shape.f[0] = old_veh_flt(at(622268, i));
    p.shape.f[1] = old_veh_flt(at(622560, i));
    p.shape.f[2] = old_veh_flt(at(301944, i));
    for (int s = 0; s < veh_grid_sta; s++)
        for (int k = 0; k < veh_grid_pts; k++) {
            p.shape.grid[s][k][0] = old_veh_flt(shape_at(old_shape_x, i, s, k));
            p.shape.grid[s][k][1] = old_veh_flt(shape_at(old_shape_y, i, s, k));
            p.shape.grid[s][k][2] = old_veh_flt(shape_at(old_shape_z, i, s, k));
        }
}

// Mesh counts of the bodies by part index: first, last, counts.
static const int body_mesh[][4] = {
    {56, 56, 20, 18}, {57, 64, 12, 18}, {77, 84, 12, 18}, {85, 90, 8, 10}};

// Compared in double precision, like the thresholds of fill_defaults; a zero or negative value is
// raised to it.
constexpr double gear_floor = 0.01;

static void copy_gear(veh_gear_class& g, int j)
{
    const int s = j; // the offsets below are those of slot 67, gear 0
    g.type = old_veh_int(at(617864, s));
    g.kind_flag = old_veh_int(at(623996, s));
    g.leg_len = old_veh_flt(at(622536, s));
    g.leg_ratio = old_veh_flt(at(622828, s));
    g.y_off = old_veh_flt(at(621660, s));
    g.leg_sub = old_veh_flt(at(624288, s));
    g.ang_src_a = old_veh_flt(at(623412, s));
    g.ang_src_b = old_veh_flt(at(639264, s));
    float lowest = old_veh_flt(at(622976, s));
    if ((double)lowest < gear_floor) lowest = (float)gear_floor;
    g.gear_f[0] = lowest;
    g.gear_f[1] = old_veh_flt(at(622244, s));
    g.gear_f[2] = old_veh_flt(at(645152, s));
    // The gear's attachment is its slot's part position.
    g.att_x = old_veh_flt(at(23484, s));
    g.att_y = old_veh_flt(at(23776, s));
    g.att_z = old_veh_flt(at(24068, s));
    // The first two go to ang_a and ang_b, the rest to gear_f[3] to gear_f[10]. For a gear of
    // version 700 with a kind, veh_700_to_740 has filled 619908, 620200 and 620492, so gear_f[9],
    // gear_f[10] and gear_f[11] repeat ang_a, ang_b and gear_f[3].
    static const int more[10] = {618156, 618448, 618740, 620784, 619032,
                                 619324, 619616, 621076, 619908, 620200};
    g.ang_a = old_veh_flt(at(more[0], s));
    g.ang_b = old_veh_flt(at(more[1], s));
    for (int k = 2; k < 10; k++)
        g.gear_f[k + 1] = old_veh_flt(at(more[k], s));
    g.gear_f[11] = old_veh_flt(at(620492, s));
    g.gear_f[12] = old_veh_flt(at(621368, s));
}

constexpr float door_turn = 90.0f; // the old angle was counted from the side
constexpr float full_turn = 360.0f;

// Brings an angle into 0 to 360 and keeps 360 itself apart from 0: 450 gives 90, 720 gives 360,
// -30 gives 330. An infinite or NaN angle gives 0, since fmodf has no usable remainder for it.
float old_door_angle(float a)
{
    if (!std::isfinite(a)) return 0.0f;
    if (a > full_turn) {
        a = fmodf(a, full_turn);
        return a == 0.0f ? full_turn : a;
    }
    if (a < 0.0f) {
        a = fmodf(a, full_turn);
        if (a < 0.0f) a += full_turn;
    }
    return a;
}

constexpr int o_door_present = 624412, o_door_f = 624452, o_door_corner = 624572;
constexpr int o_door_angle = 625052;
static const int door_g[3] = {625092, 625132, 625172};

static void copy_door(veh_door_class& d, int n)
{
    d.present = old_veh_int(at(o_door_present, n));
    // door_f lies as three floats together for each door, door_g as three separate arrays: for
    // door 2, door_f starts at 624476 and door_g[0] is at 625100.
    for (int k = 0; k < 3; k++) {
        d.door_f[k] = old_veh_flt(o_door_f + 12 * n + 4 * k);
        d.door_g[k] = old_veh_flt(at(door_g[k], n));
    }
    d.angle = old_door_angle(old_veh_flt(at(o_door_angle, n)) + door_turn);
    // Corners were stored z first.
    float c[4][3];
    for (int q = 0; q < 4; q++) {
        const int off = o_door_corner + 48 * n + 12 * q;
        // The exchange of first and third coordinate is written back into old_veh, not just into
        // c. Converting the same record twice without a new read would turn the corners back to z
        // first.
        const float first = old_veh_flt(off);
        old_veh_set_flt(off, old_veh_flt(off + 8));
        old_veh_set_flt(off + 8, first);
        for (int k = 0; k < 3; k++)
            c[q][k] = old_veh_flt(off + 4 * k);
    }
    d.set_door_geo(c[0], c[1], c[2], c[3]);
}

static void copy_att(veh_att_class& a, int k)
{
    copy_path(a.path, k);
    a.att_i[0] = old_veh_int(at(645716, k));
    a.att_i[1] = old_veh_int(at(645812, k));
    static const int f[6] = {637700, 640884, 637796, 640788, 637892, 645292};
    for (int n = 0; n < 6; n++)
        a.att_f[n] = old_veh_flt(at(f[n], k));
}

// Needs fill_defaults to have run. Most values pass unchanged, but wrudder_z changes sign, and
// gear_main_idx goes from a slot number to a gear number: old_gear_slot gives 0, one less gives
// -1.
static void copy_wide(veh_class& v)
{
    v.ref_value_a = v.ref_value_b = old_veh_flt(o_ref_value);
    v.vne = old_veh_flt(o_vne);
    v.engn_count = old_veh_int(o_engn_count);
    v.prop_count = old_veh_int(o_prop_count);
    v.throttle_max = old_veh_flt(o_throttle_max);
    v.throttle_rev_max = old_veh_flt(o_throttle_rev_max);
    v.has_reverse = old_veh_int(o_has_reverse);
    v.engn_power = old_veh_flt(o_engn_power);
    v.mp_max = old_veh_flt(o_mp_max);
    v.rpm_idle = old_veh_flt(o_rpm_idle);
    v.rpm_redline = old_veh_flt(o_rpm_redline);
    v.jet_thrust = old_veh_flt(o_jet_thrust);
    v.jet_area = old_veh_flt(o_jet_area);
    for (int k = 0; k < 3; k++)
        v.rocket_thrust[k] = old_veh_flt(at(o_rocket_thrust, k));
    for (int k = 0; k < 5; k++)
        v.engn_limit[k] = old_veh_flt(engn_limit_src[k]);
    v.engn_limit[5] = engn_limit_last;
    v.engn_min_ratio = old_veh_flt(o_engn_min_ratio);
    v.has_surf_a = old_veh_int(o_has_surf_a);
    v.has_surf_b = old_veh_int(o_has_surf_b);
    v.has_surf_c = old_veh_int(o_has_surf_c);
    v.helo_prop_idx = old_veh_int(o_helo_prop_idx);
    v.has_surf_d = old_veh_int(o_has_surf_d);
    v.wrudder_z = -old_veh_flt(o_wrudder_z);
    v.wrudder_area = old_veh_flt(o_wrudder_area);
    v.cg_z = old_veh_flt(o_cg_z);
    v.weight_empty = old_veh_flt(o_weight_empty);
    v.fuel_max = old_veh_flt(o_fuel_max);
    v.weight_max = old_veh_flt(o_weight_max);
    v.tank_count = old_veh_int(o_tank_count);
    for (int k = 0; k < veh_tank_max; k++)
        v.tank_ratio[k] = old_veh_flt(at(o_tank_ratio, k));
    v.prop_hide_flag = old_veh_int(o_prop_hide_flag);
    v.cus_auto = old_veh_int(o_cus_auto);
    v.has_gear = old_veh_int(o_has_gear);
    // In the file's 32-bit arithmetic, which wraps.
    v.gear_main_idx = (std::int32_t)((std::uint32_t)old_veh_int(o_gear_main_idx) - old_gear_slot);

    for (int k = 0; k < veh_ins_max; k++) {
        v.panel_id[k] = i7x_to_8x(old_veh_int(at(old_panel_id, k)));
        v.panel_v1[k] = old_veh_flt(at(old_panel_v1, k));
        v.panel_v2[k] = old_veh_flt(at(old_panel_v2, k));
        v.panel_v3[k] = old_veh_flt(at(old_panel_v3, k));
    }
    // The words are moved as bits, whether they hold an int or a float. A float among them must be
    // taken out by memcpy, as veh_740_to_800 does, and not by a cast.
    for (int k = 0; k < veh_old_wide_max; k++)
        v.old_wide[k] = old_veh_int(wide_offsets[k]);
    for (int k = 0; k < veh_old_switches; k++)
        v.old_switch[k] = old_switch_value[k];
    v.old_zero = 0;
}

constexpr float foil_f3_value = 0.25f;
constexpr float part_scale_value = 1.0f;
static const char* const naca_default = "NACA 0009 (symmetrical).afl";

// Expects a 740 record in old_veh and a valid index. The defaults must come first, and copy_wide
// before the correction of old_wide further down, which it would otherwise overwrite.
void veh_740_to_800(int target)
{
    veh_class& v = veh[target];
    fill_defaults();

    copy_text(v.tail_num, veh_name_size, old_tail_num, old_name_len);
    copy_text(v.text_a, veh_text_size, old_text_a, old_text_len);
    copy_text(v.text_b, veh_text_size, old_text_b, old_text_len);
    copy_text(v.text_c, veh_name_size, old_text_c, old_name_len);
    copy_wide(v);

    for (int e = 0; e < old_engn_count; e++)
        copy_engine(v.engn[e], e);
    for (int i = 0; i < old_wing_slots; i++)
        copy_wing(v, i);
    for (int i = 0; i < old_body_slots; i++)
        copy_part(v, i);
    // Gives the non-wing parts a fixed mesh size by part number; copy_wing has set that of the
    // wings from their piece counts.
    for (const auto& m : body_mesh)
        for (int p = m[0]; p <= m[1]; p++) {
            v.part[p].mesh_n_a = m[2];
            v.part[p].mesh_n_b = m[3];
        }
    // Goes over the whole part array, so parts that no old slot maps to, such as 28 to 39, get
    // scale and reference too.
    for (veh_part_class& p : v.part) {
        p.shape.scale = part_scale_value;
        p.shape.ref = old_veh_flt(o_part_ref);
    }
    for (int j = 0; j < old_gear_count; j++)
        copy_gear(v.gear[j], j);
    for (int d = 0; d < old_door_count; d++)
        copy_door(v.door[d], d);
    for (int k = 0; k < old_att_count; k++)
        copy_att(v.att[k], k);

    // 624388 lies in a wide range and isn't named, so the index is found. Giving it a named field
    // would make this -1 and the copies below would leave the array. The value is held to at least
    // 1: 0.4 becomes 1.0, 2.5 stays.
    const int one = old_wide_index(o_at_least_one);
    float f;
    memcpy(&f, &v.old_wide[one], sizeof f);
    if (f < 1.0f) f = 1.0f;
    memcpy(&v.old_wide[one], &f, sizeof f);
    // Covers wings without an old slot as well. The default airfoil goes in only where the name is
    // empty, so names from the file stay.
    for (veh_wing_class& w : v.wing) {
        w.foil_f3 = foil_f3_value;
        for (auto& name : w.afl_name)
            if (!name[0]) veh_copy_text(name, naca_default, veh_name_size);
    }
    // Entries 1..N, N from the file, held to the ramp's size.
    v.old_ramp[0] = 0.0f;
    // The limit is one less than the array's size because entry n itself is written and entry 0 is
    // set apart.
    const int n = veh_clamp_count(old_veh_int(o_ramp_count), veh_old_ramp_max - 1);
    for (int k = 1; k <= n; k++)
        v.old_ramp[k] = 1.0f;

    // Comes last, when the fields above have been filled from the record.
    v.set_base_st(target);
}

void OLD_init()
{
    // Clears the weapon buffer of the old_wpn code along with the aircraft's, so neither keeps
    // data of an earlier file. OLD_finish relies on this to leave both empty.
    memset(old_veh, 0, sizeof old_veh);
    memset(old_wpn, 0, sizeof old_wpn);
}

void OLD_finish()
{
    OLD_init();
}
