// The menu file. It is one of the program's own resources: a malformed one
// is a fatal alert by design, which here comes back as a return.

#include "fuzz_support.h"
#include "shell/menus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(true);
    fuzz_write("Resources/menus/english/Veldmark.txt", data, size);
    fuzz_catch_fatal([] { MACIBM_read_menus("Resources:", "Veldmark.txt"); });
    return 0;
}
