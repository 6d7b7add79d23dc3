// Forest definitions: the tree types of one kind of forest, all cut from one
// texture, in memory (forest_info_struct) and on disk (".for", type word
// "FOREST", version 800).
//
// Texture coordinates are fractions of the texture (0 to 1), t counted from
// the bottom. Tree types are grouped in layers; each layer may put one tree
// on every point of a grid over the forest's polygons.
#pragma once

#include <string>
#include <vector>

// One tree type: a rectangle of the texture and how the tree stands.
struct tree_info_struct {
    float s1 = 0;     // left edge of the rectangle
    float sc = 0;     // trunk across the rectangle, a fraction of its width from s1
    float s2 = 0;     // right edge
    float t1 = 0;     // bottom edge
    float t2 = 0;     // top edge
    float aspect = 0; // rectangle width over height in texture units; set by the reader
    float min_h = 0;  // height range, metres
    float max_h = 0;
    int quads = 0;     // crossed vertical quads per tree: 1 to 4 (others draw nothing)
    float percent = 0; // share of this type among the layer's grid points
    std::string comment;
};

struct tree_layer_struct {
    std::vector<tree_info_struct> trees; // in file order
};

struct forest_info_struct {
    int texture = 0; // texture slot of the forest texture; 0 none
    // In the order their layer numbers first appear in the file; the numbers
    // themselves are not kept (written back as 0, 1, 2 ...).
    std::vector<tree_layer_struct> layers;
    float lod = 20000;     // metres beyond which no tree is drawn
    float spacing_x = 100; // grid spacing, metres
    float spacing_z = 100;
    float random_x = 0; // largest sideways jitter of a tree, metres
    float random_z = 0; // > 0: rows four times as dense, each point a quarter as likely
};

// Reads a forest file (path relative to the install folder) and loads its
// texture. Returns 1 when read; forest is replaced.
//
// Returns 0 when the header is not a version-800 "FOREST" header (a missing
// file too): forest then holds the defaults and no layers.
//
// Returns 0 with forest as it was, after a warning naming the file and the
// line, when a statement can't be taken: a TREE whose width or height (as
// the writer would write it, to six decimals) is not greater than 0, a
// SCALE_X or SCALE_Y of 0, a SPACING of 0 or less, a value that is not a
// finite number, or a texture that can't be found. An empty texture name is
// no texture. What is taken, io_write_forest writes: a spacing or a tree it
// would refuse (io_forest_unwritable) is refused here in its words.
int io_read_forest(const std::string& path, forest_info_struct& forest);

// The same on a forest file's bytes in memory; path names the file for the
// folder its texture is looked for in, and for the warnings.
int io_read_forest_data(const std::string& path, const unsigned char* data, size_t size,
                        forest_info_struct& forest);

// Why forest can't be written so that it reads back, naming the value: the
// part (the forest's own, or "Layer 2, tree 1 (oak)": the lists' rows, from
// 1), the field (the editor's label, or the width "S2 - S1" and height
// "T2 - T1" of a tree) and what it holds: a value that is not a finite
// number, a tree's width or height or a spacing that is not greater than 0
// as written (s1 past s2, t1 past t2), a tree whose written values the
// reader would refuse once read back (a width over height, or a trunk over
// width, no longer finite: the field names what it is made of), a comment
// with a line end. "" when every value can be written.
std::string io_forest_unwritable(const forest_info_struct& forest);

// Writes forest as a forest file in its canonical form (path relative to the
// install folder; ':' and '\\' separate as '/'). The text goes to a new file
// beside the target, which then replaces it, so a failed write leaves any
// earlier file as it was. What it writes is written again as the same text
// once read back: a tree's width, height and trunk are written as the texts
// whose read-back edges and fraction the next save finds them from again.
// Returns 1 when everything was written; 0 when it couldn't be (errno then
// holds the system's word), or when a value could not be read back
// (io_forest_unwritable: *why, when given, says which, and errno is as it
// was before the call). Nothing is reported here: the caller reports.
//
// TEXTURE names the texture slot's picture relative to the folder of path,
// as the reader finds it from there (packages/resource_locate.h,
// DSF_NameFromFolder): for a picture beside the file, its file name. When
// no name can be written, nothing is written and *why (when given) says so.
int io_write_forest(const std::string& path, const forest_info_struct& forest,
                    std::string* why = nullptr);
