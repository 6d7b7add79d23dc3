// The master region emptied as a test that built tiles into it must leave
// it: every tile deleted, the list and the index cleared.
#pragma once

#include "engine/degree.h"
#include "engine/region.h"

inline void test_region_clear()
{
    for (REN_degree* d : master_region.degrees)
        delete d;
    master_region.degrees.clear();
    master_region.degree_index.clear();
}
