// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The 2-D map of the degree view: its state, the global
// pmap, and the symbols it draws over the terrain (airports, navaids, fixes and other points),
// cut from the interface atlas, with their labels when zoomed in.
#pragma once

#include <string>
#include <vector>

// One queued symbol.
struct plot_2d_struct {
    float x, y;    // interface units
    float heading; // degrees clockwise, 0 pointing up
    int type;      // symbol type (plot_icon)
    // Into vec_apt for type 1, vec_nav for types 4 and 5, vec_fix for
    // type 11; the shown number minus 1 for type 24.
    int index;
    int colour; // palette index of everything the symbol draws
};

// One queued runway label.
struct rnum_2d_struct {
    float x, y; // interface units of the text's start
    std::string text;
};

const int pmap_plot_flag_count = 10;

// [SECTION] Airports of the map

// What the map draws of one airport of the loaded region, in local metres
// of the global reference point.
struct pmap_runway_t {
    float corners[4][3]; // end 0 left, end 0 right, end 1 left, end 1 right
    float psi;           // true heading from end 0 to end 1, degrees
    std::string label0, label1;
};
struct pmap_startup_t {
    double lat, lon; // degrees
    float heading;   // degrees
};
struct pmap_airport_t {
    int index; // into the planet's airport list
    double lat, lon;
    float ele; // metres
    int tower;
    std::vector<pmap_runway_t> runways;
    std::vector<pmap_startup_t> startups;
};
// Moves whenever what REN_hooks.region_airports gives may have changed: the region
// was loaded again (REN_region::finish_region) or the planet's airports were
// read (read_planet_nav). The map asks for its airports again only then.
extern int pmap_airports_serial;
// Moves whenever what the map draws of the loaded scenery may have changed:
// a region loaded (REN_region::finish_region) or a background step done.
extern int pmap_scene_serial;

// [SECTION] The kept picture of the map

// Everything the map's picture depends on besides the scenery (which
// pmap_scene_serial stands for): the view, the frame and window, the plot
// mode and switches, the reference tile and the colours. Plain values,
// compared whole.
struct pmap_view_t {
    float zoom, heading, pitch, viewer[3];
    float frame[4]; // left, bottom, right, top, interface units
    float scr_ox, scr_oy, ui_scale;
    int x_res, y_res;
    int map_is_3d, plot_mode, plot_objects, plot_roads, plot_soft, plot_2D, selected_runway;
    int ilon_wes, ilat_sou;
    float box[4]; // the reference tile's local box: x_min, x_max, z_min, z_max
    float lite_rgb[3], global_alpha;
    int night_vision, airports_serial, scene_serial;
    float reach[4]; // pmap_class::picture_reach
    bool operator==(const pmap_view_t& o) const;
};

// The map's picture as last drawn: its pixels in the map frame's box of the
// window and the view it shows. A picture that asked for
// the next frame while it was drawn (moving water), or whose frame was torn
// by a picture presented while it was drawn (redraw_state), is not kept.
// Of a map with moving water that nothing else asked for, the picture of
// its terrain is kept instead (water 1): what the terrain pass left in the
// box, before the road lines, symbols, labels and scale drawn over it. Its
// pixels are sorted once, when it is first shown again: each one either
// the land's, whatever the water shows (alpha 255), or the water's own as
// the water alone draws it (alpha 0); a map where the water shows through
// anything drawn over it in any pixel (mixed 1) is drawn whole, its water's
// frames in the box of the pixels the water shows in.
struct pmap_picture_t {
    int kept = 0;
    int water = 0;                   // the terrain's picture of a map with moving water
    int sorted = 0;                  // its pixels are sorted into land and water
    int mixed = 0;                   // sorted, and some pixel mixes the water with the land
    int water_box[4] = {0, 0, 0, 0}; // sorted: the bounds of the pixels but the land's, x, y, w, h
    int tex_serial = 0;              // sorted: the texture that holds it, 0 none
    // Sorted: the window's pixels in the box under the terrain pass, which a
    // frame drawing the terrain afresh over the kept land starts from.
    std::vector<unsigned char> under;
    pmap_view_t view;
    int x = 0, y = 0, w = 0, h = 0;  // window pixels, from the bottom left
    std::vector<unsigned char> bgra; // blue, green, red, alpha: the renderer's own order
};

class pmap_class
{
  public:
    pmap_class();

