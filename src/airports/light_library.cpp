/*
 * Holds the airport light models, light strings and line paints in tables by index, and fills them
 * from the scenery library. The name lists are expanded into virtual paths, one per table entry,
 * and the loader resolves and reads each path into the entry of the same index, raising a fatal
 * alert when that fails. It then spreads the rows of composite lights into kLightSubs, which gives
 * each light model its own list of single lights with offsets. The tables hold nothing useful
 * until REN_airport_load_lights has run, and the table rows name models by number, so the order of
 * the lists matters.
 */
#include "airports/light_library.h"

#include "assets/obj_model.h"
#include "foundation/alert.h"
#include "packages/scenery_packages.h"

#include <cstring>
#include <string>

// [SECTION] Names

#define LIGHT_MODELS(X)                                                                            \
    X(taxi_edge)                                                                                   \
    X(helipad_edge)                                                                                \
    X(MIRL_ww)                                                                                     \
    X(MIRL_rw)                                                                                     \
    X(MIRL_yw)                                                                                     \
    X(MIRL_yy)                                                                                     \
    X(MIRL_ry)                                                                                     \
    X(MIRL_r)                                                                                      \
    X(MIRL_ww_inset)                                                                               \
    X(MIRL_rw_inset)                                                                               \
    X(MIRL_yw_inset)                                                                               \
    X(MIRL_yy_inset)                                                                               \
    X(MIRL_ry_inset)                                                                               \
    X(MIRL_r_inset)                                                                                \
    X(RCLS_ww)                                                                                     \
    X(RCLS_rw)                                                                                     \
    X(RCLS_rr)                                                                                     \
    X(thr_g)                                                                                       \
    X(thr_gr)                                                                                      \
    X(thr_r)                                                                                       \
    X(thr_rr)                                                                                      \
    X(thr_g_hi)                                                                                    \
    X(thr_gr_hi)                                                                                   \
    X(thr_r_hi)                                                                                    \
    X(thr_rr_hi)                                                                                   \
    X(thr_g_inset)                                                                                 \
    X(thr_gr_inset)                                                                                \
    X(thr_r_inset)                                                                                 \
    X(thr_rr_inset)                                                                                \
    X(REIL_strobe_uni)                                                                             \
    X(REIL_strobe_omni)                                                                            \
    X(ODAL_rabbit)                                                                                 \
    X(RAIL_rabbit)                                                                                 \
    X(TDZL)                                                                                        \
    X(FAA_5C)                                                                                      \
    X(FAA_5C_3R)                                                                                   \
    X(FAA_5C_4_3R)                                                                                 \
    X(FAA_5C_5)                                                                                    \
    X(FAA_5C_8)                                                                                    \
    X(FAA_5C_rabbit)                                                                               \
    X(FAA_5C_rabbit_5)                                                                             \
    X(FAA_5C_rabbit_8)                                                                             \
    X(FAA_5R)                                                                                      \
    X(FAA_5CR_3R)                                                                                  \
    X(calvert_1C)                                                                                  \
    X(calvert_1C_4)                                                                                \
    X(calvert_1C_5)                                                                                \
    X(calvert_2C)                                                                                  \
    X(calvert_2C_6)                                                                                \
    X(calvert_3C)                                                                                  \
    X(calvert_3C_7)                                                                                \
    X(calvert_3C_8)                                                                                \
    X(calvert_5C)                                                                                  \
    X(calvert_5C_5)                                                                                \
    X(calvert_5C_3R)                                                                               \
    X(calvert_5C_4_3R)                                                                             \
    X(app_inset)                                                                                   \
    X(app_inset_R)                                                                                 \
    X(app_inset_rabbit)                                                                            \
    X(VASI)                                                                                        \
    X(PAPI)                                                                                        \
    X(VASI3)                                                                                       \
    X(rway_guard)

