/*
 * Turns one airport of vec_apt into its build record, in metres about the geoid's reference point.
 * REN_build_airport empties the record, then walks runways, old taxiways and new pavements, each
 * from last to first. A runway gets its corners first, then the size measured from them, then its
 * tiles, because the tile count is length divided by width. New pavements yield a polygon and,
 * separately, one linear feature pass for each light or line bit found on their nodes. Overlap
 * levels come last: each piece is compared with those before it in its finished list.
 */
#include "airports/apt_build.h"

#include "airports/apt_layers.h"
#include "airports/apt_layout.h"
#include "airports/apt_linear.h"
#include "airports/apt_records.h"
#include "engine/geoid.h"
#include "engine/yter.h"
#include "foundation/globals.h"

#include <cmath>
#include <fstream>

// [SECTION] Tables

const int surface_for_pavement[pavement_def_count] = {
    surf_none,   surf_asphalt, surf_concrete, surf_grass, surf_dirt,
    surf_gravel, surf_lakebed, surf_snow,     surf_none,  surf_water};

namespace
{

// Texture slots of pavement surfaces, also the fill of an unmarked runway.
enum {
    tex_pavement_asphalt = 109,
    tex_pavement_concrete = 110,
    tex_pavement_grass = 120,
    tex_pavement_dirt = 121,
    tex_pavement_gravel = 122,
    tex_pavement_lakebed = 123,
    tex_pavement_snow = 124,
};

constexpr float pavement_scale = 25.0f; // metres per texture repeat

constexpr REN_draped_poly_def pavement_def(int texture, int surface)
{
    return {layer_apt_pavement, texture, 0, surface, pavement_scale, pavement_scale};
}

} // namespace

// Rows 0, 8 and 9 have texture 0. For a new pavement that means no polygon, though its painted
// lines and lights are still built. An old taxiway with such a row is kept with texture 0, unless
// its surface is water.
const REN_draped_poly_def gPavementDefs[pavement_def_count] = {
    pavement_def(0, surf_none),
    pavement_def(tex_pavement_asphalt, surf_asphalt),
    pavement_def(tex_pavement_concrete, surf_concrete),
    pavement_def(tex_pavement_grass, surf_grass),
    pavement_def(tex_pavement_dirt, surf_dirt),
    pavement_def(tex_pavement_gravel, surf_gravel),
    pavement_def(tex_pavement_lakebed, surf_lakebed),
    pavement_def(tex_pavement_snow, surf_snow),
    pavement_def(0, surf_none),
    pavement_def(0, surf_none)};

