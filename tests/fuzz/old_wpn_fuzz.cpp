// Older weapon files: the input is the file, its binary header first, read
// into weapon 3 of an aircraft.

#include "aircraft/old_wpn.h"
#include "aircraft/veh_record.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    veh.assign(1, veh_class());
    xmap_class x;
    x.use_memory(data, size);
    const int versions[] = {1, 0};
    if (x.check_file(file_kind_binary, versions)) OLD_IO_wpn(&x, 0, 3);
    veh.clear();
    return 0;
}
