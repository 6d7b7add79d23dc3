#include "airports/apt_list.h"

#include "airports/apt_file.h"
#include "airports/apt_layout.h"
#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/pmap.h"
#include "foundation/nav_records.h"
#include "foundation/strutil.h"
#include "packages/scenery_packages.h"
#include "shell/startup.h"
#include "ui/lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const size_t reserve_airways = 35000;
const size_t reserve_fixes = 75000;
const size_t reserve_navaids = 25000;
const size_t reserve_airports = 25000;

// Navaid distances (squared degrees) count only below this.
const float navaid_search_limit = 9900000256.0f;

// Copies each airport of positions n and above over the first older airport
// (positions below n) of the same ICAO code and marks it removed. Removal is
// kept apart from the code, so a real airport coded XXXX is one like any
// other; removed airports are out of every later comparison.
void merge_package(size_t n, std::vector<unsigned char>& removed)
{
    removed.resize(vec_apt.size(), 0);
    for (size_t k = n; k < vec_apt.size(); ++k)
        for (size_t j = 0; j < n; ++j) {
            if (removed[j] || strcmp(vec_apt[k].icao, vec_apt[j].icao) != 0) continue;
            vec_apt[j] = vec_apt[k];
            removed[k] = 1;
            break;
        }
}

// Drops the removed airports (keeping the others' order), sorts by name and
// builds both indexes.
void sort_and_index(const std::vector<unsigned char>& removed)
{
    size_t kept = 0;
    for (size_t i = 0; i < vec_apt.size(); ++i) {
        if (i < removed.size() && removed[i]) continue;
        if (kept != i) vec_apt[kept] = std::move(vec_apt[i]);
        ++kept;
    }
    vec_apt.resize(kept);
    std::sort(vec_apt.begin(), vec_apt.end(), [](const vec_apt_struct& a, const vec_apt_struct& b) {
        return APT_name_before(a.name, b.name) != 0;
    });

    apt_icao_hash.clear();
    apt_long_hash.clear();
    for (size_t i = 0; i < vec_apt.size(); ++i) {
        apt_icao_hash.emplace(APT_icao_key(vec_apt[i].icao), (int)i);
        // A longitude that is no number belongs to no band of longitudes and
        // would upset the order of the index.
        const float lon = (float)vec_apt[i].get_lon();
        if (std::isfinite(lon)) apt_long_hash.emplace(lon, (int)i);
    }
}

// [SECTION] The name lists' records

void airport_text(int i, std::string* name, std::string* code)
{
    if (i < 0 || i >= (int)vec_apt.size()) return;
    *name = vec_apt[i].name;
    *code = vec_apt[i].icao;
}

} // namespace

int APT_name_before(const std::string& a, const std::string& b)
{
    if (!a.empty() && !b.empty() && (a[0] == '[') != (b[0] == '[')) return b[0] == '[';
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void read_planet_nav()
{
    MACIBM_show_init("Will read fixes and airways.", nullptr);
    vec_loa.reserve(reserve_airways);
    vec_hia.reserve(reserve_airways);
    vec_fix.reserve(reserve_fixes);
    vec_nav.reserve(reserve_navaids);
    vec_apt.reserve(reserve_airports);

    MACIBM_show_init("Will read airports and NAVAIDs.", nullptr);
    IO_apt(0, "");

    MACIBM_show_init("Will read custom airports.", nullptr);
    std::vector<unsigned char> removed;
    // Package folders are written with '/', and so are the file names that
    // the scenery error reports match against them.
    const char* folder = atmo.planet == 1 ? "Mars nav data/apt.dat" : "Earth nav data/apt.dat";
    for (size_t p = scenery_packages.size(); p-- > 0;) {
        const size_t n = vec_apt.size();
        if (IO_apt(2, scenery_packages[p] + folder) == 1 && vec_apt.size() > n)
            merge_package(n, removed);
    }
    sort_and_index(removed);
    ++pmap_airports_serial; // the map's airports are read again
}

int get_index_from_id(const std::string& id_in, int type, int* index, float lat, float lon)
{
    std::string id = id_in;
    while (!id.empty() && id.back() == ' ')
        id.pop_back();

    if (type == 1) {
        // The key of the code as a code field stores it: missing characters
        // are zero bytes.
        char field[5] = {};
        for (size_t i = 0; i < 4 && i < id.size(); ++i)
            field[i] = id[i];
        const auto it = apt_icao_hash.find(APT_icao_key(field));
        *index = it == apt_icao_hash.end() ? 0 : it->second;
        return it != apt_icao_hash.end();
    }
    if (type == 11) return 0;
    if (type == 29) {
        *index = 0;
        return 1;
    }

    if (id.size() > 3 && id[3] == ' ') id.resize(3);
    if (id.size() >= 3 && id[2] == ' ') id.resize(2);
    float best = navaid_search_limit;
    int found = -1;
    for (size_t i = 0; i < vec_nav.size(); ++i) {
        const vec_nav_struct& n = vec_nav[i];
        if (n.type != type || id != n.id) continue;
        const float d = (n.lat - lat) * (n.lat - lat) + (n.lon - lon) * (n.lon - lon);
        if (d < best) {
            best = d;
            found = (int)i;
        }
    }
    if (found < 0) return 0;
    *index = found;
    return 1;
}

// [SECTION] Hooks

void APT_airport_code_name(int index, std::string* code, std::string* name)
{
    if (index < 0 || (size_t)index >= vec_apt.size()) return;
    *code = vec_apt[(size_t)index].icao;
    *name = vec_apt[(size_t)index].name;
}

void APT_install_list_hooks()
{
    BTN_list_hooks.airport_text = airport_text;
    BTN_list_hooks.index_from_id = get_index_from_id;
}
