// Fuzz target of the sign language: the bytes are a sign text from an
// airport data file. It is parsed, framed, turned into tile rows and laid
// out into a receiver that only counts, at a size taken from the first byte.

#include "airports/sign_geometry.h"
#include "airports/sign_text.h"
#include "assets/receivers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

class counting_receiver : public REN_extrude_patch
{
  public:
    int calls = 0;
    void extrude_patch(int, int, float*, float*, float*, float*, float*, int, float, float) override
    {
        ++calls;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<glyph_t> glyphs;
    string_to_glyphs(text, text + size, glyphs);
    glyph_scanner scanner(glyphs);
    std::vector<int> front, back;
    build_tiles(&scanner, front, back);
    float pad = 0;
    splat_tiles(front, 0, 0, 0, 0, 0, 0, 0, gPoleHeight, gMasterScale, gWidthBottom, gWidthTop, 1,
                0, nullptr, &pad);
    counting_receiver out;
    const std::string whole(text, size);
    REN_extrude_sign(0, 0, 0, 90, 0, size ? data[0] % 8 : 0, whole.c_str(), &out);
    return 0;
}
