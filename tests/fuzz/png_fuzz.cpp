// The PNG reader on bytes in memory.

#include "image_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_image(data, size, IMG_read_png, 2);
    return 0;
}
