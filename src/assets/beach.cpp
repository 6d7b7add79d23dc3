/*
 * Turns a beach text file into texture tiles and lays those tiles as quads along a shoreline. The
 * reader gathers statements in a local definition and hands it over only once the whole file and
 * its texture have been accepted. The builder splits the shore into runs of equal code, cuts each
 * run into slots and fills these with transition and ordinary tiles looked up in that definition.
 * Each tile goes through the quad merger, which bends it over the shore segments it spans and
 * holds back one quad. The merger must therefore be emptied before the receiver gets its closing
 * call.
 */
#include "assets/beach.h"

#include "assets/receivers.h"
#include "foundation/alert.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"

#include <algorithm>
#include <cmath>

// [SECTION] Reading

// Beach textures: mipmapped, clamped at the edges, RGB or RGBA as the file
// has it.
static const int beach_tex_flags = tex_flag_clamp | tex_flag_mipmap | 5;

// The order of the arguments matters: other 2 with code 5 gives 131077, while the reverse gives
// 327682. Both must fit in 16 bits, or the halves would overlap; read_code holds file codes to
// that range.
static unsigned beach_key(int other, int code)
{
    return ((unsigned)other << 16) | (unsigned)code;
}

// Both public loaders end up here; they differ only in where the bytes come from. The result is 1
// or 0, and out is written in one place, just before the successful return.
static int read_beach(xmap_class& x, const std::string& path, BeachDef_t& out)
{
    static const int versions[] = {800, 0};
    if (!x.check_file(file_kind_text, versions, "BEACH")) return 0;

    BeachDef_t def;
    const std::string folder = definition_folder(path);
    float scale_x = 1, scale_y = 1;
    std::map<int, std::vector<int>> groups; // only while the file is read
    std::string texture_file;               // found; loaded once the file is whole

    // A statement that can't be taken refuses the whole file, with one
    // warning naming the line: the caller's definition stays as it was. A
    // word taken for a number is named after the reason.
    const unsigned char* line_start = x.cursor();
    auto refuse = [&](const std::string& why) {
        const std::string fault = x.number_fault_text();
        MACIBM_alert(0, "This beach file can't be read.", path,
                     "Line " + std::to_string(x.line_of(line_start)) + ": " + why +
                         (why.empty() || fault.empty() ? "" : " ") + fault,
                     "", ALERT_warning);
        return 0;
    };
    // A statement whose number can't be taken: a word, or one past a float.
    auto refuse_number = [&](const char* what) {
        return refuse(std::string(what) + " " + x.number_fault_verdict());
    };
    // The range check is what lets beach_key pack two codes into one key without a collision.
    auto read_code = [&x](int& code) {
        code = x.TXT_int_scan();
        return !x.number_fault() && code >= 0 && code <= beach_max_code;
    };
    auto read_real = [&x](float& v) {
        v = x.TXT_flt_scan();
        return !x.number_fault() && std::isfinite(v);
    };
    // s1 s2 t1 t2 t3 in the current scales.
    auto read_tile = [&](BeachTile_t& t) {
        // All five values are read before any is divided, and the scales are those in force at
        // this statement, so a later SCALE_X changes only the tiles after it. With SCALE_X 1024,
        // an s1 of 512 is stored as 0.5.
        float v[5];
        for (float& f : v)
            if (!read_real(f)) return false;
        t.s1 = v[0] / scale_x;
        t.s2 = v[1] / scale_x;
        t.t1 = v[2] / scale_y;
        t.t2 = v[3] / scale_y;
        t.t3 = v[4] / scale_y;
        // Two finite numbers can still divide to infinity when the scale is tiny, so the quotients
        // are checked again.
        return std::isfinite(t.s1) && std::isfinite(t.s2) && std::isfinite(t.t1) &&
               std::isfinite(t.t2) && std::isfinite(t.t3);
    };
    const char* bad_code = "A beach code must be from 0 to 65535.";
    const char* bad_tile = "A tile value is not a number.";
    std::string why; // of the last transition refused

    // XONL, XONR (a code and the other code) and XONL2, XONR2 (a code alone).
    auto read_xon = [&](std::multimap<unsigned, BeachTile_t>& into, bool two_codes) {
        BeachTile_t tile;
        int code = 0, other = 0;
        // The comma expression stores the reason and then yields false; the caller passes why on
        // to refuse.
        if (!read_code(code) || (two_codes && !read_code(other))) return why = bad_code, false;
        if (!read_tile(tile)) return why = bad_tile, false;
        into.emplace(two_codes ? beach_key(other, code) : (unsigned)code, tile);
        return true;
    };
    // XONLG, XONRG: every code a of the first group with every code b of the
    // second, under (b << 16) | a.
    auto read_xon_groups = [&](std::multimap<unsigned, BeachTile_t>& into) {
        // Two separate statements keep the scans in file order: the first number names the group
        // of own codes, the second the group of neighbouring codes.
        const auto a = groups.find(x.TXT_int_scan());
        const auto b = groups.find(x.TXT_int_scan());
        BeachTile_t tile;
        if (a == groups.end() || b == groups.end())
            return why = "The group has no GROUP statement before it.", false;
        if (!read_tile(tile)) return why = bad_tile, false;
        // The product is taken in double so it can't wrap, and it is tested before anything is
        // inserted. Two groups of 256 make 65536 pairs and pass; 257 by 256 make 65792 and are
        // refused.
        if ((double)a->second.size() * (double)b->second.size() > (double)beach_max_group_pairs)
            return why = "The two groups make more than " + std::to_string(beach_max_group_pairs) +
                         " transitions.",
                   false;
        // Groups {1, 2} and {7} store the same tile under 458753 and 458754, that is 7 << 16 with
        // 1 and with 2 in the low half.
        for (int ca : a->second)
            for (int cb : b->second)
                into.emplace(beach_key(cb, ca), tile);
        return true;
    };

    // One statement per pass. A line whose first word matches no branch falls through to the
    // end-of-line scan and is skipped, unless a number fault is pending.
    while (!x.at_end()) {
        line_start = x.cursor();
        BeachTile_t tile;
        int code = 0;
        if (x.TXT_str_scan_match("GROUP", 0)) {
            const int group = x.TXT_int_scan();
            if (!read_code(code)) return refuse(bad_code);
            // Each GROUP statement adds a single code, so a group grows over several lines. XONLG
            // and XONRG see only the codes added before them.
            groups[group].push_back(code);
        } else if (x.TXT_str_scan_match("BASE_TEX", 0)) {
            std::string name;
            x.TXT_str_scan_space(&name);
            std::string found;
            // An empty name skips the search and leaves found empty, so it ends in the same
            // warning as an image that isn't there.
            if (!name.empty()) DSF_LocateResourceSecondary(1, 2, folder, name, true, found);
            if (found.empty()) {
                // A warning, not the end of the program: a beach file is
                // outside data and must not take unsaved work with it.
                MACIBM_alert(0, "Error, could not locate image for beach", "", folder, name,
                             ALERT_warning);
                return 0;
            }
            // A later BASE_TEX replaces an earlier one; only the last is loaded.
            texture_file = found;
        } else if (x.TXT_str_scan_match("SCALE_X", 0)) {
            if (!read_real(scale_x) || scale_x == 0) return refuse("SCALE_X must not be 0.");
        } else if (x.TXT_str_scan_match("SCALE_Y", 0)) {
            if (!read_real(scale_y) || scale_y == 0) return refuse("SCALE_Y must not be 0.");
        } else if (x.TXT_str_scan_match("SIZE_X", 0)) {
            if (!read_real(def.size_x)) return refuse_number("SIZE_X");
        } else if (x.TXT_str_scan_match("SIZE_Y", 0)) {
            if (!read_real(def.size_y)) return refuse_number("SIZE_Y");
        } else if (x.TXT_str_scan_match("TILE", 0)) {
            if (!read_code(code)) return refuse(bad_code);
            if (!read_tile(tile)) return refuse(bad_tile);
            def.tiles.emplace((unsigned)code, tile);
            // Metres are worked out at once from the sizes read so far, so SIZE_X and SIZE_Y have
            // to come before the TILE lines; until then they are 0. With SIZE_X 40, a tile from s
            // 0 to 0.5 is 20 m long. Further TILE lines for a code add variants to tiles but
            // overwrite these three measures.
            def.tile_length[code] = (tile.s2 - tile.s1) * def.size_x;
            def.upper_width[code] = (tile.t3 - tile.t2) * def.size_y;
            def.lower_width[code] = (tile.t2 - tile.t1) * def.size_y;
            if (!std::isfinite(def.tile_length[code]) || !std::isfinite(def.upper_width[code]) ||
                !std::isfinite(def.lower_width[code]))
                return refuse(bad_tile);
        } else if (x.TXT_str_scan_match("XONL", 0)) {
            if (!read_xon(def.xonl, true)) return refuse(why);
        } else if (x.TXT_str_scan_match("XONR", 0)) {
            if (!read_xon(def.xonr, true)) return refuse(why);
        } else if (x.TXT_str_scan_match("XONL2", 0)) {
            if (!read_xon(def.xonl2, false)) return refuse(why);
        } else if (x.TXT_str_scan_match("XONR2", 0)) {
            if (!read_xon(def.xonr2, false)) return refuse(why);
        } else if (x.TXT_str_scan_match("XONLG", 0)) {
            if (!read_xon_groups(def.xonl)) return refuse(why);
        } else if (x.TXT_str_scan_match("XONRG", 0)) {
            if (!read_xon_groups(def.xonr)) return refuse(why);
        }
        // Catches a number fault that no branch has refused itself. The empty reason leaves the
        // fault text to stand alone in the warning.
        if (x.number_fault()) return refuse("");
        x.TXT_str_scan_eoln();
    }

    if (!texture_file.empty())
        def.texture = tman.load_texture(tex_fail_scenery, 0, beach_tex_flags, tex_load_deferred,
                                        texture_file);
    // Still 0 when the file had no BASE_TEX, and also when the load gave back slot 0.
    if (def.texture == 0) {
        MACIBM_alert(0, "Error: beach contained no texture.", "", "", path, ALERT_warning);
        return 0;
    }
    out = std::move(def);
    return 1;
}

