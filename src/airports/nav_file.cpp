#include "airports/nav_file.h"

#include "engine/atmosphere.h"
#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/xmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

nav_files_state nav_files;

namespace
{

// The stored range is twice the file's (a navaid is heard that far on both
// sides of it).
const float range_factor = 2.0f;
// Metres: a stored range below this is none. The stored single is compared
// with the double, so a stored 0.01 counts as below it.
const double no_range = 0.01;
const float full_circle = 360.0f;
const float fix_lat_limit = 90.0f; // fixes at this latitude or more are dropped

const size_t nav_id_chars = sizeof(vec_nav_struct{}.id) - 1;
const size_t fix_name_chars = sizeof(vec_fix_struct{}.name) - 1;
const size_t nav_name_chars = 39;

enum {
    nav_type_ndb = 2,
    nav_type_glide_slope = 6,
    nav_type_outer_marker = 7,
    nav_type_inner_marker = 9,
    nav_type_dme = 12,
    nav_type_dme_alone = 13,
    nav_type_end = 99,
    awy_type_low = 1,
    awy_type_high = 2,
};

const int nav_versions[] = {740, 810, 0};
const int nav_write_version = 810;
const int fix_versions[] = {600, 0};
const int awy_versions[] = {640, 0};

// The ships' frequencies and names in the reserved entries: entries 0 to 2
// are one carrier, 3 to 5 the other.
const int ship_types[3] = {4, 6, 12};
const int ship_freq[2] = {10810, 10830};
const char* const ship_names[2] = {"USS Corvane", "USS Brevant"};
const float ship_range = 100000.0f;

std::string nav_path(const char* file)
{
    return std::string(atmo.planet == 1 ? mar_path : ear_path) + file;
}

// The writers' headers say "<version> version" and then the kept text: a
// text that itself starts with the word "version" (as the files' own headers
// do) loses it, so that writing and reading again keep the header as it is.
std::string header_text(const std::string& rest)
{
    const char word[] = "version";
    const size_t n = sizeof(word) - 1;
    if (rest.size() >= n && strncasecmp(rest.c_str(), word, n) == 0 &&
        (rest.size() == n || rest[n] == ' ' || rest[n] == '\t'))
        return rest.substr(n);
    return rest;
}

void copy_cut(char* field, size_t chars, const std::string& text)
{
    const size_t n = std::min(chars, text.size());
    memcpy(field, text.data(), n);
    field[n] = 0;
}

// Into 0 to 360 as adding or subtracting whole turns does: 360 stays 360,
// a negative multiple of 360 becomes 0. A heading that is no number is 0.
float wrap_heading(float h)
{
    if (!std::isfinite(h)) return 0.0f;
    if (h > full_circle) {
        const float r = std::fmod(h, full_circle);
        return r == 0.0f ? full_circle : r;
    }
    if (h < 0.0f) {
        const float r = std::fmod(h, full_circle);
        return r < 0.0f ? r + full_circle : 0.0f;
    }
    return h;
}

// Steps past blanks and line ends: true when a row follows.
bool next_row(xmap_class& x)
{
    x.TXT_prv_scan();
    return !x.at_end();
}

void reserve_ships()
{
    vec_nav.clear();
    nav_freq_hash.clear();
    for (int ship = 0; ship < 2; ++ship)
        for (int t = 0; t < 3; ++t) {
            vec_nav_struct n;
            n.type = ship_types[t];
            n.frequency = ship_freq[ship];
            n.range = ship_range;
            strcpy(n.id, "----");
            n.name = ship_names[ship];
            nav_freq_hash.emplace(n.frequency, (int)vec_nav.size());
            vec_nav.push_back(n);
        }
}

// A file refused for a row it can't take: one warning naming the file and
// the row's line; the lists stay as after a refused header.
int refuse_row(xmap_class& x, const std::string& path, const unsigned char* row,
               const std::string& why)
{
    MACIBM_alert(0, "This navigation file can't be read.", path,
                 "Line " + std::to_string(x.line_of(row)) + ": " + why, "", ALERT_warning);
    return 0;
}

// Why a row read can't be kept as read, or null: a word taken for a number,
// a value no float holds, or one that the writer's text would not give
// back (written, read again and written once more, the text must stay the
// same: a range of millions of miles drifts by one at each save).
template <class Row>
std::string row_fault(xmap_class& x, const Row& row, std::string (*text)(const Row&),
                      void (*parse)(xmap_class&, Row&), std::initializer_list<float> values)
{
    if (x.number_fault()) return x.number_fault_text();
    if (!xmap_all_finite(values)) return "A value is too large a number.";
    const std::string written = text(row);
    xmap_class back;
    back.use_memory((const unsigned char*)written.data(), written.size());
    Row again;
    parse(back, again);
    if (back.number_fault() || text(again) != written)
        return "A value would not read back as it is written.";
    return std::string();
}

void navaid_without_range(const vec_nav_struct& n)
{
    char where[128];
    snprintf(where, sizeof where, "nav_type=%8.0f, lat=%10.6f, lon=%10.6f", (double)n.type,
             (double)n.lat, (double)n.lon);
    MACIBM_alert(0, "I found a NAVAID with no range to speak of! This is not acceptable! It is:",
                 n.name, n.id, where, ALERT_fatal);
}

// The range as the writer writes it, in whole nautical miles: a range that
// is not 0 but would be written as 0 (which reads back as no range, an end
// of the program) is written as 1, the least that reads back.
double written_range(const vec_nav_struct& n)
{
    const double nm = (double)(n.range * mtrstonm / range_factor);
    // "%5.0f" rounds half to even: 0.5 too is written as 0.
    return nm != 0 && std::fabs(nm) <= 0.5 ? std::copysign(1.0, nm) : nm;
}

std::string nav_row_text(const vec_nav_struct& n)
{
    std::string text;
    str_appendf(text, "%1d %11.6f %12.6f %8.1f %8d %5.0f %7.2f %4s %s\n", n.type, (double)n.lat,
                (double)n.lon, (double)(n.ele * mtrstoft), n.frequency, written_range(n),
                (double)n.heading, n.id, n.name.c_str());
    return text;
}

// One navaid row, as it is kept: identifier and name cut, the heading
// wrapped (a glide slope's carries its angle as well, angle * 100000 plus
// the heading, and is kept as written).
void parse_nav_row(xmap_class& x, vec_nav_struct& n)
{
    std::string word;
    n.type = x.TXT_int_scan();
    n.lat = (float)x.TXT_dob_scan();
    n.lon = (float)x.TXT_dob_scan();
    n.ele = x.TXT_flt_scan() * fttomtrs;
    n.frequency = x.TXT_int_scan();
    n.range = x.TXT_flt_scan() * nmtomtrs * range_factor;
    n.heading = x.TXT_flt_scan();
    x.TXT_str_scan_space(&word);
    copy_cut(n.id, nav_id_chars, word);
    x.TXT_str_scan_eoln(&n.name);
    if (n.name.size() > nav_name_chars) n.name.resize(nav_name_chars);
    if (n.type != nav_type_glide_slope)
        n.heading = wrap_heading(n.heading);
    else if (!std::isfinite(n.heading))
        n.heading = 0.0f;
}

// The elevation and range are kept in metres, the range doubled, and
// written back in feet and whole miles: true when what is written lies
// within the column's unit (0.1 ft, 1 mile) of the row's own value (a range
// of millions of miles comes back a mile less). The row's values are read
// again from its bytes.
bool units_kept(const vec_nav_struct& n, const unsigned char* row, const unsigned char* end)
{
    xmap_class y;
    y.use_memory(row, (size_t)(end - row));
    y.TXT_int_scan();
    y.TXT_dob_scan();
    y.TXT_dob_scan();
    const double ele_ft = y.TXT_dob_scan();
    y.TXT_int_scan();
    const double range_nm = y.TXT_dob_scan();
    return std::fabs((double)(n.ele * mtrstoft) - ele_ft) < 0.1 &&
           std::fabs(written_range(n) - range_nm) < 1;
}

int read_nav(xmap_class& x, const std::string& path)
{
    reserve_ships();
    std::string rest;
    if (!x.check_file(file_kind_text, nav_versions, nullptr, &rest)) return 0;
    nav_files.nav_version_text = header_text(rest);
    while (next_row(x)) {
        const unsigned char* const row = x.cursor();
        vec_nav_struct n;
        parse_nav_row(x, n);
        if (x.number_fault()) {
            const std::string why = x.number_fault_text();
            reserve_ships();
            return refuse_row(x, path, row, why);
        }
        if (n.type == nav_type_end) continue;
        if ((n.type < nav_type_outer_marker || n.type > nav_type_inner_marker) &&
            (double)n.range < no_range)
            navaid_without_range(n);
        std::string why =
            row_fault(x, n, nav_row_text, parse_nav_row, {n.lat, n.lon, n.ele, n.range, n.heading});
        if (why.empty() && !units_kept(n, row, x.cursor()))
            why = "The elevation or range would not be written as it is read.";
        if (!why.empty()) {
            reserve_ships();
            return refuse_row(x, path, row, why);
        }
        n.shown = 1;
        nav_freq_hash.emplace(n.frequency, (int)vec_nav.size());
        vec_nav.push_back(std::move(n));
    }
    return 1;
}

std::string fix_row_text(const vec_fix_struct& f)
{
    std::string text;
    str_appendf(text, " %11.6f %12.6f %s\n", (double)f.lat, (double)f.lon, f.name);
    return text;
}

void parse_fix_row(xmap_class& x, vec_fix_struct& f)
{
    std::string name;
    f.lat = (float)x.TXT_dob_scan();
    f.lon = (float)x.TXT_dob_scan();
    x.TXT_str_scan_eoln(&name);
    copy_cut(f.name, fix_name_chars, name);
}

int read_fix(xmap_class& x, const std::string& path)
{
    vec_fix.clear();
    std::string rest;
    if (!x.check_file(file_kind_text, fix_versions, nullptr, &rest)) return 0;
    nav_files.fix_version_text = header_text(rest);
    while (next_row(x)) {
        const unsigned char* const row = x.cursor();
        vec_fix_struct f;
        parse_fix_row(x, f);
        // The closing row 99 (or any at latitude 90 or more) is not kept.
        const bool kept = x.number_fault() || !(f.lat >= fix_lat_limit);
        const std::string why =
            kept ? row_fault(x, f, fix_row_text, parse_fix_row, {f.lat, f.lon}) : std::string();
        if (!why.empty()) {
            vec_fix.clear();
            return refuse_row(x, path, row, why);
        }
        if (kept) vec_fix.push_back(f);
    }
    return 1;
}

int read_awy(xmap_class& x, const std::string& path)
{
    vec_loa.clear();
    vec_hia.clear();
    if (!x.check_file(file_kind_text, awy_versions, nullptr, nullptr)) return 0;
    std::string word;
    while (next_row(x)) {
        const unsigned char* const row = x.cursor();
        x.TXT_str_scan_space(&word);
        if (word == "99") {
            x.TXT_str_scan_eoln();
            continue;
        }
        vec_awy_struct a;
        a.lat1 = (float)x.TXT_dob_scan();
        a.lon1 = (float)x.TXT_dob_scan();
        x.TXT_str_scan_space(&word);
        a.lat2 = (float)x.TXT_dob_scan();
        a.lon2 = (float)x.TXT_dob_scan();
        const int type = x.TXT_int_scan();
        x.TXT_int_scan(); // base
        x.TXT_int_scan(); // top
        x.TXT_str_scan_eoln(&a.name);
        if (x.number_fault() || !xmap_all_finite({a.lat1, a.lon1, a.lat2, a.lon2})) {
            const std::string why =
                x.number_fault() ? x.number_fault_text() : "A value is too large a number.";
            vec_loa.clear();
            vec_hia.clear();
            return refuse_row(x, path, row, why);
        }
        if (type == awy_type_low)
            vec_loa.push_back(std::move(a));
        else if (type == awy_type_high)
            vec_hia.push_back(std::move(a));
    }
    return 1;
}

bool written_type(int type)
{
    return (type >= nav_type_ndb && type <= nav_type_inner_marker) || type == nav_type_dme ||
           type == nav_type_dme_alone;
}

// "<version> version", then the kept text after a blank (a text read from
// a header without the word has none before it), so that the header reads
// back to the same text and is written the same again.
std::string header(int version, const std::string& text)
{
    std::string h = "A\n";
    str_appendf(h, "%d version", version);
    if (!text.empty() && text[0] != ' ' && text[0] != '\t') h += ' ';
    return h + text + "\n";
}

int read_named(const char* file, int (*read)(xmap_class&, const std::string&))
{
    const std::string path = nav_path(file);
    xmap_class x(path);
    return read(x, path);
}

int read_memory(const unsigned char* data, size_t size, const char* file,
                int (*read)(xmap_class&, const std::string&))
{
    xmap_class x;
    x.use_memory(data, size);
    return read(x, file);
}

// The new text replaces the file only once it is wholly on disk: a failed
// write leaves the old file.
int write_named(const char* file, const std::string& text)
{
    return replace_file_text(app_full_path(nav_path(file)), text);
}

} // namespace

