// Fuzz target of the fix reader: the bytes are a "fix.dat"; what was read is
// written out as text, which must read back and be written the same again.

#include "airports/nav_file.h"
#include "foundation/nav_records.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_alerts(false);
    if (IO_fix_from_memory(data, size)) {
        // What is written reads back, and is written the same again.
        const std::string text = NAV_fix_text();
        if (!IO_fix_from_memory((const unsigned char*)text.data(), text.size()) ||
            NAV_fix_text() != text)
            abort();
    }
    vec_fix.clear();
    return 0;
}
