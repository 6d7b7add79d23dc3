// Fuzz target of the light definition reader: the bytes are a light
// definition file. The light texture is never loaded; its name is only
// checked and the slot recorded.

#include "lights/light_defs.h"

#include <cstddef>
#include <cstdint>
#include <string>

static int no_texture(const std::string&)
{
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    REN_lights_read(data, size, "Resources:bitmaps:world:lites:lights.txt", no_texture);
    REN_lightinfo l = {};
    REN_lights_get_light_def_by_name("object_v7", &l);
    return 0;
}
