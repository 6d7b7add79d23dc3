// The road editor: one road-network definition (".net") at a time, the road
// type being edited chosen by the test road's type number, the panels of its
// segments, wires, objects and cars, and above them a 3-D preview of that
// type on a straight test road 200 m long, built every frame by the road
// builder exactly as scenery builds it, with its objects and driving cars.
//
// The road path `road_path` is relative to the install folder (empty until a
// file is opened or saved); it joins `app_path` only when a file is written.
// "Open Roads", "Save Roads" and Space (read the file again) are the file
// commands. The changed mark `roa_is_dirty` is set by every edit of the
// definition and cleared by a file read or written; Open Roads and the
// program's end ask about it (check_save_roa), Space doesn't.
//
// Main thread only, with the GL context current. The file panel is a modal
// screen with a frame loop of its own, so no road frame runs while it is up.
#pragma once

#include "assets/receivers.h"
#include "assets/road_data.h"
#include "assets/road_def.h"

#include <string>
#include <vector>

// [SECTION] The document and the test road

extern RoadDef_t roads;        // the edited road-network definition
extern std::string road_path;  // its file, relative to the install folder
extern int roa_is_dirty;       // 1 after an edit not yet written or read over
extern RoadData roa_data;      // the preview's test road
extern RoadChain_t* roa_chain; // its one chain; its type number is the edited road type

// Kind of part the part panel edits, and the edited index of each kind.
enum { roa_kind_segments = 0, roa_kind_wires = 1, roa_kind_objects = 2, roa_kind_cars = 3 };
extern int roa_play_type;
extern int roa_ed_seg, roa_ed_wire, roa_ed_obj, roa_ed_car;
extern int roa_chain_type; // the number "<-add type" creates
extern int roa_copy_from;  // the road type "Copy from" copies

// The edited road type, or null when the definition has none of the test
// chain's number (or before the first road frame).
RoadDef_t::RoadType* roa_current_type();

// [SECTION] Per frame

// The road screen, once per frame in the road mode: on its first call the
// test road, then the three panels, the preview (when the definition has a
// texture), the 2-D projection again; the frame's wheel steps are used up.
void handle_roa();

// Keys of the road screen, typed characters only: '=', '+', '-' and '_' add
// 1, 2, -1 and -2 wheel steps (zooming the preview under the mouse); Space
// reads the road path again, unsaved edits dropped. Others do nothing.
void handle_roa_key(int type, int code);

// The document, the test road, the view and the selections back to their
// start values.
void roa_reset();

// [SECTION] File commands

// "Open Roads": the unsaved-changes question (check_save_roa), then the
// open panel from the road path; the chosen file is read
// into a definition of its own, which replaces the document and makes the
// chosen file the road path only when it was read. Otherwise the document,
// the road path and the mark stay as they were, after a warning.
void roa_open();

// The unsaved-changes question that Open Roads and the program's end ask,
// naming the road path (or, with none yet, language text 680). Returns
// non-zero to go on: at once without changes, after "save" (1) only when
// the definition was written, and after "don't save" (any answer but 1 and
// 3). Returns 0 for "cancel" (3). "Save" writes the road path, with no
// panel; only a network without one yet gets the save panel of "Save
// Roads". Written, the network is saved whatever its command does next.
int check_save_roa();

// "Save Roads": the save panel from the road path; the chosen name with
// ".net" appended is written (logged as " Saving: " and the full path) and
// becomes the road path, the mark cleared. In another folder the file names
// the same textures and objects from there, and the document takes the
// names as written (the writer refuses, with its warning, a name that can't
// be written from there). A path too long, a definition
// that would not read back (roa_unreadable_part), or a write that failed is
// a warning naming the path; nothing is written, the road path and the mark
// stay.
// Returns 1 when written.
int roa_save();

// What of the definition a road file could not hold so that it reads back:
// a road type on a texture the definition lacks, an object without an
// object file, a car of a car model the definition lacks. "" when none.
std::string roa_unreadable_part();

// Reads the road path again (Space). Returns 1 when read.
int roa_reread();

// The name under which an object chosen in the file panel (install-folder
// relative) is written into the road file at road_path: relative to that
// file's folder, climbing with "../" where it must, as the reader looks
// names up. Without a road path the chosen path itself.
std::string roa_object_name(const std::string& road_file, const std::string& chosen);

// The other way: the install-relative path of an object name of the road
// file at road_file, the name after that file's folder with each "name/.."
// step taken out, folders joined with '/'. A ".." with no folder left to
// take stays.
std::string roa_object_path(const std::string& road_file, const std::string& name);

// [SECTION] The panels (road_panels.cpp)

// The three panels of the road screen: the file buttons, the road-type
// choice and the road type's fields; the part kind with its add and delete
// buttons; the fields of the edited part.
void roa_panels();

