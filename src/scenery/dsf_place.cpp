// The placement callbacks of the tile loader: objects, network segments and
// polygons are filed into the degree's placement bins and road network,
// nothing is built. Exclusion rectangles of files loaded earlier into the
// degree drop polygons and segments that touch them, never objects.
#include "scenery/dsf_load.h"

#include "assets/facade_build.h"
#include "platform/install.h"

#include <cmath>

namespace
{

// Junction ids a degree's road network takes, over all its files: each id
// up to the highest is made before the second pass.
const int dsf_max_junction_id = 1 << 22;

// A quarter of the tile from its west (or north) edge, 0 .. 3.
int quarter(double offset)
{
    const float f = 4.0f * (float)offset;
    if (!(f >= 0.0f)) return 0; // NaN too
    if (f >= 3.0f) return 3;
    return (int)f;
}

// The placement bin of a longitude and latitude: column from the west
// edge, row from the north edge (the degree's ix * 4 + iz).
int cell_of(const REN_degree* d, double lon, double lat)
{
    const int ix = quarter(lon - d->lon);
    const int iz = quarter(d->lat + 1 - lat);
    return ix * 4 + iz;
}

// A variant by weight, drawn from the random table at seed: the one at
// trunc(total * randrat), in single precision, kept below the total.
template <class T> const T& pick_variant(const weighted_list<T>& variants, int seed)
{
    const uint64_t total = variants.total();
    const uint64_t draw = (uint64_t)((float)total * randrat[seed % randrat_count]);
    return variants.pick(draw < total ? draw : total - 1);
}

void local_point(double lon, double lat, double elevation, float out[3])
{
    double p[3];
    DSF_LonLatToLocal(lon, lat, elevation, p);
    out[0] = (float)p[0];
    out[1] = (float)p[1];
    out[2] = (float)p[2];
}

void append_local(std::vector<float>& v, double lon, double lat, double elevation)
{
    float p[3];
    local_point(lon, lat, elevation, p);
    v.insert(v.end(), p, p + 3);
}

// The junction id of a segment's point (its fourth value), 0 when it is no
// id the degree can hold: the file fails.
int junction_id(DSF_LoadState* s, double value)
{
    if (!(value >= 1.0 && value <= (double)dsf_max_junction_id)) {
        DSF_FAIL(s, "DSF network junction id %g is outside 1 .. %d", value, dsf_max_junction_id);
        return 0;
    }
    return (int)(unsigned int)value;
}

// The exclusion list of a polygon kind.
int exclusion_of(int kind)
{
    switch (kind) {
    case dsf_poly_facade:
        return excl_fac;
    case dsf_poly_forest:
        return excl_for;
    case dsf_poly_beach:
        return excl_bch;
    case dsf_poly_string:
        return excl_str;
    case dsf_poly_paint:
        return excl_lin;
    default:
        return excl_pol;
    }
}

std::vector<REN_bezier_placement>* bezier_bins(REN_degree* d, int kind)
{
    switch (kind) {
    case dsf_poly_string:
        return d->string_bins;
    case dsf_poly_paint:
        return d->paint_bins;
    case dsf_poly_draped:
        return d->draped_bins;
    default:
        return nullptr;
    }
}

// Checks the current polygon's depth at its first point: 1 when its kind
// can read its points. Every kind needs a longitude and a latitude; a curved
// path needs both values of its control point.
int depth_fits(DSF_LoadState* s)
{
    const int depth = s->poly_depth;
    switch (s->poly_kind) {
    case dsf_poly_facade:
        if (depth >= 2) return 1;
        DSF_FAIL(s, "ERROR: facade polygons need at least two coordinates\n  longitude, latitude");
        return 0;
    case dsf_poly_forest:
        if (depth >= 2) return 1;
        DSF_FAIL(s, "ERROR: forest polygons need at least two coordinates\n  longitude, latitude");
        return 0;
    case dsf_poly_beach:
        if (depth >= 6) return 1;
        DSF_FAIL(s, "ERROR: beach polygons need at least six coordinates\n  longitude, latitude, "
                    "elevation\n  normal_dx, normal_dz, subtype");
        return 0;
    default:
        if (depth == 2 || depth >= 4) return 1;
        DSF_FAIL(s,
                 "ERROR: path polygons need two coordinates, or four with a control point\n  "
                 "longitude, latitude, control longitude, control latitude (depth %d)",
                 depth);
        return 0;
    }
}

void clear_current(DSF_LoadState* s)
{
    s->cur_facade = nullptr;
    s->cur_beach = nullptr;
    s->cur_forest = nullptr;
    s->cur_bezier = nullptr;
}

// Files the placement of the current polygon at its first point.
void make_placement(DSF_LoadState* s, double lon, double lat)
{
    REN_degree* d = s->degree;
    const int bin = cell_of(d, lon, lat);
    s->cur_bin = bin;
    switch (s->poly_kind) {
    case dsf_poly_facade: {
        facade_placement p;
        p.def_index = s->poly_variant;
        p.floors =
            FindFloorsForHeight(d->facade_defs[(size_t)s->poly_variant], (float)s->poly_param);
        d->facade_bins[bin].push_back(std::move(p));
        s->cur_facade = &d->facade_bins[bin].back();
        break;
    }
    case dsf_poly_forest: {
        forest_placement p;
        p.def_index = s->poly_variant;
        p.density = (float)s->poly_param / 255.0f;
        p.polygons.emplace_back();
        d->forests.push_back(std::move(p));
        s->cur_forest = &d->forests.back();
        break;
    }
    case dsf_poly_beach: {
        beach_placement p;
        p.def_index = s->poly_variant;
        p.closed = s->poly_param;
        d->beach_bins[bin].push_back(std::move(p));
        s->cur_beach = &d->beach_bins[bin].back();
        break;
    }
    default: {
        REN_bezier_placement p;
        p.def_index = s->poly_variant;
        p.param = (float)s->poly_param;
        p.curve = s->poly_depth > 2 ? 1 : 0;
        p.chains.emplace_back();
        std::vector<REN_bezier_placement>* bins = bezier_bins(d, s->poly_kind);
        bins[bin].push_back(std::move(p));
        s->cur_bezier = &bins[bin].back();
        break;
    }
    }
}

// Takes the current polygon's placement out of its list again: it is the
// last one filed there. A polygon has one placement at a time.
void drop_placement(DSF_LoadState* s)
{
    REN_degree* d = s->degree;
    if (s->cur_facade)
        d->facade_bins[s->cur_bin].pop_back();
    else if (s->cur_forest)
        d->forests.pop_back();
    else if (s->cur_beach)
        d->beach_bins[s->cur_bin].pop_back();
    else if (s->cur_bezier)
        bezier_bins(d, s->poly_kind)[s->cur_bin].pop_back();
    clear_current(s);
}

} // namespace

