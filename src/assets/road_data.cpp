/*
 * Holds the road graph: junctions and chains point at each other, and both fill paths end with
 * chains stored by value in bucket_chains. The preallocated path writes straight into sized slots,
 * so any later resize has to repair or drop the junctions' links into them. The incremental path
 * keeps separately allocated chains in chain_set until ProcessChains merges them, copies them into
 * buckets, relinks the junctions and frees the originals. Junctions are separate allocations on
 * both paths, so a chain's start and end survive a move of the chain. Direction and heading
 * helpers read the finished graph through the chains' point numbering.
 */
#include "assets/road_data.h"

#include "assets/geometry.h"
#include "assets/road_def.h"
#include "foundation/alert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// A junction's location is read as three consecutive floats.
static_assert(offsetof(RoadJunction_t, y) == offsetof(RoadJunction_t, x) + sizeof(float) &&
                  offsetof(RoadJunction_t, z) == offsetof(RoadJunction_t, y) + sizeof(float),
              "x, y, z of a junction must lie side by side");

// Works in place. The two axis cases bypass the square root and division, so no rounding enters
// them: (0, -7) gives exactly (0, -1), while (3, 4) goes through the length 5 and gives (0.6,
// 0.8).
void road_normalize_2d(double& a, double& b)
{
    if (a == 0 && b == 0) return;
    if (a == 0) {
        b = b > 0 ? 1 : -1;
    } else if (b == 0) {
        a = a > 0 ? 1 : -1;
    } else {
        const double len = std::sqrt(a * a + b * b);
        a /= len;
        b /= len;
    }
}

// [SECTION] Chains

void RoadChain_t::reverse()
{
    // The junctions' own lists need no change, since both ends still list this same chain.
    std::swap(start, end);
    const size_t n = shape_points.size() / 3;
    // Whole points are swapped, so x, y, z keep their order within each. With three points, 0 and
    // 2 change places and the middle one stays.
    for (size_t i = 0; i < n / 2; ++i)
        for (size_t k = 0; k < 3; ++k)
            std::swap(shape_points[3 * i + k], shape_points[3 * (n - 1 - i) + k]);
}

// The result points at three floats inside a junction or inside shape_points, so it must not be
// kept while shape points are added. With six floats stored, n = 2 reads from index 3 and n = 3
// already gives the end.
const float* RoadChain_t::get_nth_pt(int n) const
{
    if (n <= 0) return &start->x;
    if ((size_t)n > shape_points.size() / 3) return &end->x;
    return &shape_points[3 * (size_t)(n - 1)];
}

// Past either end both points are the same location, so the result is (0, 0, 0), not an error.
void RoadChain_t::get_nth_dir(int n, float* out) const
{
    const float* a = get_nth_pt(n);
    const float* b = get_nth_pt(n + 1);
    for (int k = 0; k < 3; ++k)
        out[k] = b[k] - a[k];
}

// Subtracts the neighbouring point from the location of j. Without shape points the clamping in
// get_nth_pt makes the opposite junction that neighbour. For a loop the start test wins, so this
// gives the arrival at the start side only.
void RoadChain_t::get_dir_for_vert(const RoadJunction_t* j, float* out) const
{
    const int n = (int)(shape_points.size() / 3);
    const float* at = j == start ? &start->x : &end->x;
    const float* from = j == start ? get_nth_pt(1) : get_nth_pt(n);
    for (int k = 0; k < 3; ++k)
        out[k] = at[k] - from[k];
}

float RoadChain_t::get_heading(const RoadJunction_t* j, bool use_end) const
{
    const float* next;
    if (j == start && !use_end)
        next = get_nth_pt(1);
    else if (j == end)
        next = get_nth_pt((int)(shape_points.size() / 3));
    else
        return 0;
    // Zero points along +z and pi/2 along +x, because x is the first argument. A height difference
    // has no influence.
    return std::atan2(next[0] - j->x, next[2] - j->z);
}

// [SECTION] Junctions

