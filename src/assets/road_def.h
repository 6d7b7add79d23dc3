// Road-network definitions: how every road type of a network looks and what
// lives on it, in memory (RoadDef_t) and on disk (".net", type word "ROADS",
// version 800).
//
// Lateral positions are fractions of the road width: 0 the road's first
// edge, 1 its second, 0.5 the centre line. Heights are metres above the
// road's centre line; viewing distances are metres.
#pragma once

#include "foundation/weighted_list.h"

#include <map>
#include <string>
#include <vector>

struct obj_mod_struct;

// The texture slot of the power lines, filled at world start-up; a definition
// with any WIRE statement gets it as its last texture.
const int road_power_line_slot = 404;

// The least spacing in metres of roadside objects that stand at a spacing;
// a road file with a smaller positive spacing is refused, since a chain would
// get an object every few millimetres.
const float road_min_object_spacing = 0.1f;

struct RoadDef_t {
    // One textured strip of a road type.
    struct SegPart {
        float lod_near = 0, lod_far = 0;
        float lat1 = 0, lat2 = 0;
        float height1 = 0, height2 = 0;
        float s1 = 0, s2 = 0;     // already divided by the SCALE in force when read
        int surface = 0;          // surface code of a hard strip; 0 for a plain one
        std::string surface_name; // empty for a plain strip
    };

    // One power-line wire.
    struct WireSpec {
        float lod_near = 0, lod_far = 0;
        float lat = 0;
        float height = 0; // metres at the poles
        float droop = 0;  // sag as a fraction of height; negative arches upwards
    };

    // One kind of roadside object.
    struct ObjSpec {
        std::string name;                // as written
        obj_mod_struct* model = nullptr; // the object cache's; not owned
        float lat = 0;
        int on_ground = 0;  // 0/1
        float rotation = 0; // degrees added to the road's heading
        float spacing = 0;  // metres between objects; 0 or less: one per piece of road
        // With a spacing: metres along the chain to the first object;
        // without: the fraction of each piece at which its object stands.
        float offset = 0;
    };

    // One line of car traffic.
    struct CarSpec {
        float lat = 0;     // lane position across the road
        float speed = 0;   // metres per second, > 0
        int opposite = 0;  // non-zero: cars drive from the chain's end to its start
        float density = 0; // 0..1; a chain carries length * density * 0.01 cars
        int model_index = 0;
    };

    struct RoadType {
        std::vector<SegPart> segments; // in file order, as the lists below
        std::vector<WireSpec> wires;
        std::vector<ObjSpec> objects;
        std::vector<CarSpec> cars;
        int texture = 0;      // texture number: index into the texture lists
        int has_wires = 0;    // 0/1
        float width = 0;      // metres, > 0
        float length = 0;     // metres of road per texture repeat
        int require_even = 0; // 1: a whole number of repeats between two shape points
        int show_level = 0;   // stored and written back only
        float color_r = 0, color_g = 0, color_b = 0; // 0..1, on the 2-D map
    };

    RoadDef_t() = default;

    // Reads a road file (path relative to the install folder), finding and
    // loading its textures, roadside objects and car models; lon and lat name
    // the degree tile whose scenery libraries offer car models. Returns 1
    // when read; the definition is replaced.
    //
    // Returns 0 when the file is missing or its header is not a version-800
    // "ROADS" header: the definition is then empty. Returns 0 with the
    // definition as it was, after a warning naming the file and the line,
    // when a statement can't be taken: a texture or object that can't be
    // found, a name that is absolute or climbs out of the install folder, a
    // road width of 0 or less, a repeat length of 0, a positive OBJECT
    // spacing below road_min_object_spacing, a road type without a
    // ROAD_TYPE statement or whose texture number names no texture, a car
    // model index outside the list, or a value that is not a finite number.
    // A CAR density outside 0..1 becomes 0 and a speed of 0 or less 1, each
    // after a warning.
    int ReadFromDef(int lon, int lat, const char* path);
    // The same on a road file's bytes in memory; path names the file for the
    // folder its resources are looked for in, and for the warnings.
    int ReadFromDefData(int lon, int lat, const char* path, const unsigned char* data, size_t size);

    // Writes the definition as a road file in its canonical form at a full
    // path (':' and '\\' separate as '/'). The text goes to a new file beside
    // the target, which then replaces it, so a failed write leaves any earlier
    // file as it was. Returns 1 when written; 0, after the warning "Could not
    // save road file", when it couldn't be or when its reader would refuse
    // or mend the text: a value that is not a finite number, a name that is
    // not one word, a file name that starts at the root, a texture, object or
    // car model without a name, a width of 0 or less, a repeat length of 0,
    // an object spacing below road_min_object_spacing, a car speed of 0 or
    // less, a texture number or car model index outside its list (the
    // warning then says which). Every real is written as a plain decimal with
    // as many digits as it needs to read back as the same float, and the
    // limits hold for the value as written: one too small for any decimal is
    // written as 0.
    //
    // The names of a definition read from a file (read_from) are written
    // relative to the folder of full_path, so that the file names the same
    // textures, objects and car models (packages/resource_locate.h,
    // DSF_NameForFolder): into the folder it was read from, every name
    // stays. A name that can't be written from there is refused the same
    // way, the warning saying which and why. Once written, the definition
    // holds the names as written and read_from names the new file.
    int SaveToDef(const char* full_path);

    // Empties the road types and all eight lists.
    void Clear();

    // True when both road types exist and their textures select the same slot.
    bool UsesSameTex(int type1, int type2) const;

    std::map<int, RoadType> road_types;
    // The five texture lists are parallel: entry i of each belongs to
    // texture number i.
    std::vector<std::string> texture_names;
    std::vector<int> textures;     // slots; after the file's, road_power_line_slot when wired
    std::vector<int> lit_textures; // 0: no lit texture
    std::vector<std::string> lit_texture_names;
    std::vector<int> texture_offsets; // depth offset of the texture's drawing layer
    std::vector<int> texture_bridge;  // 1 for a TEXTURE_BRIDGE texture
    std::vector<std::string> car_model_names;
    // For car model i, every model found for its name (possibly none) with
    // its weight; the models are the object cache's.
    std::vector<weighted_list<obj_mod_struct*>> car_models;
    // The road file the names above are relative to (install-relative, as
    // the reader or the writer was given it); empty for a definition not read
    // from a file, whose names are written as they are.
    std::string read_from;
};
