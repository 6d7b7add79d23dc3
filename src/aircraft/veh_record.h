// Layer: aircraft, above scenery; it includes only the folders below it.
// The aircraft definition record `veh_class` with its engines, wings, parts,
// landing gear, doors, attached objects, airfoils, weapons and objects, and
// the flight state `flt_class` that an aircraft points to.
//
// Positions are metres in the aircraft's frame: x lateral, y vertical, z
// longitudinal, positive aft. Angles are degrees (turned into radians with
// degtorad before any sine or cosine), weights kilograms.
//
// All airframe parts share one index:
//   0..7    props (prop k: foil = wing record k, engine record k)
//   8..17   wings in left/right pairs, even on the left; the right wing of a
//           pair is copied onto the left one by the automatic settings
//   18, 19  centre wings;  20..39 further wings
//   40..47, 48..55  per-prop foils, 40 + k and 48 + k belong to prop k
//   56..76  bodies;  77..84 prop bodies (77 + k of prop k);
//   85..94  gear bodies (85 + g of landing gear g)
//
// Counts read from data (engn_count, prop_count, piece_count, tank_count)
// may be anything; every loop over them keeps to the array it indexes. An
// index a caller passes is the caller's to keep in range (asserted).
//
// Nothing in the editor fills `veh` or `flt`; both stay empty from start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// [SECTION] Sizes
constexpr int veh_engn_max = 8;    // engines and props
constexpr int veh_wing_max = 56;   // wing records, 0..7 the prop foils
constexpr int veh_part_max = 95;   // airframe parts
constexpr int veh_gear_max = 10;   // landing gears
constexpr int veh_door_max = 20;   // doors
constexpr int veh_door2_max = 4;   // doors of the second list
constexpr int veh_att_max = 24;    // attached objects (each list)
constexpr int veh_wpn_max = 25;    // weapons
constexpr int veh_obj_max = 24;    // objects
constexpr int veh_piece_max = 10;  // spanwise pieces of a wing
constexpr int veh_sta_max = 11;    // stations: the ends of the pieces
constexpr int veh_tank_max = 9;    // fuel tanks
constexpr int veh_afl_names = 4;   // airfoil files of a wing record
constexpr int veh_name_size = 40;  // tail number, airfoil names, text_c
constexpr int veh_text_size = 500; // text_a, text_b, attached object paths
constexpr int veh_surf_groups = 12;
constexpr int veh_ins_max = 300;       // instrument panel places
constexpr int veh_grid_sta = 20;       // stations of a body or weapon shape
constexpr int veh_grid_pts = 18;       // points of each station
constexpr int veh_old_wide_max = 1193; // aircraft-wide values only older files supply
constexpr int veh_old_ramp_max = 10;   // the ramp that older files give a count for
constexpr int veh_old_switches = 10;   // switches that older files lacked
constexpr int wpn_name_count = 4;

// First indices of the part kinds.
constexpr int veh_part_wing = 8;       // first wing
constexpr int veh_part_foil_a = 40;    // first per-prop foil of the first set
constexpr int veh_part_foil_b = 48;    // first per-prop foil of the second set
constexpr int veh_part_body = 56;      // first body
constexpr int veh_part_prop_body = 77; // prop body of prop 0
constexpr int veh_part_gear_body = 85; // gear body of gear 0

// Engine types (they have no names): which group each belongs to.
bool veh_type_drives_prop(int type); // 0, 1, 2, 3, 7, 8
bool veh_type_is_recip(int type);    // 0, 1
bool veh_type_is_jet(int type);      // 4, 5
bool veh_type_is_rocket(int type);   // 6, 7

// Prop types of an engine record.
constexpr int prop_type_fixed = 0;
constexpr int prop_type_helo = 3; // a helicopter rotor (adjustable pitch)
constexpr int prop_type_other = 5;
constexpr int prop_type_none = 8;