void NAV_files_init()
{
    nav_files = nav_files_state();
}

void NAV_files_finish()
{
    nav_files = nav_files_state();
}

bool sort_nav_aids(const vec_nav_struct& a, const vec_nav_struct& b)
{
    if (a.type != b.type) return a.type < b.type;
    return a.name < b.name;
}

int IO_nav_from_memory(const unsigned char* data, size_t size)
{
    return read_memory(data, size, "nav.dat", read_nav);
}

int IO_fix_from_memory(const unsigned char* data, size_t size)
{
    return read_memory(data, size, "fix.dat", read_fix);
}

int IO_awy_from_memory(const unsigned char* data, size_t size)
{
    return read_memory(data, size, "awy.dat", read_awy);
}

std::string NAV_nav_text()
{
    // The reserved entries are never written; the list itself keeps its
    // order, since navaid indexes point into it.
    std::vector<vec_nav_struct> out;
    for (size_t i = nav_reserved_entries; i < vec_nav.size(); ++i)
        if (written_type(vec_nav[i].type)) out.push_back(vec_nav[i]);
    std::stable_sort(out.begin(), out.end(), sort_nav_aids);

    std::string text = header(nav_write_version, nav_files.nav_version_text);
    for (const vec_nav_struct& n : out)
        text += nav_row_text(n);
    return text + "99\n";
}

std::string NAV_fix_text()
{
    std::string text = header(fix_versions[0], nav_files.fix_version_text);
    for (const vec_fix_struct& f : vec_fix)
        text += fix_row_text(f);
    return text + "99\n";
}

int IO_nav(int mode)
{
    if (mode == 0) return read_named("nav.dat", read_nav);
    if (mode == 1) return write_named("nav.dat", NAV_nav_text());
    return 1;
}

int IO_fix(int mode)
{
    if (mode == 0) return read_named("fix.dat", read_fix);
    if (mode == 1) return write_named("fix.dat", NAV_fix_text());
    return 1;
}

int IO_awy(int mode)
{
    return mode == 0 ? read_named("awy.dat", read_awy) : 1;
}