namespace
{

// [SECTION] Runway tile slots
// Paired slots are those of asphalt; a concrete runway takes the next one.
enum {
    slot_none = 0, // transparent
    slot_displaced_first = 3,
    slot_displaced_middle = 5,
    slot_displaced_last = 7,
    slot_threshold_visual = 9,
    slot_threshold = 11,
    slot_threshold_wide = 13, // precision ends of runways over 40 m wide
    slot_letter_l = 15,
    slot_letter_c = 17,
    slot_letter_r = 19,
    slot_letter_none = 21,
    // Number 1 takes slot 23 and number 36 slot 93, each with its concrete twin one higher, so the
    // numbers never reach slot 21 of the missing letter or slot 95 after the designation.
    slot_number_base = 21, // + 2 n for runway number n (1..36)
    slot_after_designation = 95,
    slot_touchdown_1 = 97,
    slot_touchdown_2 = 99,
    slot_touchdown_3 = 101,
    slot_touchdown_4 = 103,
    slot_touchdown_5 = 105,
    slot_touchdown_6 = 107,
    slot_fill_plain = tex_pavement_asphalt, // no markings at either end
    slot_fill_marked = 113,                 // also the spacer
    slot_fill_unpaved = 115,                // + surface - grass: grass, dirt, gravel, lakebed, snow
    slot_helipad_asphalt = tex_slot_apt_helipad_first,
    slot_helipad_concrete,
    slot_helipad_grass,
    slot_helipad_dirt,
    slot_helipad_snow,
    slot_end_unpaved = 130, // the same order as the unpaved fill
};
// The helipad slots count up from the first one, so adding or removing a surface here without
// changing the texture manager's range stops the build.
static_assert(slot_helipad_snow == tex_slot_apt_helipad_last, "one slot for each helipad surface");

// Differs from slot_none: that one is a real tile with a transparent texture that takes up length,
// while no_tile leaves the tile list without that piece.
const int no_tile = -1;
// The one tile of a helipad, by runway surface code.
const int helipad_slot[rwy_surface_count] = {no_tile,
                                             slot_helipad_asphalt,
                                             slot_helipad_concrete,
                                             slot_helipad_grass,
                                             slot_helipad_dirt,
                                             no_tile,
                                             no_tile,
                                             slot_helipad_snow,
                                             slot_none,
                                             no_tile};

const float threshold_wide_above = 40.0f;    // metres of the width field
const float large_runway_length = 1500.0f;   // metres
const int precision_markings = 4;            // 4 and 5
const int markings_styles = 6;               // 0 to 5
// Letter, number and the tile after them add up to 0.25 + 0.25 + 0.5 = one runway width.
const float designation_tile_length = 0.25f; // letter and number tiles
const float after_designation_length = 0.5f;
const float short_spacer_length = 0.5f; // end 0, markings 2 to 4
const float taxiway_tex_scale = 0.04f;  // one repeat every 25 m
// Larger than real coordinates, so the first point passed to widen replaces all four limits.
const float box_start = 9.9e9f;         // the pavement box before its first point
const int runway_numbers = 36;

// Wear of the marked part: rising over the first ten widths from each end,
// then pulsing with a period of four widths.
const int wear_rise_widths = 10;
// Ten widths at 0.08 reach 0.8, the first value of the pulse, so the rise joins it without a jump.
// Change one and the other must follow.
const float wear_per_width = 0.08f;
const float wear_pulse[4] = {0.8f, 0.9f, 1.0f, 0.9f};

// One planned tile of an end: the asphalt slot, and the length in runway widths. The concrete
// offset and the half turn are added only when tile_runway hands it to accum_tile.
struct tile_spec {
    int slot;
    float length;
    int marked;
};

struct designation_t {
    bool present = false;
    int letter = slot_letter_none;
    int number = 0;
};

// The nearest whole number of v, halves away from zero, held to the tile
// limit; NaN gives 0.
int tile_count(double v)
{
    // Tested first because NaN fails both comparisons below and would reach the conversion to int,
    // which is undefined for it.
    if (std::isnan(v)) return 0;
    // Limiting before the conversion keeps huge and infinite quotients within int and bounds the
    // number of tiles allocated.
    if (v > runway_tile_count_max) return runway_tile_count_max;
    if (v < -runway_tile_count_max) return -runway_tile_count_max;
    // 2.5 gives 3 and -2.5 gives -3; the cast alone would cut towards zero.
    return (int)(v >= 0 ? v + 0.5 : v - 0.5);
}

int designator_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c == '+') return 1;
    if (c == '-') return -1;
    return 0;
}

designation_t designation(const char* name)
{
    designation_t d;
    // An empty name leaves present false, and end_sequence then puts a spacer in place of the
    // designation.
    if (name[0] == 0) return d;
    d.present = true;
    const int n = 10 * designator_value(name[0]) + designator_value(name[1]);
    // Wraps any value into 1 to 36; the inner + runway_numbers is needed because % keeps the sign
    // of a negative operand. "09" stays 9 (slot 39), "37" becomes 1, and "00" becomes 36: -1 + 36
    // = 35, then + 1.
    const int number = ((n - 1) % runway_numbers + runway_numbers) % runway_numbers + 1;
    d.number = slot_number_base + 2 * number;
    switch (name[2]) {
    case 'L':
        d.letter = slot_letter_l;
        break;
    case 'C':
        d.letter = slot_letter_c;
        break;
    case 'R':
        d.letter = slot_letter_r;
        break;
    default:
        // A name without L, C or R still gets a letter tile, so the designation has the same
        // length either way.
        d.letter = slot_letter_none;
        break;
    }
    return d;
}

