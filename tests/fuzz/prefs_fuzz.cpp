// The preference files: the display preferences and the editor settings.

#include "fuzz_support.h"
#include "shell/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    fuzz_write("Resources/preferences/Res Q-System.prf", data, size);
    fuzz_write("Resources/preferences/Set Veldmark.prf", data, size);
    pref.IO_set(pref_op_display, 0);
    pref.IO_set(pref_op_settings, 0);
    return 0;
}