int EXCLUSION_ZONE(const std::vector<float>& zones, float lon, float lat)
{
    for (size_t i = 0; i + 4 <= zones.size(); i += 4)
        if (zones[i] <= lon && lon <= zones[i + 2] && zones[i + 1] <= lat && lat <= zones[i + 3])
            return 1;
    return 0;
}

// [SECTION] Objects

void DSF_AddObject(unsigned int definition, double* values, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed) return;
    s->object_counter += 1;
    if (s->pass != 1) return;
    if (definition >= s->object_variants.size()) {
        DSF_FAIL(s, "DSF object definition %u of %zu", definition, s->object_variants.size());
        return;
    }
    const weighted_list<obj_mod_struct*>& variants = s->object_variants[definition];
    if (variants.empty()) return;
    object_placment p;
    p.object = pick_variant(variants, s->object_counter);
    p.lon = values[0];
    p.lat = values[1];
    p.heading = (float)values[2];
    s->degree->object_bins[cell_of(s->degree, p.lon, p.lat)].push_back(p);
}

// [SECTION] Road networks

void DSF_BeginSegment(unsigned int, unsigned int subtype, double* values, bool, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed) return;
    const int id = junction_id(s, values[3]);
    if (!id) return;
    if (EXCLUSION_ZONE(s->degree->exclusions[excl_net], (float)values[0], (float)values[1])) {
        s->segment_active = 0;
        return;
    }
    s->segment_active = 1;
    if (s->pass == 0) {
        if (id > s->highest_junction_id) s->highest_junction_id = id;
        return;
    }
    s->start_junction_id = id;
    s->subtype = (int)subtype;
    local_point(values[0], values[1], values[2], s->start_point);
    s->shape_points.clear();
}

void DSF_AddSegmentShapePoint(double* values, bool, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed || !s->segment_active) return;
    if (EXCLUSION_ZONE(s->degree->exclusions[excl_net], (float)values[0], (float)values[1])) {
        s->segment_active = 0;
        s->shape_points.clear();
        return;
    }
    if (s->pass == 1) append_local(s->shape_points, values[0], values[1], values[2]);
}

void DSF_EndSegment(double* values, bool, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed) return;
    const int id = junction_id(s, values[3]);
    if (!id) return;
    if (s->segment_active &&
        !EXCLUSION_ZONE(s->degree->exclusions[excl_net], (float)values[0], (float)values[1])) {
        if (s->pass == 0) {
            if (id > s->highest_junction_id) s->highest_junction_id = id;
            s->chain_counts[0] += 1;
        } else {
            const int slot = s->chain_base + s->chain_counts[0];
            s->chain_counts[0] += 1;
            float end[3];
            local_point(values[0], values[1], values[2], end);
            // A tile's network is one bucket, row 0 and column 0, as grown.
            RoadChain_t* chain = s->degree->roads.AddSimpleSegmentDirect(
                0, 0, slot, s->subtype, s->start_junction_id + s->junction_base,
                id + s->junction_base, s->start_point, end);
            if (chain && !s->shape_points.empty())
                s->degree->roads.AddShapePointVectorAndClear(chain, s->shape_points);
        }
    }
    if (s->pass == 1) s->shape_points.clear();
}

