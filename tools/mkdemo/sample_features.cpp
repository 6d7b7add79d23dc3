// Sample feature definitions, each with the texture it cuts from, for the
// scenery that places them:
//   "Resources/default scenery/Sample Features/"
//     shore.bch       a beach of sand (code 1) and shingle (code 2), with the
//                     tiles where sand meets shingle; "beach.png"
//     edge_line.lin   a painted line of two layers, a solid yellow edge and a
//                     white centre line; "paint.png"
//     apron.pol       a concrete apron on the taxiway layers; "concrete.png"
//   "Resources/default scenery/Sample Objects/lamp_string.str"
//                     a string of the sample kiosks with their lamps
//
// Beach texture layout (256 x 256 pixels, t from the bottom; the shore line
// at t = 96: wet ground below it, dry above):
//   s   0..128  sand            s 192..224  sand before shingle
//   s 128..192  shingle         s 224..256  shingle after sand

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include <cstdio>
#include <string>

static const char* const features_folder = "Resources/default scenery/Sample Features/";
static const char* const string_path = "Resources/default scenery/Sample Objects/lamp_string.str";

namespace
{

const int beach_size = 256;
const int shore_row = 96;

// Sand or shingle in a column range: a wet band under the shore row that
// fades into water at the bottom, dry ground above it; shingle is speckled.
void beach_column(art_image* img, int x0, int x1, bool shingle)
{
    for (int y = 0; y < beach_size; ++y)
        for (int x = x0; x < x1; ++x) {
            const float wet = y < shore_row ? 1.0f - (float)y / shore_row : 0.0f;
            const float speck = shingle && ((x * 7 + y * 13) % 11 < 4) ? 0.12f : 0.0f;
            const float r = (shingle ? 0.55f : 0.86f) - speck - 0.45f * wet;
            const float g = (shingle ? 0.53f : 0.78f) - speck - 0.3f * wet;
            const float b = (shingle ? 0.5f : 0.58f) - speck + 0.1f * wet;
            ART_put(img, x, y, ART_rgb(r, g, b, y < 16 ? (float)y / 16 : 1.0f));
        }
}

const char* const beach_text = "A\n800\nBEACH\n\n"
                               "BASE_TEX beach.png\n"
                               "SCALE_X 256\nSCALE_Y 256\n"
                               "SIZE_X 40\nSIZE_Y 20\n\n"
                               "TILE 1 0 128 0 96 256\n"
                               "TILE 2 128 192 0 96 256\n"
                               "XONL 1 2 192 224 0 96 256\n"
                               "XONR 2 1 224 256 0 96 256\n";

// Paint texture (128 x 32 pixels): a yellow stripe in s 0..32 and white
// dashes in s 32..64, the rest clear.
const char* const line_text = "A\n850\nLINE_PAINT\n\n"
                              "TEXTURE paint.png\n"
                              "TEX_WIDTH 128\n"
                              "S_OFFSET 0 0 16 32\n"
                              "S_OFFSET 1 32 48 64\n"
                              "SCALE 0.6 8\n"
                              "LOD 4000\n";

const char* const apron_text = "A\n850\nDRAPED_POLYGON\n\n"
                               "TEXTURE concrete.png\n"
                               "SCALE 20 20\n"
                               "LAYER_GROUP taxiways 1\n"
                               "SURFACE concrete\n";

const char* const string_text = "A\n850\nOBJECT_STRING\n\n"
                                "OBJECT -5 5 objects/kiosk.obj\n"
                                "OFFSET 3\n";

int make_sample_features(const mkdemo_ctx& ctx)
{
    const std::string folder = features_folder;
    if (MKDEMO_mkdirs(ctx, folder) != 0) return 1;

    art_image beach = ART_image(beach_size, beach_size, ART_rgb(0, 0, 0, 0));
    beach_column(&beach, 0, 128, false);
    beach_column(&beach, 128, 192, true);
    beach_column(&beach, 192, 224, false);
    beach_column(&beach, 208, 224, true); // shingle begins within the tile
    beach_column(&beach, 224, 256, true);
    beach_column(&beach, 224, 240, false); // sand ends within the tile

    art_image paint = ART_image(128, 32, ART_rgb(0, 0, 0, 0));
    ART_fill(&paint, {4, 28, 0, 32}, ART_rgb(0.95f, 0.78f, 0.1f));
    ART_fill(&paint, {44, 52, 0, 20}, ART_rgb(0.95f, 0.95f, 0.95f));

    art_image concrete = ART_image(64, 64, ART_rgb(0.62f, 0.61f, 0.58f));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x == 0 || y == 0 || (x * 5 + y * 3) % 17 == 0)
                ART_put(&concrete, x, y, ART_rgb(0.5f, 0.5f, 0.48f));

    std::string err;
    if (ART_write_png(ctx.out + folder + "beach.png", beach, 1, &err) != 0 ||
        ART_write_png(ctx.out + folder + "paint.png", paint, 1, &err) != 0 ||
        ART_write_png(ctx.out + folder + "concrete.png", concrete, 0, &err) != 0) {
        fprintf(stderr, "sample features: %s\n", err.c_str());
        return 1;
    }
    if (MKDEMO_write(ctx, folder + "shore.bch", beach_text) != 0 ||
        MKDEMO_write(ctx, folder + "edge_line.lin", line_text) != 0 ||
        MKDEMO_write(ctx, folder + "apron.pol", apron_text) != 0 ||
        MKDEMO_write(ctx, string_path, string_text) != 0)
        return 1;
    return 0;
}

} // namespace

static MKDEMO_generator g_features("sample features", make_sample_features);