// Search types of has_this_engn and has_this_thru.
enum {
    veh_engn_any = 0,    // any engine
    veh_engn_prop = 1,   // drives a prop
    veh_engn_recip = 2,  // reciprocating
    veh_engn_jet = 3,    // jet
    veh_engn_rocket = 4, // rocket
    veh_thru_prop = 5,   // a prop within prop_count
    veh_thru_driven = 6, // a prop that is turned
};

// The value of a status entry for an item that is gone.
constexpr int fail_stat_gone = 6;

// A texture rectangle: s-low, t-low, s-high, t-high, each for the first face
// [0] and the second [1]; fractions of a texture sheet.
struct veh_st_rect {
    float s_lo[2];
    float t_lo[2];
    float s_hi[2];
    float t_hi[2];
};

// [SECTION] The records of the lists

struct veh_engn_class {
    int type;         // engine type 0..8
    int prop_type;    // 0 fixed pitch; 1, 2, 3, 4, 7 adjustable; 3 a rotor; 5; 8 no prop
    float pitch_fine; // pitch limits of the prop; coarse is the larger
    int engn_i1;      // from older files
    float pitch_coarse;
    int engn_i2;                      // from older files
    float engn_v[13];                 // from older files
    float piece_angle[veh_piece_max]; // degrees, direction of each foil piece in x-z
    float piece_b[veh_piece_max];     // from older files
};

// A control surface over the pieces of a wing: on[k] nonzero where piece k
// carries it; start is the first such piece, end one past the last.
struct veh_surf_group {
    int on[veh_piece_max];
    float start, end;
};

struct veh_wing_class {
    int is_left;
    float side; // -1 on the left, +1 otherwise
    char afl_name[veh_afl_names][veh_name_size];
    int piece_count;             // spanwise pieces, at most 10
    float chord_root, chord_tip; // m
    float semilen;               // semi-length, m
    float piece_len;             // semilen / piece_count
    float foil_f1, foil_f2, foil_f3;
    float dihedral; // degrees
    float foil_f4, foil_f5;
    int wing_i1; // from older files
    float foil_f6, foil_f7;
    float cg_frac;
    int wing_i2;      // from older files
    float wing_f1[2]; // from older files
    int wing_i3;      // from older files
    float wing_f2[9]; // from older files
    bool ahead_of_cg;
    float piece_area[veh_piece_max]; // m^2
    float piece_mac[veh_piece_max];  // mean aerodynamic chord of each piece, m
    float piece_v1[veh_piece_max], piece_v2[veh_piece_max], piece_v3[veh_piece_max],
        piece_v4[veh_piece_max], piece_v5[veh_piece_max], piece_v6[veh_piece_max],
        piece_v7[veh_piece_max], piece_v8[veh_piece_max];
    veh_surf_group surf_1, surf_2, surf_3, surf_4, surf_5, surf_6, surf_7, surf_8, surf_9, surf_10;
    int surf_flags_x[veh_piece_max]; // per-piece flags without a range
    veh_surf_group surf_11;
    float piece_v9[veh_piece_max];
    veh_surf_group surf_12;
    int tip_mode;
    float tip_value, tip_scale;
    // Prop foils: station positions relative to the hub.
    float sta_x[veh_piece_max], sta_y[veh_piece_max], sta_z[veh_piece_max];

    // The twelve control-surface groups in order, surf_1 first.
    veh_surf_group* surf(int n);
};

// A body's or weapon's shape: stations along it, points around each, x y z.
struct veh_grid {
    float grid[veh_grid_sta][veh_grid_pts][3];
};

// A part's shape and the values that older files give beside it.
struct veh_part_shape {
    float x_b, x_c, y_b, y_c, z_b, z_c; // beside the part's x, y and z
    float scale;                        // 1 for a converted older aircraft
    float ref;                          // aircraft-wide
    float f[3];
    float grid[veh_grid_sta][veh_grid_pts][3]; // as veh_grid's
};