void RoadJunction_t::get_best_dir_for_type(RoadChain_t* g, float* out, const RoadDef_t& def)
{
    float d3[3];
    g->get_dir_for_vert(this, d3);
    double dx = -d3[0], dz = -d3[2]; // the direction in which g leaves here
    road_normalize_2d(dx, dz);
    // The passes widen the choice of chains: same type, same texture, then all. The first pass
    // with a candidate decides, even if a later one would hold a straighter chain.
    for (int pass = 0; pass < 3; ++pass) {
        RoadChain_t* best = nullptr;
        // Starting at 0 with a >= test admits a right angle and rejects anything sharper. If g
        // leaves along (1, 0), a chain arriving along (0.6, 0.8) scores 0.6, and one arriving
        // along (-1, 0) scores -1 and is passed over.
        double best_score = 0;
        for (RoadChain_t* k : chains) {
            if (k == g || !k) continue;
            if (pass == 0 && k->type != g->type) continue;
            if (pass == 1 && !def.UsesSameTex(k->type, g->type)) continue;
            float e3[3];
            k->get_dir_for_vert(this, e3);
            double ex = e3[0], ez = e3[2];
            road_normalize_2d(ex, ez);
            const double score = dx * ex + dz * ez;
            // Ties go to the later chain.
            if (score >= best_score) {
                best = k;
                best_score = score;
            }
        }
        if (best) {
            // Fetched again because the loop normalised its own copy, while the caller gets the
            // full-length direction including y.
            best->get_dir_for_vert(this, out);
            return;
        }
    }
    out[0] = out[1] = out[2] = 0;
}

void RoadJunction_t::sort_clockwise()
{
    struct entry {
        float heading;
        RoadChain_t* chain;
    };
    std::vector<entry> sorted;
    std::unordered_set<RoadChain_t*> loops;
    for (RoadChain_t* h : chains) {
        // A loop is listed twice in chains but both its headings are entered at the first meeting,
        // so the second listing must be skipped or it would appear four times.
        if (!h || loops.count(h)) continue;
        if (h->start == this && h->end == this) {
            sorted.push_back({h->get_heading(this, false), h});
            sorted.push_back({h->get_heading(this, true), h});
            loops.insert(h);
        } else if (h->start == this || h->end == this) {
            sorted.push_back({h->get_heading(this, false), h});
        }
    }
    // Stable, so chains with equal headings keep the order in which they were entered.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const entry& a, const entry& b) { return a.heading < b.heading; });
    // Each valid listing yields one entry, a loop's two listings yielding two, so a difference in
    // size means some listing had neither end here or was null.
    if (sorted.size() != chains.size())
        MACIBM_alert(0, "WARNING: lost chain!", "", "", "", ALERT_fatal);
    chains.clear();
    for (const entry& e : sorted)
        chains.push_back(e.chain);
}

// [SECTION] Network

RoadData::RoadData() : bucket_chains(1, std::vector<std::vector<RoadChain_t>>(1)) {}

RoadData::~RoadData()
{
    Clear();
}

void RoadData::Preallocate(int junction_count, const std::vector<std::vector<int>>& chain_counts)
{
    const size_t n = junction_count > 0 ? (size_t)junction_count : 0;
    // One extra entry lets an id serve directly as the index, with 0 left null. These junctions
    // are not put in junction_set, which is how Clear later tells who owns them.
    junctions_by_id.resize(n + 1, nullptr);
    for (size_t id = 1; id <= n; ++id) {
        RoadJunction_t* j = new RoadJunction_t;
        j->id = (int)id;
        junctions_by_id[id] = j;
    }
    // The table's own rows and columns set the limits: surplus counts are ignored, and a bucket
    // without a count keeps its size. A negative count makes an empty bucket.
    for (size_t r = 0; r < bucket_chains.size() && r < chain_counts.size(); ++r)
        for (size_t c = 0; c < bucket_chains[r].size() && c < chain_counts[r].size(); ++c)
            bucket_chains[r][c].resize(chain_counts[r][c] > 0 ? (size_t)chain_counts[r][c] : 0);
}

RoadChain_t* RoadData::AddSimpleSegmentDirect(int row, int col, int slot, int type, int start_id,
                                              int end_id, const float* start_loc,
                                              const float* end_loc)
{
    // The ids and the slot come from a tile file: one outside the network
    // would reach outside its tables.
    auto junction = [this](int id) {
        return id > 0 && (size_t)id < junctions_by_id.size() ? junctions_by_id[(size_t)id]
                                                             : nullptr;
    };
    RoadJunction_t* s = junction(start_id);
    RoadJunction_t* e = junction(end_id);
    if (!s || !e || row < 0 || col < 0 || (size_t)row >= bucket_chains.size() ||
        (size_t)col >= bucket_chains[(size_t)row].size() || slot < 0 ||
        (size_t)slot >= bucket_chains[(size_t)row][(size_t)col].size())
        return nullptr;
    // The first chain that reaches a junction fixes its location.
    if (s->chains.empty()) {
        s->x = start_loc[0];
        s->y = start_loc[1];
        s->z = start_loc[2];
    }
    // When both ids name one junction, its list is still empty here because the chain is attached
    // further down, so end_loc replaces start_loc.
    if (e->chains.empty()) {
        e->x = end_loc[0];
        e->y = end_loc[1];
        e->z = end_loc[2];
    }
    // The pointer leads into the bucket's vector and holds only until that vector moves.
    // GrowPreallocated repairs the junctions' links, but not pointers a caller has kept.
    RoadChain_t* chain = &bucket_chains[(size_t)row][(size_t)col][(size_t)slot];
    chain->type = type;
    chain->start = s;
    chain->end = e;
    s->chains.push_back(chain);
    e->chains.push_back(chain);
    return chain;
}