int LoadBeachDef(const std::string& path, BeachDef_t& def)
{
    // All separators become '/' before the path is used to open the file and to find its folder:
    // "a:b\c.bch" turns into "a/b/c.bch".
    std::string p = path;
    std::replace(p.begin(), p.end(), ':', '/');
    std::replace(p.begin(), p.end(), '\\', '/');
    xmap_class x(p);
    return read_beach(x, p, def);
}

int LoadBeachDefData(const std::string& path, const unsigned char* data, size_t size,
                     BeachDef_t& def)
{
    // Here path is taken as given, with no change of separators.
    xmap_class x;
    x.use_memory(data, size);
    return read_beach(x, path, def);
}

// [SECTION] The quad buffer

void StQuadMerger::Flush()
{
    // An empty buffer sends nothing, so the destructor can call this whatever state the merger is
    // in.
    if (!pending) return;
    pending = 0;
    float normals[12];
    for (int i = 0; i < 4; ++i) {
        normals[i * 3] = 0;
        normals[i * 3 + 1] = 1;
        normals[i * 3 + 2] = 0;
    }
    receiver->extrude_patch(REN_patch_quads, 4, xyz, normals, nullptr, st, nullptr, 0, 0, -1);
}

void StQuadMerger::AddQuad(const float quad[12], const float new_st[8])
{
    // The held quad has to go out first, since the copies below overwrite it. This also keeps the
    // quads in the order they were added.
    Flush();
    std::copy(quad, quad + 12, xyz);
    std::copy(new_st, new_st + 8, st);
    pending = 1;
}

