// The data-file reader: the standard header, then the scanners in an order
// the bytes choose, until the end of the file.

#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    fuzz_write("f.txt", data, size);
    xmap_class x;
    if (!x.retry("f.txt")) return 0;
    static const int versions[] = {1, 800, 8500, 0};
    std::string rest;
    if (!x.check_file(file_kind_text, versions, nullptr, &rest)) {
        // A header refused as text is tried once as a binary one, with a fresh reader so that
        // nothing of the first attempt carries over. No scanner runs after it, whatever the
        // answer.
        xmap_class again;
        again.retry("f.txt");
        again.check_file(file_kind_binary, versions);
        return 0;
    }
    std::string s;
    while (!x.at_end()) {
        const unsigned char* before = x.cursor();
        // This byte picks the scanner: 'A' is 65, and 65 % 13 is 0, so an integer scan follows.
        // Remainder 12 runs none, so this read alone must move the cursor or the loop would not
        // end.
        switch (x.TXT_byt_scan() % 13) {
        case 0:
            x.TXT_int_scan();
            break;
        case 1:
            x.TXT_uin_scan();
            break;
        case 2:
            x.TXT_int_scan_stop(',');
            break;
        case 3:
            x.TXT_dob_scan();
            break;
        case 4:
            x.TXT_flt_scan();
            break;
        case 5:
            x.TXT_dob_scan_sci();
            break;
        case 6:
            x.TXT_str_scan_match("FACADE", 1);
            break;
        case 7:
            x.TXT_str_scan_space(&s);
            break;
        case 8:
            x.TXT_str_scan_eoln(&s);
            break;
        case 9:
            x.TXT_str_scan_comma(&s);
            break;
        case 10:
            x.TXT_prv_scan();
            break;
        case 11:
            x.TXT_str_scan_match("A", 0);
            break;
        default:
            break;
        }
        // Stopping exactly at the end is allowed; going back behind this pass's start or past the
        // end traps, which the fuzzer reports as a crash.
        if (x.cursor() < before || x.cursor() > x.end()) __builtin_trap();
    }
    return 0;
}
