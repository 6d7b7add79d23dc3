// Road networks: a graph of junctions joined by chains. A chain is a
// polyline of one road type from a start junction through any number of
// shape points to an end junction.
//
// Coordinates are the tile's local metres: x and z on the ground, y up.
// Point numbering of a chain with n shape points: 0 is the start junction's
// location, 1..n the shape points, n + 1 the end junction's location.
//
// A network is filled one of two ways. Preallocated: Preallocate makes every
// junction and chain slot, AddSimpleSegmentDirect fills one slot per segment,
// AddShapePointVectorAndClear hands a segment its shape points. Incremental:
// AddSimpleSegment adds one segment at a time between junctions named by id,
// AddShapePoint adds shape points, and ProcessChains then merges segments
// through junctions where exactly two chains of one type meet and moves the
// chains into the bucket table.
#pragma once

#include <set>
#include <vector>

struct RoadDef_t;
struct RoadChain_t;
struct Vector2;
class REN_extrude_patch;
class REN_extrude_object;

struct RoadJunction_t {
    int id = 0; // given by the loader; from 1 in a preallocated network
    float x = 0, y = 0, z = 0;
    // The chains that end here, in the order attached; a chain that starts
    // and ends here is listed twice.
    std::vector<RoadChain_t*> chains;

    // Writes to out the direction (not normalised) in which the chain that
    // continues g most straight through here arrives here; (0, 0, 0) when no
    // chain meets g at a right angle or less. Chains of g's type are tried
    // first, then those whose type uses the same texture slot, then all.
    void get_best_dir_for_type(RoadChain_t* g, float* out, const RoadDef_t& def);
    // Reorders chains by the heading in which each leaves here, ascending
    // (radians, -pi to pi); a chain listed here that has neither end here is
    // a fatal alert.
    void sort_clockwise();
};

struct RoadChain_t {
    int type = 0; // road type number of the definition
    RoadJunction_t* start = nullptr;
    RoadJunction_t* end = nullptr;
    std::vector<float> shape_points; // x, y, z per interior point

    // Exchanges start and end and reverses the shape points.
    void reverse();
    // Point n: 0 or less the start's location, above the shape points the end's.
    const float* get_nth_pt(int n) const;
    // out = point n + 1 - point n.
    void get_nth_dir(int n, float* out) const;
    // The direction of travel arriving at j along the chain (not
    // normalised); any j other than the start is taken as the end.
    void get_dir_for_vert(const RoadJunction_t* j, float* out) const;
    // The direction in which the chain leaves j, atan2(dx, dz) in radians;
    // use_end skips the start, so a loop at j gives its heading at the end.
    // 0 when j is neither end.
    float get_heading(const RoadJunction_t* j, bool use_end) const;
};

// Junctions of the incremental network, visited by id.
struct road_junction_order {
    bool operator()(const RoadJunction_t* a, const RoadJunction_t* b) const
    {
        return a->id < b->id;
    }
};

class RoadData
{
  public:
    RoadData();
    ~RoadData(); // releases whatever is still held
    RoadData(const RoadData&) = delete;
    RoadData& operator=(const RoadData&) = delete;

    // [SECTION] Preallocated

    // Makes junctions 1..junction_count (location 0, no chains; entry 0 of
    // junctions_by_id stays null) and sizes each bucket to its chain count
    // (counts by row, then column) with empty chains. Once, on an empty network.
    void Preallocate(int junction_count, const std::vector<std::vector<int>>& chain_counts);
    // Fills chain slot `slot` of a bucket with the type and the junctions of
    // two ids; a junction without chains yet takes the given location. The
    // chain is attached to its start, then its end. Null for an id, bucket
    // or slot outside the preallocated network (nothing changes).
    RoadChain_t* AddSimpleSegmentDirect(int row, int col, int slot, int type, int start_id,
                                        int end_id, const float* start_loc, const float* end_loc);
    // Adds junctions after the preallocated ones (ids size .. size +
    // more_junctions - 1 of junctions_by_id, which always keeps entry 0) and
    // more_chains empty slots after bucket (row, col)'s chains. Chains
    // already filed keep their junctions and their junctions' links to them,
    // so a second tile file of a degree preallocates its part behind the
    // first's. Nothing changes for a bucket the network lacks.
    void GrowPreallocated(int more_junctions, int row, int col, int more_chains);
    // Takes a preallocated network back to its first junction_count
    // junctions and the first chain_count slots of bucket (row, col); links
    // of the remaining junctions to removed chains go too.
    void TruncatePreallocated(int junction_count, int row, int col, int chain_count);
    // Exchanges points with the chain's shape points.
    void AddShapePointVectorAndClear(RoadChain_t* chain, std::vector<float>& points);
    void ProcessChainsPreallocated();

    // [SECTION] Incremental

    // Adds a segment of a type between two junction ids, making a junction
    // with the given location for an id that has none (an existing junction
    // keeps its location). With reuse set, a chain that already joins the
    // two junctions (either way) is returned unchanged. Null for a negative id.
    RoadChain_t* AddSimpleSegment(int type, int start_id, int end_id, const float* start_loc,
                                  const float* end_loc, bool reuse);
    // Appends count points (three floats each).
    void AddShapePoint(RoadChain_t* chain, int count, const float* points);
    // Merges (when make_shape_points is set), buckets over the rectangle and
    // releases the added chains, whose copies live on in the bucket table.
    // Chain pointers handed out by AddSimpleSegment are invalid afterwards.
    void ProcessChains(bool make_shape_points, float x_min, float x_max, float z_min, float z_max);
    // Merges the two chains of every junction where exactly two different,
    // non-looping chains of one type meet; the junction's location becomes a
    // shape point and the junction goes.
    void MakeShapePoints();
    // Copies every added chain into the bucket of its start junction and
    // points the junctions at the copies.
    void BucketAll(float x_min, float x_max, float z_min, float z_max);
    void Clear();

    // [SECTION] Building (road_extrude.cpp)

    // Builds the chains of one bucket for texture number pass of def: the
    // segment strips of every road type drawn with that texture and their
    // roadside objects, and on the power-line texture the wires of every
    // wired type. Strips and wires go to patch, placements to objects (none
    // when objects is null). Nothing is built for a chain without length,
    // for a pass that is not a
    // texture number of def or a bucket the network lacks; strips and wires
    // are skipped without a patch receiver.
    void ExtrudeArea(int pass, const RoadDef_t& def, int row, int col, REN_extrude_patch* patch,
                     REN_extrude_object* objects);

    // The chains of each bucket, by row and column: one bucket, (0, 0).
    std::vector<std::vector<std::vector<RoadChain_t>>> bucket_chains;
    std::vector<RoadChain_t*> chain_set; // added and not yet bucketed, in the order added
    std::set<RoadJunction_t*, road_junction_order> junction_set; // of the incremental network
    std::vector<RoadJunction_t*> junctions_by_id;                // null where none
};

// The 2-D normalisation of the road code: an axis-parallel vector becomes
// the unit vector of its sign exactly; the zero vector stays zero.
void road_normalize_2d(double& a, double& b);

// The heading in degrees, atan2(x, -y), of a direction (y carries z) after
// normalisation; 180 for the zero vector.
float heading_from_one_dir(const Vector2& dir);
// The heading of the sum of two directions.
float heading_from_two_dirs(const Vector2& a, const Vector2& b);