// v between a and b at fraction t, kept between a and b.
static float lerp_clamped(float a, float b, float t)
{
    // Rounding can carry the result slightly past an end even for t at 1, and callers may pass a t
    // a little above 1. The clamp keeps a cut corner within its edge.
    const float v = a + t * (b - a);
    return std::min(std::max(v, std::min(a, b)), std::max(a, b));
}

void StQuadMerger::AddQuadScaled(const float quad[12], float t0, float t1, const float new_st[8])
{
    const float* e = quad;
    const float* f = quad + 3;
    const float* g = quad + 6;
    const float* h = quad + 9;
    float cut[12];
    // The cut keeps the corner order E, F, G, H: the first two corners lie at t0 and the last two
    // at t1, on the edges E to H and F to G.
    for (int c = 0; c < 3; ++c) {
        cut[c] = lerp_clamped(e[c], h[c], t0);
        cut[3 + c] = lerp_clamped(f[c], g[c], t0);
        cut[6 + c] = lerp_clamped(f[c], g[c], t1);
        cut[9 + c] = lerp_clamped(e[c], h[c], t1);
    }
    AddQuad(cut, new_st);
}

// First finds the quads holding start and end, then lays one piece per quad between them.
// Fractions 0.25 and 0.75 with a span from 0 to 0.5 give all of quad 0 and the first third of quad
// 1, and each piece takes half of the tile's s range.
void StQuadMerger::AddMultiQuadScaled(const float* quads, const double* fractions, int count,
                                      double start, double end, const float tile_st[8])
{
    if (count <= 0) return;
    int first = -1, last = -1;
    double local_start = 0, local_end = 1;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const double f = fractions[i];
        // The start belongs to a half-open range and the end to the opposite one, so a span
        // starting on a joint begins in the later quad and one ending there stops in the earlier.
        // A quad with fraction 0 matches neither test, which also keeps the divisions from
        // dividing by zero.
        if (first < 0 && start >= sum && start < sum + f) {
            first = i;
            local_start = (start - sum) / f;
        }
        if (last < 0 && end > sum && end <= sum + f) {
            last = i;
            local_end = (end - sum) / f;
        }
        sum += f;
    }
    if (first < 0) return;
    if (last < 0) {
        // The fractions add up to a little less than 1: the span ends in the
        // last quad that has a length (a trailing quad of none can't hold it).
        last = count - 1;
        while (last > first && fractions[last] <= 0)
            --last;
        double before = 0;
        for (int i = 0; i < last; ++i)
            before += fractions[i];
        // This can come out slightly above 1; lerp_clamped brings the corners back to the quad's
        // end.
        local_end = fractions[last] > 0 ? (end - before) / fractions[last] : 1;
    }
    if (last < first) return;

    const float s0 = tile_st[0], s3 = tile_st[6];
    // Only s varies along the span, from the value at its start corners to the one at its end
    // corners; the t values are passed through unchanged.
    auto s_at = [&](double u) {
        const float s = (float)(s0 + u * (s3 - s0));
        return std::min(std::max(s, std::min(s0, s3)), std::max(s0, s3));
    };
    double u0 = 0;
    for (int q = first; q <= last; ++q) {
        const double ls = q == first ? local_start : 0;
        const double le = q == last ? local_end : 1;
        const double u1 = u0 + (le - ls) * fractions[q] / (end - start);
        const float piece[8] = {s_at(u0), tile_st[1], s_at(u0), tile_st[3],
                                s_at(u1), tile_st[5], s_at(u1), tile_st[7]};
        AddQuadScaled(quads + (size_t)q * 12, (float)ls, (float)le, piece);
        // The last piece stays held until the next AddQuad or the merger's destructor.
        if (q != last) Flush();
        u0 = u1;
    }
}

