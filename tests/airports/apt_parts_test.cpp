// Runway signs beside a runway: where they stand, and the ones dropped.

#include "airports/apt_parts.h"

#include "airports/apt_build.h"
#include "airports/sign_geometry.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"

#include "recording_receiver.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

// A quad with x from x0 to x1 and z from z0 to z1 in the builder's corner
// order for a runway from x0 (end 0) to x1: 0 and 1 across end 0, 0 and 2 on
// the left (north, -z) seen from end 0.
void set_corners(float (&c)[4][3], float x0, float x1, float z0, float z1)
{
    const float pts[4][3] = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z0}, {x1, 0, z1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            c[i][k] = pts[i][k];
}

struct runway_sign_case {
    const char* name;
    float across, along;
    int end, skip_runways, skip_pavements;
    bool built;
    float x, z; // the sign's point, when built
};

TEST(RunwaySign, StandsAtItsFractionsOrIsDropped)
{
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree{&pool};
    tree.reset(4, 0, -100, 0, 100, 100, 100); // [0, 100] x [0, 100]
    float square[2][9] = {{0, 7, 0, 100, 7, 0, 0, 7, 100}, {100, 7, 0, 100, 7, 100, 0, 7, 100}};
    tree.add_tri(square[0], 4, 0);
    tree.add_tri(square[1], 4, 0);

    REN_airport_t airport;
    airport.runways.resize(2);
    set_corners(airport.runways[0].corners, 0, 100, 40, 60); // the signs' runway
    set_corners(airport.runways[1].corners, 40, 60, 65, 85); // another runway
    airport.pavements.resize(1);
    set_corners(airport.pavements[0].corners, 70, 90, 65, 85); // an old taxiway
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const runway_sign_case cases[] = {
        {"middle", 0.5f, 0.5f, 0, 1, 0, true, 50, 50},
        {"from end 1", 0.25f, 0.1f, 1, 1, 0, true, 90, 55},
        {"on another runway", 1.75f, 0.5f, 0, 1, 0, false, 0, 0},
        {"on another runway, not tested", 1.75f, 0.5f, 0, 0, 0, true, 50, 75},
        {"on a taxiway", 1.75f, 0.8f, 0, 1, 0, true, 80, 75},
        {"on a taxiway, tested", 1.75f, 0.8f, 0, 1, 1, false, 0, 0},
        {"no ground under it", 0.5f, 1.5f, 0, 1, 0, false, 0, 0},
        {"not a number", nan, 0.5f, 0, 1, 0, false, 0, 0},
    };
    for (const runway_sign_case& c : cases) {
        SCOPED_TRACE(c.name);
        REN_signs_init();
        RecordingReceiver out;
        float* cache = nullptr;
        splat_sign(&airport.runways[0], c.across, c.along, 90, c.end, "{@Y}A", airport,
                   c.skip_runways, c.skip_pavements, &out, &tree, cache);
        ASSERT_EQ(!out.calls.empty(), c.built);
        if (!c.built) continue;
        EXPECT_FLOAT_EQ(gMasterScale, 0.61f);
        // The poles stand symmetric about the point, on the ground.
        const std::vector<RecordedPatch> prims = out.primitives();
        const RecordedPatch& p0 = prims[prims.size() - 2];
        const RecordedPatch& p1 = prims[prims.size() - 1];
        EXPECT_NEAR((p0.x(0) + p1.x(0)) / 2, c.x, 1e-3);
        EXPECT_NEAR((p0.z(0) + p1.z(0)) / 2 - gPoleRadius, c.z, 1e-3);
        EXPECT_NEAR(p0.y(0), 7, 1e-4);
    }
    REN_signs_finish();
}

} // namespace