// These names begin with a digit, so they are not identifiers, but each is still a single
// preprocessing number that the # operator can turn into text. They can be used to make strings,
// not to declare constants of the same name.
#define LIGHT_STRINGS(X)                                                                           \
    X(101_centerline_twy_GG)                                                                       \
    X(102_edge_twy_B)                                                                              \
    X(103_hold_short_steady_Y)                                                                     \
    X(104_hold_short_flash_Y)                                                                      \
    X(105_centerline_twy_YG)                                                                       \
    X(106_edge_twy_R)

// The position in the list is the index, not the number at the front of the name: 51_single_taxi_b
// is entry 9 and 20_road_edge is entry 18. New paints have to keep the order that the users of
// kLineNames and kLineModels count on.
#define LINE_PAINTS(X)                                                                             \
    X(1_single_taxi)                                                                               \
    X(2_single_taxi_dash)                                                                          \
    X(3_double_taxi)                                                                               \
    X(4_double_hold)                                                                               \
    X(5_single_hold)                                                                               \
    X(6_ils_hold)                                                                                  \
    X(7_taxi_hold)                                                                                 \
    X(8_single_parking)                                                                            \
    X(9_double_parking)                                                                            \
    X(51_single_taxi_b)                                                                            \
    X(52_single_taxi_dash_b)                                                                       \
    X(53_double_taxi_b)                                                                            \
    X(54_double_hold_b)                                                                            \
    X(55_single_hold_b)                                                                            \
    X(56_ils_hold_b)                                                                               \
    X(57_taxi_hold_b)                                                                              \
    X(58_single_parking_b)                                                                         \
    X(59_double_parking_b)                                                                         \
    X(20_road_edge)                                                                                \
    X(21_road_edge_zipper)                                                                         \
    X(22_road_edge_dash)

// Each of these macros makes one array element: the adjacent literals join into a single string
// and the trailing comma separates it from the next. SLOW_OBJ(MIRL_ww) becomes
// "lib/airport/lights/slow/MIRL_ww.obj" and a comma.
#define SLOW_OBJ(name) "lib/airport/lights/slow/" #name ".obj",
#define FAST_OBJ(name) "lib/airport/lights/fast/" #name ".obj",
#define SLOW_STR(name) "lib/airport/lights/slow/" #name ".str",
#define FAST_STR(name) "lib/airport/lights/fast/" #name ".str",
#define LINE_LIN(name) "lib/airport/lines/" #name ".lin",

// The explicit size guards one direction only: a list longer than the count does not compile, but
// a shorter one leaves null names at the end. The slow and fast arrays come from the same list, so
// one index means the same light in both.
const char* const kLightModelNamesSlow[light_model_count] = {LIGHT_MODELS(SLOW_OBJ)};
const char* const kLightModelNamesFast[light_model_count] = {LIGHT_MODELS(FAST_OBJ)};
const char* const kStringNamesSlow[light_string_count] = {LIGHT_STRINGS(SLOW_STR)};
const char* const kStringNamesFast[light_string_count] = {LIGHT_STRINGS(FAST_STR)};
const char* const kLineNames[line_paint_count] = {LINE_PAINTS(LINE_LIN)};

// Null until the loader runs, as static storage starts zeroed. Entry i belongs to name i of the
// matching name array.
obj_mod_struct* kLightModelsSlow[light_model_count];
obj_mod_struct* kLightModelsFast[light_model_count];
REN_obj_string_def kStringModelsSlow[light_string_count];
REN_obj_string_def kStringModelsFast[light_string_count];
REN_line_paint_def kLineModels[line_paint_count];
// One list per light model, indexed like the model arrays. A model that is not a composite keeps
// an empty list.
std::vector<std::vector<light_sub_t>> kLightSubs;

// [SECTION] Substitutions

