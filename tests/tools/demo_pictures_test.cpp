// The pictures mkdemo lays into the demo install folder, read back from
// their files with the program's own reader, as the program will find them.
#include "gfx/image_io.h"
#include "mkdemo/art/interface_art.h"
#include "mkdemo/art/start_art.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

std::string bitmap(const std::string& name)
{
    return std::string(VELDMARK_DEMO_DIR) + "/Resources/bitmaps/" + name;
}

uint32_t be32(const std::string& b, size_t at)
{
    return (uint32_t)(unsigned char)b[at] << 24 | (uint32_t)(unsigned char)b[at + 1] << 16 |
           (uint32_t)(unsigned char)b[at + 2] << 8 | (uint32_t)(unsigned char)b[at + 3];
}

struct png_header {
    uint32_t w = 0, h = 0;
    int depth = 0, colour_type = 0;
    std::set<std::string> chunks;
};

// Walks a PNG file's chunks; fails the test on anything malformed.
png_header chunks_of(const std::string& path)
{
    png_header out;
    std::string b = TempDir::read(path);
    if (b.size() < 8 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        ADD_FAILURE() << path << " is not a PNG file";
        return out;
    }
    size_t at = 8;
    while (at + 12 <= b.size()) {
        uint32_t len = be32(b, at);
        std::string type = b.substr(at + 4, 4);
        if (len > b.size() - at - 12) {
            ADD_FAILURE() << path << ": chunk " << type << " runs past the end";
            return out;
        }
        if (type == "IHDR" && len >= 13) {
            out.w = be32(b, at + 8);
            out.h = be32(b, at + 12);
            out.depth = (unsigned char)b[at + 16];
            out.colour_type = (unsigned char)b[at + 17];
        }
        out.chunks.insert(type);
        at += 12 + len;
        if (type == "IEND") break;
    }
    EXPECT_EQ(at, b.size()) << path << ": bytes after the end chunk, or no end chunk";
    return out;
}

// The program's PNG reader corrects pixels by a file gamma; none must be there.
void expect_no_colour_correction(const png_header& h)
{
    for (const char* chunk : {"gAMA", "sRGB", "iCCP", "cHRM"})
        EXPECT_EQ(h.chunks.count(chunk), 0u) << chunk;
}

// Decodes a PNG file with the program's reader, as the texture loader asks
// for a texture at full size: R, G, B, A, rows from the bottom up.
art_image decode(const std::string& path)
{
    std::string bytes = TempDir::read(path);
    std::vector<unsigned char> main(IMG_SCRATCH_BYTES), temp(IMG_SCRATCH_BYTES);
    img_read_t r;
    r.load_type = -100;
    r.bytes = 4;
    r.main = main.data();
    r.temp = temp.data();
    r.layout = [](void*, int w, int h, img_layout_t* out) {
        *out = {w, h, w, h, 1.0f};
        return 1;
    };
    art_image img;
    int rc = IMG_read_png((const unsigned char*)bytes.data(), bytes.size(), &r);
    EXPECT_EQ(rc, IMG_OK) << path << ": " << r.message;
    if (rc != IMG_OK) return img;
    img.w = r.lay.image_w;
    img.h = r.lay.image_h;
    img.px.assign(r.pixels, r.pixels + (size_t)img.w * img.h * 4);
    return img;
}

bool load_fonts(art_font* prop, art_font* mono)
{
    std::string err;
    int rc =
        ART_load_interface_fonts(std::string(VELDMARK_TOOLS_DATA_DIR) + "/font/", prop, mono, &err);
    EXPECT_EQ(rc, 0) << err;
    return rc == 0;
}

} // namespace

TEST(DemoPictures, InterfaceAtlasIsTheDrawnAtlasBottomRowLast)
{
    png_header h = chunks_of(bitmap("interface.png"));
    EXPECT_EQ(h.w, 512u);
    EXPECT_EQ(h.h, 512u);
    EXPECT_EQ(h.depth, 8);
    EXPECT_EQ(h.colour_type, 6); // RGBA
    expect_no_colour_correction(h);

    // Decoded by the program's reader, the file is the atlas as drawn.
    art_image file = decode(bitmap("interface.png"));
    art_font prop, mono;
    ASSERT_TRUE(load_fonts(&prop, &mono));
    art_image drawn = ART_draw_interface(prop, mono);
    ASSERT_EQ(file.px.size(), drawn.px.size());
    EXPECT_TRUE(file.px == drawn.px);

    // As start-up samples it: pixel (319, 155) of the decoded rows holds the
    // swatch of entry 0x21.
    art_rgba want;
    ASSERT_EQ(ART_swatch_colour(0x21, &want), 1);
    art_rgba got = ART_get(file, 319, 155);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
}

