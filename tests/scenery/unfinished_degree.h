// Freeing a degree that a loader filled and nothing finished: its layers'
// display groups are still open. Free of the test framework: the benchmarks
// and the fuzz targets include it too.
#pragma once

#include "engine/degree.h"
#include "engine/layer.h"
#include "gfx/display_list.h"

#include <algorithm>
#include <vector>

// Finalizes each display group of the degree's layers once (layers may share
// one), then deletes the degree.
inline void free_unfinished_degree(REN_degree* d)
{
    std::vector<xdl_group*> groups;
    for (REN_layer* l = d->layers; l; l = l->next)
        if (l->group && std::find(groups.begin(), groups.end(), l->group) == groups.end())
            groups.push_back(l->group);
    for (xdl_group* g : groups)
        xdl_finalize_group(g);
    delete d;
}