int DSF_PreallocateRoads(DSF_LoadState* s)
{
    RoadData& roads = s->degree->roads;
    const int held = roads.junctions_by_id.empty() ? 0 : (int)roads.junctions_by_id.size() - 1;
    const std::vector<RoadChain_t>& slots = roads.bucket_chains[0][0];
    if (s->highest_junction_id > dsf_max_junction_id - held) {
        DSF_FAIL(s, "DSF network junctions: %d after the degree's %d pass the limit %d",
                 s->highest_junction_id, held, dsf_max_junction_id);
        return 0;
    }
    s->junction_base = held;
    s->chain_base = (int)slots.size();
    roads.GrowPreallocated(s->highest_junction_id, 0, 0, s->chain_counts[0]);
    s->roads_grown = 1;
    return 1;
}

void DSF_RollBackRoads(DSF_LoadState* s)
{
    if (!s->roads_grown || !s->degree) return;
    s->degree->roads.TruncatePreallocated(s->junction_base, 0, 0, s->chain_base);
    s->roads_grown = 0;
}

// [SECTION] Polygons

void DSF_BeginPolygon(unsigned int definition, unsigned short parameter, int depth, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed || s->pass != 1) return;
    s->poly_depth = depth;
    s->poly_param = parameter;
    s->first_point = 1;
    clear_current(s);
    s->polygon_counter += 1;
    if (definition >= s->polygon_kinds.size() || definition >= s->polygon_variants.size()) {
        DSF_FAIL(s, "DSF polygon definition %u of %zu", definition, s->polygon_kinds.size());
        return;
    }
    s->poly_kind = s->polygon_kinds[definition];
    const weighted_list<int>& variants = s->polygon_variants[definition];
    // A definition without variants in the degree's list places nothing.
    const int variant = variants.empty() ? -1 : pick_variant(variants, s->polygon_counter);
    if (variant < 0 || (size_t)variant >= DSF_PolygonDefCount(s->degree, s->poly_kind)) {
        s->poly_kind = 0;
        return;
    }
    s->poly_variant = variant;
}

void DSF_BeginPolygonWinding(void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed || s->pass != 1) return;
    if (s->cur_forest) s->cur_forest->polygons.emplace_back();
    if (s->cur_bezier) s->cur_bezier->chains.emplace_back();
}

void DSF_AddPolygonPoint(double* values, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed || s->pass != 1) return;
    if (s->first_point) {
        s->first_point = 0;
        if (s->poly_kind < dsf_poly_facade || s->poly_kind > dsf_poly_draped) return;
        if (!depth_fits(s)) return;
        make_placement(s, values[0], values[1]);
    }
    const int kind = s->poly_kind;
    if (!s->cur_facade && !s->cur_forest && !s->cur_beach && !s->cur_bezier) return;
    if (EXCLUSION_ZONE(s->degree->exclusions[exclusion_of(kind)], (float)values[0],
                       (float)values[1])) {
        drop_placement(s);
        return;
    }
    if (s->cur_facade) {
        append_local(s->cur_facade->points, values[0], values[1], 0.0);
    } else if (s->cur_forest) {
        append_local(s->cur_forest->polygons.back(), values[0], values[1], 0.0);
    } else if (s->cur_beach) {
        const double code = std::trunc(values[5]);
        if (!(code >= -2147483648.0 && code <= 2147483647.0)) {
            drop_placement(s);
            DSF_FAIL(s, "DSF beach subtype %g is not a number of a beach type", values[5]);
            return;
        }
        float p[3];
        local_point(values[0], values[1], values[2], p);
        s->cur_beach->points.emplace_back(p[0], p[1], p[2]);
        const float nx = (float)values[3], nz = (float)values[4];
        const float d = 1.0f - nx * nx - nz * nz;
        const float ny = d >= 0.0f ? std::sqrt(d) : -std::sqrt(-d);
        s->cur_beach->normals.emplace_back(nx, ny, nz);
        s->cur_beach->codes.push_back((int)code);
    } else {
        std::vector<float>& winding = s->cur_bezier->chains.back();
        append_local(winding, values[0], values[1], 0.0);
        if (s->cur_bezier->curve) append_local(winding, values[2], values[3], 0.0);
    }
}

void DSF_EndPolygonWinding(void*) {}

void DSF_EndPolygon(void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->pass != 1) return;
    clear_current(s);
}