namespace
{

// Positions in LIGHT_MODELS, counted from 0, as are the light numbers in the rows below. Adding or
// removing a model ahead of these entries shifts them all, and the compiler won't notice; new
// models that go after the last one leave the numbers as they are.
const int app_inset = 56;
const int app_inset_R = 57;
const int app_inset_rabbit = 58;

// A run of single lights of one model within a composite light's list.
struct light_sub_run {
    // Index of the composite light, 31 to 55 in the rows below. A light made of two models takes
    // two rows: FAA_5C_3R, number 35, has five lights of app_inset and then six of app_inset_R, so
    // its list ends up with 11 entries.
    int light;
    int sub;
    // The values need not be sorted: FAA_5C covers -1.524 to 1.524 in steps of 0.762, yet its row
    // starts with 1.524 and then 0. Sorting a row would change the order in which the lights are
    // placed.
    std::vector<float> offsets; // metres along the bar, in placing order
};

// Runs of the same light follow one another in its list.
const light_sub_run light_sub_rows[] = {
    {31, app_inset_rabbit, {0}},                            // ODAL_rabbit
    {32, app_inset_rabbit, {0}},                            // RAIL_rabbit
    {34, app_inset, {1.524f, 0, 0.762f, -0.762f, -1.524f}}, // FAA_5C
    {35, app_inset, {1.524f, 0, 0.762f, -0.762f, -1.524f}}, // FAA_5C_3R
    {35, app_inset_R, {14.0239f, 12.5f, 10.976f, -14.024f, -12.5f, -10.9761f}},
    {36,
     app_inset, // FAA_5C_4_3R
     {9.144f, 7.62f, 6.096f, 4.572f, -9.144f, -7.62f, -6.096f, -4.572f, 1.524f, 0, 0.762f, -0.762f,
      -1.524f}},
    {36, app_inset_R, {14.0239f, 12.5f, 10.976f, -14.024f, -12.5f, -10.9761f}},
    {37,
     app_inset, // FAA_5C_5
     {1.524f, 0, 0.762f, -0.762f, -1.524f, 11.5824f, -11.5824f, 10.0584f, 8.5344f, 7.0104f, 5.4864f,
      -10.0584f, -8.5344f, -7.0104f, -5.4864f}},
    {38,
     app_inset, // FAA_5C_8
     {-0.762f, 1.524f, -1.524f,  0.762f,   0,        10.668f, 12.192f,
      13.716f, 15.24f, -10.668f, -12.192f, -13.716f, -15.24f, 9.144f,
      7.62f,   6.096f, 4.572f,   -9.144f,  -7.62f,   -6.096f, -4.572f}},
    {39, app_inset, {-0.762f, 1.524f, -1.524f, 0.762f, 0}}, // FAA_5C_rabbit
    {39, app_inset_rabbit, {0}},
    {40,
     app_inset, // FAA_5C_rabbit_5
     {-0.762f, 1.524f, -1.524f, 0.762f, 0, 11.5824f, -11.5824f, 10.0584f, 8.5344f, 7.0104f, 5.4864f,
      -10.0584f, -8.5344f, -7.0104f, -5.4864f}},
    {40, app_inset_rabbit, {0}},
    {41,
     app_inset, // FAA_5C_rabbit_8
     {-0.762f, 1.524f, -1.524f,  0.762f,   0,        10.668f, 12.192f,
      13.716f, 15.24f, -10.668f, -12.192f, -13.716f, -15.24f, 9.144f,
      7.62f,   6.096f, 4.572f,   -9.144f,  -7.62f,   -6.096f, -4.572f}},
    {41, app_inset_rabbit, {0}},
    {42,
     app_inset_R, // FAA_5R
     {10.668f, -10.668f, 9.144f, 7.62f, 6.096f, 4.572f, -9.144f, -7.62f, -6.096f, -4.572f}},
    {43,
     app_inset_R, // FAA_5CR_3R
     {1.524f, 0, 0.762f, -0.762f, -1.524f, 7.61995f, 6.09605f, 4.57205f, -7.61995f, -6.09595f,
      -4.57205f}},
    {44, app_inset, {0}}, // calvert_1C
    {45,
     app_inset, // calvert_1C_4
     {0, 3.81995f, -9, 6.40995f, -6.41f, 8.99995f, -3.82f, 11.59f, -11.59f}},
    {46,
     app_inset, // calvert_1C_5
     {0, -14.18f, 3.81995f, -11.59f, 6.40995f, -9, 8.99995f, -6.41f, 11.59f, -3.82f, 14.18f}},
    {47, app_inset, {-0.761952f, 0.762048f}}, // calvert_2C
    {48,
     app_inset, // calvert_2C_6
     {-0.761952f, 0.762048f, -17.475f, 4.52497f, -14.885f, 7.11497f, -12.295f, 9.70497f, -9.705f,
      12.295f, -7.115f, 14.885f, -4.525f, 17.475f}},
    {49, app_inset, {0, -1.52395f, 1.52395f}}, // calvert_3C
    {50,
     app_inset, // calvert_3C_7
     {0, -21.475f, 5.935f, -18.885f, 8.525f, -16.295f, 11.115f, -13.705f, 13.705f, -11.115f,
      16.295f, -8.525f, 18.885f, -5.935f, 21.475f, -1.52395f, 1.52395f}},
    {51,
     app_inset, // calvert_3C_8
     {0, -24.065f, 5.935f, -21.475f, 8.525f, -18.885f, 11.115f, -16.295f, 13.705f, -13.705f,
      16.295f, -11.115f, 18.885f, -8.525f, 21.475f, -5.935f, 24.065f, -1.52395f, 1.52395f}},
    {52, app_inset, {0, -2.132f, 1.066f, -1.066f, 2.132f}}, // calvert_5C
    {53,
     app_inset, // calvert_5C_5
     {0, -14.885f, 4.52497f, -12.295f, 7.11497f, -9.70502f, 9.70497f, -7.11502f, 12.295f, -4.52502f,
      14.885f, -2.132f, 1.066f, -1.066f, 2.132f}},
    {54, app_inset, {0, -2.132f, 1.066f, -1.066f, 2.132f}}, // calvert_5C_3R
    {54, app_inset_R, {-14.024f, -12.5f, -10.976f, 14.024f, 10.976f, 12.5f}},
    {55,
     app_inset, // calvert_5C_4_3R
     {0, -9.24702f, 3.76297f, -7.41902f, 5.59097f, -5.59104f, 7.41897f, -3.76304f, 9.247f, -2.132f,
      1.066f, -1.066f, 2.132f}},
    {55, app_inset_R, {-14.024f, -12.5f, -10.976f, 14.024f, 10.976f, 12.5f}},
};

// Shared second line of the fatal alerts, for model, string and line paint files alike.
const char* const rerun_installer = "Please rerun the installer to get this scenery file.";

// Resolves a copy of the virtual path and reads it with the reader into def;
// the alerts name what could not be located or read.
// A custom package's file in the place of the install's own that can't be
// read is reported against its package and the install's own file is read;
// only the install's own file failing is fatal.
template <typename Def>
void load_definition(const char* virtual_path, Def& def,
                     int (*reader)(int, int, const std::string&, Def&), const char* locate_alert,
                     const char* load_alert)
{
    // Def is deduced from both the entry and the reader, so a line paint reader can't be paired
    // with a light string entry. The path stays empty unless the library call below fills it in.
    std::string path;
    // The sign of the result separates the two failures reported below: zero for a resource that
    // was not located, negative for one that could not be loaded. The load alert text is used
    // twice, here for the library's own report and below for the fatal one.
    const int used = DSF_UseLibraryResourceAnywhere(
        virtual_path, load_alert,
        [&def, reader](const std::string& file) { return reader(0, 0, file, def) != 0; }, &path);
    // With nothing located there is no real file to show, so this alert gives the virtual path,
    // while the next one gives the path of the file that failed.
    if (used == 0) MACIBM_alert(0, locate_alert, rerun_installer, virtual_path, "", ALERT_fatal);
    if (used < 0) MACIBM_alert(0, load_alert, rerun_installer, path, "", ALERT_fatal);
}

// A light object, with the same fallback; null when the install's own fails.
obj_mod_struct* load_light_object(const char* virtual_path)
{
    // Stays null when the callback never runs, so a resource that was not located and one that
    // can't be read look the same to the caller. This is why the return value of the library call
    // is not needed.
    obj_mod_struct* model = nullptr;
    DSF_UseLibraryResourceAnywhere(virtual_path, "Unable to load a light object file.",
                                   [&model](const std::string& file) {
                                       // Each attempt overwrites the model, so a custom file that
                                       // fails leaves null for the next attempt to replace, and
                                       // the value returned is that of the last file tried.
                                       model = build_obs(file, 0, 0, 0);
                                       return model != nullptr;
                                   });
    return model;
}

} // namespace

