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

nav_files_state nav_files;

namespace
{

const float ft_to_mtr = 0.3048f;
const float mtr_to_ft = 3.28084f;
const float nm_to_mtr = 1852.0f;
const float mtr_to_nm = 0.0005399568f;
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

void navaid_without_range(const vec_nav_struct& n)
{
    char where[128];
    snprintf(where, sizeof where, "nav_type=%8.0f, lat=%10.6f, lon=%10.6f", (double)n.type,
             (double)n.lat, (double)n.lon);
    MACIBM_alert(0, "I found a NAVAID with no range to speak of! This is not acceptable! It is:",
                 n.name, n.id, where, ALERT_fatal);
}

int read_nav(xmap_class& x)
{
    reserve_ships();
    std::string rest;
    if (!x.check_file(file_kind_text, nav_versions, nullptr, &rest)) return 0;
    nav_files.nav_version_text = header_text(rest);
    std::string word;
    while (next_row(x)) {
        vec_nav_struct n;
        n.type = x.TXT_int_scan();
        n.lat = (float)x.TXT_dob_scan();
        n.lon = (float)x.TXT_dob_scan();
        n.ele = x.TXT_flt_scan() * ft_to_mtr;
        n.frequency = x.TXT_int_scan();
        n.range = x.TXT_flt_scan() * nm_to_mtr * range_factor;
        n.heading = x.TXT_flt_scan();
        x.TXT_str_scan_space(&word);
        copy_cut(n.id, nav_id_chars, word);
        x.TXT_str_scan_eoln(&n.name);
        if (n.type == nav_type_end) continue;
        if ((n.type < nav_type_outer_marker || n.type > nav_type_inner_marker) &&
            (double)n.range < no_range)
            navaid_without_range(n);
        if (n.name.size() > nav_name_chars) n.name.resize(nav_name_chars);
        // A glide slope's heading carries its angle as well (angle * 100000
        // plus the heading): it is kept as written.
        if (n.type != nav_type_glide_slope)
            n.heading = wrap_heading(n.heading);
        else if (!std::isfinite(n.heading))
            n.heading = 0.0f;
        n.shown = 1;
        nav_freq_hash.emplace(n.frequency, (int)vec_nav.size());
        vec_nav.push_back(std::move(n));
    }
    return 1;
}

int read_fix(xmap_class& x)
{
    vec_fix.clear();
    std::string rest;
    if (!x.check_file(file_kind_text, fix_versions, nullptr, &rest)) return 0;
    nav_files.fix_version_text = header_text(rest);
    std::string name;
    while (next_row(x)) {
        vec_fix_struct f;
        f.lat = (float)x.TXT_dob_scan();
        f.lon = (float)x.TXT_dob_scan();
        x.TXT_str_scan_eoln(&name);
        copy_cut(f.name, fix_name_chars, name);
        if (f.lat < fix_lat_limit) vec_fix.push_back(f);
    }
    return 1;
}

int read_awy(xmap_class& x)
{
    vec_loa.clear();
    vec_hia.clear();
    if (!x.check_file(file_kind_text, awy_versions, nullptr, nullptr)) return 0;
    std::string word;
    while (next_row(x)) {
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

std::string header(int version, const std::string& text)
{
    std::string h = "A\n";
    str_appendf(h, "%d version", version);
    return h + text + "\n";
}

int read_named(const char* file, int (*read)(xmap_class&))
{
    xmap_class x(nav_path(file));
    return read(x);
}

int read_memory(const unsigned char* data, size_t size, int (*read)(xmap_class&))
{
    xmap_class x;
    x.use_memory(data, size);
    return read(x);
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
    return read_memory(data, size, read_nav);
}

int IO_fix_from_memory(const unsigned char* data, size_t size)
{
    return read_memory(data, size, read_fix);
}

int IO_awy_from_memory(const unsigned char* data, size_t size)
{
    return read_memory(data, size, read_awy);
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
        str_appendf(text, "%1d %11.6f %12.6f %8.1f %8d %5.0f %7.2f %4s %s\n", n.type, (double)n.lat,
                    (double)n.lon, (double)(n.ele * mtr_to_ft), n.frequency,
                    (double)(n.range * mtr_to_nm / range_factor), (double)n.heading, n.id,
                    n.name.c_str());
    return text + "99\n";
}

std::string NAV_fix_text()
{
    std::string text = header(fix_versions[0], nav_files.fix_version_text);
    for (const vec_fix_struct& f : vec_fix)
        str_appendf(text, " %11.6f %12.6f %s\n", (double)f.lat, (double)f.lon, f.name);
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
