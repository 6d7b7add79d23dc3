// The preference files: the display preferences and the editor settings.
// The input is also the facade path the settings are then written with (to
// its first zero byte, cut to the path's size): read back afresh, the path is
// what was written or, where its line could not hold it, none, and the other
// settings read as they were written. Reported otherwise.

#include "fuzz_support.h"
#include "shell/prefs.h"

#include "foundation/globals.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    fuzz_write("Resources/preferences/Res Q-System.prf", data, size);
    fuzz_write("Resources/preferences/Set Veldmark.prf", data, size);
    pref.IO_set(pref_op_display, 0);
    pref.IO_set(pref_op_settings, 0);

    const stg_class kept = stg;
    stg = stg_class();
    stg.plot_objects = 2;
    stg.plot_roads = 3;
    stg.plot_soft = 4;
    stg.plot_2D = 5;
    const size_t n = strnlen((const char*)data, size < stg_path_size ? size : stg_path_size - 1);
    memcpy(stg.facade_file_name, data, n);
    const stg_class written = stg;
    pref.IO_set(pref_op_settings, 1);
    stg = stg_class();
    pref.IO_set(pref_op_settings, 0);
    if (stg.plot_objects != written.plot_objects || stg.plot_roads != written.plot_roads ||
        stg.plot_soft != written.plot_soft || stg.plot_2D != written.plot_2D ||
        (strcmp(stg.facade_file_name, written.facade_file_name) != 0 && stg.facade_file_name[0]))
        abort();
    stg = kept;
    return 0;
}
