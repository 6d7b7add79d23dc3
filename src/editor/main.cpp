// The editor's entry.
#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "platform/install.h"

int main(int argc, char** argv)
{
    MACIBM_init_install();
    cmdline.init_unix(argc, argv);
    // The rest of start-up (worker threads, window and OpenGL context,
    // interface, menus and language text), the frame loop and the finish-up
    // join here.
    xer.close();
    return 0;
}
