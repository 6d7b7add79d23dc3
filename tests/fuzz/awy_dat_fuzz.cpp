// Fuzz target of the airway reader: the bytes are an "awy.dat".

#include "airports/nav_file.h"
#include "foundation/nav_records.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_alerts(false);
    IO_awy_from_memory(data, size);
    vec_loa.clear();
    vec_hia.clear();
    return 0;
}