// [SECTION] The preview (road_preview.cpp)

// The preview's frame, interface units.
constexpr float roa_prev_l = 10;
constexpr float roa_prev_b = 300;
constexpr float roa_prev_w = 1004;
constexpr float roa_prev_h = 408;

// One object placement the builder handed over in this frame.
struct VmkObjPlacement {
    double x, y, z;         // local metres; y 0 for an object on the ground
    double heading;         // degrees, from the builder
    int on_ground;          // the builder's flag
    obj_mod_struct* object; // not owned
};
extern std::vector<VmkObjPlacement> sObjs;

// Bounds of every vertex drawn in this frame (reset to +9.9e9 / -9.9e9 at
// its start), and the framing taken from the bounds of the frame before:
// their centre and the squared length of their diagonal.
extern float roa_model_min[3], roa_model_max[3];
extern float roa_model_ctr[3];
extern float roa_model_radius_sqr;
extern float roa_preview_psi;  // camera heading, degrees
extern float roa_preview_the;  // camera elevation, degrees
extern float roa_preview_zoom; // scale of the model

// Draws each primitive at once in immediate mode: triangles, strips, fans,
// quads, quad strips, line strips and points (codes 0-4, 6, 7); every other
// code (lines, the begin-state and reset calls) draws nothing. Each vertex
// drawn widens roa_model_min / roa_model_max.
class extrude_draw_gl : public REN_extrude_patch
{
  public:
    ~extrude_draw_gl() override;
    void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override;
};

// Appends each placement to sObjs; one on the ground stands at height 0.
class obj_save_for_roads : public REN_extrude_object
{
  public:
    ~obj_save_for_roads() override;
    float extrude_obj(float x, float y, float z, float heading, bool on_ground, float tag,
                      obj_mod_struct* obj) override;
    void extrude_obj_lonlat(double lon, double lat, float heading, float tag, obj_mod_struct* obj,
                            float* out_xyz) override;
};

// The preview: frame, projection, camera, one pass per texture of the
// definition, the objects, the cars, the framing of the next frame and the
// mouse. Nothing when the definition has no texture.
void roa_preview();

// The framing of the next frame from this frame's bounds. A frame that drew
// no geometry keeps the framing it had.
void roa_frame_from_bounds();

// Where a car of a car line is at time t seconds on a road from p1 to p2
// (swapped for a car driving the opposite way) of the given width: it runs
// from its start to its end in length / speed seconds and starts again; a
// car of speed 0, or on a road without length, stands at its start.
struct roa_car_place {
    float x, y, z;
    float heading; // degrees
};
roa_car_place roa_car_at(const float p1[3], const float p2[3], const RoadDef_t::CarSpec& car,
                         float width, double t);

// What the preview's cars are drawn with: the model-view matrix (the
// preview's zoom in it) and the projection, column-major, the viewport in
// window pixels, and the pixels a point or line reaches beyond its vertex.
struct roa_car_view {
    double mv[16], proj[16];
    int vp[4];
    int reach;
};

// Widens box (window pixels [box[0], box[2]) x [box[1], box[3]), x0 >= x1
// while empty) by the pixels a car of `model` placed at `at` covers, seen
// through view: the model's box placed as plot_obj places it, projected,
// with a pixel round it and the reach of points and lines where the model
// has any; the whole viewport when a corner stands at or behind the eye;
// nothing when every corner stands behind the near plane (nothing of it is
// drawn). Cut at the viewport, which points and lines pass by their reach,
// and at the window. False when the pixels can't be bounded so (animated
// parts, lights drawn as quads of their own size).
bool roa_car_box(const roa_car_view& view, obj_mod_struct* model, const roa_car_place& at,
                 int box[4]);

// The time (seconds) from which a car drawn at t shows otherwise in the
// preview seen through view. `box` is the box (min x, y, z, max x, y, z) of
// every model the car shows, null when unknown. A car wholly behind the near
// plane at t shows nothing until a corner comes in front of it, driving or
// at the start of its next lap: that time, or HUGE_VAL when it never comes
// in front; one with a corner at or behind the eye at once (t); otherwise
// once it has moved a window pixel or changed its model, whichever comes
// first.
double roa_car_moves_at(const roa_car_view& view, const float p1[3], const float p2[3],
                        const RoadDef_t::CarSpec& car, float width, double t, const float* box);

// The car lines of the last drawn preview whose car stood wholly behind the
// near plane then, nothing of it drawn.
int roa_cars_behind_eye();

// The mouse over the preview (edges included): wheel steps zoom by 1.0625
// each and are used up; a drag turns the view 90 degrees per width or height
// of the preview.
void roa_preview_mouse();

// The placements, the bounds, the framing and the view back to their start
// values: heading 10, elevation 20, zoom 1, previous diagonal 100 m.
void roa_preview_reset();
