// Helpers shared by the aircraft record's source files; not for the rest of
// the program.
#pragma once

#include "aircraft/veh_record.h"

// A count read from data, held to 0..max.
int veh_clamp_count(int n, int max);

// Copies a text into a field of `size` bytes: at most size - 1 characters of
// src (which need not end within them) and a NUL.
void veh_copy_text(char* dst, const char* src, int size);

// The flight state the record is read against: its own, or a cleared one
// when it has none.
const flt_class& veh_state(const veh_class& v);

// The default texture rectangles of the ten gear items.
void veh_set_gear_st(veh_class& v);