TEST(DemoPictures, AtlasGlyphShowsUprightThroughGL)
{
    // Uploaded as the program's loader leaves it (the file's last row first,
    // so it is t = 0), a cell drawn with texture coordinates pixel / 512
    // shows its glyph upright, pixel for pixel.
    TestGLContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    art_image file = decode(bitmap("interface.png"));
    ASSERT_EQ(file.w, ATL_SIZE);
    art_font prop, mono;
    ASSERT_TRUE(load_fonts(&prop, &mono));

    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, file.w, file.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 file.px.data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);

    for (unsigned char b : {'R', 'g'}) {
        SCOPED_TRACE(b);
        glClear(GL_COLOR_BUFFER_BIT);
        int column, row;
        ASSERT_EQ(ATL_font_cell(b, &column, &row), 1);
        const float s0 = (float)(ATL_FONT_PROP_X0 + column * ATL_FONT_CELL_W) / ATL_SIZE;
        const float t0 = (float)(ATL_FONT_Y0 + row * ATL_FONT_CELL_H) / ATL_SIZE;
        const float s1 = s0 + (float)ATL_FONT_CELL_W / ATL_SIZE;
        const float t1 = t0 + (float)ATL_FONT_CELL_H / ATL_SIZE;
        const float x = 8, y = 8;
        glBegin(GL_QUADS);
        glTexCoord2f(s0, t0);
        glVertex2f(x, y);
        glTexCoord2f(s0, t1);
        glVertex2f(x, y + ATL_FONT_CELL_H);
        glTexCoord2f(s1, t1);
        glVertex2f(x + ATL_FONT_CELL_W, y + ATL_FONT_CELL_H);
        glTexCoord2f(s1, t0);
        glVertex2f(x + ATL_FONT_CELL_W, y);
        glEnd();
        glFinish();
        const art_glyph& g = prop.glyph[b];
        for (int r = 0; r < ATL_FONT_CELL_H; ++r)
            for (int c = 0; c < ATL_FONT_CELL_W; ++c)
                EXPECT_EQ(gl.pixel(8 + c, 8 + ATL_FONT_CELL_H - 1 - r),
                          g.ink[r][c] ? 0xFFFFFFFFu : 0x000000FFu)
                    << "glyph row " << r << " column " << c;
    }
    glDeleteTextures(1, &tex);
}

TEST(DemoPictures, IntroIsAnOpaque1024Square)
{
    png_header h = chunks_of(bitmap("intro.png"));
    EXPECT_EQ(h.w, 1024u);
    EXPECT_EQ(h.h, 1024u);
    expect_no_colour_correction(h);
    art_image file = decode(bitmap("intro.png"));
    size_t clear = 0;
    for (size_t i = 3; i < file.px.size(); i += 4)
        clear += file.px[i] != 255;
    EXPECT_EQ(clear, 0u);
    // A picture, not a flat fill: the sky above differs from the ground below.
    art_rgba sky = ART_get(file, 512, 700), ground = ART_get(file, 512, 20);
    EXPECT_FALSE(sky.r == ground.r && sky.g == ground.g && sky.b == ground.b);
}

TEST(DemoPictures, PicturesAreWrittenBottomRowLast)
{
    TempDir dir;
    art_image img = ART_image(4, 2, {0, 0, 0, 0});
    ART_put(&img, 0, 0, {10, 20, 30, 255}); // bottom left
    ART_put(&img, 3, 1, {40, 50, 60, 128}); // top right
    std::string err;
    ASSERT_EQ(ART_write_png(dir.path() + "a.png", img, 1, &err), 0) << err;
    EXPECT_TRUE(decode(dir.path() + "a.png").px == img.px);

    // Written without alpha, it reads back opaque.
    ASSERT_EQ(ART_write_png(dir.path() + "b.png", img, 0, &err), 0) << err;
    EXPECT_EQ(chunks_of(dir.path() + "b.png").colour_type, 2); // RGB
    art_rgba top_right = ART_get(decode(dir.path() + "b.png"), 3, 1);
    EXPECT_EQ(top_right.r, 40);
    EXPECT_EQ(top_right.a, 255);

    // What the program could not read is not written, and a failed write says so.
    EXPECT_NE(ART_write_png(dir.path() + "c.png", ART_image(IMG_MAX_DIM + 1, 4, {}), 1, &err), 0);
    EXPECT_NE(err.find("cannot be written"), std::string::npos);
    EXPECT_NE(ART_write_png(dir.path() + "no/such/folder.png", img, 1, &err), 0);
    EXPECT_NE(err.find("cannot write"), std::string::npos);
}
