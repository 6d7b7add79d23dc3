// Older aircraft files: a record of the old aircraft format patched from the
// input, read in the order and version the input chooses, converted, then
// completed by the automatic settings and checked.
//
// Input: one byte of choices, then patches of eight bytes each: a 32-bit
// offset into the record (least significant byte first, taken modulo the
// record's size) and four bytes written there as they stand in the file.
//   bit 0    most significant byte first ("a") or not ("i")
//   bits 1-2 version 740, 700, 741 (read as 740), 740
//   bit 3    the record one byte short
//   bits 4-5 target 0, 1, 2 (outside the list of two), 0

#include "aircraft/old_acf.h"
#include "aircraft/old_ins.h"
#include "aircraft/veh_record.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "fuzz_support.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const bool big = choice & 1;
    static const int versions[4] = {740, 700, 741, 740};
    const int version = versions[(choice >> 1) & 3];
    const bool short_one = choice & 8;
    const int target = ((choice >> 4) & 3) % 3;

    std::vector<uint8_t> file(5 + old_veh_size, 0);
    file[0] = big ? 'a' : 'i';
    for (int k = 0; k < 4; k++)
        file[1 + k] =
            (uint8_t)(big ? (unsigned)version >> (24 - 8 * k) : (unsigned)version >> (8 * k));
    for (size_t i = 1; i + 8 <= size; i += 8) {
        uint32_t off;
        memcpy(&off, data + i, 4);
        off %= (uint32_t)(old_veh_size - 3);
        memcpy(&file[5 + off], data + i + 4, 4);
    }
    if (short_one) file.pop_back();

    veh.assign(2, veh_class());
    flt.assign(2, flt_class());
    xmap_class x;
    x.use_memory(file.data(), file.size());
    const int accepted[] = {version, 0};
    if (x.check_file(file_kind_binary, accepted) == version &&
        OLD_IO_acf(&x, "", target, version)) {
        veh_class& v = veh[target];
        v.flt_ptr = &flt[target];
        OLD_ins_to_830(target);
        v.autoset_veh(target);
        v.check_veh(target);
    }
    veh.clear();
    flt.clear();
    return 0;
}