// The touchdown sequences that follow the spacer, by markings 2 to 5.
const std::vector<int>& touchdown_slots(int markings)
{
    const int f = slot_fill_marked;
    static const std::vector<int> seq[4] = {
        {f, f, f, slot_touchdown_1},
        {f, f, f, slot_touchdown_5},
        {slot_touchdown_4, f, f, slot_touchdown_1, f, f, slot_touchdown_3, f, f, slot_touchdown_3,
         f, f, slot_touchdown_2, f, f, slot_touchdown_2},
        {slot_touchdown_6, f, f, slot_touchdown_6, f, f, slot_touchdown_5, f, f, slot_touchdown_6,
         f, f, slot_touchdown_6, f, f, slot_touchdown_6},
    };
    // Valid for markings 2 to 5 only. end_sequence has already returned for 1 and for values
    // outside the styles, so the index stays in 0 to 3.
    return seq[markings - 2];
}

// One paved end's tiles from the end toward the centre (asphalt slots).
std::vector<tile_spec> end_sequence(int markings, int displaced, const designation_t& des,
                                    float width_field, int end)
{
    std::vector<tile_spec> seq;
    // No markings, or a style outside 1 to 5, gives no end tiles at all; the fill then covers this
    // end too.
    if (markings <= 0 || markings >= markings_styles) return seq;
    // First and last tile are both placed, so the count is right only from 2 up, which the caller
    // ensures. A displaced length of 5 gives 1 + 3 + 1 tiles. They are unmarked, so they carry no
    // wear.
    if (displaced > 0) {
        seq.push_back({slot_displaced_first, 1, 0});
        for (int i = 0; i < displaced - 2; ++i)
            seq.push_back({slot_displaced_middle, 1, 0});
        seq.push_back({slot_displaced_last, 1, 0});
    }
    int threshold = slot_threshold;
    if (markings == 1) threshold = slot_threshold_visual;
    // Both conditions are needed: a precision end exactly 40 m wide keeps the normal threshold
    // tile.
    if (markings >= precision_markings && width_field > threshold_wide_above)
        threshold = slot_threshold_wide;
    seq.push_back({threshold, 1, 0});
    if (des.present) {
        seq.push_back({des.letter, designation_tile_length, 1});
        seq.push_back({des.number, designation_tile_length, 1});
    }
    // Visual markings end after the designation, with no touchdown sequence.
    if (markings == 1) return seq;
    seq.push_back({slot_after_designation, after_designation_length, 1});
    if (!des.present) {
        const bool short_spacer = end == 0 && markings != 5;
        // With markings 3 and no name, end 0 has 1 + 0.5 + 0.5 + 4 = 6 widths, the same as with a
        // name. At end 1, or with markings 5, the spacer is a full width and the end grows by half
        // a width.
        seq.push_back({slot_fill_marked, short_spacer ? short_spacer_length : 1.0f, 1});
    }
    for (int slot : touchdown_slots(markings))
        seq.push_back({slot, 1, 1});
    return seq;
}

// A surface code of the table, or none: the flag word holds 4 bits, the
// table 10 codes.
int table_surface(int surface)
{
    // Callers use the result as a table index without a further check, so every code read from a
    // record has to pass through here.
    return surface >= 0 && surface < rwy_surface_count ? surface : rwy_surface_none;
}

bool precision_end(int markings)
{
    return markings == precision_markings || markings == precision_markings + 1;
}

// Wear at d whole widths into the marked part, which is marked_total long. Expects d from 0 to
// marked_total.
float wear_at(int d, int marked_total)
{
    // The second half counts back from the far end, so both ends start at 0. With a total of 40, d
    // = 3 and d = 37 both give 0.24, and d = 12 gives wear_pulse[2], 1.0.
    if (d >= marked_total / 2) d = marked_total - d;
    if (d <= wear_rise_widths) return std::fmin(wear_per_width * (float)d, wear_pulse[0]);
    return wear_pulse[(d - wear_rise_widths) % 4];
}