void RoadData::GrowPreallocated(int more_junctions, int row, int col, int more_chains)
{
    if (junctions_by_id.empty()) junctions_by_id.push_back(nullptr);
    for (int i = 0; i < more_junctions; ++i) {
        RoadJunction_t* j = new RoadJunction_t;
        // The size before the push is the new id, so id and index stay equal: after Preallocate(3)
        // the table has 4 entries and two more junctions get ids 4 and 5.
        j->id = (int)junctions_by_id.size();
        junctions_by_id.push_back(j);
    }
    if (row < 0 || col < 0 || (size_t)row >= bucket_chains.size() ||
        (size_t)col >= bucket_chains[(size_t)row].size() || more_chains <= 0)
        return;
    std::vector<RoadChain_t>& slots = bucket_chains[(size_t)row][(size_t)col];
    // The junctions point into the slot vector, which may move: their links
    // are kept as slot numbers over the resize.
    std::vector<std::pair<RoadChain_t**, size_t>> links;
    if (!slots.empty()) {
        // std::less orders pointers into different vectors reliably, which a plain < does not
        // promise. Links to chains in other buckets fall outside the range and are left alone.
        const RoadChain_t* first = slots.data();
        const RoadChain_t* last = first + slots.size();
        for (RoadJunction_t* j : junctions_by_id)
            if (j)
                for (RoadChain_t*& c : j->chains)
                    if (!std::less<const RoadChain_t*>()(c, first) &&
                        std::less<const RoadChain_t*>()(c, last))
                        links.emplace_back(&c, (size_t)(c - first));
    }
    slots.resize(slots.size() + (size_t)more_chains);
    // Each saved address is that of an entry in a junction's list. Those lists are not resized in
    // between, so the addresses are still good here.
    for (const auto& l : links)
        *l.first = &slots[l.second];
}

void RoadData::TruncatePreallocated(int junction_count, int row, int col, int chain_count)
{
    // Counts entry 0 as well: keeping 3 junctions keeps 4 entries. Chains that stay must not end
    // at a removed junction, as their start and end are not reset.
    const size_t keep = junction_count > 0 ? (size_t)junction_count + 1 : 1;
    for (size_t id = keep; id < junctions_by_id.size(); ++id)
        delete junctions_by_id[id];
    if (junctions_by_id.size() > keep) junctions_by_id.resize(keep);
    if (row < 0 || col < 0 || (size_t)row >= bucket_chains.size() ||
        (size_t)col >= bucket_chains[(size_t)row].size())
        return;
    std::vector<RoadChain_t>& slots = bucket_chains[(size_t)row][(size_t)col];
    const size_t n = chain_count > 0 ? (size_t)chain_count : 0;
    if (slots.size() <= n) return;
    const RoadChain_t* first = slots.data() + n;
    const RoadChain_t* last = slots.data() + slots.size();
    auto removed = [first, last](const RoadChain_t* c) {
        return !std::less<const RoadChain_t*>()(c, first) &&
               std::less<const RoadChain_t*>()(c, last);
    };
    // Links are dropped before the slots are destroyed. Shrinking a vector does not move what
    // remains, so links to the kept chains need no repair.
    for (RoadJunction_t* j : junctions_by_id)
        if (j)
            j->chains.erase(std::remove_if(j->chains.begin(), j->chains.end(), removed),
                            j->chains.end());
    slots.resize(n);
}

void RoadData::AddShapePointVectorAndClear(RoadChain_t* chain, std::vector<float>& points)
{
    // A swap copies no floats. For a fresh slot the caller's vector comes back empty, ready for
    // the next segment; with a null chain it keeps its points.
    if (chain) chain->shape_points.swap(points);
}

// Nothing to do: AddSimpleSegmentDirect already leaves each chain in its bucket with its junctions
// linked, the state ProcessChains brings incremental chains to.
void RoadData::ProcessChainsPreallocated() {}

