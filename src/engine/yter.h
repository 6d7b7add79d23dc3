// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Terrain heights and surfaces: the table of surface
// codes and the height, normal, surface and wetness of the ground at a point of the local frame,
// found on the height-test triangles of the loaded tiles. One global instance, yter.
//
// Local coordinates are metres around the reference point of geoid: x east,
// y up, z south. Where no triangle lies under a point the ground is the
// planet's sea-level sphere (radius of atmo), 0 at the reference point and
// falling away from it.
//
// Every query names a checker, the slot of query state of one caller: it
// remembers the triangle last found for that caller, so that a run of
// queries inside one triangle costs one containment test each. All queries
// of one checker share it.
#pragma once

#include <string>
#include <vector>

class REN_degree;

// Surface codes of the built-in rows of the surface table.
enum {
    surf_none = 0, // "__none": ground that no height-test triangle covers
    surf_water = 1,
    surf_concrete = 2,
    surf_asphalt = 3,
    surf_grass = 4,
    surf_dirt = 5,
    surf_gravel = 6,
    surf_lakebed = 7,
    surf_snow = 8,
    surf_shoulder = 9,
    surf_blastpad = 10,
    surf_ground = 11, // "__ground"
    surf_object = 12, // "__object"
    surf_builtin_count = 13
};

const int yter_checker_count = 2198; // checkers 0 .. 2197
const int yter_checker_build = 21;   // the scenery builders' checker
const int yter_checker_plane = 0;    // the user's aircraft; 75 .. 2197 are the others'
const int yter_checker_map = 1;      // the degree view's oblique map camera
const int yter_checker_first_other = 75;

class yter_class
{
  public:
    // One record of the surface table. Two records are equal when all eight
    // fields are (floats compared as floats).
    struct surface_info_t {
        float bump_freq1; // radians per metre
        float bump_amp1;  // metres; 0 switches the wave off
        float bump_freq2;
        float bump_amp2;
        float param5; // carried and compared; no query reads it
        int is_wet;   // 1 for water
        int flag1;    // carried and compared
        int flag2;
        bool operator==(const surface_info_t& other) const;
    };

    // The 13 built-in surfaces, every checker empty.
    yter_class();
    ~yter_class();

    // [SECTION] Surface table
    // The code of the dry record (is_wet 0) with these values, appended when
    // the table holds no equal one. Codes never change for the run.
    int make_surface_code(float bump_freq1, float bump_amp1, float bump_freq2, float bump_amp2,
                          float param5, int flag1, int flag2);
    // The code of a built-in name (exact bytes, case-sensitive), or
    // default_code for an empty or unknown name.
    int make_surface_code_from_name(const std::string& name, int default_code) const;
    // The surface that the checker's last full query used; 0 before its first.
    int get_surface_for_find(int checker) const { return surface_for_find[checker]; }

    // [SECTION] Height queries
    // The terrain height at (x, z): the terrain trees only. A point off
    // every triangle gives the sea-level sphere and forgets the checker's
    // triangle.
    float ret_ter_y_hs(float x, float z, int checker);
    // The same, also writing a point of the triangle and its unit normal
    // (three floats each); off the mesh (x, sea level, z) and (0, 1, 0).
    float ret_ter_y_hs(float x, float z, int checker, float* out_point, float* out_normal);
    // The ground for an aircraft (checker 0 or 75 .. 2197; any other is a
    // fatal alert): built geometry of the highest layer first, then the
    // terrain, then the sphere, plus the bumps of the surface found. Writes
    // the point, normal and a third vector (three floats each).
    float ret_ter_y_full(int unused, float x, float z, int checker, float* out_point,
                         float* out_normal, float* out_vec);
    float ret_ter_y_full(int unused, float x, float z, int checker);
    // 1 over wet ground, off the mesh, or within 2500 m of the edge of the
    // loaded region's box.
    int terrain_is_wet(float x, float z, int checker);
    // Whether the checker holds a found triangle.
    int did_find_succeed(int checker) const { return found_pt0[checker] != nullptr; }
    // The same, and the triangle's tile came from a scenery file (not the
    // default water).
    int did_find_succeed_in_found_deg(int checker) const;
    // Forgets every checker's triangle and tile; the surface codes stay. Run
    // whenever a tile is deleted.
    void clear_all_checkers();

    std::vector<surface_info_t> surfaces;   // by surface code; only grows
    std::vector<std::string> surface_names; // the 13 built-in names
    // Per checker: the tile and triangle (its three vertices) last found,
    // its surface code, and the surface of the last full query.
    REN_degree* found_deg[yter_checker_count];
    int surface_for_find[yter_checker_count];
    int found_surface[yter_checker_count];
    const float* found_pt0[yter_checker_count]; // null: no triangle
    const float* found_pt1[yter_checker_count];
    const float* found_pt2[yter_checker_count];

  private:
    bool cache_holds(int checker, float x, float z) const;
    bool find_terrain(int checker, float x, float z);
    bool find_objects(int checker, float x, float z);
    const surface_info_t* surface(int code) const;
};

extern yter_class yter;

// The height at (x, z) of the plane through three points (single precision);
// p0's height where the points are in line or the plane is vertical.
float y_from_tri_vec(const float* p0, const float* p1, const float* p2, float x, float z);

// Installs the terrain height and the surface names as the builders' ground
// (assets/receivers.h).
void yter_install_hooks();