float distance3(const float* a, const float* b)
{
    const double dx = (double)a[0] - b[0], dy = (double)a[1] - b[1], dz = (double)a[2] - b[2];
    return (float)std::sqrt(dx * dx + dy * dy + dz * dz);
}

// [SECTION] Runways

// Whether the runway's end positions are finite numbers.
bool runway_coords_finite(const vec_rwy_struct& r)
{
    // An old record is described by its centre, heading and length, so its second position isn't
    // tested.
    if (!std::isfinite(r.lat0) || !std::isfinite(r.lon0)) return false;
    return r.is_old() || (std::isfinite(r.lat1) && std::isfinite(r.lon1));
}

void measure_runway(REN_runway_t& rw)
{
    float(*c)[3] = rw.corners;
    // The mean of both ends' widths, since the corners come from a layout and need not form an
    // exact rectangle.
    rw.width = (distance3(c[0], c[1]) + distance3(c[2], c[3])) / 2;
    float m0[3], m1[3];
    for (int k = 0; k < 3; ++k) {
        m0[k] = (c[0][k] + c[1][k]) / 2;
        m1[k] = (c[2][k] + c[3][k]) / 2;
    }
    rw.length = distance3(m0, m1);
    // z grows to the south, so it is negated to make north 0. An end 1 due east of end 0 gives
    // atan2(100, 0), 90 degrees.
    rw.heading = std::atan2(m1[0] - m0[0], -(m1[2] - m0[2])) * radtodeg;
}