RoadChain_t* RoadData::AddSimpleSegment(int type, int start_id, int end_id, const float* start_loc,
                                        const float* end_loc, bool reuse)
{
    if (start_id < 0 || end_id < 0) return nullptr;
    // The table grows before the lambda takes a reference into it, so that reference stays good.
    // Ids 2 and 7 need 8 entries.
    const size_t need = (size_t)std::max(start_id, end_id) + 1;
    if (junctions_by_id.size() < need) junctions_by_id.resize(need, nullptr);
    auto junction = [this](int id, const float* loc) {
        RoadJunction_t*& j = junctions_by_id[(size_t)id];
        if (!j) {
            j = new RoadJunction_t;
            j->id = id;
            j->x = loc[0];
            j->y = loc[1];
            j->z = loc[2];
            // Inserted only after the id is set, because the set orders its junctions by id.
            junction_set.insert(j);
        }
        return j;
    };
    RoadJunction_t* s = junction(start_id, start_loc);
    RoadJunction_t* e = junction(end_id, end_loc);
    // Searching one end is enough, since a chain is listed at both. The type is not compared, so
    // the chain returned may be of another type than the one asked for.
    if (reuse)
        for (RoadChain_t* c : e->chains)
            if (c && ((c->start == s && c->end == e) || (c->start == e && c->end == s))) return c;
    RoadChain_t* chain = new RoadChain_t;
    chain->type = type;
    chain->start = s;
    chain->end = e;
    s->chains.push_back(chain);
    e->chains.push_back(chain);
    chain_set.push_back(chain);
    return chain;
}

void RoadData::AddShapePoint(RoadChain_t* chain, int count, const float* points)
{
    // The points must not lie in this chain's own shape_points, as the insert may move that
    // storage while reading them.
    if (!chain || count <= 0) return;
    chain->shape_points.insert(chain->shape_points.end(), points, points + 3 * (size_t)count);
}

void RoadData::MakeShapePoints()
{
    std::unordered_set<RoadChain_t*> merged;
    for (RoadJunction_t* j : junction_set) {
        if (j->chains.size() != 2) continue;
        RoadChain_t* a = j->chains[0];
        RoadChain_t* b = j->chains[1];
        if (!a || !b || a == b || a->type != b->type) continue;
        // A loop has both ends at one junction, so it can't be turned to lead into or out of j as
        // the merge needs.
        if (a->start == a->end || b->start == b->end) continue;
        // After these two turns a runs into j and b runs out of it, so a's points, j and b's
        // points join in travel order.
        if (a->end != j) a->reverse();
        if (b->start != j) b->reverse();
        a->shape_points.push_back(j->x);
        a->shape_points.push_back(j->y);
        a->shape_points.push_back(j->z);
        a->shape_points.insert(a->shape_points.end(), b->shape_points.begin(),
                               b->shape_points.end());
        RoadJunction_t* e = b->end;
        j->chains.clear();
        auto at = std::find(e->chains.begin(), e->chains.end(), b);
        if (at != e->chains.end()) e->chains.erase(at);
        // The far junction of b now lists a instead. If that is also a's start, a becomes a loop
        // listed twice there: a ring through junctions 1, 2 and 3 loses 1 and 2 and stays as a
        // loop at 3, which the a == b test then skips.
        e->chains.push_back(a);
        a->end = e;
        merged.insert(b);
    }
    // The absorbed chains leave chain_set before they are freed, so that the list never holds a
    // dangling pointer for BucketAll or Clear.
    chain_set.erase(std::remove_if(chain_set.begin(), chain_set.end(),
                                   [&merged](RoadChain_t* c) { return merged.count(c) != 0; }),
                    chain_set.end());
    for (RoadChain_t* c : merged)
        delete c;
    for (auto it = junction_set.begin(); it != junction_set.end();) {
        RoadJunction_t* j = *it;
        if (!j->chains.empty()) {
            ++it;
            continue;
        }
        // Not left dangling for a segment added before ProcessChains.
        if ((size_t)j->id < junctions_by_id.size() && junctions_by_id[(size_t)j->id] == j)
            junctions_by_id[(size_t)j->id] = nullptr;
        it = junction_set.erase(it);
        delete j;
    }
}

// The bucket index of a coordinate: its fraction of the range plus 0.5,
// truncated, within 0..count - 1. An empty range (or one that is not a
// number) gives 0.
static size_t bucket_index(float v, float lo, float hi, size_t count)
{
    // Taken in double, so two large floats of opposite sign don't overflow.
    const double range = (double)hi - (double)lo;
    if (count == 0) return 0;
    if (!(range > 0) || !std::isfinite(range)) return 0;
    // The fraction is not multiplied by count. With a range of 0 to 100 and four buckets, 49 gives
    // 0.99 and index 0, 50 gives 1.0 and index 1, and 250 gives 3.0 and index 3.
    const double f = ((double)v - lo) / range + 0.5;
    // Written as a negation so that a coordinate that is not a number also lands in bucket 0.
    if (!(f >= 0)) return 0;
    if (f >= (double)count) return count - 1;
    return (size_t)f;
}

