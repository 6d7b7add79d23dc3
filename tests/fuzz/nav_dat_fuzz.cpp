// Fuzz target of the navaid reader: the bytes are a "nav.dat". A navaid
// without range is a fatal alert by design and comes back as a plain
// return. Every navaid is searched by its type and identifier, and what was
// read is written out as text, which must read back and be written the same.

#include "airports/apt_list.h"
#include "airports/nav_file.h"
#include "foundation/nav_records.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_alerts(true);
    std::string text;
    fuzz_catch_fatal([&] {
        if (!IO_nav_from_memory(data, size)) return;
        for (const vec_nav_struct& n : vec_nav) {
            int index = 0;
            get_index_from_id(n.id, n.type, &index, n.lat, n.lon);
        }
        text = NAV_nav_text();
    });
    // Whatever the writer writes reads back, and is written the same again.
    if (!text.empty()) {
        int again = 0;
        fuzz_catch_fatal(
            [&] { again = IO_nav_from_memory((const unsigned char*)text.data(), text.size()); });
        if (!again || NAV_nav_text() != text) abort();
    }
    vec_nav.clear();
    nav_freq_hash.clear();
    return 0;
}