// Cuts the runway into its tiles (surfaces with geometry only).
void tile_runway(REN_runway_t& rw)
{
    const vec_rwy_struct& r = *rw.rwy;
    const int surf = table_surface(r.get_surface());
    const bool paved = surf == rwy_surface_asphalt || surf == rwy_surface_concrete;
    const bool unpaved = surf >= rwy_surface_grass && surf <= rwy_surface_snow;
    // Added to each paired slot below: 1 selects the concrete tile that follows the asphalt one.
    const int s = surf == rwy_surface_concrete ? 1 : 0;
    const int markings[2] = {r.get_markings(0), r.get_markings(1)};

    // Where the fill goes in the tile list: after the tiles of end 0 and before those of end 1.
    size_t fill_at = 0;
    if (r.is_helipad() || surf == rwy_surface_none) {
        fill_at = 0;
    } else if (paved) {
        std::vector<tile_spec> ends[2];
        for (int e = 0; e < 2; ++e) {
            // Metres become runway widths, as tiles are about as long as the runway is wide: 300 m
            // on a 45 m runway is 6.67, so 7 tiles.
            int displaced = tile_count((double)r.disp_thr[e] / rw.width);
            // A single tile can't hold both the first and the last piece of a displaced threshold.
            if (displaced == 1) displaced = 2;
            ends[e] = end_sequence(markings[e], displaced, designation(r.name[e]), r.width, e);
        }
        for (const tile_spec& t : ends[0])
            accum_tile(t.slot + s, t.length, 0, t.marked, &rw);
        fill_at = rw.tiles.size();
        // end_sequence lists tiles from the end towards the centre, while the list runs from end 0
        // to end 1. End 1 is therefore added backwards, each tile turned by half a turn.
        for (auto t = ends[1].rbegin(); t != ends[1].rend(); ++t)
            accum_tile(t->slot + s, t->length, 1, t->marked, &rw);
    } else {
        // A surface that is neither paved nor unpaved, such as transparent or water, gets
        // transparent end tiles.
        const int slot = unpaved ? slot_end_unpaved + surf - rwy_surface_grass : slot_none;
        accum_tile(slot, 1, 0, 0, &rw);
        accum_tile(slot, 1, 1, 0, &rw);
        fill_at = 1;
    }

    double used = 0;
    for (const REN_runway_tile_t& t : rw.tiles)
        used += t.length;
    // The widths the ends leave over. A 3000 m runway 50 m wide has 60; two named ends with
    // markings 4 take 18 each, leaving 24 fill tiles. On a short runway this is 0 or less, and the
    // ends alone are squeezed into its length.
    const int k = tile_count((double)rw.length / rw.width - used);
    if (k >= 1) {
        int slot = no_tile, marked = 0, count = k;
        if (r.is_helipad()) {
            slot = helipad_slot[surf];
            // A helipad is one tile whatever its proportions.
            count = 1;
        } else if (paved) {
            // Markings at either end make the whole fill marked, so wear runs on through the
            // centre.
            marked = markings[0] != 0 || markings[1] != 0;
            slot = (marked ? slot_fill_marked : slot_fill_plain) + s;
        } else if (unpaved) {
            slot = slot_fill_unpaved + surf - rwy_surface_grass;
        } else if (surf == rwy_surface_transparent) {
            slot = slot_none;
        }
        // Without a fill slot nothing is inserted: a helipad of such a surface ends up with no
        // tiles, a water runway with just its two end tiles.
        if (slot != no_tile) {
            REN_runway_tile_t fill;
            fill.texture = slot;
            fill.length = 1;
            fill.s2 = fill.t2 = 1;
            fill.marked = marked;
            rw.tiles.insert(rw.tiles.begin() + (long)fill_at, (size_t)count, fill);
        }
    }

    double total = 0, marked_total = 0;
    for (const REN_runway_tile_t& t : rw.tiles) {
        total += t.length;
        if (t.marked) marked_total += t.length;
    }
    double c = 0, m = 0;
    // The whole widths of the marked part. The positions passed to wear_at are cut the same way
    // and so never exceed it.
    const int M = (int)marked_total;
    for (REN_runway_tile_t& t : rw.tiles) {
        if (total == 0) {
            t.start = t.end = 0.5f;
        } else {
            // Fractions are of the tiles' total, not of the measured length, so rounding the fill
            // stretches or shrinks the tiles slightly instead of leaving a gap. Each start repeats
            // the previous tile's end exactly.
            t.start = (float)std::fmin(std::fmax(c / total, 0.0), 1.0);
            t.end = (float)std::fmin(std::fmax((c + t.length) / total, 0.0), 1.0);
        }
        c += t.length;
        // Unmarked tiles keep wear 0 and don't advance m, so wear starts after the threshold.
        // Neighbouring marked tiles get the same value at their common edge.
        if (t.marked) {
            t.wear1 = wear_at((int)m, M);
            t.wear2 = wear_at((int)(m + t.length), M);
            m += t.length;
        }
    }
}

// [SECTION] Overlap levels

bool boxes_overlap(const REN_curved_pavement_t& a, const REN_curved_pavement_t& b)
{
    // Strict comparisons: boxes that only share an edge don't overlap.
    return a.min_x < b.max_x && b.min_x < a.max_x && a.min_z < b.max_z && b.min_z < a.max_z;
}

// Each item's level: above every earlier one it overlaps and may differ from.
template <class T, class Fn> void assign_levels(std::vector<T>& items, Fn over)
{
    // Levels of earlier items are final when read, so one pass is enough. If B overlaps A and C
    // overlaps both, they get 0, 1 and 2; if C overlaps A only, it gets 1.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].level = 0;
        for (size_t j = 0; j < i; ++j)
            if (over(items[j], items[i]) && items[i].level < items[j].level + 1)
                items[i].level = items[j].level + 1;
    }
}

// [SECTION] Pavements

void local_point(const UTL_geoid* ref, double lat, double lon, float ele, float* out)
{
    double p[3];
    ref->lle_to_local(lat, lon, ele, p);
    out[0] = (float)p[0];
    out[1] = (float)p[1];
    out[2] = (float)p[2];
}

