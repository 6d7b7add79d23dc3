// Facade definitions: how to dress a footprint as a building, in memory
// (FacadeObj_t) and on disk (".fac", type word "FACADE", version 800).
//
// Texture space of a wall type: s runs across the panels (columns), t across
// the floors (rows). x_scale and y_scale are metres per texture unit.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One wall type, chosen for walls from min_width (inclusive) to max_width
// (exclusive) metres long.
//
// s_panels lists the left panels, then the centre (repeatable) panels, then
// the right panels; left + center + right is its length. t_floors lists the
// bottom, middle (repeatable) and top floors the same way. Neighbouring
// spans touch in the texture, since a run of them is drawn as one quad.
struct FacadeWall_t {
    double min_width;
    double max_width;
    double x_scale;
    double y_scale;
    double roof_slope; // inward slope of the top floor in degrees; 0 upright
    std::vector<std::pair<float, float>> s_panels; // (s1, s2)
    int left;
    int center;
    int right;
    std::vector<std::pair<float, float>> t_floors; // (t1, t2)
    int bottom;
    int middle;
    int top;
    FacadeWall_t();
};

// One level of detail, drawn from near_dist up to far_dist metres.
struct FacadeLOD_t {
    float near_dist;
    float far_dist;
    std::vector<FacadeWall_t> walls; // in file order
    std::vector<double> roof_s;      // one per ROOF statement
    std::vector<double> roof_t;      // same length as roof_s
    FacadeLOD_t();
};

struct FacadeObj_t {
    std::string texture;     // day texture, as written: relative to the file's folder
    std::string texture_lit; // night texture; empty for none
    int tex_ref;             // texture slot of the day texture
    int tex_lit_ref;         // texture slot of the lit texture; 0 for none
    int ring;                // 1: closed loop with a roof; 0: open chain of walls
    int two_sided;           // 1: both sides of every wall are drawn
    float no_blend;          // alpha cut-off for drawing without blending; 0 unset
    std::vector<FacadeLOD_t> lods;
    int hard_roof; // surface code of the roof of the first LOD; 0 none
    std::string hard_roof_name;
    int hard_wall; // surface code of the walls of the first LOD; 0 none
    std::string hard_wall_name;
    // The facade file the texture names are relative to (install-relative,
    // as the reader or the writer was given it); empty for a facade not read
    // from a file, whose names are written as they are.
    std::string read_from;
    FacadeObj_t();
};

// The bound on the work one wall builds: at most kFacadeMaxPanels panels
// across and kFacadeMaxFloors floors up, far above any real facade. A file
// whose wall types define panels narrower, or floors lower, than
// kFacadeMinSpanMetres on average (at a float's precision, as the file holds
// them) asks for more than that on an ordinary wall and is refused on
// reading, and the writer writes no such file; the builder never goes past
// the caps either way.
const int kFacadeMaxPanels = 4096;
const int kFacadeMaxFloors = 1024;
const double kFacadeMinSpanMetres = 0.01;

// Reads a facade file (path relative to the install folder) into fac and
// locates and loads its textures. Returns 1 when the file was read to its
// end. Returns 0, with fac reset and holding what was read before the fault,
// for a file that can't be opened (missing, a folder, behind a loop of
// links, not readable): quietly, or with warn_unopened after a warning
// naming the file and the system's reason. The same after a warning naming
// the file and the fault for a wrong header, a statement that comes before
// the LOD or wall it needs, a wall type whose panels or floors break the
// bound above, or a number that is not one or is too large for a float
// (with its line).
// Returns 0 with fac untouched, after a warning, when a named texture can't
// be found or decoded, or its name can't be a path in the install folder (too
// long, or holding the install folder's own path). An empty texture name is
// no texture.
int ReadFacadeObjFile(const char* path, FacadeObj_t& fac, bool warn_unopened = false);

// Writes fac as a facade file in its canonical form (path relative to the
// install folder). The text goes to a new file beside the target, which then
// replaces it, so a failed write leaves any earlier file as it was. A facade
// that FacadeObjUnwritable refuses is not written, and *why (when given) is
// its reason. Returns 1 when everything was written, else 0, with *why the
// system's reason when the write failed.
//
// The texture names of a facade read from a file (read_from) are written
// relative to the folder of path, so that the file names the same pictures
// (packages/resource_locate.h, DSF_NameForFolder): into the folder it was
// read from, they stay. When a name can't be written from there nothing is
// written and *why (when given) says which and why. Once written, fac holds
// the names as written and read_from names the new file.
int SaveFacadeObjFile(const char* path, FacadeObj_t& fac, std::string* why = nullptr);

// Why the facade can't be written so that the reader takes it back, or "":
// a number that is not finite, or a wall type whose SCALE and spans, as
// their text reads back, break the reader's bound on the spans above. The
// reason names the part (LOD, wall, panel or floor, by index from 0), the
// field and its value.
std::string FacadeObjUnwritable(const FacadeObj_t& fac);

// Appends the text from begin up to (not including) end to the vector of
// strings at vec; returns 1. A callback for splitting routines that report
// words by their bounds.
int TokenizeVector(const char* begin, const char* end, void* vec);
