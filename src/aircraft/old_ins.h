// Instrument identifiers of older panels: the 7xx numbering of aircraft
// versions 700 and 740 to the 8xx numbering, and 8xx to the 830 numbering.
// -1 is an empty place; an identifier outside a table's keys becomes one.
#pragma once

constexpr int ins_7x_count = 613; // keys 0..612
constexpr int ins_8x_count = 758; // keys 0..757
constexpr int ins_830_count = 759;

int i7x_to_8x(int id);
int i8x_to_i830(int id);

// Renumbers the panel of veh[target] from 8xx to 830 in place; running it
// twice renumbers twice. The caller keeps target inside `veh`.
void OLD_ins_to_830(int target);
