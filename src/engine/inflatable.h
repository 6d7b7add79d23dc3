// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Inflatables: the units of deferred building. One
// inflatable knows one cell of one degree tile and builds that cell's placements of one kind, step
// by step, into an extruder's receivers; an inflatable group owns those of one kind for a whole
// tile and drives their steps. Here the abstract base and the kinds for object strings, line
// paint and draped polygons.
#pragma once

#include <vector>

class REN_degree;
class REN_layer;
class REN_extrude_patch;
class REN_extrude_object;

class REN_inflatable
{
  public:
    virtual ~REN_inflatable();
    // The text shown for the building task.
    virtual const char* get_name() const = 0;
    // How many steps this inflatable needs for that layer of its group.
    virtual int count_inflate_steps(REN_layer* layer, int layer_index) = 0;
    // One step for that layer: geometry into patches, placements into objects.
    virtual void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                                 REN_extrude_patch* patches, REN_extrude_object* objects) = 0;
    // Lets a kind add layers of its own to its group; the base adds none.
    virtual void generate_layers(std::vector<REN_layer*>& layers, std::vector<int>& flags);
};

// The three kinds read the degree's definitions and placement cell
// (cell_i * 4 + cell_j of its bins) of their kind; the degree is not owned.
// Each needs one step per layer.
class REN_inflatable_cell : public REN_inflatable
{
  public:
    REN_inflatable_cell(REN_degree* d, int i, int j) : degree(d), cell_i(i), cell_j(j) {}
    const char* get_name() const override;
    int count_inflate_steps(REN_layer*, int) override { return 1; }

    REN_degree* degree;
    int cell_i; // 0 .. 3
    int cell_j; // 0 .. 3

  protected:
    int bin() const { return cell_i * 4 + cell_j; }
};

// Every string of the cell into the object receiver; the layer is not used.
class REN_inflatable_string : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};

// The paint of the layer's paint index (its number - layer_markings) of
// every placement whose definition's texture is the layer state's base and
// has that index; nothing for a null layer or one without a state.
class REN_inflatable_paint : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};

// Every draped polygon whose definition's texture is the layer state's base,
// whatever the definition's layer number; nothing for a null layer or one
// without a state.
class REN_inflatable_draped : public REN_inflatable_cell
{
  public:
    using REN_inflatable_cell::REN_inflatable_cell;
    void do_inflate_step(int step, REN_layer* layer, int layer_index, int layer_count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override;
};