    std::vector<plot_2d_struct> symbols; // queued this frame
    std::vector<rnum_2d_struct> labels;  // queued this frame
    float px_per_nm = 1.0f;              // interface units per nautical mile, measured each map
    int map_is_3d = 0;                   // 0 top-down, 1 oblique
    int plot_flags[pmap_plot_flag_count];
    float zoom = 5.0f;     // top-down zoom; 1 shows the whole tile
    float heading = 45.0f; // oblique view, degrees
    float pitch = 45.0f;   // oblique view, degrees
    float viewer_x = 0.0f; // top-down view centre, local metres
    float viewer_y = 10000.0f;
    float viewer_z = 0.0f;
    // The map frame, interface units; placed by the editor at start-up.
    float frame_left = 0.0f, frame_bottom = 0.0f, frame_right = 0.0f, frame_top = 0.0f;
    float frame_centre_x = 0.0f, frame_centre_y = 0.0f;
    float frame_width = 0.0f, frame_height = 0.0f;
    // The region's airports as REN_hooks.region_airports (then airports_from) gave
    // them when pmap_airports_serial was airports_serial; plot_2d_map asks
    // again once either has changed.
    std::vector<pmap_airport_t> airports;
    int airports_serial = -1;
    void (*airports_from)(std::vector<pmap_airport_t>* out) = nullptr;
    // The picture of the last map drawn, shown again while nothing it
    // depends on has changed. Set keep_picture to 0 to draw every map.
    pmap_picture_t picture;
    int keep_picture = 1;
    // How far the kept picture reaches beyond the frame (interface units:
    // left, bottom, right, top): over what its caller draws around the frame
    // before the map, the same in every frame while the view stays, and
    // leaves out while shows_kept_picture says the picture covers it.
    float picture_reach[4] = {0, 0, 0, 0};
    // Whether plot_2d_map, called now, would show the kept picture.
    bool shows_kept_picture() const;
    // Whether plot_2d_map, called now, would draw the view of the kept
    // picture of the terrain, sorted (mixed or not).
    bool shows_sorted_terrain() const;
    // Whether plot_2d_map, called now, would draw the water alone under the
    // kept picture of the terrain, sorted and not mixed. Should anything but
    // the water ask for frames in that pass, it drops the picture and draws
    // the terrain afresh over the pixels that lay under it, what its caller
    // draws around the frame among them.
    bool shows_kept_land() const;

    // Draws the loaded region into the map frame: terrain or runways, road
    // lines, the queued symbols and labels, and in the top-down view the
    // scale; or, while nothing it depends on changed, the picture it drew
    // last (the queues keep what that drawing queued), or the moving water
    // alone under the terrain's picture it drew last. map_x and map_z receive the local x and z
    // (metres) under the mouse; the last two pointers are not written. Leaves the full-window 2-D
    // view set.
    void plot_2d_map(float* map_x, float* map_z, float*, float*);
    // The zoom that the drawing's zoom-dependent parts (labels, road alpha,
    // course arrows) use: the top-down zoom, or 1, the whole tile, in the
    // oblique view, where the zoom keys change nothing visible.
    float view_zoom() const { return map_is_3d ? 1.0f : zoom; }
    // A key handler of the map's own, with limits on zoom and viewer; the
    // editor's degree view has its own keys and does not call it.
    void poke_pmap(int kind, int key);
};

extern pmap_class pmap;

// The camera of the last map drawing (column-major), kept for the tile
// capture's projection of tile corners.
extern double mv[16];
extern double pr[16];
extern int vp[4];

// Queue a symbol at a local point (metres) or at a latitude, longitude
// (degrees) and elevation (metres), projected with the current camera.
// Return the symbol's position in the queue.
int push_plot_2d_xyz(float x, float y, float z, float heading, int type, int index, int colour);
int push_plot_2d_lle(double lat, double lon, double elevation, float heading, int type, int index,
                     int colour);
// Queues a runway label 10 units from the local point's screen position in
// the direction heading (degrees clockwise from up), centred on that spot.
void push_rnum_2d_xyz(float x, float y, float z, float heading, const std::string& text);

// [SECTION] Rules of the map drawing

// The height (metres) of the top-down camera over a box X by Z metres seen
// in a frame w by h units at zoom.
float pmap_camera_height(float X, float Z, float w, float h, float zoom);
// The height (metres) of the oblique camera over the ground under it, for a
// box X by Z metres around it.
float pmap_oblique_margin(float X, float Z);
// Fog start and end, near and far planes for a camera height.
struct pmap_depths_t {
    float fog_start, fog_end, near_d, far_d;
};
pmap_depths_t pmap_depths(float height);
// Palette colours of the symbols in a plot mode.
struct pmap_colours_t {
    int airport, tower, navaid;
};
pmap_colours_t pmap_colours(int plot_mode);
// Palette colour of the scale of nautical miles in a plot mode: it must read
// on that mode's background.
int pmap_scale_colour(int plot_mode);
// Alpha of the road lines at a zoom: 0.1 at zoom 1, 1.0 from zoom 20.
float pmap_road_alpha(float zoom);
// Step of the scale, nautical miles, for px_per_nm units per mile.
int pmap_scale_step(float px_per_nm);
// Sorts the pixels of a terrain picture of a map with moving water (w x h,
// blue, green, red, alpha) by the same picture drawn with the water flat
// black and flat white: a pixel the same in both is the land's (alpha set
// to 255), one black in the first and white in the second the water's own
// (alpha 0); a pixel of neither kind shows the water through something
// drawn over it (mixed). water_box receives the bounds of every pixel but
// the land's (x, y, w, h; all 0 without water); gives false when any pixel
// is mixed.
bool pmap_sort_land(const unsigned char* black, const unsigned char* white, int w, int h,
                    unsigned char* bgra, int* water_box);

// The interface atlas that the symbols are cut from, 512 x 512 pixels.
const int tex_slot_interface = 375;

// Draws one symbol at (x, y), turned clockwise by heading degrees, in palette
// colour colour. Labels (airport code and name, fix name) follow when the
// zoom is above 2. A type outside the symbol table is a fatal alert: the
// types come only from the program's own code.
void plot_icon(float x, int type, float y, int index, float heading, int colour);