void RoadData::BucketAll(float x_min, float x_max, float z_min, float z_max)
{
    const size_t rows = bucket_chains.size();
    // Buckets are counted and sized first and filled afterwards: a vector that grew during the
    // copying could move and spoil the addresses collected in copy_of.
    std::vector<std::pair<size_t, size_t>> bucket_of(chain_set.size());
    std::vector<std::vector<size_t>> counts(rows);
    for (size_t r = 0; r < rows; ++r)
        counts[r].assign(bucket_chains[r].size(), 0);
    for (size_t i = 0; i < chain_set.size(); ++i) {
        const RoadJunction_t* s = chain_set[i]->start;
        const size_t r = bucket_index(s->z, z_min, z_max, rows);
        const size_t c = bucket_index(s->x, x_min, x_max, rows ? bucket_chains[r].size() : 0);
        bucket_of[i] = {r, c};
        ++counts[r][c];
    }
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < bucket_chains[r].size(); ++c)
            bucket_chains[r][c].resize(counts[r][c]);

    std::unordered_map<const RoadChain_t*, RoadChain_t*> copy_of;
    std::vector<std::vector<size_t>> next(rows);
    for (size_t r = 0; r < rows; ++r)
        next[r].assign(bucket_chains[r].size(), 0);
    for (size_t i = 0; i < chain_set.size(); ++i) {
        const size_t r = bucket_of[i].first, c = bucket_of[i].second;
        RoadChain_t* copy = &bucket_chains[r][c][next[r][c]++];
        *copy = *chain_set[i];
        copy_of[chain_set[i]] = copy;
    }

    for (RoadJunction_t* j : junction_set) {
        std::vector<RoadChain_t*> kept;
        kept.reserve(j->chains.size());
        // Order and double listings carry over, so a loop is still listed twice, both times as the
        // same copy.
        for (RoadChain_t* c : j->chains) {
            auto found = copy_of.find(c);
            if (found != copy_of.end()) {
                kept.push_back(found->second);
            } else {
                // A chain the network does not hold: warned about and
                // dropped, never left behind as a null to trip over.
                MACIBM_alert(0, "Topology error in chains", "", "", "", ALERT_warning);
            }
        }
        j->chains.swap(kept);
    }
}

void RoadData::ProcessChains(bool make_shape_points, float x_min, float x_max, float z_min,
                             float z_max)
{
    // Merging has to come first: it changes how many chains there are and which junction each
    // starts from, and BucketAll files by the start junction.
    if (make_shape_points) MakeShapePoints();
    BucketAll(x_min, x_max, z_min, z_max);
    // The originals can go only now that the junctions point at the copies.
    for (RoadChain_t* c : chain_set)
        delete c;
    chain_set.clear();
    // Frees no junction: junction_set still owns them, and the chains in the buckets still point
    // at them.
    junctions_by_id.clear();
}

void RoadData::Clear()
{
    // Only the chains go; the rows and columns remain, so the network can be filled again.
    for (auto& row : bucket_chains)
        for (auto& bucket : row)
            bucket.clear();
    // In an incremental network both the set and the table may hold the same junction, so just one
    // of them is used for freeing. A preallocated network has only the table.
    if (junction_set.empty()) {
        for (RoadJunction_t* j : junctions_by_id)
            delete j;
    } else {
        for (RoadJunction_t* j : junction_set)
            delete j;
    }
    for (RoadChain_t* c : chain_set)
        delete c;
    chain_set.clear();
    junction_set.clear();
    junctions_by_id.clear();
}

// [SECTION] Headings

float heading_from_one_dir(const Vector2& dir)
{
    double a = dir.dx, b = dir.dy;
    road_normalize_2d(a, b);
    // The factor turns radians into degrees. (0, -1) gives 0, (1, 0) gives 90 and (0, 1) gives
    // 180. The zero vector gives 180 because negating b makes it a negative zero, for which atan2
    // returns pi.
    return (float)(std::atan2(a, -b) * 57.295776);
}

float heading_from_two_dirs(const Vector2& a, const Vector2& b)
{
    // Lengths count: the sum halves the angle only for directions of equal length, otherwise it
    // leans to the longer. Two that cancel give the zero vector's 180.
    return heading_from_one_dir(Vector2(a.dx + b.dx, a.dy + b.dy));
}
