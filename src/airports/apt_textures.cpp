/*
 * Turns each fixed airport texture slot into the name of a PNG picture and loads those pictures
 * into the texture manager. The loader walks the slot list, builds the path of each slot, passes
 * over a slot that already holds that picture, and otherwise picks the flags by whether it is a
 * sign atlas, a clamped tile or a repeating surface. The names and the clamping rest on the same
 * slot ranges, so moving a block of slots means changing the constants, the name tables and the
 * range tests together.
 */
#include "airports/apt_textures.h"

#include "airports/apt_layers.h"
#include "gfx/texture_manager.h"

#include <cstdio>

namespace
{

const char* const airport_folder = "Resources:bitmaps:world:airport:";

// Paired runway-tile slots: the asphalt slot is odd, concrete the next one.
const int first_paired_slot = 3;
const int last_paired_slot = 114;
const int number_slot_base = 21; // runway number n at 21 + 2 n
const int first_number_slot = 23;
const int last_number_slot = 94;
const int first_touchdown_slot = 97;
const int last_touchdown_slot = 108;
const int after_designation_slot = 95;
const int plain_fill_slot = 109;
const int first_marked_slot = 113; // the marked fills, then the unpaved ones

// Indexed by (asphalt slot - 3) / 2, so the order is part of the slot layout: slot 13 gives index
// 5, threshold_wide.
const char* const paired_names[] = {"displaced_first",  "displaced_middle", "displaced_last",
                                    "threshold_visual", "threshold",        "threshold_wide",
                                    "letter_L",         "letter_C",         "letter_R",
                                    "letter_none"}; // slots 3 .. 22 in pairs

const char* const unpaved[] = {"grass", "dirt", "gravel", "lakebed", "snow"};
const char* const helipads[] = {"asphalt", "concrete", "grass", "dirt", "snow"};

// Each block follows the order of the unpaved table: slot 117 is the gravel fill and slot 122 the
// gravel pavement. The fills end at 119, right below the pavements, so a sixth surface would not
// fit without moving a block.
const int first_unpaved_fill = 115, first_pavement = 120, first_unpaved_end = 130;
const int unpaved_count = 5;

std::string paired_name(int slot)
{
    // Slot 46 is even, so its base is 45 and its kind concrete; (45 - 21) / 2 is 12, which gives
    // concrete_number_12.
    const int base = slot % 2 ? slot : slot - 1; // the asphalt slot of the pair
    const char* kind = slot % 2 ? "asphalt_" : "concrete_";
    char buf[64];
    if (base >= first_number_slot && base <= last_number_slot)
        std::snprintf(buf, sizeof buf, "%snumber_%02d", kind, (base - number_slot_base) / 2);
    else if (base >= first_touchdown_slot && base <= last_touchdown_slot)
        std::snprintf(buf, sizeof buf, "%stouchdown_%d", kind,
                      (base - first_touchdown_slot) / 2 + 1);
    else if (base < first_number_slot)
        std::snprintf(buf, sizeof buf, "%s%s", kind, paired_names[(base - first_paired_slot) / 2]);
    else if (base == after_designation_slot)
        std::snprintf(buf, sizeof buf, "%safter_designation", kind);
    else if (base == plain_fill_slot)
        std::snprintf(buf, sizeof buf, "%sfill", kind);
    else
        std::snprintf(buf, sizeof buf, "%sfill_marked", kind);
    return buf;
}

// Texture flags: colour pictures with mipmaps; the sign atlas keeps its
// alpha.
const int tile_flags = tex_color_rgb | tex_flag_mipmap;
const int sign_flags = tex_color_file_rgba | tex_flag_mipmap;
// Runway tiles and the wear run 0 to 1 along and across their quads and
// never repeat: a repeating picture would blend its far edge into its near
// one. Pavement surfaces, shoulders and blast pads repeat.
const int clamped_flags = tile_flags | tex_flag_clamp;

bool clamped(int slot)
{
    // The first two ranges leave out slots 109 to 112, the plain fill among them.
    return (slot >= first_paired_slot && slot <= last_touchdown_slot) ||
           (slot >= first_marked_slot && slot < first_pavement) ||
           (slot >= tex_slot_apt_helipad_first && slot < first_unpaved_end + unpaved_count) ||
           slot == tex_slot_apt_wear;
}

} // namespace

std::vector<int> APT_texture_slots()
{
    std::vector<int> out;
    // The walk takes in the whole span without gaps, so APT_texture_file has to name every slot in
    // it; the snow slot is added by itself at the end.
    for (int slot = tex_slot_apt_blast_asphalt; slot <= tex_slot_apt_signs_lit; ++slot)
        out.push_back(slot);
    out.push_back(tex_slot_apt_snow);
    return out;
}

std::string APT_texture_file(int slot)
{
    std::string name;
    if (slot == tex_slot_apt_blast_asphalt)
        name = "blast_pad_asphalt";
    else if (slot == tex_slot_apt_blast_concrete)
        name = "blast_pad_concrete";
    else if (slot == tex_slot_apt_shoulder_1)
        name = "shoulder_1";
    else if (slot == tex_slot_apt_shoulder_2)
        name = "shoulder_2";
    else if (slot >= first_paired_slot && slot <= last_paired_slot)
        name = paired_name(slot);
    else if (slot >= first_unpaved_fill && slot < first_unpaved_fill + unpaved_count)
        name = std::string(unpaved[slot - first_unpaved_fill]) + "_fill";
    else if (slot >= first_pavement && slot < first_pavement + unpaved_count)
        name = std::string(unpaved[slot - first_pavement]) + "_pavement";
    else if (slot >= tex_slot_apt_helipad_first && slot <= tex_slot_apt_helipad_last)
        name = std::string("helipad_") + helipads[slot - tex_slot_apt_helipad_first];
    else if (slot >= first_unpaved_end && slot < first_unpaved_end + unpaved_count)
        name = std::string(unpaved[slot - first_unpaved_end]) + "_end";
    else if (slot == tex_slot_apt_wear)
        name = "wear";
    else if (slot == tex_slot_apt_signs)
        name = "signs";
    else if (slot == tex_slot_apt_signs_lit)
        name = "signs_lit";
    else if (slot == tex_slot_apt_snow)
        name = "snow";
    // No match leaves the name empty, and the extension is held back so that callers can still
    // test for that.
    return name.empty() ? name : name + ".png";
}

std::string APT_texture_path(int slot)
{
    // A slot without a picture gives the bare folder here, not an empty string.
    return airport_folder + APT_texture_file(slot);
}

void REN_airport_load_textures()
{
    for (int slot : APT_texture_slots()) {
        const std::string path = APT_texture_path(slot);
        // The size test comes first because the slot may lie beyond the end of refs. The load type
        // must match as well as the path.
        if ((size_t)slot < tman.refs.size() && tman.refs[(size_t)slot].path == path &&
            tman.refs[(size_t)slot].load_type == tex_type_texture)
            continue;
        const bool sign = slot == tex_slot_apt_signs || slot == tex_slot_apt_signs_lit;
        const int flags = sign ? sign_flags : clamped(slot) ? clamped_flags : tile_flags;
        tman.load_texture(tex_fail_instrument, slot, flags, tex_load_now, path);
    }
}
