/*
 * Cuts a pavement's nodes into strings of points, one for each unbroken run of nodes that carry a
 * feature bit. Flags and coordinates are parallel lists with different strides, so the readable
 * nodes are counted first and a cursor then steps through the coordinates beside the node index.
 * Rings follow one another in the list, and the state of a run starts afresh after each end node.
 */
#include "airports/apt_linear.h"

#include "airports/apt_records.h"
#include "engine/geoid.h"

const float kLightSpacing[light_string_count] = {8, 20, 2, 2, 8, 15};

int APT_usable_nodes(const vec_new_taxi_struct& pavement)
{
    size_t cursor = 0;
    for (size_t i = 0; i < pavement.node_flags.size(); ++i) {
        // A plain node takes two values and a bezier node four. Plain, bezier, plain needs 2 + 4 +
        // 2 = 8, so with 7 values in the list the answer is 2.
        cursor += (pavement.node_flags[i] & apt_node_bezier) ? 4 : 2;
        if (cursor > pavement.coords.size()) return (int)i;
    }
    return (int)pavement.node_flags.size();
}

namespace
{

// One node as a string's points: 3 floats, or 6 with the control point (the
// point again for a node without one).
void append_node(std::vector<float>& dst, const vec_new_taxi_struct& p, size_t cursor, int code,
                 int bezier, float elevation, const UTL_geoid* ref)
{
    double pt[3], ctrl[3];
    ref->lle_to_local(p.coords[cursor], p.coords[cursor + 1], elevation, pt);
    for (double v : pt)
        dst.push_back((float)v);
    // The control point of a bezier node is dropped here, yet the caller's cursor must still step
    // over it.
    if (!bezier) return;
    if (code & apt_node_bezier)
        ref->lle_to_local(p.coords[cursor + 2], p.coords[cursor + 3], elevation, ctrl);
    else
        std::copy(pt, pt + 3, ctrl);
    for (double v : ctrl)
        dst.push_back((float)v);
}

} // namespace

void process_linear_feature(int bit, int definition, vec_new_taxi_struct* pavement,
                            std::vector<REN_bezier_placement>* out, int bezier, int is_line,
                            float elevation, UTL_geoid* geoid)
{
    const vec_new_taxi_struct& p = *pavement;
    const int feature = 1 << bit;
    const float spacing = !is_line && definition >= 0 && definition < light_string_count
                              ? kLightSpacing[definition]
                              : 0.0f;
    const int nodes = APT_usable_nodes(p);
    // An index and not a pointer, because push_back on out may move the strings.
    long open = -1; // the string being filled, an index into out
    bool whole_ring = true;
    std::vector<float> ring_start;
    size_t cursor = 0;
    for (int i = 0; i < nodes; ++i) {
        const int code = p.node_flags[(size_t)i];
        // Kept whether or not the node has the bit, since a later run of the ring may have to join
        // back to it.
        if (ring_start.empty()) append_node(ring_start, p, cursor, code, bezier, elevation, geoid);
        if (code & feature) {
            if (open < 0) {
                REN_bezier_placement s;
                s.def_index = definition;
                s.curve = bezier;
                s.chains.emplace_back();
                out->push_back(s);
                open = (long)out->size() - 1;
            }
            append_node((*out)[(size_t)open].chains[0], p, cursor, code, bezier, elevation, geoid);
        } else {
            whole_ring = false;
            if (open >= 0) {
                REN_bezier_placement& s = (*out)[(size_t)open];
                s.param = is_line ? 0.0f : spacing;
                append_node(s.chains[0], p, cursor, code, bezier, elevation, geoid);
                open = -1;
            }
        }
        if (code & apt_node_end) {
            if (open >= 0) {
                REN_bezier_placement& s = (*out)[(size_t)open];
                s.param = is_line ? (whole_ring ? 1.0f : 0.0f) : spacing;
                // With the bit on A, C and D of a closed ring A B C D, the strings are A B and C D
                // A. A line round the whole ring is marked closed by its 1.0 and doesn't repeat A;
                // a light string does.
                if ((code & apt_node_close) && (!is_line || !whole_ring))
                    s.chains[0].insert(s.chains[0].end(), ring_start.begin(), ring_start.end());
                open = -1;
            }
            whole_ring = true;
            ring_start.clear();
        }
        cursor += (code & apt_node_bezier) ? 4 : 2;
    }
    // A string still open when the nodes run out ends there, as at the end
    // of a ring that isn't closed: not joined back, and a line is open.
    if (open >= 0) (*out)[(size_t)open].param = is_line ? 0.0f : spacing;
}