struct veh_part_class {
    int exists;
    float x, y, z; // m
    std::int32_t part_aux;
    int st_page; // 1: t on a 256-pixel sheet, else a 1024-pixel one
    float tex_s_lo[2], tex_t_lo[2], tex_s_hi[2], tex_t_hi[2];
    int mesh_n_a, mesh_n_b; // mesh resolution: how much of the grid is used
    veh_part_shape shape;
};

struct veh_gear_class {
    int type; // 0 none; 1 never a main gear
    int kind_flag;
    float leg_len; // m
    float leg_ratio;
    float y_off;                // m
    float leg_sub;              // m
    float att_x;                // m
    float ang_src_a, ang_src_b; // degrees
    float att_y, att_z;         // m
    float ang_a, ang_b;         // degrees, the leg's direction
    float gear_f[13];           // from older files
};

struct veh_door_class {
    int present;
    float door_f[3];     // from older files
    float angle;         // degrees, 0..360
    float door_g[3];     // from older files
    float area;          // m^2
    float grid[4][4][3]; // sixteen points spanning the door
    veh_st_rect st;

    // The grid and the area from the four corners a, b, c, d (x, y, z each):
    // a to d and b to c are the two sides, a to b the first row.
    void set_door_geo(float* a, float* b, float* c, float* d);
};

// An attached object; the conversion of older aircraft fills it.
struct veh_att_class {
    char path[veh_name_size];
    int att_i[2];   // from older files
    float att_f[6]; // from older files
};

// Airfoil data of one wing record; only afl_a and afl_b are used here.
struct afl_class {
    float afl_a, afl_b;
};

// The fields in the order the conversion of older weapons fills them;
// those marked "kept" it leaves alone.
struct wpn_class {
    int kind_a, kind_b;
    float kept_a[3];
    float val_a[8];
    int val_i;
    float val_b[3];
    float kept_b[2];
    float val_c[37];
    char name[wpn_name_count][veh_name_size];
    float val_d[12];
    float val_e[4];
    veh_st_rect st;
    float val_f;
    int mesh_n_a, mesh_n_b; // how much of the grid the shape uses
    veh_grid shape;
    std::vector<float> data; // the weapon's own values
};

struct obj_class {
    std::int32_t word[7];
};

// [SECTION] The aircraft definition

struct veh_gauge {
    float lo, mid, hi;
};
struct veh_gauge_scaled {
    float lo, mid, hi, scale;
};

class flt_class;

// Every value of the definition before keep_word, in one block that
// clear_veh zeroes whole.
struct veh_fields {
    // Identity texts, NUL-terminated.
    char tail_num[veh_name_size];
    char text_a[veh_text_size];
    char text_b[veh_text_size];
    char text_c[veh_name_size];

    // Speeds and limits.
    float ref_value_a;
    float vne; // never-exceed speed
    float src_block[9];
    int limit_on[21];
    float limit_val[21]; // entry k used where limit_on[k]

    // Engines (the values are shared by all engines).
    int engn_count;         // 0..8
    int prop_count;         // 0..8
    float throttle_max;     // highest throttle ratio
    float throttle_rev_max; // highest throttle ratio in reverse
    int lever_map_req;      // 0 a lever per engine, 1 one lever for all, -1 done
    int has_reverse;
    float engn_power; // reciprocating or turbine engines
    float mp_max;     // maximum manifold pressure
    float rpm_idle, rpm_redline;
    float jet_thrust;
    float jet_area; // compressor area
    float rocket_thrust[3];
    float engn_limit[6];
    float engn_min_ratio;
    int opt_aux;
    float aux_src_a, aux_src_b;

    // Derived flags (autoset_veh).
    int has_surf_a, has_surf_b, has_surf_c;
    int has_prop5;
    int helo_prop; // some prop is a rotor
    int helo_prop_idx;
    int has_surf_d;

    // Weight and balance.
    veh_st_rect st_misc;
    float wrudder_z; // water rudder position
    float wrudder_area;
    float cg_z;         // centre of gravity
    float weight_empty; // kg
    float fuel_max;
    float weight_max; // kg
    int tank_count;
    float tank_ratio[veh_tank_max]; // share of the fuel in each tank
    int prop_hide_flag;
    float surf_gate_a, surf_gate_b;

