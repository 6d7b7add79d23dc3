// The painted lines and light strings of a pavement's nodes: one string per
// run of nodes that carry a feature, with and without control points.

#include "airports/apt_linear.h"

#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const int line_bit = 9, light_bit = 3;
const int F = 1 << line_bit;  // the feature bit of the table below
const int E = apt_node_end;   // ends a ring
const int C = apt_node_close; // the ring closes
const float elevation = 250;

struct linear_case {
    const char* name;
    std::vector<int> codes; // node codes, the feature as F
    int is_line;
    // Expected strings: the node indexes each runs through, and its float.
    std::vector<std::vector<int>> strings;
    std::vector<float> floats;
};

const linear_case cases[] = {
    {"a closed ring, a line on every node", {F, F, F, F | E | C}, 1, {{0, 1, 2, 3}}, {1.0f}},
    {"a closed ring, lights on every node", {F, F, F, F | E | C}, 0, {{0, 1, 2, 3, 0}}, {8.0f}},
    {"a closed ring, a line from the third node",
     {0, 0, F, F, F | E | C},
     1,
     {{2, 3, 4, 0}},
     {0.0f}},
    {"an open chain up to its end node", {F, F, F, E}, 1, {{0, 1, 2, 3}}, {0.0f}},
    {"a gap ends the first run and starts none",
     {F, F, 0, F, F, E},
     1,
     {{0, 1, 2}, {3, 4, 5}},
     {0.0f, 0.0f}},
    {"a gap in lights", {F, 0, 0, F, F | E | C}, 0, {{0, 1}, {3, 4, 0}}, {8.0f, 8.0f}},
    {"two rings, the second closed and whole",
     {F, E, F, F | E | C},
     1,
     {{0, 1}, {2, 3}},
     {0.0f, 1.0f}},
    {"no node carries the feature", {0, 0, E | C}, 1, {}, {}},
    {"a string open when the nodes run out", {F, F, F}, 1, {{0, 1, 2}}, {0.0f}},
    {"lights open when the nodes run out", {0, F, F}, 0, {{1, 2}}, {8.0f}},
};

// The reference point at the one-degree tile (-119, 33) on the Earth.
class Linear : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.save(atmo.radius);
        atmo.radius = 6378145.0f;
        ref.width = ref.height = 1;
        ref.exec_shift(-119, 33, scenery_shift_first);
    }
    void TearDown() override { kept_.restore(); }

    // Node i at (33.5 + i / 1000, -118.5 + i / 2000); with control points
    // every odd node has one 0.0004 degrees north-east of it.
    static vec_new_taxi_struct pavement(const std::vector<int>& codes, bool controls, int bit)
    {
        vec_new_taxi_struct p;
        for (size_t i = 0; i < codes.size(); ++i) {
            int code = codes[i];
            if (code & F) code = (code & ~F) | (1 << bit);
            if (controls && i % 2) code |= apt_node_bezier;
            p.node_flags.push_back(code);
            p.coords.push_back(33.5 + i / 1000.0);
            p.coords.push_back(-118.5 + i / 2000.0);
            if (code & apt_node_bezier) {
                p.coords.push_back(33.5004 + i / 1000.0);
                p.coords.push_back(-118.4996 + i / 2000.0);
            }
        }
        return p;
    }
    // Node i's floats as a string holds them.
    std::vector<float> node(int i, bool controls) const
    {
        double p[3], c[3];
        ref.lle_to_local(33.5 + i / 1000.0, -118.5 + i / 2000.0, elevation, p);
        std::vector<float> out = {(float)p[0], (float)p[1], (float)p[2]};
        if (!controls) return out;
        if (i % 2)
            ref.lle_to_local(33.5004 + i / 1000.0, -118.4996 + i / 2000.0, elevation, c);
        else
            std::copy(p, p + 3, c);
        out.insert(out.end(), {(float)c[0], (float)c[1], (float)c[2]});
        return out;
    }

    UTL_geoid ref;
    state_guard kept_;
};

TEST_F(Linear, OneStringPerRunOfTheFeature)
{
    for (const bool controls : {false, true})
        for (const linear_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (controls ? ", with control points" : ""));
            const int bit = c.is_line ? line_bit : light_bit;
            vec_new_taxi_struct p = pavement(c.codes, controls, bit);
            std::vector<REN_bezier_placement> out(1); // kept as it is
            const int bezier = controls ? apt_node_bezier : 0;
            // Line 2, or light string 0 (spaced 8 m).
            const int def = c.is_line ? 2 : 0;
            process_linear_feature(bit, def, &p, &out, bezier, c.is_line, elevation, &ref);
            ASSERT_EQ(out.size(), c.strings.size() + 1);
            EXPECT_TRUE(out[0].chains.empty());
            for (size_t s = 0; s < c.strings.size(); ++s) {
                const REN_bezier_placement& got = out[s + 1];
                EXPECT_EQ(got.def_index, def);
                EXPECT_EQ(got.curve, bezier);
                EXPECT_EQ(got.param, c.floats[s]) << "string " << s;
                std::vector<float> want;
                for (int i : c.strings[s]) {
                    const std::vector<float> n = node(i, controls);
                    want.insert(want.end(), n.begin(), n.end());
                }
                ASSERT_EQ(got.chains.size(), 1u);
                EXPECT_EQ(got.chains[0], want) << "string " << s;
            }
        }
}

TEST_F(Linear, EachLightStringHasItsSpacing)
{
    const float want[light_string_count] = {8, 20, 2, 2, 8, 15};
    for (int d = 0; d < light_string_count; ++d) {
        vec_new_taxi_struct p = pavement({F, F | E | C}, false, light_bit + d);
        std::vector<REN_bezier_placement> out;
        process_linear_feature(light_bit + d, d, &p, &out, 0, 0, elevation, &ref);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].param, want[d]) << "light string " << d;
    }
}

TEST_F(Linear, NodesPastTheCoordinatesAreNotRead)
{
    // The third node claims a control point that the list doesn't hold: the
    // nodes stop before it, and the run ends with the second node.
    vec_new_taxi_struct p = pavement({F, F, F, F | E | C}, false, line_bit);
    p.node_flags[2] |= apt_node_bezier;
    p.coords.resize(6);
    std::vector<REN_bezier_placement> out;
    process_linear_feature(line_bit, 0, &p, &out, apt_node_bezier, 1, elevation, &ref);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].chains[0].size(), 12u); // two nodes of six floats
    EXPECT_EQ(out[0].param, 0.0f);
    EXPECT_EQ(APT_usable_nodes(p), 2);
    p.node_flags.clear();
    out.clear();
    process_linear_feature(line_bit, 0, &p, &out, 0, 1, elevation, &ref);
    EXPECT_TRUE(out.empty());
}

} // namespace
