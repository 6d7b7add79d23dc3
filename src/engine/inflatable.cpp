/*
 * Builds the strings, line paint and draped polygons of one cell of a degree tile, one step per
 * call from the group's build task. Each step walks the degree's placement bin of its kind, looks
 * up each placement's definition by index and hands both to a build function, which writes into
 * the receiver passed in. Paint and draped polygons also compare textures with the layer, so the
 * same bin is walked once per layer and each pass picks out its own part.
 */
#include "engine/inflatable.h"

#include "assets/feature_defs.h"
#include "assets/layer_numbers.h"
#include "assets/paint_drape.h"
#include "engine/degree.h"
#include "engine/graphstate.h"
#include "engine/layer.h"

REN_inflatable::~REN_inflatable() {}

void REN_inflatable::generate_layers(std::vector<REN_layer*>&, std::vector<int>&) {}

// Strings, paint and draped polygons all show as lights being built.
const char* REN_inflatable_cell::get_name() const
{
    return "Building 3-d Lights";
}

void REN_inflatable_string::do_inflate_step(int, REN_layer*, int, int, REN_extrude_patch*,
                                            REN_extrude_object* objects)
{
    for (const REN_bezier_placement& p : degree->string_bins[bin()]) {
        // A placement whose definition index lies outside the list is skipped, here and in the two
        // kinds below.
        if (p.def_index < 0 || p.def_index >= (int)degree->string_defs.size()) continue;
        REN_build_obj_string(degree->string_defs[p.def_index], p, objects);
    }
}

void REN_inflatable_paint::do_inflate_step(int, REN_layer* layer, int, int,
                                           REN_extrude_patch* patches, REN_extrude_object*)
{
    if (!layer || !layer->state) return;
    // For a layer numbered layer_markings + 2 the index is 2; a definition with two entries in
    // s_left then gives nothing, as its last index is 1.
    const int index = layer->number - layer_markings;
    for (REN_bezier_placement& p : degree->paint_bins[bin()]) {
        if (p.def_index < 0 || p.def_index >= (int)degree->paint_defs.size()) continue;
        const REN_line_paint_def& def = degree->paint_defs[p.def_index];
        if (!layer->state->matches_base(def.texture)) continue;
        if (index < 0 || index >= (int)def.s_left.size()) continue;
        REN_build_line_paint(&def, &p, patches, &degree->terrain_tree, index, nullptr);
    }
}

void REN_inflatable_draped::do_inflate_step(int, REN_layer* layer, int, int,
                                            REN_extrude_patch* patches, REN_extrude_object*)
{
    if (!layer || !layer->state) return;
    for (REN_bezier_placement& p : degree->draped_bins[bin()]) {
        if (p.def_index < 0 || p.def_index >= (int)degree->draped_defs.size()) continue;
        const REN_draped_poly_def& def = degree->draped_defs[p.def_index];
        if (layer->state->matches_base(def.texture))
            REN_build_draped_poly(&def, &p, patches, &degree->terrain_tree, nullptr);
    }
}
