// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Inflatable groups: the placed scenery of one kind in
// a degree tile, divided into n x n cells, each with its inflatable (engine/inflatable.h). Cells
// near the viewer are inflated, as a background task, one step per frame, layer by layer into
// extruders that file the geometry into the tile; cells far away, or on an edge of the tile
// without a loaded neighbour, are deflated again. Here the group and the inflatables of objects,
// facades, forests, beaches and roads.
#pragma once

#include "engine/bkgndtask.h"
#include "engine/extruder.h"
#include "engine/inflatable.h"

#include <list>
#include <string>
#include <vector>

struct xdl_group;

class REN_inflatablegroup : public REN_bkgndtask
{
  public:
    // Cell states.
    enum { cell_deflated = 0, cell_queued = 1, cell_inflating = 2, cell_inflated = 3 };

    struct inflatable_info {
        REN_inflatable* inflatable = nullptr; // owned by the group; null: none
        int state = cell_deflated;
        int step = 0;       // next step of the current layer
        int step_count = 0; // steps of the current layer; 0 while it is not started
        int layer_index = 0;
        int inflated_before = 0;               // 1 once inflated completely
        xdl_group* group = nullptr;            // display lists of the current layer
        REN_extruder* extruder = nullptr;      // of the current layer; owned
        std::vector<extrude_result_t> patches; // filed into the tile
        std::vector<extrude_result_t> objects;
    };

    // Every cell deflated and without an inflatable.
    REN_inflatablegroup(const char* name, int cells_per_side, float distance, REN_degree* degree);
    // Aborts inflating cells, uncounts inflated ones (their geometry stays in
    // the tile) and deletes the inflatables.
    ~REN_inflatablegroup() override;

    // Cell (i, j) takes the inflatable; the group owns it.
    void add_inflatable(int i, int j, REN_inflatable* inflatable);
    // Appends a layer (may be null) and its flag: non-zero builds the layer
    // through the light extruder.
    void add_layer(REN_layer* layer, int flag);
    // Inflates every cell whose centre lies nearer than the distance to the
    // viewer at local (x, z), unless it sits on an edge of the tile without
    // a loaded side neighbour; deflates the others.
    void queue_for_location(float x, float z, REN_degree* degree);
    void inflate_subgroup(int i, int j);
    void deflate_subgroup(int i, int j);
    // An inflated cell: its filed geometry out of the tile.
    void deflate(inflatable_info* cell);
    // An inflating cell: its extruder, open group and filed geometry dropped.
    void abort(inflatable_info* cell);

    const char* get_name() const override;
    int do_init() override;
    void do_prep() override;
    int do_finalize() override;
    int estimate_remaining() override;
    int is_time_consuming() override { return 0; }

    // Cells inflated, over all groups.
    static int inflated_groups();

    inflatable_info* cell(int i, int j) { return &cells[(size_t)j * n + i]; }

    int n;
    REN_degree* degree; // not owned
    std::string name;
    std::vector<REN_layer*> layers;
    std::vector<int> layer_flags;
    std::vector<inflatable_info> cells; // (i, j) at j * n + i
    std::list<inflatable_info*> cell_queue;
    inflatable_info* current = nullptr;
    float distance; // metres

  private:
    // Takes the cell's filed items out of the tile and frees them.
    void remove_results(inflatable_info* cell);
};

// Cells in state inflated over all groups.
extern int inflate_count;

// The inflatables of this file hold their tile and cell; each builds one
// step per layer. Objects, facades and beaches read the tile's placement bin
// of the cell (i * 4 + j, the groups of these kinds having 4 x 4 cells).
class REN_inflatable_objects : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    const char* get_name() const override { return "Building 3-d Objects"; }
    // Every placement of the cell on the terrain; the layer is not used.
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};

class REN_inflatable_facades : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    const char* get_name() const override { return "Building 3-d Facades"; }
    // The facades of the cell whose texture is the layer state's, each on
    // its footprint set onto the terrain.
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};

class REN_inflatable_beaches : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    const char* get_name() const override { return "Building 3-d Beaches"; }
    // The beaches of the cell whose texture is the layer state's: the lower
    // half, then the upper.
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};

// Forests are not binned: cell (i, j) of an 8 x 8 division of the tile's
// box takes the part inside it of every forest of the layer's texture.
class REN_inflatable_forests : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    const char* get_name() const override { return "Building 3-d Forests"; }
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};

// The tile's road network inside the cell, pass = layer index.
class REN_inflatable_roads : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    const char* get_name() const override { return "Building 3-d Roads"; }
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};