    // Autopilot.
    int cus_auto; // the designer set the values himself
    float ap_0, ap_1, ap_2, ap_3, ap_4, ap_5, ap_6, ap_7, ap_8, ap_9, ap_10, ap_11, ap_12, ap_13,
        ap_14;

    // Gear summary.
    int has_gear;
    int gear_main_idx;

    // FADEC.
    int fadec_flag;
    float aux_src_c;
    float floor_a, floor_b; // kept at 1 or more
    float pair_a, pair_b;
    int pair_set;
    int cus_fadec; // the designer set the values himself
    float fadec_a, fadec_b, fadec_c;

    // Gear textures: one rectangle per gear item.
    int st_gear_set;
    float st_gear_s_lo[veh_gear_max], st_gear_t_lo[veh_gear_max], st_gear_s_hi[veh_gear_max],
        st_gear_t_hi[veh_gear_max];

    // Colours and specific fuel consumption.
    float col_a[3], col_b[3];
    float ref_value_b;
    float sfc_rocket;
    float sfc_prop_alt_lo, sfc_prop_a, sfc_prop_b, sfc_prop_alt_hi, sfc_prop_c, sfc_prop_d,
        sfc_prop_min;
    float sfc_jet_alt_lo, sfc_jet_a, sfc_jet_b, sfc_jet_alt_hi, sfc_jet_c, sfc_jet_d, sfc_jet_min;

    // Gauges.
    veh_gauge gauge_1, gauge_2, gauge_3, gauge_4, gauge_5, gauge_6, gauge_7, gauge_8, gauge_9,
        gauge_10;
    veh_gauge_scaled gauge_11, gauge_12, gauge_13, gauge_14;
    veh_gauge gauge_15, gauge_16;
    int aux_set;
    float aux_block[15];
    float trim_block[9];
    float trim_c, trim_d;

    // Foil stations: the ends of pieces 0..9 of every wing record.
    float foil_station_z[veh_wing_max][veh_sta_max];
    float foil_chord_ratio[veh_wing_max][veh_sta_max];

    // Options.
    int opt_a_on;
    float opt_a_ratio;
    int opt_b_on;
    float opt_b_ratio;
    int opt_c_on[4], opt_d_on[4];
    float opt_c_ratio, opt_ratio;
    std::int32_t opt_val_a, opt_val_b, opt_val_c, opt_val_d;
    float opt_d_ratio;
    int unit_set;
    float unit_block[6];
    float def_ten;

    // Engine levers.
    int lever_count;
    int engn_lever[veh_engn_max]; // the lever of each engine
    int prop_engn[veh_engn_max];  // the engine of each prop
    int engn_lever_flag[veh_engn_max];

    // The instrument panel: an instrument identifier per place (-1 empty)
    // and three values of the same place.
    int panel_id[veh_ins_max];
    float panel_v1[veh_ins_max], panel_v2[veh_ins_max], panel_v3[veh_ins_max];

    // What older aircraft files hold beyond the fields above: their
    // aircraft-wide values in the order of the old record, switches they
    // lacked and a ramp whose length they give.
    std::int32_t old_wide[veh_old_wide_max];
    int old_switch[veh_old_switches];
    int old_zero;
    float old_ramp[veh_old_ramp_max];
};

class veh_class : public veh_fields
{
  public:
    std::int32_t keep_word = 0;   // clear_veh leaves it
    flt_class* flt_ptr = nullptr; // the aircraft's flight state; not owned

    std::vector<veh_engn_class> engn;  // 8
    std::vector<veh_wing_class> wing;  // 56
    std::vector<veh_part_class> part;  // 95
    std::vector<veh_gear_class> gear;  // 10
    std::vector<veh_door_class> door;  // 20
    std::vector<veh_door_class> door2; // 4
    std::vector<veh_att_class> att;    // 24
    std::vector<veh_att_class> att2;   // 24
    std::vector<afl_class> afl;        // 56, one per wing record
    std::vector<wpn_class> wpn;        // 25
    std::vector<obj_class> obj;        // 24