bool pavement_finite(const vec_new_taxi_struct& p, int nodes)
{
    // Counts the coordinates the nodes really use: a Bezier node has four (point and control
    // point), a plain node two. Only those are tested.
    size_t cursor = 0;
    for (int i = 0; i < nodes; ++i)
        cursor += (p.node_flags[(size_t)i] & apt_node_bezier) ? 4 : 2;
    for (size_t i = 0; i < cursor; ++i)
        if (!std::isfinite(p.coords[i])) return false;
    return true;
}

void widen(REN_curved_pavement_t& c, const float* p)
{
    c.min_x = std::fmin(c.min_x, p[0]);
    c.max_x = std::fmax(c.max_x, p[0]);
    c.min_z = std::fmin(c.min_z, p[2]);
    c.max_z = std::fmax(c.max_z, p[2]);
}

void build_curved(const vec_new_taxi_struct& p, int nodes, int mask, float ele,
                  const UTL_geoid* ref, REN_airport_t& out)
{
    out.curved_pavements.emplace_back();
    REN_curved_pavement_t& c = out.curved_pavements.back();
    c.shape.def_index = p.surface;
    c.shape.param = p.tex_psi;
    // One curved node switches the whole shape to six floats a node, as a chain has no mark for
    // each node's size.
    c.shape.curve = mask & apt_node_bezier;
    c.min_x = c.min_z = box_start;
    c.max_x = c.max_z = -box_start;
    size_t cursor = 0;
    // Starts true so that the first node opens the outer ring. Later rings open only when another
    // node follows, so an end flag on the last node leaves no empty ring behind.
    bool ring_ended = true;
    for (int i = 0; i < nodes; ++i) {
        const int code = p.node_flags[(size_t)i];
        if (ring_ended) c.shape.chains.emplace_back();
        std::vector<float>& ring = c.shape.chains.back();
        float pt[3], ctrl[3];
        local_point(ref, p.coords[cursor], p.coords[cursor + 1], ele, pt);
        ring.insert(ring.end(), pt, pt + 3);
        widen(c, pt);
        if (c.shape.curve) {
            if (code & apt_node_bezier) {
                local_point(ref, p.coords[cursor + 2], p.coords[cursor + 3], ele, ctrl);
                widen(c, ctrl);
            } else {
                // A plain node in a curved shape repeats its point as the control point, keeping
                // the stride at six.
                std::copy(pt, pt + 3, ctrl);
            }
            ring.insert(ring.end(), ctrl, ctrl + 3);
        }
        // The step through the input follows this node's own flag, not the shape's curve value;
        // mixing them up would shift every later node.
        cursor += (code & apt_node_bezier) ? 4 : 2;
        ring_ended = (code & apt_node_end) != 0;
    }
}

// Node feature bits: light strings, then painted lines.
const int first_light_bit = 3;
// Bits 3 to 8 become light-string indexes 0 to 5, bits 9 to 29 line-paint indexes 0 to 20.
const int first_line_bit = 9;
const int last_line_bit = 29;

} // namespace

void accum_tile(int texture_slot, float length, int flip, int marked, REN_runway_t* runway)
{
    REN_runway_tile_t t;
    t.texture = texture_slot;
    t.length = length;
    // Reversing both ranges together is a half turn; reversing one alone would mirror the
    // lettering. Start, end and wear stay 0 until tile_runway has the full list.
    t.s1 = t.t1 = flip ? 1.0f : 0.0f;
    t.s2 = t.t2 = flip ? 0.0f : 1.0f;
    t.marked = marked;
    runway->tiles.push_back(t);
}