// [SECTION] Building

// The first tile stored under key, or null.
static const BeachTile_t* first_tile(const std::multimap<unsigned, BeachTile_t>& m, unsigned key)
{
    // A multimap keeps equal keys in insertion order, so of several transitions under one key the
    // first in the file is used.
    const auto it = m.lower_bound(key);
    return it != m.end() && it->first == key ? &it->second : nullptr;
}

static float value_of(const std::map<int, float>& m, int code)
{
    // Uses find because def is const; a code with no TILE statement counts as width or length 0.
    const auto it = m.find(code);
    return it == m.end() ? 0.0f : it->second;
}

int BuildBeach(const BeachDef_t& def, const Polygon3& points, const Polygon3& normals,
               const std::vector<int>& codes, bool closed, bool upper, REN_extrude_patch* receiver)
{
    const int n = (int)points.size();
    // Too few points counts as success, and the receiver gets no call at all, not even the opening
    // one.
    if (n < 2 || (closed && n < 3)) return 1;
    const int m = closed ? n : n - 1;
    if ((int)codes.size() < m || (upper && (int)normals.size() < n)) return 0;

    // Directions across the shore: tangent x up, not normalised again (a
    // sharp corner gives a short one).
    std::vector<Vector3> across((size_t)n);
    for (int i = 0; i < n; ++i) {
        const int prev = closed ? (i + n - 1) % n : std::max(i - 1, 0);
        const int next = closed ? (i + 1) % n : std::min(i + 1, n - 1);
        Vector3 in = normalise(points[(size_t)i] - points[(size_t)prev]);
        Vector3 out = normalise(points[(size_t)next] - points[(size_t)i]);
        // At an open end the neighbour index was clamped to the point itself, which gives no
        // direction, so the one real segment serves for both sides.
        if (!closed && i == 0) in = out;
        if (!closed && i == n - 1) out = in;
        const Vector3 tangent = normalise(in + out);
        // The normals are not indexed for the lower half, so that list may be empty there.
        const Point3& nu = upper ? normals[(size_t)i] : Point3(0, 1, 0);
        const Vector3 up(nu.x, nu.y, nu.z);
        across[(size_t)i] = cross(tangent, up);
    }

    // One quad per segment: E, F at its start, G, H at its end; E to H is the
    // edge away from the shore on the upper half, the shore on the lower.
    std::vector<float> quads((size_t)m * 12);
    std::vector<double> lengths((size_t)m);
    for (int i = 0; i < m; ++i) {
        // The wrap to point 0 happens only on a ring; on an open shore i + 1 stops at n - 1.
        const int j = (i + 1) % n;
        const int code = codes[(size_t)i];
        // One of the two widths is 0, which puts that long edge exactly on the shore points, so
        // both halves meet there. Widths go by the segment's own code, so the outer edge can step
        // where the code changes.
        const double a = upper ? value_of(def.upper_width, code) : 0;
        const double b = upper ? 0 : value_of(def.lower_width, code);
        const Point3& pi = points[(size_t)i];
        const Point3& pj = points[(size_t)j];
        const Point3 v[4] = {pi + across[(size_t)i] * a, pi - across[(size_t)i] * b,
                             pj - across[(size_t)j] * b, pj + across[(size_t)j] * a};
        for (int k = 0; k < 4; ++k) {
            quads[(size_t)i * 12 + k * 3] = (float)v[k].x;
            quads[(size_t)i * 12 + k * 3 + 1] = (float)v[k].y;
            quads[(size_t)i * 12 + k * 3 + 2] = (float)v[k].z;
        }
        lengths[(size_t)i] = std::sqrt(squared_distance(pi, pj));
    }

    receiver->extrude_patch(REN_patch_begin_state, REN_list_quads, nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0, 0, -1);
    int result = 1;
    {
        // The inner scope matters: leaving it destroys the merger, which emits the last held quad
        // before the reset call below.
        StQuadMerger merger(receiver);
        // A run always starts at segment 0, even on a ring where the last segments have the same
        // code; such a shore gets two runs that see each other's code as neighbour.
        for (int r0 = 0; r0 < m;) {
            const int code = codes[(size_t)r0];
            int r1 = r0 + 1; // one past the run
            while (r1 < m && codes[(size_t)r1] == code)
                ++r1;
            // Past the end of an open shore the neighbour counts as code 0, so transitions keyed
            // with other code 0 serve as end pieces.
            const int prev = r0 > 0 ? codes[(size_t)r0 - 1] : closed ? codes[(size_t)m - 1] : 0;
            const int next = r1 < m ? codes[(size_t)r1] : closed ? codes[0] : 0;
            const int count = r1 - r0;

            double total = 0;
            for (int i = r0; i < r1; ++i)
                total += lengths[(size_t)i];
            // Written as a negation so that a NaN length is skipped as well; a total of 0 would
            // spoil the fractions.
            if (!(total > 0)) {
                r0 = r1;
                continue;
            }
            std::vector<double> fractions((size_t)count);
            for (int i = 0; i < count; ++i)
                fractions[(size_t)i] = lengths[(size_t)(r0 + i)] / total;

            const unsigned c = (unsigned)code;
            const BeachTile_t* start_x = first_tile(def.xonr, beach_key(prev, code));
            const BeachTile_t* start_x2 = first_tile(def.xonr2, prev != code ? c : 0);
            const BeachTile_t* end_x2 = first_tile(def.xonl2, next != code ? c : 0);
            const BeachTile_t* end_x = first_tile(def.xonl, beach_key(next, code));
            const int k = (start_x != nullptr) + (start_x2 != nullptr) + (end_x2 != nullptr) +
                          (end_x != nullptr);

            // Ordinary tiles take two slots, transitions one: an even count
            // of at least two slots, one more for an odd number of
            // transitions.
            const float tile_length = value_of(def.tile_length, code);
            const double tiles = tile_length > 0 ? std::round(total / tile_length) : 0;
            // Tested in double before the cast to int, and negated so that NaN is caught too. The
            // 4 leaves room for the four possible transitions. A refused run sets the result to 0,
            // but the remaining runs are still laid.
            if (!(tiles * 2 + 4 <= beach_max_slots)) {
                result = 0;
                r0 = r1;
                continue;
            }
            // A 95 m run with 20 m tiles rounds to 5 tiles, or 10 slots; 3 transitions make it 11,
            // leaving 4 ordinary tiles. The slots share the run evenly, so tiles stretch or shrink
            // to fit. The sum has the parity of k, so slots - k always splits into pairs.
            const int slots = std::max(std::max(2 * (int)tiles, 2), k & ~1) + (k & 1);

            auto lay = [&](const BeachTile_t& t, int slot, int width) {
                const float ta = upper ? t.t3 : t.t2;
                const float tb = upper ? t.t2 : t.t1;
                // In corner order E, F, G, H, with s running from s2 down to s1 along the
                // direction of travel. E and H take the shore line t2 on the lower half and the
                // top edge t3 on the upper.
                const float st[8] = {t.s2, ta, t.s2, tb, t.s1, tb, t.s1, ta};
                merger.AddMultiQuadScaled(quads.data() + (size_t)r0 * 12, fractions.data(), count,
                                          (double)slot / slots, (double)(slot + width) / slots, st);
            };
            int slot = 0;
            for (const BeachTile_t* t : {start_x, start_x2})
                if (t) lay(*t, slot++, 1);
            const auto range = def.tiles.equal_range(c);
            auto tile = range.first;
            // A code's tiles are used in file order and start over when they run out; each run
            // begins again with the first.
            for (int i = 0; i < (slots - k) / 2; ++i, slot += 2) {
                // The loop step still moves slot on by 2, so the end transitions keep their place
                // at the end of the run.
                if (range.first == range.second) continue; // no ordinary tile: empty slots
                lay(tile->second, slot, 2);
                if (++tile == range.second) tile = range.first;
            }
            // Mirrors the start: the tile chosen by the neighbour's code goes outermost, and the
            // one keyed by code alone lies inside it.
            for (const BeachTile_t* t : {end_x2, end_x})
                if (t) lay(*t, slot++, 1);
            r0 = r1;
        }
    }
    receiver->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                            -1);
    return result;
}
