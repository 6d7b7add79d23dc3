/*
 * Turns the numbered text rows of an airport data file into records at the end of vec_apt. Both
 * entry points check the file's header, then hand the text to one row loop, where a header row
 * opens a record and the rows after it fill that last record through a shared reader state. A
 * record is completed when the next header, row 99 or the end of the text is reached, before
 * another one is added. Scans leave a number fault behind rather than stopping; the loop tests for
 * it after a header or layout row and takes back what that row appended.
 */
#include "airports/apt_file.h"

#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "packages/scenery_errors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const int icao_chars = 4; // of the code field, before its terminator
const int end_name_chars = 3;

// [SECTION] Code tables: file code -> stored value, by position

const int apt2surface[] = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 1, 2, 6, 9, 7, 8};
const int apt2shoulder[] = {0, 1, 2};
// Codes 3 and 4 trade places: file code 3 is stored as 4 and file code 4 as 3.
const int apt2markings[] = {0, 1, 2, 4, 3, 5};
// Codes 1, 2 and 3 all become 1, so the difference between them is not kept.
const int apt2edge[] = {0, 1, 1, 1};
const int heli2edge[] = {0, 2};
// Up to 6 the code is stored as it is, from 7 on one higher: 7 gives 8 and 12 gives 13. The value
// 7 comes from the older table apt2app instead, for its code 2.
const int apt2app850[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
const int apt2reil[] = {0, 1, 2};
const int apt2app[] = {0, 0, 7, 6, 1, 2, 12, 3, 4};
const int apt2gls[] = {0, 0, 1, 2, 5};
const int apt2gls850[] = {0, 1, 3, 4, 5, 6, 7};
const int apt2beacon[] = {0, 1, 2, 3, 4, 1};
const int apt2style[] = {0};
const int apt2size[] = {0, 1, 2, 3, 4, 5};

// Linear attributes of a node: (file code, node flag bit).
const int apt2linear[] = {1,   9,  2,   10, 3,   11, 4,   12, 5,   13, 6,   14, 7,  15,
                          8,   16, 9,   17, 51,  18, 52,  19, 53,  20, 54,  21, 55, 22,
                          56,  23, 57,  24, 58,  25, 59,  26, 20,  27, 21,  28, 22, 29,
                          101, 3,  102, 4,  103, 5,  104, 6,  105, 7,  106, 8};
const int linear_fallback_bit = 9; // the bit of file code 1

// The state of one file's reading.
struct apt_reader {
    xmap_class& x;
    std::string file; // as the caller named it, for the messages
    int version = 0;
    size_t first = 0; // the list's size before this file: its own airports follow
    // Collected while reading and reported once, after the last row.
    bool new_rows_in_old_file = false;
    // Set with the first report, so that a file with many such rows gives one message.
    bool orphan_rows_reported = false;
    bool orphan_nodes_reported = false; // for the current airport

    vec_apt_struct& apt() { return vec_apt.back(); }
    // Compares with first instead of testing for an empty list: in mode 2 the list may already
    // hold airports of earlier files, and a stray row must not change those.
    bool has_airport() const { return vec_apt.size() > first; }
};

const char* icao_of_last()
{
    return vec_apt.empty() ? "" : vec_apt.back().icao;
}

// Looks the code up by its position. N is deduced from the array, so the bound follows when a
// table gets another entry. With the 16 entries of apt2surface, code 15 gives 8, while 16 or -1 is
// reported and gives the caller's fallback.
template <size_t N>
int translate(apt_reader& r, int code, const int (&table)[N], int fallback, const char* label)
{
    if (code >= 0 && code < (int)N) return table[code];
    DSF_NonFatalError(r.file.c_str(),
                      "An apt.dat enumeration is out of range: %s.  Expected a code less than "
                      "%d but got %d.  Airport is %s.  File is %s.",
                      label, (int)N, code, icao_of_last(), r.file.c_str());
    return fallback;
}

int clamp01(int v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

float clamp01(float v)
{
    // Written so that NaN, for which the first comparison is false, ends up as 0.
    return v >= 0.0f ? (v > 1.0f ? 1.0f : v) : 0.0f;
}

// The first n characters of a word into a field of n + 1 bytes; every 'x'
// among them is stored as zero when x_to_zero is set.
void copy_cut(char* field, const std::string& word, int n, bool x_to_zero)
{
    // Clearing n + 1 bytes first supplies the terminator and blanks the tail after a short word.
    // The field must be at least that long.
    memset(field, 0, (size_t)n + 1);
    // A zero stored for an x ends the C string there: 09x reads as 09, and a name that starts with
    // x reads as empty.
    for (int i = 0; i < n && i < (int)word.size(); ++i)
        field[i] = x_to_zero && word[i] == 'x' ? (char)0 : word[i];
}

// An a.b pair: a, then b only when a full stop ended a.
void pair_scan(xmap_class& x, int* a, int* b)
{
    // The byte before the cursor tells how the first scan ended, and the comparison with before
    // makes sure that the scan moved at all. 500.200 gives 500 and 200. A plain 500 gives 500 and
    // 0, and the number after it stays unread for the next field.
    const unsigned char* before = x.cursor();
    *a = x.TXT_int_scan_stop('.');
    *b = x.cursor() > before && x.cursor()[-1] == '.' ? x.TXT_int_scan() : 0;
}

// [SECTION] Rows

// A heading of any row into 0..360; a value far out is first taken modulo
// 360, so that no hostile value keeps the loops below going for ever. (A
// value that is not finite never gets here: the row is left out.)
float wrap_heading(float psi)
{
    // Without this test an infinity would become NaN in fmod, fail both loop conditions and be
    // returned as NaN.
    if (!std::isfinite(psi)) return 0.0f;
    // 1000 becomes 280 here; -800 becomes -80, which the first loop then lifts to 280.
    if (psi < -720.0f || psi > 720.0f) psi = std::fmod(psi, 360.0f);
    while (psi < 0.0f)
        psi += 360.0f;
    // Exactly 360 is kept and not turned into 0.
    while (psi > 360.0f)
        psi -= 360.0f;
    return psi;
}

// Starts the next airport; the caller has finished the one before.
void read_header(apt_reader& r, int code)
{
    // Added before the reference below is taken, because growing vec_apt may move its records.
    vec_apt.emplace_back();
    r.orphan_nodes_reported = false;
    vec_apt_struct& a = r.apt();
    a.kind = (unsigned char)code;
    a.ele_mtr = r.x.TXT_flt_scan() * fttomtrs;
    a.has_tower = (unsigned char)r.x.TXT_int_scan();
    // This field is read and dropped, to bring the cursor to the airport code.
    r.x.TXT_int_scan();
    std::string icao;
    r.x.TXT_str_scan_space(&icao);
    r.x.TXT_str_scan_eoln(&a.name);
    // The whole word stays at hand for the warning below, while the record keeps the first four
    // characters: ABCDE is stored as ABCD.
    copy_cut(a.icao, icao, icao_chars, false);
    if ((int)icao.size() > icao_chars)
        xer << "WARNING: airport code " << icao << " is cut to " << a.icao << " in file " << r.file
            << "\n";
}

void log_runway_warning(const char* what, const std::string& name, const vec_apt_struct& a)
{
    xer << "WARNING: " << what << name << " at " << a.name << "\n";
}

// Row 10: an old runway, helipad or sea lane, or (named x... or nothing) an
// old taxiway, as a rectangle in feet.
void read_old_row(apt_reader& r)
{
    xmap_class& x = r.x;
    vec_apt_struct& a = r.apt();
    const double lat = x.TXT_dob_scan();
    const double lon = x.TXT_dob_scan();
    std::string name;
    x.TXT_str_scan_space(&name);
    const float psi = wrap_heading(x.TXT_flt_scan());
    const float len = x.TXT_flt_scan() * fttomtrs;
    int thr0, thr1, pad0, pad1;
    pair_scan(x, &thr0, &thr1);
    pair_scan(x, &pad0, &pad1);
    const float width = x.TXT_flt_scan() * fttomtrs;
    const int lights = x.TXT_int_scan();
    const int surface_code = x.TXT_int_scan();
    const int shoulder_code = x.TXT_int_scan();
    const int markings_code = x.TXT_int_scan();
    const float smooth = clamp01(x.TXT_flt_scan());
    const int dis_remaining = clamp01(x.TXT_int_scan());
    int vasi0 = 0, vasi1 = 0;
    // Rows before version 810 are not asked for these two numbers; the zeros left in their place
    // become the default slope further down.
    if (r.version >= 810) {
        vasi0 = x.TXT_int_scan_stop('.');
        vasi1 = x.TXT_int_scan();
    }
    // The line is used up before the kinds part, so both ways out of this function leave the
    // cursor at the next row.
    x.TXT_str_scan_eoln();

    // Digits of the lighting code from the units up: d0 the units digit.
    int d[6];
    // The upper three digits describe the first end and the lower three the second. For 123456,
    // d[5] is 1, d[4] is 2 and d[0] is 6. Missing leading digits come out as 0. A negative number
    // gives negative digits, which translate reports and replaces.
    for (int i = 0, v = lights; i < 6; ++i, v /= 10)
        d[i] = v % 10;

    // Translated before the branch because both kinds of record need the surface.
    const int surface = translate(r, surface_code, apt2surface, 1, "Invalid surface code");
    if (name.empty() || name[0] == 'x') {
        vec_old_taxi_struct t;
        t.lat = lat;
        t.lon = lon;
        t.psi = psi;
        t.len_mtr = len;
        t.wid_mtr = width;
        // A 6 as the middle digit of either end's three sets the last argument.
        t.encode(surface, smooth, d[1] == 6 || d[4] == 6);
        a.old_taxis.push_back(t);
        return;
    }

    vec_rwy_struct w;
    // A wrong length is logged and the row is still used: a longer name is cut and a shorter one
    // is filled with zeros.
    if (name.size() != 3)
        log_runway_warning("Runway must have a 3-letter name, but we have ", name, a);
    copy_cut(w.name[0], name, end_name_chars, false);
    // Filler is removed from the back: 18x becomes 18 and 9xx becomes 9. The first character
    // cannot be x here, since such a name has already gone to the taxiways.
    if (w.name[0][2] == 'x') w.name[0][2] = 0;
    if (w.name[0][1] == 'x') w.name[0][1] = 0;
    const bool helipad = name[0] == 'H';
    if (helipad) {
        // A helipad has no opposite end, so both names are the same.
        memcpy(w.name[1], w.name[0], sizeof w.name[1]);
    } else {
        // strtol stops at the first letter, so 09L gives 9. A name without leading digits gives 0,
        // which is logged, and the row is still used.
        const long number = strtol(w.name[0], nullptr, 10);
        if (number < 1 || number > 36)
            log_runway_warning("Runway has a bad number string ", name, a);
        // The opposite number lies 18 further round a circle of 1 to 36: 9 gives 27, 27 gives 9
        // and 36 gives 18. The second + 36 keeps the remainder from being negative when the number
        // is.
        const int m = (int)((((number + 18 - 1) % 36) + 36) % 36 + 1);
        char suffix = 0;
        // Left and right change sides when seen from the other end, so 09L is paired with 27R; C,
        // S and T stay the same. Any other letter is logged and the second name goes without a
        // suffix.
        switch (const char c = w.name[0][2]) {
        case 0:
            break;
        case 'L':
            suffix = 'R';
            break;
        case 'R':
            suffix = 'L';
            break;
        case 'C':
        case 'S':
        case 'T':
            suffix = c;
            break;
        default:
            log_runway_warning("Runway has a bad suffix ", name, a);
        }
        // With suffix 0 the %c writes a zero byte, so the name ends after its two digits. The %02d
        // gives 9 its leading zero, as in 09.
        snprintf(w.name[1], sizeof w.name[1], "%02d%c", m, suffix);
    }
    w.set_old(lat, lon, psi, len);
    w.width = width;
    w.disp_thr[0] = (float)thr0 * fttomtrs;
    w.disp_thr[1] = (float)thr1 * fttomtrs;
    w.blast_pad[0] = (float)pad0 * fttomtrs;
    w.blast_pad[1] = (float)pad1 * fttomtrs;

    // For the lighting code 123456 the first end has glide slope digit 1, stored as 0, and
    // approach digit 3, stored as 6. The second end has 4, stored as 5, and 6, stored as 12.
    const int gls0 = translate(r, d[5], apt2gls, 0, "Invalid glide slope light type");
    const int gls1 = translate(r, d[2], apt2gls, 0, "Invalid glide slope light type");
    const int app0 = translate(r, d[3], apt2app, 0, "Invalid approach light type");
    const int app1 = translate(r, d[0], apt2app, 0, "Invalid approach light type");
    const int shoulder = translate(r, shoulder_code, apt2shoulder, 0, "Invalid shoulder code");
    const int markings = translate(r, markings_code, apt2markings, 0, "Invalid markings code");
    const bool water = surface == rwy_surface_water;
    // Hundredths of a degree; none (or a file before 810) is 3.00 degrees.
    const float slope0 = (vasi0 == 0 || r.version < 810 ? 300 : vasi0) / 100.0f;
    // A file value of 275 gives 2.75 degrees.
    const float slope1 = (vasi1 == 0 || r.version < 810 ? 300 : vasi1) / 100.0f;
    // The middle digit of an end is cumulative. Above 1 it sets the edge lights, above 2 the
    // argument read_runway passes as reil, above 3 the one it passes as rcls, and above 4 tdzl.
    // The edge lights and rcls belong to the whole runway, so either end can set them. A helipad
    // takes its own edge kind whatever the digits are. Water also sets the rcls place, where
    // read_sealane puts its buoys. The row has one markings code, which serves both ends.
    w.encode(surface, shoulder, smooth,
             helipad                ? lgt_edge_helipad
             : d[4] > 1 || d[1] > 1 ? 1
                                    : 0,
             d[4] > 3 || d[1] > 3 || water, dis_remaining,
             !helipad && (surface == rwy_surface_asphalt || surface == rwy_surface_concrete), water,
             helipad, 1, gls0, gls1, slope0, slope1, app0, app1, markings, markings, d[4] > 4,
             d[1] > 4, d[4] > 2 ? 2 : 0, d[1] > 2 ? 2 : 0);
    a.rwys.push_back(w);
}

// The name, latitude and longitude of one end of a row 100 or 101.
void read_end(xmap_class& x, vec_rwy_struct& w, int end)
{
    std::string name;
    x.TXT_str_scan_space(&name);
    // An x is turned into zero at any position here, unlike in row 10, where a leading x marks a
    // taxiway.
    copy_cut(w.name[end], name, end_name_chars, true);
    const double lat = x.TXT_dob_scan();
    const double lon = x.TXT_dob_scan();
    if (end == 0) {
        w.lat0 = lat;
        w.lon0 = lon;
    } else {
        w.lat1 = lat;
        w.lon1 = lon;
    }
}

// Row 100. Its lengths are already in metres, so nothing is multiplied by fttomtrs. Each scan has
// a statement of its own, because the fields must be taken from left to right and C++ does not fix
// the order in which the arguments of one call are evaluated.
void read_runway(apt_reader& r)
{
    xmap_class& x = r.x;
    vec_rwy_struct w;
    w.width = x.TXT_flt_scan();
    const int surface = translate(r, x.TXT_int_scan(), apt2surface, 1, "Invalid surface code");
    const int shoulder = translate(r, x.TXT_int_scan(), apt2shoulder, 0, "Invalid shoulder code");
    const float smooth = clamp01(x.TXT_flt_scan());
    const int rcls = clamp01(x.TXT_int_scan());
    const int edge = translate(r, x.TXT_int_scan(), apt2edge, 0, "Invalid edge light code");
    const int dis_remaining = clamp01(x.TXT_int_scan());
    int markings[2], app[2], tdzl[2], reil[2];
    static const char* const app_label[2] = {"Invalid approach lights code",
                                             "Invalid app lights code"};
    // Both ends have the same fields in the same order. read_end has to come first in the pass, as
    // the name and position lead the group.
    for (int e = 0; e < 2; ++e) {
        read_end(x, w, e);
        w.disp_thr[e] = x.TXT_flt_scan();
        w.blast_pad[e] = x.TXT_flt_scan();
        markings[e] = translate(r, x.TXT_int_scan(), apt2markings, 0, "Invalid markings code");
        app[e] = translate(r, x.TXT_int_scan(), apt2app850, 0, app_label[e]);
        tdzl[e] = clamp01(x.TXT_int_scan());
        reil[e] = translate(r, x.TXT_int_scan(), apt2reil, 0, "Invalid REIL code");
    }
    x.TXT_str_scan_eoln();
    // The glide slope places stay zero: in this format those lights have rows of their own, code
    // 21, which go into papis.
    w.encode(surface, shoulder, smooth, edge, rcls, dis_remaining, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f,
             app[0], app[1], markings[0], markings[1], tdzl[0], tdzl[1], reil[0], reil[1]);
    r.apt().rwys.push_back(w);
}

void read_sealane(apt_reader& r)
{
    xmap_class& x = r.x;
    vec_rwy_struct w;
    w.width = x.TXT_flt_scan();
    const int buoys = clamp01(x.TXT_int_scan());
    read_end(x, w, 0);
    read_end(x, w, 1);
    x.TXT_str_scan_eoln();
    // The buoys travel in the argument that a paved runway uses for rcls, and the surface is fixed
    // as water, since row 101 has no surface field.
    w.encode(rwy_surface_water, 0, 0.0f, 0, buoys, 0, 0, 1, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0, 0, 0,
             0, 0, 0);
    r.apt().rwys.push_back(w);
}

// Row 102 gives one position with a heading and a length, so set_old places it as it does for row
// 10, but with the length already in metres. Both ends receive the same name.
void read_helipad(apt_reader& r)
{
    xmap_class& x = r.x;
    vec_rwy_struct w;
    std::string name;
    x.TXT_str_scan_space(&name);
    const double lat = x.TXT_dob_scan();
    const double lon = x.TXT_dob_scan();
    const float psi = wrap_heading(x.TXT_flt_scan());
    const float len = x.TXT_flt_scan();
    w.set_old(lat, lon, psi, len);
    w.width = x.TXT_flt_scan();
    const int surface = translate(r, x.TXT_int_scan(), apt2surface, 1, "Invalid surface code");
    const int markings = translate(r, x.TXT_int_scan(), apt2markings, 0, "Invalid markings type");
    const int shoulder = translate(r, x.TXT_int_scan(), apt2shoulder, 0, "Invalid shoulder code");
    const float smooth = clamp01(x.TXT_flt_scan());
    const int edge = translate(r, x.TXT_int_scan(), heli2edge, 0, "Invalid edge light code");
    x.TXT_str_scan_eoln();
    copy_cut(w.name[0], name, end_name_chars, true);
    copy_cut(w.name[1], name, end_name_chars, true);
    w.encode(surface, shoulder, smooth, edge, 0, 0, 0, 0, 1, 1, 0, 0, 0.0f, 0.0f, 0, 0, markings,
             markings, 0, 0, 0, 0);
    r.apt().rwys.push_back(w);
}

void read_node(apt_reader& r, int code)
{
    xmap_class& x = r.x;
    vec_apt_struct& a = r.apt();
    // Nodes are added to the last record of new_taxis, so there must be one. The rest of the line
    // still has to be consumed, or its numbers would be taken for row codes.
    if (a.new_taxis.empty()) {
        if (!r.orphan_nodes_reported)
            DSF_NonFatalError(r.file.c_str(),
                              "You cannot have a linear section without a new taxiway header.  "
                              "The bad airport is %s.  Its nodes without one are skipped.",
                              a.name.c_str());
        r.orphan_nodes_reported = true;
        x.TXT_str_scan_eoln();
        return;
    }
    vec_new_taxi_struct& t = a.new_taxis.back();
    int flags = 0;
    // The code alone decides these flags: 111 has none, 112 bezier, 113 end and close, 114 all
    // three, 115 end, and 116 end and bezier.
    if (code >= 113) flags |= apt_node_end;
    if (code == 113 || code == 114) flags |= apt_node_close;
    if (code == 112 || code == 114 || code == 116) flags |= apt_node_bezier;
    // A bezier node brings a second pair, its control point. Entries of coords therefore do not
    // line up with node numbers: a reader has to walk coords together with node_flags, taking four
    // or two values at a time.
    const int doubles = flags & apt_node_bezier ? 4 : 2;
    for (int i = 0; i < doubles; ++i)
        t.coords.push_back(x.TXT_dob_scan());
    // Attributes run until a 0. Row 111 ending in 1 101 0 sets bits 9 and 3, which makes 512 + 8 =
    // 520. An unknown attribute is reported and sets bit 9, as code 1 does. Rows 115 and 116 are
    // not searched for attributes.
    if (code <= 114)
        while (const int attr = x.TXT_int_scan())
            flags |= 1 << translate_code_sparse(attr, apt2linear, (int)std::size(apt2linear),
                                                linear_fallback_bit, "Invalid linear feature code",
                                                (int)vec_apt.size() - 1, r.file);
    t.node_flags.push_back(flags);
    x.TXT_str_scan_eoln();
}

// One row of the current airport.
void read_layout_row(apt_reader& r, int code)
{
    xmap_class& x = r.x;
    vec_apt_struct& a = r.apt();
    // Cases that have already used up their line return; the others break to the TXT_str_scan_eoln
    // at the end. Doing both would swallow the next row.
    switch (code) {
    case 10:
        read_old_row(r);
        return;
    case 100:
        read_runway(r);
        return;
    case 101:
        read_sealane(r);
        return;
    case 102:
        read_helipad(r);
        return;
    case 14: {
        const double lat = x.TXT_dob_scan();
        const double lon = x.TXT_dob_scan();
        const float height = x.TXT_flt_scan() * fttomtrs;
        // row_mark can take back list entries but not single fields, so these are written once the
        // numbers are known to be good. A faulty second tower row thus leaves the first one's
        // values in place.
        if (x.number_fault()) break;
        a.twr_lat = lat;
        a.twr_lon = lon;
        a.twr_hgt_mtr = height;
        break;
    }
    case 15: {
        vec_sta_struct s;
        s.lat = x.TXT_dob_scan();
        s.lon = x.TXT_dob_scan();
        s.psi = wrap_heading(x.TXT_flt_scan());
        x.TXT_str_scan_eoln(&s.name);
        a.stas.push_back(s);
        return;
    }
    case 18: {
        const double lat = x.TXT_dob_scan();
        const double lon = x.TXT_dob_scan();
        const int type = x.TXT_int_scan();
        // Tested before translate as well, so that a row left out for a bad number is not also
        // reported for its type.
        if (x.number_fault()) break;
        a.bcn_lat = lat;
        a.bcn_lon = lon;
        a.bcn_type = translate(r, type, apt2beacon, 0, "Invalid beacon code");
        break;
    }
    case 19: {
        vec_soc_struct s;
        s.lat = x.TXT_dob_scan();
        s.lon = x.TXT_dob_scan();
        s.lit = (unsigned char)x.TXT_int_scan();
        a.socs.push_back(s);
        break;
    }
    case 20: {
        vec_sign_struct s;
        s.lat = x.TXT_dob_scan();
        s.lon = x.TXT_dob_scan();
        s.psi = wrap_heading(x.TXT_flt_scan());
        s.style = translate(r, x.TXT_int_scan(), apt2style, 0, "Invalid taxi sign style code");
        s.size = translate(r, x.TXT_int_scan(), apt2size, 0, "Invalid taxi sign size code");
        // The text ends at the first space; whatever follows on the line is skipped at the end of
        // the function.
        x.TXT_str_scan_space(&s.text);
        a.signs.push_back(s);
        break;
    }
    case 21: {
        vec_papi_struct p;
        p.lat = x.TXT_dob_scan();
        p.lon = x.TXT_dob_scan();
        p.kind = translate(r, x.TXT_int_scan(), apt2gls850, 0, "Invalid PAPI/VASI code");
        p.psi = wrap_heading(x.TXT_flt_scan());
        p.slope = x.TXT_flt_scan();
        a.papis.push_back(p);
        break;
    }
    case 110:
    case 120:
    case 130: {
        // Opens a chain to which the node rows that follow add their points. Codes 120 and 130
        // have no surface fields read, so those members keep the record's initial values.
        vec_new_taxi_struct t;
        if (code == 110) {
            t.surface = translate(r, x.TXT_int_scan(), apt2surface, 1, "Invalid surface code");
            t.roughness = x.TXT_flt_scan();
            t.tex_psi = wrap_heading(x.TXT_flt_scan());
        }
        t.boundary = code == 130;
        a.new_taxis.push_back(t);
        break;
    }
    default:
        if (code >= 111 && code <= 116) {
            read_node(r, code);
            return;
        }
        // Codes 50 to 56 go to entries 0 to 6, so 54 fills entry 4. A later row with the same code
        // replaces the earlier one. As with the tower, the fault is tested before anything is
        // stored.
        if (code >= 50 && code <= 56) {
            const int freq = x.TXT_int_scan();
            std::string name;
            x.TXT_str_scan_eoln(&name);
            if (x.number_fault()) return;
            a.freq[code - 50] = (uint16_t)freq;
            a.freq_name[code - 50] = std::move(name);
            return;
        }
        break;
    }
    x.TXT_str_scan_eoln();
}

// Must agree with the cases of read_layout_row: a code handled there but absent here would be
// skipped without a message.
bool is_layout_row(int code)
{
    switch (code) {
    case 10:
    case 14:
    case 15:
    case 18:
    case 19:
    case 20:
    case 21:
    case 100:
    case 101:
    case 102:
    case 110:
    case 120:
    case 130:
        return true;
    default:
        return (code >= 111 && code <= 116) || (code >= 50 && code <= 56);
    }
}

// Serves the version notice alone; these rows are read in older files too.
bool is_850_row(int code)
{
    return code == 20 || code == 21 || code == 100 || code == 101 || code == 102 ||
           (code >= 110 && code <= 116) || code == 120 || code == 130;
}

// The lengths of what a row may add to its airport, to cut back to when the
// row is left out.
struct row_mark {
    size_t rwys, old_taxis, new_taxis, stas, socs, signs, papis, coords = 0, node_flags = 0;
    explicit row_mark(const vec_apt_struct& a)
        : rwys(a.rwys.size()), old_taxis(a.old_taxis.size()), new_taxis(a.new_taxis.size()),
          stas(a.stas.size()), socs(a.socs.size()), signs(a.signs.size()), papis(a.papis.size())
    {
        // A node row adds nothing to the lists above but lengthens the last taxiway's own two
        // lists, so their lengths are marked too.
        if (!a.new_taxis.empty()) {
            coords = a.new_taxis.back().coords.size();
            node_flags = a.new_taxis.back().node_flags.size();
        }
    }
    void cut_back(vec_apt_struct& a) const
    {
        a.rwys.resize(rwys);
        a.old_taxis.resize(old_taxis);
        a.new_taxis.resize(new_taxis);
        a.stas.resize(stas);
        a.socs.resize(socs);
        a.signs.resize(signs);
        a.papis.resize(papis);
        // After the resize above, the last taxiway is the one that was marked. If it had 8 coords
        // and a faulty row 112 added 4, it goes back to 8; if a faulty row 110 added a new
        // taxiway, that one is gone and the 8 are unchanged.
        if (!a.new_taxis.empty()) {
            a.new_taxis.back().coords.resize(coords);
            a.new_taxis.back().node_flags.resize(node_flags);
        }
    }
};

// A row with a word taken for a number, or a number no field can hold (an
// infinite coordinate or heading among them): reported with its line, what
// it gave left out.
void report_number_fault(apt_reader& r, const char* what)
{
    // The fault's position and text have to be read before it is cleared. Without the clearing,
    // the test after the next row code would take that line for a faulty one.
    DSF_NonFatalError(r.file.c_str(), "Line %d: %s  %s", r.x.line_of(r.x.number_fault()),
                      r.x.number_fault_text().c_str(), what);
    r.x.clear_number_fault();
}

// Reads the rows of a file whose header check gave version; the path names
// it in the messages.
void read_rows(xmap_class& x, int version, const std::string& path)
{
    apt_reader r{x, path};
    r.version = version;
    // Taken before the loop, so that airports below this index count as those of earlier files.
    r.first = vec_apt.size();
    bool skipping = false; // the rows of an airport whose header was left out
    while (!x.at_end()) {
        int code = x.TXT_int_scan();
        // A line that starts with a word is skipped, as one of an unknown row.
        if (x.number_fault()) {
            x.clear_number_fault();
            code = -1;
        }
        if (version < 850 && is_850_row(code)) r.new_rows_in_old_file = true;
        if (code == 99) break;
        if (code == 1 || code == 16 || code == 17) {
            // A faulty header's record stays at the end of the list until the next header or the
            // end of the rows, and is then removed without finish_apt. Its rows are skipped
            // meanwhile, so they do not land on the airport before it.
            if (skipping) {
                vec_apt.pop_back(); // the one before it is finished
                skipping = false;
            } else if (r.has_airport()) {
                // finish_apt may drop the record. read_header follows at once and adds a new one,
                // so an airport that is already finished does not become the last one again.
                finish_apt(path);
            }
            read_header(r, code);
            if (x.number_fault()) {
                report_number_fault(r, "The airport is left out.");
                skipping = true;
            }
        } else if (skipping) {
            x.TXT_str_scan_eoln();
        } else if (is_layout_row(code) && !r.has_airport()) {
            // Rows before the file's first airport header belong to no
            // airport of this file.
            if (!r.orphan_rows_reported)
                DSF_NonFatalError(path.c_str(),
                                  "This apt.dat file has rows before its first airport header "
                                  "(the first has code %d).  They are skipped.",
                                  code);
            r.orphan_rows_reported = true;
            x.TXT_str_scan_eoln();
        } else if (is_layout_row(code)) {
            // Taken before the row is read, since the row functions append first and the fault is
            // tested afterwards.
            const row_mark mark(r.apt());
            read_layout_row(r, code);
            if (x.number_fault()) {
                mark.cut_back(r.apt());
                report_number_fault(r, "The row is left out.");
            }
        } else {
            x.TXT_str_scan_eoln();
        }
    }
    // No header follows the last airport to close it, so the same choice is made once more here,
    // after row 99 as well.
    if (skipping)
        vec_apt.pop_back();
    else if (r.has_airport())
        finish_apt(path);
    if (r.new_rows_in_old_file)
        DSF_NonFatalError(path.c_str(),
                          "This apt.dat file has apt.dat 850 commands but an old version "
                          "number.  Fix the version number on your file please!");
}

// The versions accepted by the header check, ended by 0.
const int apt_versions[] = {850, 810, 715, 703, 0};

// A package's file that is there but not an airport file this reader takes
// (another file, a binary one, a version of its own) is said, not dropped
// without a word.
void report_refused(const std::string& path)
{
    DSF_NonFatalError(path.c_str(),
                      "This is not an apt.dat file of a version this program reads.  Its "
                      "airports are skipped.");
}

} // namespace

// [SECTION] Reading

int IO_apt(int mode, const std::string& path)
{
    if (mode != 0 && mode != 2) return 0;
    std::string resolved = path;
    if (resolved.empty())
        resolved = std::string(atmo.planet == 1 ? "Resources:Mars nav data:"
                                                : "Resources:Earth nav data:") +
                   "apt.dat";
    // Emptied before the file is opened, so a failed load of the default file leaves no airports
    // behind.
    if (mode == 0) vec_apt.clear();
    xmap_class x(resolved);
    std::string version_text;
    const int version = x.check_file(file_kind_text, apt_versions, nullptr, &version_text);
    if (!version) {
        // The default file is required, so any failure is fatal. A package may lack the file,
        // which passes in silence; one that is there but refused is reported.
        if (mode == 0)
            MACIBM_alert(0, "I am unable to access the airport data file!",
                         "The path I am looking at is as follows:", resolved,
                         "Please re-run the Aviorne updater to get this missing file.",
                         ALERT_fatal);
        else if (x.begin())
            report_refused(resolved);
        return 0;
    }
    // The default file is named by its path too: an empty name would say
    // nothing in the messages and could be taken for a package's file.
    read_rows(x, version, resolved);
    return 1;
}

int IO_apt_from_memory(const unsigned char* data, size_t size, int mode, const std::string& path)
{
    if (mode != 0 && mode != 2) return 0;
    if (mode == 0) vec_apt.clear();
    xmap_class x;
    x.use_memory(data, size);
    std::string version_text;
    const int version = x.check_file(file_kind_text, apt_versions, nullptr, &version_text);
    if (!version) {
        // In mode 0 a bad header shows in the return value alone, and the list is already empty by
        // then.
        if (mode == 2) report_refused(path);
        return 0;
    }
    read_rows(x, version, path);
    return 1;
}

// [SECTION] Finishing an airport

void finish_apt(const std::string& file)
{
    if (vec_apt.empty()) return;
    vec_apt_struct& a = vec_apt.back();
    // Reported only: both kinds stay in the record.
    if (!a.old_taxis.empty() && !a.new_taxis.empty())
        DSF_NonFatalError(file.c_str(),
                          "You cannot combine old and new taxiays in the same layout for the "
                          "airport %s (%s).  It has %d old taxiways and %d new taxiways.",
                          a.name.c_str(), a.icao, (int)a.old_taxis.size(), (int)a.new_taxis.size());

    if (a.rwys.empty()) {
        xer << "WARNING: file " << file << " airport " << a.icao
            << " has no runways.  Please add one or convert a taxiway!\n";
        // new_taxis does not count here, since only an old taxiway has the centre, heading and
        // size that a runway is made from.
        if (a.old_taxis.empty()) {
            // Nothing to place it by: no reference position, no start-up
            // location. The airport is dropped.
            vec_apt.pop_back();
            return;
        }
        // The first old taxiway becomes a runway with the same rectangle, surface and roughness.
        // It then leaves old_taxis, so that it is not in the layout twice. The names 18 and 36 are
        // fixed, whatever its heading.
        const vec_old_taxi_struct t = a.old_taxis.front();
        vec_rwy_struct w;
        w.set_old(t.lat, t.lon, t.psi, t.len_mtr);
        w.width = t.wid_mtr;
        strcpy(w.name[0], "18");
        strcpy(w.name[1], "36");
        w.encode(t.get_surface(), 0, t.get_roughness(), 0, 0, 0, 0, 0, 0, 1, 0, 0, 3.0f, 3.0f, 0, 0,
                 0, 0, 0, 0, 0, 0);
        a.rwys.push_back(w);
        a.old_taxis.erase(a.old_taxis.begin());
    }

    // Has to come after the runway step, which guarantees that rwys[0] exists.
    if (a.stas.empty()) {
        vec_sta_struct s;
        s.lat = a.rwys[0].get_ctr_lat();
        s.lon = a.rwys[0].get_ctr_lon();
        s.name = "Default";
        a.stas.push_back(s);
    }

    // With j below i, a pair of runways is met once and no runway is compared with itself; a
    // helipad, with one name at both ends, would otherwise match itself. Duplicates are logged and
    // kept.
    for (size_t i = 1; i < a.rwys.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            for (int ei = 0; ei < 2; ++ei)
                for (int ej = 0; ej < 2; ++ej) {
                    const char* ni = a.rwys[i].name[ei];
                    const char* nj = a.rwys[j].name[ej];
                    // Empty names are passed over, or two unnamed runways would count as
                    // duplicates.
                    if (!ni[0] || !nj[0] || strcmp(ni, nj) != 0) continue;
                    xer << "We found a duplicate runway " << a.rwys[i].name[0] << "/"
                        << a.rwys[i].name[1] << " vs " << a.rwys[j].name[0] << "/"
                        << a.rwys[j].name[1] << " at airport " << a.icao << "\n";
                }
}

int translate_code_sparse(int code, const int* table, int ints, int fallback, const char* label,
                          int apt, const std::string& file)
{
    // Steps by pairs; the i + 1 test keeps an odd last entry from being read as half a pair.
    for (int i = 0; i + 1 < ints; i += 2)
        if (table[i] == code) return table[i + 1];
    // An index outside the list gives an empty code in the message instead of a read past the end.
    const char* icao = apt >= 0 && apt < (int)vec_apt.size() ? vec_apt[apt].icao : "";
    DSF_NonFatalError(file.c_str(),
                      "An apt.dat enumeration is out of range: %s.  The code "
                      "is %d.  Airport is "
                      "%s.  File is %s.",
                      label, code, icao, file.c_str());
    return fallback;
}