namespace
{
// Whether one outline edge of q (outline 0, 2, 3, 1) has every corner of
// other on its outer side or on its line. A quad of no area, or one that
// isn't finite, covers nothing.
bool separated_by(const float q[4][3], const float other[4][3])
{
    // Corners 0, 1, 2, 3 in plain order would cross the quad; this order walks round its edge.
    const int outline[4] = {0, 2, 3, 1};
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const float* a = q[outline[i]];
        const float* b = q[outline[(i + 1) % 4]];
        // Sums to twice the signed area. Its sign tells which way the outline runs, so the side
        // test below works for either direction.
        area += (double)a[0] * b[2] - (double)b[0] * a[2];
    }
    // No area (or no number): sense 0 puts every point outside every edge.
    const double sense = area > 0 ? 1 : area < 0 ? -1 : 0;
    for (int i = 0; i < 4; ++i) {
        const float* a = q[outline[i]];
        const float* b = q[outline[(i + 1) % 4]];
        bool all_out = true;
        for (int v = 0; v < 4 && all_out; ++v) {
            const double side = ((double)b[0] - a[0]) * ((double)other[v][2] - a[2]) -
                                ((double)b[2] - a[2]) * ((double)other[v][0] - a[0]);
            // Positive means strictly inside this edge. A corner on the line gives 0 and counts as
            // outside, which is why quads that only touch don't overlap.
            if (side * sense > 0) all_out = false;
        }
        if (all_out) return true;
    }
    return false;
}

} // namespace

bool APT_footprints_overlap(const float a[4][3], const float b[4][3])
{
    // Two convex quads are apart exactly when an edge of one of them has the other wholly on its
    // outer side. That edge may belong to either quad, so both orders are tested.
    return !separated_by(a, b) && !separated_by(b, a);
}

bool APT_runway_size_usable(const REN_runway_t& rw)
{
    if (const vec_rwy_struct* r = rw.rwy)
        if (!(r->width > 0) || (r->is_old() && !(r->old_len() > 0))) return false;
    return std::isfinite(rw.width) && std::isfinite(rw.length) && rw.width > 0 && rw.length > 0;
}

