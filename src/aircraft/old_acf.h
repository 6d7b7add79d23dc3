// Aircraft files of the older formats (versions 700 and 740): read into a
// buffer of the old record, restored to this machine's byte order, brought up
// to the 740 layout and converted into a current aircraft record of `veh`.
// The weapon files of the older format are aircraft/old_wpn.h.
//
// The old aircraft record is one fixed block of 32-bit numbers and
// fixed-width texts, an array per quantity over a shared slot index:
//   slots 0..43 carry wing data too, 44..66 body data only, 67..72 are the
//   six landing gears; engines 0..7, doors 0..9, attached objects 0..23.
// Offsets below are byte offsets into the block.
//
// Nothing in the editor reads these files; the conversion is complete for
// whoever hands it a file.
#pragma once

#include <cstdint>
#include <string>

class xmap_class;

// [SECTION] The old aircraft record
constexpr int old_veh_size = 647096;          // bytes of the record in a file
constexpr int old_veh_buf = old_veh_size + 4; // with one trailing word nothing uses
constexpr int old_acf_version_700 = 700;
constexpr int old_acf_version_740 = 740;

constexpr int old_slot_count = 73;
constexpr int old_wing_slots = 44; // slots 0..43
constexpr int old_body_slots = 67; // slots 0..66 are parts
constexpr int old_gear_slot = 67;  // gear j is slot 67 + j
constexpr int old_gear_count = 6;
constexpr int old_engn_count = 8;
constexpr int old_door_count = 10;
constexpr int old_att_count = 24;
constexpr int old_ins_700 = 200; // panel places of a version 700 file

// Fields the reading itself touches.
constexpr int old_tail_num = 1004; // text[40]
constexpr int old_text_a = 1044;   // text[500]
constexpr int old_text_b = 1544;   // text[500]
constexpr int old_setting = 2276;  // int whose codes changed after 700
constexpr int old_panel_id = 2308; // int[300]
constexpr int old_panel_v1 = 3508; // float[300], as v2 and v3
constexpr int old_panel_v2 = 4708;
constexpr int old_panel_v3 = 5908;
constexpr int old_exists = 10952;    // int per slot
constexpr int old_afl_names = 11244; // text[4][73][40]
constexpr int old_att_path = 625700; // text[24][500]
constexpr int old_text_c = 646098;   // text[40]
constexpr int old_ahead = 647016;    // one byte per wing slot
constexpr int old_name_len = 40;
constexpr int old_text_len = 500;

// The three coordinate tables of the body shapes: float[73][20][18] each.
constexpr int old_shape_x = 302236;
constexpr int old_shape_y = 407356;
constexpr int old_shape_z = 512476;

// The buffer of the last read, in this machine's byte order after the read.
extern unsigned char old_veh[old_veh_buf];

// Field access in the buffer (this machine's byte order); the offset must
// leave four bytes in the buffer.
std::int32_t old_veh_int(int off);
float old_veh_flt(int off);
void old_veh_set_int(int off, std::int32_t v);
void old_veh_set_flt(int off, float v);

// Reads one old aircraft record at the cursor of `file` (its header read,
// `version` the one it gave) and converts it into veh[target]. `path` is
// not used. A file with too few bytes left or a target outside `veh` is a
// warning, "Invalid OLD_IO_acf read!", and nothing is read: false. On
// success the cursor stands after the record. Any version but 700 is read
// as a 740 block.
bool OLD_IO_acf(xmap_class* file, std::string path, int target, int version);

// Reverses the bytes of every word of old_veh, then puts the characters of
// the text fields back in order (all but the last word of each, which comes
// out reversed: older files were written so).
void veh_OBO_to_LBO();
// The second half of that: only the text fields' words.
void veh_OBO_texts();

// A version 700 block into the 740 layout, in place.
void veh_700_to_740();

// Converts old_veh (740 layout) into veh[target]; it changes old_veh on the
// way, so a buffer converts once. The caller keeps target inside `veh`.
void veh_740_to_800(int target);

// The offsets of the old aircraft-wide values that veh_class::old_wide
// holds, in order (veh_old_wide_max of them).
const int* old_wide_offsets();
// The place in old_wide of the value at `off`, or -1.
int old_wide_index(int off);

// An angle brought into 0..360 as adding or subtracting whole turns would:
// above 360 it lands in (0, 360], below 0 in [0, 360); not finite gives 0.
float old_door_angle(float a);

// Resets both buffers, old_veh and old_wpn (aircraft/old_wpn.h), to zero
// bytes.
void OLD_init();
void OLD_finish();