    std::int32_t tail_word_a = 0, tail_word_b = 0;
    std::string tail_str_a, tail_str_b; // clear_veh leaves them

    // A new record is all zero, with its lists at their counts.
    veh_class();

    // [SECTION] Which parts exist. An engine, wing or body whose status
    // entry in the flight state says it is gone is absent. A search type
    // outside the lists above is a fatal alert.
    int has_this_engn(int e, int type);
    int has_this_thru(int i, int type);
    int has_this_wing(int w);
    int has_this_body(int b);
    int has_this_part(int i); // 0..94
    bool eng_has_helo_fadec(int e);
    int eng_has_plane_fadec(int e);

    // Is a fuel consumption value that engine e's type needs zero.
    int zero_sfc(int e);

    // [SECTION] Defaults
    void set_base_sfc(int type); // of an engine type; other types: nothing
    void set_base_st(int alt);   // texture coordinates; alt: the alternative layout
    void set_cus_fadec();
    void set_cus_auto(); // from weight_max

    // One coordinate ('X', 'Y', anything else for z) of the point `pos`
    // pieces out along wing record w.
    float get_foil_loc(int w, float pos, const char& axis);

    // Zeroes every value before keep_word and the two tail words, and
    // refills each list with its count of zeroed elements.
    void clear_veh();

    // Checks the design of aircraft p (this record) and shows the first
    // fault found as a warning; silent when there is none (veh_check.cpp).
    void check_veh(int p);

    // Completes aircraft p (this record) from what its designer entered
    // (veh_autoset.cpp, with copy_foil and set_afl_path).
    void autoset_veh(int p);
    // Copies wing record `from` onto `to`, the lateral position negated
    // when mirror is nonzero.
    void copy_foil(int from, int to, int mirror);

    void IO_coc(int); // does nothing

  private:
    int engn_gone(int e) const;
    int wing_gone(int w) const;
};

// [SECTION] The flight state

struct flt_engn_class {
    float prop_hide_deg; // degrees
};

struct flt_wing_class {
    float dir_y, dir_x, dir_z;
    float span_f;
};

struct flt_gear_class {
    float deflection;
};

struct flt_part_class {
    float deflection;
};

// Status entries: engine e is entry e, wing record w entry 128 + w for
// w in 8..39 and 118 + w for w in 40..55 (so 40..49 share 30..39's).
constexpr int flt_fail_count = 174;
constexpr int fail_stat_wing = 128; // offset of wings 8..39
constexpr int fail_stat_foil = 118; // offset of wings 40..55

// The scalars of the flight state, which clear_flt zeroes whole.
struct flt_fields {
    double local_x, local_y, local_z; // local position, m
    float phi, theta, psi;            // roll, pitch, heading, degrees
    float q[4];                       // attitude quaternion
    int fail_stat[flt_fail_count];    // 6: the item is gone
};

class flt_class : public flt_fields
{
  public:
    std::int32_t keep_a = 0, keep_b = 0; // clear_flt leaves them

    std::vector<flt_engn_class> engn; // 8
    std::vector<flt_wing_class> wing; // 56
    std::vector<flt_gear_class> gear; // 10
    std::vector<flt_part_class> part; // 95

    // A new state is cleared.
    flt_class();

    // Zeroes the scalars, refills the lists with zeroed elements and sets
    // the quaternion from the angles: (1, 0, 0, 0).
    void clear_flt();
};

// [SECTION] Globals
extern std::vector<veh_class> veh; // the aircraft
extern std::vector<flt_class> flt; // their flight states

// The user's aircraft as the scenery's viewer: the local position (x, y, z)
// of the first flight state, and 1; 0 while there is none. The viewer the
// scenery builds and runs its cars around (the engine's REN_hooks.viewer).
int VEH_viewer(double* xyz);