void REN_build_airport(int airport, REN_airport_t& out, flatten_mode_t mode, UTL_geoid* geoid)
{
    // Everything is reset before the index is checked, so an index outside vec_apt gives an empty
    // record rather than the previous airport's.
    out.large_airport = 0;
    out.elevation = 0;
    out.apt_index = airport;
    out.runways.clear();
    out.pavements.clear();
    out.curved_pavements.clear();
    out.line_paint.clear();
    out.light_strings.clear();
    if (airport < 0 || (size_t)airport >= vec_apt.size()) return;
    vec_apt_struct& apt = vec_apt[(size_t)airport];
    const float ele = apt.ele_mtr;
    // Only the recorded elevation changes with the mode; pavements, lines and lights are still
    // converted at the airport's own elevation.
    out.elevation = mode == flatten_sea_level ? 0.0f : ele;

    bool left_out = false, no_size = false;
    // Runs parallel to out.runways, not to apt.rwys: a skipped runway adds to neither list, and a
    // kept one must add to both.
    std::vector<bool> has_geometry;
    for (int i = (int)apt.rwys.size() - 1; i >= 0; --i) {
        vec_rwy_struct& r = apt.rwys[(size_t)i];
        if (!runway_coords_finite(r)) {
            left_out = true;
            continue;
        }
        out.runways.emplace_back();
        REN_runway_t& rw = out.runways.back();
        rw.rwy = &r;
        build_rwy_layout(airport, i, 0, rw.corners, *geoid);
        measure_runway(rw);
        const int surf = table_surface(r.get_surface());
        rw.surface = surface_for_pavement[surf];
        // Decided before the size check, so a runway that gets no tiles can still make the airport
        // large.
        if ((rw.length > large_runway_length &&
             (surf == rwy_surface_asphalt || surf == rwy_surface_concrete)) ||
            precision_end(r.get_markings(0)) || precision_end(r.get_markings(1)))
            out.large_airport = 1;
        const bool usable = APT_runway_size_usable(rw);
        // A runway flagged as having no geometry is left bare without a message; the log is for
        // those that should have had a surface.
        if (!usable && !r.no_geo()) no_size = true;
        has_geometry.push_back(usable && !r.no_geo());
        // tile_runway divides by the width, so it may run only once the size is known to be
        // usable.
        if (has_geometry.back()) tile_runway(rw);
    }

    for (int i = (int)apt.old_taxis.size() - 1; i >= 0; --i) {
        const vec_old_taxi_struct& t = apt.old_taxis[(size_t)i];
        const int surf = table_surface(t.get_surface());
        if (surf == rwy_surface_water) continue;
        REN_pavement_t pv;
        build_taxi_layout(airport, i, pv.corners, *geoid);
        bool finite = true;
        for (const auto& c : pv.corners)
            finite = finite && std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
        if (!finite) {
            left_out = true;
            continue;
        }
        pv.texture = gPavementDefs[surf].texture;
        pv.surface = surface_for_pavement[surf];
        pv.blue_lights = t.has_blue_lights();
        pv.tex_scale = taxiway_tex_scale;
        const double dx = (double)pv.corners[1][0] - pv.corners[0][0];
        const double dz = (double)pv.corners[1][2] - pv.corners[0][2];
        const double len = std::sqrt(dx * dx + dz * dz);
        // A taxiway of no width has no across direction: the x axis.
        pv.dir_z = len > 0 ? (float)(dz / len) : 0.0f;
        // Corners 3 m apart in x and 4 m in z give dir_x 0.6 and dir_z 0.8.
        pv.dir_x = len > 0 ? (float)(dx / len) : 1.0f;
        out.pavements.push_back(pv);
    }

    for (int i = (int)apt.new_taxis.size() - 1; i >= 0; --i) {
        vec_new_taxi_struct& p = apt.new_taxis[(size_t)i];
        const int nodes = APT_usable_nodes(p);
        if (!pavement_finite(p, nodes)) {
            left_out = true;
            continue;
        }
        // The union of all node flags: a bit set here means at least one node has that feature,
        // and bits set nowhere are skipped below.
        int mask = 0;
        for (int n = 0; n < nodes; ++n)
            mask |= p.node_flags[(size_t)n];
        // The range test must come before the table lookup on the next line; an unknown surface
        // loses only its polygon.
        const bool known = p.surface >= 0 && p.surface < pavement_def_count;
        if (nodes > 0 && known && gPavementDefs[p.surface].texture != 0)
            build_curved(p, nodes, mask, ele, geoid, out);
        const int bezier = mask & apt_node_bezier;
        for (int bit = first_light_bit; bit <= last_line_bit; ++bit) {
            if (!(mask & (1 << bit))) continue;
            if (bit < first_line_bit)
                process_linear_feature(bit, bit - first_light_bit, &p, &out.light_strings, bezier,
                                       0, ele, geoid);
            else
                process_linear_feature(bit, bit - first_line_bit, &p, &out.line_paint, bezier, 1,
                                       ele, geoid);
        }
    }

    assign_levels(out.pavements, [](const REN_pavement_t& a, const REN_pavement_t& b) {
        // Pieces of the same texture may share a level even where they overlap.
        return a.texture != b.texture && APT_footprints_overlap(a.corners, b.corners);
    });
    assign_levels(out.curved_pavements,
                  [](const REN_curved_pavement_t& a, const REN_curved_pavement_t& b) {
                      // Compares bounding boxes, not outlines, so two pavements whose boxes cross
                      // without touching themselves still get different levels.
                      return a.shape.def_index != b.shape.def_index && boxes_overlap(a, b);
                  });
    // Not done with assign_levels, because runways without geometry must neither raise others nor
    // be raised. Texture plays no part here: any overlap between two footprints lifts the later
    // runway.
    for (size_t i = 0; i < out.runways.size(); ++i) {
        REN_runway_t& b = out.runways[i];
        b.level = 0;
        if (!has_geometry[i]) continue;
        for (size_t j = 0; j < i; ++j)
            if (has_geometry[j] && APT_footprints_overlap(out.runways[j].corners, b.corners) &&
                b.level < out.runways[j].level + 1)
                b.level = out.runways[j].level + 1;
    }

    if (left_out)
        xer << "Airport " << apt.icao
            << ": a runway, taxiway or pavement with a position that is not a number is left "
               "out.\n";
    if (no_size)
        xer << "Airport " << apt.icao
            << ": a runway without a usable width or length gets no surface.\n";
}
