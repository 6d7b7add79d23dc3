// The automatic settings of an aircraft definition. veh_class::autoset_veh
// and veh_class::copy_foil are members of the record (aircraft/veh_record.h);
// the path rule they use on airfoil names is here.
#pragma once

#include "aircraft/veh_record.h"

// Replaces an airfoil path in a character field of `size` bytes by its last
// component: "A:B:c.afl" gives "c.afl", ":w.afl" gives "w.afl", "dir/"
// stays. A field without its NUL is read up to its last byte.
void set_afl_path(char* name, int size = veh_name_size);