void set_light_sub(int light, int sub, float offset)
{
    // Appends without a range check or a search for duplicates: kLightSubs must already be sized
    // and light must be a valid model index. The lights of a list keep the order of the calls.
    kLightSubs[light].push_back({sub, offset});
}

// [SECTION] Loading

void REN_airport_load_lights()
{
    // A model needs both its slow and its fast object; either one missing is fatal. The alerts
    // show the virtual path, because load_light_object hands back no file path.
    for (int i = 0; i < light_model_count; ++i) {
        kLightModelsSlow[i] = load_light_object(kLightModelNamesSlow[i]);
        kLightModelsFast[i] = load_light_object(kLightModelNamesFast[i]);
        if (!kLightModelsSlow[i])
            MACIBM_alert(0, "Unable to load a light object file.", rerun_installer,
                         kLightModelNamesSlow[i], "", ALERT_fatal);
        if (!kLightModelsFast[i])
            MACIBM_alert(0, "Unable to load a light object file.", rerun_installer,
                         kLightModelNamesFast[i], "", ALERT_fatal);
    }
    // Worded once for both the slow and the fast strings; the file shown in the alert tells them
    // apart.
    const char* const string_locate =
        "Could not locate a needed scenery file defining airport lights.";
    const char* const string_load = "Could not load a needed scenery file defining airport lights.";
    // Both sets go through the same reader and differ only in the folder of their virtual path and
    // the array they fill.
    for (int i = 0; i < light_string_count; ++i) {
        load_definition(kStringNamesSlow[i], kStringModelsSlow[i], REN_read_obj_string,
                        string_locate, string_load);
        load_definition(kStringNamesFast[i], kStringModelsFast[i], REN_read_obj_string,
                        string_locate, string_load);
    }
    // Line paints have a single set, with no slow and fast versions.
    for (int i = 0; i < line_paint_count; ++i)
        load_definition(kLineNames[i], kLineModels[i], REN_read_line_paint,
                        "Could not locate a needed scenery file defining airport line paint.",
                        "Could not load a needed scenery file defining airport line paint");

    kLightSubs.clear(); // loading again gives the same table, not a doubled one
    // Must come before the loop below, since set_light_sub indexes the table directly and does not
    // grow it. It also gives an empty list to the models that no row mentions, such as the edge
    // lights, so that any model index can be looked up.
    kLightSubs.resize(light_model_count);
    // Flattens the rows into one entry per offset, in table order. Light 36 gets 13 entries of
    // app_inset from its first row and then 6 of app_inset_R from its second, 19 in all.
    for (const light_sub_run& run : light_sub_rows)
        for (float offset : run.offsets)
            set_light_sub(run.light, run.sub, offset);
}

// Has no work to do: calling it loads nothing and leaves the tables as they are.
void REN_airport_load_curved_defs() {}

// Appends src to the text already in dst and returns 1, or returns 0 and leaves dst untouched when
// src is empty. With "ab" in dst, a src of "cd" leaves "abcd". Neither pointer may be null, dst
// must already be a terminated string, and the caller has to provide room for both texts and the
// terminator, as no size is passed in.
int lo_name(const char* src, char* dst)
{
    if (!src[0]) return 0;
    std::strcat(dst, src);
    return 1;
}
