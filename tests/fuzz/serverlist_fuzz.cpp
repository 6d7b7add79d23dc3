// The server list that the version check downloads.

#include "fuzz_support.h"
#include "shell/about.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    fuzz_write("Resources/preferences/serverlist.txt", data, size);
    about_state st;
    ABOUT_read_server_list(&st);
    return 0;
}
