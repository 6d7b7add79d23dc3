// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The drawing layers of an airport and the
// fixed texture slots of its parts: the inflatable makes the layers, the parts filler files each
// part into the layer of its number whose graphics state has the part's texture as base texture,
// and the airport pictures are loaded into the slots.
#pragma once

#include "assets/layer_numbers.h"

// [SECTION] Layer numbers

const int layer_apt_fixed_pavement = 70;    // the four always-present pavements
const int layer_apt_pavement = 100;         // + overlap level: old taxiways, curved pavements
const int layer_apt_runway = 1100;          // + the runway's overlap level: its tiles
const int layer_apt_paint = layer_markings; // + paint layer: painted lines
const int layer_apt_snow = 1925;            // every surface part, untextured
const int layer_apt_signs = layer_objects;  // runway and airport-file signs

// [SECTION] Texture slots

const int tex_slot_apt_blast_asphalt = 1;
const int tex_slot_apt_blast_concrete = 2;
const int tex_slot_apt_shoulder_1 = 111;
const int tex_slot_apt_shoulder_2 = 112;
const int tex_slot_apt_helipad_first = 125; // to tex_slot_apt_helipad_last
const int tex_slot_apt_helipad_last = 129;
const int tex_slot_apt_wear = 135; // the second texture of worn pavements
const int tex_slot_apt_signs = 136;
const int tex_slot_apt_signs_lit = 137;
const int tex_slot_apt_snow = 324;

// 1 for the fixed textures (blast pads, shoulders, helipads): a part of one
// of them goes to any layer whose base texture is that slot, and its
// pavement layer is the base of its range, whatever its overlap level.
inline int APT_is_fixed_texture(int slot)
{
    return slot == tex_slot_apt_blast_asphalt || slot == tex_slot_apt_blast_concrete ||
                   slot == tex_slot_apt_shoulder_1 || slot == tex_slot_apt_shoulder_2 ||
                   (slot >= tex_slot_apt_helipad_first && slot <= tex_slot_apt_helipad_last)
               ? 1
               : 0;
}
